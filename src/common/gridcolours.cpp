/*
 * Colours a table widget in two parts: apply sets the grid-wide text, line and header colours,
 * while paintRow sets backgrounds cell by cell and so has to run for each data row.
 */
#include "common/gridcolours.h"

#include <QHeaderView>
#include <QTableWidget>

namespace talvora::GridColours {

void apply(QTableWidget *grid)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Text, text());
    grid->setPalette(palette);
    grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(lines().name()));
    for (QHeaderView *header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        QPalette hp = header->palette();
        hp.setColor(QPalette::Button, fixedBackground());
        hp.setColor(QPalette::ButtonText, fixedText());
        header->setPalette(hp);
    }
}

void paintRow(QTableWidget *grid, int row, int firstDataColumn)
{
    if (row % 2 != 0)
        return;
    for (int c = firstDataColumn; c < grid->columnCount(); ++c) {
        QTableWidgetItem *item = grid->item(row - 1, c);
        // Data row 2 is item row 1. A cell never filled has no item to hold a background, so one
        // is created, which the grid then owns.
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row - 1, c, item);
        }
        item->setBackground(evenRow());
    }
}

} // namespace talvora::GridColours
