/*
 * Runs one callback when the MDI area activates the frame around a window and, if given, another
 * when that frame stops being active. The constructors look for the area at once, and the event
 * filter looks again when the window is shown or gets a new parent, since it may enter an area
 * later. The watcher is a child of the window and is deleted with it.
 */
#include "common/activation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace talvora {

ActivationWatcher::ActivationWatcher(QWidget *window, std::function<void()> onActivated)
    : QObject(window), m_window(window), m_onActivated(std::move(onActivated))
{
    window->installEventFilter(this);
    follow();
}

ActivationWatcher::ActivationWatcher(QWidget *window, std::function<void()> onActivated,
                                     std::function<void()> onDeactivated)
    : QObject(window), m_window(window), m_onActivated(std::move(onActivated)), m_onDeactivated(std::move(onDeactivated))
{
    window->installEventFilter(this);
    follow();
}

bool ActivationWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        follow();
    return QObject::eventFilter(watched, event);
}

void ActivationWatcher::follow()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (area == m_area)
        return;
    // The connections to the former area and frame are dropped first, or the callbacks would still
    // answer to them.
    disconnect(m_connection);
    disconnect(m_stateConnection);
    m_area = area;
    if (sub && m_onDeactivated) {
        // The frame loses its active state before the area announces the next window.
        m_stateConnection = connect(sub, &QMdiSubWindow::windowStateChanged, this,
                                    [this](Qt::WindowStates before, Qt::WindowStates now) {
                                        if (m_onDeactivated && before.testFlag(Qt::WindowActive)
                                            && !now.testFlag(Qt::WindowActive))
                                            m_onDeactivated();
                                    });
    }
    if (area) {
        m_connection = connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *activated) {
            // The signal carries null when no subwindow is active, and the parent is read at that
            // moment, not remembered.
            if (activated && activated == m_window->parentWidget())
                m_onActivated();
        });
    }
}

} // namespace talvora
