// The audiometry print: its refusals, the report read back from its PDF (every text in its place, the stored
// row, the doctor chosen at the print, the clinic's empty fields), the audiogram placed whole, the logo, and
// the failures that show no report.

#include "exams/rptaudiometria.h"
#include "foundation/operatorpassword.h"
#include "common/session.h"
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

#include "registries/clinic/companyfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace talvora;
using namespace talvora::test;

namespace {

constexpr int IdExame = 5;

const QString NadaParaImprimir = QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!");

// A stored exam of CARLA DIAS of ALFA by DRA. BEATRIZ, with a few thresholds of each ear.
void addExam(const QVariantMap &more = {})
{
    QVariantMap row{
        {QStringLiteral("id"), IdExame},
        {QStringLiteral("empresa_codigo"), 1},
        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
        {QStringLiteral("empresa_cnpj"), QStringLiteral("01.222.333/0001-44")},
        {QStringLiteral("funcionario_codigo"), 3},
        {QStringLiteral("funcionario_nome"), QStringLiteral("CARLA DIAS")},
        {QStringLiteral("funcionario_cpf"), QStringLiteral("123.456.789-00")},
        {QStringLiteral("medico_codigo"), 2},
        {QStringLiteral("funcionario_setor"), QStringLiteral("PRODUÇÃO")},
        {QStringLiteral("funcionario_funcao"), QStringLiteral("OPERADORA")},
        {QStringLiteral("funcionario_datanasc"), QDate(1990, 3, 15)},
        {QStringLiteral("tipo_exame"), QStringLiteral("Periódico")},
        {QStringLiteral("od_va500"), 20},
        {QStringLiteral("od_va1k"), 25},
        {QStringLiteral("od_vo1k"), 15},
        {QStringLiteral("oe_va2k"), 30},
        {QStringLiteral("oe_vo2k"), 20},
        {QStringLiteral("parecer_audiologico"), QStringLiteral("LIMIARES AUDITIVOS DENTRO DOS PADRÕES DE NORMALIDADE")},
        {QStringLiteral("data_exame"), QDate(2024, 3, 10)},
        {QStringLiteral("proximo_exame"), QStringLiteral("6 Meses")},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("Atestado_Audiometria"), row);
}

struct PdfImage
{
    int page = 0;
    int width = 0;
    int height = 0;
    int xPpi = 0;  // pixels to the inch as placed on the page
    int yPpi = 0;
};

// The pictures of a PDF as pdfimages -list gives them.
QList<PdfImage> pdfImages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {{-1, -1, -1, -1, -1}};
    QList<PdfImage> images;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() < 14 || cells.at(2) != QLatin1String("image"))
            continue;  // soft masks and blank lines
        images << PdfImage{cells.at(0).toInt(), cells.at(3).toInt(), cells.at(4).toInt(), cells.at(12).toInt(),
                           cells.at(13).toInt()};
    }
    return images;
}

// The smallest rectangle holding every strongly red or blue pixel of the picture.
QRect colouredBounds(const QImage &picture)
{
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - c.blue()) > 100 && c.green() < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

// The first picture of the PDF, taken out whole.
QImage firstPdfImage(const QString &pdf, const QString &folder)
{
    QProcess process;
    const QString prefix = QDir(folder).filePath(QStringLiteral("extraida"));
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral("-000.png"));
}

} // namespace

