/*
 * Prints a paged document by scaling the painter from twips to printer dots and drawing page after
 * page.
 */
#include "platform/pageddocument.h"

#include "platform/units.h"

#include <QPainter>
#include <QPrinter>

namespace talvora {

void paintDocument(QPainter &painter, QPrinter &printer, const PagedDocument &document)
{
    // At 600 dots per inch this is 600 / 1440, so 1440 twips cover 600 dots.
    const qreal scale = qreal(printer.resolution()) / TwipsPerInch;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        // Opening the painter already started the first page.
        if (page > 0)
            printer.newPage();
        // Without the save and restore the scale would multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        document.paintPage(painter, page);
        painter.restore();
    }
}

bool printDocument(QPrinter &printer, const PagedDocument &document)
{
    // The layout first: it carries its own mode, which the full-page switch then overrides.
    printer.setPageLayout(document.pageLayout());
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintDocument(painter, printer, document);
    return painter.end();
}

} // namespace talvora
