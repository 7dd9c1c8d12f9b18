#include "common/recordset.h"
#include "platform/apperror.h"
#include "platform/connectionstring.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/tcprelay.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSqlError>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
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

// The workstation's clock in another zone than the server's, for as long as it lives.
class WorkstationZone
{
public:
    explicit WorkstationZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~WorkstationZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    WorkstationZone(const WorkstationZone &) = delete;
    WorkstationZone &operator=(const WorkstationZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// The server process of the program's connection.
int serverProcess()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT pg_backend_pid()"));
    return Database::next(q) ? q.value(0).toInt() : 0;
}

// The server ends the program's idle session, as a restart or an administrator does, and the session is gone
// before this returns.
void endSessionOnServer(OtherWorkstation &other, int process)
{
    QVERIFY(other.value(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(process)).toBool());
}

QString createFichas()
{
    Database::run(QStringLiteral("CREATE TABLE Fichas (id INTEGER PRIMARY KEY, nome VARCHAR(40), quando TIMESTAMP)"));
    Database::run(QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (1, 'ANA')"));
    return QStringLiteral("Fichas");
}

QString storedName(OtherWorkstation &other, int id)
{
    return other.value(QStringLiteral("SELECT nome FROM Fichas WHERE id = %1").arg(id)).toString();
}

const QString NaoRespondeu = QStringLiteral("O servidor do banco de dados não respondeu a tempo; a operação foi "
                                            "interrompida e nada foi gravado. Verifique a rede e o servidor e tente novamente.");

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

    // SQLite keeps dates as text: every stored form comes back as the date or the moment it is, by the
    // column's declared type, or by its exact shape for a computed column; a text that is no date stays text.
    void storedTextsComeBackAsDates_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        const QDate day(2026, 12, 17);
        QTest::newRow("moment") << "quando" << "2026-12-17 23:59:58" << QVariant(QDateTime(day, QTime(23, 59, 58)));
        QTest::newRow("moment with T and tenths") << "quando" << "2026-12-17T23:59:58.5"
                                                  << QVariant(QDateTime(day, QTime(23, 59, 58, 500)));
        QTest::newRow("moment with milliseconds") << "quando" << "2026-12-17 23:59:58.123"
                                                  << QVariant(QDateTime(day, QTime(23, 59, 58, 123)));
        QTest::newRow("moment stored as a date") << "quando" << "2026-12-17" << QVariant(QDateTime(day, QTime(0, 0)));
        QTest::newRow("moment in UTC") << "quando" << "2026-12-17 23:59:58Z"
                                       << QVariant(QDateTime(day, QTime(23, 59, 58), Qt::UTC).toLocalTime());
        QTest::newRow("moment after blanks") << "quando" << " 2026-12-17 08:00:00" << QVariant(QDateTime(day, QTime(8, 0)));
        QTest::newRow("date") << "dia" << "1999-02-28" << QVariant(QDate(1999, 2, 28));
        QTest::newRow("date after blanks") << "dia" << "  1999-02-28" << QVariant(QDate(1999, 2, 28));
        QTest::newRow("text in a date column") << "dia" << "sem data" << QVariant(QStringLiteral("sem data"));
        QTest::newRow("date stored with a time") << "dia" << "1999-02-28 10:00:00" << QVariant(QDate(1999, 2, 28));
        QTest::newRow("no such date") << "dia" << "1999-02-30" << QVariant(QStringLiteral("1999-02-30"));
        QTest::newRow("computed date") << "MAX(nome)" << "2026-12-17" << QVariant(day);
        QTest::newRow("computed moment") << "MAX(nome)" << "2026-12-17 08:30:00" << QVariant(QDateTime(day, QTime(8, 30)));
        QTest::newRow("computed text shaped almost as a date") << "MAX(nome)" << "2026-12-17x" << QVariant(QStringLiteral("2026-12-17x"));
        QTest::newRow("computed text with a zone") << "MAX(nome)" << "2026-12-17 08:30:00Z"
                                                   << QVariant(QStringLiteral("2026-12-17 08:30:00Z"));
        QTest::newRow("computed number as text") << "MAX(nome)" << "1234567890" << QVariant(QStringLiteral("1234567890"));
    }
    void storedTextsComeBackAsDates()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        if (Database::engine() != Engine::SQLite)
            QSKIP("the server keeps dates as dates");
        Database::run(QStringLiteral("CREATE TABLE Valores (nome VARCHAR(60), quando DATETIME, dia DATE)"));
        const QString target = column.startsWith(QLatin1String("MAX")) ? QStringLiteral("nome") : column;
        Database::run(QStringLiteral("INSERT INTO Valores (%1) VALUES (?)").arg(target), {stored});
        QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Valores").arg(column));
        QVERIFY(Database::next(q));
        const QVariant read = Database::readValue(q, 0);
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read, expected);
    }

    // Every row of a list comes back as the driver itself gives it, the first and the later ones alike: the
    // same types and values, texts beyond Latin-1, bytes with a zero in them, the stored dates as dates; after
    // the last row the rows stay ended.
    void everyRowAsTheDriverGivesIt()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Valores (id INTEGER, nome %1, numero BIGINT, valor %2, quando %3, dia %4, "
                                     "dado %5)")
                          .arg(d.typeName(ColumnType::Text, 60), d.typeName(ColumnType::Double),
                               d.typeName(ColumnType::DateTime), d.typeName(ColumnType::Date),
                               Database::engine() == Engine::SQLite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
        const QList<QVariantList> rows = {
            {1, QStringLiteral("ANA"), 7, 1.5, QDateTime(QDate(2026, 12, 17), QTime(8, 0)), QDate(1990, 1, 31), QByteArray("a")},
            {2, QStringLiteral("CONCEIÇÃO D'ÁVILA"), -9007199254740993LL, -0.25, QVariant(), QDate(2000, 2, 29), QByteArray("\0b", 2)},
            {3, QStringLiteral("😀 Ω"), 0, 0.0, QDateTime(QDate(2025, 6, 1), QTime(23, 59, 59)), QVariant(), QByteArray()},
            {4, QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {5, QStringLiteral("  1999-02-28 é uma data no texto"), 2147483648LL, 1e300, QVariant(), QDate(1, 1, 1), QVariant()},
            {6, QStringLiteral("(11)91234-0000"), 1, 3.0, QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QDate(2099, 12, 31), QVariant()},
            {7, QStringLiteral("xÃ©"), 1, 3.0, QVariant(), QVariant(), QVariant()},
            {8, QStringLiteral("xé"), 1, 3.0, QVariant(), QVariant(), QVariant()},
            {9, QStringLiteral("ANA"), 7, 1.5, QVariant(), QVariant(), QVariant()},
            {10, QStringLiteral("ANX"), 7, 1.5, QVariant(), QVariant(), QVariant()},
        };
        for (const QVariantList &row : rows)
            Database::run(QStringLiteral("INSERT INTO Valores (id, nome, numero, valor, quando, dia, dado) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          row);
        // Texts that come again row after row, and texts of one length that differ.
        const QString select = QStringLiteral("SELECT id, nome, numero, valor, quando, dia, dado, MAX(nome) OVER (), "
                                              "CASE WHEN id % 3 = 0 THEN 'Gerado' WHEN id % 3 = 1 THEN 'Geradx' "
                                              "ELSE 'Transmitido' END FROM Valores ORDER BY id");
        constexpr int Columns = 9;
        // The driver's own way through the rows: a query that may go back keeps every row as the driver gave it.
        QList<QVariantList> expected;
        {
            QSqlQuery all(Database::connection());
            all.setForwardOnly(false);
            QVERIFY(all.exec(select));
            while (all.next()) {
                QVariantList values;
                for (int c = 0; c < Columns; ++c)
                    values << Database::readValue(all, c);
                expected << values;
            }
        }
        QCOMPARE(expected.size(), rows.size());
        QCOMPARE(expected.at(1).at(1).toString(), QStringLiteral("CONCEIÇÃO D'ÁVILA"));
        QCOMPARE(expected.at(2).at(4).toDateTime(), QDateTime(QDate(2025, 6, 1), QTime(23, 59, 59)));
        // Row by row through next() and readValue(), and through the reader of long lists.
        for (const bool reader : {false, true}) {
        QSqlQuery q = Database::run(select);
        Database::Rows listed(q);
        for (int r = 0; r < rows.size(); ++r) {
            QVERIFY2(reader ? listed.next() : Database::next(q), qPrintable(QStringLiteral("row %1").arg(r + 1)));
            for (int c = 0; c < Columns; ++c) {
                const QVariant read = reader ? listed.value(c) : Database::readValue(q, c);
                const QVariant &want = expected.at(r).at(c);
                const QString where = QStringLiteral("row %1, column %2: %3 / %4")
                                          .arg(r + 1)
                                          .arg(c)
                                          .arg(read.toString(), want.toString());
                QVERIFY2(read.typeId() == want.typeId(), qPrintable(where));
                QVERIFY2(read == want, qPrintable(where));
            }
            QVERIFY(!(reader ? listed.value(Columns) : Database::readValue(q, Columns)).isValid());
        }
        QVERIFY(!(reader ? listed.next() : Database::next(q)));
        QVERIFY(!(reader ? listed.next() : Database::next(q)));
        QVERIFY(!Database::readValue(q, 0).isValid());
        }
    }

    // A row the database fails to compute, after some were read, stops the reading with the database's error
    // instead of passing for the end of the rows.
    void aRowThatCannotBeComputed()
    {
        Database::run(QStringLiteral("CREATE TABLE Valores (id INTEGER, numero BIGINT)"));
        for (int i = 1; i <= 5; ++i)
            Database::run(QStringLiteral("INSERT INTO Valores (id, numero) VALUES (?, ?)"),
                          {i, i == 4 ? QVariant(qlonglong(std::numeric_limits<qint64>::min())) : QVariant(i)});
        int read = 0;
        try {
            // In the order stored, so that SQLite computes each row as it steps to it rather than all of them to sort.
            QSqlQuery q = Database::run(QStringLiteral("SELECT id, abs(numero) FROM Valores"));
            while (Database::next(q)) {
                QCOMPARE(Database::readValue(q, 1).toLongLong(), qlonglong(read + 1));
                ++read;
            }
            QFAIL("the rows ended without the error");
        } catch (const AppError &e) {
            QVERIFY(e.number() != 0);
            QVERIFY2(!e.description().isEmpty(), "no description");
        }
        // The rows before the failing one may have been given (SQLite computes each as it is stepped to), never
        // a row after it.
        QVERIFY2(read <= 3, qPrintable(QString::number(read)));
    }

    // A text within a column, letter case aside for every letter and accents significant, on both engines
    // alike: names in ASCII and beyond it, the empty text, a null, the characters LIKE would take as wildcards.
    void containsIgnoringCase_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("found");
        QTest::newRow("ascii, other case") << QVariant(QStringLiteral("FUNCIONARIO 00042 SILVA")) << "silva" << true;
        QTest::newRow("ascii, at the start") << QVariant(QStringLiteral("Silvano")) << "SIL" << true;
        QTest::newRow("ascii, at the end") << QVariant(QStringLiteral("ana silva")) << "LVA" << true;
        QTest::newRow("ascii, longer than the name") << QVariant(QStringLiteral("ANA")) << "anas" << false;
        QTest::newRow("ascii, letters apart") << QVariant(QStringLiteral("S I L V A")) << "silva" << false;
        QTest::newRow("accented name, ascii part") << QVariant(QStringLiteral("CONCEIÇÃO SILVA")) << "silva" << true;
        QTest::newRow("accented capitals") << QVariant(QStringLiteral("CONCEIÇÃO")) << "conceição" << true;
        QTest::newRow("accents significant") << QVariant(QStringLiteral("CONCEICAO")) << "conceição" << false;
        QTest::newRow("accented part, ascii name") << QVariant(QStringLiteral("JOAO")) << "joão" << false;
        QTest::newRow("wildcards as themselves") << QVariant(QStringLiteral("RAMO 1000 OK")) << "1_0%" << false;
        QTest::newRow("percent found") << QVariant(QStringLiteral("RAMO 100% OK")) << "0% o" << true;
        QTest::newRow("empty part") << QVariant(QStringLiteral("ANA")) << "" << true;
        QTest::newRow("empty name") << QVariant(QString::fromLatin1("")) << "a" << false;
        QTest::newRow("null name") << QVariant() << "a" << false;
    }
    void containsIgnoringCase()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, part);
        QFETCH(bool, found);
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Nomes (id INTEGER, nome %1)").arg(d.typeName(ColumnType::Text, 60)));
        Database::run(QStringLiteral("INSERT INTO Nomes (id, nome) VALUES (1, ?)"), {stored});
        QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM Nomes WHERE %1").arg(d.containsIgnoringCase(QStringLiteral("nome"))),
                                    {part});
        QCOMPARE(Database::next(q), found);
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

    // A date and time is stored as the workstation's clock shows it, whatever the server's zone, on the first
    // connection and on the one opened after the server ended the first.
    void sessionKeepsTheWorkstationZone_data()
    {
        QTest::addColumn<bool>("sessionEnded");
        QTest::newRow("first connection") << false;
        QTest::newRow("connection opened again after the server ended it") << true;
    }
    void sessionKeepsTheWorkstationZone()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's zone");
        QFETCH(bool, sessionEnded);
        OtherWorkstation other;
        const QString serverZone = other.value(QStringLiteral("SHOW TimeZone")).toString();
        const WorkstationZone zone(serverZone == QLatin1String("America/Sao_Paulo") ? "Asia/Tokyo" : "America/Sao_Paulo");
        Database::close();  // opened again below in the workstation's zone
        createFichas();
        const int first = serverProcess();
        if (sessionEnded)
            endSessionOnServer(other, first);
        const QDateTime moment(QDate(2026, 12, 18), QTime(10, 15, 30));
        Database::run(QStringLiteral("UPDATE Fichas SET quando = ? WHERE id = 1"), {moment});
        QCOMPARE(serverProcess() != first, sessionEnded);
        QCOMPARE(other.value(QStringLiteral("SELECT to_char(quando, 'DD/MM/YYYY HH24:MI:SS') FROM Fichas")).toString(),
                 QStringLiteral("18/12/2026 10:15:30"));
        QSqlQuery q = Database::run(QStringLiteral("SELECT quando FROM Fichas"));
        QVERIFY(Database::next(q));
        QCOMPARE(Database::readValue(q, 0).toDateTime(), moment);
    }

    // The first unit of work after the server ended an idle session runs on a new connection, at the first try.
    void firstWorkAfterALostIdleConnection_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("a change outside a transaction") << QStringList{"INSERT INTO Fichas (id, nome) VALUES (2, 'BIA')"};
        QTest::newRow("a transaction")
            << QStringList{"BEGIN", "INSERT INTO Fichas (id, nome) VALUES (2, 'BIA')", "UPDATE Fichas SET nome = 'ANA' WHERE id = 1",
                           "COMMIT"};
    }
    void firstWorkAfterALostIdleConnection()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's session");
        QFETCH(QStringList, statements);
        createFichas();
        OtherWorkstation other;
        endSessionOnServer(other, serverProcess());
        for (const QString &sql : statements)
            Database::run(sql);
        QCOMPARE(storedName(other, 2), QStringLiteral("BIA"));
    }

    // A statement of a transaction whose connection was lost is not run on a new connection outside it: it
    // fails, the transaction's COMMIT says nothing was stored, its ROLLBACK has nothing to undo, and the next
    // transaction runs on a new connection.
    void transactionLostWithItsConnection()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's session");
        createFichas();
        OtherWorkstation other;
        Database::run(QStringLiteral("BEGIN"));
        Database::run(QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (2, 'BIA')"));
        endSessionOnServer(other, serverProcess());
        const QString lost = QStringLiteral("A conexão com o servidor do banco de dados caiu durante a operação; nada foi "
                                            "gravado. Tente novamente.");
        for (const QString &sql : {QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (3, 'CAIO')"), QStringLiteral("COMMIT")}) {
            try {
                Database::run(sql);
                QFAIL(qPrintable(sql + QStringLiteral(" ran")));
            } catch (const AppError &e) {
                QCOMPARE(int(e.causa()), int(ErroDados::Causa::ConexaoPerdida));
                QCOMPARE(e.description(), lost);
            }
        }
        Database::run(QStringLiteral("ROLLBACK"));
        QVERIFY(!other.value(QStringLiteral("SELECT nome FROM Fichas WHERE id IN (2, 3)")).isValid());
        Database::beginUnitOfWork();  // the operator's next action
        Database::run(QStringLiteral("BEGIN"));
        Database::run(QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (4, 'DORA')"));
        Database::run(QStringLiteral("COMMIT"));
        QCOMPARE(storedName(other, 4), QStringLiteral("DORA"));
    }

    // Rows another workstation holds: the save gives up within the lock wait with the notice, nothing written,
    // and the typed value stays in the row being edited.
    void lockHeldByAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("row locked for update") << "SELECT id FROM Fichas WHERE id = 1 FOR UPDATE";
        QTest::newRow("table locked") << "LOCK TABLE Fichas IN ACCESS EXCLUSIVE MODE";
    }
    void lockHeldByAnotherWorkstation()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("SQLite's own busy wait is the file's");
        QFETCH(QString, hold);
        createFichas();
        auto rs = Recordset::open({QStringLiteral("SELECT id, nome FROM Fichas ORDER BY id"), {}, QStringLiteral("Fichas"),
                                   {QStringLiteral("id")}});
        rs->moveFirst();
        rs->setValue(QStringLiteral("nome"), QStringLiteral("ANA MARIA"));
        OtherWorkstation other;
        other.exec(QStringLiteral("BEGIN"));
        other.exec(hold);
        QElapsedTimer clock;
        clock.start();
        try {
            rs->update();
            QFAIL("saved over a lock");
        } catch (const AppError &e) {
            QCOMPARE(int(e.causa()), int(ErroDados::Causa::RegistroEmUso));
            QCOMPARE(e.description(), QStringLiteral("O registro está em uso por outra estação. Tente novamente em instantes."));
        }
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 9000 && waited <= 14000, qPrintable(QString::number(waited)));
        QCOMPARE(rs->editMode(), Recordset::EditMode::InProgress);
        QCOMPARE(rs->value(QStringLiteral("nome")).toString(), QStringLiteral("ANA MARIA"));
        other.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(storedName(other, 1), QStringLiteral("ANA"));
        // Free again: the same save goes through.
        rs->update();
        QCOMPARE(storedName(other, 1), QStringLiteral("ANA MARIA"));
    }

    // A server that still acknowledges every packet but answers nothing (a relay that stops forwarding): the
    // statement is given up within the deadline and said in Portuguese, with what a lost answer may have
    // stored; the connection is dropped, and the next unit of work opens a new one once the network is back.
    void silentServerMidSession_data()
    {
        QTest::addColumn<int>("deadlineMs");  // 0: the program's own default
        QTest::addColumn<QStringList>("before");  // run while the relay forwards
        QTest::addColumn<QString>("unanswered");
        QTest::addColumn<bool>("mayHaveStored");
        const QString insert = QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (2, 'BIA')");
        QTest::newRow("a read") << 2000 << QStringList() << "SELECT nome FROM Fichas" << false;
        QTest::newRow("a change outside a transaction") << 2000 << QStringList() << insert << true;
        QTest::newRow("a change inside a transaction") << 2000 << QStringList{"BEGIN"} << insert << false;
        QTest::newRow("a commit") << 2000 << QStringList{"BEGIN", insert} << "COMMIT" << true;
        QTest::newRow("the default deadline") << 0 << QStringList() << "SELECT nome FROM Fichas" << false;
    }
    void silentServerMidSession()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's silence");
        QFETCH(int, deadlineMs);
        QFETCH(QStringList, before);
        QFETCH(QString, unanswered);
        QFETCH(bool, mayHaveStored);
        createFichas();
        TcpRelay relay(TcpRelay::testServerSocket());
        QVERIFY(relay.port() > 0);
        Database::setConnectionString(relay.connectionString());
        const std::chrono::milliseconds deadline = deadlineMs > 0 ? std::chrono::milliseconds(deadlineMs)
                                                                  : Database::DefaultAnswerDeadline;
        Database::setAnswerDeadline(deadline);
        const auto restoreDeadline = qScopeGuard([] { Database::setAnswerDeadline(Database::DefaultAnswerDeadline); });
        Database::run(QStringLiteral("SELECT 1"));  // the session opened while the network carries it
        for (const QString &sql : before)
            Database::run(sql);
        relay.silence();
        QElapsedTimer clock;
        clock.start();
        try {
            Database::run(unanswered);
            QFAIL("answered");
        } catch (const AppError &e) {
            QCOMPARE(int(e.causa()), int(ErroDados::Causa::SemResposta));
            QCOMPARE(e.description(),
                     mayHaveStored ? QStringLiteral("O servidor do banco de dados não respondeu a tempo à gravação, que pode ter "
                                                    "sido concluída. Confira se os dados foram gravados antes de gravar novamente.")
                                   : QStringLiteral("O servidor do banco de dados não respondeu a tempo; a operação foi "
                                                    "interrompida e nada foi gravado. Verifique a rede e o servidor e tente novamente."));
        }
        const qint64 waited = clock.elapsed();
        const qint64 bound = deadlineMs > 0 ? 2 * deadlineMs + 2000 : 60000;
        QVERIFY2(waited >= deadline.count() && waited <= bound, qPrintable(QString::number(waited)));
        relay.resume();
        if (!before.isEmpty())
            Database::run(QStringLiteral("ROLLBACK"));
        // The rest of the unit of work is not tried on the server: it meets the same failure at once.
        const qint64 given = clock.elapsed();
        try {
            Database::run(QStringLiteral("SELECT COUNT(*) FROM Fichas"));
            QFAIL("the unit of work went on");
        } catch (const AppError &e) {
            QCOMPARE(int(e.causa()), int(ErroDados::Causa::SemResposta));
        }
        QVERIFY2(clock.elapsed() - given < 1000, qPrintable(QString::number(clock.elapsed() - given)));
        Database::beginUnitOfWork();  // the operator's next action
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Fichas"));
        QVERIFY(Database::next(q));
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A query object that is finished or goes while the server is silent leaves nothing to wait for: no
    // statement stays on the server to be freed. The connection serves the next statement once the network
    // is back.
    void queryObjectDoneWhileSilent_data()
    {
        QTest::addColumn<int>("rowsRead");
        QTest::addColumn<bool>("finish");  // finish() first, then the object goes
        QTest::newRow("destroyed after its last row") << 3 << false;
        QTest::newRow("destroyed before its last row") << 1 << false;
        QTest::newRow("finished after its first row") << 1 << true;
    }
    void queryObjectDoneWhileSilent()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's silence");
        QFETCH(int, rowsRead);
        QFETCH(bool, finish);
        createFichas();
        Database::run(QStringLiteral("INSERT INTO Fichas (id, nome) VALUES (2, 'BIA')"));
        RelayedConnection session;
        QElapsedTimer clock;
        {
            QSqlQuery q = Database::run(QStringLiteral("SELECT id, nome FROM Fichas WHERE id > ? AND nome <> ? ORDER BY id"),
                                        {0, QStringLiteral("d'Ávila ? -- não")});
            for (int i = 0; i < rowsRead; ++i)
                Database::next(q);
            // Whatever the workstation sends from here on goes unanswered.
            session.relay.silenceAt([](const TcpRelay::Message &) { return true; });
            clock.start();
            if (finish)
                q.finish();
        }
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited <= session.bound(), qPrintable(QString::number(waited)));
        session.relay.resume();
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM Fichas WHERE nome = ?"), {QStringLiteral("BIA")});
        QVERIFY(Database::next(q));
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A record saved while the server goes silent at the moment the driver would free the save's statement:
    // the save comes back within the deadline, stored, and the record is at rest with what was typed.
    void saveWhoseStatementIsFreedWhileSilent()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's silence");
        createFichas();
        RelayedConnection session;
        auto rs = Recordset::open({QStringLiteral("SELECT id, nome FROM Fichas ORDER BY id"), {}, QStringLiteral("Fichas"),
                                   {QStringLiteral("id")}});
        rs->moveFirst();
        rs->setValue(QStringLiteral("nome"), QStringLiteral("ANA MARIA"));
        session.relay.silenceAt(TcpRelay::statement(QStringLiteral("DEALLOCATE")));
        QElapsedTimer clock;
        clock.start();
        rs->update();
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited <= session.bound(), qPrintable(QString::number(waited)));
        QCOMPARE(rs->editMode(), Recordset::EditMode::None);
        QCOMPARE(rs->value(QStringLiteral("nome")).toString(), QStringLiteral("ANA MARIA"));
        OtherWorkstation other;
        QCOMPARE(storedName(other, 1), QStringLiteral("ANA MARIA"));
    }

    // A new connection whose server goes silent right after its start-up, when the driver sends its own first
    // statement: the opening gives up within the deadline and says that the server did not answer; the next
    // unit of work opens a connection that works once the network is back.
    void reconnectionSilentAfterItsStartUp_data()
    {
        QTest::addColumn<int>("deadlineMs");  // 0: the program's own default
        QTest::newRow("short deadline") << 2000;
        QTest::newRow("the default deadline") << 0;
    }
    void reconnectionSilentAfterItsStartUp()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("postgresql"))
            QSKIP("a server's silence");
        QFETCH(int, deadlineMs);
        createFichas();
        RelayedConnection session(deadlineMs > 0 ? std::chrono::milliseconds(deadlineMs) : Database::DefaultAnswerDeadline);
        const int first = serverProcess();
        // A restart ends the session; the next unit of work opens a new connection.
        OtherWorkstation other;
        endSessionOnServer(other, first);
        session.relay.silenceAt(TcpRelay::firstOfANewConnection());
        QElapsedTimer clock;
        clock.start();
        try {
            Database::run(QStringLiteral("SELECT nome FROM Fichas WHERE id = ?"), {1});
            QFAIL("answered");
        } catch (const AppError &e) {
            QCOMPARE(int(e.causa()), int(ErroDados::Causa::SemResposta));
            QCOMPARE(e.description(), NaoRespondeu);
            QVERIFY(e.number() != 0);
        }
        const qint64 waited = clock.elapsed();
        const qint64 bound = deadlineMs > 0 ? session.bound() : 60000;
        QVERIFY2(waited >= session.deadline.count() && waited <= bound, qPrintable(QString::number(waited)));
        session.relay.resume();
        Database::beginUnitOfWork();  // the operator's next action
        QSqlQuery q = Database::run(QStringLiteral("SELECT nome FROM Fichas WHERE id = ?"), {1});
        QVERIFY(Database::next(q));
        QCOMPARE(q.value(0).toString(), QStringLiteral("ANA"));
        QVERIFY(serverProcess() != first);
    }
};

TALVORA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
