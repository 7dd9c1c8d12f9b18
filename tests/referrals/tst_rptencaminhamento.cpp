// The referral guide: the marks, what it prints of a stored referral and of the window's controls, the
// refusals and errors of "&Gerar Guia", the logo, and one whole guide read back from its PDF.

#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/values.h"
#include "referrals/rptencaminhamento.h"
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
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::Encaminhamento;
using namespace talvora::test;

using Rotulos = QMap<QString, QString>;
// Needed for the window states carried as data columns by rotulos_data and gerarGuia_data. Rotulos
// needs no such line: Qt registers a QMap by itself when its key and value types are known to it.
Q_DECLARE_METATYPE(talvora::Encaminhamento::TelaEncaminhamento)

namespace {

// The id of the seeded row. janela() carries the same number as the text 00042, so the two have to
// change together.
constexpr int Referral = 42;

// A referral saved as "Admissional" with the other exam "TGO", and the clinic and doctors it names.
void seed(const QVariantMap &more = {})
{
    // This is an UPDATE without a condition: it changes the clinic row that the starting database
    // brings and would do nothing on an empty table. It must therefore run after init() and before
    // a test adds, replaces or deletes a clinic.
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Razao_Social = 'CLINICA BOA SAUDE LTDA', "
                                 "Nome_Fantasia = 'BOA SAUDE', CGC_CPF = '11.222.333/0001-81', Telefone = '(19) 3232-1000', "
                                 "Celular = '(19) 99999-0000', Email = 'contato@boasaude.com.br', Endereco = 'RUA A, 10', "
                                 "cidade = 'CAMPINAS', UF = 'SP'"));
    Fixture::addDoctor(1, QStringLiteral("DR. ANTONIO"), true,
                       {{QStringLiteral("CRM"), QStringLiteral("12345")}, {QStringLiteral("UF_CRM"), QStringLiteral("SP")}});
    // A doctor whose CRM is Null, for the case where the name prints and the number does not.
    Fixture::addDoctor(2, QStringLiteral("DRA. BEATRIZ"), true, {{QStringLiteral("CRM"), QVariant()}});
    // The state is one blank and not Null. It has to count as missing, so that the guide prints
    // 777 and not "777/ ".
    Fixture::addDoctor(3, QStringLiteral("DR. CESAR"), true,
                       {{QStringLiteral("CRM"), QStringLiteral("777")}, {QStringLiteral("UF_CRM"), QStringLiteral(" ")}});
    // The purpose stored is "Admissional", while janela() ticks "Periódico". This difference is
    // what lets the tests tell whether a mark came from the row or from the window.
    QVariantMap row{{QStringLiteral("id"), Referral},
                    {QStringLiteral("codigo_medico"), 1},
                    {QStringLiteral("empresa_codigo"), 1},
                    {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                    {QStringLiteral("funcionario_codigo"), 3},
                    {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
                    {QStringLiteral("CPF"), QStringLiteral("123.456.789-00")},
                    {QStringLiteral("rg"), QStringLiteral("12.345.678-9")},
                    {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
                    {QStringLiteral("setor"), QStringLiteral("SOLDA")},
                    {QStringLiteral("funcao"), QStringLiteral("SOLDADORA")},
                    {QStringLiteral("data_exame"), QDate(2026, 3, 5)},
                    {QStringLiteral("fin_admissional"), 1},
                    {QStringLiteral("exm_outro"), 1},
                    {QStringLiteral("exm_outro_desc"), QStringLiteral("TGO")},
                    {QStringLiteral("justificativa"), QStringLiteral("EXPOSICAO A FUMOS METALICOS")},
                    {QStringLiteral("lab_nome"), QStringLiteral("LAB CENTRAL")},
                    {QStringLiteral("lab_endereco"), QStringLiteral("AV. BRASIL, 500")},
                    {QStringLiteral("lab_telefone"), QStringLiteral("(19) 3000-5000")},
                    {QStringLiteral("prazo_data"), QDate(2026, 3, 20)},
                    {QStringLiteral("prazo_dias"), QStringLiteral("10")}};
    // insert() replaces an existing key, so the caller's values win over the defaults above. A
    // Null passed in clears a column, and another id moves the whole referral to that number.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("Encaminhamento"), row);
}

// The window showing the saved referral, with "Periódico" and the other exam ticked there.
TelaEncaminhamento janela()
{
    // Most boxes stay empty on purpose: sector, company, dates and laboratory are not filled here.
    // If the guide prints them, they were read from the stored row and not from the window.
    TelaEncaminhamento t = TelaLimpa(QStringLiteral("00042"));
    // btGerarGuia_Click refuses a window whose employee name is blank, so the name has to be
    // present for a guide to appear.
    t.campos[FuncionarioNome] = QStringLiteral("CARLA DIAS");
    t.medicoTexto = QStringLiteral("DR. ANTONIO");
    t.medicoCodigo = 1;
    t.finalidade[1] = true;
    t.complementar[10] = true;
    return t;
}

// Same pattern as janela() with one change: each call works on its own copy, so a data row shows
// just what differs.
template <typename Ajuste>
TelaEncaminhamento com(Ajuste ajuste)
{
    TelaEncaminhamento t = janela();
    ajuste(t);
    return t;
}

} // namespace

// Every test seeds its own data. Those that just fill the report stop there, while those that need
// the viewer also open a session, which creates the main window that owns the previews. cleanup()
// closes it again.
class TestRptEncaminhamento : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // One directory serves the whole run and is removed with the object. Rows reuse the file names
    // guia.pdf and timbre.pdf, so each row writes its file before reading it.
    QTemporaryDir m_out;

    // Finds the viewers anywhere below the main window. Without a main window the answer is an
    // empty list, so the call works before a session is opened too.
    QList<Preview_Crystal *> previews() const
    {
        return m_main ? m_main->findChildren<Preview_Crystal *>() : QList<Preview_Crystal *>();
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // The cost is set once, before the first init(), so it holds for every database created
        // and every session opened during the run.
        OperatorPassword::setHashIterations(1000);
        QVERIFY(m_out.isValid());
    }

    void init()
    {
        resetSeams();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        // The full starting content is needed here, not a single table: the guide reads the clinic
        // from Cadastro_Empresas, the doctors and the logo path in Utilitarios besides the
        // referral itself.
        createStartingDatabase();
    }

    void cleanup()
    {
        // QtTest calls cleanup() even after a failed check has left the test early, so the window
        // is closed in that case too. The pointer is cleared afterwards because previews() tests
        // it.
        closeSession();
        m_main = nullptr;
    }

    void marcaOpcao_data()
    {
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("impresso");
        QTest::newRow("ticked") << true << QStringLiteral("Periódico") << QStringLiteral("( X ) Periódico");
        // The clear mark has three blanks between the brackets, as many characters as " X ", so
        // both forms have the same length.
        QTest::newRow("clear, three blanks") << false << QStringLiteral("Periódico") << QStringLiteral("(   ) Periódico");
        // An empty text still leaves the blank after the bracket: nothing is trimmed.
        QTest::newRow("empty text") << true << QString() << QStringLiteral("( X ) ");
    }

    void marcaOpcao()
    {
        QFETCH(bool, marcado);
        QFETCH(QString, texto);
        QFETCH(QString, impresso);
        QCOMPARE(MarcaOpcao(marcado, texto), impresso);
    }

    void linha_data()
    {
        // The first column holds the changes to the seeded row. The second lists just the guide
        // columns that matter to the case; the others are not compared.
        QTest::addColumn<QVariantMap>("mais");
        QTest::addColumn<Rotulos>("esperado");  // computed and stored columns of the guide's row
        QTest::newRow("stored referral")
            << QVariantMap()
            << Rotulos{{QStringLiteral("numero_fmt"), QStringLiteral("00042")},
                       {QStringLiteral("data_exame_fmt"), QStringLiteral("05/03/2026")},
                       {QStringLiteral("nascimento_fmt"), QStringLiteral("15/03/1990")},
                       {QStringLiteral("prazo_data_fmt"), QStringLiteral("20/03/2026")},
                       {QStringLiteral("prazo_dias"), QStringLiteral("10")},
                       {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")}};
        // A missing date prints as nothing. The window differs on this point: there a Null date
        // shows the empty mask.
        QTest::newRow("Null dates and days")
            << QVariantMap{{QStringLiteral("nascimento"), QVariant()},
                           {QStringLiteral("prazo_data"), QVariant()},
                           {QStringLiteral("prazo_dias"), QVariant()}}
            << Rotulos{{QStringLiteral("nascimento_fmt"), QString()},
                       {QStringLiteral("prazo_data_fmt"), QString()},
                       {QStringLiteral("prazo_dias"), QString()}};
    }

    void linha()
    {
        QFETCH(QVariantMap, mais);
        QFETCH(Rotulos, esperado);
        seed(mais);
        // The row is fetched by id and comes back as a report table of its own, which must hold
        // exactly one row.
        const std::shared_ptr<ReportRows> linha = LinhaDaGuia(Referral);
        QCOMPARE(linha->rowCount(), 1);
        // Values are compared as text, so the computed columns and the stored ones can share one
        // list, with a Null expected to read as an empty string.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QCOMPARE(Values::text(linha->value(0, it.key())), it.value());
    }

    void numeroGrande()
    {
        // The changed id has to be used in both calls, since the row with id 42 does not exist in
        // this test.
        seed({{QStringLiteral("id"), 100000}});
        QCOMPARE(LinhaDaGuia(100000)->value(0, QStringLiteral("numero_fmt")).toString(), QStringLiteral("100000"));
    }

    void rotulos_data()
    {
        QTest::addColumn<TelaEncaminhamento>("tela");
        QTest::addColumn<Rotulos>("esperado");
        // The header takes the trade name, not the company name, and joins the rest from several
        // columns: street, " - ", city, "/" and state give "RUA A, 10 - CAMPINAS/SP". The exam
        // date comes from the stored row, since the window's own date is empty here.
        QTest::newRow("header, number and doctor")
            << janela()
            << Rotulos{{QStringLiteral("lblEmpresa"), QStringLiteral("BOA SAUDE")},
                       {QStringLiteral("lblCNPJ"), QStringLiteral("CNPJ: 11.222.333/0001-81")},
                       {QStringLiteral("lblEndereco"), QStringLiteral("RUA A, 10 - CAMPINAS/SP")},
                       {QStringLiteral("lblTelefones"), QStringLiteral("(19) 3232-1000 | (19) 99999-0000")},
                       {QStringLiteral("lblEmail"), QStringLiteral("contato@boasaude.com.br")},
                       {QStringLiteral("lblNumero"), QStringLiteral("00042")},
                       {QStringLiteral("lblDataExame"), QStringLiteral("05/03/2026")},
                       {QStringLiteral("lblMedicoNome"), QStringLiteral("DR. ANTONIO")},
                       {QStringLiteral("lblMedicoCRM"), QStringLiteral("12345/SP")}};
        // The marks are the window's ticks, not the stored ones ("Admissional" is stored, "Periódico" ticked).
        QTest::newRow("marks from the window")
            << janela()
            << Rotulos{{QStringLiteral("lblFin0"), QStringLiteral("(   ) Admissional")},
                       {QStringLiteral("lblFin1"), QStringLiteral("( X ) Periódico")},
                       {QStringLiteral("lblFin5"), QStringLiteral("(   ) Outro:")},
                       {QStringLiteral("lblExm0"), QStringLiteral("(   ) Audiometria tonal")},
                       {QStringLiteral("lblExm9"), QStringLiteral("(   ) Eletroencefalograma (EEG)")},
                       {QStringLiteral("lblExm10"), QStringLiteral("( X ) Outro:")}};
        // With every box ticked, samples from both groups are compared, each with its own caption,
        // so a caption in the wrong place is noticed.
        QTest::newRow("every mark ticked") << com([](TelaEncaminhamento &t) {
            t.finalidade.fill(true);
            t.complementar.fill(true);
        }) << Rotulos{{QStringLiteral("lblFin0"), QStringLiteral("( X ) Admissional")},
                      {QStringLiteral("lblFin4"), QStringLiteral("( X ) Demissional")},
                      {QStringLiteral("lblExm6"), QStringLiteral("( X ) Raio-X de tórax")},
                      {QStringLiteral("lblExm8"), QStringLiteral("( X ) Colesterol total e frações")}};
        // A window without a doctor has an empty text and an invalid code. Both labels must then
        // be empty, although the stored row names doctor 1.
        QTest::newRow("no doctor") << com([](TelaEncaminhamento &t) {
            t.medicoTexto.clear();
            t.medicoCodigo = QVariant();
        }) << Rotulos{{QStringLiteral("lblMedicoNome"), QString()}, {QStringLiteral("lblMedicoCRM"), QString()}};
        // The name is the window's text and the CRM is looked up by the code. Here the lookup
        // finds a doctor whose CRM is Null, and the label stays empty.
        QTest::newRow("doctor without CRM") << com([](TelaEncaminhamento &t) {
            t.medicoTexto = QStringLiteral("DRA. BEATRIZ");
            t.medicoCodigo = 2;
        }) << Rotulos{{QStringLiteral("lblMedicoNome"), QStringLiteral("DRA. BEATRIZ")}, {QStringLiteral("lblMedicoCRM"), QString()}};
        // Without a stored state the number stands alone under "CRM/UF:", with no "/".
        QTest::newRow("doctor without state") << com([](TelaEncaminhamento &t) {
            t.medicoTexto = QStringLiteral("DR. CESAR");
            t.medicoCodigo = 3;
        }) << Rotulos{{QStringLiteral("lblMedicoNome"), QStringLiteral("DR. CESAR")}, {QStringLiteral("lblMedicoCRM"), QStringLiteral("777")}};
        // Code 9 was never inserted. The name still prints, because it does not depend on the
        // register, and the failed lookup must not raise an error.
        QTest::newRow("doctor no longer registered") << com([](TelaEncaminhamento &t) {
            t.medicoTexto = QStringLiteral("DR. SUMIDO");
            t.medicoCodigo = 9;
        }) << Rotulos{{QStringLiteral("lblMedicoNome"), QStringLiteral("DR. SUMIDO")}, {QStringLiteral("lblMedicoCRM"), QString()}};
    }

    void rotulos()
    {
        QFETCH(TelaEncaminhamento, tela);
        QFETCH(Rotulos, esperado);
        seed();
        rptEncaminhamento report;
        // Fills the labels directly, without the button's checks and without a viewer, so no
        // session is opened for these rows.
        PreencheGuia(report, Referral, tela);
        // The message names the label and both texts, because a plain comparison inside a loop
        // would not say which label failed.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QVERIFY2(report.text(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"").arg(it.key(), report.text(it.key()), it.value())));
    }

    // With two clinic rows, the header shows the first in stored order.
    void duasClinicas()
    {
        seed();
        // Inserted after seed(), whose UPDATE would otherwise rename both clinics to BOA SAUDE and
        // make the comparison meaningless.
        Fixture::insertRow(QStringLiteral("Cadastro_Empresas"), {{QStringLiteral("Emp_Codigo"), 9},
                                                                {QStringLiteral("Nome_Fantasia"), QStringLiteral("OUTRA")}});
        rptEncaminhamento report;
        PreencheGuia(report, Referral, janela());
        QCOMPARE(report.text(QStringLiteral("lblEmpresa")), QStringLiteral("BOA SAUDE"));
    }

    void semClinica()
    {
        seed();
        Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
        rptEncaminhamento report;
        PreencheGuia(report, Referral, janela());
        // The CNPJ label must be completely empty as well: its "CNPJ: " prefix may appear only
        // with a number behind it.
        for (const char *label : {"lblEmpresa", "lblCNPJ", "lblEndereco", "lblTelefones", "lblEmail"})
            QCOMPARE(report.text(QString::fromLatin1(label)), QString());
        // The rest of the guide is still filled in, so a missing clinic must not stop PreencheGuia
        // halfway.
        QCOMPARE(report.text(QStringLiteral("lblNumero")), QStringLiteral("00042"));
    }

    void gerarGuia_data()
    {
        // temLinha tells whether a referral is open at all, and id may be Null even then, for a
        // new one that is not saved yet. The two cases give different messages.
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<TelaEncaminhamento>("tela");
        QTest::addColumn<int>("icone");  // of the one box shown, -1 for none
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");
        // Both error rows share this opening; the error number and its description follow it.
        const QString falha = QStringLiteral("Não foi possível gerar a guia de encaminhamento!\nCódigo do Erro: ");
        QTest::newRow("no referral") << false << QVariant() << janela() << int(MsgIcon::Information)
                                     << QStringLiteral("Atenção!")
                                     << QStringLiteral("Não há encaminhamento selecionado para gerar a guia!");
        // Two blanks are not a name. The warning comes from a check, whereas the two rows after it
        // go through the error report.
        QTest::newRow("no employee name") << true << QVariant(Referral)
                                          << com([](TelaEncaminhamento &t) { t.campos[FuncionarioNome] = QStringLiteral("  "); })
                                          << int(MsgIcon::Exclamation) << QStringLiteral("Atenção!")
                                          << QStringLiteral("Selecione um funcionário antes de gerar a guia!");
        // A new referral has a row but a Null id, which ends in error 94 and not in the "no
        // referral" message.
        QTest::newRow("new referral not saved") << true << QVariant() << janela() << int(MsgIcon::Critical)
                                                << QStringLiteral("Erro ao gerar guia")
                                                << falha + QStringLiteral("94\nDescrição: Uso inválido de Null");
        // The seed stores id 42, so looking for 77 finds nothing and ends in error 3021, as if
        // another user had deleted the row.
        QTest::newRow("referral deleted elsewhere") << true << QVariant(77) << janela() << int(MsgIcon::Critical)
                                                    << QStringLiteral("Erro ao gerar guia")
                                                    << falha + QStringLiteral("3021\nDescrição: Não há registro atual.");
        QTest::newRow("guide shown") << true << QVariant(Referral) << janela() << -1 << QString() << QString();
    }

    void gerarGuia()
    {
        QFETCH(bool, temLinha);
        QFETCH(QVariant, id);
        QFETCH(TelaEncaminhamento, tela);
        QFETCH(int, icone);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        seed();
        // The main window must exist before the button is pressed, because the preview is opened
        // inside it and previews() searches there.
        QVERIFY(openSession(m_main));
        // A reply is prepared just for the rows that expect a box; the last row must finish
        // without asking anything.
        if (icone >= 0)
            MessageBoxes::answer(MsgResult::Ok);
        Preview_Crystal *preview = btGerarGuia_Click(temLinha, id, tela);
        if (icone >= 0) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, MsgIcon(icone), titulo, mensagem);
            // After a refusal or an error nothing may remain: no returned preview, no viewer in
            // the main window and no last guide.
            QVERIFY(!preview);
            QVERIFY(previews().isEmpty());
            QVERIFY(!ultimaGuia());
        } else {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QVERIFY(preview);
            QCOMPARE(preview->windowTitle(), QStringLiteral("Encaminhamento Externo"));
            // The guide that was shown stays reachable after the call; logomarca reads its picture
            // through the same function.
            QVERIFY(ultimaGuia());
        }
    }

    void logomarca_data()
    {
        // The first column names a kind of file, not a path. logoFile turns it into a path inside
        // the temporary directory.
        QTest::addColumn<QString>("logo");  // "", "missing", "text", "picture"
        QTest::addColumn<bool>("comFigura");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("missing") << false;
        QTest::newRow("not a picture") << QStringLiteral("text") << false;
        QTest::newRow("picture") << QStringLiteral("picture") << true;
    }

    // The logo is loaded with errors ignored: the guide prints without it and nothing is said.
    void logomarca()
    {
        QFETCH(QString, logo);
        QFETCH(bool, comFigura);
        seed();
        const QString caminho = logoFile(m_out.path(), logo, QSize(120, 60), Qt::blue);
        // An empty path is stored as Null, so the case "none" is a set-up without a logo and not
        // one with an empty file name. The path is stored before the guide is made.
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {caminho.isEmpty() ? QVariant() : QVariant(caminho)});
        QVERIFY(openSession(m_main));
        QVERIFY(btGerarGuia_Click(true, Referral, janela()));
        QVERIFY(MessageBoxes::shown().isEmpty());
        const ReportElement *image = ultimaGuia()->definition().reportHeader.element(QStringLiteral("Image1"));
        // The picture element belongs to the layout and is there in all four cases. What changes
        // is whether it holds a picture.
        QVERIFY(image);
        QCOMPARE(!image->picture.isNull(), comFigura);
    }

    // One whole guide on one A4 page, read back from the PDF the viewer saves.
    void pdf()
    {
        // Reading the PDF back needs the poppler tools. Where they are missing, the test is
        // skipped with the reason instead of failing.
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        seed();
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = btGerarGuia_Click(true, Referral, janela());
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("guia.pdf"));
        // The file is written by the viewer itself, so the test covers the path from the button to
        // the saved PDF and not just the layout.
        QVERIFY(preview->CRViewer->writePdf(pdf));
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QSizeF size = Pdf::pageSize(pdf);
        // A4 is 210 by 297 mm, and at 72 points to the inch that is about 595.3 by 841.9 points.
        // One point of tolerance allows for rounding, while another paper size would fail.
        QVERIFY(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 841.9) < 1);

        QStringList linhas;
        // simplified() reduces each run of blanks to one, so the clear mark "(   )" is looked for
        // below as "( )".
        for (const QString &linha : Pdf::lines(pdf, 1))
            linhas << linha.simplified();
        // Lines are joined by a line break, so an expected text has to stand on one printed line;
        // words from two lines cannot match by accident.
        const QString pagina = linhas.join(QLatin1Char('\n'));
        // The texts mix both sources. In "( X ) Outro: TGO" the tick comes from the window and TGO
        // from the stored row, and the deadline sentence joins the stored date with the stored
        // number of days.
        for (const QString &esperado :
             {QStringLiteral("ENCAMINHAMENTO PARA EXAME COMPLEMENTAR EXTERNO"), QStringLiteral("BOA SAUDE"),
              QStringLiteral("Nº do encaminhamento: 00042"), QStringLiteral("Data: 05/03/2026"),
              QStringLiteral("Nome completo: CARLA DIAS"), QStringLiteral("Nascimento: 15/03/1990"),
              QStringLiteral("Empresa contratante: ALFA LTDA"), QStringLiteral("( ) Admissional"),
              QStringLiteral("( X ) Periódico"), QStringLiteral("( X ) Outro: TGO"),
              QStringLiteral("EXPOSICAO A FUMOS METALICOS"), QStringLiteral("Laboratório/Clínica: LAB CENTRAL"),
              QStringLiteral("O colaborador deverá comparecer ao serviço indicado até 20/03/2026 e devolver o resultado em "
                             "até 10 dia(s) úteis."),
              QStringLiteral("Nome do médico(a): DR. ANTONIO"), QStringLiteral("CRM/UF: 12345/SP"),
              QStringLiteral("Assinatura e carimbo do médico(a)"), QStringLiteral("Assinatura do colaborador (ciência)")})
            QVERIFY2(pagina.contains(esperado), qPrintable(esperado + QStringLiteral(" not in:\n") + pagina));
        // The clinic header stands above the title.
        const QList<Pdf::Word> palavras = Pdf::words(pdf);
        // The e-mail address serves as the mark of the clinic header, since it is a single word on
        // the page.
        const QList<Pdf::Word> clinica = Pdf::find(palavras, QStringLiteral("contato@boasaude.com.br"));
        const QList<Pdf::Word> titulo = Pdf::find(palavras, QStringLiteral("ENCAMINHAMENTO"));
        // Both lists must be checked before first() is used, which may not be called on an empty
        // list.
        QVERIFY(!clinica.isEmpty() && !titulo.isEmpty());
        // A smaller top value is higher on the page.
        QVERIFY(clinica.first().box.top() < titulo.first().box.top());
    }

    // A clinic's own letterhead on the guide: long names and address whole, a telephone without a mobile, the
    // logo of the size the set-up wizard recommends whole; a laboratory phone left as its mask prints nothing.
    void letterhead_data() { Letterhead::addClinics(); }
    void letterhead()
    {
        QFETCH(Letterhead::Clinic, clinic);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        // A mask with its digits left blank is a text and not Null, so the guide has to recognise
        // it as no telephone. seed() runs before storeClinic(), because its UPDATE would overwrite
        // the clinic under test.
        seed({{QStringLiteral("lab_telefone"), QStringLiteral("(  )    -    ")}});
        Letterhead::storeClinic(clinic);
        // The picture is created in the temporary directory and its path is stored before the
        // guide is made.
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?"), {Letterhead::recommendedLogo(m_out.path())});
        QVERIFY(openSession(m_main));
        Preview_Crystal *preview = btGerarGuia_Click(true, Referral, janela());
        QVERIFY(preview);
        const QString pdf = m_out.filePath(QStringLiteral("timbre.pdf"));
        QVERIFY(preview->CRViewer->writePdf(pdf));
        // The layout is taken without a report object; it gives the area of each element, by which
        // the printed words are matched to labels.
        const ReportDefinition layout = rptEncaminhamento::layout();
        // The result is a description of the problem, and an empty text means that the logo was
        // found whole in the area of Image1.
        const QString logo = Letterhead::wholeLogo(pdf, Pdf::elementArea(layout, QStringLiteral("Section2"),
                                                                         QStringLiteral("Image1")));
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        const QList<Pdf::Word> words = Pdf::words(pdf);
        // Collects the words printed within one element's area and joins them with blanks. A text
        // that wraps over several lines can therefore be compared with the original in one piece.
        auto joined = [&](const char *section, const char *name) {
            return Pdf::printedIn(words, layout, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
        };
        // Without a mobile number the telephone stands alone: no " | " and nothing after it.
        QCOMPARE(joined("Section2", "lblTelefones"), clinic.telefone);
        // The unfilled telephone mask was stored, yet its brackets and dash must not reach the
        // paper.
        QCOMPARE(joined("Section1", "Text13"), QString());
        // Whole, however long: the texts shrink and wrap within their areas.
        QCOMPARE(joined("Section2", "lblEmpresa"), clinic.nomeFantasia);
        // Street, city and state have to appear complete and in order; a text cut at the edge of
        // its area would lose words and fail here.
        QCOMPARE(joined("Section2", "lblEndereco"), clinic.enderecoCidadeUf());
        QCOMPARE(joined("Section2", "lblEmail"), clinic.email);
    }
};

// The moc include has to follow the class, because the generated code defines members of
// TestRptEncaminhamento and needs its full declaration.
TALVORA_TEST_MAIN(TestRptEncaminhamento)
#include "tst_rptencaminhamento.moc"
