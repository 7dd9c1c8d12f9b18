/*
 * Checks the report engine by printing small reports to PDF and reading back words, fonts and
 * pixels with poppler. Most tests build on testReport(), put elements into its bands, attach
 * ReportRows, have pdf() write the document, and compare where the words stand with places worked
 * out from the definition. Definitions are in twips and poppler's boxes in points, so expected
 * places go through pt(). Tests that read a PDF skip themselves when poppler is missing, while
 * value formats, conversions from millimetres and loading of pictures are checked without it.
 */
#include "platform/report.h"
#include "platform/units.h"
#include "support/pdfpages.h"
#include "support/testmain.h"

#include <QDate>
#include <QFontInfo>
#include <QFile>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTemporaryDir>

using namespace talvora;
using namespace talvora::test;

// Qt Test keeps column values by their metatype; this lets the data tables have a column of
// alignments.
Q_DECLARE_METATYPE(ReportAlignment)

namespace {

// Twips to the points that poppler measures in.
qreal pt(qreal twips)
{
    // A point is 20 twips, so the left margin of 600 is 30 points.
    return twips / 20.0;
}

// Across, a word's box is its glyphs' advance; down, poppler's box starts at the font's ascent, which may
// sit a little lower than the line's top.
constexpr qreal Across = 1.5;
// Checks of a word's top allow from 0.5 point above the expected place to this much below it. That
// is well under the height of a line even at 7 points, so a word on the wrong line cannot pass.
constexpr qreal Down = 3;

// The layout the tests print on: the margins and width of the certificate, and bands of round heights so
// that where a band starts is plain. Report header at 1000, page header at 1600 on the first page (1000 on
// the others), detail from 2000; the page footer ends 500 above the foot of the A4 paper (16838).
ReportDefinition testReport(QList<ReportElement> detail = {})
{
    // The section names are the keys that the tests hand to report.element(), and their numbers do
    // not follow the printing order: Section4 prints first and Section1 is the detail. Margins and
    // width add up to 600 + 10701 + 300 = 11601 twips, about 580 of the 595 points of A4 paper.
    return ReportDefinition{
        .name = QStringLiteral("rptTeste"),
        .caption = QStringLiteral("Relatório de teste"),
        .width = 10701,
        .margins = {.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .font = {.family = QStringLiteral("Arial"), .points = 8.25},
        .reportHeader = {QStringLiteral("Section4"), 600, {}},
        .pageHeader = {QStringLiteral("Section2"), 400, {}},
        .detail = {QStringLiteral("Section1"), 1000, std::move(detail)},
        .pageFooter = {QStringLiteral("Section3"), 300, {}},
        .reportFooter = {QStringLiteral("Section5"), 500, {}},
    };
}

// The top margin of 1000, the report header of 600 and the page header of 400. It holds for the
// first page only, as later pages have no report header and start the detail at 1400. It has to
// change together with testReport().
constexpr int DetailTop = 2000;
// The left margin of testReport(). Elements are placed from it, so an element at 1000 prints 1600
// twips from the paper's edge.
constexpr int Left = 600;

ReportFont font(const QString &family, qreal points, bool bold = false)
{
    return ReportFont{.family = family, .points = points, .bold = bold};
}

// A macro because QSKIP returns from the function it stands in; inside a helper function it would
// leave only the helper and the test would go on. The do and while make it a single statement that
// ends in a semicolon like a call.
#define SKIP_WITHOUT_POPPLER()                        \
    do {                                              \
        const QString missing = Pdf::popplerMissing(); \
        if (!missing.isEmpty())                       \
            QSKIP(qPrintable(missing));               \
    } while (false)

// Liberation Mono at 10 points: every character 6 points wide, so places in a line can be counted.
const ReportFont Mono = ReportFont{.family = QStringLiteral("Courier New"), .points = 10};

} // namespace

// One object serves all the tests, so the temporary folder and the file counter are shared by
// them, and the folder goes away with the object.
class TestReport : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    // Counts the PDFs written, so that each call of pdf() gets a name of its own and a test can
    // print twice without losing its first file.
    int files = 0;

    // The document written as a PDF file in the test's folder; its path.
    QString pdf(const Report &report)
    {
        const QString path = out.filePath(QStringLiteral("relatorio%1.pdf").arg(++files));
        // The document is laid out anew at each call, so changes made to the report since the last
        // one show. A failed write gives an empty path, which the callers meet as a failed check
        // or as missing words.
        if (!Pdf::write(*report.document(), path))
            return QString();
        return path;
    }

private slots:

