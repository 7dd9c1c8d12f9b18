/*
 * Checks the builder and the saver of the eSocial employer-information event, from the stored
 * company row to the row kept in Registro_InfoEmpregador. Before a test, init puts back the clock,
 * makes a fresh database and seeds one company, so the tests need no order among themselves. A
 * test then changes stored values and compares the text of MontaXMLS1000 with BaseLines after a
 * few replacements, and built documents are validated against the event's schema. The saving tests
 * call SalvaXMLS1000 and read the register back by column position. For a refusal, verifyRefused
 * holds the builder and the saver to the same words.
 */
#include "common/esocialevents.h"
#include "esocial/s1000.h"
#include "esocialfixture.h"
#include "platform/clock.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "support/xsdcheck.h"


using namespace talvora;
using namespace talvora::modESocial;
using namespace talvora::test;
using namespace esocialtest;

namespace {

constexpr int Company = CompanyCode;
const QString Schema1000 = QStringLiteral("evtInfoEmpregador.xsd");

// The document expected for the company as init seeds it, with the clock at 2026-12-17 10:30:00.
// The Id is ID, the inscription type 1, the eight-digit root filled with zeros on the right to 14
// digits (12345678000000), the time 20261217103000 and the company code in five digits, 00005; the
// two adjacent literals join into one text. iniValid is the month of the same clock. Tests replace
// fragments of this text, so a change to a line here must be carried into the fragments they look
// for.
const QStringList BaseLines{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtInfoEmpregador/v_S_01_03_00\">"),
    QStringLiteral("  <evtInfoEmpregador Id=\"ID11234567800000020261217103000" "00005\">"),
    QStringLiteral("    <ideEvento>"),
    QStringLiteral("      <tpAmb>2</tpAmb>"),
    QStringLiteral("      <procEmi>1</procEmi>"),
    QStringLiteral("      <verProc>1.0.0</verProc>"),
    QStringLiteral("    </ideEvento>"),
    QStringLiteral("    <ideEmpregador>"),
    QStringLiteral("      <tpInsc>1</tpInsc>"),
    QStringLiteral("      <nrInsc>12345678</nrInsc>"),
    QStringLiteral("    </ideEmpregador>"),
    QStringLiteral("    <infoEmpregador>"),
    QStringLiteral("      <inclusao>"),
    QStringLiteral("        <idePeriodo>"),
    QStringLiteral("          <iniValid>2026-12</iniValid>"),
    QStringLiteral("        </idePeriodo>"),
    QStringLiteral("        <infoCadastro>"),
    QStringLiteral("          <classTrib>99</classTrib>"),
    QStringLiteral("          <indCoop>0</indCoop>"),
    QStringLiteral("          <indConstr>0</indConstr>"),
    QStringLiteral("          <indDesFolha>0</indDesFolha>"),
    QStringLiteral("          <indOptRegEletron>0</indOptRegEletron>"),
    QStringLiteral("        </infoCadastro>"),
    QStringLiteral("      </inclusao>"),
    QStringLiteral("    </infoEmpregador>"),
    QStringLiteral("  </evtInfoEmpregador>"),
    QStringLiteral("</eSocial>"),
};

// The two elements that a CPF employer's event leaves out. They are cut from the expected document
// by text, so the indentation and the line ends must be repeated here exactly.
const QString CnpjOnly = QStringLiteral("          <indCoop>0</indCoop>\r\n          <indConstr>0</indConstr>\r\n");

void setCompany(const QVariantMap &values)
{
    updateRow(QStringLiteral("Cadastro"), QStringLiteral("Codigo"), Company, values);
}

// Counts the rows of all companies, so a 0 shows that nothing was left under another code either.
int rowCount()
{
    return valueOf(QStringLiteral("SELECT COUNT(*) FROM Registro_InfoEmpregador")).toInt();
}

// The tests read a row by position, so this order is part of their checks: 2 is data_cadastro, 4
// the document, 7 data_geracao_esocial, and 8 to 12 are the five columns of sending and reply. A
// column put in the middle would shift the indexes.
const QString Columns = QStringLiteral(
    "id, empresa_codigo, data_cadastro, ini_valid, xml_enviado, id_evento_esocial, status_esocial, data_geracao_esocial, "
    "protocolo_esocial, nr_recibo, xml_retorno, data_envio_esocial, data_processamento_esocial");

QVariantList registerRow(int id)
{
    return rowValues(QStringLiteral("SELECT %1 FROM Registro_InfoEmpregador WHERE id = ?").arg(Columns), {id});
}

