/*
 * Prints a paged document to a PDF file and reads that file back through the poppler command-line
 * tools, so that tests can check its words, places, lines, fonts and pixels. Each reader starts a
 * process on the path it is given and parses what the tool prints; nothing is kept between calls,
 * so the file must be fully written first. Places are compared in one unit, points from the page's
 * top left: words() takes them from pdftotext, elementArea() converts them from the report's own
 * units, and printedIn() brings the two together through textsIn().
 */
#include "support/pdfpages.h"

#include "platform/pageddocument.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace talvora::test::Pdf {

namespace {

// Returns the standard output alone; the exit code and the error stream are not looked at, so a
// tool that fails shows up to the callers as text without the parts they search for.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that could not start also lands here. One still running after 60 seconds is killed
    // and then waited for, so that the QProcess is not destroyed with a live child.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand goes last: done first, it would turn "&amp;lt;" into "&lt;" and the next step
    // into "<", where the page really shows "&lt;".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

QString popplerMissing()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("poppler-utils (%1) are not installed").arg(QString::fromLatin1(tool));
    return QString();
}

bool write(const PagedDocument &document, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    // With the PDF format and a file name set, the printer writes to `path` and needs no real
    // device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printDocument(printer, document);
}

QList<Word> words(const QString &path)
{
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // One pattern matches either a page's opening tag or a whole word element, so that a single
    // pass can count pages while it collects words. Groups 1 to 4 are the edges of the box and
    // group 5 is the text, still escaped.
    static const QRegularExpression item(QStringLiteral(
        "<page\\b|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    int page = 0;
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            // Words follow the tag of their page in the output, so the count reached here is the
            // page number, from 1, of the words up to the next tag.
            ++page;
            continue;
        }
        const qreal left = match.captured(1).toDouble();
        const qreal top = match.captured(2).toDouble();
        found << Word{page, unescaped(match.captured(5)),
                      QRectF(QPointF(left, top), QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))};
    }
    return found;
}

QList<Word> find(const QList<Word> &words, const QString &text)
{
    QList<Word> matching;
    for (const Word &word : words)
        if (word.text == text)
            matching << word;
    return matching;
}

QRectF elementArea(const ReportDefinition &report, const QString &sectionName, const QString &name)
{
    // `top` adds up the heights of the bands passed so far, starting below the top margin. The
    // first band with the right name decides: if it lacks the element, later bands are not
    // searched.
    int top = report.margins.top;
    for (const ReportSection *s : {&report.reportHeader, &report.pageHeader, &report.detail}) {
        if (s->name == sectionName) {
            const ReportElement *e = s->element(name);
            if (!e)
                return QRectF();
            const QRect a = e->area.translated(report.margins.left, top);
            // Report units are twentieths of a point. With a top margin of 600, a report header
            // 400 high and an element 200 down the page header, the top is 1200 units, or 60
            // points.
            return QRectF(a.left() / 20.0, a.top() / 20.0, a.width() / 20.0, a.height() / 20.0);
        }
        top += s->height;
    }
    return QRectF();
}

QStringList printedIn(const QList<Word> &words, const ReportDefinition &report, const QString &section,
                      const QString &element)
{
    const QRectF area = elementArea(report, section, element);
    if (area.isNull())
        return {QStringLiteral("<no element %1>").arg(element)};
    // textsIn() wants the whole word box inside the area, and a box from pdftotext can stick out a
    // little beyond the element, hence the slack on all four sides.
    return textsIn(words, 1, area.adjusted(-1.5, -1.5, 1.5, 1.5));
}

QStringList textsIn(const QList<Word> &words, int page, const QRectF &area)
{
    QList<Word> inside;
    for (const Word &word : words)
        if (word.page == page && area.contains(word.box))
            inside << word;
    // Words of one line share their top within a point or so.
    std::stable_sort(inside.begin(), inside.end(), [](const Word &a, const Word &b) {
        if (qAbs(a.box.top() - b.box.top()) > 1.5)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QStringList texts;
    for (const Word &word : std::as_const(inside))
        texts << word.text;
    return texts;
}

QStringList lines(const QString &path, int page)
{
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString trimmed = line;
        // pdftotext ends a page with a form feed, which is no part of a line. Blanks at the start
        // of a line stay, because with -layout they show how far to the right the text stands.
        trimmed.remove(QLatin1Char('\f'));
        while (!trimmed.isEmpty() && trimmed.back().isSpace())
            trimmed.chop(1);
        if (!trimmed.trimmed().isEmpty())
            lines << trimmed;
    }
    return lines;
}

int pageCount(const QString &path)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
    // No "Pages:" line, as when pdfinfo could not read the file, gives -1.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF pageSize(const QString &path)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                                              .match(run(QStringLiteral("pdfinfo"), {path}));
    // The size returned without a match is an invalid QSizeF, its width and height both -1.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QStringList fonts(const QString &path)
{
    // Two heading lines, then one font a line, its name first: "ABCDEF+LiberationSans-Bold ...".
    const QStringList rows = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (int i = 2; i < rows.size(); ++i) {
        QString name = rows.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        const int plus = name.indexOf(QLatin1Char('+'));
        // A subset prefix is six letters and a plus, so "ABCDEF+LiberationSans-Bold" becomes
        // "LiberationSans-Bold"; a plus at another place stays part of the name.
        if (plus == 6)
            name = name.mid(plus + 1);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QImage render(const QString &path, int page, int dpi)
{
    // The folder and the picture in it are deleted on return; the QImage has read the pixels into
    // memory by then.
    QTemporaryDir folder;
    if (!folder.isValid())
        return QImage();
    const QString prefix = folder.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the name, so the result is exactly the
    // prefix plus ".ppm".
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
                                     QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), path, prefix});
    return QImage(prefix + QStringLiteral(".ppm"));
}

} // namespace talvora::test::Pdf
