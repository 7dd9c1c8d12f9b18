/*
 * Stands in for the parts of the program that would wait for a person or reach outside a test:
 * message boxes, file and print dialogs, the desktop, the eSocial transmitter and the clock. The
 * handlers set by installSeams() record calls in one static state for each kind, and the dialogs
 * take their answers from queues there; tests fill and read those states through the small
 * namespaces. resetSeams() belongs between tests, so that an answer left over from one does not
 * serve the next. whenModal() deals with windows that really open, by means of a timer.
 */
#include "support/seams.h"

#include "platform/clock.h"
#include "support/scriptedtransmissor.h"

#include <QApplication>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace talvora::test {

namespace {

struct MessageState
{
    QQueue<MsgResult> answers;
    QList<MessageBoxCall> shown;
    std::function<void(const MessageBoxCall &)> onShown;
};
MessageState &messages()
{
    static MessageState s;
    return s;
}

struct FileState
{
    QQueue<QString> answers;
    QList<FileDialogCall> shown;
};
FileState &files()
{
    static FileState s;
    return s;
}

struct PrintState
{
    QQueue<PrintDialogHandler> answers;
    int shown = 0;
};
PrintState &prints()
{
    static PrintState s;
    return s;
}

struct DesktopState
{
    QList<DesktopCall> calls;
    bool succeed = true;
};
DesktopState &desktop()
{
    static DesktopState s;
    return s;
}

QString describe(const MessageBoxCall &call)
{
    return QStringLiteral("unexpected message box [title \"%1\"]: %2").arg(call.title, call.text);
}

} // namespace

namespace MessageBoxes {
void answer(MsgResult result) { messages().answers.enqueue(result); }
QList<MessageBoxCall> shown() { return messages().shown; }
// With no box shown this is a default MessageBoxCall, as constLast() must not be called on an
// empty list.
MessageBoxCall last() { return messages().shown.isEmpty() ? MessageBoxCall() : messages().shown.constLast(); }
int pendingAnswers() { return int(messages().answers.size()); }
// The action stays in place for every later box until reset(); it is not used up by the first.
void whenShown(std::function<void(const MessageBoxCall &)> action) { messages().onShown = std::move(action); }
void reset()
{
    messages().answers.clear();
    messages().shown.clear();
    messages().onShown = {};
}
} // namespace MessageBoxes

void expectBox(const MessageBoxCall &box, MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons)
{
    // QCOMPARE returns at the first difference, so when several things differ it is the text that
    // gets reported. It leaves only this function: the calling test runs on unless it checks for
    // the failure.
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, buttons);
}

void expectBox(int index, MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons)
{
    const QList<MessageBoxCall> shown = MessageBoxes::shown();
    // The index counts from 0. A bad one returns here, before at() would be called out of range.
    QVERIFY2(index >= 0 && index < shown.size(), qPrintable(QStringLiteral("no message box %1 was shown").arg(index)));
    expectBox(shown.at(index), icon, title, text, buttons);
}

namespace FileDialogs {
void answer(const QString &path) { files().answers.enqueue(path); }
QList<FileDialogCall> shown() { return files().shown; }
void reset()
{
    files().answers.clear();
    files().shown.clear();
}
} // namespace FileDialogs

namespace PrintDialogs {
void answer(PrintDialogHandler answer) { prints().answers.enqueue(std::move(answer)); }
int shown() { return prints().shown; }
void reset()
{
    prints().answers.clear();
    prints().shown = 0;
}
} // namespace PrintDialogs

namespace Desktop {
QList<DesktopCall> calls() { return desktop().calls; }
void setSucceed(bool succeed) { desktop().succeed = succeed; }
void reset()
{
    desktop().calls.clear();
    desktop().succeed = true;
}
} // namespace Desktop

void installSeams()
{
    setMessageBoxHandler([](const MessageBoxCall &call) {
        // The box is recorded before the action runs, so the action finds it with last(). The
        // queue is looked at only afterwards, so the action can still queue the answer for this
        // very box.
        messages().shown.append(call);
        if (messages().onShown)
            messages().onShown(call);
        if (messages().answers.isEmpty()) {
            QTest::qFail(qPrintable(describe(call)), __FILE__, __LINE__);
            return call.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
        }
        return messages().answers.dequeue();
    });
    setFileDialogHandler([](const FileDialogCall &call) {
        files().shown.append(call);
        if (files().answers.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog: %1").arg(call.caption)), __FILE__, __LINE__);
            return QString();
        }
        return files().answers.dequeue();
    });
    setPrintDialogHandler([](QPrinter &printer) {
        ++prints().shown;
        if (prints().answers.isEmpty()) {
            QTest::qFail("unexpected print dialog", __FILE__, __LINE__);
            return false;
        }
        // The queued answer is itself a function: it is taken off the queue, then called with the
        // printer, and its result says whether to print.
        return prints().answers.dequeue()(printer);
    });
    setDesktopHandler([](const DesktopCall &call) {
        desktop().calls.append(call);
        return desktop().succeed;
    });
    ScriptedTransmissor::install();
    // The reset also sets the fixed clock, which no handler above does.
    resetSeams();
}

void resetSeams()
{
    MessageBoxes::reset();
    FileDialogs::reset();
    PrintDialogs::reset();
    Desktop::reset();
    ScriptedTransmissor::reset();
    // A test that needs another moment sets it after this call; the next reset returns to this
    // one.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)));
}

void whenModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    // A modal window already open is not the one to wait for. The QPointer turns null if that
    // window is destroyed, so a new one that happens to get the same address is not taken for it.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *timer = new QTimer(qApp);
    // The count must outlive this function, since the timer fires after it has returned; the
    // lambda's copy of the pointer keeps it alive.
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, elapsed, timeoutMs, action]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before) {
            // The timer stops before the action runs: an action that spins an event loop of its
            // own would otherwise let it fire again and act twice.
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        *elapsed += timer->interval();
        // Time is counted in ticks of 10 ms, not by the clock: a `timeoutMs` of 5000 fails at the
        // 500th tick, later in real time if the event loop is held up.
        if (*elapsed >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail("no modal window opened in time", __FILE__, __LINE__);
        }
    });
    timer->start();
}

} // namespace talvora::test
