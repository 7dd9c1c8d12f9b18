#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace talvora {

class MainWindow;
class MDIPrincipal;

// The commands of the main window. One table holds every entry of the menu bar with its caption, its two
// fixed properties and its command; the menu bar, the side pane's tree and the toolbar all read it, so an
// entry is refused or opened the same way whichever path the operator takes.
namespace MenuCommands {

// How a command shows its window.
enum class Show {
    Focus,    // without waiting, then the window is given the focus
    NoFocus,  // without waiting, and no focus call
    Modal,    // the command waits until the window closes
};

enum class Kind {
    Menu,       // a menu of the menu bar; its entries name it as their menu
    Separator,
    Command,
};

struct Entry
{
    QString name;     // the action's objectName: "mnCadastros_1" is element 1 of the array mnCadastros
    QString menu;     // the menu it stands in; "" for an entry of the menu bar itself
    QString caption;
    Kind kind = Kind::Command;
    bool available = true;  // the tree lists it; the tree and the toolbar refuse it when not
    bool offered = true;    // the operator can choose it from the menu bar
    bool limitedRefused = false;  // refused to an operator with limited access
    QString window;         // the class of the window the command shows, "" when it shows none
    Show show = Show::Focus;
    void (*action)() = nullptr;  // a command that is not a window; nullptr with no window: no command
};

// Every entry, in the order of the menu bar.
const QList<Entry> &entries();
// The entry of that name, or nullptr.
const Entry *entry(const QString &name);
bool isAvailable(const QString &name);

// Runs the command of the entry as its menu does: the limited-operator refusal first, then the window (or
// the notice of a window not yet in the program) or the command's own action. Availability is the
// caller's check (the tree and the toolbar make it; the menu bar offers only what it offers). False when no
// such entry has a command.
bool run(const QString &name);

// The pieces of run() for the toolbar, whose buttons open some windows their own way.
// Shows the limited-operator refusal when the session's operator is limited; true when refused.
bool refuseLimitedOperator();
// "Sr(a). <operator>", then the refusal of an entry that is not available (information icon, "Atenção!").
void refuseUnavailable();
// Shows the window of that class as `show` says; a class that the program does not have yet gets the
// notice of a function not yet available. The open window (nullptr for a modal one, closed on return).
QWidget *openWindow(const QString &className, Show show);
void notYetAvailable();

// The windows refused to a limited operator (the operator register and the cash book).
QStringList refusedWindows();
// Closes those windows on the main window, whatever they are doing: an addition or edit left open in
// them is cancelled.
void closeRefusedWindows(MainWindow *main);

// The quick guide: a PDF that the clinic puts in the program folder.
QString quickGuidePath();
// The calculator programs looked for on the PATH, in this order.
QStringList calculatorPrograms();

// Builds the menu bar of `main` from the table around its window menu, which is already on the bar, and
// makes the session close the refused windows when a limited operator logs in.
void buildMenuBar(MDIPrincipal *main, QMenu *windowMenu);

} // namespace MenuCommands

} // namespace talvora
