/*
 * Shows an operator's session log as a list, one row for each line of the file. The constructor
 * builds the window and then loads the log, so the rows are in place before the caller shows it.
 * The file is read once; lines written later appear only in a new window.
 */
#include "foundation/frmlog.h"

#include "foundation/gravalog.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace talvora {

namespace {

// One line as the log stores it: a quoted text, or an empty separator line.
QString field(QByteArray bytes)
{
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString line = utf8.decode(bytes);
    // Known only after decoding. Latin-1 accepts every byte, and the choice is made line by line,
    // so one file may mix both encodings.
    if (utf8.hasError())
        line = QString::fromLatin1(bytes);  // a log written by an older program
    line = line.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one. A
    // quoted abc has size 5, and mid(1, 3) leaves abc.
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    return line;
}

} // namespace

frmLog::frmLog(qint16 codOperador, const QString &nome, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    ListLog = new QListWidget(this);
    ListLog->setObjectName(QStringLiteral("ListLog"));
    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListLog);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    resize(420, 360);

    Form_Load(codOperador, nome);
}

void frmLog::Form_Load(qint16 codOperador, const QString &nome)
{
    setWindowTitle(nome);
    QFile file(Principal::LogSessao(codOperador));
    // The window still opens after this message, with an empty list.
    if (!file.exists()) {
        msgBox(QStringLiteral("Não existe arquivo de Log para o operador selecionado!"), MsgButtons::Ok,
               MsgIcon::Information, QStringLiteral("Atenção!"));
        return;
    }
    // A failure while reading ends the listing; the rows read so far stay.
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        ListLog->addItem(field(bytes));
    }
}

} // namespace talvora
