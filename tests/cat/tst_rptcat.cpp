// The printed CAT: the labels it fills from the clinic, the company, the employee and the window's controls,
// the refusals and the logo cases of "Imprimir CAT", and one whole CAT read back from its PDF.

#include "cat/rptcat.h"
#include "catfixture.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/values.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"
#include "support/letterheadfixture.h"
#include "support/logofile.h"
#include "support/pdfpages.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;
using namespace cattest;

using Modo = FormularioCadastro::Modo;
using Rotulos = QMap<QString, QString>;
// Lets QTest::addColumn and QFETCH carry the mode in a QVariant. The macro specialises a Qt
// template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(FormularioCadastro::Modo)

namespace {

// Two digits, so that the six-digit form on the printed CAT, 000042, shows its leading zeros.
constexpr int Acidente = 42;
// Has seconds on purpose of the format check: 10:05:30 is printed as 10:05.
const QDateTime Agora(QDate(2026, 12, 17), QTime(10, 5, 30));
const QString Atencao = QStringLiteral("Atencao!");

// The code-table items the fixture CAT names, when the starting database does not bring them.
void codigoESocial(const char *tabela, const QString &codigo, const QString &descricao)
{
    // A table name cannot be a bound value, so it is put into the SQL text, while the code is
    // bound.
    const QString t = QString::fromLatin1(tabela);
    // Inserts only when the code is absent, since the starting database may already hold it with a
    // description of its own. For that reason the tests read the description back and do not
    // expect the one given here.
    if (TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codigo = ?").arg(t), {codigo}).value(0) == 0)
        Fixture::insertRow(t, {{QStringLiteral("codigo"), codigo}, {QStringLiteral("descricao"), descricao}});
}

QString descricaoESocial(const char *tabela, const QString &codigo)
{
    // Gives the description the database really holds, or an empty text when the code has no row.
    QSqlQuery q = Database::run(QStringLiteral("SELECT descricao FROM %1 WHERE codigo = ?").arg(QString::fromLatin1(tabela)),
                                {codigo});
    return Database::next(q) ? Values::text(Database::readValue(q, 0)) : QString();
}

// Company 1 and its employee 1 as the CAT names them, with every column the print reads.
void seed(const QVariantMap &funcionario = {})
{
    // The clinic's row comes with the starting database, so it is updated, not inserted. There is
    // no WHERE, and an empty table would be left empty without an error, so createStartingDatabase
    // has to run first.
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Razao_Social = 'CLINICA BOA SAUDE LTDA', "
                                 "Nome_Fantasia = 'BOA SAUDE', CGC_CPF = '11.222.333/0001-81', Telefone = '(19) 3232-1000', "
                                 "Celular = '(19) 99999-0000', Email = 'contato@boasaude.com.br', Endereco = 'RUA A, 10', "
                                 "cidade = 'CAMPINAS', UF = 'SP'"));
    // The company the accident belongs to, stored apart from the clinic above. Its name, street
    // and CNPJ come from the fixture, which is why the tests expect "ALFA LTDA", "RUA 1" and
    // companyCnpj(1).
    Fixture::addCompany(1, QStringLiteral("ALFA"),
                        {{QStringLiteral("Cep"), QStringLiteral("13010-000")},
                         {QStringLiteral("Telefone"), QStringLiteral("(19) 3000-0001")},
                         {QStringLiteral("Bairro"), QStringLiteral("CENTRO")},
                         {QStringLiteral("UF"), QStringLiteral("SP")},
                         {QStringLiteral("cidade"), QStringLiteral("CAMPINAS")}});
    QVariantMap empregado{{QStringLiteral("Mae"), QStringLiteral("MARIA SOUZA")},
                          {QStringLiteral("data_nasc"), QDate(1990, 3, 15)},
                          {QStringLiteral("Valor_Salario"), 1500.0},
                          {QStringLiteral("Ctps_Numero"), QStringLiteral("12345")},
                          {QStringLiteral("Ctps_Serie"), QStringLiteral("001")},
                          {QStringLiteral("Ctps_Uf"), QStringLiteral("SP")},
                          {QStringLiteral("rg"), QStringLiteral("12.345.678-9")},
                          {QStringLiteral("Pis_Pasep"), QStringLiteral("123.45678.90-1")},
                          {QStringLiteral("Cep"), QStringLiteral("13020-000")},
                          {QStringLiteral("Endereco"), QStringLiteral("RUA B, 20")},
                          {QStringLiteral("Bairro"), QStringLiteral("BOSQUE")},
                          {QStringLiteral("UF"), QStringLiteral("SP")},
                          {QStringLiteral("cidade"), QStringLiteral("VALINHOS")},
                          {QStringLiteral("Telefone"), QStringLiteral("(19) 3000-0002")},
                          {QStringLiteral("Celular"), QStringLiteral("(19) 98888-0002")},
                          {QStringLiteral("Cargo"), QStringLiteral("SOLDADOR")}};
    // Inserting a map replaces the keys that already exist, so a row can override one column, even
    // with Null, and keep the others. This must come after the defaults and before the employee is
    // stored.
    empregado.insert(funcionario);
    Fixture::addEmployee(1, 1, QStringLiteral("ANA SOUZA"), empregado);
    // The codes are the ones completa() names. Without these rows the three code-table lists might
    // have no matching item, and their labels would print empty.
    codigoESocial("ESocial_Tabela13_PartesCorpo", QStringLiteral("753030000"), QStringLiteral("Braco"));
    codigoESocial("ESocial_Tabela14_AgentesCausadores", QStringLiteral("302010200"), QStringLiteral("Escada"));
    codigoESocial("ESocial_Tabela16_SituacaoGeradora", QStringLiteral("200004300"), QStringLiteral("Queda"));
    // Holds few columns because the printed accident data comes from the screen structure passed
    // in. The row is needed by the print command, which refuses an id that has no row.
    Fixture::insertRow(QStringLiteral("Acidente_Trabalho"),
                       {{QStringLiteral("id"), Acidente},
                        {QStringLiteral("empresa_codigo"), 1},
                        {QStringLiteral("funcionario_codigo"), 1},
                        {QStringLiteral("dt_acid"), QDate(2026, 12, 10)},
                        {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
}

void setLogo(const QVariant &path)
{
    // Changes the setting in whatever rows Utilitarios has. A Null path stands for a clinic that
    // set no logo.
    Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {path});
}

QString preenchido(const QString &label, const QVariant &id = Acidente, const TelaCAT &tela = completa())
{
    // Builds a new report for each label, so that nothing filled by an earlier call can show up in
    // this one.
    rptCAT report;
    PreencheCAT(report, id, tela, Agora);
    return report.text(label);
}

} // namespace

class TestRptCAT : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // Lives as long as the test object, so the logo and PDF files of all tests share one folder,
    // which is removed at the end.
    QTemporaryDir m_out;