// The builder's refusal `expected`, the saver's the same for the operator, and no register row.
void verifyRefused(const QString &expected)
{
    QCOMPARE(MontaXMLS1000(Company), expected);
    QString refusal;
    QVERIFY(!SalvaXMLS1000(Company, &refusal));
    // The saver hands over the text without the lead ERRO: so it is put back before the two are
    // compared.
    QCOMPARE(QStringLiteral("ERRO: ") + refusal, expected);
    QCOMPARE(rowCount(), 0);
}

} // namespace

class TestS1000 : public QObject
{
    Q_OBJECT

private slots:
    // The table filled here is global: a test function runs once for each engine in it, and one
    // with its own table runs its rows again for each engine.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // Tests below move the clock with Clock::setFixed, so without this a later test would
        // build with the wrong time in its Id and iniValid.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        // The classification 99 differs from the 01 written when none is stored, so BaseLines
        // shows that the stored value was read.
        seedCompany(QStringLiteral("CONSTRUTORA SERRA AZUL LTDA"),
                    {{QStringLiteral("classTrib"), QStringLiteral("99")}});
    }

    void wholeDocument()
    {
        const QString xml = MontaXMLS1000(Company);
        compareDocuments(xml, document(BaseLines));
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);
    }

    // The employer as a CNPJ (its root) or a CPF, numbers of odd lengths, the tax classification.
    void variants_data()
    {
        QTest::addColumn<QVariantMap>("company");
        QTest::addColumn<QStringList>("edits");  // (fragment of the whole document, what replaces it) pairs
        // The Id up to its time: type 1 and the root 12345678 filled with zeros to 14 digits. A
        // CPF gives type 2 and all 11 digits, 52998224725, filled with three zeros.
        const QString id = QStringLiteral("ID112345678000000");
        const QString cpfEdits = QStringLiteral("ID252998224725000");
        // The last pair sets CnpjOnly against an empty text, which takes indCoop and indConstr out
        // of the expected document.
        const QStringList asCpf{id, cpfEdits, QStringLiteral("<tpInsc>1<"), QStringLiteral("<tpInsc>2<"),
                                QStringLiteral("<nrInsc>12345678<"), QStringLiteral("<nrInsc>52998224725<"), CnpjOnly,
                                QString()};
        QTest::newRow("cpf with dots and dash")
            << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("529.982.247-25")}} << asCpf;
        QTest::newRow("cpf as digits") << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("52998224725")}} << asCpf;
        QTest::newRow("cnpj as digits") << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("98765432000110")}}
                                        << QStringList{id, QStringLiteral("ID198765432000000"),
                                                       QStringLiteral("<nrInsc>12345678<"), QStringLiteral("<nrInsc>98765432<")};
        // More than 11 digits are taken as a CNPJ even when short of 14. The first eight are used
        // as they stand: 987654320001 gives 98765432, where filling with zeros on the left would
        // give 00987654.
        QTest::newRow("12 digits") << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("987654320001")}}
                                   << QStringList{id, QStringLiteral("ID198765432000000"),
                                                  QStringLiteral("<nrInsc>12345678<"), QStringLiteral("<nrInsc>98765432<")};
        QTest::newRow("13 digits") << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("9876543200011")}}
                                   << QStringList{id, QStringLiteral("ID198765432000000"),
                                                  QStringLiteral("<nrInsc>12345678<"), QStringLiteral("<nrInsc>98765432<")};
        // Empty, null and blank are three ways of having no classification, and all three give 01.
        QTest::newRow("empty classification") << QVariantMap{{QStringLiteral("classTrib"), QString()}}
                                              << QStringList{QStringLiteral("<classTrib>99<"), QStringLiteral("<classTrib>01<")};
        QTest::newRow("no classification") << QVariantMap{{QStringLiteral("classTrib"), QVariant()}}
                                           << QStringList{QStringLiteral("<classTrib>99<"), QStringLiteral("<classTrib>01<")};
        QTest::newRow("blank classification") << QVariantMap{{QStringLiteral("classTrib"), QStringLiteral("  ")}}
                                              << QStringList{QStringLiteral("<classTrib>99<"), QStringLiteral("<classTrib>01<")};
        // The leading zero has to survive, so the code must be handled as text: as a number it
        // would be written 3.
        QTest::newRow("classification 03") << QVariantMap{{QStringLiteral("classTrib"), QStringLiteral("03")}}
                                           << QStringList{QStringLiteral("<classTrib>99<"), QStringLiteral("<classTrib>03<")};
    }
    void variants()
    {
        QFETCH(QVariantMap, company);
        QFETCH(QStringList, edits);
        setCompany(company);
        QString expected = document(BaseLines);
        applyEdits(expected, edits);
        // A failed check inside applyEdits returns only from that helper, so the test has to stop
        // itself before comparing with a document that was only partly edited.
        if (QTest::currentTestFailed())
            return;
        const QString xml = MontaXMLS1000(Company);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);
    }

    void production()
    {
        setProduction();
        QString expected = document(BaseLines);
        applyEdits(expected, {QStringLiteral("<tpAmb>2<"), QStringLiteral("<tpAmb>1<")});
        const QString xml = MontaXMLS1000(Company);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);
    }

    void punctuationOnly()
    {
        // No digit to name the employer by: the event is refused, as its schema refuses it, and nothing stored.
        setCompany({{QStringLiteral("CGC_CPF"), QStringLiteral("../-")}});
        verifyRefused(QStringLiteral("ERRO: CNPJ/CPF da empresa invalido: (vazio);"));
    }

    void shortNumber()
    {
        setCompany({{QStringLiteral("CGC_CPF"), QStringLiteral("1234567")}});
        verifyRefused(QStringLiteral("ERRO: CNPJ/CPF da empresa invalido: 1234567;"));
    }

    void hostileTexts()
    {
        insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), QStringLiteral("v1&<2>'\"")}});
        const QString xml = MontaXMLS1000(Company);
        QString expected = document(BaseLines);
        // The five characters that XML reserves are written as entities. Were the ampersand
        // replaced last, the one that begins an entity already written would be escaped a second
        // time.
        applyEdits(expected, {QStringLiteral("<verProc>1.0.0<"), QStringLiteral("<verProc>v1&amp;&lt;2&gt;&apos;&quot;<")});
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);
    }

    void classificationNotACode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The refusal is text for the operator and not XML, so the character is expected raw and
        // not as an entity.
        QTest::newRow("ampersand") << QStringLiteral("1&") << QStringLiteral("1&");
        QTest::newRow("less-than") << QStringLiteral("<1") << QStringLiteral("<1");
        QTest::newRow("apostrophe") << QStringLiteral("'1") << QStringLiteral("'1");
        QTest::newRow("one digit") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("a digit and a letter") << QStringLiteral("9A") << QStringLiteral("9A");
    }
    void classificationNotACode()
    {
        // A classification that is no code of two digits is named in the refusal, as the event would carry it.
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        setCompany({{QStringLiteral("classTrib"), stored}});
        verifyRefused(QStringLiteral("ERRO: Classificacao tributaria da empresa invalida: %1;").arg(shown));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QVariant>("cgcCpf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no such company") << 6 << QVariant() << QStringLiteral("ERRO: Empresa nao encontrada.");
        QTest::newRow("no number") << Company << QVariant() << QStringLiteral("ERRO: CNPJ/CPF da empresa nao preenchido.");
        QTest::newRow("a blank number") << Company << QVariant(QStringLiteral("   "))
                                        << QStringLiteral("ERRO: CNPJ/CPF da empresa nao preenchido.");
    }
    void refusals()
    {
        QFETCH(int, company);
        QFETCH(QVariant, cgcCpf);
        QFETCH(QString, expected);
        // This changes the seeded company also in the row that asks for company 6, where it has no
        // effect: that code has no row of its own to be found.
        setCompany({{QStringLiteral("CGC_CPF"), cgcCpf}});
        QCOMPARE(MontaXMLS1000(company), expected);
        QString refusal;
        QVERIFY(!SalvaXMLS1000(company, &refusal));
        // For the operator, as the builder words it.
        QCOMPARE(QStringLiteral("ERRO: ") + refusal, expected);
        QCOMPARE(rowCount(), 0);
    }

    // The only text of this event that can outgrow its element: a verProc at its limit is built and valid, one
    // character more is refused by the builder's own check and nothing is stored.
    void longVersion()
    {
        const StoredText config{QStringLiteral("Config_eSocial"), {}, {}, QStringLiteral("ver_proc")};
        // The limit is asked of the program, but the refusal expected below spells out 20, so a
        // new limit needs a new text there.
        const int limit = LimiteDe(QStringLiteral("evtInfoEmpregador"), QStringLiteral("ideEvento/verProc"));
        config.store(textOfLength(limit, false));
        const QString xml = MontaXMLS1000(Company);
        QVERIFY2(xml.contains(QStringLiteral("<verProc>") + EscapaXML(textOfLength(limit, false)) + QStringLiteral("</verProc>")),
                 qPrintable(xml));
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);

        // Where the column itself is too narrow for one character more, the database refuses the
        // text with AppError. The builder can then never meet it, and the test ends here.
        if (!config.holds(limit + 1)) {
            QVERIFY_THROWS_EXCEPTION(AppError, config.store(textOfLength(limit + 1, false)));
            return;
        }
        config.store(textOfLength(limit + 1, false));
        QCOMPARE(MontaXMLS1000(Company),
                 QStringLiteral("ERRO: Versao do processo (verProc) da configuracao do eSocial com mais de 20 caracteres."));
        QString refusal;
        QVERIFY(!SalvaXMLS1000(Company, &refusal));
        QCOMPARE(refusal, QStringLiteral("Versao do processo (verProc) da configuracao do eSocial com mais de 20 caracteres."));
        QCOMPARE(rowCount(), 0);
    }

    // Stored texts as the operator leaves them, through the event: each element carries the text as its schema
    // type takes it, and the event validates; a text that leaves nothing gives the event's default.
    void storedTexts_data()
    {
        const StoredText classification{QStringLiteral("Cadastro"), QStringLiteral("Codigo"), Company,
                                        QStringLiteral("classTrib")};
        // The last two texts are the pending item, empty here, and the default: a classification
        // that leaves nothing gives 01 and no refusal.
        addStoredTextRows(QStringLiteral("evtInfoEmpregador"),
                          {versionElement(),
                           {"infoEmpregador/inclusao/infoCadastro/classTrib", {classification}, "99", true, false, "", "01"}});
    }

    void storedTexts()
    {
        // The event has no validator: its builder makes its own checks.
        verifyStoredText({[] { return QString(); }, [] { return MontaXMLS1000(Company); }, [] { return SalvaXMLS1000(Company); }},
                         Schema1000);
    }

    void failedRead()
    {
        Database::run(QStringLiteral("DROP TABLE Cadastro"));
        const QString lead = QStringLiteral("ERRO: Erro ao montar XML: ");
        const QString result = MontaXMLS1000(Company);
        // The rest of the message comes from the failed read and can differ between engines, so
        // only the lead and the presence of something after it are checked.
        QVERIFY2(result.startsWith(lead) && result.size() > lead.size(), qPrintable(result));
        QString refusal;
        QVERIFY(!SalvaXMLS1000(Company, &refusal));
        QCOMPARE(QStringLiteral("ERRO: ") + refusal, result);
        QCOMPARE(rowCount(), 0);
    }

    void firstGenerationAddsTheRow()
    {
        QVERIFY(SalvaXMLS1000(Company));
        QCOMPARE(rowCount(), 1);
        const QVariantList row = registerRow(valueOf(QStringLiteral("SELECT id FROM Registro_InfoEmpregador")).toInt());
        const QDateTime now = seamsMoment();
        QCOMPARE(row.at(1).toInt(), Company);
        QCOMPARE(row.at(2).toDateTime(), now);
        QCOMPARE(row.at(3).toString(), QStringLiteral("2026-12"));
        QCOMPARE(row.at(4).toString(), document(BaseLines));
        QCOMPARE(row.at(5).toString(), QStringLiteral("INFOEMPR_5_20261217103000"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(7).toDateTime(), now);
        // Positions 8 to 12, from protocolo_esocial to data_processamento_esocial, belong to
        // sending, and generating a document leaves them null.
        for (int i = 8; i < 13; ++i)
            QVERIFY(row.at(i).isNull());
    }

    void generatingAgainKeepsTheRow()
    {
        QVERIFY(SalvaXMLS1000(Company));
        const int id = valueOf(QStringLiteral("SELECT id FROM Registro_InfoEmpregador")).toInt();
        const QDateTime sent(QDate(2026, 12, 18), QTime(8, 0, 0));
        const QDateTime processed(QDate(2026, 12, 18), QTime(8, 5, 0));
        markProcessed(QStringLiteral("Registro_InfoEmpregador"), id, sent, processed);

        const QDateTime later(QDate(2027, 1, 4), QTime(16, 2, 9));
        // The clock moves only after the first save, so the dates tell the two generations apart:
        // data_cadastro keeps the first moment, which seamsMoment still gives, while
        // data_geracao_esocial, iniValid, the Id and the key take the second.
        Clock::setFixed(later);
        QVERIFY(SalvaXMLS1000(Company));

        QCOMPARE(rowCount(), 1);
        const QVariantList row = registerRow(id);
        QCOMPARE(row.at(2).toDateTime(), seamsMoment());
        QCOMPARE(row.at(3).toString(), QStringLiteral("2027-01"));
        QString expected = document(BaseLines);
        applyEdits(expected, {QStringLiteral("20261217103000"), QStringLiteral("20270104160209"),
                              QStringLiteral("<iniValid>2026-12<"), QStringLiteral("<iniValid>2027-01<")});
        QCOMPARE(row.at(4).toString(), expected);
        QCOMPARE(row.at(5).toString(), QStringLiteral("INFOEMPR_5_20270104160209"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(7).toDateTime(), later);
        compareProcessedKept(row, 8, sent, processed);
    }

    void companiesKeptApart()
    {
        insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 123456},
                                               {QStringLiteral("CGC_CPF"), QStringLiteral("529.982.247-25")}});
        QVERIFY(SalvaXMLS1000(Company));
        const QVariantList first = registerRow(valueOf(QStringLiteral("SELECT id FROM Registro_InfoEmpregador")).toInt());
        // Half an hour after the first save, so a write to the wrong row would show in its time.
        // The second save for 123456 must find the row added by the one before it, or the count
        // would be 3.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(11, 0, 0)));
        QVERIFY(SalvaXMLS1000(123456));
        QVERIFY(SalvaXMLS1000(123456));

        QCOMPARE(rowCount(), 2);
        QCOMPARE(registerRow(first.at(0).toInt()), first);
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, id_evento_esocial FROM Registro_InfoEmpregador "
                                                   "WHERE empresa_codigo = ?"),
                                    {123456});
        QVERIFY(q.next());
        // Only the last five digits of the code go into the Id; the stored key keeps all of it.
        const QString xml = Database::readValue(q, 0).toString();
        QVERIFY(xml.contains(QStringLiteral("Id=\"ID25299822472500020261217110000" "23456\"")));
        QCOMPARE(Database::readValue(q, 1).toString(), QStringLiteral("INFOEMPR_123456_20261217110000"));
        TALVORA_VERIFY_SCHEMA(Schema1000, xml);
    }

    void olderDatabaseWithDuplicates()
    {
        // The ids go in out of order, so that 4 is neither the first inserted nor the last nor the
        // highest: a choice by lowest id gives it.
        for (int id : {9, 4, 12})
            insertRow(QStringLiteral("Registro_InfoEmpregador"), {{QStringLiteral("id"), id},
                                                                  {QStringLiteral("empresa_codigo"), Company},
                                                                  {QStringLiteral("ini_valid"), QStringLiteral("2025-01")}});
        QVERIFY(SalvaXMLS1000(Company));
        QCOMPARE(rowCount(), 3);
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM Registro_InfoEmpregador WHERE ini_valid = '2026-12'")),
                 QList<int>{4});
    }

    void refusedWriteStoresNothing()
    {
        // The update fails after the row has been added, so a count of 0 shows that the addition
        // was undone with it.
        makeUpdateFail(QStringLiteral("Registro_InfoEmpregador"));
        // A failure to store has no words of the builder's: the window keeps its own.
        QString refusal;
        QVERIFY(!SalvaXMLS1000(Company, &refusal));
        QVERIFY(refusal.isEmpty());
        QCOMPARE(rowCount(), 0);
    }

    void installedForTheCompanyWindow()
    {
        const ESocialEvents::Operations &ops = ESocialEvents::operations();
        // The saver is reached through this table of operations. An entry that was never installed
        // could not be called, so its presence is checked first.
        QVERIFY(ops.SalvaXMLS1000);
        QString refusal;
        QVERIFY(!ops.SalvaXMLS1000(6, &refusal));
        QCOMPARE(refusal, QStringLiteral("Empresa nao encontrada."));
        refusal.clear();
        QVERIFY(ops.SalvaXMLS1000(Company, &refusal));
        QVERIFY(refusal.isEmpty());
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Registro_InfoEmpregador WHERE empresa_codigo = ? "
                                                 "AND status_esocial = 'Gerado'"),
                                  {Company}),
                 QList<int>{1});
    }
};

// The class is declared in a .cpp file, so the file generated by moc is included after it; without
// that the meta-object that lists the slots would be missing.
TALVORA_TEST_MAIN(TestS1000)
#include "tst_s1000.moc"