class TestRptAudiometria : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QTemporaryDir m_out;
    std::unique_ptr<QTemporaryDir> m_temp;  // TEMP of each test: where the audiograms go

    QList<Preview_Crystal *> previews() const { return m_main->findChildren<Preview_Crystal *>(); }

    QString audiogramFolder() const
    {
        return QDir(m_temp->path()).filePath(QStringLiteral("talvora-%1").arg(::geteuid()));
    }

    QStringList audiograms() const
    {
        return QDir(audiogramFolder()).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    }

    // Prints as the window's button does once its own checks are done; the viewer that opened, if any.
    Preview_Crystal *print(const QVariant &id, const QVariant &medico, const QString &logo = QString())
    {
        ImprimeAudiometria(m_main, id, medico, logo);
        const QList<Preview_Crystal *> shown = previews();
        return shown.isEmpty() ? nullptr : shown.first();
    }

    QString writePdf(Preview_Crystal *preview, const QString &name)
    {
        const QString path = m_out.filePath(name + QStringLiteral(".pdf"));
        return preview->CRViewer->writePdf(path) ? path : QString();
    }

    // The words inside an element's area on page 1, in reading order.
    static QStringList printedIn(const QList<Pdf::Word> &words, const QString &sectionName, const QString &name)
    {
        return Pdf::printedIn(words, rptAudiometria::layout(), sectionName, name);
    }

    static QString joined(const QList<Pdf::Word> &words, const char *section, const char *name)
    {
        return printedIn(words, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
    }

    // The report of the stored exam as a PDF, and its words; empty when no report was shown.
    QString printToPdf(const QVariant &medico, const QString &name, QList<Pdf::Word> *words = nullptr,
                       const QString &logo = QString())
    {
        Preview_Crystal *preview = print(IdExame, medico, logo);
        if (!preview)
            return QString();
        const QString pdf = writePdf(preview, name);
        if (words)
            *words = Pdf::words(pdf);
        return pdf;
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
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        qputenv("TEMP", QFile::encodeName(m_temp->path()));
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
        m_temp.reset();
        qunsetenv("TEMP");
    }

    // Each refusal says why, reads nothing, draws no audiogram and shows no report.
    void refusals_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("medico");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString semMedico = QStringLiteral("Você precisa selecionar o médico!");
        QTest::newRow("no doctor") << QVariant(IdExame) << QVariant() << QStringLiteral("Atenção") << semMedico;
        QTest::newRow("doctor list empty text") << QVariant(IdExame) << QVariant(QString()) << QStringLiteral("Atenção")
                                                << semMedico;
        QTest::newRow("no doctor and no row: the doctor first") << QVariant() << QVariant() << QStringLiteral("Atenção")
                                                                << semMedico;
        QTest::newRow("new row not saved") << QVariant() << QVariant(2) << QStringLiteral("Atenção!") << NadaParaImprimir;
        QTest::newRow("doctor as the list's text") << QVariant() << QVariant(QStringLiteral("2"))
                                                   << QStringLiteral("Atenção!") << NadaParaImprimir;
    }

    void refusals()
    {
        QFETCH(QVariant, id);
        QFETCH(QVariant, medico);
        QFETCH(QString, title);
        QFETCH(QString, text);
        addExam();
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(id, medico));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, title, text);
        QVERIFY(audiograms().isEmpty());
    }

    // An empty table: nothing stored to print.
    void emptyTable()
    {
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(QVariant(), 2));
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), NadaParaImprimir);
    }

    // Every text of the report where the layout puts it, from the clinic record, the doctor chosen, the
    // stored row and the fixed captions.
    void texts_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *section, const char *element, const QString &expected) {
            QTest::newRow(QStringLiteral("%1 %2").arg(QLatin1String(section), QLatin1String(element)).toUtf8().constData())
                << QString::fromLatin1(section) << QString::fromLatin1(element) << expected;
        };
        row("Section4", "Label1", QStringLiteral("AUDIOMETRIA OCUPACIONAL"));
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
        row("Section1", "Label15",
            QStringLiteral("AUDIOMETRIA AVS - 500 E CABINE AUIOMÉTRICA DEVIDAMENTE CALIBRADOS PELO IMETRO"));
        row("Section1", "Label19", QStringLiteral("PARECER AUDIOLÓGICO:"));
        row("Section1", "Text7", QStringLiteral("LIMIARES AUDITIVOS DENTRO DOS PADRÕES DE NORMALIDADE"));
        row("Section1", "Label6", QStringLiteral("Próximo Exame:"));
        row("Section1", "Text8", QStringLiteral("6 Meses"));
        row("Section1", "lblLocal", QStringLiteral("CAMPINAS, 10/03/2024"));
        row("Section1", "Label24", QStringLiteral("Local e data"));
        row("Section1", "Text9", QStringLiteral("CARLA DIAS"));
        row("Section1", "lblMedico", QStringLiteral("DRA. BEATRIZ"));
        row("Section1", "lblCRM", QStringLiteral("CRM - 12345"));
        row("Section1", "Label23", QStringLiteral("Medicina do Trabalho"));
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
        const QString pdf = printToPdf(2, QStringLiteral("textos"), &words);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(printedIn(words, section, element).join(QLatin1Char(' ')), expected);
    }

    // The whole page: one A4 page, the viewer's caption, no design text left, the audiogram as the one
    // picture, whole (1053 x 564) and the very bitmap written for this print.
    void page()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        Preview_Crystal *preview = print(IdExame, 2);
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Audiometria Ocupacional"));
        QVERIFY(MessageBoxes::shown().isEmpty());
        const QString pdf = writePdf(preview, QStringLiteral("pagina"));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(Pdf::pageCount(pdf), 1);
        const QSizeF size = Pdf::pageSize(pdf);
        QVERIFY(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 841.9) < 1);
        const QList<Pdf::Word> words = Pdf::words(pdf);
        for (const char *design : {"NOME", "MÉDICO"})
            QVERIFY2(Pdf::find(words, QString::fromUtf8(design)).isEmpty(), design);

        const QList<PdfImage> images = pdfImages(pdf);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first().width, 1053);
        QCOMPARE(images.first().height, 564);

        QCOMPARE(audiograms(), QStringList{QStringLiteral("audiograma_20261217_100000.bmp")});
        const QImage drawn(QDir(audiogramFolder()).filePath(audiograms().first()));
        const QImage printed = firstPdfImage(pdf, m_out.path());
        QCOMPARE(printed.size(), drawn.size());
        QVERIFY(printed.convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32));

        // Stretched to its 10530 x 5640 twips: 1053 pixels over 7.3125 inches.
        QCOMPARE(images.first().xPpi, 144);
        QCOMPARE(images.first().yPpi, 144);
        // And in its place: the red and blue of the page lie where those of the bitmap fall, half a point a
        // pixel from the area's corner.
        const QImage rendered = Pdf::render(pdf, 1, 72);
        QVERIFY(!rendered.isNull());
        const ReportDefinition d = rptAudiometria::layout();
        const QRect twips = d.detail.element(QStringLiteral("Image3"))->area.translated(
            d.margins.left, d.margins.top + d.reportHeader.height + d.pageHeader.height);
        const QRect onBitmap = colouredBounds(drawn);
        const QRectF expected(twips.left() / 20.0 + onBitmap.left() * 0.5, twips.top() / 20.0 + onBitmap.top() * 0.5,
                              onBitmap.width() * 0.5, onBitmap.height() * 0.5);
        const QRect onPage = colouredBounds(rendered);
        const QString found = QStringLiteral("%1,%2 %3x%4 for %5,%6 %7x%8")
                                  .arg(onPage.x()).arg(onPage.y()).arg(onPage.width()).arg(onPage.height())
                                  .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height());
        QVERIFY2(qAbs(onPage.left() - expected.left()) < 1.5 && qAbs(onPage.top() - expected.top()) < 1.5
                     && qAbs(onPage.right() + 1 - expected.right()) < 1.5
                     && qAbs(onPage.bottom() + 1 - expected.bottom()) < 1.5,
                 qPrintable(found));
    }

    // The audiogram's legend (Normal, OD, OE) whole inside the page's frame, measured on the rendered page:
    // its right side is drawn, and it stands left of the frame's right line with nothing past it.
    void legendInsideTheFrame()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        const QString pdf = printToPdf(2, QStringLiteral("legenda"));
        QVERIFY(!pdf.isEmpty());
        // At 144 dpi a pixel of the page is ten twips, as a pixel of the audiogram is.
        const QImage page = Pdf::render(pdf, 1, 144);
        QVERIFY(!page.isNull());
        const auto px = [](int twips) { return qRound(twips / 10.0); };
        const auto dark = [&page](int x, int y) { return page.pixelColor(x, y).lightness() < 100; };
        const auto rightmostDark = [&](int y) {
            for (int x = page.width() - 1; x >= 0; --x)
                if (dark(x, y))
                    return x;
            return -1;
        };
        const ReportDefinition d = rptAudiometria::layout();

        // The frame: the boxes of the title and of the clinic block, their right sides.
        const int titleRight = rightmostDark(px(d.margins.top + d.reportHeader.height / 2));
        const int clinicRight = rightmostDark(px(d.margins.top + d.reportHeader.height + d.pageHeader.height / 2));
        QVERIFY(titleRight > 0 && clinicRight > 0);
        const int frameRight = qMin(titleRight, clinicRight);

        // The legend's rows, 22 to 136 pixels down the audiogram.
        const int imageTop = d.margins.top + d.reportHeader.height + d.pageHeader.height
                             + d.detail.element(QStringLiteral("Image3"))->area.top();
        const int top = px(imageTop + 220) + 2;
        const int bottom = px(imageTop + 1360) - 2;
        int legendRight = -1;
        for (int y = top; y <= bottom; ++y)
            legendRight = qMax(legendRight, rightmostDark(y));
        QVERIFY2(legendRight > 0 && legendRight < frameRight - 2,
                 qPrintable(QStringLiteral("legend ends at %1, frame at %2").arg(legendRight).arg(frameRight)));
        int side = 0;
        for (int y = top; y <= bottom; ++y)
            side += dark(legendRight, y) || dark(legendRight - 1, y) ? 1 : 0;
        QVERIFY2(side > (bottom - top + 1) * 9 / 10,
                 qPrintable(QStringLiteral("right side drawn on %1 of %2 rows").arg(side).arg(bottom - top + 1)));
    }

    // The bound boxes and the audiogram print the stored row: a change saved after the window showed it is
    // printed, while the doctor is the one chosen in the list at the print, not the one stored.
    void storedRowAndChosenDoctor()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        addExam();
        Database::run(QStringLiteral("UPDATE Atestado_Audiometria SET funcionario_setor = 'EXPEDIÇÃO', "
                                     "data_exame = ? WHERE id = ?"),
                      {QDate(2025, 1, 2), IdExame});
        QList<Pdf::Word> words;
        QVERIFY(!printToPdf(QStringLiteral("3"), QStringLiteral("medico"), &words).isEmpty());
        QCOMPARE(joined(words, "Section1", "Text5"), QStringLiteral("EXPEDIÇÃO"));
        QCOMPARE(joined(words, "Section1", "lblMedico"), QStringLiteral("DR. CARLOS"));
        QCOMPARE(joined(words, "Section1", "lblCRM"), QStringLiteral("CRM - 67890"));
        QCOMPARE(joined(words, "Section2", "Label4"), QStringLiteral("DR. CARLOS CRM - 67890"));
        QCOMPARE(joined(words, "Section1", "lblLocal"), QStringLiteral("CAMPINAS, 02/01/2025"));
    }

    // Columns without a value print empty, the rest as usual; the telephones' bar stays.
    void emptyValues_data()
    {
        QTest::addColumn<QVariant>("empty");
        QTest::newRow("Null") << QVariant();
        QTest::newRow("empty text") << QVariant(QString());
    }

    void emptyValues()
    {
        QFETCH(QVariant, empty);
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Telefone = ?, Celular = ?, Email = ?, Endereco = ?, "
                                     "cidade = ?"),
                      {empty, empty, empty, empty, empty});
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CRM = ? WHERE CodMedico = 2"), {empty});
        addExam({{QStringLiteral("funcionario_datanasc"), QVariant()},
                 {QStringLiteral("funcionario_setor"), empty},
                 {QStringLiteral("data_exame"), QVariant()},
                 {QStringLiteral("proximo_exame"), empty}});
        QList<Pdf::Word> words;
        QVERIFY(!printToPdf(2, QStringLiteral("vazios"), &words).isEmpty());
        // No number given: no separator either.
        QCOMPARE(joined(words, "Section2", "lblTelefones"), QString());
        QCOMPARE(joined(words, "Section2", "lblEmail"), QString());
        QCOMPARE(joined(words, "Section2", "lblEndereco"), QString());
        QCOMPARE(joined(words, "Section2", "lblEmpresa"), QStringLiteral("CLÍNICA DE TESTE LTDA"));
        QCOMPARE(joined(words, "Section2", "Label4"), QStringLiteral("DRA. BEATRIZ CRM -"));
        QCOMPARE(joined(words, "Section1", "lblCRM"), QStringLiteral("CRM -"));
        QCOMPARE(joined(words, "Section1", "lblLocal"), QStringLiteral(","));
        QCOMPARE(joined(words, "Section1", "Text3"), QString());
        QCOMPARE(joined(words, "Section1", "Text5"), QString());
        QCOMPARE(joined(words, "Section1", "Text8"), QString());
        QCOMPARE(joined(words, "Section1", "Text2"), QStringLiteral("CARLA DIAS"));
    }

    // An exam deleted at another workstation since the window showed it: the boxes print empty and no
    // audiogram is drawn, the labels as usual.
    void rowNoLongerStored()
    {
        const QString missing = Pdf::popplerMissing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QList<Pdf::Word> words;
        const QString pdf = printToPdf(2, QStringLiteral("apagado"), &words);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(joined(words, "Section1", "Text1"), QString());
        QCOMPARE(joined(words, "Section1", "Text9"), QString());
        QCOMPARE(joined(words, "Section1", "lblMedico"), QStringLiteral("DRA. BEATRIZ"));
        QCOMPARE(joined(words, "Section1", "lblLocal"), QStringLiteral("CAMPINAS,"));
        QVERIFY(pdfImages(pdf).isEmpty());
        QVERIFY(audiograms().isEmpty());
    }

    // The logo path the window read: a picture prints in the logo's area; no path, or a path naming no
    // file, prints none; a file that is no picture stops the print before any audiogram is drawn.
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
        QCOMPARE(pdfImages(pdf).size(), printed ? 2 : 1);
        const QImage page = Pdf::render(pdf, 1, 72);
        // The picture's middle: 50 x 20 pixels of 15 twips from the logo's corner.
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
        QVERIFY(audiograms().isEmpty());
    }

    // A failure while the audiogram is drawn or saved is shown with its number and description, and no
    // report opens; the next print works.
    void drawingFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("number");
        QTest::newRow("threshold beyond 16 bits") << "overflow" << 6;
        QTest::newRow("folder is a link") << "link" << 75;
        QTest::newRow("folder open to others") << "open" << 75;
    }

    void drawingFailures()
    {
        QFETCH(QString, fault);
        QFETCH(int, number);
        addExam(fault == QLatin1String("overflow") ? QVariantMap{{QStringLiteral("oe_va8k"), 40000}} : QVariantMap{});
        if (fault == QLatin1String("link")) {
            const QString elsewhere = m_out.filePath(QStringLiteral("outro-lugar"));
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, audiogramFolder()));
        }
        if (fault == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(audiogramFolder()));
            QVERIFY(QFile::setPermissions(audiogramFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 | QFile::ReadOther | QFile::ExeOther));
        }
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(!print(IdExame, 2));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Código do Erro: %1\nDescrição: ").arg(number)), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nSe o erro persistir contate o desenvolvedor do software...")));
        if (fault == QLatin1String("overflow"))
            QCOMPARE(box.text, companytest::dataError(6, QStringLiteral("Estouro")));
        QVERIFY(QDir(m_out.filePath(QStringLiteral("outro-lugar"))).isEmpty());
    }

    // The print writes nothing: the row and the table are as they were, and a second print in the same
    // second leaves one picture.
    void changesNothing()
    {
        addExam();
        const QVariantMap before = Fixture::storedRow(QStringLiteral("Atestado_Audiometria"), {{QStringLiteral("id"), IdExame}});
        QVERIFY(print(IdExame, 3));
        QVERIFY(print(IdExame, 3));
        QCOMPARE(previews().size(), 1);
        QCOMPARE(Fixture::storedRow(QStringLiteral("Atestado_Audiometria"), {{QStringLiteral("id"), IdExame}}), before);
        QCOMPARE(TestDb::integers(QStringLiteral("SELECT id FROM Atestado_Audiometria")), QList<int>{IdExame});
        QCOMPARE(audiograms().size(), 1);
        QVERIFY(MessageBoxes::shown().isEmpty());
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
        const QString logo = Letterhead::wholeLogo(pdf, Pdf::elementArea(rptAudiometria::layout(), QStringLiteral("Section2"),
                                                                         QStringLiteral("Image1")));
        QVERIFY2(logo.isEmpty(), qPrintable(logo));
        const QString facts = Letterhead::examLetterhead(words, rptAudiometria::layout(), clinic);
        QVERIFY2(facts.isEmpty(), qPrintable(facts));
    }
};

TALVORA_TEST_MAIN(TestRptAudiometria)
#include "tst_rptaudiometria.moc"