    // Searches the main window's children at each call, so the count includes previews opened
    // since the last one. Before a session is opened there is no window, and the list is empty.
    QList<Preview_Crystal *> previews() const { return m_main ? m_main->findChildren<Preview_Crystal *>() : QList<Preview_Crystal *>(); }

    QVariantMap storedAccident() const
    {
        // Taken before and after printing to show that printing does not change the accident.
        return Fixture::storedRow(QStringLiteral("Acidente_Trabalho"), {{QStringLiteral("id"), Acidente}});
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        // Without the folder the logo files and PDFs could not be written, and later failures
        // would point at the report instead.
        QVERIFY(m_out.isValid());
    }

    void init()
    {
        resetSeams();
        // The print command takes no moment as an argument, so the clock is fixed for the
        // "Cadastrada em: 17/12/2026 10:05" expected in the PDF.
        Clock::setFixed(Agora);
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        // The fresh database comes first, then the starting tables and rows, which seed() later
        // updates and adds to.
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void cleanup()
    {
        closeSession();
        // The pointer is cleared once the session is closed, so that previews() does not search a
        // window of the previous test.
        m_main = nullptr;
    }

    void rotulos_data()
    {
        QTest::addColumn<QVariantMap>("funcionario");  // employee columns besides the fixture's
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<TelaCAT>("tela");
        // A row lists just the labels it is about; the others are not compared.
        QTest::addColumn<Rotulos>("esperado");

        // The header comes from the clinic, the number from the id, the issue date and "Cadastrada
        // em" from Agora. The issuer's e-mail is the clinic's too, not that of the company where
        // the accident happened.
        QTest::newRow("clinic header and emitter")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblEmpresa"), QStringLiteral("CLINICA BOA SAUDE LTDA")},
                       {QStringLiteral("lblCNPJ"), QStringLiteral("CNPJ: 11.222.333/0001-81")},
                       {QStringLiteral("Label4"), QStringLiteral("BOA SAUDE")},
                       {QStringLiteral("lblTelefones"), QStringLiteral("(19) 3232-1000 | (19) 99999-0000")},
                       {QStringLiteral("lblEmail"), QStringLiteral("contato@boasaude.com.br")},
                       {QStringLiteral("lblEndereco"), QStringLiteral("RUA A, 10 - CAMPINAS/SP")},
                       {QStringLiteral("lblCatNumero"), QStringLiteral("Numero da CAT: 000042")},
                       {QStringLiteral("lblCatEmitente"), QStringLiteral("1 - Empregador")},
                       {QStringLiteral("lblCatDataEmissao"), QStringLiteral("17/12/2026")},
                       {QStringLiteral("lblCatTipoCat"), QStringLiteral("1 - Inicial")},
                       {QStringLiteral("lblCatFiliacao"), QString()},
                       {QStringLiteral("lblCatEmailEmit"), QStringLiteral("contato@boasaude.com.br")},
                       {QStringLiteral("lblCatCadastradaEm"), QStringLiteral("Cadastrada em: 17/12/2026 10:05")}};
        // Six digits are a minimum width: 42 becomes 000042, while 1234567 keeps its seven digits.
        // The label needs no stored accident with that id.
        QTest::newRow("seven-digit number") << QVariantMap() << QVariant(1234567) << completa()
                                            << Rotulos{{QStringLiteral("lblCatNumero"), QStringLiteral("Numero da CAT: 1234567")}};
        // These labels come from company 1. The CNAE is expected empty, since the fixture gives no
        // value for it.
        QTest::newRow("employer block")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatEmpRazaoSocial"), QStringLiteral("ALFA LTDA")},
                       {QStringLiteral("lblCatEmpDoc"), QStringLiteral("CNPJ: ") + Fixture::companyCnpj(1)},
                       {QStringLiteral("lblCatEmpCnae"), QString()},
                       {QStringLiteral("lblCatEmpCep"), QStringLiteral("13010-000")},
                       {QStringLiteral("lblCatEmpTelefone"), QStringLiteral("(19) 3000-0001")},
                       {QStringLiteral("lblCatEmpBairro"), QStringLiteral("CENTRO")},
                       {QStringLiteral("lblCatEmpEstado"), QStringLiteral("SP")},
                       {QStringLiteral("lblCatEmpEndereco"), QStringLiteral("RUA 1")},
                       {QStringLiteral("lblCatEmpMunicipio"), QStringLiteral("CAMPINAS")}};
        // Some labels join several columns: the CTPS is number/series-state, giving
        // "12345/001-SP", and the telephone is fixed line and mobile with " / " between them. The
        // CBO label shows the job title from Cargo.
        QTest::newRow("injured worker block")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatAciNome"), QStringLiteral("ANA SOUZA")},
                       {QStringLiteral("lblCatAciMae"), QStringLiteral("MARIA SOUZA")},
                       {QStringLiteral("lblCatAciDataNasc"), QStringLiteral("15/03/1990")},
                       {QStringLiteral("lblCatAciSexo"), QString()},
                       {QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("1.500,00")},
                       {QStringLiteral("lblCatAciCtps"), QStringLiteral("12345/001-SP")},
                       {QStringLiteral("lblCatAciIdentidade"), QStringLiteral("12.345.678-9")},
                       {QStringLiteral("lblCatAciPis"), QStringLiteral("123.45678.90-1")},
                       {QStringLiteral("lblCatAciCep"), QStringLiteral("13020-000")},
                       {QStringLiteral("lblCatAciEndereco"), QStringLiteral("RUA B, 20")},
                       {QStringLiteral("lblCatAciBairro"), QStringLiteral("BOSQUE")},
                       {QStringLiteral("lblCatAciEstado"), QStringLiteral("SP")},
                       {QStringLiteral("lblCatAciMunicipio"), QStringLiteral("VALINHOS")},
                       {QStringLiteral("lblCatAciTelefone"), QStringLiteral("(19) 3000-0002 / (19) 98888-0002")},
                       {QStringLiteral("lblCatAciCbo"), QStringLiteral("SOLDADOR")}};
        // 1500.5 is filled up to two decimals, with a point for thousands and a comma for cents,
        // whatever the system's locale.
        QTest::newRow("salary with cents") << QVariantMap{{QStringLiteral("Valor_Salario"), 1500.5}} << QVariant(Acidente)
                                           << completa()
                                           << Rotulos{{QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("1.500,50")}};
        // Rounded to cents: 1234567.891 gives "1.234.567,89", with a point at each group of three
        // digits.
        QTest::newRow("salary of millions") << QVariantMap{{QStringLiteral("Valor_Salario"), 1234567.891}}
                                            << QVariant(Acidente) << completa()
                                            << Rotulos{{QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("1.234.567,89")}};
        // The employee window keeps the salary in vr_sal_fx; a Valor_Salario of an older database comes first.
        QTest::newRow("neither salary column")
            << QVariantMap{{QStringLiteral("Valor_Salario"), QVariant()}, {QStringLiteral("vr_sal_fx"), QVariant()}}
            << QVariant(Acidente) << completa() << Rotulos{{QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("0,00")}};
        // Null in the first column moves on to vr_sal_fx. When both are Null the amount prints as
        // "0,00", not as an empty label.
        QTest::newRow("salary in vr_sal_fx only")
            << QVariantMap{{QStringLiteral("Valor_Salario"), QVariant()}, {QStringLiteral("vr_sal_fx"), 2350.75}}
            << QVariant(Acidente) << completa() << Rotulos{{QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("2.350,75")}};
        QTest::newRow("both salary columns")
            << QVariantMap{{QStringLiteral("Valor_Salario"), 1500.0}, {QStringLiteral("vr_sal_fx"), 2350.75}}
            << QVariant(Acidente) << completa() << Rotulos{{QStringLiteral("lblCatAciRemuneracao"), QStringLiteral("1.500,00")}};
        // A mask with nothing typed counts as empty and must not be printed as bare punctuation.
        // The death notice keeps its "SIM - " because the tick is printed even though the date
        // after it is empty.
        QTest::newRow("boxes left as their masks")
            << QVariantMap{{QStringLiteral("Cep"), QStringLiteral("     -   ")},
                           {QStringLiteral("Celular"), QStringLiteral("(  )     -    ")}}
            << QVariant(Acidente) << com([](TelaCAT &t) {
                   t.obito = true;
                   t.dtAcid = QString::fromLatin1(DataEmBranco);
                   t.hrAcid = QStringLiteral("  :  ");
                   t.hrsTrabAntes = QStringLiteral("  :  ");
                   t.dtAtendimento = QString::fromLatin1(DataEmBranco);
                   t.hrAtendimento = QStringLiteral("  :  ");
               })
            << Rotulos{{QStringLiteral("lblCatAciCep"), QString()},
                       {QStringLiteral("lblCatAciTelefone"), QStringLiteral("(19) 3000-0002")},
                       {QStringLiteral("lblCatComunicObito"), QStringLiteral("SIM - ")},
                       {QStringLiteral("lblCatDataAcidente"), QString()},
                       {QStringLiteral("lblCatHoraAcidente"), QString()},
                       {QStringLiteral("lblCatHorasTrab"), QString()},
                       {QStringLiteral("lblCatUltimoDiaObito"), QString()},
                       {QStringLiteral("lblCatDataObito"), QString()},
                       {QStringLiteral("lblCatDataAtend"), QString()},
                       {QStringLiteral("lblCatHoraAtend"), QString()}};
        // With the fixed line left as its mask, the " / " goes too and the mobile stands alone.
        QTest::newRow("only the mobile given")
            << QVariantMap{{QStringLiteral("Telefone"), QStringLiteral("(  )    -    ")}} << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatAciTelefone"), QStringLiteral("(19) 98888-0002")}};
        // A Null date prints as nothing, and the rest of the employee's labels are still filled.
        QTest::newRow("birth date Null") << QVariantMap{{QStringLiteral("data_nasc"), QVariant()}} << QVariant(Acidente)
                                         << completa()
                                         << Rotulos{{QStringLiteral("lblCatAciDataNasc"), QString()},
                                                    {QStringLiteral("lblCatAciNome"), QStringLiteral("ANA SOUZA")}};
        // A missing company or employee leaves its own block empty and does not stop the report:
        // the clinic's header and the screen's data are still printed. The salary is empty here,
        // unlike the "0,00" of an employee who exists without a salary.
        QTest::newRow("codes matching no row")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
                   t.empresa = QStringLiteral("9");
                   t.funcionario = QStringLiteral("9");
               })
            << Rotulos{{QStringLiteral("lblCatEmpRazaoSocial"), QString()},
                       {QStringLiteral("lblCatEmpDoc"), QString()},
                       {QStringLiteral("lblCatAciNome"), QString()},
                       {QStringLiteral("lblCatAciRemuneracao"), QString()},
                       {QStringLiteral("lblCatAciCtps"), QString()},
                       {QStringLiteral("lblEmpresa"), QStringLiteral("CLINICA BOA SAUDE LTDA")},
                       {QStringLiteral("lblCatDataAcidente"), QStringLiteral("10/12/2026")},
                       {QStringLiteral("lblCatCid10"), QStringLiteral("S501")}};
        // Employee codes count within each company: employee 1 of another company is somebody else.
        QTest::newRow("employee of another company") << QVariantMap() << QVariant(Acidente)
                                                     << com([](TelaCAT &t) { t.empresa = QStringLiteral("2"); })
                                                     << Rotulos{{QStringLiteral("lblCatAciNome"), QString()}};
        // Empty codes are not an error; they leave the same blocks empty as unknown ones.
        QTest::newRow("no company chosen") << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
            t.empresa = QString();
            t.funcionario = QString();
        }) << Rotulos{{QStringLiteral("lblCatEmpRazaoSocial"), QString()}, {QStringLiteral("lblCatAciNome"), QString()}};
        // Coded fields print the whole list item, "1 - Tipico" for code 1, while the municipality
        // prints the code as entered.
        QTest::newRow("accident block")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatDataAcidente"), QStringLiteral("10/12/2026")},
                       {QStringLiteral("lblCatHoraAcidente"), QStringLiteral("08:30")},
                       {QStringLiteral("lblCatHorasTrab"), QStringLiteral("02:15")},
                       {QStringLiteral("lblCatTipoAcid"), QStringLiteral("1 - Tipico")},
                       {QStringLiteral("lblCatAfastamento"), QStringLiteral("SIM")},
                       {QStringLiteral("lblCatRegPolicial"), QStringLiteral("SIM")},
                       {QStringLiteral("lblCatLocalAcidente"), QStringLiteral("GALPAO 2")},
                       {QStringLiteral("lblCatEspLocal"), QStringLiteral("1 - Estabelecimento do empregador")},
                       {QStringLiteral("lblCatCnpjPrestadora"), QStringLiteral("98.765.432/0001-10")},
                       {QStringLiteral("lblCatUfAcidente"), QStringLiteral("SP")},
                       {QStringLiteral("lblCatMunicipioAcid"), QStringLiteral("3550308")}};
        // The leave box fills two labels, one in the accident block and one in the certificate
        // block, so both must change together. The hospital stay has its own box and is set the
        // opposite way here to tell the two apart.
        QTest::newRow("police and leave not ticked")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
                   t.policia = false;
                   t.afast = false;
                   t.internacao = true;
               })
            << Rotulos{{QStringLiteral("lblCatAfastamento"), QStringLiteral("NAO")},
                       {QStringLiteral("lblCatRegPolicial"), QStringLiteral("NAO")},
                       {QStringLiteral("lblCatSeraAfastado"), QStringLiteral("NAO")},
                       {QStringLiteral("lblCatInternacao"), QStringLiteral("SIM")}};
        // The two yes or no labels say NAO, while the two dates are empty.
        QTest::newRow("death not ticked")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatComunicObito"), QStringLiteral("NAO")},
                       {QStringLiteral("lblCatMorte"), QStringLiteral("NAO")},
                       // The empty date box is only its mask, which prints as nothing.
                       {QStringLiteral("lblCatUltimoDiaObito"), QString()},
                       {QStringLiteral("lblCatDataObito"), QString()}};
        // One tick and one date feed four labels. The notice joins both, the other three show the
        // one or the other.
        QTest::newRow("death ticked") << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("03/02/2024");
        }) << Rotulos{{QStringLiteral("lblCatComunicObito"), QStringLiteral("SIM - 03/02/2024")},
                      {QStringLiteral("lblCatMorte"), QStringLiteral("SIM")},
                      {QStringLiteral("lblCatUltimoDiaObito"), QStringLiteral("03/02/2024")},
                      {QStringLiteral("lblCatDataObito"), QStringLiteral("03/02/2024")}};
        // The lesion and its complement are joined with " - ".
        QTest::newRow("lesion with complement") << QVariantMap() << QVariant(Acidente) << completa()
                                                << Rotulos{{QStringLiteral("lblCatNatLesao"), QStringLiteral("ESCORIACAO - NO BRACO")}};
        // The complement is printed as typed. Its leading blank follows the blank of the
        // separator, which gives two in a row.
        QTest::newRow("complement keeps its blanks")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) { t.dscCompLesao = QStringLiteral(" NO BRACO "); })
            << Rotulos{{QStringLiteral("lblCatNatLesao"), QStringLiteral("ESCORIACAO -  NO BRACO ")}};
        // A complement of blanks counts as none, so no separator is left hanging after the lesion.
        QTest::newRow("complement of blanks only")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) { t.dscCompLesao = QStringLiteral("    "); })
            << Rotulos{{QStringLiteral("lblCatNatLesao"), QStringLiteral("ESCORIACAO")}};
        // The council line joins the chosen item, the number and the state: "1 - CRM", "123456"
        // and "SP" give "1 - CRM 123456/SP".
        QTest::newRow("certificate block")
            << QVariantMap() << QVariant(Acidente) << completa()
            << Rotulos{{QStringLiteral("lblCatUnidade"), QStringLiteral("CNES: 2077485")},
                       {QStringLiteral("lblCatDataAtend"), QStringLiteral("10/12/2026")},
                       {QStringLiteral("lblCatHoraAtend"), QStringLiteral("09:15")},
                       {QStringLiteral("lblCatInternacao"), QStringLiteral("NAO")},
                       {QStringLiteral("lblCatSeraAfastado"), QStringLiteral("SIM")},
                       {QStringLiteral("lblCatCid10"), QStringLiteral("S501")},
                       {QStringLiteral("lblCatObservacoes"), QStringLiteral("REPOUSO")},
                       {QStringLiteral("lblCatCrm"), QStringLiteral("1 - CRM 123456/SP")}};
        // The council's name comes from the chosen item and is not fixed to CRM, although the
        // label's name suggests it.
        QTest::newRow("council line of another council")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
                   t.ideOC = QStringLiteral("2");
                   t.nrOc = QStringLiteral("5678");
                   t.ufOc = QStringLiteral("RJ");
               })
            << Rotulos{{QStringLiteral("lblCatCrm"), QStringLiteral("2 - Outro conselho 5678/RJ")}};
        // With all three parts empty the line is empty as well, without a stray blank or slash.
        QTest::newRow("council not chosen") << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
            t.ideOC = QString();
            t.nrOc = QString();
            t.ufOc = QString();
        }) << Rotulos{{QStringLiteral("lblCatCrm"), QString()}};
        // A code that matches no item prints nothing; the bare code is not used in its place.
        QTest::newRow("list codes that no item has")
            << QVariantMap() << QVariant(Acidente) << com([](TelaCAT &t) {
                   t.iniciativa = QStringLiteral("7");
                   t.sitGeradora = QStringLiteral("999999999");
               })
            << Rotulos{{QStringLiteral("lblCatEmitente"), QString()}, {QStringLiteral("lblCatSitGeradora"), QString()}};
    }

    void rotulos()
    {
        QFETCH(QVariantMap, funcionario);
        QFETCH(QVariant, id);
        QFETCH(TelaCAT, tela);
        QFETCH(Rotulos, esperado);
        // The rows must be stored before the report is filled, because the report reads them at
        // that moment.
        seed(funcionario);
        rptCAT report;
        PreencheCAT(report, id, tela, Agora);
        // Goes through the labels the row names and reports the label with both texts, since one
        // row can cover more than a dozen labels.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QVERIFY2(report.text(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"").arg(it.key(), report.text(it.key()), it.value())));
    }

    // The code-table lists print their items, code and description, as the window's lists show them.
    void listasDasTabelas()
    {
        seed();
        // The description is read from the table because a starting database that brings this code
        // keeps its own wording.
        const QString parte = QStringLiteral("753030000 - ") + descricaoESocial("ESocial_Tabela13_PartesCorpo", QStringLiteral("753030000"));
        // Body part and laterality share one label with two blanks between them. The blanks stay
        // when no laterality is chosen, as the next comparison shows.
        QCOMPARE(preenchido(QStringLiteral("lblCatParteCorpo")), parte + QStringLiteral("  1 - D"));
        QCOMPARE(preenchido(QStringLiteral("lblCatParteCorpo"), Acidente,
                            com([](TelaCAT &t) { t.lateralidade = QString(); })),
                 parte + QStringLiteral("  "));
        QCOMPARE(preenchido(QStringLiteral("lblCatAgenteCausador")),
                 QStringLiteral("302010200 - ") + descricaoESocial("ESocial_Tabela14_AgentesCausadores", QStringLiteral("302010200")));
        QCOMPARE(preenchido(QStringLiteral("lblCatSitGeradora")),
                 QStringLiteral("200004300 - ") + descricaoESocial("ESocial_Tabela16_SituacaoGeradora", QStringLiteral("200004300")));
    }

    void semClinica()
    {
        seed();
        // Removed after seed(), so the clinic is the only thing lacking. Its labels go empty, but
        // the employer is read from another table and still prints.
        Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
        for (const char *label : {"lblEmpresa", "lblCNPJ", "Label4", "lblTelefones", "lblEmail", "lblEndereco", "lblCatEmailEmit"})
            QCOMPARE(preenchido(QString::fromLatin1(label)), QString());
        QCOMPARE(preenchido(QStringLiteral("lblCatEmpRazaoSocial")), QStringLiteral("ALFA LTDA"));
    }

    void recusasELogomarca_data()
    {
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("logo");  // "" none, "missing", "text" (not a picture), "picture"
        QTest::addColumn<int>("icone");     // of the one box shown, -1 for none
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");  // the box's text, or its beginning for the picture's error
        QTest::addColumn<bool>("mostrado");
        QTest::addColumn<bool>("comLogo");

        // The warning announces that the CAT will be printed without the logo, and the row using
        // it expects a preview to open all the same.
        const QString semLogo = QStringLiteral("O arquivo da logomarca nao foi encontrado!\nVerifique no menu Utilitarios - "
                                               "Configuracao se o local da logomarca esta correto.\n\nA CAT sera impressa "
                                               "sem a logomarca.");
        // The logo file is missing here too, but just one box is expected: the refusal comes
        // before the logo is looked at. The two rows for an open addition and an open edit rely on
        // the same order.
        QTest::newRow("empty window") << Modo::ModoConsulta << false << 0 << QStringLiteral("missing")
                                      << int(MsgIcon::Exclamation) << Atencao << QStringLiteral("Nao ha registro para imprimir.")
                                      << false << false;
        QTest::newRow("open addition") << Modo::ModoInclusao << true << 0 << QStringLiteral("missing")
                                       << int(MsgIcon::Information) << Atencao
                                       << QStringLiteral("Salve o acidente antes de imprimir!") << false << false;
        // A stored accident is refused while it is being edited, because the screen may hold
        // changes that are not saved yet.
        QTest::newRow("open edit") << Modo::ModoEdicao << true << Acidente << QStringLiteral("missing")
                                   << int(MsgIcon::Information) << Atencao
                                   << QStringLiteral("Salve o acidente antes de imprimir!") << false << false;
        QTest::newRow("empty logo setting") << Modo::ModoConsulta << true << Acidente << QString() << -1 << QString()
                                            << QString() << true << false;
        QTest::newRow("missing logo file") << Modo::ModoConsulta << true << Acidente << QStringLiteral("missing")
                                           << int(MsgIcon::Exclamation) << Atencao << semLogo << true << false;
        // The file exists but cannot be read as a picture. Unlike a missing file, this ends the
        // printing with an error and opens no preview.
        QTest::newRow("logo that is not a picture")
            << Modo::ModoConsulta << true << Acidente << QStringLiteral("text") << int(MsgIcon::Critical)
            << QStringLiteral("Erro") << QStringLiteral("Erro ao montar o relatorio da CAT:\n") << false << false;
        QTest::newRow("logo picture") << Modo::ModoConsulta << true << Acidente << QStringLiteral("picture") << -1
                                      << QString() << QString() << true << true;
        // Accident 77 has no row. The window still shows it, so the command has to find out from
        // the database, and it answers with the general message about preparing the data.
        QTest::newRow("CAT deleted elsewhere")
            << Modo::ModoConsulta << true << 77 << QString() << int(MsgIcon::Critical) << QStringLiteral("Erro")
            << QStringLiteral("Nao foi possivel preparar os dados para impressao (a conexao com o banco nao abriu "
                              "corretamente).")
            << false << false;
    }

    void recusasELogomarca()
    {
        QFETCH(Modo, modo);
        QFETCH(bool, temLinha);
        QFETCH(int, id);
        QFETCH(QString, logo);
        QFETCH(int, icone);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        QFETCH(bool, mostrado);
        QFETCH(bool, comLogo);
        seed();
        const QString caminho = logoFile(m_out.path(), logo, QSize(200, 100), Qt::red);
        // The kind of logo in the row becomes a path first. An empty path is stored as Null, which
        // must give no warning, unlike a path to a file that is not there.
        setLogo(caminho.isEmpty() ? QVariant() : QVariant(caminho));
        // Opened after the rows are stored, and needed before the command runs, since previews()
        // finds the preview among the children of this main window.
        QVERIFY(openSession(m_main));
        const QVariantMap antes = storedAccident();
        // The answer is queued beforehand because the box opens and closes inside the call below.
        // Rows that expect no box queue none.
        if (icone >= 0)
            MessageBoxes::answer(MsgResult::Ok);

        // An id of 0 in the row stands for a record without an id and is passed as a Null value.
        Preview_Crystal *preview = cmdImprimirCAT_Click(modo, temLinha, id == 0 ? QVariant() : QVariant(id), completa());

        if (icone < 0) {
            QVERIFY(MessageBoxes::shown().isEmpty());
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            const MessageBoxCall box = MessageBoxes::last();
            QCOMPARE(int(box.icon), icone);
            QCOMPARE(box.title, titulo);
            QCOMPARE(box.buttons, MsgButtons::Ok);
            // What follows the fixed beginning depends on the picture's error, so the test asks
            // for the beginning and for some detail after it.
            if (logo == QStringLiteral("text")) {
                QVERIFY2(box.text.startsWith(mensagem) && box.text.size() > mensagem.size(), qPrintable(box.text));
            } else {
                QCOMPARE(box.text, mensagem);
            }
        }
        QCOMPARE(preview != nullptr, mostrado);
        // The returned pointer and the window's children must agree: a refusal may not leave a
        // half-built preview behind.
        QCOMPARE(previews().size(), mostrado ? 1 : 0);
        if (mostrado) {
            QCOMPARE(preview->windowTitle(), QStringLiteral("COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)"));
            const rptCAT *report = ultimoCAT();
            QVERIFY(report);
            const ReportElement *image = report->definition().pageHeader.element(QStringLiteral("Image1"));
            QVERIFY(image);
            // The picture is checked in the report's own definition. It has to be set with a good
            // logo and stay null when the file is missing or no logo is configured.
            QCOMPARE(!image->picture.isNull(), comLogo);
            // Every label filled, the logo warning notwithstanding.
            QCOMPARE(report->text(QStringLiteral("lblCatAciNome")), QStringLiteral("ANA SOUZA"));
            QCOMPARE(report->text(QStringLiteral("lblCatNumero")), QStringLiteral("Numero da CAT: 000042"));
        }
        // Printing reads the accident and writes nothing to it, whether it was refused or not.
        QCOMPARE(storedAccident(), antes);
    }

    // One whole CAT on one A4 page, read back from the PDF the viewer saves.
    void pdf()
    {
        const QString missing = Pdf::popplerMissing();
        // Reading the PDF needs the Poppler tools. Where they are absent the test is skipped, not
        // failed.
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        seed();
        const QString caminho = logoFile(m_out.path(), QStringLiteral("picture"), QSize(200, 100), Qt::red);
        QVERIFY(!caminho.isEmpty());
        setLogo(caminho);
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = cmdImprimirCAT_Click(Modo::ModoConsulta, true, Acidente, completa());
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("cat.pdf"));
        // The file is written by the viewer itself, so the test covers what a user would save and
        // not just the filled labels.
        QVERIFY(preview->CRViewer->writePdf(pdf));
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QSizeF size = Pdf::pageSize(pdf);
        // The size is in points: A4 is 595.3 by 841.9. One point of difference is allowed for
        // rounding.
        QVERIFY(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 841.9) < 1);

        QStringList linhas;
        // Runs of blanks in the extracted layout depend on the distance between labels, so they
        // are reduced to one before the texts are compared.
        for (const QString &linha : Pdf::lines(pdf, 1))
            linhas << linha.simplified();
        const QString pagina = linhas.join(QLatin1Char('\n'));
        // Captions are expected together with their values, which shows that a value is printed
        // next to its own caption. The last two are ends of longer passages.
        for (const QString &esperado :
             {QStringLiteral("COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)"), QStringLiteral("Numero da CAT: 000042"),
              QStringLiteral("CLINICA BOA SAUDE LTDA"), QStringLiteral("Emitente: 1 - Empregador"),
              QStringLiteral("Razao Social/Nome: ALFA LTDA"), QStringLiteral("Nome: ANA SOUZA"),
              QStringLiteral("Local do Acidente: GALPAO 2"), QStringLiteral("CID-10: S501"),
              QStringLiteral("Cadastrada em: 17/12/2026 10:05"),
              QStringLiteral("substitui o preenchimento deste campo."), QStringLiteral("para requerer o beneficio acidentario.")})
            QVERIFY2(pagina.contains(esperado), qPrintable(esperado + QStringLiteral(" not in:\n") + pagina));

        // The logo fills its frame's height, its proportions kept and centred in the frame's width: the frame's
        // middle is red, its left end is not.
        const QImage page = Pdf::render(pdf, 1, 72);
        // Rendered at 72 dots per inch, so one pixel is one point and positions computed in points
        // can be used directly.
        QVERIFY(!page.isNull());
        const ReportDefinition d = rptCAT::layout();
        // The layout is in twips, twenty to a point: 16838 / 20 = 841.9, the height of A4. The
        // section heights add up to 16860, more than the sheet even without margins, so the form
        // is drawn at a scale below 1.
        const qreal escala = (16838.0 - d.margins.top - d.margins.bottom) / (1150 + 1850 + 13860);
        const QRect frame = d.pageHeader.element(QStringLiteral("Image1"))->area;
        // Turns a place in the page header into a pixel: scaled, moved by the margin and divided
        // by 20. The 1150 is the height of the section above the header. The margins are not
        // scaled.
        auto ponto = [&](qreal x, qreal y) {
            return QPoint(qRound((d.margins.left + escala * x) / 20), qRound((d.margins.top + escala * (1150 + y)) / 20));
        };
        const QPoint meio = ponto(frame.center().x(), frame.center().y());
        // 150 twips inside the left end is about 7 points. A picture twice as wide as it is high
        // leaves this place blank when centred, but would colour it if it were stretched to the
        // frame.
        const QPoint esquerda = ponto(frame.left() + 150, frame.center().y());
        const QColor centro = page.pixelColor(meio);
        // The limits leave room for the slight colour changes of rendering, yet a white or grey
        // pixel cannot pass as red.
        QVERIFY2(centro.red() > 200 && centro.green() < 60 && centro.blue() < 60, qPrintable(centro.name()));
        QVERIFY2(page.pixelColor(esquerda).lightness() > 245, qPrintable(page.pixelColor(esquerda).name()));
        // The whole form, scaled, ends inside the bottom margin.
        const QList<Pdf::Word> palavras = Pdf::find(Pdf::words(pdf), QStringLiteral("acidentario."));
        // The word must occur once, otherwise the position taken below could belong to another
        // passage.
        QCOMPARE(palavras.size(), 1);
        // 360 twips are 18 points, so the last word has to end above 841.9 - 18 = 823.9 points
        // from the top.
        QVERIFY(palavras.first().box.bottom() < size.height() - 360 / 20.0);
    }

    // The CTPS and the council line read back from the printed CAT: the parts given, with the marks between
    // them only; nothing after the caption when no part is given.
    void partesImpressas_data()
    {
        QTest::addColumn<QVariantMap>("ctps");
        QTest::addColumn<TelaCAT>("tela");
        QTest::addColumn<QString>("aposCtps");
        QTest::addColumn<QString>("aposCrm");
        const QString n = QStringLiteral("Ctps_Numero"), s = QStringLiteral("Ctps_Serie"), u = QStringLiteral("Ctps_Uf");
        // Builds a complete screen with just the three council fields replaced. The strings are
        // captured by copy.
        const auto conselho = [](const QString &ide, const QString &nr, const QString &uf) {
            return com([=](TelaCAT &t) {
                t.ideOC = ide;
                t.nrOc = nr;
                t.ufOc = uf;
            });
        };
        QTest::newRow("every part given") << QVariantMap() << completa() << "12345/001-SP" << "1 - CRM 123456/SP";
        QTest::newRow("nothing given") << QVariantMap{{n, QVariant()}, {s, QVariant()}, {u, QVariant()}}
                                       << conselho(QString(), QString(), QString()) << "" << "";
        // Empty texts and single blanks must give the same result as the Nulls of the row above,
        // without a hyphen or slash left over.
        QTest::newRow("empty texts and blanks") << QVariantMap{{n, QString()}, {s, QStringLiteral(" ")}, {u, QString()}}
                                                << conselho(QString(), QStringLiteral(" "), QString()) << "" << "";
        // A missing part takes its own mark with it: without the series the slash goes and the
        // hyphen stays, "12345-SP"; without the state the council line loses its slash.
        QTest::newRow("no series, council without state")
            << QVariantMap{{s, QVariant()}} << conselho(QStringLiteral("1"), QStringLiteral("123456"), QString())
            << "12345-SP" << "1 - CRM 123456";
        // With one part left on each line, no mark is printed at all.
        QTest::newRow("number only, council item only") << QVariantMap{{s, QString()}, {u, QString()}}
                                                        << conselho(QStringLiteral("1"), QString(), QString()) << "12345"
                                                        << "1 - CRM";
    }
    void partesImpressas()
    {
        QFETCH(QVariantMap, ctps);
        QFETCH(TelaCAT, tela);
        QFETCH(QString, aposCtps);
        QFETCH(QString, aposCrm);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        seed(ctps);
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = cmdImprimirCAT_Click(Modo::ModoConsulta, true, Acidente, tela);
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("partes.pdf"));
        QVERIFY(preview->CRViewer->writePdf(pdf));
        const QString pagina = Pdf::lines(pdf, 1).join(QLatin1Char('\n'));
        // The multiline option lets ^ and $ match at each line of the page. The CTPS is taken up
        // to the next caption on the same line, since the dot does not cross a line end.
        const QRegularExpression linhaCtps(QStringLiteral("^ *CTPS:(.*)Identidade:"), QRegularExpression::MultilineOption);
        const QRegularExpression linhaCrm(QStringLiteral("^ *CRM:(.*)$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch ctpsLida = linhaCtps.match(pagina);
        const QRegularExpressionMatch crmLido = linhaCrm.match(pagina);
        // Both captions have to be found, so an empty capture below means an empty value and not a
        // line that is missing.
        QVERIFY2(ctpsLida.hasMatch() && crmLido.hasMatch(), qPrintable(pagina));
        // The captured text still has the blanks that fill the distance to the next label;
        // simplified() removes them, and a missing value becomes an empty text.
        QCOMPARE(ctpsLida.captured(1).simplified(), aposCtps);
        QCOMPARE(crmLido.captured(1).simplified(), aposCrm);
    }

    // The salary read back from the printed CAT, whichever column holds it.
    void remuneracaoImpressa_data()
    {
        QTest::addColumn<QVariant>("valorSalario");
        QTest::addColumn<QVariant>("vrSalFx");
        QTest::addColumn<QString>("impresso");
        // A QVariant without a value is stored as Null, so this row leaves the amount in the
        // second column alone.
        QTest::newRow("vr_sal_fx only") << QVariant() << QVariant(2350.75) << QStringLiteral("2.350,75");
        QTest::newRow("both columns") << QVariant(1500.0) << QVariant(2350.75) << QStringLiteral("1.500,00");
        QTest::newRow("neither") << QVariant() << QVariant() << QStringLiteral("0,00");
    }

    void remuneracaoImpressa()
    {
        QFETCH(QVariant, valorSalario);
        QFETCH(QVariant, vrSalFx);
        QFETCH(QString, impresso);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Both columns are passed in each row, because seed() would otherwise keep its default of
        // 1500 in Valor_Salario and hide the second column.
        seed({{QStringLiteral("Valor_Salario"), valorSalario}, {QStringLiteral("vr_sal_fx"), vrSalFx}});
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = cmdImprimirCAT_Click(Modo::ModoConsulta, true, Acidente, completa());
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("remuneracao.pdf"));
        QVERIFY(preview->CRViewer->writePdf(pdf));
        QString linha;
        // Finds the line by its caption. If no line has it, the text stays empty and the check
        // below fails.
        for (const QString &l : Pdf::lines(pdf, 1))
            if (l.contains(QStringLiteral("Remuneracao:")))
                linha = l.simplified();
        // The amount has to be the last thing on its line, so extra digits or a second amount
        // after it would be noticed.
        QVERIFY2(linha.endsWith(QStringLiteral("Remuneracao: ") + impresso), qPrintable(linha));
    }

    // A clinic's own letterhead on the CAT: long names and address whole, a telephone without a mobile, the
    // logo of the size the set-up wizard recommends whole, and no empty mask anywhere on the form.
    void letterhead_data() { Letterhead::addClinics(); }
    void letterhead()
    {
        QFETCH(Letterhead::Clinic, clinic);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // The employee's mobile is left as an empty mask, which gives the search for masks further
        // down something to catch.
        seed({{QStringLiteral("Celular"), QStringLiteral("(  )     -    ")}});
        // Must follow seed(), which writes its own clinic data and would overwrite the letterhead
        // under test.
        Letterhead::storeClinic(clinic);
        setLogo(Letterhead::recommendedLogo(m_out.path()));
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = cmdImprimirCAT_Click(Modo::ModoConsulta, true, Acidente, completa());
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("timbre.pdf"));
        QVERIFY(preview->CRViewer->writePdf(pdf));
        // The form is drawn a little smaller to fit its sheet: the logo's frame is not where the layout says.
        const QString logo = Letterhead::wholeLogo(pdf);
        // An empty text means the logo was found whole; otherwise the text says what is wrong and
        // is printed with the failure.
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        const QString pagina = Pdf::lines(pdf, 1).join(QLatin1Char('\n'));
        // The lines are not simplified here: both masks contain two blanks in a row, and with the
        // blanks reduced to one they could not be found.
        QVERIFY2(!pagina.contains(QStringLiteral("(  )")) && !pagina.contains(QStringLiteral("  /  /")), qPrintable(pagina));
        QStringList textos;
        // Words joined by single blanks form one running text, so a name that wraps onto a second
        // line can still be found whole.
        for (const Pdf::Word &w : Pdf::words(pdf))
            textos << w.text;
        const QString palavras = textos.join(QLatin1Char(' '));
        // The telephone must be followed directly by the e-mail. A " | " left over from the absent
        // mobile would come between them and fail the check.
        QVERIFY2(palavras.contains(clinic.telefone + QLatin1Char(' ') + clinic.email), qPrintable(palavras));
        // Whole, however long: the texts shrink and wrap within their areas.
        for (const QString &inteiro : {clinic.razaoSocial, clinic.nomeFantasia, clinic.enderecoCidadeUf(), clinic.email})
            QVERIFY2(palavras.contains(inteiro), qPrintable(inteiro + QStringLiteral(" not in: ") + palavras));
    }
};

TALVORA_TEST_MAIN(TestRptCAT)
#include "tst_rptcat.moc"
