// The visual-acuity certificate: every fixed and filled text read back from its PDF in its place, the grey
// header band of the exam table, the stored row and the doctor chosen at the print, a clinic without e-mail,
// the logo, and the refusals.

#include "exams/rptacuidadevisual.h"
#include "common/session.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"
#include "support/logofile.h"
#include "support/letterheadfixture.h"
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
using namespace talvora::test;

namespace {

constexpr int IdExame = 8;

const QString NadaParaImprimir = QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!");

// A stored exam of CARLA DIAS of ALFA by DRA. BEATRIZ, last saved on 10 March 2024.
void addExam(const QVariantMap &more = {})
{
    QVariantMap row{
        {QStringLiteral("id"), IdExame},
        {QStringLiteral("codigo_medico"), 2},
        {QStringLiteral("empresa_codigo"), 1},
        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
        {QStringLiteral("funcionario_codigo"), 3},
        {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
        {QStringLiteral("documento"), QStringLiteral("123.456.789-00")},
        {QStringLiteral("nascimento"), QDate(1990, 3, 15)},
        {QStringLiteral("setor"), QStringLiteral("PRODUÇÃO")},
        {QStringLiteral("funcao"), QStringLiteral("OPERADORA")},
        {QStringLiteral("acuidade_ler_resultado"), QStringLiteral("Aprovado")},
        {QStringLiteral("acuidade_ler_lente"), QStringLiteral("Sim")},
        {QStringLiteral("acuidade_ler_data"), QDate(2024, 3, 4)},
        {QStringLiteral("acuidade_long_resultado"), QStringLiteral("Reprovado")},
        {QStringLiteral("acuidade_long_lente"), QStringLiteral("Não")},
        {QStringLiteral("acuidade_long_data"), QDate(2024, 3, 5)},
        {QStringLiteral("acuidade_crom_resultado"), QStringLiteral("Aprovado")},
        {QStringLiteral("acuidade_crom_lente"), QStringLiteral("Não")},
        {QStringLiteral("acuidade_crom_data"), QDate(2024, 3, 6)},
        {QStringLiteral("data_exame"), QDate(2024, 3, 10)},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("Atestado_Acuidade_Visual"), row);
}

} // namespace

class TestRptAcuidadeVisual : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QTemporaryDir m_out;

    QList<Preview_Crystal *> previews() const { return m_main->findChildren<Preview_Crystal *>(); }

    // Prints as the window's button does once its own refusals are passed; the viewer that opened, if any.
    Preview_Crystal *print(const QVariant &id, const QVariant &medico, const QString &logo = QString())
    {
        ImprimeAcuidadeVisual(m_main, id, medico, logo);
        const QList<Preview_Crystal *> shown = previews();
        return shown.isEmpty() ? nullptr : shown.first();
    }

    QString printToPdf(const QVariant &medico, const QString &name, QList<Pdf::Word> *words = nullptr,
                       const QString &logo = QString())
    {
        Preview_Crystal *preview = print(IdExame, medico, logo);
        if (!preview)
            return QString();
        const QString path = m_out.filePath(name + QStringLiteral(".pdf"));
        if (!preview->CRViewer->writePdf(path))
            return QString();
        if (words)
            *words = Pdf::words(path);
        return path;
    }

    // An element's area on the page, in points.
    static QRectF pageArea(const QString &sectionName, const QString &name)
    {
        return Pdf::elementArea(rptAcuidade_Visual::layout(), sectionName, name);
    }

    // The words inside an element's area on page 1, in reading order.
    static QString joined(const QList<Pdf::Word> &words, const QString &section, const QString &name)
    {
        return Pdf::printedIn(words, rptAcuidade_Visual::layout(), section, name).join(QLatin1Char(' '));
    }

    static QString joined(const QList<Pdf::Word> &words, const char *section, const char *name)
    {
        return joined(words, QString::fromLatin1(section), QString::fromLatin1(name));
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        QVERIFY(m_out.isValid());
    }