    void fontsResolveToTheirSubstitutes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("resolved");
        // Each family is tried in both weights, as a substitute may be installed in regular only
        // and have its bold imitated or taken from another family.
        for (bool bold : {false, true}) {
            const char *weight = bold ? " bold" : "";
            QTest::addRow("Arial%s", weight) << "Arial" << bold << "Liberation Sans";
            QTest::addRow("Arial Narrow%s", weight) << "Arial Narrow" << bold << "Liberation Sans Narrow";
            QTest::addRow("Courier New%s", weight) << "Courier New" << bold << "Liberation Mono";
            QTest::addRow("Verdana%s", weight) << "Verdana" << bold << "DejaVu Sans";
        }
    }
    // A family that the system resolves to any other font would print wider or narrower text than the areas
    // were drawn for.
    void fontsResolveToTheirSubstitutes()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(QString, resolved);
        QCOMPARE(reportFontFamily(family), resolved);
        // Names of families are matched whatever their case.
        QCOMPARE(reportFontFamily(family.toUpper()), resolved);
        const QFont font = reportFont(ReportFont{.family = family, .points = 9.75, .bold = bold});
        // Report fonts have one pixel to the twip: 9.75 points times 20 is 195. Metrics taken from
        // such a font are therefore in twips, and the tests below divide by 20 to get points.
        QCOMPARE(font.pixelSize(), 195);
        const QFontInfo info(font);
        // QFont only repeats what was asked for. QFontInfo tells which font was matched, and
        // QRawFont below reads the name and weight from the font that is really loaded.
        QCOMPARE(info.family(), resolved);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(QRawFont::fromFont(font).familyName(), resolved);
        QCOMPARE(QRawFont::fromFont(font).weight() >= QFont::Bold, bold);
    }

    void thePdfCarriesOnlyTheSubstitutes()
    {
        SKIP_WITHOUT_POPPLER();
        // Four families in two weights make eight labels, one under the other in steps of 300
        // twips; labels.size() is read before the label is appended, so it serves as number and as
        // row. The accented letter in the caption matters: a substitute without it would bring a
        // further font into the file.
        QList<ReportElement> labels;
        for (const QString &family : {QStringLiteral("Arial"), QStringLiteral("Arial Narrow"), QStringLiteral("Courier New"),
                                      QStringLiteral("Verdana")})
            for (bool bold : {false, true})
                labels << ReportElement::label(QStringLiteral("Label%1").arg(labels.size()), QRect(0, 300 * labels.size(), 5000, 300),
                                               QStringLiteral("Atestado Saúde"), font(family, 10, bold));
        const QString path = pdf(Report(testReport(labels)));
        QVERIFY(!path.isEmpty());
        QStringList fonts = Pdf::fonts(path);
        fonts.sort();
        // The whole list is compared, so both a font that is missing and one that slipped in fail
        // the test.
        QCOMPARE(fonts, QStringList({QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold"),
                                     QStringLiteral("LiberationMono"), QStringLiteral("LiberationMono-Bold"),
                                     QStringLiteral("LiberationSans"), QStringLiteral("LiberationSans-Bold"),
                                     QStringLiteral("LiberationSansNarrow"), QStringLiteral("LiberationSansNarrow-Bold")}));
    }

    void textStandsWhereItsElementPutsIt_data()
    {
        QTest::addColumn<ReportAlignment>("alignment");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("left, Arial 9.75") << ReportAlignment::Left << "Arial" << 9.75 << false;
        QTest::newRow("centre, Arial 14.25 bold") << ReportAlignment::Center << "Arial" << 14.25 << true;
        QTest::newRow("centre, Arial Narrow 11.25 bold") << ReportAlignment::Center << "Arial Narrow" << 11.25 << true;
        QTest::newRow("right, Arial 9") << ReportAlignment::Right << "Arial" << 9.0 << false;
        QTest::newRow("right, Verdana 12") << ReportAlignment::Right << "Verdana" << 12.0 << false;
        QTest::newRow("left, Courier New 10") << ReportAlignment::Left << "Courier New" << 10.0 << false;
    }
    void textStandsWhereItsElementPutsIt()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(ReportAlignment, alignment);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        // With the left margin of 600 the area spans 1600 to 5600 twips across, or 80 to 280
        // points, with its centre at 180. Its top is at 2200 twips, or 110 points.
        const QRect area(1000, 200, 4000, 500);
        Report report(testReport({ReportElement::label(QStringLiteral("lblMarca"), area, QStringLiteral("Marca"),
                                                       font(family, points, bold), alignment)}));
        const QString path = pdf(report);
        const QList<Pdf::Word> words = Pdf::find(Pdf::words(path), QStringLiteral("Marca"));
        QCOMPARE(words.size(), 1);
        const QRectF box = words.first().box;
        QCOMPARE(words.first().page, 1);

        const qreal left = pt(Left + area.left());
        // QRect::right() is the last column inside the rectangle, x + width - 1. Adding 1 gives
        // the real edge: 4999 + 1 + 600 is 5600 twips.
        const qreal right = pt(Left + area.right() + 1);
        // Each alignment is checked at the edge it fixes. The other edge depends on the width of
        // the word in that font.
        switch (alignment) {
        case ReportAlignment::Left: QVERIFY2(qAbs(box.left() - left) < Across, qPrintable(QString::number(box.left()))); break;
        case ReportAlignment::Right: QVERIFY2(qAbs(box.right() - right) < Across, qPrintable(QString::number(box.right()))); break;
        case ReportAlignment::Center:
            QVERIFY2(qAbs(box.center().x() - (left + right) / 2) < Across, qPrintable(QString::number(box.center().x())));
            break;
        }
        const qreal top = pt(DetailTop + area.top());
        QVERIFY2(box.top() > top - 0.5 && box.top() < top + Down, qPrintable(QString::number(box.top())));
        // The height of the box shows the size that was printed. For 9.75 points it has to lie
        // between 9.75 and about 14.6, so a font scaled by mistake falls out on either side.
        QVERIFY2(box.height() > points && box.height() < points * 1.5, qPrintable(QString::number(box.height())));
    }

    // An area that holds several lines of its font wraps its text at the font's size.
    void wrapsAndCutsAtItsArea_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("placed");  // "word line column": its line and its place in the line
        QTest::addColumn<QStringList>("absent");

        // Ten characters to the line (1200 twips, a character a little over 120 twips wide, so that nine
        // characters and a blank fit); a line is about 227 twips high.
        const QString five = QStringLiteral("aaaa bbbb cccc dddd eeee");
        // Two lines of about 227 twips take 454 of the 500 available. In "dddd 1 5" the word
        // stands on the second line after five characters, "cccc" and a blank.
        QTest::newRow("two lines fit in the font's size")
            << QStringLiteral("aaaa bbbb cccc dddd") << QSize(1200, 500)
            << QStringList{"aaaa 0 0", "bbbb 0 5", "cccc 1 0", "dddd 1 5"} << QStringList{};
        QTest::newRow("wide enough for all") << five << QSize(3000, 240)
                                             << QStringList{"aaaa 0 0", "bbbb 0 5", "cccc 0 10", "dddd 0 15", "eeee 0 20"}
                                             << QStringList{};
        // The area is 10 twips wider than in the first row, so that ten whole characters fit
        // beside each other. "klmnop" then takes columns 0 to 5 of the second line, and "qr"
        // follows the blank at column 7.
        QTest::newRow("a word wider than the area breaks inside")
            << QStringLiteral("abcdefghijklmnop qr") << QSize(1210, 500) << QStringList{"abcdefghij 0 0", "klmnop 1 0", "qr 1 7"}
            << QStringList{};
        QTest::newRow("carriage returns and line feeds break lines, a pair once")
            << QStringLiteral("aaaa\rbbbb\r\ncccc\n\rdddd") << QSize(3000, 1200)
            << QStringList{"aaaa 0 0", "bbbb 1 0", "cccc 2 0", "dddd 4 0"} << QStringList{};
        QTest::newRow("a tab prints as a blank") << QStringLiteral("aaaa\tbbbb\t\t") << QSize(3000, 240)
                                                 << QStringList{"aaaa 0 0", "bbbb 0 5"} << QStringList{};
    }
    void wrapsAndCutsAtItsArea()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QStringList, placed);
        QFETCH(QStringList, absent);
        const QRect area(QPoint(2000, 100), size);
        Report report(testReport({ReportElement::label(QStringLiteral("lblTexto"), area, caption, Mono)}));
        const QString path = pdf(report);
        const QList<Pdf::Word> words = Pdf::words(path);
        // The font measures in twips, hence pt(). The check that follows would catch another font
        // in place of Liberation Mono before any place is worked out from a wrong line height.
        const qreal lineHeight = pt(QFontMetricsF(reportFont(Mono)).height());
        QVERIFY(lineHeight > 10 && lineHeight < 12);

        for (const QString &expected : std::as_const(placed)) {
            const QStringList parts = expected.split(QLatin1Char(' '));
            const QList<Pdf::Word> found = Pdf::find(words, parts.at(0));
            // Gathered only for the message, to show what was printed when the expected word is
            // missing or stands there twice.
            QString all;
            for (const Pdf::Word &word : words)
                all += word.text + QLatin1Char(' ');
            QVERIFY2(found.size() == 1, qPrintable(expected + QStringLiteral(" among ") + all));
            const QRectF box = found.first().box;
            const qreal top = pt(DetailTop + area.top()) + parts.at(1).toInt() * lineHeight;
            // Each character advances 6 points. For "dddd 1 5" the left edge is 2600 twips, or 130
            // points, plus 30, which makes 160.
            const qreal left = pt(Left + area.left()) + parts.at(2).toInt() * 6;
            QVERIFY2(box.top() > top - 0.5 && box.top() < top + Down, qPrintable(expected + QStringLiteral(" top %1").arg(box.top())));
            QVERIFY2(qAbs(box.left() - left) < Across, qPrintable(expected + QStringLiteral(" left %1").arg(box.left())));
        }
        // Nothing of what was cut off is in the file, not even cut glyphs.
        for (const QString &word : std::as_const(absent))
            QVERIFY2(Pdf::find(words, word).isEmpty(), qPrintable(word));
        // No word beyond those placed may be in the file, whether or not the row names it.
        QCOMPARE(words.size(), placed.size());
    }

    // A text too long for its area is never silently lost: an area that holds one line of its font prints it
    // in a smaller size, down to 70 %, on one line; then, in any area, wrapped in the largest size whose lines
    // fit, down to 70 %; what still does not fit is cut there at a word and ends in "…", a label's tail kept
    // whole after it. Labels and fields in their formats alike.
    void aTextTooLongShrinksThenWrapsThenEndsInAnEllipsis_data()
    {
        QTest::addColumn<bool>("field");  // a field in the format "#,##0.00" rather than a label
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tail");  // a label's
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ReportAlignment>("alignment");
        QTest::addColumn<QStringList>("lines");  // as printed, the words of a line joined by a blank
        QTest::addColumn<qreal>("points");       // the size they print in

        // Liberation Mono at 10 points: a character 120 twips wide at full size, 84 at 70 %; a line about 227
        // twips high, so that 240 holds one line, and 340 two lines of 7.5 points and less but one of 10.
        const QString five = QStringLiteral("aaaa bbbb cccc dddd eeee");
        const auto left = ReportAlignment::Left;
        QTest::newRow("fits") << false << "aaaa bbbb" << "" << QSize(1200, 240) << left << QStringList{"aaaa bbbb"} << 10.0;
        // Fourteen characters have 1500 twips, about 107.1 each. A character is 0.6 of its size
        // wide, which gives 8.93 points; in whole twips of font size that is 178, or 8.9.
        QTest::newRow("too wide: the largest size that fits")
            << false << "aaaa bbbb cccc" << "" << QSize(1500, 240) << left << QStringList{"aaaa bbbb cccc"} << 8.9;
        QTest::newRow("too wide, right-aligned")
            << false << "aaaa bbbb cccc" << "" << QSize(1500, 240) << ReportAlignment::Right << QStringList{"aaaa bbbb cccc"} << 8.9;
        // The width that counts is that of the formatted text: "1.234.567,50" has twelve
        // characters where the value has nine. 1300 / 12 is about 108.3 twips each, so 9.0 points
        // are the largest size that fits.
        QTest::newRow("a field's formatted value too wide")
            << true << "1234567,5" << "" << QSize(1300, 240) << ReportAlignment::Right << QStringList{"1.234.567,50"} << 9.0;
        // Here the height sets the size. A line takes about 22.7 twips for each point of size, and
        // 210 divided by that is about 9.25.
        QTest::newRow("lower than a line: the size whose line fits")
            << false << "aaaa" << "" << QSize(1200, 210) << left << QStringList{"aaaa"} << 9.25;
        // Nineteen characters in 1200 twips would need about 5.3 points, below the limit of 7, so
        // the text wraps. Two lines in 340 twips leave 170 for each, which a line of 7.5 points
        // just fills.
        QTest::newRow("too wide at 70 %: wrapped in the largest size whose lines fit")
            << false << "aaaa bbbb cccc dddd" << "" << QSize(1200, 340) << left << QStringList{"aaaa bbbb", "cccc dddd"} << 7.5;
        QTest::newRow("a line break in a one-line area: wrapped")
            << false << "aaaa\nbbbb" << "" << QSize(3000, 340) << left << QStringList{"aaaa", "bbbb"} << 7.5;
        // At 7 points 1200 twips hold 14 characters and 240 twips hold one line. "aaaa bbbb cccc…"
        // would be 15 characters, so the cut falls back to the word before.
        QTest::newRow("too long even wrapped: cut at a word at 70 %")
            << false << five << "" << QSize(1200, 240) << left << QStringList{"aaaa bbbb…"} << 7.0;
        // No blank offers a place to cut, so thirteen letters and the ellipsis fill the 14
        // characters of the line.
        QTest::newRow("a word longer than the line: cut inside")
            << false << "abcdefghijklmnopqrstuvwxyz" << "" << QSize(1200, 240) << left << QStringList{"abcdefghijklm…"} << 7.0;
        // A line of 7 points needs about 159 twips and only 100 are there. The size does not go
        // below the limit, and the line prints whole although it is taller than its area.
        QTest::newRow("lower than a line at 70 %: that one line still prints")
            << false << "aaaa bbbb" << "" << QSize(1200, 100) << left << QStringList{"aaaa bbbb"} << 7.0;
        // 500 twips hold two lines of 10 points and three of 7.35 points and less.
        const QString ten = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
        // Five words need three lines at this width, and three lines fit in 500 twips only at a
        // little over 7.3 points. The check below allows 0.06 of a point either way.
        QTest::newRow("an area of two lines: wrapped in the largest size whose lines fit")
            << false << five << "" << QSize(1200, 500) << left << QStringList{"aaaa bbbb", "cccc dddd", "eeee"} << 7.3;
        // At 7 points three lines of 14 characters are all there is. The last has room for "gggg
        // hhhh…", while "gggg hhhh iiii…" would be 15 characters.
        QTest::newRow("too long for an area of two lines at 70 %: cut there at a word")
            << false << ten << "" << QSize(1200, 500) << left
            << QStringList{"aaaa bbbb cccc", "dddd eeee ffff", "gggg hhhh…"} << 7.0;
        // The tail takes 7 of the 14 characters. "aaaa…" before it makes 12, while "aaaa bbbb…"
        // would make 17.
        QTest::newRow("a tail stays whole: the caption is cut before it")
            << false << QStringLiteral("aaaa bbbb cccc dddd") << " CRM 12" << QSize(1200, 240) << left
            << QStringList{"aaaa… CRM 12"} << 7.0;
        QTest::newRow("a tail stays whole in an area of two lines")
            << false << ten << " CRM 12" << QSize(1200, 500) << left
            << QStringList{"aaaa bbbb cccc", "dddd eeee ffff", "gggg… CRM 12"} << 7.0;
        QTest::newRow("a caption and its tail that fit print as they are")
            << false << "aaaa" << " CRM 12" << QSize(1500, 240) << left << QStringList{"aaaa CRM 12"} << 10.0;
    }
    void aTextTooLongShrinksThenWrapsThenEndsInAnEllipsis()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(bool, field);
        QFETCH(QString, text);
        QFETCH(QString, tail);
        QFETCH(QSize, size);
        QFETCH(ReportAlignment, alignment);
        QFETCH(QStringList, lines);
        QFETCH(qreal, points);
        const QRect area(QPoint(2000, 100), size);
        ReportElement element =
            field ? ReportElement::field(QStringLiteral("txtValor"), area, QStringLiteral("valor"), Mono, alignment).formatted("#,##0.00")
                  : ReportElement::label(QStringLiteral("lblTexto"), area, text, Mono, alignment);
        // The field rows leave the tail empty, so setting it on either kind of element changes
        // nothing for them.
        element.tail = tail;
        Report report(testReport({element}));
        // The rows are attached for labels as well. A single row makes the detail print once, so
        // both kinds of element give one set of words.
        auto rows = std::make_shared<ReportRows>(QStringList{"valor"});
        rows->addRow({text});
        report.setDataSource(rows);
        QList<Pdf::Word> words = Pdf::words(pdf(report));
        // Poppler's order of words is not relied on. Words whose tops differ by no more than a
        // point count as being on one line and are ordered from left to right; other words are
        // ordered from top to bottom.
        std::sort(words.begin(), words.end(), [](const Pdf::Word &a, const Pdf::Word &b) {
            return qAbs(a.box.top() - b.box.top()) > 1 ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
        });

        // The words gathered into the lines they stand on.
        QList<QList<Pdf::Word>> printed;
        for (const Pdf::Word &word : std::as_const(words)) {
            // Works only on the sorted list: each word is compared with the first word of the
            // current line, and a new line begins when their tops lie more than a point apart.
            if (printed.isEmpty() || qAbs(printed.last().first().box.top() - word.box.top()) > 1)
                printed.append(QList<Pdf::Word>());
            printed.last() << word;
        }
        QStringList texts;
        for (const QList<Pdf::Word> &line : std::as_const(printed)) {
            QStringList parts;
            for (const Pdf::Word &word : line)
                parts << word.text;
            texts << parts.join(QLatin1Char(' '));
        }
        // The lines come first, as the checks of place below go by the line's index and take for
        // granted that the wrapping was right.
        QCOMPARE(texts, lines);

        const qreal areaLeft = pt(Left + area.left());
        const qreal areaRight = pt(Left + area.right() + 1);
        const qreal areaTop = pt(DetailTop + area.top());
        // Mono is 200 pixels high at one pixel to the twip, so height() / 200 is the height of a
        // line for each point of size. At 7.5 points it comes to about 8.5 points.
        const qreal lineHeight = points * QFontMetricsF(reportFont(Mono)).height() / 200;
        for (int i = 0; i < printed.size(); ++i) {
            const QList<Pdf::Word> &line = printed.at(i);
            for (const Pdf::Word &word : line) {
                // Every character of the monospaced font is 0.6 of its size wide.
                const qreal size = word.box.width() / (word.text.size() * 0.6);
                QVERIFY2(qAbs(size - points) < 0.06, qPrintable(word.text + QStringLiteral(" in %1 points").arg(size)));
                // Cutting the text off at the edges of the area is not enough; each word has to
                // end inside it.
                QVERIFY2(word.box.left() > areaLeft - 0.5 && word.box.right() < areaRight + 0.5, qPrintable(word.text));
            }
            const qreal top = areaTop + i * lineHeight;
            QVERIFY2(line.first().box.top() > top - 0.5 && line.first().box.top() < top + Down,
                     qPrintable(QStringLiteral("line %1 at %2").arg(i).arg(line.first().box.top())));
            // Right-aligned text is checked by its last word and the area's right edge, since its
            // left edge moves with the length of the line.
            if (alignment == ReportAlignment::Right)
                QVERIFY2(qAbs(line.last().box.right() - areaRight) < Across, qPrintable(line.last().text));
            else
                QVERIFY2(qAbs(line.first().box.left() - areaLeft) < Across, qPrintable(line.first().text));
        }
    }

    // The same text printed again, row after row, in areas of other sizes and in other fonts, is fitted to
    // each of them.
    void aTextRepeatedIsFittedToEachArea()
    {
        SKIP_WITHOUT_POPPLER();
        ReportFont boldMono = Mono;
        boldMono.bold = true;
        QList<ReportElement> detail{
            ReportElement::field(QStringLiteral("txtEstreito"), QRect(0, 0, 1500, 240), QStringLiteral("texto"), Mono),
            ReportElement::field(QStringLiteral("txtLargo"), QRect(2000, 0, 3000, 240), QStringLiteral("texto"), Mono),
            ReportElement::field(QStringLiteral("txtBaixo"), QRect(5000, 0, 1500, 100), QStringLiteral("texto"), Mono),
            ReportElement::field(QStringLiteral("txtNegrito"), QRect(7000, 0, 1500, 240), QStringLiteral("texto"), boldMono),
        };
        ReportDefinition definition = testReport(detail);
        // Rows start every 300 twips, at 2000, 2300 and 2600, which lets sizeAt() find a row by
        // its top.
        definition.detail.height = 300;
        Report report(definition);
        auto rows = std::make_shared<ReportRows>(QStringList{"texto"});
        // The long text comes back after a short one, so a size kept from an earlier fitting and
        // used for the wrong text or area would show in the third row.
        for (const QString &text : {QStringLiteral("aaaa bbbb cccc"), QStringLiteral("dd"), QStringLiteral("aaaa bbbb cccc")})
            rows->addRow({text});
        report.setDataSource(rows);
        const QString path = pdf(report);
        QVERIFY(Pdf::fonts(path).contains(QStringLiteral("LiberationMono-Bold")));
        const QList<Pdf::Word> words = Pdf::words(path);
        // The size a word of the monospaced font prints in.
        auto sizeAt = [&](int left, int row, const QString &text) -> qreal {
            // The same word stands in several places, so it is picked by its column and row. If
            // none is there the result is 0, which fails the comparison with any expected size.
            for (const Pdf::Word &word : Pdf::find(words, text))
                if (qAbs(word.box.left() - pt(Left + left)) < Across && qAbs(word.box.top() - pt(DetailTop + 300 * row)) < Down)
                    return word.box.width() / (text.size() * 0.6);
            return 0;
        };
        for (int row : {0, 2}) {
            // Sizes are compared in tenths of a point. The area 1500 wide gives 8.9 for fourteen
            // characters and the one 3000 wide keeps 10; the one only 100 high goes down to 7.
            // Bold letters of this font are as wide as regular ones, so the bold area gives 8.9
            // too.
            QCOMPARE(qRound(sizeAt(0, row, QStringLiteral("aaaa")) * 10), 89);
            QCOMPARE(qRound(sizeAt(2000, row, QStringLiteral("aaaa")) * 10), 100);
            QCOMPARE(qRound(sizeAt(5000, row, QStringLiteral("aaaa")) * 10), 70);
            QCOMPARE(qRound(sizeAt(7000, row, QStringLiteral("aaaa")) * 10), 89);
        }
        QCOMPARE(qRound(sizeAt(0, 1, QStringLiteral("dd")) * 10), 100);
        // Two rows times four areas. It shows that the last word was cut off nowhere.
        QCOMPARE(Pdf::find(words, QStringLiteral("cccc")).size(), 8);
    }

    void fieldsPrintTheirValuesAndVisibilityIsHonoured()
    {
        SKIP_WITHOUT_POPPLER();
        const ReportFont arial = font(QStringLiteral("Arial"), 9.75);
        Report report(testReport({
            ReportElement::field(QStringLiteral("Text1"), QRect(0, 0, 3000, 240), QStringLiteral("nome"), arial),
            ReportElement::field(QStringLiteral("Text2"), QRect(3000, 0, 2000, 240), QStringLiteral("NASCIMENTO"), arial),
            ReportElement::field(QStringLiteral("Text3"), QRect(5000, 0, 2000, 240), QStringLiteral("nulo"), arial),
            ReportElement::field(QStringLiteral("Text4"), QRect(7000, 0, 2000, 240), QStringLiteral("valor"), arial,
                                 ReportAlignment::Right),
            ReportElement::field(QStringLiteral("Text5"), QRect(0, 300, 3000, 240), QStringLiteral("inexistente"), arial),
            ReportElement::field(QStringLiteral("Text6"), QRect(3000, 300, 3000, 240), QStringLiteral("exame"), arial),
            ReportElement::label(QStringLiteral("lblOculto"), QRect(0, 600, 2000, 240), QStringLiteral("Oculto"), arial).hidden(),
            ReportElement::label(QStringLiteral("lblRevelado"), QRect(2000, 600, 2000, 240), QStringLiteral("Revelado"), arial)
                .hidden(),
            ReportElement::label(QStringLiteral("lblEscondido"), QRect(4000, 600, 2000, 240), QStringLiteral("Escondido"), arial),
            ReportElement::label(QStringLiteral("lblTrocado"), QRect(6000, 600, 3000, 240), QStringLiteral("Original"), arial),
        }));
        // The columns are written here in another case than in some of the fields, as "Nome" for
        // "nome", and have to be found all the same.
        auto rows = std::make_shared<ReportRows>(QStringList{"Nome", "nascimento", "nulo", "valor", "exame"});
        // A valid date with an invalid time becomes midnight of that day. Text6 must then print
        // the date alone, without 00:00.
        rows->addRow({QStringLiteral("MARIA"), QDate(1980, 5, 7), QVariant(), 1234.5, QDateTime(QDate(2026, 12, 1), QTime())});
        report.setDataSource(rows);
        // Only a column that the rows lack is reported. "nulo" exists and holds no value, so it
        // prints nothing without being listed.
        QCOMPARE(report.missingColumns(), QStringList{"inexistente"});

        // Section and element are both looked up whatever their case.
        QVERIFY(report.element(QStringLiteral("section1"), QStringLiteral("LBLREVELADO")));
        // element() points into the report itself, so changes made through it after the definition
        // was handed over show in the next document.
        report.element(QStringLiteral("Section1"), QStringLiteral("lblRevelado"))->visible = true;
        report.element(QStringLiteral("Section1"), QStringLiteral("lblEscondido"))->visible = false;
        report.element(QStringLiteral("Section1"), QStringLiteral("lblTrocado"))->caption = QStringLiteral("Trocado");
        // A name or section that does not exist gives null, and callers have to check for it
        // before they write through the result.
        QVERIFY(!report.element(QStringLiteral("Section1"), QStringLiteral("lblNenhum")));
        QVERIFY(!report.element(QStringLiteral("Section9"), QStringLiteral("lblTrocado")));
        QVERIFY(!report.section(QStringLiteral("Section9")));

        const QList<Pdf::Word> words = Pdf::words(pdf(report));
        // The rectangle is a point larger on three sides than the area's place, to take in small
        // differences of measuring. Its 16 points of height reach past one line but stop short of
        // the next row of fields, which is 15 points lower and begins with its words' tops.
        auto at = [&](int left, int top, int width) {
            return Pdf::textsIn(words, 1, QRectF(pt(Left + left) - 1, pt(DetailTop + top) - 1, pt(width) + 2, 16));
        };
        QCOMPARE(at(0, 0, 3000), QStringList{"MARIA"});
        QCOMPARE(at(3000, 0, 2000), QStringList{"07/05/1980"});
        QCOMPARE(at(5000, 0, 2000), QStringList{});
        QCOMPARE(at(7000, 0, 2000), QStringList{"1234,5"});
        QCOMPARE(at(0, 300, 3000), QStringList{});
        QCOMPARE(at(3000, 300, 3000), QStringList{"01/12/2026"});
        QCOMPARE(at(0, 600, 2000), QStringList{});
        QCOMPARE(at(2000, 600, 2000), QStringList{"Revelado"});
        QCOMPARE(at(4000, 600, 2000), QStringList{});
        QCOMPARE(at(6000, 600, 3000), QStringList{"Trocado"});
        // Counts the whole file, so a hidden or empty element that printed somewhere else would be
        // noticed too.
        QCOMPARE(words.size(), 6);
    }

    void aDocumentKeepsWhatItWasMadeWith()
    {
        SKIP_WITHOUT_POPPLER();
        Report report(testReport({
            ReportElement::label(QStringLiteral("lblTexto"), QRect(0, 0, 3000, 240), QStringLiteral("Primeiro")),
            ReportElement::field(QStringLiteral("Text1"), QRect(3000, 0, 3000, 240), QStringLiteral("nome")),
        }));
        auto rows = std::make_shared<ReportRows>(QStringList{"nome"});
        rows->addRow({QStringLiteral("JOSE")});
        report.setDataSource(rows);
        // Made before the changes and written after them, which is the point of the test: what it
        // prints must be settled when document() returns.
        const std::shared_ptr<const PagedDocument> first = report.document();

        report.element(QStringLiteral("Section1"), QStringLiteral("lblTexto"))->caption = QStringLiteral("Segundo");
        // The report shares these rows, so the second document has the new row without another
        // setDataSource().
        rows->addRow({QStringLiteral("ANA")});
        const std::shared_ptr<const PagedDocument> second = report.document();

        const QString firstPath = out.filePath(QStringLiteral("primeiro.pdf"));
        const QString secondPath = out.filePath(QStringLiteral("segundo.pdf"));
        QVERIFY(Pdf::write(*first, firstPath));
        QVERIFY(Pdf::write(*second, secondPath));
        auto texts = [](const QString &path) {
            QStringList all;
            for (const Pdf::Word &word : Pdf::words(path))
                all << word.text;
            return all;
        };
        QCOMPARE(texts(firstPath), QStringList({"Primeiro", "JOSE"}));
        QCOMPARE(texts(secondPath), QStringList({"Segundo", "JOSE", "Segundo", "ANA"}));
    }

    void printsOnAnA4Page()
    {
        SKIP_WITHOUT_POPPLER();
        // Without a data source the detail prints once, as a form.
        Report report(testReport({ReportElement::label(QStringLiteral("lblForm"), QRect(0, 0, 3000, 240), QStringLiteral("Formulário"))}));
        const std::shared_ptr<const PagedDocument> document = report.document();
        QCOMPARE(document->pageCount(), 1);
        QCOMPARE(document->pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(document->pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(document->title(), QStringLiteral("Relatório de teste"));

        const QString path = pdf(report);
        QCOMPARE(Pdf::pageCount(path), 1);
        const QSizeF size = Pdf::pageSize(path);
        // A4 in points: 210 and 297 millimetres at 72 to the inch are 595.28 and 841.89.
        QVERIFY2(qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QCOMPARE(Pdf::find(Pdf::words(path), QStringLiteral("Formulário")).size(), 1);
        // The report's width and margins fit the paper's width.
        QVERIFY(pt(report.definition().margins.left + report.definition().width + report.definition().margins.right) <= size.width());
    }

    void theDetailRunsOntoNewPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("detailHeight");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("footerPage");
        QTest::addColumn<int>("footerTop");  // twips from the paper's top

        // 14 details of 1000 fit the first page (2000 to 16000, the page footer starting at 16038) and 14 the
        // next ones (from 1400).
        QTest::newRow("no rows") << 0 << 1000 << 1 << 1 << 2000;
        QTest::newRow("three rows") << 3 << 1000 << 1 << 1 << 5000;
        // The fourteenth detail ends at 16000. The report footer is 500 high and would reach
        // 16500, past the page footer at 16038, so it moves to the second page under the page
        // header, at 1400.
        QTest::newRow("a full first page sends the report footer on") << 14 << 1000 << 2 << 2 << 1400;
        QTest::newRow("fifteen rows") << 15 << 1000 << 2 << 2 << 2400;
        // Fourteen rows on each of the first two pages leave one for the third, and the report
        // footer follows it at 1400 + 1000.
        QTest::newRow("twenty-nine rows") << 29 << 1000 << 3 << 3 << 2400;
        // A band of 20000 twips fits on no page. It prints all the same, one row to a page, and
        // must not push itself onto new pages for ever; the report footer then needs a third page.
        QTest::newRow("a detail taller than a page prints once a page")
            << 2 << 20000 << 3 << 3 << 1400;
    }
    void theDetailRunsOntoNewPages()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(int, rows);
        QFETCH(int, detailHeight);
        QFETCH(int, pages);
        QFETCH(int, footerPage);
        QFETCH(int, footerTop);
        ReportDefinition definition = testReport({ReportElement::field(QStringLiteral("Text1"), QRect(500, 100, 3000, 240),
                                                                       QStringLiteral("linha"), Mono)});
        definition.detail.height = detailHeight;
        definition.reportHeader.elements << ReportElement::label(QStringLiteral("Label1"), QRect(0, 100, 5000, 240),
                                                                 QStringLiteral("Titulo"), Mono);
        definition.pageHeader.elements << ReportElement::label(QStringLiteral("Label2"), QRect(0, 100, 5000, 240),
                                                               QStringLiteral("Cabecalho"), Mono);
        definition.pageFooter.elements << ReportElement::label(QStringLiteral("Label3"), QRect(0, 0, 5000, 240),
                                                               QStringLiteral("Rodape"), Mono);
        definition.reportFooter.elements << ReportElement::label(QStringLiteral("Label4"), QRect(0, 100, 5000, 240),
                                                                 QStringLiteral("Final"), Mono);
        Report report(definition);
        auto data = std::make_shared<ReportRows>(QStringList{"linha"});
        // Two digits keep the names the same length, so that no row's text is the beginning of
        // another's.
        for (int row = 1; row <= rows; ++row)
            data->addRow({QStringLiteral("Linha%1").arg(row, 2, 10, QLatin1Char('0'))});
        report.setDataSource(data);
        QCOMPARE(report.document()->pageCount(), pages);

        const QString path = pdf(report);
        QCOMPARE(Pdf::pageCount(path), pages);
        const QList<Pdf::Word> words = Pdf::words(path);
        // True when the word stands at the given height on the given page, even if it is on other
        // pages as well; the counts below make sure there are no extra ones.
        auto expectAt = [&](const QString &text, int page, int top) {
            const QList<Pdf::Word> found = Pdf::find(words, text);
            bool placed = false;
            for (const Pdf::Word &word : found)
                placed = placed || (word.page == page && word.box.top() > pt(top) - 0.5 && word.box.top() < pt(top) + Down);
            return placed;
        };

        QCOMPARE(Pdf::find(words, QStringLiteral("Titulo")).size(), 1);
        QVERIFY(expectAt(QStringLiteral("Titulo"), 1, 1100));
        QCOMPARE(Pdf::find(words, QStringLiteral("Cabecalho")).size(), pages);
        QCOMPARE(Pdf::find(words, QStringLiteral("Rodape")).size(), pages);
        for (int page = 1; page <= pages; ++page) {
            // The page header comes after the report header on page 1, at 1600, and directly at
            // the top margin of 1000 on the others. Its label stands 100 lower in the band.
            QVERIFY2(expectAt(QStringLiteral("Cabecalho"), page, page == 1 ? 1700 : 1100), qPrintable(QString::number(page)));
            // The footer's place is reckoned from the foot of the paper and does not depend on how
            // full the page is: 16038 on a last page with one row too.
            QVERIFY2(expectAt(QStringLiteral("Rodape"), page, 16838 - 500 - 300), qPrintable(QString::number(page)));
        }
        // Each row once, in order, where the pages before it leave it.
        const int perPage = detailHeight == 1000 ? 14 : 1;
        for (int row = 0; row < rows; ++row) {
            const QString text = QStringLiteral("Linha%1").arg(row + 1, 2, 10, QLatin1Char('0'));
            QCOMPARE(Pdf::find(words, text).size(), 1);
            const int page = 1 + row / perPage;
            // For the fifteenth row, index 14, page is 2 and the remainder 0, which gives 1400 + 0
            // + 100 = 1500. The last 100 is the field's own place in the band.
            const int top = (page == 1 ? 2000 : 1400) + (row % perPage) * detailHeight + 100;
            QVERIFY2(expectAt(text, page, top), qPrintable(text));
        }
        QCOMPARE(Pdf::find(words, QStringLiteral("Final")).size(), 1);
        QVERIFY(expectAt(QStringLiteral("Final"), footerPage, footerTop + 100));
    }

    void boxesLinesAndImagesAreDrawnWhereTheyStand()
    {
        SKIP_WITHOUT_POPPLER();
        // Of the three pictures one is smaller than its area, one larger, and one is to be
        // stretched. The colours tell a picture from the paper and from the black lines.
        QImage small(20, 10, QImage::Format_RGB32);
        small.fill(Qt::red);
        QImage large(100, 100, QImage::Format_RGB32);
        large.fill(Qt::red);
        QImage tiny(2, 2, QImage::Format_RGB32);
        tiny.fill(Qt::blue);

        ReportDefinition definition = testReport();
        // Raised from 600 so that the lowest shapes, which end at 2500, stay inside the band.
        definition.reportHeader.height = 3000;
        definition.reportHeader.elements = {
            ReportElement::box(QStringLiteral("Shape1"), QRect(400, 200, 3000, 1000)),
            ReportElement::box(QStringLiteral("Shape2"), QRect(400, 2000, 1000, 500)).filled(QColor(192, 192, 192)),
            ReportElement::line(QStringLiteral("Line1"), 400, 1500, 3000),
            ReportElement::verticalLine(QStringLiteral("Line2"), 5000, 200, 1000),
            ReportElement::image(QStringLiteral("Image1"), QRect(6000, 200, 2000, 1000)),
            ReportElement::image(QStringLiteral("Image2"), QRect(6000, 1500, 600, 300)),
            ReportElement::image(QStringLiteral("Image3"), QRect(8000, 200, 1000, 500)).stretched(),
            ReportElement::image(QStringLiteral("Image4"), QRect(8000, 1500, 1000, 500)),  // no picture: nothing
            ReportElement::box(QStringLiteral("Shape3"), QRect(8000, 2000, 1000, 500)).hidden(),
        };
        Report report(definition);
        // Image4 is given no picture on purpose.
        report.element(QStringLiteral("Section4"), QStringLiteral("Image1"))->picture = small;
        report.element(QStringLiteral("Section4"), QStringLiteral("Image2"))->picture = large;
        report.element(QStringLiteral("Section4"), QStringLiteral("Image3"))->picture = tiny;

        // 144 dots to the inch: ten twips to the pixel; the report's area starts 60 pixels from the left and the
        // report header 100 from the top.
        const QImage page = Pdf::render(pdf(report), 1, 144);
        QVERIFY(!page.isNull());
        // Takes a place in twips within the report header. Left 400 and top 700 is pixel 60 + 40
        // across and 100 + 70 down.
        auto pixel = [&](int left, int top) { return page.pixelColor(60 + left / 10, 100 + top / 10); };
        auto dark = [&](int left, int top) {
            // A 15-twip line covers one or two pixels: look one pixel either side.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (page.pixelColor(60 + left / 10 + dx, 100 + top / 10 + dy).lightness() < 80)
                        return true;
            return false;
        };
        // Reads exactly one pixel, so the places tested keep well away from lines, at least 10
        // pixels from the nearest.
        auto white = [&](int left, int top) { return pixel(left, top).lightness() > 245; };
        auto red = [&](int left, int top) {
            // Limits rather than pure red, as the drawing and rendering of the PDF may shift a
            // colour a little.
            const QColor c = pixel(left, top);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };

        // The box: its four sides, nothing inside or beyond them.
        QVERIFY(dark(400, 700));
        // The box begins at 400 and 200 and is 3000 by 1000, so its far sides lie at 3400 and
        // 1200. The blank places tested are in its middle and 150 twips outside the left and right
        // sides.
        QVERIFY(dark(3400, 700));
        QVERIFY(dark(1900, 200));
        QVERIFY(dark(1900, 1200));
        QVERIFY(white(1900, 700));
        QVERIFY(white(250, 700));
        QVERIFY(white(3550, 700));
        // The filled box is grey inside.
        QVERIFY(qAbs(pixel(900, 2250).red() - 192) < 8);
        // Filling the box must not do away with its outline.
        QVERIFY(dark(400, 2250));
        // The horizontal line, along its length only.
        QVERIFY(dark(1900, 1500));
        QVERIFY(white(1900, 1400));
        QVERIFY(white(1900, 1600));
        // The line starts at 400 and is 3000 long, so it has ended before 3550.
        QVERIFY(white(3550, 1500));
        // The vertical line.
        QVERIFY(dark(5000, 700));
        QVERIFY(white(4900, 700));
        QVERIFY(white(5100, 700));
        // The line runs from 200 down to 1200, so 1350 lies below its end.
        QVERIFY(white(5000, 1350));
        // 20 × 10 pixels unscaled: 300 × 150 twips of a 2000 × 1000 area.
        QVERIFY(red(6150, 275));
        // Unscaled, a picture's pixel is 15 twips, 96 to the inch. The small one ends at 6300
        // across and 350 down, so this point is just inside its corner and the two white ones are
        // just outside.
        QVERIFY(red(6280, 330));
        QVERIFY(white(6350, 275));
        QVERIFY(white(6150, 380));
        // 100 × 100 pixels in a 600 × 300 area: cut at it.
        QVERIFY(red(6580, 1780));
        // The picture would be 1500 twips each way. The area ends at 6600 and 1800, and nothing
        // may show beyond that.
        QVERIFY(white(6650, 1650));
        QVERIFY(white(6300, 1850));
        // Stretched, two pixels fill the whole area.
        const QColor blue = pixel(8950, 650);
        // Without stretching the picture would be 30 twips wide and leave this far corner white.
        // The opposite corner is checked next.
        QVERIFY(blue.blue() > 200 && blue.red() < 60);
        QVERIFY(pixel(8050, 250).blue() > 200);
        // An image without a picture and a hidden box leave the paper blank.
        QVERIFY(white(8000, 1500));
        // The middle of the image's area; the place before it is the area's corner, where a frame
        // would show. The two after it lie on the left and top sides that the hidden box would
        // have.
        QVERIFY(white(8500, 1750));
        QVERIFY(white(8000, 2250));
        QVERIFY(white(8500, 2000));
    }

    void valuesPrintInTheirDisplayFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Null prints nothing") << QVariant() << "#,##0.00" << "";
        // Without a format the decimals are not padded to two, but the decimal mark is still the
        // Brazilian comma.
        QTest::newRow("no format: the stored text") << QVariant(1234.5) << "" << "1234,5";
        QTest::newRow("entry number") << QVariant(42) << "00000" << "00042";
        // The part after the semicolon is for negative numbers. It brings its own parentheses, so
        // no minus sign is added.
        QTest::newRow("fee in parentheses") << QVariant(-2500.75) << "#,##0.00;(#,##0.00)" << "(2.500,75)";
        QTest::newRow("date") << QVariant(QDate(2026, 2, 5)) << "dd/MM/yyyy" << "05/02/2026";
        QTest::newRow("moment as a date") << QVariant(QDateTime(QDate(2026, 2, 5), QTime(13, 5))) << "dd/MM/yyyy" << "05/02/2026";
        QTest::newRow("month's name") << QVariant(QDate(2026, 2, 5)) << "MMMM" << "fevereiro";
        // Text is first read as a Brazilian amount when the format is one for numbers; if it does
        // not read as one, as in the next row, it prints unchanged.
        QTest::newRow("typed amount") << QVariant(QStringLiteral("2500,5")) << "##,##0.00" << "2.500,50";
        QTest::newRow("typed text that is no amount") << QVariant(QStringLiteral("dois mil")) << "##,##0.00" << "dois mil";
        // Read with the day first; taken with the month first it would give "maio".
        QTest::newRow("typed date") << QVariant(QStringLiteral("05/02/2026")) << "MMMM" << "fevereiro";
        // A value that does not suit the format falls back to its plain text and is not turned
        // into a date.
        QTest::newRow("a number under a date's format") << QVariant(3.0) << "dd/MM/yyyy" << "3";
    }
    void valuesPrintInTheirDisplayFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, format), expected);
    }

    void fieldsPrintInTheirFormatAndTheSumAddsEveryRow()
    {
        SKIP_WITHOUT_POPPLER();
        ReportDefinition definition = testReport({
            ReportElement::field(QStringLiteral("Text1"), QRect(0, 0, 1500, 240), QStringLiteral("id"), Mono).formatted("00000"),
            ReportElement::field(QStringLiteral("Text2"), QRect(1500, 0, 2000, 240), QStringLiteral("data"), Mono)
                .formatted("dd/MM/yyyy"),
            ReportElement::field(QStringLiteral("Text3"), QRect(4000, 0, 2000, 240), QStringLiteral("valor"), Mono,
                                 ReportAlignment::Right)
                .formatted("#,###.00"),
        });
        // The sum names its column in another case and must still find it. The second sum names a
        // column that the rows lack: it is reported as missing and prints nothing, where a sum
        // over no values would print zero.
        definition.reportFooter.elements = {
            ReportElement::sum(QStringLiteral("Function1"), QRect(4000, 100, 2000, 240), QStringLiteral("VALOR"), Mono,
                               ReportAlignment::Right)
                .formatted("#,###.00"),
            ReportElement::sum(QStringLiteral("Function2"), QRect(7000, 100, 2000, 240), QStringLiteral("nenhuma"), Mono)
                .formatted("#,###.00"),
        };
        Report report(definition);
        auto rows = std::make_shared<ReportRows>(QStringList{"id", "data", "valor"});
        rows->addRow({1, QDate(2026, 12, 1), 1234.5});
        // In "#,###.00" no digit is required before the comma, so zero prints as ",00" and -0.3
        // two lines below as "-,30".
        rows->addRow({12, QVariant(), 0.0});
        rows->addRow({345, QDateTime(QDate(2026, 12, 17), QTime()), -0.3});
        rows->addRow({7, QDate(2026, 1, 2), QVariant()});
        report.setDataSource(rows);
        QCOMPARE(report.missingColumns(), QStringList{"nenhuma"});

        const QList<Pdf::Word> words = Pdf::words(pdf(report));
        auto at = [&](int left, int top, int width) {
            return Pdf::textsIn(words, 1, QRectF(pt(Left + left) - 1, pt(top) - 1, pt(width) + 2, 16));
        };
        const QList<QStringList> expected = {
            {"00001", "01/12/2026", "1.234,50"},
            {"00012", "", ",00"},
            {"00345", "17/12/2026", "-,30"},
            {"00007", "02/01/2026", ""},
        };
        for (int row = 0; row < expected.size(); ++row) {
            const int top = DetailTop + row * 1000;
            // An empty cell prints no word at all, so it is expected as an empty list and not as a
            // list with an empty text.
            auto one = [](const QString &text) { return text.isEmpty() ? QStringList() : QStringList{text}; };
            QCOMPARE(at(0, top, 1500), one(expected.at(row).at(0)));
            QCOMPARE(at(1500, top, 2000), one(expected.at(row).at(1)));
            QCOMPARE(at(4000, top, 2000), one(expected.at(row).at(2)));
        }
        // The amounts stand right-aligned on the area's right edge, the total under them.
        const QList<Pdf::Word> total = Pdf::find(words, QStringLiteral("1.234,20"));
        QCOMPARE(total.size(), 1);
        QVERIFY(qAbs(total.first().box.right() - pt(Left + 6000)) < Across);
        // Four rows of 1000 from 2000 on bring the report footer to 6000, and the sum stands 100
        // lower in it.
        QVERIFY(qAbs(total.first().box.top() - pt(DetailTop + 4000 + 100)) < Down);
        // A sum of a column the rows lack prints nothing.
        QCOMPARE(at(7000, DetailTop + 4100, 2000), QStringList());
        // Ten values in the four rows, as two cells are empty, and the total.
        QCOMPARE(words.size(), 11);
    }

    void theSumOfNoRowsIsZeroAndOfAmountsOfAnySizeIsExact_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");
        // A sum over no rows, or over Nulls alone, is zero and does print, unlike a single Null
        // field.
        QTest::newRow("no rows") << QVariantList{} << ",00";
        QTest::newRow("Null rows") << QVariantList{QVariant(), QVariant()} << ",00";
        QVariantList mixed{1e14};
        for (int i = 0; i < 100; ++i)
            mixed << 0.01;
        for (int i = 0; i < 1000; ++i)
            mixed << 0.1;
        // Takes the large amount out again, leaving 100 × 0,01 and 1000 × 0,1, which is 1 + 100 =
        // 101.
        mixed << -1e14;
        // Added one by one in binary, each cent beside the large amount loses half its value.
        QTest::newRow("cents beside a large amount") << mixed << "101,00";
        // Amounts stored as text are read the Brazilian way before they are added: 1234,56 + 0,44
        // is 1235,00.
        QTest::newRow("amounts as text") << QVariantList{QStringLiteral("1.234,56"), QStringLiteral("0,44")} << "1.235,00";
    }
    void theSumOfNoRowsIsZeroAndOfAmountsOfAnySizeIsExact()
    {
        SKIP_WITHOUT_POPPLER();
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        ReportDefinition definition = testReport();
        // Rows without height keep even the 1102 values on one page, and with no elements in the
        // detail the sum is the only word in the file.
        definition.detail.height = 0;
        definition.reportFooter.elements = {
            ReportElement::sum(QStringLiteral("Function1"), QRect(0, 0, 3000, 240), QStringLiteral("valor"), Mono)
                .formatted("#,###.00"),
        };
        Report report(definition);
        auto rows = std::make_shared<ReportRows>(QStringList{"valor"});
        for (const QVariant &value : std::as_const(values))
            rows->addRow({value});
        report.setDataSource(rows);
        const QList<Pdf::Word> words = Pdf::words(pdf(report));
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first().text, expected);
    }

    void pagePlaceholdersPrintTheMomentAndThePages()
    {
        SKIP_WITHOUT_POPPLER();
        ReportDefinition definition = testReport({ReportElement::field(QStringLiteral("Text1"), QRect(0, 0, 3000, 240),
                                                                       QStringLiteral("linha"), Mono)});
        // Besides the four placeholders the label has "%x" and a "%" at its very end, which stand
        // for nothing and must print as they are.
        definition.pageFooter.elements = {ReportElement::label(
            QStringLiteral("Label1"), QRect(0, 0, 10000, 240), QStringLiteral("Data: %d Hora %t Página %p de %P %x 100%"), Mono)};
        definition.reportHeader.elements = {
            ReportElement::label(QStringLiteral("Label2"), QRect(0, 0, 10000, 240), QStringLiteral("Total de páginas: %P"), Mono)};
        Report report(definition);
        auto rows = std::make_shared<ReportRows>(QStringList{"linha"});
        // One more row than the fourteen that fit on the first page, so the report has two pages.
        for (int row = 0; row < 15; ++row)
            rows->addRow({QStringLiteral("L%1").arg(row)});
        report.setDataSource(rows);
        const QList<Pdf::Word> words = Pdf::words(pdf(report));
        const qreal footer = pt(16838 - 500 - 300);
        // The footer is laid out anew for each page: %p changes while %P, the date and the time
        // stay. The moment expected is a fixed one, so the test holds only while the report takes
        // its time from a clock that stands still.
        for (int page = 1; page <= 2; ++page)
            QCOMPARE(Pdf::textsIn(words, page, QRectF(pt(Left) - 1, footer - 1, 500, 16)),
                     QStringList({"Data:", "17/12/2026", "Hora", "10:30:00", "Página", QString::number(page), "de", "2", "%x",
                                  "100%"}));
        // The first page knows the number of pages before the last is laid out.
        QCOMPARE(Pdf::textsIn(words, 1, QRectF(pt(Left) - 1, pt(1000) - 1, 500, 16)),
                 QStringList({"Total", "de", "páginas:", "2"}));
    }

    void positionsInMillimetresBecomeTwips()
    {
        QCOMPARE(mmToTwips(25.4), 1440);
        // The width comes from the rounded edges: the right one at 188.2 mm is 10670 twips, and
        // 10670 - 901 is 9769. Rounding 172.3 mm by itself would give 9768.
        QCOMPARE(mmRect(15.9, 17.6, 172.3, 8.8), QRect(901, 998, 9769, 499));
        // Areas that meet in millimetres meet in twips, whatever the rounding of each.
        for (qreal left : {5.6, 37.8, 38.9, 65.6, 146.7}) {
            const QRect first = mmRect(left, 0, 0.7, 1);
            // Holds because both areas round the same edge. Were left and width rounded apart,
            // neighbouring boxes could overlap or leave a gap of one twip.
            QCOMPARE(first.right() + 1, mmRect(left + 0.7, 0, 3, 1).left());
        }
        const ReportMargins margins = ReportMargins::fromMm(15.9, 17.6, 8.8, 8.8);
        QCOMPARE(margins.left, 901);
        QCOMPARE(margins.top, 998);
        QCOMPARE(margins.right, 499);
        QCOMPARE(margins.bottom, 499);

        // Placed after the conversions, so that those are checked even where poppler is missing.
        SKIP_WITHOUT_POPPLER();
        ReportDefinition definition = testReport();
        definition.margins = margins;
        definition.reportHeader.elements = {
            ReportElement::label(QStringLiteral("lblEmpresa2"), mmRect(65.6, 3.3, 63.3, 5), QStringLiteral("CLINICA"), Mono)};
        const QList<Pdf::Word> words = Pdf::find(Pdf::words(pdf(Report(definition))), QStringLiteral("CLINICA"));
        QCOMPARE(words.size(), 1);
        const qreal pointsPerMm = 72 / 25.4;
        // The margin and the label's place add up in millimetres: 81.5 mm is about 231 points.
        // Each is rounded to a twip on its own, a twentieth of a point, which the tolerance easily
        // covers.
        QVERIFY(qAbs(words.first().box.left() - (15.9 + 65.6) * pointsPerMm) < Across);
        QVERIFY(words.first().box.top() > (17.6 + 3.3) * pointsPerMm - 0.5);
        QVERIFY(words.first().box.top() < (17.6 + 3.3) * pointsPerMm + Down);
    }

    void picturesLoadFromFiles()
    {
        ReportElement image = ReportElement::image(QStringLiteral("Image1"), QRect(0, 0, 1000, 1000));
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString path = out.filePath(QStringLiteral("logo.png"));
        QVERIFY(picture.save(path));
        QVERIFY(image.loadPicture(path));
        QCOMPARE(image.picture.size(), QSize(4, 3));

        const QString notAPicture = out.filePath(QStringLiteral("logo.jpg"));
        QFile file(notAPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("texto, não imagem");
        // Closing writes out what is still buffered, so that loadPicture() meets real bytes that
        // are no picture and not an empty file.
        file.close();
        QVERIFY(!image.loadPicture(notAPicture));
        // The element still held the picture loaded above. A failed load clears it, so an old
        // picture is not printed in place of the one asked for.
        QVERIFY(image.picture.isNull());
        QVERIFY(!image.loadPicture(out.filePath(QStringLiteral("nenhum.jpg"))));
        // An empty path counts as a failed load, like a file that does not exist.
        QVERIFY(!image.loadPicture(QString()));
    }
};

TALVORA_TEST_MAIN(TestReport)
#include "tst_report.moc"
