#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;

namespace talvora {

// A document that draws its own pages: what the report viewer shows, prints and saves as PDF. The same
// painting serves the screen, the printer and the PDF file.
//
// The painter handed to paintPage measures in twips (1440 to the inch) from the top left corner of the
// paper, margins included. Because the painter is scaled, a font's size must be given in the same unit:
// use pageFont() (or QFont::setPixelSize with points × 20), never QFont::setPointSize.
class PagedDocument
{
public:
    virtual ~PagedDocument() = default;

    virtual int pageCount() const = 0;
    // The paper and its orientation; the margins are not used, the document draws where it likes.
    virtual QPageLayout pageLayout() const = 0;
    // Draws page `page` (0 to pageCount() - 1).
    virtual void paintPage(QPainter &painter, int page) const = 0;
    // The name a saved copy is offered under (without ".pdf"); empty gives a neutral name.
    virtual QString title() const { return QString(); }
    // True when the document prints on the paper of its layout only (a report laid out to the millimetre
    // for one sheet): the viewer refuses a printer set to another paper.
    virtual bool paperRequired() const { return false; }
};

// A font of `points` points for a painter that measures in twips.
inline QFont pageFont(const QString &family, qreal points, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(points * 20)));
    font.setBold(bold);
    return font;
}

// Sets the printer to the document's paper (the whole sheet, no margins) and paints every page on it; a
// PDF printer writes the file. False when the printer cannot be opened (for a PDF, a file that cannot be
// written); nothing is painted then.
bool printDocument(QPrinter &printer, const PagedDocument &document);
// Paints on a printer already set up and opened by the caller's painter (the print preview does so).
void paintDocument(QPainter &painter, QPrinter &printer, const PagedDocument &document);

} // namespace talvora
