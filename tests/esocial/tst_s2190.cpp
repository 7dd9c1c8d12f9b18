/*
 * Checks the validator, the builder and the saver of the eSocial preliminary admission event on a
 * stored employee and the employing company. An empty text from ValidaS2190 means nothing is
 * pending; otherwise MontaXMLS2190 returns the same items behind ERRO: and SalvaXMLS2190 returns
 * false. Expected documents are BaseLines with fragments replaced, and the fixture's helpers
 * receive the three procedures bundled by s2190. Many cases turn on the contract block
 * infoRegCTPS, which depends on both the admission date and the category. The saving tests look at
 * Registro_Preliminar, where generating again reuses the row of the employee and company pair.
 */
#include "common/esocialevents.h"
#include "esocial/s2190.h"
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

constexpr int Employee = EmployeeCode;
constexpr int Company = CompanyCode;
const QString Schema2190 = QStringLiteral("evtAdmPrelim.xsd");

// A client company with a CNPJ and its employee admitted in 2026 in category 101 (a work card required),
// on an indefinite contract.
void seedEmployee()
{
    seedCompany(QStringLiteral("CONSTRUTORA SERRA AZUL LTDA"));
    // The CPF and the registration seen in BaseLines are not among these values; they come from
    // the shared fixture. The admission on 2 March 2026 is after the cut-off day, and with
    // category 101 it puts the contract block into the document, so a test of its absence has to
    // change one of the two.
    insertEmployee({{QStringLiteral("nome"), QStringLiteral("MARIA DE SOUZA")},
                    {QStringLiteral("data_nasc"), QDate(1990, 5, 20)},
                    {QStringLiteral("Adimissao"), QDate(2026, 3, 2)},
                    {QStringLiteral("Categoria_eSocial"), 101},
                    {QStringLiteral("cbo_cargo"), QStringLiteral("784205")},
                    {QStringLiteral("vr_sal_fx"), 2500.5},
                    {QStringLiteral("und_sal_fixo"), 5},
                    {QStringLiteral("tp_contr"), 1}});
}

// The document for the employee as seeded, built at 2026-12-17 10:30:00. The Id closes with the
// employee code in five digits, 00003, after the employer's type, its number filled to 14 digits
// and the time. The stored salary of 2500.5 appears with two decimals. The edits in the tests
// search for fragments of these lines, so the two must be changed together.
const QStringList BaseLines{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtAdmPrelim/v_S_01_03_00\">"),
    QStringLiteral("  <evtAdmPrelim Id=\"ID11234567800000020261217103000" "00003\">"),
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
    QStringLiteral("    <infoRegPrelim>"),
    QStringLiteral("      <cpfTrab>11144477735</cpfTrab>"),
    QStringLiteral("      <dtNascto>1990-05-20</dtNascto>"),
    QStringLiteral("      <dtAdm>2026-03-02</dtAdm>"),
    QStringLiteral("      <matricula>MAT-0003</matricula>"),
    QStringLiteral("      <codCateg>101</codCateg>"),
    QStringLiteral("      <infoRegCTPS>"),
    QStringLiteral("        <CBOCargo>784205</CBOCargo>"),
    QStringLiteral("        <vrSalFx>2500.50</vrSalFx>"),
    QStringLiteral("        <undSalFixo>5</undSalFixo>"),
    QStringLiteral("        <tpContr>1</tpContr>"),
    QStringLiteral("      </infoRegCTPS>"),
    QStringLiteral("    </infoRegPrelim>"),
    QStringLiteral("  </evtAdmPrelim>"),
    QStringLiteral("</eSocial>"),
};

// The whole contract block as BaseLines writes it, indentation and line ends included. An edit
// that pairs it with an empty text removes the block, so it must follow any change to those six
// lines.
const QString CtpsBlock = QStringLiteral("      <infoRegCTPS>\r\n        <CBOCargo>784205</CBOCargo>\r\n"
                                         "        <vrSalFx>2500.50</vrSalFx>\r\n        <undSalFixo>5</undSalFixo>\r\n"
                                         "        <tpContr>1</tpContr>\r\n      </infoRegCTPS>\r\n");

