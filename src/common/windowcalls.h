#pragma once

#include <QString>
#include <QVariantList>

class QObject;
class QWidget;

// Calls between windows by the names of their members. A window of one library calls a window of a later
// one (a refresher, `AbreRegistro`, `cmdAdd_Click`) without linking to it: the receiver declares the member
// Q_INVOKABLE under that name and the caller names it here. A window that is not open is neither opened nor
// called, and one that has no such member yet is passed over, so a caller works before its receivers exist.
namespace talvora::WindowCalls {

// The open child window of that class (its objectName) in the main window; nullptr when it is not open or
// there is no main window.
QWidget *openWindow(const QString &className);

// True when `receiver` has an invokable member of that name taking that many arguments.
bool has(const QObject *receiver, const char *member, int argumentCount = 0);

// Calls the member of that name whose argument count matches, each argument converted to the member's
// type (a code given as qint64 reaches a qint32 member). False, and nothing called, when there is no such
// member or an argument does not convert.
bool call(QObject *receiver, const char *member, const QVariantList &arguments = {});

// The same on the open window of that class; false when it is not open or lacks the member.
bool callOpen(const QString &className, const char *member, const QVariantList &arguments = {});

// Brings a child window to the front and gives it the focus, as the main window does after showing one.
void giveFocus(QWidget *window);

} // namespace talvora::WindowCalls
