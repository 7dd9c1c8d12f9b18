#pragma once

#include <QPoint>

class QMdiSubWindow;
class QWidget;

namespace talvora {

// Places a window the way the record windows place themselves: centred by the screen's size, then `upTwips`
// up and `leftTwips` to the left. A small screen gives negative positions, so the window is kept whole
// within the main window's child area (or the screen, for a top-level window).
void placeWindowOnScreen(QWidget *window, int upTwips, int leftTwips);

// Places a child window centred across the main window's outer size and with its centre `upTwips` above
// the main window's, kept whole within the child area (a small main window gives negative positions).
void placeWindowOnMainWindow(QWidget *window, int upTwips);

// Moves a child window's frame to `wanted` in the child area, or as near to it as keeps the frame wholly
// inside the area, so that its title bar, buttons and edges can be reached; a frame wider or taller than the
// area starts at the area's left or top edge.
void moveWithinArea(QMdiSubWindow *frame, QPoint wanted);
// The same for the place the frame has now.
void keepWithinArea(QMdiSubWindow *frame);

} // namespace talvora