// Writes the given columns to the row of Employee in one company; the code alone would not do, as
// the same code can exist in two companies. The map must not be empty: the statement would have
// nothing after SET, so callers with optional values test for that first. Column names go into the
// statement as they are, while values are bound.
void setEmployee(const QVariantMap &values, int company = Company)
{
    QStringList sets;
    QVariantList params;
    // Names and values are appended in the same turn, so placeholders and parameters stay in step
    // whatever the order of the keys. Adimissao and tp_contr give two assignments and two values,
    // followed by the code and the company for WHERE.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    Database::run(QStringLiteral("UPDATE Cadastro_Funcionario SET %1 WHERE Cod_Func = ? AND Empresa = ?")
                      .arg(sets.join(QStringLiteral(", "))),
                  params + QVariantList{Employee, company});
}

int rowCount()
{
    return valueOf(QStringLiteral("SELECT COUNT(*) FROM Registro_Preliminar")).toInt();
}

// Rows are read by position: 3 is data_cadastro, 4 the document, 5 the key, 6 the status, 7
// data_geracao_esocial, and 8 to 12 what sending and its reply fill in. The null check and
// compareProcessedKept below rely on 8 as the start of that last group.
const QString TrackingColumns = QStringLiteral(
    "id, funcionario_codigo, empresa_codigo, data_cadastro, xml_enviado, id_evento_esocial, status_esocial, "
    "data_geracao_esocial, protocolo_esocial, nr_recibo, xml_retorno, data_envio_esocial, data_processamento_esocial");

// Every column of a register row, in the order of TrackingColumns.
QVariantList registerRow(int id)
{
    return rowValues(QStringLiteral("SELECT %1 FROM Registro_Preliminar WHERE id = ?").arg(TrackingColumns), {id});
}

// Bundles the three procedures for one pair of codes. The lambdas copy the codes, since they are
// called after this function has returned, when references to its parameters would no longer be
// valid.
EventProcedures s2190(int employee, int company)
{
    return {[=] { return ValidaS2190(employee, company); }, [=] { return MontaXMLS2190(employee, company); },
            [=] { return SalvaXMLS2190(employee, company); }};
}

} // namespace

