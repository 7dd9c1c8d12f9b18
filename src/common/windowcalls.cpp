/*
 * Calls members of windows by name through Qt's meta-object system, so that a caller needs no
 * header of the window's class. callOpen() looks the window up by class name; call() then finds
 * the member, converts the arguments and invokes it. A missing window or member, or an argument
 * that does not convert, gives false.
 */
#include "common/windowcalls.h"

#include "common/windowregistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QWidget>
#include <array>

namespace talvora::WindowCalls {

namespace {

QMetaMethod findMember(const QObject *receiver, const char *member, int argumentCount)
{
    if (!receiver || !member)
        return QMetaMethod();
    const QMetaObject *meta = receiver->metaObject();
    const QByteArray name(member);
    // From the most derived class down, so that a window's own member wins over one of its base.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        // Signals share this index range and are skipped: invoking one would emit it.
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        // Only the number of parameters is compared: of two overloads taking one argument each,
        // the one with the higher index is taken, whatever the argument's type.
        if (m.name() == name && m.parameterCount() == argumentCount)
            return m;
    }
    return QMetaMethod();
}

} // namespace

QWidget *openWindow(const QString &className)
{
    MainWindow *main = WindowRegistry::existingMainWindow();
    return main ? main->childWindow(className) : nullptr;
}

bool has(const QObject *receiver, const char *member, int argumentCount)
{
    return findMember(receiver, member, argumentCount).isValid();
}

bool call(QObject *receiver, const char *member, const QVariantList &arguments)
{
    constexpr int MaxArguments = 10;
    if (arguments.size() > MaxArguments)
        return false;
    const QMetaMethod method = findMember(receiver, member, int(arguments.size()));
    if (!method.isValid())
        return false;
    // Each argument in the member's own type, kept alive for the call.
    QVariantList converted;
    converted.reserve(arguments.size());
    for (int i = 0; i < arguments.size(); ++i) {
        QVariant v = arguments.at(i);
        const QMetaType type = method.parameterMetaType(i);
        // One failed conversion gives up before anything is invoked, so the member never runs with
        // part of its arguments.
        if (!type.isValid() || !v.convert(type))
            return false;
        converted << v;
    }
    std::array<QGenericArgument, MaxArguments> args{};
    // These hold bare pointers into `converted`, so they are built only once it is complete and
    // must not outlive it.
    for (int i = 0; i < converted.size(); ++i)
        args[i] = QGenericArgument(converted.at(i).metaType().name(), converted.at(i).constData());
    // Entries left at their default have no name, which ends the argument list for invoke(). The
    // direct connection runs the member before returning, while the pointers still hold; its own
    // return value is dropped.
    return method.invoke(receiver, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4], args[5],
                         args[6], args[7], args[8], args[9]);
}

bool callOpen(const QString &className, const char *member, const QVariantList &arguments)
{
    QWidget *window = openWindow(className);
    return window && call(window, member, arguments);
}

void giveFocus(QWidget *window)
{
    if (!window)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub)
        return;
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    // The window takes the focus back where it had it, or its first field.
    if (!sub->isAncestorOf(QApplication::focusWidget()))
        sub->setFocus(Qt::OtherFocusReason);
}

} // namespace talvora::WindowCalls
