/*
 * Checks the three S-2220 functions against a real database: ValidaS2220, which answers with the
 * pending items as one text, MontaXMLS2220, which answers with the event or an error text, and
 * SalvaXMLS2220, which stores the event in the ASO row. Before a test runs, init rebuilds the
 * database and seeds one valid certificate; the test then changes rows with SQL and compares what
 * the functions answer. The expected events derive from one literal document, edited by text
 * replacement, so a change in the seed has to be matched there. Most of the tables of rows pair a
 * setup with either the altered event or the exact message.
 */
#include "common/esocialevents.h"
#include "esocial/s2220.h"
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

// Identifies the one certificate that gets seeded. The number also shows up in expected texts, as
// in ASO_7_20261217114530 and the 00007 that ends the Id of the event, so changing it means
// changing those literals too.
constexpr int AsoId = 7;
const QString Schema2220 = QStringLiteral("evtMonit.xsd");

// A client company with a CNPJ and a coordinating doctor, its employee, two doctors, the exam catalogue and a
// saved certificate with two exams, the first with a result.
void seedCertificate()
{
    // Doctor 2 becomes the company's coordinator here, while the certificate below names doctor 1
    // as examiner. Keeping them apart lets a test alter one of the two without touching the
    // other's part of the event.
    seedCompany(QStringLiteral("METALÚRGICA BOA VISTA LTDA"), {{QStringLiteral("med_coordenador"), 2}});
    // The council number is stored with a prefix on purpose: CRM-SP 123456 must come out as 123456
    // in nrCRM. The CPF is null, which is no pending item for an examiner, since the medico block
    // of the expected event carries none.
    insertRow(QStringLiteral("Cadastro_Medicos"), {{QStringLiteral("CodMedico"), 1},
                                                   {QStringLiteral("nome"), QStringLiteral("DRA. ANA LIMA")},
                                                   {QStringLiteral("CRM"), QStringLiteral("CRM-SP 123456")},
                                                   {QStringLiteral("UF_CRM"), QStringLiteral("SP")},
                                                   {QStringLiteral("cpf_medico"), QString()}});
    // The coordinator's CPF does reach the event, stripped of its punctuation: 529.982.247-25
    // becomes 52998224725 in cpfResp.
    insertRow(QStringLiteral("Cadastro_Medicos"), {{QStringLiteral("CodMedico"), 2},
                                                   {QStringLiteral("nome"), QStringLiteral("DR. PAULO REIS")},
                                                   {QStringLiteral("CRM"), QStringLiteral("654321")},
                                                   {QStringLiteral("UF_CRM"), QStringLiteral("RJ")},
                                                   {QStringLiteral("cpf_medico"), QStringLiteral("529.982.247-25")}});
    insertEmployee({{QStringLiteral("Categoria_eSocial"), 101}});
    // Codes follow the order of the list, giving 1 for the audiometry, 2 for the blood count and 3
    // for the eye test. Later tests update CodExame 1 and 2 by number, so reordering the list
    // would make them change the wrong exam. The third exam is not on the seeded certificate; a
    // variant below puts it there.
    int code = 1;
    for (const auto &[description, procedure] :
         {std::pair{QStringLiteral("AUDIOMETRIA TONAL OCUPACIONAL"), QStringLiteral("0281")},
          std::pair{QStringLiteral("HEMOGRAMA COMPLETO"), QStringLiteral("0693")},
          std::pair{QStringLiteral("AVALIAÇÃO DA ACUIDADE VISUAL"), QStringLiteral("0296")}})
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), code++},
                                                      {QStringLiteral("Descricao"), description},
                                                      {QStringLiteral("Codigo_eSocial"), procedure}});
    // Exams are tied to the catalogue by their description and not by a code, so the two
    // descriptions must match rows inserted above. The second exam has no result, which leaves
    // indResult out of its block. The employee 3 and the company 5 must agree with what
    // seedCompany and insertEmployee create, or validation would report them as not found.
    insertRow(QStringLiteral("ASO"), {{QStringLiteral("id"), AsoId},
                                      {QStringLiteral("apto"), 1},
                                      {QStringLiteral("Resultado_Branco"), 0},
                                      {QStringLiteral("documento"), QStringLiteral("111.444.777-35")},
                                      {QStringLiteral("data_exame"), QDate(2026, 12, 10)},
                                      {QStringLiteral("codigo_medico"), 1},
                                      {QStringLiteral("funcionario_codigo"), 3},
                                      {QStringLiteral("empresa_codigo"), 5},
                                      {QStringLiteral("tipo_exame"), 4},
                                      {QStringLiteral("exame1_descricao"), QStringLiteral("AUDIOMETRIA TONAL OCUPACIONAL")},
                                      {QStringLiteral("exame1_data"), QDate(2026, 12, 9)},
                                      {QStringLiteral("exame1_resultado"), QStringLiteral("1")},
                                      {QStringLiteral("exame2_descricao"), QStringLiteral("HEMOGRAMA COMPLETO")},
                                      {QStringLiteral("exame2_data"), QDate(2026, 12, 8)}});
}

// The event expected for the untouched seed. Its Id joins "ID", the registration type 1, the eight
// digits 12345678 filled with zeros on the right to fourteen, the clock's time 20261217103000 and
// 00007. Tests edit copies of this list by searching for exact text, so indentation and line order
// matter as much as the values.
const QStringList BaseLines{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtMonit/v_S_01_03_00\">"),
    QStringLiteral("  <evtMonit Id=\"ID11234567800000020261217103000" "00007\">"),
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
    QStringLiteral("      <codCateg>101</codCateg>"),
    QStringLiteral("    </ideVinculo>"),
    QStringLiteral("    <exMedOcup>"),
    QStringLiteral("      <tpExameOcup>1</tpExameOcup>"),
    QStringLiteral("      <aso>"),
    QStringLiteral("        <dtAso>2026-12-10</dtAso>"),
    QStringLiteral("        <resAso>1</resAso>"),
    QStringLiteral("        <exame>"),
    QStringLiteral("          <dtExm>2026-12-09</dtExm>"),
    QStringLiteral("          <procRealizado>0281</procRealizado>"),
    QStringLiteral("          <obsProc>AUDIOMETRIA TONAL OCUPACIONAL</obsProc>"),
    QStringLiteral("          <indResult>1</indResult>"),
    QStringLiteral("        </exame>"),
    QStringLiteral("        <exame>"),
    QStringLiteral("          <dtExm>2026-12-08</dtExm>"),
    QStringLiteral("          <procRealizado>0693</procRealizado>"),
    QStringLiteral("          <obsProc>HEMOGRAMA COMPLETO</obsProc>"),
    QStringLiteral("        </exame>"),
    QStringLiteral("        <medico>"),
    QStringLiteral("          <nmMed>DRA. ANA LIMA</nmMed>"),
    QStringLiteral("          <nrCRM>123456</nrCRM>"),
    QStringLiteral("          <ufCRM>SP</ufCRM>"),
    QStringLiteral("        </medico>"),
    QStringLiteral("      </aso>"),
    QStringLiteral("      <respMonit>"),
    QStringLiteral("        <cpfResp>52998224725</cpfResp>"),
    QStringLiteral("        <nmResp>DR. PAULO REIS</nmResp>"),
    QStringLiteral("        <nrCRM>654321</nrCRM>"),
    QStringLiteral("        <ufCRM>RJ</ufCRM>"),
    QStringLiteral("      </respMonit>"),
    QStringLiteral("    </exMedOcup>"),
    QStringLiteral("  </evtMonit>"),
    QStringLiteral("</eSocial>"),
};