class TestS2190 : public QObject
{
    Q_OBJECT

private slots:
    // Global data: the rows of a test's own table are repeated for each engine added here.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs before each row of each test. The clock has to be back at its start, because BaseLines
    // has that time in its Id, and tests below leave it at 11:00 or in 2027.
    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        seedEmployee();
    }

    void wholeDocument()
    {
        // An empty answer is the sign of a complete employee. Null and empty texts compare equal
        // as QString, so QString() fits both.
        QCOMPARE(ValidaS2190(Employee, Company), QString());
        const QString xml = MontaXMLS2190(Employee, Company);
        compareDocuments(xml, document(BaseLines));
        TALVORA_VERIFY_SCHEMA(Schema2190, xml);
    }

    // The work-card block across the cut-off day and the category list, the end of a fixed-term contract,
    // amounts and the employer's identification.
    void variants_data()
    {
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<QVariantMap>("company");
        QTest::addColumn<bool>("production");
        QTest::addColumn<QStringList>("edits");  // (fragment of the whole document, what replaces it) pairs
        const QString adm = QStringLiteral("<dtAdm>2026-03-02</dtAdm>");
        const QString categ = QStringLiteral("<codCateg>101</codCateg>");
        const QString contract = QStringLiteral("        <tpContr>1</tpContr>\r\n");
        // 2 January 2026 is the first admission day that brings the contract block; the next row,
        // one day earlier, has the same contract data stored and loses the block. The pair fixes
        // the comparison at its edge.
        QTest::newRow("admitted on 2 January 2026")
            << QVariantMap{{QStringLiteral("Adimissao"), QDate(2026, 1, 2)}} << QVariantMap() << false
            << QStringList{adm, QStringLiteral("<dtAdm>2026-01-02</dtAdm>")};
        QTest::newRow("admitted on 1 January 2026")
            << QVariantMap{{QStringLiteral("Adimissao"), QDate(2026, 1, 1)}} << QVariantMap() << false
            << QStringList{adm, QStringLiteral("<dtAdm>2026-01-01</dtAdm>"), CtpsBlock, QString()};
        QTest::newRow("admitted at the turn of the year")
            << QVariantMap{{QStringLiteral("Adimissao"), QDate(2025, 12, 31)}} << QVariantMap() << false
            << QStringList{adm, QStringLiteral("<dtAdm>2025-12-31</dtAdm>"), CtpsBlock, QString()};
        QTest::newRow("category 199")
            << QVariantMap{{QStringLiteral("Categoria_eSocial"), 199}} << QVariantMap() << false
            << QStringList{categ, QStringLiteral("<codCateg>199</codCateg>")};
        // Category 312 has the block like 101 and 199, while 305 in the next row goes without it
        // even in 2027: the category counts as well as the date.
        QTest::newRow("public agent 312")
            << QVariantMap{{QStringLiteral("Categoria_eSocial"), 312}} << QVariantMap() << false
            << QStringList{categ, QStringLiteral("<codCateg>312</codCateg>")};
        QTest::newRow("category 305 in 2027")
            << QVariantMap{{QStringLiteral("Categoria_eSocial"), 305}, {QStringLiteral("Adimissao"), QDate(2027, 2, 1)}}
            << QVariantMap() << false
            << QStringList{categ, QStringLiteral("<codCateg>305</codCateg>"), adm,
                           QStringLiteral("<dtAdm>2027-02-01</dtAdm>"), CtpsBlock, QString()};
        // With no block to write, the four contract columns may be null: the validator asks for
        // nothing and the document is still valid.
        QTest::newRow("category 701 in 2027 without contract data")
            << QVariantMap{{QStringLiteral("Categoria_eSocial"), 701}, {QStringLiteral("Adimissao"), QDate(2027, 2, 1)},
                           {QStringLiteral("cbo_cargo"), QVariant()}, {QStringLiteral("vr_sal_fx"), QVariant()},
                           {QStringLiteral("und_sal_fixo"), QVariant()}, {QStringLiteral("tp_contr"), QVariant()}}
            << QVariantMap() << false
            << QStringList{categ, QStringLiteral("<codCateg>701</codCateg>"), adm,
                           QStringLiteral("<dtAdm>2027-02-01</dtAdm>"), CtpsBlock, QString()};
        QTest::newRow("fixed term with its end")
            << QVariantMap{{QStringLiteral("tp_contr"), 2}, {QStringLiteral("dt_term_contr"), QDate(2027, 3, 1)}}
            << QVariantMap() << false
            << QStringList{contract, QStringLiteral("        <tpContr>2</tpContr>\r\n        <dtTerm>2027-03-01</dtTerm>\r\n")};
        // An end date left behind on a contract of type 1 is not written: the empty list of edits
        // expects BaseLines unchanged.
        QTest::newRow("indefinite term with an end stored")
            << QVariantMap{{QStringLiteral("dt_term_contr"), QDate(2027, 3, 1)}} << QVariantMap() << false << QStringList();
        QTest::newRow("whole salary") << QVariantMap{{QStringLiteral("vr_sal_fx"), 2500}} << QVariantMap() << false
                                      << QStringList{QStringLiteral("2500.50"), QStringLiteral("2500.00")};
        // A third decimal is rounded and not cut: 1234.567 becomes 1234.57, where cutting would
        // give 1234.56.
        QTest::newRow("salary in cents") << QVariantMap{{QStringLiteral("vr_sal_fx"), 1234.567}} << QVariantMap() << false
                                         << QStringList{QStringLiteral("2500.50"), QStringLiteral("1234.57")};
        // Unlike in the employer event, no other element here depends on the employer's type, so
        // only the Id, tpInsc and nrInsc change.
        QTest::newRow("cpf employer")
            << QVariantMap() << QVariantMap{{QStringLiteral("CGC_CPF"), QStringLiteral("529.982.247-25")}} << false
            << QStringList{QStringLiteral("ID112345678000000"), QStringLiteral("ID252998224725000"),
                           QStringLiteral("<tpInsc>1<"), QStringLiteral("<tpInsc>2<"),
                           QStringLiteral("<nrInsc>12345678<"), QStringLiteral("<nrInsc>52998224725<")};
        QTest::newRow("production") << QVariantMap() << QVariantMap() << true
                                    << QStringList{QStringLiteral("<tpAmb>2<"), QStringLiteral("<tpAmb>1<")};
    }
    void variants()
    {
        QFETCH(QVariantMap, employee);
        QFETCH(QVariantMap, company);
        QFETCH(bool, production);
        QFETCH(QStringList, edits);
        // setEmployee cannot take an empty map, and the rows that change only the company or the
        // environment pass one.
        if (!employee.isEmpty())
            setEmployee(employee);
        if (!company.isEmpty())
            updateRow(QStringLiteral("Cadastro"), QStringLiteral("Codigo"), Company, company);
        if (production)
            setProduction();
        QString expected = document(BaseLines);
        applyEdits(expected, edits);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ValidaS2190(Employee, Company), QString());
        const QString xml = MontaXMLS2190(Employee, Company);
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2190, xml);
    }

    void hostileTexts()
    {
        setEmployee({{QStringLiteral("Matricula_eSocial"), QStringLiteral("A&B<C>\"D'E")}});
        insertRow(QStringLiteral("Config_eSocial"), {{QStringLiteral("ver_proc"), QStringLiteral("v1&<2>'\"")}});
        QCOMPARE(ValidaS2190(Employee, Company), QString());
        const QString xml = MontaXMLS2190(Employee, Company);
        QString expected = document(BaseLines);
        // Both stored texts hold the five characters that XML reserves. They must come out as
        // entities in the document, while the validator finds nothing to report in them.
        applyEdits(expected, {QStringLiteral("<verProc>1.0.0<"), QStringLiteral("<verProc>v1&amp;&lt;2&gt;&apos;&quot;<"),
                              QStringLiteral("<matricula>MAT-0003<"),
                              QStringLiteral("<matricula>A&amp;B&lt;C&gt;&quot;D&apos;E<")});
        compareDocuments(xml, expected);
        TALVORA_VERIFY_SCHEMA(Schema2190, xml);
    }

    void cpfOfPunctuationOnly()
    {
        // Present, but without a digit the event would carry an empty number: refused, naming the field.
        setEmployee({{QStringLiteral("CPF"), QStringLiteral("...-")}});
        QCOMPARE(ValidaS2190(Employee, Company), QStringLiteral("CPF invalido: (vazio);"));
        QCOMPARE(MontaXMLS2190(Employee, Company), QStringLiteral("ERRO: CPF invalido: (vazio);"));
    }

    void pendingItems_data()
    {
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<QString>("expected");
        // Items are joined in a fixed order and each ends in a semicolon, the last one too, so the
        // order of the expected text matters.
        const QString ctpsItems = QStringLiteral("CBO do cargo nao preenchido;Salario fixo nao preenchido;"
                                                 "Unidade do salario fixo nao preenchida;Tipo de contrato nao preenchido;");
        // Of the four contract values the CBO is blank and not null: a text of blanks counts as
        // not filled.
        const QVariantMap noContract{{QStringLiteral("cbo_cargo"), QStringLiteral("  ")}, {QStringLiteral("vr_sal_fx"), QVariant()},
                                     {QStringLiteral("und_sal_fixo"), QVariant()}, {QStringLiteral("tp_contr"), QVariant()}};
        const QString endItem = QStringLiteral("Data de termino do contrato nao preenchida (obrigatoria para contrato por "
                                               "prazo determinado);");
        QTest::newRow("complete") << QVariantMap() << QString();
        // The blank CPF is reported as not filled, unlike one made of punctuation, which is
        // reported as invalid.
        QTest::newRow("the five items")
            << QVariantMap{{QStringLiteral("CPF"), QStringLiteral("   ")}, {QStringLiteral("data_nasc"), QVariant()},
                           {QStringLiteral("Adimissao"), QVariant()}, {QStringLiteral("Matricula_eSocial"), QVariant()},
                           {QStringLiteral("Categoria_eSocial"), QVariant()}}
            << QStringLiteral("CPF nao preenchido;Data de nascimento nao preenchida;Data de admissao nao preenchida;"
                              "Matricula eSocial nao preenchida;Categoria eSocial nao preenchida;");
        QVariantMap onCutOff = noContract;
        onCutOff.insert(QStringLiteral("Adimissao"), QDate(2026, 1, 2));
        QTest::newRow("contract data from the cut-off day") << onCutOff << ctpsItems;
        QVariantMap before = noContract;
        before.insert(QStringLiteral("Adimissao"), QDate(2026, 1, 1));
        QTest::newRow("no contract data before the cut-off day") << before << QString();
        QVariantMap otherCategory = noContract;
        otherCategory.insert(QStringLiteral("Categoria_eSocial"), 308);
        QTest::newRow("no contract data for category 308") << otherCategory << QString();
        // The four contract values are missing here too, but they are asked for only once both the
        // category and the admission are known; the row after this one shows the same for the
        // date.
        QVariantMap noCategory = noContract;
        noCategory.insert(QStringLiteral("Categoria_eSocial"), QVariant());
        QTest::newRow("no contract data without a category")
            << noCategory << QStringLiteral("Categoria eSocial nao preenchida;");
        QVariantMap noAdmission = noContract;
        noAdmission.insert(QStringLiteral("Adimissao"), QVariant());
        QTest::newRow("no contract data without an admission")
            << noAdmission << QStringLiteral("Data de admissao nao preenchida;");
        QTest::newRow("fixed term without its end") << QVariantMap{{QStringLiteral("tp_contr"), 2}} << endItem;
        // Zero is a value and null is not, so a check that compared the amount with 0 would report
        // a filled salary as missing.
        QTest::newRow("zero salary is filled") << QVariantMap{{QStringLiteral("vr_sal_fx"), 0}} << QString();
        // The end of a fixed term is part of the contract block, so before the cut-off day its
        // absence is not pending.
        QTest::newRow("fixed term without its end before the cut-off day")
            << QVariantMap{{QStringLiteral("tp_contr"), 2}, {QStringLiteral("Adimissao"), QDate(2025, 6, 1)}} << QString();
    }
    void pendingItems()
    {
        QFETCH(QVariantMap, employee);
        QFETCH(QString, expected);
        if (!employee.isEmpty())
            setEmployee(employee);
        QCOMPARE(ValidaS2190(Employee, Company), expected);
        // A pending employee must be stopped by all three procedures and leave no row. A complete
        // one must also build into a valid document, which shows that the validator did not pass
        // over something the schema refuses.
        if (!expected.isEmpty()) {
            QCOMPARE(MontaXMLS2190(Employee, Company), QStringLiteral("ERRO: ") + expected);
            QVERIFY(!SalvaXMLS2190(Employee, Company));
            QCOMPARE(rowCount(), 0);
        } else {
            TALVORA_VERIFY_SCHEMA(Schema2190, MontaXMLS2190(Employee, Company));
        }
    }

    // The occupation code and the employer's and worker's numbers, valid and not, at their edges: a valid one
    // is written and the event validates; one the schema would refuse is a pending item, and no register row
    // is added.
    void constrainedValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("item");
        QTest::newRow("CBO of six digits") << "cbo_cargo" << "225125" << "225125" << QString();
        // The blank is trimmed before the check and before writing, so seven stored characters
        // give 225125. Two rows down, a blank and 12345 fill six characters but leave five digits,
        // and are refused.
        QTest::newRow("CBO after a blank") << "cbo_cargo" << " 225125" << "225125" << QString();
        QTest::newRow("CBO with a letter") << "cbo_cargo" << "12345A" << QString()
                                           << QStringLiteral("CBO do cargo invalido: 12345A;");
        QTest::newRow("CBO of five digits after a blank") << "cbo_cargo" << " 12345" << QString()
                                                          << QStringLiteral("CBO do cargo invalido: 12345;");
        QTest::newRow("CBO of five digits") << "cbo_cargo" << "78420" << QString()
                                            << QStringLiteral("CBO do cargo invalido: 78420;");
        QTest::newRow("CPF short of a digit") << "CPF" << "111.444.777-3" << QString()
                                              << QStringLiteral("CPF invalido: 1114447773;");
    }

    void constrainedValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(QString, item);
        // Only the seven-character text with the leading blank meets this condition, as the other
        // CBO texts have six characters or fewer. PostgreSQL refuses to store it, so there would
        // be nothing to validate or build.
        if (stored.size() > 6 && column == QLatin1String("cbo_cargo") && Database::engine() == Engine::PostgreSQL)
            QSKIP("the column is narrower than the text on this engine, which refuses it");
        setEmployee({{column, stored}});
        // The lambda tells the shared check whether the register is still empty, which the three
        // procedures alone could not show.
        verifyConstrainedValue(s2190(Employee, Company), Schema2190, QStringLiteral("evtAdmPrelim"),
                               QStringLiteral("infoRegPrelim/infoRegCTPS/CBOCargo"), written, item,
                               [] { return rowCount() == 0; });
    }

    // Stored texts as the operator leaves them, through the event: each element carries the text as its schema
    // type takes it, and the event validates; a text that leaves nothing is not filled.
    void storedTexts_data()
    {
        // The registration and the CBO have no default, unlike the classification in the employer
        // event: when a stored text leaves nothing, the expected result is the pending item.
        addStoredTextRows(QStringLiteral("evtAdmPrelim"),
                          {versionElement(),
                           {"infoRegPrelim/matricula", {employeeText("Matricula_eSocial")}, "MAT 0003", true, true,
                            "Matricula eSocial nao preenchida;"},
                           {"infoRegPrelim/infoRegCTPS/CBOCargo", {employeeText("cbo_cargo")}, "784205", true, false,
                            "CBO do cargo nao preenchido;"}});
    }

    void storedTexts() { verifyStoredText(s2190(Employee, Company), Schema2190); }

    // Each text the event carries, at its element's limit and one character over; the register keeps no row.
    void longTexts_data()
    {
        addLengthColumns();
        QTest::newRow("registration")
            << "infoRegPrelim/matricula" << false
            << StoredText{QStringLiteral("Cadastro_Funcionario"), QStringLiteral("Cod_Func"), Employee,
                          QStringLiteral("Matricula_eSocial")}
            << "Matricula eSocial com mais de %1 caracteres;";
        addVersionRow(QStringLiteral("Versao do processo (verProc) da configuracao do eSocial com mais de %1 caracteres;"));
    }

    void longTexts()
    {
        verifyLengthLimitOfRow(s2190(Employee, Company), Schema2190, QStringLiteral("evtAdmPrelim"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rowCount(), 0);
    }

    void notFound_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("company");
        QTest::newRow("no such code") << 44 << Company;
        // Employee 3 exists, but in company 5. Asked for in company 6 it must not be found, which
        // shows that the search uses both codes.
        QTest::newRow("the code in another company") << Employee << 6;
    }
    void notFound()
    {
        QFETCH(int, employee);
        QFETCH(int, company);
        verifyNotFound(s2190(employee, company), QStringLiteral("Funcionario nao encontrado."));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rowCount(), 0);
    }

    void failedRead()
    {
        Database::run(QStringLiteral("DROP TABLE Cadastro_Funcionario"));
        // The validator already fails on the missing table, so its own lead is expected here and
        // not the builder's Erro ao montar XML.
        verifyFailedValidation(s2190(Employee, Company), QStringLiteral("Erro ao validar dados do funcionario: "));
    }

    void companyNotRegistered()
    {
        // The validator does not look at the company; the build stops on it and nothing is stored.
        Database::run(QStringLiteral("DELETE FROM Cadastro"));
        QCOMPARE(ValidaS2190(Employee, Company), QString());
        // After the builder's lead comes the error raised on reading a company row that is not
        // there, so this refusal does not come from the list of pending items.
        QCOMPARE(MontaXMLS2190(Employee, Company), QStringLiteral("ERRO: Erro ao montar XML: Não há registro atual."));
        QVERIFY(!SalvaXMLS2190(Employee, Company));
        QCOMPARE(rowCount(), 0);
    }

    void firstGenerationAddsTheRow()
    {
        QVERIFY(SalvaXMLS2190(Employee, Company));
        QCOMPARE(rowCount(), 1);
        const int id = valueOf(QStringLiteral("SELECT id FROM Registro_Preliminar")).toInt();
        const QVariantList row = registerRow(id);
        const QDateTime now = seamsMoment();
        QCOMPARE(row.at(1).toInt(), Employee);
        QCOMPARE(row.at(2).toInt(), Company);
        QCOMPARE(row.at(3).toDateTime(), now);
        QCOMPARE(row.at(4).toString(), document(BaseLines));
        // The key has the codes without filling, employee before company, and then the time; the
        // Id inside the document closes with the employee's code in five digits.
        QCOMPARE(row.at(5).toString(), QStringLiteral("ADMPRELIM_3_5_20261217103000"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(7).toDateTime(), now);
        for (int i = 8; i < 13; ++i)
            QVERIFY(row.at(i).isNull());
    }

    void generatingAgainKeepsTheRow()
    {
        QVERIFY(SalvaXMLS2190(Employee, Company));
        const int id = valueOf(QStringLiteral("SELECT id FROM Registro_Preliminar")).toInt();
        const QDateTime sent(QDate(2026, 12, 18), QTime(8, 0, 0));
        const QDateTime processed(QDate(2026, 12, 18), QTime(8, 5, 0));
        markProcessed(QStringLiteral("Registro_Preliminar"), id, sent, processed);

        const QDateTime later(QDate(2027, 1, 4), QTime(16, 2, 9));
        Clock::setFixed(later);
        // The registration changes between the two saves, so the stored document can match only if
        // it was built again from the current row.
        setEmployee({{QStringLiteral("Matricula_eSocial"), QStringLiteral("MAT-0099")}});
        QVERIFY(SalvaXMLS2190(Employee, Company));

        QCOMPARE(rowCount(), 1);
        const QVariantList row = registerRow(id);
        QCOMPARE(row.at(0).toInt(), id);
        // data_cadastro belongs to the first generation and stays, while data_geracao_esocial,
        // checked below, follows the moved clock.
        QCOMPARE(row.at(3).toDateTime(), seamsMoment());
        QString expected = document(BaseLines);
        applyEdits(expected, {QStringLiteral("20261217103000"), QStringLiteral("20270104160209"),
                              QStringLiteral("MAT-0003"), QStringLiteral("MAT-0099")});
        QCOMPARE(row.at(4).toString(), expected);
        QCOMPARE(row.at(5).toString(), QStringLiteral("ADMPRELIM_3_5_20270104160209"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.at(7).toDateTime(), later);
        compareProcessedKept(row, 8, sent, processed);
    }

    void sameCodeInTwoCompanies()
    {
        insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 6},
                                               {QStringLiteral("CGC_CPF"), QStringLiteral("98.765.432/0001-10")}});
        // Admitted in 2024, this employee needs no contract block, so the contract columns can
        // stay unfilled although the category is 101.
        insertRow(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), Employee},
                                                           {QStringLiteral("Empresa"), 6},
                                                           {QStringLiteral("CPF"), QStringLiteral("529.982.247-25")},
                                                           {QStringLiteral("data_nasc"), QDate(1985, 1, 9)},
                                                           {QStringLiteral("Adimissao"), QDate(2024, 7, 1)},
                                                           {QStringLiteral("Matricula_eSocial"), QStringLiteral("B-7")},
                                                           {QStringLiteral("Categoria_eSocial"), 101}});
        QVERIFY(SalvaXMLS2190(Employee, Company));
        const QVariantList first = registerRow(valueOf(QStringLiteral("SELECT id FROM Registro_Preliminar")).toInt());
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(11, 0, 0)));
        QVERIFY(SalvaXMLS2190(Employee, 6));
        // The call before this one adds the row for company 6 and this one must reuse it, so the
        // count stays at 2 and the row of company 5 is unchanged in all its columns.
        QVERIFY(SalvaXMLS2190(Employee, 6));

        QCOMPARE(rowCount(), 2);
        QCOMPARE(registerRow(first.at(0).toInt()), first);
        const QVariant other = valueOf(QStringLiteral("SELECT xml_enviado FROM Registro_Preliminar WHERE funcionario_codigo = ? "
                                                      "AND empresa_codigo = ?"),
                                       {Employee, 6});
        QVERIFY(other.toString().contains(QStringLiteral("<nrInsc>98765432</nrInsc>")));
        QVERIFY(other.toString().contains(QStringLiteral("<cpfTrab>52998224725</cpfTrab>")));
        TALVORA_VERIFY_SCHEMA(Schema2190, other.toString());
    }

    void olderDatabaseWithDuplicates()
    {
        // An older database may hold several rows of one pair: the one with the lowest id is written.
        for (int id : {9, 4, 12})
            insertRow(QStringLiteral("Registro_Preliminar"), {{QStringLiteral("id"), id},
                                                              {QStringLiteral("funcionario_codigo"), Employee},
                                                              {QStringLiteral("empresa_codigo"), Company},
                                                              {QStringLiteral("status_esocial"), QStringLiteral("Erro")}});
        QVERIFY(SalvaXMLS2190(Employee, Company));
        QCOMPARE(rowCount(), 3);
        // The seeded rows all hold Erro, so the one now marked Gerado is the row the saver chose:
        // 4, the lowest id though the second inserted.
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM Registro_Preliminar WHERE status_esocial = 'Gerado'")),
                 QList<int>{4});
    }

    void refusedWriteStoresNothing()
    {
        // The row is added and then written in one transaction: when the write fails, the new row goes too.
        makeUpdateFail(QStringLiteral("Registro_Preliminar"));
        QVERIFY(!SalvaXMLS2190(Employee, Company));
        QCOMPARE(rowCount(), 0);
    }

    void installedForTheCompanyWindow()
    {
        const ESocialEvents::Operations &ops = ESocialEvents::operations();
        QVERIFY(ops.ValidaS2190 && ops.SalvaXMLS2190);
        QCOMPARE(ops.ValidaS2190(Employee, Company), QString());
        QCOMPARE(ops.ValidaS2190(Employee, 6), QStringLiteral("Funcionario nao encontrado."));
        QVERIFY(ops.SalvaXMLS2190(Employee, Company));
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Registro_Preliminar WHERE funcionario_codigo = ? AND "
                                                 "empresa_codigo = ? AND status_esocial = 'Gerado'"),
                                  {Employee, Company}),
                 QList<int>{1});
    }
};

// The macro stands in for a main function, and the moc include after it supplies the meta-object
// of a class declared in a .cpp file.
TALVORA_TEST_MAIN(TestS2190)
#include "tst_s2190.moc"
