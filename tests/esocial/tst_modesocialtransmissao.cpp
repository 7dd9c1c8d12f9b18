/*
 * These tests drive the sending of stored event XML to eSocial and the query for its receipt, with
 * a scripted transmitter in place of the real component and a database seeded afresh for each
 * case. The table-driven tests arrange one deviation, queue an answer where one is wanted, call
 * TransmitirEvento or ConsultarRecibo, and compare the message, the tracking columns of the event
 * tables and the arguments that reached the transmitter. The concurrency tests run the same work
 * as its three steps on an Operacao, prepara, troca and registra in that order, and change the row
 * or interleave a second operation between them. The row's status_esocial, protocolo_esocial,
 * xml_retorno and data_envio_esocial are the state through which concurrent operations see one
 * another.
 */
#include "esocial/modesocialtransmissao.h"
#include "esocialfixture.h"
#include "foundation/certificatepassword.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "support/scriptedtransmissor.h"
#include "support/envioemcurso.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::modESocialTransmissao;
using namespace talvora::test;
using namespace esocialtest;

namespace {

// The id is the same in all the event tables, so a write that went to the wrong table would still
// find a row there, and compareRows would show it as an unexpected change.
constexpr int EventId = 7;
// Compared in full with what the transmitter receives, and searched for in xml_retorno after a
// call, where it must not turn up.
const QString Senha = QStringLiteral("Senha do Certificado 2026");
// The declaration and the CRLF line ends are part of the test: the transmitter must receive this
// text exactly as stored, so trimming it or normalising its line ends on the way would fail the
// comparison.
const QString XmlEvento = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<eSocial>evento</eSocial>\r\n");
// ASO stands first because transmitirEvento_data covers it with rows of its own and takes the rest
// with mid(1). A table put in front of it would drop out of that loop.
const QStringList EventTables{QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                              QStringLiteral("Acidente_Trabalho"), QStringLiteral("Registro_Preliminar"),
                              QStringLiteral("Registro_InfoEmpregador")};
// The columns compared before and after a call. rowOf builds its SELECT from this list and reads
// the values back by the same index, so the order serves both and a column added here is compared
// without further change.
const QStringList Tracking{QStringLiteral("status_esocial"), QStringLiteral("xml_enviado"),
                           QStringLiteral("protocolo_esocial"), QStringLiteral("xml_retorno"),
                           QStringLiteral("data_envio_esocial"), QStringLiteral("nr_recibo"),
                           QStringLiteral("data_processamento_esocial")};

// The sending text, which names the menu path. A query reports the same condition with a shorter
// sentence, defined in consultarRecibo_data, so the two can't share this constant.
const QString CertificateMissing =
    QStringLiteral("Certificado digital da clinica nao cadastrado (Cadastro > Clinica > aba Certificado Digital).");
const QString KeyFileMissing = QStringLiteral(
    "A chave que protege a senha do certificado (Data/certificado.key) não está nesta estação. Copie-a da estação em "
    "que a senha foi cadastrada.");
const QString ComponentMissing = QStringLiteral(
    "Componente de assinatura/transmissao (ESocialTransmissor.Transmissor) nao esta instalado/registrado nesta "
    "maquina. Veja \\ComponenteAssinatura\\LEIA-ME.txt.");
const QString ForeignKeyFile = QStringLiteral(
    "A senha do certificado foi gravada com a chave de outra estação (Data/certificado.key). Copie a chave da "
    "estação em que a senha foi cadastrada, ou informe a senha novamente nesta estação.");
const QString CompanyMissing =
    QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da empresa deste ASO (Cadastro > Empresas).");
const QString ClinicMissing = QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da clinica (Cadastro > Clinica).");
// A table name carrying a second statement. The calls must refuse it by name before it gets into
// any SQL; compareRows then checks that the company in Cadastro is still there.
const QString UnknownTable = QStringLiteral("ASO; DELETE FROM Cadastro");
// The moment expected in data_envio_esocial after an accepted send and in
// data_processamento_esocial after a definitive query. The application's clock therefore has to
// stand at this value while those cases run.
const QDateTime Now(QDate(2026, 12, 17), QTime(10, 30, 0));

// Every event row before the call: an event built and sent once before.
QVariantMap seededRow()
{
    // The earlier protocol, receipt and reply are filled in so that a column wrongly cleared or
    // overwritten shows up as a difference. With empty columns a needless clearing would pass
    // unnoticed.
    return {{QStringLiteral("status_esocial"), QStringLiteral("Gerado")},
            {QStringLiteral("xml_enviado"), XmlEvento},
            {QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.202612.0000000000000000123")},
            {QStringLiteral("xml_retorno"), QStringLiteral("<retorno anterior/>")},
            {QStringLiteral("data_envio_esocial"), QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0))},
            {QStringLiteral("nr_recibo"), QStringLiteral("1.1.0000000000000000001")},
            {QStringLiteral("data_processamento_esocial"), QVariant()}};
}

QString certificatePath()
{
    // Under the program folder, and computed at each use, so the seeding, the arrangements and the
    // expected messages agree on one path.
    return QDir(ProgramFolder::path()).filePath(QStringLiteral("certificado/clinica.pfx"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder may not exist yet, and opening a file for writing doesn't create it. The result
    // isn't looked at here, because a folder that couldn't be made shows as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only if the whole content was accepted: a short write counts as a failure as well as a
    // failed open.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The clinic with its certificate (environment 1, so that the value passed is visibly the stored one), a
// client company with a CNPJ, and row 7 of every event table, of that company.
void seed()
{
    createEventTables();
    // This comes before the password is stored below, so a key left by an earlier case, such as
    // the one overwritten with 32 'x' bytes, plays no part in this one. Once storeForm has run a
    // key file must exist, since the "no key file" arrangement insists on removing it.
    QFile::remove(CertificatePassword::keyFilePath());
    // The content is no certificate at all; the cases only need a file at that path, whose path
    // and password are handed on to the transmitter.
    QVERIFY(writeFile(certificatePath(), "not read by the scripted transmitter"));
    insertRow(QStringLiteral("Cadastro_Empresas"), {{QStringLiteral("Emp_Codigo"), 1},
                                                    {QStringLiteral("CGC_CPF"), QStringLiteral("98.765.432/0001-98")},
                                                    {QStringLiteral("certificado_arquivo"), certificatePath()},
                                                    {QStringLiteral("certificado_senha"), CertificatePassword::storeForm(Senha)},
                                                    {QStringLiteral("certificado_ambiente"), 1}});
    // The numbers here and in the clinic's row carry punctuation, while the tests expect digits
    // only: 12.345.678/0001-95 comes back as 12345678000195, and its first eight digits, 12345678,
    // name the employer in a batch.
    insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 5},
                                           {QStringLiteral("Razao_Social"), QStringLiteral("METALÚRGICA BOA VISTA LTDA")},
                                           {QStringLiteral("CGC_CPF"), QStringLiteral("12.345.678/0001-95")}});
    for (const QString &table : EventTables) {
        // The same row goes into all the event tables, so a case can name any of them without
        // seeding of its own, and the tables not called on serve as controls.
        QVariantMap row = seededRow();
        row.insert(QStringLiteral("id"), EventId);
        row.insert(QStringLiteral("empresa_codigo"), 5);
        insertRow(table, row);
    }
}

