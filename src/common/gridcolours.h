#pragma once

#include <QColor>
#include <QPalette>

class QTableWidget;

// The look of the program's read-only list grids (the exam history, the employee browser, the complementary
// exams of a certificate, the XML manager's list), kept in one place so that every grid reads alike.
namespace talvora::GridColours {

inline QColor text() { return QColor(128, 128, 128); }     // data cells: grey
inline QColor lines() { return QColor(192, 192, 192); }    // grid lines: silver
inline QColor evenRow() { return QColor(255, 255, 192); }  // data cells of the rows 2, 4, 6 ...: light yellow
// The fixed header row and first column: the system's button face and button text.
inline QColor fixedBackground() { return QPalette().color(QPalette::Button); }
inline QColor fixedText() { return QPalette().color(QPalette::ButtonText); }

// Grey text, silver lines, fixed headers in the button colours.
void apply(QTableWidget *grid);
// Paints the data cells of data row `row` (1 for the first) light yellow when it is even.
void paintRow(QTableWidget *grid, int row, int firstDataColumn);

} // namespace talvora::GridColours
