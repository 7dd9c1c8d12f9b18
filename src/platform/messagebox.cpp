/*
 * Shows a message box and reports the button pressed in the program's own enums. msgBox() builds a
 * MessageBoxCall and gives it to the installed handler, or to showReal() when there is none, which
 * translates icon and buttons to Qt and the answer back. The handler is shared by the whole
 * process without a lock.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace talvora {

namespace {

MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Keep in step with defaultButton(): Qt ignores a default that is not among the buttons shown.
// YesNoDefaultNo shows the same pair as YesNo and differs only there.
QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// The first button is the default, as it was in the old program, unless the caller asks for No.
QMessageBox::StandardButton defaultButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return QMessageBox::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return QMessageBox::Yes;
    case MsgButtons::RetryCancel: return QMessageBox::Retry;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort;
    case MsgButtons::YesNoDefaultNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MsgResult fromQt(int button)
{
    switch (button) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    // QMessageBox::Cancel has no case of its own and lands here with any unforeseen code, so an
    // unknown answer counts as a cancel.
    default: return MsgResult::Cancel;
    }
}

MsgResult showReal(const MessageBoxCall &call)
{
    const QString title = call.title.isEmpty() ? QApplication::applicationDisplayName() : call.title;
    QMessageBox box(qtIcon(call.icon), title, call.text, qtButtons(call.buttons), QApplication::activeWindow());
    // Qt would otherwise guess the format, and a text holding something like "<b>" could be drawn
    // as markup, with its line breaks lost.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton(call.buttons));
    return fromQt(box.exec());
}

} // namespace

QString normaliseLineBreaks(QString text)
{
    // The pair must go first: "a\r\nb" becomes "a\nb", while replacing the lone "\r" first would
    // give "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

MsgResult msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    // The text is normalised before the choice, so a handler sees what the real box would show. An
    // empty title stays empty here; only showReal() fills it in.
    const MessageBoxCall call{icon, title, normaliseLineBreaks(text), buttons};
    if (handler())
        return handler()(call);
    return showReal(call);
}

void setMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

} // namespace talvora