// A fragment of lines written with "\n" between them, as it stands in the document.
QString fragment(const QString &lines)
{
    // Splitting an empty string gives a list with one empty line, not an empty list, so the empty
    // case is answered first; an edit that removes lines needs a replacement of nothing at all.
    // Other fragments must be whole lines with their indentation, because document gives them the
    // line ends of the full event.
    return lines.isEmpty() ? QString() : document(lines.split(QLatin1Char('\n')));
}

void runAll(const QStringList &statements)
{
    // Statements run in the order given, on the database that init has just filled, so a later one
    // may build on an earlier one.
    for (const QString &sql : statements)
        Database::run(sql);
}

EventProcedures s2220(int id)
{
    // The id is captured by value, so the three calls stay usable after this function returns.
    // Bundling them lets the fixture's helpers run the same checks on this event without knowing
    // its functions, and lets notFound pass an id that does not exist.
    return {[=] { return ValidaS2220(id); }, [=] { return MontaXMLS2220(id); }, [=] { return SalvaXMLS2220(id); }};
}

// Starts with the quote that closes the exam's name, so a row writes "Exame 'ECG" and appends this
// to get the whole item. Any space before the quote belongs to the stored description.
const QString Rule7 = QStringLiteral("' sem código eSocial (procRealizado) válido - cadastre o código eSocial (Tabela 27) "
                                     "para este exame em Cadastro de Exames;");

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with _data fills
// the table for the slot of the same name. Since init runs again before each row, no row sees what
// another one stored or dropped.
class TestS2220 : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data: Qt Test repeats the test functions for each of them, so a
    // statement or an expected value below has to hold on every engine that addEngines lists.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // Must undo what the previous test left behind. For instance saverWritesTheEvent fixes the
        // clock at 11:45:30, and a later test again expects the base document with 10:30:00 in its
        // Id.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        // Needs the fresh database of the line above, as it inserts rows under fixed codes that a
        // previous run would already have taken.
        seedCertificate();
    }

    void wholeDocument()
    {
        // An empty answer means there are no pending items. It is checked before the build so that
        // a seed that no longer validates is reported by its message and not as a difference
        // between documents.
        QCOMPARE(ValidaS2220(AsoId), QString());
        const QString xml = MontaXMLS2220(AsoId);
        compareDocuments(xml, document(BaseLines));
        TALVORA_VERIFY_SCHEMA(Schema2220, xml);
    }

    void variants_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("edits");  // (fragment of the whole document, what replaces it) pairs
        // The whole block of the coordinator, shared by the two rows in which it disappears. A
        // missing CPF is a smaller matter: it removes the cpfResp line alone and keeps the rest of
        // the block.
        const QString respMonit = QStringLiteral("      <respMonit>\n        <cpfResp>52998224725</cpfResp>\n"
                                                 "        <nmResp>DR. PAULO REIS</nmResp>\n        <nrCRM>654321</nrCRM>\n"
                                                 "        <ufCRM>RJ</ufCRM>\n      </respMonit>");
        QTest::newRow("no coordinator") << QStringList{QStringLiteral("UPDATE Cadastro SET med_coordenador = NULL")}
                                        << QStringList{respMonit, QString()};
        // No doctor has code 99. For a coordinator this drops the block and raises no pending
        // item, whereas an examiner that is not found blocks the event, as the pendingItems rows
        // show.
        QTest::newRow("coordinator not registered")
            << QStringList{QStringLiteral("UPDATE Cadastro SET med_coordenador = 99")} << QStringList{respMonit, QString()};
        QTest::newRow("coordinator with an empty cpf")
            << QStringList{QStringLiteral("UPDATE Cadastro_Medicos SET cpf_medico = '' WHERE CodMedico = 2")}
            << QStringList{QStringLiteral("        <cpfResp>52998224725</cpfResp>"), QString()};
        // Three spaces count as no CPF, the same as the empty text in the row above.
        QTest::newRow("coordinator with a blank cpf")
            << QStringList{QStringLiteral("UPDATE Cadastro_Medicos SET cpf_medico = '   ' WHERE CodMedico = 2")}
            << QStringList{QStringLiteral("        <cpfResp>52998224725</cpfResp>"), QString()};
        // The blank slot 2 is skipped, and slots 3 and 8 follow slot 1 in slot order, so a gap
        // does not end the reading. The lower case description in slot 8 still finds the code
        // 0693, and obsProc keeps the spelling of the certificate, not that of the catalogue. Its
        // result 2 comes from slot 8 as well, which shows that date, text and result are taken
        // from the same slot.
        QTest::newRow("slots with a gap")
            << QStringList{QStringLiteral("UPDATE ASO SET exame2_descricao = '   ', exame3_descricao = 'AVALIAÇÃO DA ACUIDADE "
                                          "VISUAL', exame3_data = '2026-12-07', exame8_descricao = 'hemograma completo', "
                                          "exame8_data = '2026-12-06', exame8_resultado = '2'")}
            << QStringList{QStringLiteral("        <exame>\n          <dtExm>2026-12-08</dtExm>\n"
                                          "          <procRealizado>0693</procRealizado>\n"
                                          "          <obsProc>HEMOGRAMA COMPLETO</obsProc>\n        </exame>"),
                           QStringLiteral("        <exame>\n          <dtExm>2026-12-07</dtExm>\n"
                                          "          <procRealizado>0296</procRealizado>\n"
                                          "          <obsProc>AVALIAÇÃO DA ACUIDADE VISUAL</obsProc>\n        </exame>\n"
                                          "        <exame>\n          <dtExm>2026-12-06</dtExm>\n"
                                          "          <procRealizado>0693</procRealizado>\n"
                                          "          <obsProc>hemograma completo</obsProc>\n"
                                          "          <indResult>2</indResult>\n        </exame>")};
        // A null result removes the indResult line and leaves the rest of the exam; it is neither
        // an error nor an empty element.
        QTest::newRow("exam result null") << QStringList{QStringLiteral("UPDATE ASO SET exame1_resultado = NULL")}
                                          << QStringList{QStringLiteral("          <indResult>1</indResult>"), QString()};
        // The flag is translated, not copied: apto 1 gives resAso 1, and apto 0 gives resAso 2.
        QTest::newRow("unfit") << QStringList{QStringLiteral("UPDATE ASO SET apto = 0")}
                               << QStringList{QStringLiteral("        <resAso>1</resAso>"),
                                              QStringLiteral("        <resAso>2</resAso>")};
        // An employer with a CPF changes two places, hence two pairs of edits. The type becomes 2,
        // and nrInsc carries all eleven digits where a CNPJ gives its first eight. In the Id the
        // number is again filled on the right to fourteen digits, so 52998224725 becomes
        // 52998224725000.
        QTest::newRow("cpf employer")
            << QStringList{QStringLiteral("UPDATE Cadastro SET CGC_CPF = '529.982.247-25'")}
            << QStringList{QStringLiteral("  <evtMonit Id=\"ID11234567800000020261217103000" "00007\">"),
                           QStringLiteral("  <evtMonit Id=\"ID25299822472500020261217103000" "00007\">"),
                           QStringLiteral("      <tpInsc>1</tpInsc>\n      <nrInsc>12345678</nrInsc>"),
                           QStringLiteral("      <tpInsc>2</tpInsc>\n      <nrInsc>52998224725</nrInsc>")};
        // The stored exam type is mapped to the code of the event and the two seldom agree: 4 in
        // the seed gives 1, 2 gives 9, and 0 happens to stay 0.
        QTest::newRow("demissional") << QStringList{QStringLiteral("UPDATE ASO SET tipo_exame = 2")}
                                     << QStringList{QStringLiteral("      <tpExameOcup>1</tpExameOcup>"),
                                                    QStringLiteral("      <tpExameOcup>9</tpExameOcup>")};
        QTest::newRow("admissional") << QStringList{QStringLiteral("UPDATE ASO SET tipo_exame = 0")}
                                     << QStringList{QStringLiteral("      <tpExameOcup>1</tpExameOcup>"),
                                                    QStringLiteral("      <tpExameOcup>0</tpExameOcup>")};
        // The category is written with three digits, so the number 1 becomes 001.
        QTest::newRow("category of one digit")
            << QStringList{QStringLiteral("UPDATE Cadastro_Funcionario SET Categoria_eSocial = 1")}
            << QStringList{QStringLiteral("      <codCateg>101</codCateg>"), QStringLiteral("      <codCateg>001</codCateg>")};
        // The environment follows certificado_ambiente in Cadastro_Empresas. The settings row
        // further down sets tp_ambiente to 1 and still expects tpAmb 2, so that column does not
        // decide it.
        QTest::newRow("production") << QStringList{QStringLiteral("UPDATE Cadastro_Empresas SET certificado_ambiente = 1")}
                                    << QStringList{QStringLiteral("      <tpAmb>2</tpAmb>"),
                                                   QStringLiteral("      <tpAmb>1</tpAmb>")};
        QTest::newRow("version from the settings")
            << QStringList{QStringLiteral("INSERT INTO Config_eSocial (ver_proc) VALUES ('TALVORA-1.2')")}
            << QStringList{QStringLiteral("      <verProc>1.0.0</verProc>"),
                           QStringLiteral("      <verProc>TALVORA-1.2</verProc>")};
        // No edits are listed, so the base document must come out unchanged: a null version falls
        // back to 1.0.0, just as when there is no settings row at all.
        QTest::newRow("settings row without a version")
            << QStringList{QStringLiteral("INSERT INTO Config_eSocial (ver_proc, tp_ambiente) VALUES (NULL, 1)")}
            << QStringList();
    }
    void variants()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, edits);
        runAll(setup);
        QString expected = document(BaseLines);
        // Takes the edits two at a time, the text to find and its replacement. An empty list
        // leaves the base document as it is, and an odd text left at the end would be ignored.
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            const QString from = fragment(edits.at(i));
            // The fragment must occur exactly once. With none the replacement would silently do
            // nothing, and with two it would alter a second place, such as another exam's block;
            // both are reported here as an error in the row and not later as a wrong event.
            QCOMPARE(expected.count(from), 1);
            expected.replace(from, fragment(edits.at(i + 1)));
        }
        // Each variant is a complete certificate, so validation has to stay silent before the
        // event is compared.
        QCOMPARE(ValidaS2220(AsoId), QString());
        const QString xml = MontaXMLS2220(AsoId);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2220, xml);
    }

    void hostileTexts()
    {
        // Every free text that reaches the event holds the characters XML treats specially and a control
        // character, which no parser reads: the text still parses and validates.
        const QString exam = QStringLiteral("RX <TÓRAX> & 'PA'\u0002");
        // The catalogue and the certificate receive the identical text, control character
        // included, because the procedure code is found by the description. Changing one of them
        // alone would end in the pending item for an exam without a code.
        Database::run(QStringLiteral("UPDATE Cadastro_Exames SET Descricao = ? WHERE CodExame = 2"), {exam});
        Database::run(QStringLiteral("UPDATE ASO SET exame2_descricao = ? WHERE id = ?"), {exam, AsoId});
        Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = ?"),
                      {QStringLiteral("A&B<C>\"D'E\u0007")});
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET nome = ? WHERE CodMedico = 1"),
                      {QStringLiteral("DRA. ANA & <LIMA> \"O'NEIL\"\u0001")});
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET nome = ? WHERE CodMedico = 2"),
                      {QStringLiteral("DR. <PAULO> & \"REIS'\u001F")});
        insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), QStringLiteral("v1&<2>'\"\u0003")}});
        // The control character is dropped before the result is checked against the accepted
        // values, so this text counts as 1 and the indResult line of the base document stays as it
        // is.
        Database::run(QStringLiteral("UPDATE ASO SET exame1_resultado = ? WHERE id = ?"), {QStringLiteral("1\u0004"), AsoId});

        QCOMPARE(ValidaS2220(AsoId), QString());
        const QString xml = MontaXMLS2220(AsoId);
        // The five special characters become entities, quotes and apostrophes included, and the
        // control characters vanish without leaving a space. The search texts end in "<" so that a
        // whole value is replaced and the closing tag stays. Unlike in variants the matches are
        // not counted, but one that is missed shows up as a difference in compareDocuments.
        QString expected = document(BaseLines);
        expected.replace(QStringLiteral("<verProc>1.0.0<"), QStringLiteral("<verProc>v1&amp;&lt;2&gt;&apos;&quot;<"));
        expected.replace(QStringLiteral("<matricula>MAT-0003<"),
                         QStringLiteral("<matricula>A&amp;B&lt;C&gt;&quot;D&apos;E<"));
        expected.replace(QStringLiteral("<obsProc>HEMOGRAMA COMPLETO<"),
                         QStringLiteral("<obsProc>RX &lt;TÓRAX&gt; &amp; &apos;PA&apos;<"));
        expected.replace(QStringLiteral("<nmMed>DRA. ANA LIMA<"),
                         QStringLiteral("<nmMed>DRA. ANA &amp; &lt;LIMA&gt; &quot;O&apos;NEIL&quot;<"));
        expected.replace(QStringLiteral("<nmResp>DR. PAULO REIS<"),
                         QStringLiteral("<nmResp>DR. &lt;PAULO&gt; &amp; &quot;REIS&apos;<"));
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2220, xml);
    }

    void storedResultOutOfTheList()
    {
        // The exam's stored result cannot break the document, and one the schema does not list is named.
        Database::run(QStringLiteral("UPDATE ASO SET exame1_resultado = ? WHERE id = ?"), {QStringLiteral("<1>&"), AsoId});
        // The message quotes the stored value as it is, without entities, since it is text for the
        // operator and not XML. The builder repeats the same validation and answers "ERRO: "
        // followed by the items, so a caller must look at that prefix before treating the answer
        // as a document.
        QCOMPARE(ValidaS2220(AsoId), QStringLiteral("Resultado de exame do ASO inválido: <1>&;"));
        QCOMPARE(MontaXMLS2220(AsoId), QStringLiteral("ERRO: Resultado de exame do ASO inválido: <1>&;"));
    }

    void pendingItems_data()
    {
        // The expected text is the full answer: items stand one after another, each closed by a
        // semicolon, in a fixed order. Adding or moving a check in the validation therefore
        // changes several rows at once.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete") << QStringList() << QString();
        // Zero is a filled value for apto, meaning unfit. Only null counts as not filled in.
        QTest::newRow("unfit is a result") << QStringList{QStringLiteral("UPDATE ASO SET apto = 0, Resultado_Branco = 0")}
                                           << QString();
        // When a code is missing, the checks that depend on its row are left out: without a doctor
        // code there are no items about the council number or state, and without an employee none
        // about registration or category. A null and an empty description both count as an unused
        // slot, so no exam remains.
        QTest::newRow("everything missing")
            << QStringList{QStringLiteral("UPDATE ASO SET apto = NULL, Resultado_Branco = NULL, documento = NULL, "
                                          "data_exame = NULL, codigo_medico = NULL, funcionario_codigo = NULL, "
                                          "exame1_descricao = NULL, exame2_descricao = ''")}
            << QStringLiteral("Resultado do ASO não preenchido (Apto/Inapto);CPF do funcionário não preenchido;"
                              "Data do exame não preenchida;Médico examinador não informado;"
                              "Funcionário/empresa não identificados no ASO;"
                              "Nenhum exame informado no ASO - o eSocial exige ao menos um exame realizado (Tabela 27);");
        // The document '...-' holds no digits and is treated as an empty CPF. With the doctor and
        // the employee found, their own fields are now examined, and a text of spaces is reported
        // like a null.
        QTest::newRow("blank result and incomplete registers")
            << QStringList{QStringLiteral("UPDATE ASO SET Resultado_Branco = 1, documento = '...-'"),
                           QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '  ', UF_CRM = NULL WHERE CodMedico = 1"),
                           QStringLiteral("UPDATE Cadastro_Funcionario SET Matricula_eSocial = ' ', Categoria_eSocial = NULL")}
            << QStringLiteral("Resultado do ASO está marcado como 'EM BRANCO' - o eSocial exige Apto ou Inapto;"
                              "CPF do funcionário não preenchido;CRM do médico não preenchido;"
                              "UF do CRM do médico não preenchida;Matrícula eSocial do funcionário não preenchida;"
                              "Categoria eSocial (Tabela 1) do funcionário não preenchida;");
        // The mark for a blank result is looked at first and gives one item. The item for a
        // missing result is not added to it, although apto is null as well.
        QTest::newRow("blank result whatever apto holds")
            << QStringList{QStringLiteral("UPDATE ASO SET apto = NULL, Resultado_Branco = 1")}
            << QStringLiteral("Resultado do ASO está marcado como 'EM BRANCO' - o eSocial exige Apto ou Inapto;");
        // Code 77 and code 44 are given but not registered, which has its own wording, different
        // from a code that is absent. The code '123' of the third exam is refused like a missing
        // one, while the description with quotes finds its 0800 and raises nothing. The trailing
        // space of 'ESPIROMETRIA ' is kept in the message.
        QTest::newRow("not registered, exams without a code, a quoted one found")
            << QStringList{QStringLiteral("INSERT INTO Cadastro_Exames (CodExame, Descricao, Codigo_eSocial) VALUES (10, 'RAIO-X \"PA\"', '0800')"),
                           QStringLiteral("INSERT INTO Cadastro_Exames (CodExame, Descricao, Codigo_eSocial) VALUES (11, 'ECG', '123')"),
                           QStringLiteral("UPDATE ASO SET codigo_medico = 77, funcionario_codigo = 44, "
                                          "exame1_descricao = 'ESPIROMETRIA ', exame2_descricao = 'RAIO-X \"PA\"', "
                                          "exame5_descricao = 'ECG'")}
            << QStringLiteral("Médico examinador não encontrado no cadastro;Funcionário não encontrado no cadastro;"
                              "Exame 'ESPIROMETRIA ")
                   + Rule7 + QStringLiteral("Exame 'ECG") + Rule7;
        // Zero is no employee code, the same as null. The exams are still checked after that item,
        // so the operator gets the whole list in one go.
        QTest::newRow("no employee code, exams still checked")
            << QStringList{QStringLiteral("UPDATE ASO SET funcionario_codigo = 0, exame2_descricao = 'ESPIROMETRIA'")}
            << QStringLiteral("Funcionário/empresa não identificados no ASO;Exame 'ESPIROMETRIA") + Rule7;
        QTest::newRow("no company code") << QStringList{QStringLiteral("UPDATE ASO SET empresa_codigo = NULL")}
                                         << QStringLiteral("Funcionário/empresa não identificados no ASO;");
        // A negative code is reported as not given and not as missing from the register, so it is
        // never looked up as if it were a real doctor.
        QTest::newRow("negative doctor code") << QStringList{QStringLiteral("UPDATE ASO SET codigo_medico = -1")}
                                              << QStringLiteral("Médico examinador não informado;");
        QTest::newRow("no date") << QStringList{QStringLiteral("UPDATE ASO SET data_exame = NULL")}
                                 << QStringLiteral("Data do exame não preenchida;");
        // Validation lets this through, and the failure appears only when the event is built:
        // buildFailures expects "Não há registro atual." for the same deletion.
        QTest::newRow("a company that is not registered passes")
            << QStringList{QStringLiteral("DELETE FROM Cadastro")} << QString();
    }
    void pendingItems()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, expected);
        runAll(setup);
        QCOMPARE(ValidaS2220(AsoId), expected);
        // With items pending, the builder must answer the same list behind its prefix, and the
        // saver must refuse and leave the row alone. The seed does not set status_esocial, so a
        // null there shows that nothing was written. Rows without items skip this, because some of
        // them would store an event.
        if (!expected.isEmpty()) {
            QCOMPARE(MontaXMLS2220(AsoId), QStringLiteral("ERRO: ") + expected);
            QVERIFY(!SalvaXMLS2220(AsoId));
            QVERIFY(valueOf(QStringLiteral("SELECT status_esocial FROM ASO WHERE id = ?"), {AsoId}).isNull());
        }
    }

    // The doctors' states, council numbers and names, valid and not, at their edges: a valid one is written in
    // the schema's form and the event validates; one the schema would refuse is a pending item naming the
    // field, and nothing is stored.
    void constrainedValues_data()
    {
        // A row uses either path and written, for a value that is accepted and how it appears in
        // the event, or item, for a value that is refused. The unused side stays empty.
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("item");
        // The %1 takes the assignment that each row supplies. Code 1 is the examiner and code 2
        // the coordinator of the seed, so the same kind of value is tried in both parts of the
        // event.
        const QString examiner = QStringLiteral("UPDATE Cadastro_Medicos SET %1 WHERE CodMedico = 1");
        const QString coordinator = QStringLiteral("UPDATE Cadastro_Medicos SET %1 WHERE CodMedico = 2");
        const auto row = [](const char *name, const QString &update, const char *path, const QString &written,
                            const QString &item) {
            QTest::newRow(name) << update << QString::fromLatin1(path) << written << item;
        };
        row("examiner's state in lower case", examiner.arg(QStringLiteral("UF_CRM = 'sp'")), "exMedOcup/aso/medico/ufCRM",
            QStringLiteral("SP"), QString());
        row("examiner's state unknown", examiner.arg(QStringLiteral("UF_CRM = 'XX'")), "", QString(),
            QStringLiteral("UF do CRM do médico inválida: XX;"));
        row("coordinator's state in lower case", coordinator.arg(QStringLiteral("UF_CRM = 'rj'")),
            "exMedOcup/respMonit/ufCRM", QStringLiteral("RJ"), QString());
        // The message shows XX for a stored 'xx': the state is put in upper case before it is
        // compared with the known ones.
        row("coordinator's state unknown", coordinator.arg(QStringLiteral("UF_CRM = 'xx'")), "", QString(),
            QStringLiteral("UF do CRM do médico coordenador da empresa inválida: XX;"));
        // A coordinator without a state is reported as invalid, with "(vazio)" in place of the
        // value. An examiner without one gets a different item, that the state is not filled in.
        row("coordinator without a state", coordinator.arg(QStringLiteral("UF_CRM = NULL")), "", QString(),
            QStringLiteral("UF do CRM do médico coordenador da empresa inválida: (vazio);"));
        // Text without digits has its own item, apart from the one for a blank council number, and
        // quotes what is stored so the operator can find it.
        row("examiner's council number without digits", examiner.arg(QStringLiteral("CRM = 'CRM-SP'")), "", QString(),
            QStringLiteral("CRM do médico sem números: CRM-SP;"));
        // The spaces around the text are trimmed before it is quoted, so the item ends in CRM and
        // not in ' CRM '.
        row("coordinator's council number without digits", coordinator.arg(QStringLiteral("CRM = ' CRM '")), "",
            QString(), QStringLiteral("CRM do médico coordenador da empresa sem números: CRM;"));
        row("council number of one digit", examiner.arg(QStringLiteral("CRM = 'CRM 7'")), "exMedOcup/aso/medico/nrCRM",
            QStringLiteral("7"), QString());
        // Ten digits is the longest council number accepted and is written unchanged; the next row
        // adds one digit and is refused. That message gives the limit and does not repeat the
        // value.
        row("council number of ten digits", examiner.arg(QStringLiteral("CRM = '1234567890'")),
            "exMedOcup/aso/medico/nrCRM", QStringLiteral("1234567890"), QString());
        row("council number of eleven digits", examiner.arg(QStringLiteral("CRM = '12345678901'")), "", QString(),
            QStringLiteral("CRM do médico com mais de 10 dígitos;"));
        row("examiner's name of two letters", examiner.arg(QStringLiteral("nome = 'AB'")), "exMedOcup/aso/medico/nmMed",
            QStringLiteral("AB"), QString());
        // The length is measured after trimming: ' A ' has three characters as stored but counts
        // as one, and two are needed.
        row("examiner's name of one letter", examiner.arg(QStringLiteral("nome = ' A '")), "", QString(),
            QStringLiteral("Nome do médico com menos de 2 caracteres: A;"));
        row("coordinator's name of one letter", coordinator.arg(QStringLiteral("nome = 'B'")), "", QString(),
            QStringLiteral("Nome do médico coordenador da empresa com menos de 2 caracteres: B;"));
        row("exam result out of the list", QStringLiteral("UPDATE ASO SET exame1_resultado = '5'"), "", QString(),
            QStringLiteral("Resultado de exame do ASO inválido: 5;"));
    }

    void constrainedValues()
    {
        QFETCH(QString, update);
        QFETCH(QString, path);
        QFETCH(QString, written);
        QFETCH(QString, item);
        runAll({update});
        // The helper receives the certificate's own test for "nothing stored" as a callback,
        // because the table and the column differ from one event to another.
        verifyConstrainedValue(s2220(AsoId), Schema2220, QStringLiteral("evtMonit"), path, written, item, [] {
            return valueOf(QStringLiteral("SELECT status_esocial FROM ASO WHERE id = ?"), {AsoId}).isNull();
        });
    }

    // Stored texts as the operator leaves them, through the event: each element carries the text as its schema
    // type takes it, and the event validates; a text that leaves nothing is not filled.
    void storedTexts_data()
    {
        // Points at one text column by table, key column, key and column name, so the helpers can
        // write to it without knowing this event's tables.
        const auto doctor = [](int code, const char *column) {
            return StoredText{QStringLiteral("Cadastro_Medicos"), QStringLiteral("CodMedico"), code, QString::fromLatin1(column)};
        };
        const auto aso = [](const char *column) {
            return StoredText{QStringLiteral("ASO"), QStringLiteral("id"), AsoId, QString::fromLatin1(column)};
        };
        // Both exams carry the description, which the catalogue holds as it is stored there.
        const QList<StoredText> exam{aso("exame1_descricao"), aso("exame2_descricao"),
                                     StoredText{QStringLiteral("Cadastro_Exames"), QStringLiteral("CodExame"), 1,
                                                QStringLiteral("Descricao")}};
        // The item for blank texts is matched against the whole answer. For the exam description
        // that works only because both slots are changed together: with one left filled, the
        // certificate would still have an exam and this item would not appear.
        addStoredTextRows(
            QStringLiteral("evtMonit"),
            {versionElement(),
             {"ideVinculo/matricula", {employeeText("Matricula_eSocial")}, "MAT 0003", true, true,
              "Matrícula eSocial do funcionário não preenchida;"},
             {"exMedOcup/aso/exame/obsProc", exam, "AUDIOMETRIA TONAL OCUPACIONAL", false, true,
              "Nenhum exame informado no ASO - o eSocial exige ao menos um exame realizado (Tabela 27);"},
             {"exMedOcup/aso/medico/nmMed", {doctor(1, "nome")}, "DRA. ANA LIMA", true, true,
              "Nome do médico não preenchido;"},
             {"exMedOcup/aso/medico/ufCRM", {doctor(1, "UF_CRM")}, "SP", true, false, "UF do CRM do médico não preenchida;"},
             {"exMedOcup/respMonit/nmResp", {doctor(2, "nome")}, "DR. PAULO REIS", true, true,
              "Nome do médico coordenador da empresa não preenchido;"}});
    }

    void storedTexts() { verifyStoredText(s2220(AsoId), Schema2220); }

    // An exam whose description holds quotes, as the catalogue holds it too: its code is found and the event is
    // built with it.
    void quotedExamDescription()
    {
        // The quotes are part of the description, so the lookup must carry them to the database
        // intact; a lookup that broke on them would end in the item for an exam without a code.
        const QString quoted = QStringLiteral("RX \"TORAX\"");
        // Code 10 stays clear of the codes 1 to 3 that the seed has taken.
        insertRow(QStringLiteral("Cadastro_Exames"), {{QStringLiteral("CodExame"), 10},
                                                      {QStringLiteral("Descricao"), quoted},
                                                      {QStringLiteral("Codigo_eSocial"), QStringLiteral("0800")}});
        updateRow(QStringLiteral("ASO"), QStringLiteral("id"), AsoId, {{QStringLiteral("exame2_descricao"), quoted}});
        QCOMPARE(ValidaS2220(AsoId), QString());
        const QString xml = MontaXMLS2220(AsoId);
        // Searches for the two lines together, with the line end and indentation between them,
        // which proves that 0800 belongs to this exam and not to another one. The document is
        // printed on failure, since the search alone would not show what came out.
        QVERIFY2(xml.contains(QStringLiteral("<procRealizado>0800</procRealizado>\r\n"
                                             "          <obsProc>RX &quot;TORAX&quot;</obsProc>")),
                 qPrintable(xml));
        TALVORA_VERIFY_SCHEMA(Schema2220, xml);
        QVERIFY(SalvaXMLS2220(AsoId));
    }

    // Each text the event carries, at its element's limit and one character over.
    void longTexts_data()
    {
        // In the rows below, the flag is true for the two council numbers, whose message counts
        // digits, and false where it counts characters. The %1 stays open for the limit; for a
        // council number that is 10, as constrainedValues spells out.
        addLengthColumns();
        const auto doctor = [](int code, const char *column) {
            return StoredText{QStringLiteral("Cadastro_Medicos"), QStringLiteral("CodMedico"), code, QString::fromLatin1(column)};
        };
        QTest::newRow("registration")
            << "ideVinculo/matricula" << false
            << StoredText{QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), 3, QStringLiteral("Matricula_eSocial")}
            << "Matrícula eSocial do funcionário com mais de %1 caracteres;";
        // The message names the slot, so the text goes into slot 1 and the 1 is written out, while
        // %1 remains for the limit.
        QTest::newRow("exam description")
            << "exMedOcup/aso/exame/obsProc" << false
            << StoredText{QStringLiteral("ASO"), QStringLiteral("id"), AsoId, QStringLiteral("exame1_descricao")}
            << "Descrição do exame 1 do ASO com mais de %1 caracteres;";
        QTest::newRow("doctor's name") << "exMedOcup/aso/medico/nmMed" << false << doctor(1, "nome")
                                       << "Nome do médico com mais de %1 caracteres;";
        QTest::newRow("doctor's CRM") << "exMedOcup/aso/medico/nrCRM" << true << doctor(1, "CRM")
                                      << "CRM do médico com mais de %1 dígitos;";
        QTest::newRow("coordinator's name") << "exMedOcup/respMonit/nmResp" << false << doctor(2, "nome")
                                            << "Nome do médico coordenador da empresa com mais de %1 caracteres;";
        QTest::newRow("coordinator's CRM") << "exMedOcup/respMonit/nrCRM" << true << doctor(2, "CRM")
                                           << "CRM do médico coordenador da empresa com mais de %1 dígitos;";
        addVersionRow(QStringLiteral("Versão do processo (verProc) da configuração do eSocial com mais de %1 caracteres;"));
    }

    void longTexts()
    {
        QFETCH(StoredText, target);
        // Lists further columns that must take the same text as the target. It stays empty for all
        // rows but the exam description.
        QList<StoredText> sameText;
        // The exam keeps its procedure code only while the catalogue holds the same description.
        if (target.column == QLatin1String("exame1_descricao"))
            sameText << StoredText{QStringLiteral("Cadastro_Exames"), QStringLiteral("CodExame"), 1, QStringLiteral("Descricao")};
        // A failed check inside the helper returns from the helper only, so the test itself would
        // go on; the question that follows stops it before another failure hides the first.
        verifyLengthLimitOfRow(s2220(AsoId), Schema2220, QStringLiteral("evtMonit"), sameText);
        if (QTest::currentTestFailed())
            return;
        // After the texts at the limit and beyond it, the certificate must still be unmarked.
        QVERIFY(valueOf(QStringLiteral("SELECT status_esocial FROM ASO WHERE id = ?"), {AsoId}).isNull());
    }

    // A coordinator whom the company no longer names is not in the event, however long the name.
    void longNameOfAFormerCoordinator()
    {
        runAll({QStringLiteral("UPDATE Cadastro SET med_coordenador = NULL")});
        // The doctor stays registered under code 2; only the company's reference is gone. The
        // checks on a coordinator must therefore start from med_coordenador, and a name that no
        // event will carry must not hold one back.
        updateRow(QStringLiteral("Cadastro_Medicos"), QStringLiteral("CodMedico"), 2, {{QStringLiteral("nome"), QString(80, QLatin1Char('A'))}});
        QCOMPARE(ValidaS2220(AsoId), QString());
        TALVORA_VERIFY_SCHEMA(Schema2220, MontaXMLS2220(AsoId));
    }

    void notFound()
    {
        // Only certificate 7 is seeded, so 999 has no row. The answer carries the id and does not
        // have the semicolon of a pending item.
        verifyNotFound(s2220(999), QStringLiteral("ASO não encontrado (id=999)."));
    }

    void failedRead()
    {
        // Without the table the query for the doctor fails, which must come back as a message and
        // not as an empty answer, because empty would mean the certificate is complete. The
        // expected text stops at the colon, as the rest is the engine's own wording. The next init
        // creates the table again.
        Database::run(QStringLiteral("DROP TABLE Cadastro_Medicos"));
        verifyFailedValidation(s2220(AsoId), QStringLiteral("Erro ao validar dados do ASO: "));
    }

    void buildFailures_data()
    {
        // Holds the cases that validation accepts and the builder then refuses. Their messages
        // have no semicolon at the end, unlike the pending items.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("company not registered") << QStringList{QStringLiteral("DELETE FROM Cadastro")}
                                                << QStringLiteral("ERRO: Não há registro atual.");
        QTest::newRow("no exam type") << QStringList{QStringLiteral("UPDATE ASO SET tipo_exame = NULL")}
                                      << QStringLiteral("ERRO: Uso inválido de Null");
        // An exam type without a mapping is named in the error. The values 6 and -1 lie on either
        // side of the accepted 0, 2 and 4, so neither may slip through as some default code.
        QTest::newRow("exam type 6") << QStringList{QStringLiteral("UPDATE ASO SET tipo_exame = 6")}
                                     << QStringLiteral("ERRO: Tipo de exame do ASO inválido: 6");
        QTest::newRow("exam type -1") << QStringList{QStringLiteral("UPDATE ASO SET tipo_exame = -1")}
                                      << QStringLiteral("ERRO: Tipo de exame do ASO inválido: -1");
    }
    void buildFailures()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, expected);
        runAll(setup);
        // The empty answer is part of the test: it shows that the error below comes from the build
        // and not from a pending item.
        QCOMPARE(ValidaS2220(AsoId), QString());
        QCOMPARE(MontaXMLS2220(AsoId), expected);
        QVERIFY(!SalvaXMLS2220(AsoId));
        // The column for the document must still be null, so the error text has not been stored as
        // though it were an event.
        QVERIFY(valueOf(QStringLiteral("SELECT xml_enviado FROM ASO WHERE id = ?"), {AsoId}).isNull());
    }

    void saverWritesTheEvent()
    {
        // An event transmitted and processed before: building again keeps what the transmission wrote.
        const QDateTime sent(QDate(2026, 11, 2), QTime(8, 0, 0));
        const QDateTime processed(QDate(2026, 11, 2), QTime(8, 30, 0));
        // Fills every column that storedEvent reads back, apart from the generation date, with
        // values that differ from what the saver writes, so the comparison below can tell a
        // rewritten column from one that was kept.
        updateRow(QStringLiteral("ASO"), QStringLiteral("id"), AsoId,
                  {{QStringLiteral("status_esocial"), QStringLiteral("Processado")},
                   {QStringLiteral("xml_enviado"), QStringLiteral("<antigo/>")},
                   {QStringLiteral("id_evento_esocial"), QStringLiteral("ASO_7_20261102075900")},
                   {QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.202611.0000001")},
                   {QStringLiteral("nr_recibo"), QStringLiteral("1.1.0000000000000000001")},
                   {QStringLiteral("xml_retorno"), QStringLiteral("<retorno/>")},
                   {QStringLiteral("data_envio_esocial"), sent},
                   {QStringLiteral("data_processamento_esocial"), processed}});
        const QDateTime now(QDate(2026, 12, 17), QTime(11, 45, 30));
        // Has to come before the save. The time differs from the 10:30:00 of the base document, so
        // a stamp taken from anywhere but the clock at this moment would show.
        Clock::setFixed(now);

        QVERIFY(SalvaXMLS2220(AsoId));

        // Positions 0 to 3 are what the saver writes: document, identifier, status and generation
        // time. Positions 4 to 8 are protocol, receipt, return, sending time and processing time,
        // which must still hold the values of the earlier transmission.
        const QVariantList row = storedEvent(QStringLiteral("ASO"), AsoId);
        QCOMPARE(row.size(), 9);
        QString expected = document(BaseLines);
        // The time appears once in the base document, inside the Id, so this single replacement
        // moves the expected event to the new clock.
        expected.replace(QStringLiteral("20261217103000"), QStringLiteral("20261217114530"));
        QCOMPARE(row.at(0).toString(), expected);
        // The identifier kept in the row is not the Id inside the event: it is "ASO_", the
        // certificate's id, an underscore and the same fourteen digits of the clock.
        QCOMPARE(row.at(1).toString(), QStringLiteral("ASO_7_20261217114530"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(3).toDateTime(), now);
        QCOMPARE(row.at(4).toString(), QStringLiteral("1.2.202611.0000001"));
        QCOMPARE(row.at(5).toString(), QStringLiteral("1.1.0000000000000000001"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("<retorno/>"));
        QCOMPARE(row.at(7).toDateTime(), sent);
        QCOMPARE(row.at(8).toDateTime(), processed);
    }

    void saverKeepsTheRowOnError()
    {
        // Clearing the document makes the certificate invalid, so the saver has to stop. The
        // earlier event is put in place first so that a partial write, for example of the status
        // alone, could be noticed.
        updateRow(QStringLiteral("ASO"), QStringLiteral("id"), AsoId,
                  {{QStringLiteral("status_esocial"), QStringLiteral("Transmitido")},
                   {QStringLiteral("xml_enviado"), QStringLiteral("<antigo/>")},
                   {QStringLiteral("id_evento_esocial"), QStringLiteral("ASO_7_20261102075900")},
                   {QStringLiteral("documento"), QString()}});
        QVERIFY(!SalvaXMLS2220(AsoId));
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, id_evento_esocial, status_esocial, "
                                                   "data_geracao_esocial FROM ASO WHERE id = ?"),
                                    {AsoId});
        QVERIFY(q.next());
        QCOMPARE(Database::readValue(q, 0).toString(), QStringLiteral("<antigo/>"));
        QCOMPARE(Database::readValue(q, 1).toString(), QStringLiteral("ASO_7_20261102075900"));
        QCOMPARE(Database::readValue(q, 2).toString(), QStringLiteral("Transmitido"));
        // The seed never sets the generation date, so it has to remain null along with the three
        // untouched texts.
        QVERIFY(Database::readValue(q, 3).isNull());
    }

    void saverOfAVanishedRow()
    {
        // The row is gone when the event is stored: nothing was stored, and the caller must not say otherwise.
        makeRowVanishOnUpdate(QStringLiteral("ASO"));
        // The certificate is complete, so a refusal cannot come from validation or from the build;
        // it must come from the update finding no row to change.
        QVERIFY(!SalvaXMLS2220(AsoId));
    }

    void installedForTheCertificateWindow()
    {
        // Reaches the functions through the shared table of operations instead of calling them
        // directly. Nothing in the test installs them, so they must already be in place when it
        // starts.
        const ESocialEvents::Operations &ops = ESocialEvents::operations();
        // The entries are checked before use, so a missing one is reported as a failed test and is
        // not called.
        QVERIFY(ops.ValidaS2220 && ops.MontaXMLS2220 && ops.SalvaXMLS2220);
        QCOMPARE(ops.ValidaS2220(AsoId), QString());
        QCOMPARE(ops.MontaXMLS2220(AsoId), document(BaseLines));
        QVERIFY(ops.SalvaXMLS2220(AsoId));
        QCOMPARE(valueOf(QStringLiteral("SELECT status_esocial FROM ASO WHERE id = ?"), {AsoId}).toString(),
                 QStringLiteral("Gerado"));
    }

    // The schema check itself: it refuses what the service would refuse.
    void schemaCheckRefusesBrokenEvents_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("requireSignature");
        // The search text takes in the line end as well, so the entire line disappears and no
        // blank one is left behind.
        QTest::newRow("no exam date") << QStringLiteral("        <dtAso>2026-12-10</dtAso>\r\n") << QString() << false;
        QTest::newRow("cpf of ten digits") << QStringLiteral("<cpfTrab>11144477735<") << QStringLiteral("<cpfTrab>1114447773<")
                                           << false;
        QTest::newRow("an unknown registration type") << QStringLiteral("<tpInsc>1<") << QStringLiteral("<tpInsc>3<")
                                                       << false;
        QTest::newRow("a required element missing")
            << QStringLiteral("      <tpExameOcup>1</tpExameOcup>\r\n") << QString() << false;
        // A bare ampersand breaks the XML itself, so here the document fails on parsing, before
        // any rule of the schema comes into play.
        QTest::newRow("not well formed") << QStringLiteral("DRA. ANA LIMA") << QStringLiteral("DRA. ANA & LIMA") << false;
        // Leaves the document as built, which is valid where the signature is optional, so the
        // only cause for a message is the demand for one.
        QTest::newRow("unsigned where a signature is required") << QString() << QString() << true;
    }
    void schemaCheckRefusesBrokenEvents()
    {
        TALVORA_REQUIRE_SCHEMAS();
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, requireSignature);
        QString xml = MontaXMLS2220(AsoId);
        // The built event has to pass first. Otherwise the messages expected at the end could come
        // from a fault that was there before the edit, and the rows would prove nothing.
        QVERIFY(XsdCheck::validate(Schema2220, xml).isEmpty());
        if (!from.isEmpty()) {
            // An edit that finds nothing would leave a valid document, and one with two matches
            // would break more than the row names.
            QCOMPARE(xml.count(from), 1);
            xml.replace(from, to);
        }
        const QStringList messages = XsdCheck::validate(
            Schema2220, xml, requireSignature ? XsdCheck::Signature::Required : XsdCheck::Signature::Optional);
        // Asks for some message without comparing its text, since the wording belongs to the
        // schema validator.
        QVERIFY(!messages.isEmpty());
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the output of moc
// has to be included here, after the declaration; without it the program would not link.
TALVORA_TEST_MAIN(TestS2220)
#include "tst_s2220.moc"
