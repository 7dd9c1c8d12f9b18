/*
 * Asks the X server whether the lock indicators are lit, through libX11 functions looked up at run
 * time. The first query that has a display fills one shared table of functions and atoms, which
 * later calls reuse. A step that fails yields nullopt, not "off".
 */
#include "shell/keyboardlocks.h"

#include <QGuiApplication>
#include <QLibrary>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace talvora::KeyboardLocks {

#if QT_CONFIG(xcb)
namespace {

// libX11 is loaded at run time: a machine without X has nothing to ask, and the program needs no
// X development files to build.
using XAtom = unsigned long;
using XInternAtomFn = XAtom (*)(Display *, const char *, int);
using XkbGetNamedIndicatorFn = int (*)(Display *, XAtom, int *, int *, void *, int *);

struct X11
{
    XInternAtomFn internAtom = nullptr;
    XkbGetNamedIndicatorFn namedIndicator = nullptr;
    XAtom caps = 0;
    XAtom num = 0;
    // Means the lookup was tried, not that it succeeded, so a failed one is not repeated at each
    // query.
    bool resolved = false;
};

X11 &x11()
{
    static X11 x;
    return x;
}

// Needs namedIndicator to be resolved, which query checks beforehand.
std::optional<bool> indicator(Display *display, XAtom name)
{
    int index = 0;
    int on = 0;
    int real = 0;
    if (!name || !x11().namedIndicator(display, name, &index, &on, nullptr, &real))
        return std::nullopt;
    return on != 0;
}

} // namespace
#endif

State query()
{
    State state;
#if QT_CONFIG(xcb)
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = app ? app->display() : nullptr;
    if (!display)
        return state;
    X11 &x = x11();
    if (!x.resolved) {
        x.resolved = true;
        // Version 6 names the runtime library itself. Destroying the QLibrary does not unload it,
        // so the stored pointers stay valid.
        QLibrary lib(QStringLiteral("X11"), 6);
        x.internAtom = reinterpret_cast<XInternAtomFn>(lib.resolve("XInternAtom"));
        x.namedIndicator = reinterpret_cast<XkbGetNamedIndicatorFn>(lib.resolve("XkbGetNamedIndicator"));
        if (x.internAtom && x.namedIndicator) {
            // The 1 asks only for an existing atom: an unknown name gives 0, which indicator turns
            // into nullopt.
            x.caps = x.internAtom(display, "Caps Lock", 1);
            x.num = x.internAtom(display, "Num Lock", 1);
        }
    }
    if (!x.internAtom || !x.namedIndicator)
        return state;
    state.capsLock = indicator(display, x.caps);
    state.numLock = indicator(display, x.num);
#endif
    return state;
}

} // namespace talvora::KeyboardLocks
