#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace {

// A server on 127.0.0.1 that accepts every connection and never says a word, as a hung PostgreSQL server
// does. After `giveUpMs` it hangs up, so that a client without a timeout fails the test instead of hanging.
class SilentListener
{
public:
    explicit SilentListener(int giveUpMs)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, giveUpMs] {
            std::vector<int> accepted;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(giveUpMs);
            while (!m_stop && std::chrono::steady_clock::now() < end) {
                timeval wait{0, 50000};
                fd_set ready;
                FD_ZERO(&ready);
                FD_SET(m_socket, &ready);
                if (::select(m_socket + 1, &ready, nullptr, nullptr, &wait) > 0) {
                    const int client = ::accept(m_socket, nullptr, nullptr);
                    if (client >= 0)
                        accepted.push_back(client);
                }
            }
            for (int client : accepted)
                ::close(client);
        });
    }
    ~SilentListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void init() { TALVORA_FRESH_DATABASE(); }

    // Bound values come back as they went in, whatever the engine stores: dates as dates, truth values
    // as 0 and 1, quotes and wildcards as plain characters.
    void boundValuesComeBackUnchanged_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("column");
        const QDateTime moment(QDate(2026, 12, 17), QTime(23, 59, 58));
        QTest::newRow("date and time") << QVariant(moment) << QVariant(moment) << "quando";
        QTest::newRow("date and time at midnight") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0)))
                                                   << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0))) << "quando";
        QTest::newRow("date") << QVariant(QDate(1999, 2, 28)) << QVariant(QDate(1999, 2, 28)) << "dia";
        QTest::newRow("truth value") << QVariant(true) << QVariant(1) << "numero";
        QTest::newRow("quotes and wildcards") << QVariant(QStringLiteral("d'Ávila 100% _x_ \"a\"; --"))
                                              << QVariant(QStringLiteral("d'Ávila 100% _x_ \"a\"; --")) << "nome";
        QTest::newRow("null") << QVariant() << QVariant() << "nome";
        QTest::newRow("decimal") << QVariant(1234.56) << QVariant(1234.56) << "valor";
    }
    void boundValuesComeBackUnchanged()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, column);
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Valores (id %1, nome %2, numero %3, valor %4, quando %5, dia %6)")
                          .arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 60), d.typeName(ColumnType::Integer),
                               d.typeName(ColumnType::Double), d.typeName(ColumnType::DateTime),
                               d.typeName(ColumnType::Date)));
        Database::run(QStringLiteral("INSERT INTO Valores (%1) VALUES (?)").arg(column), {value});
        QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Valores").arg(column));
        QVERIFY(q.next());
        const QVariant read = Database::readValue(q, 0);
        if (!expected.isValid()) {
            QVERIFY(!read.isValid());
            return;
        }
        QCOMPARE(read.typeId() == QMetaType::QDate || read.typeId() == QMetaType::QDateTime,
                 expected.typeId() == QMetaType::QDate || expected.typeId() == QMetaType::QDateTime);
        if (expected.typeId() == QMetaType::QDateTime)
            QCOMPARE(read.toDateTime(), expected.toDateTime());
        else if (expected.typeId() == QMetaType::QDate)
            QCOMPARE(read.toDate(), expected.toDate());
        else if (expected.typeId() == QMetaType::Double)
            QCOMPARE(read.toDouble(), expected.toDouble());
        else
            QCOMPARE(read.toString(), expected.toString());
    }

    void autoNumberNeverReusesANumber()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Numeros (id %1, nome %2)").arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 10)));
        Database::run(QStringLiteral("INSERT INTO Numeros (id, nome) VALUES (?, ?)"), {7, QStringLiteral("semeado")});
        if (const QString reset = d.resetAutoNumber(QStringLiteral("Numeros"), QStringLiteral("id")); !reset.isEmpty())
            Database::run(reset);
        Database::run(QStringLiteral("INSERT INTO Numeros (nome) VALUES (?)"), {QStringLiteral("a")});
        Database::run(QStringLiteral("DELETE FROM Numeros WHERE id = 8"));
        Database::run(QStringLiteral("INSERT INTO Numeros (nome) VALUES (?)"), {QStringLiteral("b")});
        QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM Numeros ORDER BY id"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        QCOMPARE(ids, (QList<int>{7, 9}));
    }

    void widthChangeAndTables()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Cadastro_Medicos (CodMedico INTEGER PRIMARY KEY, CRM %1)")
                          .arg(d.typeName(ColumnType::Text, 5)));
        if (const QString change = d.changeColumnType(QStringLiteral("Cadastro_Medicos"), QStringLiteral("CRM"),
                                                      ColumnType::Text, 15);
            !change.isEmpty())
            Database::run(change);
        Database::run(d.addColumn(QStringLiteral("Cadastro_Medicos"), QStringLiteral("cpf_medico"), ColumnType::Text, 14));
        Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, CRM, cpf_medico) VALUES (?, ?, ?)"),
                      {1, QStringLiteral("123456789012345"), QStringLiteral("123.456.789-01")});
        QSqlDatabase db = Database::connection();
        const QStringList tables = d.tables(db);
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables.first().toLower(), QStringLiteral("cadastro_medicos"));
    }

    void failuresCarryTheDatabaseNumberAndText()
    {
        try {
            Database::run(QStringLiteral("SELECT * FROM Tabela_Que_Nao_Existe"));
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY(e.number() != 0);
            QVERIFY(e.description().contains(QStringLiteral("Tabela_Que_Nao_Existe"), Qt::CaseInsensitive));
            // The number is shown on its own line by the data-error message: the text does not repeat it.
            QVERIFY2(!e.description().contains(QRegularExpression(QStringLiteral("\\([0-9A-Z]{5}\\)$"))),
                     qPrintable(e.description()));
        }
    }

    // A server that takes the connection and never answers: the connection fails after its timeout, the
    // one the connection string names or 10 seconds, as any other connection failure does.
    void silentServerTimesOut_data()
    {
        QTest::addColumn<QString>("timeout");  // as the connection string names it, "" for none
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<int>("atMostMs");
        QTest::newRow("named in the connection string") << "Connect Timeout=2" << 1500 << 6000;
        QTest::newRow("ten seconds unless named") << "" << 9000 << 16000;
    }
    void silentServerTimesOut()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("needs no server: runs once");
        QFETCH(QString, timeout);
        QFETCH(int, atLeastMs);
        QFETCH(int, atMostMs);
        const SilentListener listener(30000);
        QVERIFY(listener.port() > 0);
        Database::setConnectionString(QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=clinica;"
                                                     "User ID=recepcao;Password=x;%2")
                                          .arg(listener.port())
                                          .arg(timeout));
        QElapsedTimer clock;
        clock.start();
        try {
            Database::connection();
            QFAIL("connected to a server that never answers");
        } catch (const AppError &e) {
            QVERIFY(!e.description().isEmpty());
        }
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
        Database::close();
    }
};

TALVORA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
