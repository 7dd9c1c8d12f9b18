// A report drawn smaller to fit its sheet, and pictures fitted into their frames with their proportions kept.

#include "platform/report.h"
#include "support/pdfpages.h"
#include "support/testmain.h"

#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

namespace {

// Twips, 20 to the point and 1440 to the inch: an upright A4 sheet with a margin of 18 points.
constexpr int A4Width = 11906;
constexpr int A4Height = 16838;
constexpr int Margin = 360;

// QSKIP returns from the function it stands in, so this is a macro: inside a helper function it
// would end the helper and the test would run on. The do/while makes it one statement.
#define SKIP_WITHOUT_POPPLER()                         \
    do {                                               \
        const QString missing = Pdf::popplerMissing(); \
        if (!missing.isEmpty())                        \
            QSKIP(qPrintable(missing));                \
    } while (false)

// A report of the given width whose detail is `height` high, with a word at its top left and one at its
// bottom right.
ReportDefinition tall(int width, int height, bool scale)
{
    const ReportFont mono{.family = QStringLiteral("Courier New"), .points = 10};
    // The other four sections are 0 high, so the width and the detail's height alone decide the
    // scale. Fim is right-aligned and ends at x = width, which lets scaleToFit() read the drawn
    // width from the right end of that word.
    return ReportDefinition{
        .name = QStringLiteral("rptEscala"),
        .caption = QStringLiteral("Escala"),
        .width = width,
        .margins = {.left = Margin, .top = Margin, .right = Margin, .bottom = Margin},
        .scaleToFit = scale,
        .reportHeader = {QStringLiteral("Section4"), 0, {}},
        .pageHeader = {QStringLiteral("Section2"), 0, {}},
        .detail = {QStringLiteral("Section1"), height,
                   {ReportElement::label(QStringLiteral("Inicio"), QRect(0, 0, 1000, 300), QStringLiteral("INICIO"), mono),
                    ReportElement::label(QStringLiteral("Fim"), QRect(width - 1000, height - 300, 1000, 300),
                                         QStringLiteral("FIM"), mono, ReportAlignment::Right)}},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

} // namespace

class TestReportScale : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    // Numbers the files for the whole run of the class, so that one row does not write over the
    // PDF of another.
    int files = 0;

    QString pdf(const Report &report)
    {
        const QString path = out.filePath(QStringLiteral("escala%1.pdf").arg(++files));
        return Pdf::write(*report.document(), path) ? path : QString();
    }

private slots:
    void scaleToFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scale");
        QTest::addColumn<int>("pages");
        QTest::addColumn<qreal>("expected");  // the scale the page shows
        // Between the margins are left 11906 - 720 = 11186 twips across and 16838 - 720 = 16118
        // down.
        const int insideWidth = A4Width - 2 * Margin;
        const int insideHeight = A4Height - 2 * Margin;
        // The height is 16918, so the scale is 16118 / 16918, about 0.953.
        QTest::newRow("taller than the sheet") << 10000 << insideHeight + 800 << true << 1
                                               << qreal(insideHeight) / (insideHeight + 800);
        // The width is 13186, so the scale is 11186 / 13186, about 0.848.
        QTest::newRow("wider than the sheet") << insideWidth + 2000 << 5000 << true << 1
                                              << qreal(insideWidth) / (insideWidth + 2000);
        QTest::newRow("fits: never larger") << 8000 << 5000 << true << 1 << qreal(1);
    }

    void scaleToFit()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, scale);
        QFETCH(int, pages);
        QFETCH(qreal, expected);
        const QString path = pdf(Report(tall(width, height, scale)));
        QVERIFY(!path.isEmpty());
        QCOMPARE(Pdf::pageCount(path), pages);
        const QList<Pdf::Word> words = Pdf::words(path);
        const QList<Pdf::Word> inicio = Pdf::find(words, QStringLiteral("INICIO"));
        QCOMPARE(inicio.size(), 1);
        // The margins stay as they are: the report's corner is where it was.
        QVERIFY(qAbs(inicio.first().box.left() - Margin / 20.0) < 1.5);
        const QList<Pdf::Word> fim = Pdf::find(words, QStringLiteral("FIM"));
        QCOMPARE(fim.size(), 1);
        // The far corner's word, drawn at the scale: its right end at the scaled width, above the bottom margin.
        const qreal right = (Margin + expected * width) / 20.0;
        // In the row that is too wide, right is (360 + 11186) / 20 = 577.3 points, the right
        // margin itself; unscaled it would be 677.3, far outside the tolerance of 2.
        QVERIFY2(qAbs(fim.first().box.right() - right) < 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(fim.first().box.right()).arg(right)));
        QVERIFY(fim.first().box.bottom() <= (A4Height - Margin) / 20.0 + 0.5);
    }

    void fittedPicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");  // in twips from the frame's corner
        // The frame is 2000 x 1000 twips.
        QTest::newRow("wider than the frame") << QSize(400, 100) << QRect(0, 250, 2000, 500);
        // The smaller of 2000 / 100 and 1000 / 200 counts: 5 twips to a pixel give 500 x 1000,
        // centred at (2000 - 500) / 2 = 750.
        QTest::newRow("taller than the frame") << QSize(100, 200) << QRect(750, 0, 500, 1000);
        QTest::newRow("the frame's own shape") << QSize(20, 10) << QRect(0, 0, 2000, 1000);
    }

    void fittedPicture()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        // Taken for its page setup; the two words are replaced below by the picture, whose frame
        // lies well inside the 10000 x 3000 detail.
        ReportDefinition definition = tall(10000, 3000, false);
        const QRect frame(1000, 500, 2000, 1000);
        definition.detail.elements = {ReportElement::image(QStringLiteral("Image1"), frame).fitted()};
        Report report(definition);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The picture is set on the element of the finished report, found by section and element
        // name, so both must match the definition.
        report.element(QStringLiteral("Section1"), QStringLiteral("Image1"))->picture = image;

        // 144 dots to the inch: ten twips to the pixel.
        const QImage page = Pdf::render(pdf(report), 1, 144);
        QVERIFY(!page.isNull());
        // x and y are twips from the frame's corner: x = 0 reads pixel (360 + 1000) / 10 = 136.
        // White paper has a high red value too, so the low green is what tells the picture from
        // it.
        auto red = [&](int x, int y) {
            const QColor c = page.pixelColor((Margin + frame.left() + x) / 10, (Margin + frame.top() + y) / 10);
            return c.red() > 200 && c.green() < 60;
        };
        // Four pixels, to keep the samples off blended edges. It must stay below the smallest gap
        // beside a picture, 250, or the outside samples would leave the frame.
        const int inset = 40;
        QVERIFY(red(drawn.center().x(), drawn.center().y()));
        QVERIFY(red(drawn.left() + inset, drawn.top() + inset));
        QVERIFY(red(drawn.right() - inset, drawn.bottom() - inset));
        // Outside the picture, inside the frame: nothing.
        if (drawn.left() > 0)
            QVERIFY(!red(drawn.left() - inset, drawn.center().y()));
        if (drawn.top() > 0)
            QVERIFY(!red(drawn.center().x(), drawn.top() - inset));
    }
};

TALVORA_TEST_MAIN(TestReportScale)
#include "tst_reportscale.moc"
