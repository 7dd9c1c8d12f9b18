/*
 * Centres a window on its screen or on the main window, shifted by offsets in twips converted at
 * the window's own DPI. Subwindows lying in a parent area go through moveWithinArea, which clamps
 * them to it; keepWithinArea applies the same clamp to a subwindow where it stands.
 */
#include "common/placement.h"

#include "common/windowregistry.h"
#include "platform/units.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace talvora {

void placeWindowOnScreen(QWidget *window, int upTwips, int leftTwips)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    // The frame is what gets measured and moved; a plain child widget has none and stays put.
    QWidget *target = sub ? static_cast<QWidget *>(sub) : (window->isWindow() ? window : nullptr);
    if (!target)
        return;
    QScreen *screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize screenSize = screen->geometry().size();
    const QSize size = target->frameGeometry().size();
    // A positive offset lifts the window: screen 1080, frame 480 and 40 pixels up give 300 - 40 =
    // 260.
    int top = (screenSize.height() - size.height()) / 2 - twipsToPixels(upTwips, window->logicalDpiY());
    int left = (screenSize.width() - size.width()) / 2 - twipsToPixels(leftTwips, window->logicalDpiX());
    if (sub && sub->parentWidget()) {
        moveWithinArea(sub, QPoint(left, top));
        return;
    }
    // Taken relative to the screen's corner, as left and top are; a top-level window gets the
    // corner added back.
    const QRect area = screen->availableGeometry().translated(-screen->geometry().topLeft());
    left = qMax(area.left(), qMin(left, area.right() + 1 - size.width()));
    top = qMax(area.top(), qMin(top, area.bottom() + 1 - size.height()));
    if (sub)
        sub->move(left, top);
    else
        window->move(screen->geometry().topLeft() + QPoint(left, top));
}

void placeWindowOnMainWindow(QWidget *window, int upTwips)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    MainWindow *main = WindowRegistry::existingMainWindow();
    if (!sub || !sub->parentWidget() || !main)
        return;
    const QSize outer = main->placementGeometry().size();
    const QSize size = sub->frameGeometry().size();
    const int left = (outer.width() - size.width()) / 2;
    const int top = (outer.height() - size.height()) / 2 - twipsToPixels(upTwips, window->logicalDpiY());
    moveWithinArea(sub, QPoint(left, top));
}

void moveWithinArea(QMdiSubWindow *frame, QPoint wanted)
{
    if (!frame)
        return;
    if (QWidget *area = frame->parentWidget()) {
        const QSize room = area->size();
        const QSize size = frame->frameGeometry().size();
        // qMax comes last so that an oversized frame keeps its left edge in view: room 800 and
        // width 1000 give -200, then 0.
        wanted.setX(qMax(0, qMin(wanted.x(), room.width() - size.width())));
        wanted.setY(qMax(0, qMin(wanted.y(), room.height() - size.height())));
    }
    frame->move(wanted);
}

void keepWithinArea(QMdiSubWindow *frame)
{
    if (frame && !frame->isMaximized() && !frame->isMinimized())
        moveWithinArea(frame, frame->pos());
}

} // namespace talvora
