/*
 * Keeps process-wide tables through which windows and the main window are built by factories, and
 * through which the run is ended. Registration has to come first, since a missing factory yields
 * nullptr. The main window is remembered beside a guarded pointer to its widget, so that a frame
 * destroyed elsewhere is noticed and the next request builds another. Ending the run finishes work
 * in flight, counts the request, then runs the replacement action or quits the event loop.
 */
#include "common/windowregistry.h"

#include "common/workinflight.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#ifndef TALVORA_VERSION
#error "TALVORA_VERSION comes from the build (src/CMakeLists.txt)"
#endif

namespace talvora {

namespace {

struct Registry
{
    QHash<QString, WindowRegistry::Factory> factories;
    std::function<MainWindow *()> mainFactory;
    MainWindow *main = nullptr;
    QPointer<QWidget> mainWidget;  // tells when the frame was destroyed behind the registry's back
};

Registry &registry()
{
    static Registry r;
    return r;
}

struct RunState
{
    int requests = 0;
    std::function<void()> action;
};

RunState &runState()
{
    static RunState s;
    return s;
}

} // namespace

namespace WindowRegistry {

void registerWindow(const QString &className, Factory factory)
{
    registry().factories.insert(className, std::move(factory));
}

bool isRegistered(const QString &className)
{
    return registry().factories.contains(className);
}

QWidget *create(const QString &className)
{
    // An entry holding an empty std::function is treated like a missing one, since calling it
    // would throw std::bad_function_call.
    const auto it = registry().factories.constFind(className);
    if (it == registry().factories.constEnd() || !*it)
        return nullptr;
    QWidget *window = (*it)();
    if (window)
        window->setObjectName(className);
    return window;
}

void registerMainWindow(std::function<MainWindow *()> factory)
{
    registry().mainFactory = std::move(factory);
}

MainWindow *existingMainWindow()
{
    Registry &r = registry();
    // Dropped here because the raw pointer would dangle once Qt has destroyed the widget that the
    // QPointer watches.
    if (r.main && !r.mainWidget)
        r.main = nullptr;
    return r.main;
}

MainWindow *mainWindow()
{
    Registry &r = registry();
    if (existingMainWindow())
        return r.main;
    if (!r.mainFactory)
        return nullptr;
    r.main = r.mainFactory();
    r.mainWidget = r.main ? r.main->widget() : nullptr;
    return r.main;
}

void discardMainWindow()
{
    Registry &r = registry();
    // Deleting a null pointer does nothing, so this may be called before a main window exists.
    delete r.mainWidget.data();
    r.main = nullptr;
    r.mainWidget = nullptr;
}

} // namespace WindowRegistry

namespace Run {

void end()
{
    // An exchange with the eSocial service under way is awaited (or recorded as interrupted), never cut.
    WorkInFlight::finishBeforeLeaving();
    ++runState().requests;
    if (runState().action)
        runState().action();
    else
        QCoreApplication::exit(0);
}

int endRequests()
{
    return runState().requests;
}

void setEndAction(std::function<void()> action)
{
    runState().action = std::move(action);
}

void resetEndRequests()
{
    runState().requests = 0;
}

QString programVersion()
{
    return QStringLiteral(TALVORA_VERSION);
}

} // namespace Run

} // namespace talvora