// The ASO table refuses an update that would give the status named, as a database that fails at that
// moment does.
void refuseStatus(const QString &status)
{
    // PostgreSQL needs a function for the trigger to execute, while SQLite takes the condition and
    // the RAISE in the trigger itself. Both fire before an update only, so rows can still be
    // inserted, and both let a null status through, because comparing null with the text isn't
    // true.
    if (Database::engine() == Engine::PostgreSQL) {
        // The status is joined into the text because a trigger definition can't take bound
        // parameters. The values come from the arrangement names in this test, such as Transmitido
        // or Processado. The exception text is looked for later in the message of the call.
        Database::run(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN IF NEW.status_esocial = '")
                      + status + QStringLiteral("' THEN RAISE EXCEPTION 'gravacao recusada'; END IF; RETURN NEW; END "
                                                "$$ LANGUAGE plpgsql"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON ASO FOR EACH ROW EXECUTE FUNCTION recusa()"));
    } else {
        Database::run(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON ASO WHEN NEW.status_esocial = '") + status
                      + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'gravacao recusada'); END"));
    }
}

// What the world differs in for one case.
void arrange(const QString &what)
{
    // Changes one column of the single clinic row, leaving the rest of the seeding valid, so that
    // the failure under test has just one cause.
    const auto clinic = [](const QString &column, const QVariant &value) {
        updateRow(QStringLiteral("Cadastro_Empresas"), QStringLiteral("Emp_Codigo"), 1, {{column, value}});
    };
    // Changes the event in all the event tables, so an arrangement works whichever table the case
    // calls on. The snapshot is taken after this, so these changes aren't mistaken for effects of
    // the call.
    const auto event = [](const QString &column, const QVariant &value) {
        for (const QString &table : EventTables)
            updateRow(table, QStringLiteral("id"), EventId, {{column, value}});
    };
    if (what.isEmpty())
        return;
    // One branch per arrangement name used in the data functions. "company gone" points the events
    // at code 99, which Cadastro doesn't have, and leaves the company itself in place, because
    // compareRows expects code 5 there at the end. "no component" changes the scripted transmitter
    // and not the database. A misspelt name ends in QFAIL, so it can't pass as an undisturbed
    // case.
    if (what == QLatin1String("no clinic"))
        Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
    else if (what == QLatin1String("no path"))
        clinic(QStringLiteral("certificado_arquivo"), QVariant());
    else if (what == QLatin1String("blank path"))
        clinic(QStringLiteral("certificado_arquivo"), QStringLiteral("   "));
    else if (what == QLatin1String("no password"))
        clinic(QStringLiteral("certificado_senha"), QVariant());
    else if (what == QLatin1String("no key file"))
        QVERIFY(QFile::remove(CertificatePassword::keyFilePath()));
    else if (what == QLatin1String("password of another installation")) {
        // The password was stored with the key that seed left here. Replacing the key afterwards
        // gives a key file that exists but doesn't match the stored password, which has its own
        // message, apart from the one for a file that is absent.
        QFile key(CertificatePassword::keyFilePath());
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(32, 'x'));
    }
    else if (what == QLatin1String("file missing"))
        QVERIFY(QFile::remove(certificatePath()));
    else if (what == QLatin1String("hidden file")) {
        // The file exists, under a name beginning with a dot, and the clinic's path is changed to
        // match. The expected answer is still "nao encontrado", so this covers a file that is
        // there but hidden, unlike "file missing".
        const QString hidden = QFileInfo(certificatePath()).absolutePath() + QStringLiteral("/.clinica.pfx");
        // QFile::rename doesn't overwrite an existing file, so one left from an earlier run would
        // make the rename below fail.
        QFile::remove(hidden);
        QVERIFY(QFile::rename(certificatePath(), hidden));
        clinic(QStringLiteral("certificado_arquivo"), hidden);
    } else if (what == QLatin1String("folder"))
        clinic(QStringLiteral("certificado_arquivo"), QFileInfo(certificatePath()).absolutePath());
    else if (what == QLatin1String("no XML"))
        event(QStringLiteral("xml_enviado"), QVariant());
    else if (what == QLatin1String("blank XML"))
        event(QStringLiteral("xml_enviado"), QStringLiteral(" \r\n "));
    else if (what == QLatin1String("no protocol"))
        event(QStringLiteral("protocolo_esocial"), QVariant());
    else if (what == QLatin1String("blank protocol"))
        event(QStringLiteral("protocolo_esocial"), QStringLiteral("   "));
    else if (what == QLatin1String("processed"))
        event(QStringLiteral("status_esocial"), QStringLiteral("Processado"));
    else if (what == QLatin1String("no component"))
        ScriptedTransmissor::setCreatable(false);
    else if (what == QLatin1String("company without number"))
        updateRow(QStringLiteral("Cadastro"), QStringLiteral("Codigo"), 5, {{QStringLiteral("CGC_CPF"), QString()}});
    else if (what == QLatin1String("company with a CPF"))
        updateRow(QStringLiteral("Cadastro"), QStringLiteral("Codigo"), 5,
                  {{QStringLiteral("CGC_CPF"), QStringLiteral("111.444.777-35")}});
    else if (what == QLatin1String("company gone"))
        event(QStringLiteral("empresa_codigo"), 99);
    else if (what == QLatin1String("clinic without number"))
        clinic(QStringLiteral("CGC_CPF"), QVariant());
    else if (what.startsWith(QLatin1String("refuse status ")))
        refuseStatus(what.mid(14));
    else
        QFAIL(qPrintable(QStringLiteral("unknown arrangement ") + what));
}

QString shown(const QVariant &v)
{
    // Null gets a text of its own so that a column set to null and one set to an empty string
    // compare as different. A value absent from the map is an invalid QVariant, which is null too,
    // so a vanished row reads as "<null>" in all its columns.
    if (v.isNull())
        return QStringLiteral("<null>");
    // Dates go through one fixed format, so the comparison is by whole seconds and doesn't hang on
    // how either engine's driver returns the value.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

QVariantMap rowOf(const QString &table)
{
    // Column and table names can't be bound, so they are joined in; they come from the constants
    // of this test. The id is bound.
    QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(Tracking.join(QStringLiteral(", ")), table),
                                {EventId});
    QVariantMap row;
    // With no row the map stays empty instead of failing here, and the difference surfaces in the
    // caller's comparison.
    if (q.next())
        for (int i = 0; i < Tracking.size(); ++i)
            row.insert(Tracking.at(i), Database::readValue(q, i));
    return row;
}

QHash<QString, QVariantMap> snapshot()
{
    QHash<QString, QVariantMap> rows;
    for (const QString &t : EventTables)
        rows.insert(t, rowOf(t));
    return rows;
}

// Every event row: the one called on with the changes expected, the others as they were before the call.
// "{inicio}": the start of a send, written by the database's clock between `desde` and `ate` (its seconds).
void compareRows(const QHash<QString, QVariantMap> &before, const QString &table, const QVariantMap &changes,
                 const QString &message, qint64 desde = 0, qint64 ate = 0)
{
    // All the event tables are gone through, not just the one called on, so a write by id alone
    // into the wrong table is caught. For UnknownTable no name matches, the changes apply nowhere,
    // and everything must be as before.
    for (const QString &t : EventTables) {
        QVariantMap expected = before.value(t);
        // "{mensagem}" stands for the message the call really gave, since the row must store the
        // same text the operator is shown. The expected map can't hold that text beforehand.
        if (t == table)
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                expected.insert(it.key(), it.value() == QStringLiteral("{mensagem}") ? QVariant(message) : it.value());
        const QVariantMap actual = rowOf(t);
        // A start written by the database's clock can't be known in advance, so it is checked
        // against a range: with desde 100 and ate 102, starts of 100 to 102 pass, both ends
        // included.
        if (expected.value(QStringLiteral("data_envio_esocial")) == QStringLiteral("{inicio}")) {
            const qint64 inicio = InicioDoEnvio(t, EventId);
            QVERIFY2(inicio >= desde && inicio <= ate, qPrintable(QStringLiteral("%1 not in %2..%3").arg(inicio).arg(desde).arg(ate)));
            // Once the range has been checked, the actual value is taken as the expected one, so
            // the general comparison below doesn't fail on the placeholder.
            expected.insert(QStringLiteral("data_envio_esocial"), actual.value(QStringLiteral("data_envio_esocial")));
        }
        for (const QString &column : Tracking)
            QVERIFY2(shown(actual.value(column)) == shown(expected.value(column)),
                     qPrintable(QStringLiteral("%1.%2: %3, expected %4")
                                    .arg(t, column, shown(actual.value(column)), shown(expected.value(column)))));
        // The reply column is where error texts are kept, so this guards against an error message
        // that carries the certificate's password into the database.
        QVERIFY(!shown(actual.value(QStringLiteral("xml_retorno"))).contains(Senha));
    }
    // Shows that the statement smuggled in through UnknownTable never ran: the company with code 5
    // is still the only row of Cadastro.
    QCOMPARE(TestDb::integers(QStringLiteral("SELECT Codigo FROM Cadastro")), QList<int>{5});
}

void compareMessage(const QString &actual, const QString &expected)
{
    QString want = expected;
    // The data functions write placeholders because the path depends on the program folder of the
    // run. An expected text without any of the three passes through unchanged.
    want.replace(QStringLiteral("{arquivo}"), certificatePath());
    want.replace(QStringLiteral("{pasta}"), QFileInfo(certificatePath()).absolutePath());
    want.replace(QStringLiteral("{oculto}"), QFileInfo(certificatePath()).absolutePath() + QStringLiteral("/.clinica.pfx"));
    // A trailing star stands for text that comes from the database driver and varies by engine.
    // The size is compared with the star still counted, so "Erro ao consultar: *", 19 characters
    // and the star, needs at least 21 characters: a message with nothing after the fixed part
    // fails.
    if (want.endsWith(QLatin1Char('*')))
        QVERIFY2(actual.startsWith(want.chopped(1)) && actual.size() > want.size(), qPrintable(actual));
    else
        QCOMPARE(actual, want);
}

} // namespace

