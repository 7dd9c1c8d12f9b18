#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QMdiArea;
class QWidget;

namespace talvora {

// A child window's activation: calls `onActivated` every time the window's frame becomes the active child
// window of its area (QMdiArea::subWindowActivated; Qt has no per-window activation for child windows).
// It follows the window when it is put into a child area, so the window itself only says what to run.
class ActivationWatcher : public QObject
{
public:
    ActivationWatcher(QWidget *window, std::function<void()> onActivated);
    // Also calls `onDeactivated` when the window's frame stops being the active child window (another one
    // became active, or the frame closes), before the next window's own activation runs.
    ActivationWatcher(QWidget *window, std::function<void()> onActivated, std::function<void()> onDeactivated);

    // The child area the window stands in now, or nullptr.
    QMdiArea *mdiArea() const { return m_area; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_window;
    std::function<void()> m_onActivated;
    std::function<void()> m_onDeactivated;
    QPointer<QMdiArea> m_area;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_stateConnection;
};

} // namespace talvora
