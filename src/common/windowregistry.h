#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace talvora {

// What the other windows need of the main window. The main window lives in a later library, so the
// windows before it reach it through this interface, found in the registry below.
class MainWindow
{
public:
    virtual ~MainWindow() = default;

    // The frame itself: the parent of the modal dialogs shown over the session.
    virtual QWidget *widget() = 0;

    // The outer geometry, in screen pixels, by which the login window and the support panel place
    // themselves near its lower right corner. Until the window has been shown it is the screen's
    // available area, where the maximized window will stand.
    virtual QRect placementGeometry() const = 0;

    // Shows the window maximized; a window already shown stays as it is.
    virtual void showSession() = 0;
    virtual bool hasBeenShown() const = 0;

    virtual void setToolbarVisible(bool visible) = 0;

    // Selects a group of the side pane (0 to 4).
    virtual void cmdButton_Click(int group) = 0;

    // Shows the child window registered under `className`, creating it when it is not open and bringing it
    // to the front when it is. nullptr when no such window is registered.
    virtual QWidget *showChild(const QString &className) = 0;
    // Adds a window that the caller built as a child window and shows it.
    virtual QWidget *addChild(QWidget *window) = 0;
    // The open child window of that class, or nullptr.
    virtual QWidget *childWindow(const QString &className) const = 0;

    // "Fechar todas": closes every child window by its own closing rules; false when one refused.
    virtual bool mnFechatudo_Click() = 0;
};

// Windows are created by class name, so that a window can open one of a later library.
namespace WindowRegistry {

using Factory = std::function<QWidget *()>;

void registerWindow(const QString &className, Factory factory);
bool isRegistered(const QString &className);
// A new window of that class (objectName = className), or nullptr when none is registered.
QWidget *create(const QString &className);

// The main window is created, hidden, the first time someone asks for it, and then kept for the run.
void registerMainWindow(std::function<MainWindow *()> factory);
MainWindow *mainWindow();
MainWindow *existingMainWindow();  // nullptr while it has not been created
// Tests only: destroys the main window so that the next one is loaded afresh.
void discardMainWindow();

} // namespace WindowRegistry

// The run as a whole.
namespace Run {

// Ends the program at once (the third wrong password, refused terms, "&Sair..."): no window is asked; only
// an exchange with the eSocial service under way is awaited first (WorkInFlight).
// Inside a nested exec() this returns to the code after it, which must return at once.
void end();
// How many times the end was asked for; tests read it, since their action does not end the process.
int endRequests();
// Tests replace what ending does; an empty action gives QCoreApplication::exit(0) back.
void setEndAction(std::function<void()> action);
void resetEndRequests();

// The program's version as its captions show it: major, minor and revision joined by ".".
QString programVersion();

} // namespace Run

} // namespace talvora