// Holds no state between cases: init builds the database and the scripted transmitter's
// surroundings anew, so the slots can run alone or in any order. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestModESocialTransmissao : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs each test function once for every row of this global table, which is how the same
    // cases are put to more than one database engine. It is also why refuseStatus and the time
    // zone cases ask for the engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // Runs before each data row, not just once per test function. The order matters: the seams
        // are reset first, then the database is made, and seed needs that database to create its
        // tables.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        seed();
    }

    void transmitirEvento_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("answered");  // an answer is queued for the transmitter
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QString>("retorno");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");  // a trailing "*" compares the beginning only
        QTest::addColumn<QVariantMap>("changes");  // of the row called on; "{mensagem}": the message given
        // This column does double duty: a number is compared with what the transmitter got, and an
        // empty text says that the transmitter must not have been called at all.
        QTest::addColumn<QString>("empregador");  // the employer number passed; "" when not called

        const QString aso = QStringLiteral("ASO");
        const QString proto = QStringLiteral("1.2.202612.0000000000000000999");
        const QString reply = QStringLiteral("<eSocial><retornoEnvioLoteEventos/></eSocial>");
        // An empty map means that the row must keep all its tracking columns. It is expected where
        // the send stops on the certificate, the key, a missing row, missing XML or an unknown
        // table.
        const QVariantMap untouched;
        // For failures that do reach the row: no component, or no number for the company or the
        // clinic. data_envio_esocial isn't listed, so the row must show its earlier send date
        // after the failure.
        const QVariantMap error{{QStringLiteral("status_esocial"), QStringLiteral("Erro")},
                                {QStringLiteral("xml_retorno"), QStringLiteral("{mensagem}")}};
        // nr_recibo and xml_enviado are absent on purpose: an accepted send must leave the earlier
        // receipt and the XML alone. The reply goes into xml_retorno as it was received.
        const QVariantMap sent{{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
                               {QStringLiteral("protocolo_esocial"), proto},
                               {QStringLiteral("data_envio_esocial"), Now},
                               {QStringLiteral("xml_retorno"), reply}};
        // The stored text is the transmitter's own reply, while the operator's message puts "Falha
        // ao transmitir: " before it. The earlier protocol and send date must still be in the row
        // after a refusal.
        const QVariantMap failed{{QStringLiteral("status_esocial"), QStringLiteral("Erro")},
                                 {QStringLiteral("xml_retorno"), QStringLiteral("402 - Lote Incorreto.")}};
        // Returns the QTestData by reference so that the caller can go on streaming the remaining
        // columns. The values must follow the order of the addColumn calls above, since Qt matches
        // them by position and checks their types.
        const auto row = [&](const char *name, const QString &arrangement, const QString &tabela, int id) -> QTestData & {
            return QTest::newRow(name) << arrangement << tabela << id;
        };

        row("no clinic row", "no clinic", aso, EventId) << false << false << "" << "" << false << CertificateMissing << untouched << "";
        row("no certificate path", "no path", aso, EventId) << false << false << "" << "" << false << CertificateMissing << untouched << "";
        row("blank certificate path", "blank path", aso, EventId) << false << false << "" << "" << false << CertificateMissing << untouched << "";
        row("no password", "no password", aso, EventId) << false << false << "" << "" << false << CertificateMissing << untouched << "";
        row("password stored under another workstation's key", "password of another installation", aso, EventId)
            << false << false << "" << "" << false << ForeignKeyFile << untouched << "";
        row("workstation without the key file", "no key file", aso, EventId)
            << false << false << "" << "" << false << KeyFileMissing << untouched << "";
        row("certificate file missing", "file missing", aso, EventId)
            << false << false << "" << "" << false << "Arquivo do certificado nao encontrado: {arquivo}" << untouched << "";
        row("hidden certificate file", "hidden file", aso, EventId)
            << false << false << "" << "" << false << "Arquivo do certificado nao encontrado: {oculto}" << untouched << "";
        row("a folder in place of the file", "folder", aso, EventId)
            << false << false << "" << "" << false << "Arquivo do certificado nao encontrado: {pasta}" << untouched << "";
        // The id asked for doesn't exist, but row 7 does, and compareRows shows that it wasn't
        // touched in place of the missing one.
        row("row missing", "", aso, 99) << false << false << "" << "" << false << "ASO nao encontrado (id=99)." << untouched << "";
        row("no XML", "no XML", aso, EventId) << false << false << "" << "" << false << "Este ASO ainda nao tem XML gerado." << untouched << "";
        row("blank XML", "blank XML", aso, EventId) << false << false << "" << "" << false << "Este ASO ainda nao tem XML gerado." << untouched << "";
        row("component not installed", "no component", aso, EventId)
            << false << false << "" << "" << false << ComponentMissing << error << "";
        row("company without a number", "company without number", aso, EventId)
            << false << false << "" << "" << false << CompanyMissing << error << "";
        row("company gone", "company gone", aso, EventId) << false << false << "" << "" << false << CompanyMissing << error << "";
        row("clinic without a number", "clinic without number", aso, EventId)
            << false << false << "" << "" << false << ClinicMissing << error << "";
        // For a company with a CNPJ only the root goes out: 12.345.678/0001-95 becomes 12345678.
        // The clinic, as the transmitting party, is named by all its 14 digits, 98765432000198.
        row("accepted: the batch names the company by its root", "", aso, EventId)
            << true << true << proto << reply << true << "Enviado. Protocolo: " + proto << sent << "12345678";
        // A CPF has no root, so all 11 digits are passed: 111.444.777-35 becomes 11144477735.
        // Cutting it to eight digits as for a CNPJ would fail here.
        row("accepted: a company with a CPF", "company with a CPF", aso, EventId)
            << true << true << proto << reply << true << "Enviado. Protocolo: " + proto << sent << "11144477735";
        // TransmitirEvento by itself doesn't hold back a row that already has a result. The
        // refusal of an event already sent depends on what the operator had listed, which
        // takingTheRow covers.
        row("accepted: a processed row is sent again", "processed", aso, EventId)
            << true << true << proto << reply << true << "Enviado. Protocolo: " + proto << sent << "12345678";
        // The remaining event tables need only the accepted path; the name of the table goes into
        // the test's name, so a failure tells which one it was.
        for (const QString &table : EventTables.mid(1))
            QTest::addRow("accepted: %s", qPrintable(table))
                << QString() << table << EventId << true << true << proto << reply << true << "Enviado. Protocolo: " + proto
                << sent << "12345678";
        // Success is judged by the protocol as well as by the returned flag: without a protocol
        // there is nothing to query later, so true with two blanks must be treated as a refusal,
        // and the earlier protocol stays.
        row("true with a blank protocol", "", aso, EventId)
            << true << true << "  " << "402 - Lote Incorreto." << false << "Falha ao transmitir: 402 - Lote Incorreto."
            << failed << "12345678";
        row("refused", "", aso, EventId) << true << false << "" << "402 - Lote Incorreto." << false
                                         << "Falha ao transmitir: 402 - Lote Incorreto." << failed << "12345678";
        // The expected text names the table back to the caller, and the changes are empty because
        // no event table may be written under an unknown name.
        row("a table that holds no events", "", UnknownTable, EventId)
            << false << false << "" << "" << false
            << "Erro ao transmitir: Tabela de eventos do eSocial desconhecida: " + UnknownTable << untouched << "";
        // Accepted all the same: the protocol is given to be noted, never a failure, and the row is left to be
        // recognised as interrupted rather than marked for sending again.
        row("the database refuses the outcome", "refuse status Transmitido", aso, EventId)
            << true << true << proto << reply << true
            << "Enviado. Protocolo: " + proto + "\nATENÇÃO: o protocolo não foi gravado (*"
            << QVariantMap{{QStringLiteral("status_esocial"), QStringLiteral("Enviando")},
                           {QStringLiteral("data_envio_esocial"), QStringLiteral("{inicio}")}}
            << "12345678";
    }
    void transmitirEvento()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, tabela);
        QFETCH(int, id);
        QFETCH(bool, answered);
        QFETCH(bool, resultado);
        QFETCH(QString, protocolo);
        QFETCH(QString, retorno);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(QVariantMap, changes);
        QFETCH(QString, empregador);

        // The checks inside arrange return from arrange only, not from this function, so a failed
        // arrangement has to be detected here; otherwise the call would run against a state the
        // case didn't mean.
        arrange(arrangement);
        if (QTest::currentTestFailed())
            return;
        if (answered)
            ScriptedTransmissor::answerEnvio({resultado, protocolo, retorno});
        // Taken after the arrangement and before the call, so the differences found later are
        // those of the call alone.
        const QHash<QString, QVariantMap> before = snapshot();
        // A leftover text from an earlier call. The function must replace it in full; appending to
        // it or leaving it would show in compareMessage.
        QString message = QStringLiteral("anterior");
        // The database's clock is read on both sides of the call because the start of a send is
        // written by that clock. The two readings bound the value that "{inicio}" stands for.
        const qint64 desde = SegundosDoBanco();
        QCOMPARE(TransmitirEvento(id, message, tabela), ok);
        const qint64 ate = SegundosDoBanco();
        compareMessage(message, mensagem);
        // The starred message is used for the refused write only, so the part left open must still
        // carry the database's own reason, as raised by the trigger.
        if (mensagem.endsWith(QLatin1Char('*')))
            QVERIFY2(message.contains(QLatin1String("gravacao recusada")), qPrintable(message));
        compareRows(before, tabela, changes, message, desde, ate);

        const QList<ScriptedTransmissor::Envio> calls = ScriptedTransmissor::envios();
        // An empty empregador means no call. This also catches a second call for the same event,
        // which would send it twice.
        QCOMPARE(calls.size(), empregador.isEmpty() ? 0 : 1);
        if (calls.isEmpty())
            return;
        const ScriptedTransmissor::Envio &call = calls.first();
        QCOMPARE(call.xml, XmlEvento);
        QCOMPARE(call.certificado, certificatePath());
        QCOMPARE(call.senha, Senha);
        // The clinic's row stores environment 1, and it has to arrive as a qint16 with that value.
        QCOMPARE(call.tpAmb, qint16(1));
        QCOMPARE(call.nrInscEmpregador, empregador);
        QCOMPARE(call.nrInscTransmissor, QStringLiteral("98765432000198"));
    }

    void consultarRecibo_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("mensagemComponente");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QString>("xmlRetorno");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QVariantMap>("changes");

        const QString aso = QStringLiteral("ASO");
        // Shorter than the sending text: the menu path isn't given when querying.
        const QString certificate = QStringLiteral("Certificado digital da clinica nao cadastrado.");
        // The two leading blanks matter: the document must still be taken for a reply and stored,
        // and stored with the blanks. The plain sentence in the "failure before any reply" row, by
        // contrast, must not reach the column.
        const QString doc = QStringLiteral("  <eSocial><retornoProcessamentoLoteEventos/></eSocial>");
        const QString receipt = QStringLiteral("1.2.0000000000012345678");
        const QString accepted = QStringLiteral("Evento aceito. Recibo: ") + receipt;
        // At least 60 characters, so that it is longer than the status column's share and the cut
        // can be seen.
        const QString sixty =
            QStringLiteral("401 - Evento rejeitado; 1234 - O campo cpfTrab esta invalido").leftJustified(60, QLatin1Char('.'));
        const QVariantMap untouched;
        // A definitive answer always gives the status Processado, for an accepted and a rejected
        // event alike; the receipt column tells the two apart, holding either the receipt or a
        // text beginning with "Rejeitado".
        const auto processed = [&](const QString &nrRecibo) {
            return QVariantMap{{QStringLiteral("status_esocial"), QStringLiteral("Processado")},
                               {QStringLiteral("nr_recibo"), nrRecibo},
                               {QStringLiteral("xml_retorno"), doc},
                               {QStringLiteral("data_processamento_esocial"), Now}};
        };
        // For an answer that settles nothing: the document is kept for reading, but status,
        // receipt and processing date stay, so the event can be queried again.
        const QVariantMap stored{{QStringLiteral("xml_retorno"), doc}};
        const auto row = [&](const char *name, const QString &arrangement, const QString &tabela, int id) -> QTestData & {
            return QTest::newRow(name) << arrangement << tabela << id;
        };

        row("no clinic row", "no clinic", aso, EventId) << false << false << "" << "" << "" << false << certificate << untouched;
        row("no password", "no password", aso, EventId) << false << false << "" << "" << "" << false << certificate << untouched;
        row("password stored under another workstation's key", "password of another installation", aso, EventId)
            << false << false << "" << "" << "" << false << ForeignKeyFile << untouched;
        row("workstation without the key file", "no key file", aso, EventId)
            << false << false << "" << "" << "" << false << KeyFileMissing << untouched;
        // Unlike a send, a query doesn't look for the certificate file first. The path is handed
        // to the transmitter as stored, and its answer is recorded normally.
        row("certificate file missing: asked all the same", "file missing", aso, EventId)
            << true << true << accepted << receipt << doc << true << accepted << processed(receipt);
        row("row missing", "", aso, 99) << false << false << "" << "" << "" << false << "ASO nao encontrado." << untouched;
        row("no protocol", "no protocol", aso, EventId)
            << false << false << "" << "" << "" << false << "Sem protocolo para consultar." << untouched;
        row("blank protocol", "blank protocol", aso, EventId)
            << false << false << "" << "" << "" << false << "Sem protocolo para consultar." << untouched;
        row("component not installed", "no component", aso, EventId)
            << false << false << "" << "" << "" << false << "Componente de transmissao nao instalado." << untouched;
        row("accepted with a receipt", "", aso, EventId)
            << true << true << accepted << receipt << doc << true << accepted << processed(receipt);
        row("a processed row asked again", "processed", aso, EventId)
            << true << true << accepted << receipt << doc << true << accepted << processed(receipt);
        QTest::newRow("accepted: Registro_InfoEmpregador")
            << QString() << QStringLiteral("Registro_InfoEmpregador") << EventId << true << true << accepted << receipt
            << doc << true << accepted << processed(receipt);
        // The receipt is two blanks, which counts as none. The column then takes "Rejeitado: ", 11
        // characters, and the first 39 of the reason, 50 in all, while the operator is shown the
        // whole text.
        row("rejected: the reason cut to 50 characters", "", aso, EventId)
            << true << true << sixty << "  " << doc << true << sixty
            << processed(QStringLiteral("Rejeitado: ") + sixty.left(39));
        // A reason of one blank is no reason either, so the column points to the stored XML, yet
        // the message is passed on as it came, blank included.
        row("rejected without a reason", "", aso, EventId)
            << true << true << " " << "" << doc << true << " " << processed(QStringLiteral("Rejeitado (ver XML de retorno)"));
        // The result is false and the message empty, so the earlier text "anterior" must be
        // cleared: a pending event is not an error to report.
        row("pending: the document stored, nothing to say", "", aso, EventId)
            << true << false << "" << "" << doc << false << "" << stored;
        row("query refused: the document stored, its message shown", "", aso, EventId)
            << true << false << "501 - Solicitacao de consulta incorreta." << "" << doc << false
            << "501 - Solicitacao de consulta incorreta." << stored;
        // What came back as the document is an ordinary sentence, not XML. It is shown to the
        // operator, but the reply stored earlier must not be replaced by it.
        row("failure before any reply: its text shown, nothing stored", "", aso, EventId)
            << true << false << "Senha do certificado digital incorreta." << ""
            << "Senha do certificado digital incorreta." << false << "Senha do certificado digital incorreta."
            << untouched;
        row("a table that holds no events", "", UnknownTable, EventId)
            << false << false << "" << "" << "" << false
            << "Erro ao consultar: Tabela de eventos do eSocial desconhecida: " + UnknownTable << untouched;
        // The opposite of the refused write after a send: here the whole query fails and the row
        // stays as it was. Nothing is lost by that, because the protocol is still in the row and
        // can be queried again.
        row("the database refuses the result", "refuse status Processado", aso, EventId)
            << true << true << accepted << receipt << doc << false << "Erro ao consultar: *" << untouched;
    }
    void consultarRecibo()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, tabela);
        QFETCH(int, id);
        QFETCH(bool, answered);
        QFETCH(bool, resultado);
        QFETCH(QString, mensagemComponente);
        QFETCH(QString, recibo);
        QFETCH(QString, xmlRetorno);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(QVariantMap, changes);

        arrange(arrangement);
        if (QTest::currentTestFailed())
            return;
        if (answered)
            ScriptedTransmissor::answerConsulta({resultado, mensagemComponente, recibo, xmlRetorno});
        const QHash<QString, QVariantMap> before = snapshot();
        // Not empty, so the pending case, which expects an empty message, proves that the function
        // cleared it.
        QString message = QStringLiteral("anterior");
        QCOMPARE(ConsultarRecibo(id, message, tabela), ok);
        compareMessage(message, mensagem);
        compareRows(before, tabela, changes, message);

        const QList<ScriptedTransmissor::Consulta> calls = ScriptedTransmissor::consultas();
        // In this table an answer is queued exactly where a call is expected, so the same flag
        // gives the number of calls.
        QCOMPARE(calls.size(), answered ? 1 : 0);
        if (calls.isEmpty())
            return;
        // The protocol asked about must be the one stored in the row. The arrangements that blank
        // it never get as far as a call.
        QCOMPARE(calls.first().protocolo, seededRow().value(QStringLiteral("protocolo_esocial")).toString());
        QCOMPARE(calls.first().certificado, certificatePath());
        QCOMPARE(calls.first().senha, Senha);
        QCOMPARE(calls.first().tpAmb, qint16(1));
    }

    void certificateAndNumbers()
    {
        // Filled beforehand so that the comparison shows both output parameters being written.
        QString arquivo = QStringLiteral("x"), senha = QStringLiteral("x");
        QVERIFY(ObterCertificado(arquivo, senha));
        QCOMPARE(arquivo, certificatePath());
        QCOMPARE(senha, Senha);
        QCOMPARE(CNPJClinica(), QStringLiteral("98765432000198"));
        // Gives all 14 digits of the company; shortening to the root belongs to the send. A
        // missing event and an unknown table both give an empty text instead of an error.
        QCOMPARE(CNPJEmpresaDoEvento(EventId, QStringLiteral("Registro_Preliminar")), QStringLiteral("12345678000195"));
        QCOMPARE(CNPJEmpresaDoEvento(99, QStringLiteral("ASO")), QString());
        QCOMPARE(CNPJEmpresaDoEvento(EventId, UnknownTable), QString());

        Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
        // On failure both outputs must be emptied, so the path and password from the successful
        // call above can't linger in the caller's variables.
        QVERIFY(!ObterCertificado(arquivo, senha));
        QCOMPARE(arquivo, QString());
        QCOMPARE(senha, QString());
        QCOMPARE(CNPJClinica(), QString());
    }

    // The row is changed while its exchange with the service is under way. What only touches other columns
    // (a query of the earlier protocol, a save of the source document) does not keep the accepted protocol out
    // of the row; a row rewritten, cleared or deleted meanwhile keeps that change, and the accepted protocol
    // is given in the message to be noted. A query's answer is reported as the service gave it.
    void rowChangedDuringTheExchange_data()
    {
        QTest::addColumn<bool>("transmissao");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("after");  // status, protocol, nr_recibo; empty: the row is gone
        const QString aceito = QStringLiteral("Enviado. Protocolo: 1.2.NOVO");
        // Must match word for word, because here the protocol exists nowhere but in this message:
        // the row was rewritten or deleted, and the operator has to copy the protocol from it.
        const QString naoGravado =
            aceito + QStringLiteral("\nATENÇÃO: o protocolo não foi gravado (o registro do evento foi alterado ou excluído "
                                    "durante a transmissão). Anote-o para consultar o evento no portal do eSocial: 1.2.NOVO");
        const QString recibo = seededRow().value(QStringLiteral("nr_recibo")).toString();
        // nr_recibo ends as 1.1.CONSULTA, the value written by the other query: recording the send
        // adds the new protocol without putting back the receipt it read at the start.
        QTest::newRow("sent, the earlier protocol queried and the document saved meanwhile")
            << true << "other columns" << aceito << QStringList{"Transmitido", "1.2.NOVO", "1.1.CONSULTA"};
        QTest::newRow("sent, the event built again") << true << "Gerado" << naoGravado << QStringList{"Gerado", "", recibo};
        QTest::newRow("sent, its data cleared") << true << "" << naoGravado << QStringList{"", "", recibo};
        QTest::newRow("sent, the row deleted") << true << "deleted" << naoGravado << QStringList{};
        // With a query no warning is due: the protocol was known before, so the answer is reported
        // as given and the row keeps what the other workstation made of it.
        QTest::newRow("queried, its data cleared") << false << "" << "ok" << QStringList{"", "", recibo};
        QTest::newRow("queried, sent again meanwhile")
            << false << "Enviando" << "ok" << QStringList{"Enviando", "", recibo};
    }
    void rowChangedDuringTheExchange()
    {
        QFETCH(bool, transmissao);
        QFETCH(QString, change);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, after);
        if (transmissao)
            ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.NOVO"), QStringLiteral("<aceito/>")});
        else
            ScriptedTransmissor::answerConsulta({true, QStringLiteral("ok"), QStringLiteral("1.1.NOVO"), QStringLiteral("<r/>")});
        // The three steps are called one by one instead of through TransmitirEvento or
        // ConsultarRecibo, because the change has to fall after prepara has read the row and
        // before registra writes to it.
        Sessao sessao;
        Operacao o;
        o.tipo = transmissao ? Operacao::Tipo::Transmissao : Operacao::Tipo::Consulta;
        o.id = EventId;
        o.tabela = QStringLiteral("ASO");
        o.prepara(sessao);
        // If prepara had already ended the operation, no exchange would follow and the change
        // below would test nothing.
        QVERIFY2(!o.concluida, qPrintable(o.mensagem));
        // These columns don't belong to the send's hold on the row, so touching them must not cost
        // it its protocol. The status and the earlier protocol are left alone here.
        if (change == QLatin1String("other columns"))
            Database::run(QStringLiteral("UPDATE ASO SET nr_recibo = ?, xml_retorno = ?, data_processamento_esocial = ?, "
                                         "empresa_nome = ? WHERE id = ?"),
                          {QStringLiteral("1.1.CONSULTA"), QStringLiteral("<consulta/>"), Now, QStringLiteral("OUTRO NOME"),
                           EventId});
        else if (change == QLatin1String("deleted"))
            Database::run(QStringLiteral("DELETE FROM ASO WHERE id = ?"), {EventId});
        else
            Database::run(QStringLiteral("UPDATE ASO SET status_esocial = ?, protocolo_esocial = ?, xml_retorno = ? WHERE id = ?"),
                          {change.isEmpty() ? QVariant() : QVariant(change), QVariant(), QVariant(), EventId});
        o.troca(sessao);
        o.registra(sessao);
        // True in all the rows, even where nothing could be stored: the result tells what the
        // service answered, not whether the row took it.
        QVERIFY(o.resultado);
        QCOMPARE(o.mensagem, mensagem);
        // The flag lets a caller recognise the lost protocol without reading the text, so flag and
        // warning must go together.
        QCOMPARE(o.protocoloNaoGravado, mensagem.contains(QStringLiteral("ATENÇÃO")));
        QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial, protocolo_esocial, nr_recibo FROM ASO WHERE id = ?"),
                                    {EventId});
        if (after.isEmpty()) {
            // The row must not be brought back by registra once another workstation has deleted
            // it.
            QVERIFY(!Database::next(q));
            return;
        }
        QVERIFY(Database::next(q));
        // Null reads as an empty text here, so the data rows write "" for a cleared status or
        // protocol.
        QCOMPARE((QStringList{Database::readValue(q, 0).toString(), Database::readValue(q, 1).toString(),
                              Database::readValue(q, 2).toString()}),
                 after);
    }

    // Taking a row for a send, as the row stands now and as the operator saw it: a row being sent, sent since
    // it was listed, or left by a send that was cut off is not sent (and not touched, but for the mark of an
    // interruption found past the time limit); everything else is.
    void takingTheRow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("envioHa");       // seconds since the send began by the database's clock; -1: the seeded date
        QTest::addColumn<bool>("interrompida"); // the row carries the interruption's mark
        QTest::addColumn<QString>("listado");   // the status the operator saw; "" judges the row as read
        QTest::addColumn<QString>("protocoloListado");
        QTest::addColumn<bool>("reenviar");     // the operator chose to send an interrupted event again
        QTest::addColumn<int>("recusa");
        QTest::addColumn<QString>("mensagem");  // "" when sent
        QTest::addColumn<QString>("statusDepois");
        const QString proto = seededRow().value(QStringLiteral("protocolo_esocial")).toString();
        const int nenhuma = int(Operacao::Recusa::Nenhuma);
        const int emEnvio = int(Operacao::Recusa::EmEnvio);
        const int jaTransmitido = int(Operacao::Recusa::JaTransmitido);
        const int interrompida = int(Operacao::Recusa::Interrompida);
        // 59 and 61 seconds stand on either side of the limit: at 59 the send still counts as
        // under way, at 61 it counts as cut off and the row is marked.
        QTest::newRow("being sent elsewhere, began 59 s ago")
            << "Enviando" << 59 << false << "" << "" << false << emEnvio << TextoEventoEmEnvio() << "Enviando";
        QTest::newRow("left sending 61 s ago") << "Enviando" << 61 << false << "" << "" << false << interrompida
                                               << TransmissaoInterrompida << "Erro";
        // With the operator's consent one call both recognises the old send as interrupted and
        // takes the row again, so no separate marking has to come first.
        QTest::newRow("left sending 61 s ago, sent again on request")
            << "Enviando" << 61 << false << "" << "" << true << nenhuma << "" << "Transmitido";
        QTest::newRow("interrupted") << "Erro" << -1 << true << "Erro" << proto << false << interrompida
                                     << TransmissaoInterrompida << "Erro";
        QTest::newRow("interrupted, sent again on request")
            << "Erro" << -1 << true << "Erro" << proto << true << nenhuma << "" << "Transmitido";
        QTest::newRow("sent elsewhere since listed as Gerado") << "Transmitido" << -1 << false << "Gerado" << "" << false
                                                               << jaTransmitido << TextoEventoJaTransmitido(proto)
                                                               << "Transmitido";
        QTest::newRow("processed since listed as Erro") << "Processado" << -1 << false << "Erro" << proto << false
                                                        << jaTransmitido << TextoEventoJaTransmitido(proto) << "Processado";
        // The status is the same in the list and in the row; only the protocol differs, 1.2.OUTRO
        // against the seeded one. Comparing statuses alone would send again an event that somebody
        // else has just sent.
        QTest::newRow("listed as sent, sent again elsewhere since")
            << "Transmitido" << -1 << false << "Transmitido" << "1.2.OUTRO" << false << jaTransmitido
            << TextoEventoJaTransmitido(proto) << "Transmitido";
        // List and row agree in status and protocol, so the operator knew the event was sent and
        // asked for it all the same.
        QTest::newRow("listed as sent, sent again on request")
            << "Transmitido" << -1 << false << "Transmitido" << proto << false << nenhuma << "" << "Transmitido";
        // The row differs from the list here too, yet it is sent: a failure since then left no
        // accepted send that a new one would duplicate.
        QTest::newRow("failed elsewhere since listed as Gerado")
            << "Erro" << -1 << false << "Gerado" << "" << false << nenhuma << "" << "Transmitido";
    }
    void takingTheRow()
    {
        QFETCH(QString, status);
        QFETCH(int, envioHa);
        QFETCH(bool, interrompida);
        QFETCH(QString, listado);
        QFETCH(QString, protocoloListado);
        QFETCH(bool, reenviar);
        QFETCH(int, recusa);
        QFETCH(QString, mensagem);
        QFETCH(QString, statusDepois);
        // An interrupted row is no status of its own: it is Erro with TransmissaoInterrompida in
        // xml_retorno. Erro with any other text is an ordinary failure and may be sent again
        // without asking.
        QVariantMap linha{{QStringLiteral("status_esocial"), status}};
        if (interrompida)
            linha.insert(QStringLiteral("xml_retorno"), TransmissaoInterrompida);
        updateRow(QStringLiteral("ASO"), QStringLiteral("id"), EventId, linha);
        // Moves the start back by the database's clock, the one that decides on the time limit.
        // With -1 the seeded date stays, since it is of no account for the statuses used there.
        if (envioHa >= 0)
            ComecaEnvioHa(QStringLiteral("ASO"), EventId, envioHa);
        const QVariantMap antes = rowOf(QStringLiteral("ASO"));
        const bool envia = recusa == int(Operacao::Recusa::Nenhuma);
        // An answer is queued only where a send is expected, and the number of calls is checked
        // below, so a send that should have been refused can't go by unnoticed.
        if (envia)
            ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.NOVO"), QStringLiteral("<aceito/>")});

        Sessao sessao;
        Operacao o;
        o.id = EventId;
        o.tabela = QStringLiteral("ASO");
        // An empty listado means that the caller has no list to compare with, and the row is
        // judged only as it is read now.
        o.conferirLido = !listado.isEmpty();
        o.statusLido = listado;
        o.protocoloLido = protocoloListado;
        o.reenviarInterrompida = reenviar;
        o.prepara(sessao);
        // Called even when prepara refused the row: after a refusal the two later steps must
        // neither call the transmitter nor change the outcome, so a caller may run all three
        // without branching.
        o.troca(sessao);
        o.registra(sessao);
        QCOMPARE(int(o.recusa), recusa);
        QCOMPARE(o.resultado, envia);
        QCOMPARE(o.mensagem, envia ? QStringLiteral("Enviado. Protocolo: 1.2.NOVO") : mensagem);
        // A refusal concerns this one event and must not be reported as a general failure.
        QVERIFY(!o.falhaGeral);
        QCOMPARE(ScriptedTransmissor::envios().size(), envia ? 1 : 0);
        const QVariantMap depois = rowOf(QStringLiteral("ASO"));
        QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), statusDepois);
        if (envia) {
            QCOMPARE(depois.value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("1.2.NOVO"));
        } else if (statusDepois == status) {
            for (const QString &column : Tracking)
                QCOMPARE(shown(depois.value(column)), shown(antes.value(column)));
        } else {
            // Only the mark of the interruption.
            QCOMPARE(depois.value(QStringLiteral("xml_retorno")).toString(), TransmissaoInterrompida);
            QCOMPARE(depois.value(QStringLiteral("protocolo_esocial")), antes.value(QStringLiteral("protocolo_esocial")));
        }
    }

    // Two workstations send the same row at once, each from its own list: the one whose write took the row
    // sends it; the other sends nothing, is told so, and the first one's protocol is stored. A third one whose
    // list is older than that send does not send it again either.
    void twoWorkstationsSendOneRow()
    {
        // One answer for three operations: only the first may reach the transmitter, and the count
        // of calls at the end confirms it.
        ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.PRIMEIRA"), QStringLiteral("<aceito/>")});
        const auto envio = [](Operacao &o) {
            o.id = EventId;
            o.tabela = QStringLiteral("ASO");
            o.conferirLido = true;
            o.statusLido = QStringLiteral("Gerado");
            o.protocoloLido = seededRow().value(QStringLiteral("protocolo_esocial")).toString();
        };
        // Separate sessions, one for each workstation, so the operations have nothing in common
        // but the row in the database.
        Sessao primeira, segunda, terceira;
        Operacao a, b, c;
        envio(a);
        envio(b);
        envio(c);
        // This step already writes Enviando into the row, before anything goes to the service.
        // That is why the second prepara, coming before the first exchange, finds the row taken.
        a.prepara(primeira);
        QVERIFY2(!a.concluida, qPrintable(a.mensagem));
        b.prepara(segunda);
        QVERIFY(b.concluida);
        QCOMPARE(b.recusa, Operacao::Recusa::EmEnvio);
        QCOMPARE(b.mensagem, TextoEventoEmEnvio());
        QVERIFY(!b.resultado);
        a.troca(primeira);
        a.registra(primeira);
        QVERIFY(a.resultado);
        QCOMPARE(a.mensagem, QStringLiteral("Enviado. Protocolo: 1.2.PRIMEIRA"));
        // Its list still says Gerado with the seeded protocol, while the row is now Transmitido
        // with a new one. The refusal names the new protocol, so this operator learns how the
        // event was sent.
        c.prepara(terceira);
        QCOMPARE(c.recusa, Operacao::Recusa::JaTransmitido);
        QCOMPARE(c.mensagem, TextoEventoJaTransmitido(QStringLiteral("1.2.PRIMEIRA")));
        QCOMPARE(ScriptedTransmissor::envios().size(), 1);
        const QVariantMap depois = rowOf(QStringLiteral("ASO"));
        QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(depois.value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("1.2.PRIMEIRA"));
    }

    // Two workstations query the same sent row at once: each is told what the service answered it, without
    // any "changed by another workstation" failure; a later definitive answer stands in the row, a later
    // pending one does not undo the definitive one.
    void twoQueriesAtOnce_data()
    {
        QTest::addColumn<bool>("segundaDefinitiva");
        QTest::newRow("both definitive") << true;
        QTest::newRow("the second still pending") << false;
    }
    void twoQueriesAtOnce()
    {
        QFETCH(bool, segundaDefinitiva);
        updateRow(QStringLiteral("ASO"), QStringLiteral("id"), EventId, {{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")}});
        // The answers are queued in the order in which the operations call troca below, the first
        // for a and the second for b.
        ScriptedTransmissor::answerConsulta({true, QStringLiteral("Sucesso."), QStringLiteral("1.1.PRIMEIRA"), QStringLiteral("<r1/>")});
        if (segundaDefinitiva)
            ScriptedTransmissor::answerConsulta({true, QStringLiteral("Sucesso."), QStringLiteral("1.1.SEGUNDA"), QStringLiteral("<r2/>")});
        else
            ScriptedTransmissor::answerConsulta({false, QString(), QString(), QStringLiteral("<em processamento/>")});
        Sessao primeira, segunda;
        Operacao a, b;
        for (Operacao *o : {&a, &b}) {
            o->tipo = Operacao::Tipo::Consulta;
            o->id = EventId;
            o->tabela = QStringLiteral("ASO");
        }
        // Both read the row before either records, so b works from a state that is out of date by
        // the time it writes. Running one operation to its end before the other would not test
        // this.
        a.prepara(primeira);
        b.prepara(segunda);
        a.troca(primeira);
        b.troca(segunda);
        a.registra(primeira);
        b.registra(segunda);
        QVERIFY(a.resultado);
        QCOMPARE(a.mensagem, QStringLiteral("Sucesso."));
        QCOMPARE(b.resultado, segundaDefinitiva);
        QCOMPARE(b.mensagem, segundaDefinitiva ? QStringLiteral("Sucesso.") : QString());
        const QVariantMap depois = rowOf(QStringLiteral("ASO"));
        // Processado in both rows of the table: where b is still pending, a's receipt and reply
        // stay, and b's "<em processamento/>" isn't stored over them.
        QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Processado"));
        QCOMPARE(depois.value(QStringLiteral("nr_recibo")).toString(),
                 segundaDefinitiva ? QStringLiteral("1.1.SEGUNDA") : QStringLiteral("1.1.PRIMEIRA"));
        QCOMPARE(depois.value(QStringLiteral("xml_retorno")).toString(),
                 segundaDefinitiva ? QStringLiteral("<r2/>") : QStringLiteral("<r1/>"));
    }

    // A send is judged by the database's clock alone: another workstation whose clock runs minutes ahead or
    // behind, or whose time zone is hours away, neither takes a send under way for interrupted (nor sends its
    // event again) nor keeps a killed run's row from being interrupted a minute after it began.
    void sendJudgedByTheDatabasesClock_data()
    {
        QTest::addColumn<int>("desvio");     // seconds the other workstation's clock is off the first one's
        QTest::addColumn<QString>("zona");   // the other workstation's time zone; "": the same
        QTest::addColumn<int>("envioHa");    // -1: the first workstation sends it now; else a killed run's start
        QTest::addColumn<bool>("emEnvio");
        // Ninety seconds exceed the time limit, so a judgement by the workstation's clock would
        // call this fresh send interrupted. The cases with a clock behind test the reverse, a
        // killed run that would seem not to have started yet.
        QTest::newRow("under way, the other clock 90 s ahead") << 90 << "" << -1 << true;
        QTest::newRow("under way, the other clock 5 min ahead") << 300 << "" << -1 << true;
        QTest::newRow("under way, the other clock 3 min behind") << -180 << "" << -1 << true;
        QTest::newRow("under way, the other workstation nine hours east") << 0 << "Asia/Tokyo" << -1 << true;
        QTest::newRow("under way, the other workstation five hours west") << 0 << "America/Rio_Branco" << -1 << true;
        QTest::newRow("killed 59 s ago, the other clock 5 min ahead") << 300 << "" << 59 << true;
        QTest::newRow("killed 61 s ago, the other clock 5 min behind") << -300 << "" << 61 << false;
        QTest::newRow("killed 61 s ago, the other workstation five hours west") << 0 << "America/Rio_Branco" << 61 << false;
    }
    void sendJudgedByTheDatabasesClock()
    {
        QFETCH(int, desvio);
        QFETCH(QString, zona);
        QFETCH(int, envioHa);
        QFETCH(bool, emEnvio);
        // SQLite runs inside the application and has no session setting to change, so the zone
        // cases have nothing to act on there.
        if (!zona.isEmpty() && Database::engine() == Engine::SQLite)
            QSKIP("an SQLite session has no time zone of its own");
        const auto envio = [](Operacao &o) {
            o.id = EventId;
            o.tabela = QStringLiteral("ASO");
        };
        Sessao primeira, segunda;
        Operacao a, b;
        envio(a);
        envio(b);
        // Either the first workstation really takes the row now and is left between prepara and
        // troca, or the row is made to look like that of a run killed envioHa seconds ago.
        if (envioHa < 0) {
            a.prepara(primeira);
            QVERIFY2(!a.concluida, qPrintable(a.mensagem));
        } else {
            ComecaEnvioHa(QStringLiteral("ASO"), EventId, envioHa);
        }

        // The other workstation, with its own clock and zone.
        Clock::setFixed(Now.addSecs(desvio));
        QString zonaDaSessao;
        if (!zona.isEmpty()) {
            // The session's own zone is read before it is changed, since it differs between
            // installations and has to be put back at the end.
            QSqlQuery q = Database::run(QStringLiteral("SELECT current_setting('TimeZone')"));
            QVERIFY(Database::next(q));
            zonaDaSessao = Database::readValue(q, 0).toString();
            // Releases the result before the next statement runs on the connection.
            q.finish();
            // The last argument, false, makes the setting hold for the whole session and not just
            // for the current transaction, so it also covers the statements that follow.
            Database::run(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {zona});
        }
        // A guard rather than a statement at the end, because a failing QCOMPARE returns from the
        // function at once and the session would keep the foreign zone. With no zone changed the
        // remembered text is empty and nothing is done.
        const auto devolveZona = qScopeGuard([&zonaDaSessao] {
            if (!zonaDaSessao.isEmpty())
                Database::run(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {zonaDaSessao});
        });
        // Run as the other workstation: it must mark the run killed 61 s ago and leave alone both
        // the send under way and the one begun 59 s ago. The three ways of asking about the row
        // below have to agree with it.
        EncerraEnviosInterrompidos();
        QCOMPARE(SituacaoParaEnvio(QStringLiteral("ASO"), EventId),
                 emEnvio ? SituacaoEnvio::EmEnvio : SituacaoEnvio::Interrompida);
        QCOMPARE(EventoEmTroca(QStringLiteral("ASO"), EventId), emEnvio);
        b.prepara(segunda);
        QVERIFY(b.concluida);
        QCOMPARE(b.recusa, emEnvio ? Operacao::Recusa::EmEnvio : Operacao::Recusa::Interrompida);
        QCOMPARE(b.mensagem, emEnvio ? TextoEventoEmEnvio() : TransmissaoInterrompida);
        QCOMPARE(rowOf(QStringLiteral("ASO")).value(QStringLiteral("status_esocial")).toString(),
                 emEnvio ? QStringLiteral("Enviando") : QStringLiteral("Erro"));
        QCOMPARE(ScriptedTransmissor::envios().size(), 0);
        // A killed run has nobody left to finish it, so those cases end here.
        if (envioHa >= 0)
            return;

        // The first workstation goes on with its exchange after the other one has looked at the
        // row, and its protocol must be stored as if nothing had happened.
        ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.PRIMEIRA"), QStringLiteral("<aceito/>")});
        a.troca(primeira);
        a.registra(primeira);
        QCOMPARE(a.mensagem, QStringLiteral("Enviado. Protocolo: 1.2.PRIMEIRA"));
        QCOMPARE(ScriptedTransmissor::envios().size(), 1);
        const QVariantMap depois = rowOf(QStringLiteral("ASO"));
        QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Transmitido"));
        QCOMPARE(depois.value(QStringLiteral("protocolo_esocial")).toString(), QStringLiteral("1.2.PRIMEIRA"));
    }

    // A send whose row was marked interrupted (its time limit passed while the service was late) and that
    // was then accepted: the protocol is stored unless another send took the row after the mark.
    void acceptedAfterTheInterruptionMark_data()
    {
        QTest::addColumn<QString>("depois");  // what another workstation did after the mark
        QTest::addColumn<QStringList>("linha");  // status and protocol at the end
        QTest::newRow("nobody took it since") << "" << QStringList{"Transmitido", "1.2.PRIMEIRA"};
        // The protocol is the seeded one: taking a row for a send changes its status and start,
        // but not the protocol of the earlier send.
        QTest::newRow("sent again, still under way") << "sending" << QStringList{"Enviando", "1.2.202612.0000000000000000123"};
        QTest::newRow("sent again and accepted") << "accepted" << QStringList{"Transmitido", "1.2.SEGUNDA"};
        // The row is Erro again, as after the mark, but now from the second send's refusal. The
        // late protocol must not be stored over it, so the status alone is not enough to tell the
        // two apart.
        QTest::newRow("sent again and refused") << "refused" << QStringList{"Erro", "1.2.202612.0000000000000000123"};
    }
    void acceptedAfterTheInterruptionMark()
    {
        QFETCH(QString, depois);
        QFETCH(QStringList, linha);
        Sessao primeira, segunda;
        Operacao a, b;
        for (Operacao *o : {&a, &b}) {
            o->id = EventId;
            o->tabela = QStringLiteral("ASO");
        }
        a.prepara(primeira);
        QVERIFY2(!a.concluida, qPrintable(a.mensagem));
        // Seventy seconds of the database's clock go by while the service does not answer: the row's start and
        // the send's own go back alike.
        ComecaEnvioHa(QStringLiteral("ASO"), EventId, 70);
        // The operation carries the start it wrote, and it has to match the one in the row. Moving
        // only the row back would make a look like a different send from the one that holds the
        // row.
        a.inicioEnvio = QDateTime::fromSecsSinceEpoch(InicioDoEnvio(QStringLiteral("ASO"), EventId), Qt::UTC);
        EncerraEnviosInterrompidos();
        // Confirms that the mark is in place; without it the rest would test an ordinary send.
        QCOMPARE(rowOf(QStringLiteral("ASO")).value(QStringLiteral("xml_retorno")).toString(), TransmissaoInterrompida);

        if (!depois.isEmpty()) {
            // The row now carries the mark, and prepara refuses such a row unless the operator has
            // chosen to send it again.
            b.reenviarInterrompida = true;
            b.prepara(segunda);
            QVERIFY2(!b.concluida, qPrintable(b.mensagem));
            // In the "sending" case the second operation stops after prepara: it holds the row but
            // has had no answer yet.
            if (depois != QLatin1String("sending")) {
                ScriptedTransmissor::answerEnvio({depois == QLatin1String("accepted"),
                                                  depois == QLatin1String("accepted") ? QStringLiteral("1.2.SEGUNDA") : QString(),
                                                  QStringLiteral("402 - Lote Incorreto.")});
                b.troca(segunda);
                b.registra(segunda);
            }
        }
        // Queued only after the second send has taken its own answer, so the late answer goes to a
        // and not to b.
        ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.PRIMEIRA"), QStringLiteral("<aceito/>")});
        a.troca(primeira);
        a.registra(primeira);
        // The service accepted the first send whatever became of the row, so the result is true
        // throughout and only the flag and the message tell whether the protocol was stored.
        QVERIFY(a.resultado);
        QCOMPARE(a.protocoloNaoGravado, !depois.isEmpty());
        if (depois.isEmpty())
            QCOMPARE(a.mensagem, QStringLiteral("Enviado. Protocolo: 1.2.PRIMEIRA"));
        else
            QVERIFY2(a.mensagem.endsWith(QStringLiteral("Anote-o para consultar o evento no portal do eSocial: 1.2.PRIMEIRA")),
                     qPrintable(a.mensagem));
        const QVariantMap row = rowOf(QStringLiteral("ASO"));
        QCOMPARE((QStringList{row.value(QStringLiteral("status_esocial")).toString(),
                              row.value(QStringLiteral("protocolo_esocial")).toString()}),
                 linha);
        // The service's reply must also have replaced the mark, or the row would be Transmitido
        // with the text of an interruption beside it.
        if (depois.isEmpty())
            QCOMPARE(row.value(QStringLiteral("xml_retorno")).toString(), QStringLiteral("<aceito/>"));
    }

    // The savers do not rewrite a row whose event is being sent, in the statement that writes: a send that
    // took the row first keeps it.
    void storingWaitsForTheSend_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("gravado");
        // One table for each of the two saving functions: ASO is written by its id,
        // Registro_InfoEmpregador is found through the company's code.
        for (const QString &tabela : {QStringLiteral("ASO"), QStringLiteral("Registro_InfoEmpregador")}) {
            QTest::addRow("%s, Enviando", qPrintable(tabela)) << tabela << "Enviando" << false;
            QTest::addRow("%s, Erro", qPrintable(tabela)) << tabela << "Erro" << true;
            QTest::addRow("%s, Transmitido", qPrintable(tabela)) << tabela << "Transmitido" << true;
        }
    }
    void storingWaitsForTheSend()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, status);
        QFETCH(bool, gravado);
        updateRow(tabela, QStringLiteral("id"), EventId, {{QStringLiteral("status_esocial"), status}});
        const QVariantMap antes = rowOf(tabela);
        const QString novo = QStringLiteral("<eSocial>novo</eSocial>");
        // The second function gets no id, only the key column and value that find the row, here
        // company 5. Both are expected to answer false when the row is being sent, so the caller
        // learns that nothing was saved.
        const bool ok = tabela == QLatin1String("ASO")
                            ? modESocial::GravaEvento(tabela, EventId, novo, QStringLiteral("ASO_7_NOVO"), Now)
                            : modESocial::GravaEventoRegistro(tabela, {{QStringLiteral("empresa_codigo"), 5}}, novo,
                                                              QStringLiteral("INFOEMPR_5_NOVO"), Now);
        QCOMPARE(ok, gravado);
        const QVariantMap depois = rowOf(tabela);
        // Saving a new document starts the event over as Gerado, whether it had failed or had been
        // sent before.
        if (gravado) {
            QCOMPARE(depois.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
            QCOMPARE(depois.value(QStringLiteral("xml_enviado")).toString(), novo);
        } else {
            for (const QString &column : Tracking)
                QCOMPARE(shown(depois.value(column)), shown(antes.value(column)));
        }
        // The row must still be the only one: a save that finds its row held by a send may not get
        // round that by inserting a second row for the same company.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM %1").arg(tabela)), QList<int>{EventId});
    }
};

TALVORA_TEST_MAIN(TestModESocialTransmissao)
#include "tst_modesocialtransmissao.moc"
