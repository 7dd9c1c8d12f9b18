#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace talvora {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
// YesNoDefaultNo: Yes and No with No as the default button, for a question whose Yes carries a risk.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, YesNoDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxCall
{
    MsgIcon icon = MsgIcon::None;
    QString title;  // as the caller gave it; empty means the program's own title
    QString text;   // line breaks already turned into "\n"
    MsgButtons buttons = MsgButtons::Ok;
};

// Every message box of the program goes through here. A carriage return in the text is a line break.
MsgResult msgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString &title = QString());

// Tests replace the real box; an empty handler gives the real QMessageBox back.
using MessageBoxHandler = std::function<MsgResult(const MessageBoxCall &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

QString normaliseLineBreaks(QString text);

} // namespace talvora
