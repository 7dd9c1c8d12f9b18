/*
 * Runs the S-2221 toxicology exam event against a seeded database: validation, building of the XML
 * and saving to the exam row. The tests start from one valid exam and its expected document,
 * BaseLines, then alter a column and state which line or message changes as a result. An empty
 * text from ValidaS2221 means that nothing is pending; MontaXMLS2221 returns either the document
 * or a text beginning with "ERRO: ", and SalvaXMLS2221 returns false on failure. Expected
 * documents depend on a fixed clock, because the moment of generation is part of the event's Id.
 * Functions ending in _data supply the rows for the test of the same name.
 */
#include "esocial/s2221.h"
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

// The id also appears inside expected literals, as the closing 00012 of the event Id and as the 12
// in "TOX_12_20261217160209", so a different value here needs those changed too.
constexpr int ExamId = 12;
const QString Schema2221 = QStringLiteral("evtToxic.xsd");

// A client company with a CNPJ, its employee, and a stored toxicology exam that the window marked "Pendente".
void seedExam()
{
    seedCompany(QStringLiteral("TRANSPORTES RIO VERDE LTDA"));
    insertEmployee();
    // Several values are stored in a form that differs from the event's, so the base document
    // already exercises the conversion: "98.765.432/0001-10" becomes 98765432000110 and "CRM
    // 778899" becomes 778899. The collection date, not the result date, is the one that reaches
    // dtExame.
    insertRow(QStringLiteral("Exame_Toxicologico"),
              {{QStringLiteral("id"), ExamId},
               {QStringLiteral("empresa_codigo"), 5},
               {QStringLiteral("funcionario_codigo"), 3},
               {QStringLiteral("data_coleta"), QDate(2026, 12, 1)},
               {QStringLiteral("data_resultado"), QDate(2026, 12, 5)},
               {QStringLiteral("cod_exame_toxicologico"), QStringLiteral("AB123456789")},
               {QStringLiteral("prestadora_codigo"), 4},
               {QStringLiteral("cnpj_lab"), QStringLiteral("98.765.432/0001-10")},
               {QStringLiteral("nome_medico"), QStringLiteral("DR. CARLOS MOTA")},
               {QStringLiteral("crm_medico"), QStringLiteral("CRM 778899")},
               {QStringLiteral("uf_crm_medico"), QStringLiteral("MG")},
               {QStringLiteral("apto"), 1},
               {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
}

// The expected document for the seeded exam, one element of the list per line. The Id is "ID", the
// registration type 1, the number 12345678 filled with zeros on the right to 14 digits, the moment
// 20261217103000 and the exam id as 00012. Tests work on copies of this list and find lines by
// their exact text or by index, so inserting, removing or rewording a line here affects them.
const QStringList BaseLines{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtToxic/v_S_01_03_00\">"),
    QStringLiteral("  <evtToxic Id=\"ID11234567800000020261217103000" "00012\">"),
    QStringLiteral("    <ideEvento>"),
    QStringLiteral("      <indRetif>1</indRetif>"),
    QStringLiteral("      <tpAmb>2</tpAmb>"),
    QStringLiteral("      <procEmi>1</procEmi>"),
    QStringLiteral("      <verProc>1.0.0</verProc>"),
    QStringLiteral("    </ideEvento>"),
    QStringLiteral("    <ideEmpregador>"),
    QStringLiteral("      <tpInsc>1</tpInsc>"),
    QStringLiteral("      <nrInsc>12345678</nrInsc>"),
    QStringLiteral("    </ideEmpregador>"),
    QStringLiteral("    <ideVinculo>"),
    QStringLiteral("      <cpfTrab>11144477735</cpfTrab>"),
    QStringLiteral("      <matricula>MAT-0003</matricula>"),
    QStringLiteral("    </ideVinculo>"),
    QStringLiteral("    <toxicologico>"),
    QStringLiteral("      <dtExame>2026-12-01</dtExame>"),
    QStringLiteral("      <cnpjLab>98765432000110</cnpjLab>"),
    QStringLiteral("      <codSeqExame>AB123456789</codSeqExame>"),
    QStringLiteral("      <nmMed>DR. CARLOS MOTA</nmMed>"),
    QStringLiteral("      <nrCRM>778899</nrCRM>"),
    QStringLiteral("      <ufCRM>MG</ufCRM>"),
    QStringLiteral("    </toxicologico>"),
    QStringLiteral("  </evtToxic>"),
    QStringLiteral("</eSocial>"),
};

// The exam code as an older database could hold it: wider than the eleven characters of a code.
void widenExamCode()
{
    // PostgreSQL enforces the declared length of a column, so a padded or twelve-character code
    // could be refused on storing before the validator ever saw it. The column must therefore be
    // widened before such a value is written; for other engines nothing is altered.
    if (Database::engine() == Engine::PostgreSQL)
        Database::run(QStringLiteral("ALTER TABLE Exame_Toxicologico ALTER COLUMN cod_exame_toxicologico TYPE varchar(20)"));
}

// Changes just the exam row with ExamId, leaving columns that are not in the map as seedExam
// stored them.
void setExam(const QVariantMap &values)
{
    updateRow(QStringLiteral("Exame_Toxicologico"), QStringLiteral("id"), ExamId, values);
}

// Bundles the validator, the builder and the saver, in that order, for the shared checks of the
// fixture. The lambdas capture the id by value, so they stay valid after this function has
// returned, and nothing runs until a check calls them.
EventProcedures s2221(int id)
{
    return {[=] { return ValidaS2221(id); }, [=] { return MontaXMLS2221(id); }, [=] { return SalvaXMLS2221(id); }};
}

// One message covers both a missing code and a malformed one, so the rows for a null, short, long
// or wrongly patterned code all expect this text. The closing semicolon belongs to it, because the
// validator joins its items without any other separator.
const QString CodeItem = QStringLiteral("Código do exame toxicológico não preenchido ou fora do padrão (precisa ter 11 "
                                        "caracteres, formato AA999999999);");

} // namespace

// Test class whose functions are independent of one another: init builds the data anew before each
// function and each data row. A test may therefore drop a table, alter a column or move the clock
// without putting it back.
class TestS2221 : public QObject
{
    Q_OBJECT

private slots:
    // Data attached to initTestCase is global in Qt Test: the test functions run once for each
    // engine row added here, multiplied by their own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // saverWritesTheEvent sets the clock to 16:02:09 while BaseLines expects 10:30:00, so
        // replaced state of this kind has to be reset before the next test builds an event.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        // Seeding comes last, as it inserts into the tables of the fresh database.
        seedExam();
    }

    void wholeDocument()
    {
        QCOMPARE(ValidaS2221(ExamId), QString());
        const QString xml = MontaXMLS2221(ExamId);
        // Guards the fixed indexes 7, 15 and 21 that hostileTexts uses on this list; an added or
        // lost line shows up here first.
        QCOMPARE(BaseLines.size(), 27);
        compareDocuments(xml, document(BaseLines));
        TALVORA_VERIFY_SCHEMA(Schema2221, xml);
    }

    // Each row names a table, the columns to change in it and the resulting differences from
    // BaseLines. All of these rows must still pass validation, so only the document may differ.
    void variants_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("edits");  // (line, what replaces it) pairs
        // With a CPF the type becomes 2 and nrInsc carries all eleven digits, whereas the CNPJ
        // case carries only the first eight. In the Id the CPF is filled on the right to 14
        // digits, 52998224725 becoming 52998224725000, so three lines change together.
        QTest::newRow("cpf employer")
            << false << QStringLiteral("Cadastro") << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("529.982.247-25")}}
            << QStringList{QStringLiteral("  <evtToxic Id=\"ID11234567800000020261217103000" "00012\">"),
                           QStringLiteral("  <evtToxic Id=\"ID25299822472500020261217103000" "00012\">"),
                           QStringLiteral("      <tpInsc>1</tpInsc>"), QStringLiteral("      <tpInsc>2</tpInsc>"),
                           QStringLiteral("      <nrInsc>12345678</nrInsc>"),
                           QStringLiteral("      <nrInsc>52998224725</nrInsc>")};
        // The empty edit list states that the padding leaves no trace: the document equals
        // BaseLines. The stored text has 14 characters, which is why the column is widened.
        QTest::newRow("exam code trimmed")
            << true << QStringLiteral("Exame_Toxicologico")
            << QVariantMap{{QStringLiteral("cod_exame_toxicologico"), QStringLiteral("  AB123456789 ")}} << QStringList();
        // Lower-case letters satisfy the pattern and are written as stored, unlike the state of
        // the doctor's council, which constrainedValues_data expects in upper case.
        QTest::newRow("lower-case letters in the code")
            << false << QStringLiteral("Exame_Toxicologico")
            << QVariantMap{{QStringLiteral("cod_exame_toxicologico"), QStringLiteral("ab123456789")}}
            << QStringList{QStringLiteral("      <codSeqExame>AB123456789</codSeqExame>"),
                           QStringLiteral("      <codSeqExame>ab123456789</codSeqExame>")};
        // The outer blanks go and the line break inside becomes a single blank, so " MAT\r\n0003 "
        // is written as "MAT 0003".
        QTest::newRow("registration on one line, without its blanks")
            << false << QStringLiteral("Cadastro_Funcionario")
            << QVariantMap{{QStringLiteral("Matricula_eSocial"), QStringLiteral(" MAT\r\n0003 ")}}
            << QStringList{QStringLiteral("      <matricula>MAT-0003</matricula>"),
                           QStringLiteral("      <matricula>MAT 0003</matricula>")};
        QTest::newRow("production") << false << QStringLiteral("Cadastro_Empresas")
                                    << QVariantMap{{QStringLiteral("certificado_ambiente"), 1}}
                                    << QStringList{QStringLiteral("      <tpAmb>2</tpAmb>"),
                                                   QStringLiteral("      <tpAmb>1</tpAmb>")};
    }
    void variants()
    {
        QFETCH(bool, wide);
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, edits);
        if (wide)
            widenExamCode();
        QStringList sets;
        QVariantList params;
        // Names and values are collected in the same pass, so each placeholder keeps its own
        // value. For the CPF row this yields "UPDATE Cadastro SET CGC_CPF = ?".
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            sets << it.key() + QStringLiteral(" = ?");
            params << it.value();
        }
        // There is no WHERE clause, so every row of the table is changed; this suits tables where
        // the seeded row is the only one that matters.
        Database::run(QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))), params);
        QStringList lines = BaseLines;
        // Steps through the edits two at a time: the entry at i is the line sought and the one at
        // i + 1 its replacement.
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            const qsizetype at = lines.indexOf(edits.at(i));
            // A line that is not found gives -1, which must not be used as an index. Stopping here
            // also exposes an edit that no longer matches BaseLines after a change there.
            QVERIFY(at >= 0);
            lines[at] = edits.at(i + 1);
        }
        QCOMPARE(ValidaS2221(ExamId), QString());
        const QString xml = MontaXMLS2221(ExamId);
        compareDocuments(xml, document(lines));
        TALVORA_VERIFY_SCHEMA(Schema2221, xml);
    }

    void hostileTexts()
    {
        // Markup characters and a control character are put into three texts from three different
        // tables. XML 1.0 cannot carry U+0001, U+0003 or U+0007 even in escaped form, so they must
        // disappear, while the five markup characters must be written as entities.
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = ?"),
                      {QStringLiteral("A&B<C>\"D'E\u0007")});
        setExam({{QStringLiteral("nome_medico"), QStringLiteral("DR. <CARLOS> & \"MOTA'\u0001")}});
        insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), QStringLiteral("v1&<2>'\"\u0003")}});
        QCOMPARE(ValidaS2221(ExamId), QString());
        const QString xml = MontaXMLS2221(ExamId);
        QStringList lines = BaseLines;
        // Indexes count from zero: 7 is verProc, 15 is matricula and 21 is nmMed.
        lines[7] = QStringLiteral("      <verProc>v1&amp;&lt;2&gt;&apos;&quot;</verProc>");
        lines[15] = QStringLiteral("      <matricula>A&amp;B&lt;C&gt;&quot;D&apos;E</matricula>");
        lines[21] = QStringLiteral("      <nmMed>DR. &lt;CARLOS&gt; &amp; &quot;MOTA&apos;</nmMed>");
        compareDocuments(xml, document(lines));
        TALVORA_VERIFY_SCHEMA(Schema2221, xml);
    }

    // Rows give changes to the exam, changes to the employee and the exact text expected from the
    // validator. Since the whole text is compared, the order of the items counts as well as their
    // wording.
    void pendingItems_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QVariantMap>("exam");
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<QString>("expected");
        const QString codeKey = QStringLiteral("cod_exame_toxicologico");
        const QString cnpjKey = QStringLiteral("cnpj_lab");
        QTest::newRow("complete") << false << QVariantMap() << QVariantMap() << QString();
        // Missing values come in three forms here, null, blanks only and an empty string, and all
        // count as not filled. The items follow the order date, laboratory, code, doctor's name,
        // CRM, state and, last, the employee.
        QTest::newRow("everything missing")
            << false
            << QVariantMap{{QStringLiteral("data_coleta"), QVariant()}, {cnpjKey, QVariant()}, {codeKey, QVariant()},
                           {QStringLiteral("nome_medico"), QVariant()}, {QStringLiteral("crm_medico"), QStringLiteral("  ")},
                           {QStringLiteral("uf_crm_medico"), QString()}, {QStringLiteral("funcionario_codigo"), QVariant()}}
            << QVariantMap()
            << QStringLiteral("Data do exame não preenchida;"
                              "CNPJ do laboratório não preenchido ou inválido (precisa ter 14 dígitos);")
                   + CodeItem
                   + QStringLiteral("Nome do médico responsável não preenchido;CRM do médico responsável não preenchido;"
                                    "UF do CRM do médico responsável não preenchida;Funcionário/empresa não identificados;");
        // An employee code that is present but matches no record gives one item only; the CPF and
        // the registration are not reported as missing on top of it.
        QTest::newRow("employee not registered") << false << QVariantMap{{QStringLiteral("funcionario_codigo"), 44}}
                                                 << QVariantMap() << QStringLiteral("Funcionário não encontrado no cadastro;");
        QTest::newRow("employee without cpf and registration")
            << false << QVariantMap()
            << QVariantMap{{QStringLiteral("CPF"), QStringLiteral(" ")}, {QStringLiteral("Matricula_eSocial"), QVariant()}}
            << QStringLiteral("CPF do funcionário não preenchido;Matrícula eSocial do funcionário não preenchida;");
        // A company code of 0 counts as not identified and gives the same item as a null employee
        // code.
        QTest::newRow("no company") << false << QVariantMap{{QStringLiteral("empresa_codigo"), 0}} << QVariantMap()
                                    << QStringLiteral("Funcionário/empresa não identificados;");
        // Thirteen and fifteen digits sit on either side of the required 14, so both directions of
        // the length check are covered.
        QTest::newRow("cnpj of 13 digits") << false << QVariantMap{{cnpjKey, QStringLiteral("1234567890123")}}
                                           << QVariantMap()
                                           << QStringLiteral("CNPJ do laboratório não preenchido ou inválido (precisa ter 14 dígitos);");
        QTest::newRow("cnpj of 15 digits") << false << QVariantMap{{cnpjKey, QStringLiteral("123456789012345")}}
                                           << QVariantMap()
                                           << QStringLiteral("CNPJ do laboratório não preenchido ou inválido (precisa ter 14 dígitos);");
        // Two letters and eight digits, one short of the required eleven characters; the next row
        // has one too many and so needs the wider column.
        QTest::newRow("code of 10 characters") << false << QVariantMap{{codeKey, QStringLiteral("AB12345678")}}
                                               << QVariantMap() << CodeItem;
        QTest::newRow("code of 12 characters") << true << QVariantMap{{codeKey, QStringLiteral("AB1234567890")}}
                                               << QVariantMap() << CodeItem;
        // This code and the one in the next row have the right length, so only the check of the
        // pattern, two letters followed by nine digits, can refuse them.
        QTest::newRow("eleven digits") << false << QVariantMap{{codeKey, QStringLiteral("12345678901")}} << QVariantMap()
                                       << CodeItem;
        QTest::newRow("three letters") << false << QVariantMap{{codeKey, QStringLiteral("ABC23456789")}} << QVariantMap()
                                       << CodeItem;
        // The length is judged after trimming: 14 stored characters leave the eleven of a valid
        // code.
        QTest::newRow("blanks around eleven characters pass")
            << true << QVariantMap{{codeKey, QStringLiteral(" AB123456789  ")}} << QVariantMap() << QString();
    }
    void pendingItems()
    {
        QFETCH(bool, wide);
        QFETCH(QVariantMap, exam);
        QFETCH(QVariantMap, employee);
        QFETCH(QString, expected);
        if (wide)
            widenExamCode();
        // An empty map has no column to set, so the seeded exam is left as it is.
        if (!exam.isEmpty())
            setExam(exam);
        // Runs one UPDATE per column. A column name cannot be bound as a parameter, so it is
        // placed in the statement text while the value is bound.
        for (auto it = employee.cbegin(); it != employee.cend(); ++it)
            Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET %1 = ?").arg(it.key()), {it.value()});
        QCOMPARE(ValidaS2221(ExamId), expected);
        // The builder and the saver must both stop on pending items: the builder returns the
        // validator's text behind its prefix, and the saver returns false and leaves the status
        // untouched. For complete rows the check ends with the validator.
        if (!expected.isEmpty()) {
            QCOMPARE(MontaXMLS2221(ExamId), QStringLiteral("ERRO: ") + expected);
            QVERIFY(!SalvaXMLS2221(ExamId));
            QCOMPARE(valueOf(QStringLiteral("SELECT status_esocial FROM Exame_Toxicologico WHERE id = ?"), {ExamId}).toString(),
                     QStringLiteral("Pendente"));
        }
    }

    // The responsible doctor's state, council number and name, valid and not, at their edges.
    void constrainedValues_data()
    {
        // Qt Test needs the columns of a data table before its first row, so this call has to stay
        // ahead of the rows.
        addConstrainedColumns();
        // An accepted value has a path, the text written there and an empty item; a refused one
        // has an empty path, no written text and the validator's item, which quotes the stored
        // value.
        const auto row = [](const char *name, const char *column, const QString &stored, const char *path,
                            const QString &written, const QString &item) {
            QTest::newRow(name) << QString::fromLatin1(column) << stored << QString::fromLatin1(path) << written << item;
        };
        row("state in lower case", "uf_crm_medico", QStringLiteral("sp"), "toxicologico/ufCRM", QStringLiteral("SP"),
            QString());
        row("state unknown", "uf_crm_medico", QStringLiteral("XX"), "", QString(),
            QStringLiteral("UF do CRM do médico responsável inválida: XX;"));
        row("council number without digits", "crm_medico", QStringLiteral("CRM-MG"), "", QString(),
            QStringLiteral("CRM do médico responsável sem números: CRM-MG;"));
        // The digits are taken out of the text, so "CRM 1234567890" gives ten digits, and these
        // are still accepted. The row before it has no digit at all and is refused with a message
        // of its own.
        row("council number of ten digits", "crm_medico", QStringLiteral("CRM 1234567890"), "toxicologico/nrCRM",
            QStringLiteral("1234567890"), QString());
        // One letter is refused and two pass, which places the minimum length of the name at
        // exactly two.
        row("name of one letter", "nome_medico", QStringLiteral("A"), "", QString(),
            QStringLiteral("Nome do médico responsável com menos de 2 caracteres: A;"));
        row("name of two letters", "nome_medico", QStringLiteral("AB"), "toxicologico/nmMed", QStringLiteral("AB"),
            QString());
    }

    void constrainedValues()
    {
        // Besides the three procedures, the shared check receives two functions that know this
        // table: one stores the value in the given column of the exam, the other tells whether the
        // status is still "Pendente".
        verifyConstrainedValueOfRow(
            s2221(ExamId), Schema2221, QStringLiteral("evtToxic"),
            [](const QString &column, const QString &stored) { setExam({{column, stored}}); },
            [] {
                return valueOf(QStringLiteral("SELECT status_esocial FROM Exame_Toxicologico WHERE id = ?"), {ExamId})
                    == QStringLiteral("Pendente");
            });
    }

    // Stored texts as the operator leaves them, through the event: each element carries the text as its schema
    // type takes it, and the event validates; a text that leaves nothing is not filled.
    void storedTexts_data()
    {
        // Points to a text by table, key column, key value and column; this form covers texts held
        // in the exam row itself. The registration is kept with the employee and so uses
        // employeeText instead.
        const auto exam = [](const char *column) {
            return StoredText{QStringLiteral("Exame_Toxicologico"), QStringLiteral("id"), ExamId, QString::fromLatin1(column)};
        };
        // Each entry names the element, where its text is stored, the text itself and, at the end,
        // the item expected when nothing remains of it. The item for codSeqExame repeats the
        // wording of CodeItem, so the two must be changed together.
        addStoredTextRows(
            QStringLiteral("evtToxic"),
            {versionElement(),
             {"ideVinculo/matricula", {employeeText("Matricula_eSocial")}, "MAT 0003", true, true,
              "Matrícula eSocial do funcionário não preenchida;"},
             {"toxicologico/codSeqExame", {exam("cod_exame_toxicologico")}, "AB123456789", true, false,
              "Código do exame toxicológico não preenchido ou fora do padrão (precisa ter 11 caracteres, formato "
              "AA999999999);"},
             {"toxicologico/nmMed", {exam("nome_medico")}, "DR. CARLOS MOTA", true, true,
              "Nome do médico responsável não preenchido;"},
             {"toxicologico/ufCRM", {exam("uf_crm_medico")}, "MG", true, false,
              "UF do CRM do médico responsável não preenchida;"}});
    }

    void storedTexts() { verifyStoredText(s2221(ExamId), Schema2221); }

    // Each text the event carries, at its element's limit and one character over.
    void longTexts_data()
    {
        // The columns must exist before the rows below are added.
        addLengthColumns();
        const auto exam = [](const char *column) {
            return StoredText{QStringLiteral("Exame_Toxicologico"), QStringLiteral("id"), ExamId, QString::fromLatin1(column)};
        };
        // The registration belongs to the employee row, so it is located by Cod_Func and not by
        // the exam id. In the messages %1 holds the place of the element's limit.
        QTest::newRow("registration")
            << "ideVinculo/matricula" << false
            << StoredText{QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), EmployeeCode,
                          QStringLiteral("Matricula_eSocial")}
            << "Matrícula eSocial do funcionário com mais de %1 caracteres;";
        QTest::newRow("doctor's name") << "toxicologico/nmMed" << false << exam("nome_medico")
                                       << "Nome do médico responsável com mais de %1 caracteres;";
        // The CRM is the row marked true, and its message counts digits where the others count
        // characters, because only the digits of the stored text reach nrCRM.
        QTest::newRow("doctor's CRM") << "toxicologico/nrCRM" << true << exam("crm_medico")
                                      << "CRM do médico responsável com mais de %1 dígitos;";
        addVersionRow(QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    }

    void longTexts()
    {
        verifyLengthLimitOfRow(s2221(ExamId), Schema2221, QStringLiteral("evtToxic"));
        // A failed check inside a helper returns from the helper only, not from this function.
        // Without this test the status would be compared after a failure and could add a second,
        // misleading one.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(valueOf(QStringLiteral("SELECT status_esocial FROM Exame_Toxicologico WHERE id = ?"), {ExamId}).toString(),
                 QStringLiteral("Pendente"));
    }

    void notFound()
    {
        // The seeded exam has id 12, so 99 matches no row.
        verifyNotFound(s2221(99), QStringLiteral("Exame toxicologico nao encontrado (id=99)."));
    }

    void failedRead()
    {
        // Without the employee table the validator's read fails, which must be reported as an
        // error and not taken for an employee who is not registered. The expected text stops after
        // the colon and so holds no wording of a particular engine.
        Database::run(QStringLiteral("DROP TABLE Cadastro_Funcionario"));
        verifyFailedValidation(s2221(ExamId), QStringLiteral("Erro ao validar dados do exame toxicológico: "));
    }

    // An exam can pass validation and still fail to build, so an empty result from the validator
    // does not guarantee a document. The saver must then return false and leave xml_enviado null.
    void companyNotRegistered()
    {
        // The validator does not look at the company; the build stops on it.
        Database::run(QStringLiteral("DELETE FROM Cadastro"));
        QCOMPARE(ValidaS2221(ExamId), QString());
        QCOMPARE(MontaXMLS2221(ExamId), QStringLiteral("ERRO: Não há registro atual."));
        QVERIFY(!SalvaXMLS2221(ExamId));
        QVERIFY(valueOf(QStringLiteral("SELECT xml_enviado FROM Exame_Toxicologico WHERE id = ?"), {ExamId}).isNull());
    }

    void saverWritesTheEvent()
    {
        const QDateTime sent(QDate(2026, 12, 2), QTime(9, 0, 0));
        // The exam is made to look already transmitted, with values in the reply columns, to show
        // which of them a new generation replaces and which it keeps.
        setExam({{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
                 {QStringLiteral("xml_enviado"), QStringLiteral("<antigo/>")},
                 {QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.202612.0000009")},
                 {QStringLiteral("nr_recibo"), QStringLiteral("1.1.0000000000000000009")},
                 {QStringLiteral("xml_retorno"), QStringLiteral("<retorno/>")},
                 {QStringLiteral("data_envio_esocial"), sent}});
        QVERIFY(SalvaXMLS2221(ExamId));
        // A moment different from the first save makes the second one visible: with the same time,
        // both would produce the same document and the same event id.
        const QDateTime later(QDate(2026, 12, 17), QTime(16, 2, 9));
        Clock::setFixed(later);
        // Generating again replaces the stored event with one of the new moment.
        QVERIFY(SalvaXMLS2221(ExamId));

        const QVariantList row = storedEvent(QStringLiteral("Exame_Toxicologico"), ExamId);
        // Confirms the number of columns before they are read by position below.
        QCOMPARE(row.size(), 9);
        QString expected = document(BaseLines);
        // The moment occurs only in the Id line, so this one replacement gives the complete
        // document expected from the second save.
        expected.replace(QStringLiteral("20261217103000"), QStringLiteral("20261217160209"));
        QCOMPARE(row.at(0).toString(), expected);
        QCOMPARE(row.at(1).toString(), QStringLiteral("TOX_12_20261217160209"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(3).toDateTime(), later);
        // Protocol, receipt, reply and sending date survive the new generation, although the
        // status has gone from "Transmitido" to "Gerado".
        QCOMPARE(row.at(4).toString(), QStringLiteral("1.2.202612.0000009"));
        QCOMPARE(row.at(5).toString(), QStringLiteral("1.1.0000000000000000009"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("<retorno/>"));
        QCOMPARE(row.at(7).toDateTime(), sent);
        QVERIFY(row.at(8).isNull());
    }

    void saverKeepsTheRowOnError()
    {
        // An empty CRM makes the validation fail, so the saver has to stop before writing: the
        // document, event id and generation date stay null and the status keeps its seeded value.
        setExam({{QStringLiteral("crm_medico"), QString()}});
        QVERIFY(!SalvaXMLS2221(ExamId));
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, id_evento_esocial, status_esocial, "
                                                   "data_geracao_esocial FROM Exame_Toxicologico WHERE id = ?"),
                                    {ExamId});
        // The query has to be moved to its first row before values can be read from it.
        QVERIFY(q.next());
        QVERIFY(Database::readValue(q, 0).isNull());
        QVERIFY(Database::readValue(q, 1).isNull());
        QCOMPARE(Database::readValue(q, 2).toString(), QStringLiteral("Pendente"));
        QVERIFY(Database::readValue(q, 3).isNull());
    }

    void saverOfAVanishedRow()
    {
        // The seeded exam is valid, so the refusal comes from the writing step: an update that
        // finds its row gone must be reported as a failure, not as a saved event.
        makeRowVanishOnUpdate(QStringLiteral("Exame_Toxicologico"));
        QVERIFY(!SalvaXMLS2221(ExamId));
    }
};

// TestS2221 is declared in a source file and uses Q_OBJECT, so the code that moc generates for it
// has to be included here, after the class definition.
TALVORA_TEST_MAIN(TestS2221)
#include "tst_s2221.moc"
