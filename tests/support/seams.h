#pragma once

#include "platform/desktop.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/printdialog.h"

#include <QList>
#include <functional>

class QWidget;

namespace talvora::test {

// Message boxes in tests: each box takes the next queued answer and is recorded. A box with no answer
// queued was not expected: it fails the running test at once and answers Cancel (Ok for an OK-only box).
namespace MessageBoxes {
void answer(MsgResult result);  // queue the answer for the next box
QList<MessageBoxCall> shown();  // every box since the last reset
MessageBoxCall last();
int pendingAnswers();
// Runs `action` when each box is shown, before it takes its answer (to act at that moment of the code).
void whenShown(std::function<void(const MessageBoxCall &)> action);
void reset();                   // forget queued answers, recorded boxes and the action above
} // namespace MessageBoxes

// Compares a recorded box with the one expected; a difference fails the running test.
void expectBox(const MessageBoxCall &box, MsgIcon icon, const QString &title, const QString &text,
               MsgButtons buttons = MsgButtons::Ok);
// The same for the box shown `index`-th since the last reset; a box never shown fails too.
void expectBox(int index, MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons = MsgButtons::Ok);

// File and folder dialogs in tests: queued answers ("" is a cancel), every call recorded;
// an unexpected dialog fails the test and answers "".
namespace FileDialogs {
void answer(const QString &path);
QList<FileDialogCall> shown();
void reset();
} // namespace FileDialogs

// Print dialogs in tests: each takes the next queued answer, which sets the printer as an operator would
// (its paper, a PDF file to print into) and says whether to print; an unexpected dialog fails the test
// and cancels.
namespace PrintDialogs {
void answer(PrintDialogHandler answer);
int shown();  // how many since the last reset
void reset();
} // namespace PrintDialogs

// Documents opened and programs started, recorded instead of done; each answers `succeed`.
namespace Desktop {
QList<DesktopCall> calls();
void setSucceed(bool succeed);
void reset();
} // namespace Desktop

// Installs the handlers above and a fixed clock; the test main does this before any test runs.
void installSeams();
void resetSeams();

// Acts on the next modal window that opens (QApplication::activeModalWidget), checking every 10 ms;
// a window that does not come within `timeoutMs` fails the running test. Call it before the code
// that runs exec(), which would otherwise block the test.
void whenModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);

} // namespace talvora::test