    void init()
    {
        resetSeams();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Razao_Social = 'CLÍNICA DE TESTE LTDA', "
                                     "CGC_CPF = '11.222.333/0001-81', Telefone = '(19) 3333-4444', "
                                     "Celular = '(19) 99999-8888', Email = 'contato@clinica.com.br', "
                                     "Endereco = 'RUA A, 10', cidade = 'CAMPINAS'"));
        Fixture::buildWorld();
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '12345' WHERE CodMedico = 2"));
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = '67890' WHERE CodMedico = 3"));
        QVERIFY(openSession(m_main));
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // Every fixed and filled text where the layout puts it.
    void texts_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *section, const char *element, const QString &expected) {
            QTest::newRow(QStringLiteral("%1 %2").arg(QLatin1String(section), QLatin1String(element)).toUtf8().constData())
                << QString::fromLatin1(section) << QString::fromLatin1(element) << expected;
        };
        row("Section4", "Label1", QStringLiteral("ATESTADO DE ACUIDADE VISUAL"));
        row("Section2", "lblEmpresa", QStringLiteral("CLÍNICA DE TESTE LTDA"));
        row("Section2", "lblCNPJ", QStringLiteral("CNPJ: 11.222.333/0001-81"));
        row("Section2", "Label4", QStringLiteral("DRA. BEATRIZ CRM - 12345"));
        row("Section2", "lblTelefones", QStringLiteral("(19) 3333-4444 | (19) 99999-8888"));
        row("Section2", "lblEmail", QStringLiteral("contato@clinica.com.br"));
        row("Section2", "lblEndereco", QStringLiteral("RUA A, 10"));
        row("Section1", "Label8", QStringLiteral("Empresa:"));
        row("Section1", "Text1", QStringLiteral("ALFA LTDA"));
        row("Section1", "Label9", QStringLiteral("Funcionário (a):"));
        row("Section1", "Text2", QStringLiteral("CARLA DIAS"));
        row("Section1", "Label10", QStringLiteral("Data Nascimento:"));
        row("Section1", "Text3", QStringLiteral("15/03/1990"));
        row("Section1", "Label11", QStringLiteral("Nº RG/ CTPS:"));
        row("Section1", "Text4", QStringLiteral("123.456.789-00"));
        row("Section1", "Label12", QStringLiteral("Setor:"));
        row("Section1", "Text5", QStringLiteral("PRODUÇÃO"));
        row("Section1", "Label13", QStringLiteral("Função:"));
        row("Section1", "Text6", QStringLiteral("OPERADORA"));
        row("Section1", "Label2", QStringLiteral("EXAME"));
        row("Section1", "Label3", QStringLiteral("RESULTADO"));
        row("Section1", "Label5", QStringLiteral("DATA DO EXAME"));
        row("Section1", "Label16",
            QStringLiteral("Acuidade visual comprovada pela capacidade de ler as letras J-1 do padrão JAEGER para "
                           "visão próxima a 40 cm de distância."));
        row("Section1", "Text7", QStringLiteral("Aprovado"));
        row("Section1", "Label17", QStringLiteral("Lentes Corretivas"));
        row("Section1", "Text8", QStringLiteral("Sim"));
        row("Section1", "Text9", QStringLiteral("04/03/2024"));
        row("Section1", "Label18",
            QStringLiteral("Acuidade visual para visão longínqua, igual ou superior a 20/20 da escala SNELLEN."));
        row("Section1", "Text10", QStringLiteral("Reprovado"));
        row("Section1", "Label20", QStringLiteral("Lentes Corretivas"));
        row("Section1", "Text11", QStringLiteral("Não"));
        row("Section1", "Text12", QStringLiteral("05/03/2024"));
        // The tab between the two halves prints as white space.
        row("Section1", "Label27", QStringLiteral("Visão cromática normal, comprovada através do teste YSHIHARA."));
        row("Section1", "Text13", QStringLiteral("Aprovado"));
        row("Section1", "Label21", QStringLiteral("Lentes Corretivas"));
        row("Section1", "Text14", QStringLiteral("Não"));
        row("Section1", "Text15", QStringLiteral("06/03/2024"));
        row("Section1", "Label22", QStringLiteral("OBSERVAÇÕES:"));
        row("Section1", "Label25", QStringLiteral("1- Admite-se o emprego de métodos equivalentes aos especificados."));
        row("Section1", "Label26",
            QStringLiteral("2- O exame médico tem validade de acordo ao PCMSO referente aos cargos e funções dos "
                           "funcionários."));
        row("Section1", "lblLocal", QStringLiteral("CAMPINAS, 10/03/2024"));
        row("Section1", "Label24", QStringLiteral("Local e data"));
        row("Section1", "lblMedico", QStringLiteral("DRA. BEATRIZ"));
        row("Section1", "lblCRM", QStringLiteral("CRM - 12345"));
        row("Section1", "Label23", QStringLiteral("Medicina do Trabalho"));
        row("Section1", "Text16", QStringLiteral("CARLA DIAS"));
    }

    void texts()
    {
        QFETCH(QString, section);
        QFETCH(QString, element);
        QFETCH(QString, expected);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        QList<Pdf::Word> words;
        QVERIFY(!printToPdf(2, QStringLiteral("textos"), &words).isEmpty());
        QCOMPARE(joined(words, section, element), expected);
    }

    // The page as a whole: one A4 page, the viewer's caption, no design text of the filled labels, the
    // doctor twice, the header band grey under its captions and the cells white.
    void page()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        Preview_Crystal *preview = print(IdExame, 2);
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Atestado de Acuidade Visual"));
        QVERIFY(MessageBoxes::shown().isEmpty());
        const QString pdf = m_out.filePath(QStringLiteral("pagina.pdf"));
        QVERIFY(preview->CRViewer->writePdf(pdf));
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QList<Pdf::Word> words = Pdf::words(pdf);
        QCOMPARE(Pdf::find(words, QStringLiteral("MEDICO")).size(), 0);
        QCOMPARE(Pdf::find(words, QStringLiteral("BEATRIZ")).size(), 2);
        QCOMPARE(Pdf::find(words, QStringLiteral("12345")).size(), 2);

        const QImage rendered = Pdf::render(pdf, 1, 72);
        QVERIFY(!rendered.isNull());
        const QRectF band = pageArea(QStringLiteral("Section1"), QStringLiteral("Shape4"));
        const QRectF cell = pageArea(QStringLiteral("Section1"), QStringLiteral("ShapeLerResultado"));
        // Left of the "EXAME" caption in the band, and low in the result cell under the band.
        QCOMPARE(rendered.pixelColor(int(band.left() + 10), int(band.center().y())), QColor(192, 192, 192));
        QCOMPARE(rendered.pixelColor(int(band.right() - 10), int(band.center().y())), QColor(192, 192, 192));
        QCOMPARE(rendered.pixelColor(int(cell.left() + 10), int(cell.bottom() - 5)), QColor(Qt::white));
        // The band's edge is framed black by the cells' frames.
        QCOMPARE(qGray(rendered.pixel(int(band.left() + 30), int(band.top()))) < 100, true);
    }

    // The bound fields print the stored row, saved after the window showed it, with the doctor chosen in the
    // list at the print in the header and the signature box.
    void storedRowAndChosenDoctor()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        Database::run(QStringLiteral("UPDATE Atestado_Acuidade_Visual SET setor = 'EXPEDIÇÃO', data_exame = ?, "
                                     "acuidade_long_data = ? WHERE id = ?"),
                      {QDate(2025, 1, 2), QDate(2025, 1, 2), IdExame});
        QList<Pdf::Word> words;
        QVERIFY(!printToPdf(QStringLiteral("3"), QStringLiteral("medico"), &words).isEmpty());
        QCOMPARE(joined(words, "Section1", "Text5"), QStringLiteral("EXPEDIÇÃO"));
        QCOMPARE(joined(words, "Section1", "Text12"), QStringLiteral("02/01/2025"));
        QCOMPARE(joined(words, "Section1", "lblLocal"), QStringLiteral("CAMPINAS, 02/01/2025"));
        QCOMPARE(joined(words, "Section2", "Label4"), QStringLiteral("DR. CARLOS CRM - 67890"));
        QCOMPARE(joined(words, "Section1", "lblMedico"), QStringLiteral("DR. CARLOS"));
        QCOMPARE(joined(words, "Section1", "lblCRM"), QStringLiteral("CRM - 67890"));
    }

    // A clinic without e-mail or mobile, and a test never done: what has no value prints empty, the joined
    // texts keep their other parts (the telephone without a separator after it).
    void emptyValues()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Email = NULL, Celular = NULL"));
        addExam({{QStringLiteral("acuidade_crom_resultado"), QVariant()},
                 {QStringLiteral("acuidade_crom_lente"), QVariant()},
                 {QStringLiteral("acuidade_crom_data"), QVariant()},
                 {QStringLiteral("nascimento"), QVariant()}});
        QList<Pdf::Word> words;
        QVERIFY(!printToPdf(2, QStringLiteral("vazios"), &words).isEmpty());
        QCOMPARE(joined(words, "Section2", "lblEmail"), QString());
        QCOMPARE(joined(words, "Section2", "lblTelefones"), QStringLiteral("(19) 3333-4444"));
        QCOMPARE(joined(words, "Section1", "Text13"), QString());
        QCOMPARE(joined(words, "Section1", "Text14"), QString());
        QCOMPARE(joined(words, "Section1", "Text15"), QString());
        QCOMPARE(joined(words, "Section1", "Text3"), QString());
        QCOMPARE(joined(words, "Section1", "Label21"), QStringLiteral("Lentes Corretivas"));
        QCOMPARE(joined(words, "Section1", "Text7"), QStringLiteral("Aprovado"));
    }

    // Nothing stored to print: a new exam not yet saved, or one deleted at another workstation since the
    // window showed it.
    void nothingToPrint_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::newRow("not saved") << QVariant();
        QTest::newRow("deleted elsewhere") << QVariant(IdExame + 1);
    }

    void nothingToPrint()
    {
        QFETCH(QVariant, id);
        addExam();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(id, 2));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), NadaParaImprimir);
    }

    // The logo path the window read: a picture prints in the logo's area; no path or no such file prints
    // none; a file that is not a picture stops the print with the certificate's message.
    void logo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("printed");
        QTest::newRow("picture") << "picture" << true;
        QTest::newRow("no path") << "none" << false;
        QTest::newRow("no such file") << "missing" << false;
    }

    void logo()
    {
        QFETCH(QString, kind);
        QFETCH(bool, printed);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString path = logoFile(m_out.path(), kind);
        QCOMPARE(path.isEmpty(), kind == QLatin1String("none"));
        addExam();
        const QString pdf = printToPdf(2, QStringLiteral("logo-") + kind, nullptr, path);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(MessageBoxes::shown().isEmpty());
        const QImage page = Pdf::render(pdf, 1, 72);
        const int x = (600 + 213 + 50 * 15) / 20;
        const int y = (1000 + 921 + 283 + 20 * 15) / 20;
        QCOMPARE(qGray(page.pixel(x, y)) < 128, printed);
    }

    void logoNotAPicture()
    {
        const QString path = logoFile(m_out.path(), QStringLiteral("text"));
        QVERIFY(!path.isEmpty());
        addExam();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(IdExame, 2, path));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"),
                  QStringLiteral("Não foi possível carregar a logomarca:\n") + path);
    }

    // A failure while the row is read is shown with its number and description, and no report opens.
    void readFailure()
    {
        addExam();
        Database::run(QStringLiteral("DROP TABLE Atestado_Acuidade_Visual"));
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(IdExame, 2));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Código do Erro: ")), qPrintable(box.text));
    }

    // A clinic's own letterhead: long names and address, a telephone without a mobile, a doctor with a long
    // name and the logo of the size the set-up wizard recommends, every fact of it printed whole.
    void letterhead_data() { Letterhead::addClinics(); }
    void letterhead()
    {
        QFETCH(Letterhead::Clinic, clinic);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Letterhead::storeClinic(clinic, 2);
        addExam();
        QList<Pdf::Word> words;
        const QString pdf = printToPdf(2, QStringLiteral("timbre"), &words, Letterhead::recommendedLogo(m_out.path()));
        QVERIFY(!pdf.isEmpty());
        const QString logo = Letterhead::wholeLogo(pdf, Pdf::elementArea(rptAcuidade_Visual::layout(), QStringLiteral("Section2"),
                                                                         QStringLiteral("Image1")));
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        const QString facts = Letterhead::examLetterhead(words, rptAcuidade_Visual::layout(), clinic);
        QVERIFY2(facts.isEmpty(), qPrintable(facts));
    }
};

TALVORA_TEST_MAIN(TestRptAcuidadeVisual)
#include "tst_rptacuidadevisual.moc"
