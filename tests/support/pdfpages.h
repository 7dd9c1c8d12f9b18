#pragma once

#include "platform/report.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace talvora {
class PagedDocument;
}

// Printed documents read back as a person would see them, through poppler-utils (pdftotext, pdfinfo,
// pdffonts, pdftoppm). Tests skip when the tools are missing: check popplerMissing() first.
namespace talvora::test::Pdf {

// Empty when the tools are there; otherwise the reason to skip.
QString popplerMissing();

// Writes the document as a PDF file, the way the viewer saves one; false when it cannot be written.
bool write(const PagedDocument &document, const QString &path);

// A word as pdftotext -bbox finds it: its page (from 1) and its box in points from the page's top left.
struct Word
{
    int page = 0;
    QString text;
    QRectF box;
};

QList<Word> words(const QString &path);
// The words with that text, in the order of the file.
QList<Word> find(const QList<Word> &words, const QString &text);
// The texts of the words whose box lies inside `area` (points) on that page, left to right and top to bottom.
QStringList textsIn(const QList<Word> &words, int page, const QRectF &area);
// Where an element of the first page's report header, page header or detail band stands on page 1, in points,
// as the report layer lays out a one-page report; a null rectangle when there is no such element.
QRectF elementArea(const ReportDefinition &report, const QString &section, const QString &element);
// The texts printed inside that element's area on page 1 (1.5 points of slack around it); "<no element …>"
// when there is no such element.
QStringList printedIn(const QList<Word> &words, const ReportDefinition &report, const QString &section,
                      const QString &element);

// The lines of one page as pdftotext -layout sets them out, blank lines and the blanks at their ends dropped.
QStringList lines(const QString &path, int page);

int pageCount(const QString &path);
QSizeF pageSize(const QString &path);  // the first page, in points
// The names of the fonts the file uses, as pdffonts lists them (without a subset prefix).
QStringList fonts(const QString &path);

// One page drawn by pdftoppm at `dpi`, without smoothing of lines and boxes; a null image when it fails.
QImage render(const QString &path, int page, int dpi);

} // namespace talvora::test::Pdf
