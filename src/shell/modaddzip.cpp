/*
 * Creates and extracts ZIP archives through ZipArchive, shows the progress messages in a text box
 * and takes those messages apart. InicializaZip() chooses the box and has to come first for
 * messages to be seen. Both archive functions pass replaceText() as the message handler and share
 * one busy flag, so neither can start inside the other. A message is read as fields divided by
 * "|": CampoZip() cuts one out, numberAtStart() makes a number of it, and DescricaoAcaoZip() gives
 * the words for an action code.
 */
#include "shell/modaddzip.h"

#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/messagebox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <cmath>

namespace talvora::modAddZip {

namespace {

// The box belongs to its form. When it is destroyed the QPointer turns null, and replaceText()
// then drops the message.
QPointer<QWidget> &messageBox()
{
    static QPointer<QWidget> box;
    return box;
}

// Has to accept the same classes that replaceText() can write to; a new kind of box needs both
// changed.
bool isTextBox(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

// Each message replaces the one before, so the box holds a single message that a handler of its
// text change can take apart.
void replaceText(const QString &message)
{
    QWidget *box = messageBox();
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(message);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->setPlainText(message);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->setPlainText(message);
}

// The handler of the box may yield to the window system, and a click could start another backup or restore
// inside this one: that one is refused.
bool &busy()
{
    static bool running = false;
    return running;
}

// Clears the flag on every way out, exceptions included. It does not count nesting: an inner guard
// would clear the flag too early, so busy() is tested before one is made.
class BusyGuard
{
public:
    BusyGuard() { busy() = true; }
    ~BusyGuard() { busy() = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// False past the end of the text, so the loops of numberAtStart() need no bounds check. Only ASCII
// digits count, unlike QChar::isDigit().
bool isDigit(const QString &s, qsizetype i)
{
    return i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9');
}

} // namespace

void InicializaZip(QWidget *window, QWidget *textBox)
{
    Q_UNUSED(window);  // the messages go to the box; nothing is shown over the window
    if (!isTextBox(textBox)) {
        // Forgets the earlier box, so later messages do not go to a form that is no longer meant.
        messageBox() = nullptr;
        msgBox(QStringLiteral("Erro inicializando bibliotecas ZIP"), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    messageBox() = textBox;
}

bool CompactaArquivos(const QString &archivePath, const QString &includePattern, const QStringList &excluded,
                      const QList<ZipArchive::Substitute> &substitutes, const QStringList &subfolders)
{
    // A refused call returns false just as a failed one does; the caller cannot tell them apart.
    if (busy())
        return false;
    const BusyGuard guard;
    ZipArchive::CreateOptions options;
    options.includePattern = includePattern;
    options.compressionLevel = 3;
    options.excludedNames = excluded;
    options.substitutes = substitutes;
    options.subfolders = subfolders;
    return ZipArchive::create(archivePath, options, &replaceText).ok;
}

bool DescompactaArquivos(const QString &archivePath, const QString &extractPattern, const QString &targetFolder,
                         qint16 structureFlag, const std::optional<QStringList> &only)
{
    if (busy())
        return false;
    const BusyGuard guard;
    ZipArchive::ExtractOptions options;
    options.pattern = extractPattern;
    options.targetFolder = targetFolder;
    // Any value but 0 restores the folders, -1 as well as 1.
    options.restoreFolders = structureFlag != 0;
    return ZipArchive::extract(archivePath, options, &replaceText, only).ok;
}

// Fields count from 1. A missing field gives "", the same as an empty one.
QString CampoZip(const QString &message, const QString &separator, qint16 field)
{
    if (separator.isEmpty() || field < 1)
        return QString();
    // The added separator closes the last field like the others. With "a|b|c" the text is
    // "a|b|c|": field 3 runs from 4 to 5 and gives "c", while field 4 finds no further separator.
    const QString text = message + separator;
    qsizetype start = 0;
    for (int n = 1;; ++n) {
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            return QString();
        if (n == field)
            return text.mid(start, end - start);
        start = end + separator.size();
    }
}

// Reads the number a text begins with and ignores what follows: "  42%" gives 42.
qint16 numberAtStart(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const qsizetype begin = i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (isDigit(text, i)) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(text, i)) {
            ++i;
            digits = true;
        }
    }
    // Text without digits is 0, not an error, so a missing field of a message also counts as 0.
    if (!digits)
        return 0;
    // An exponent counts only when a digit follows it ("1e" is 1).
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // Looks ahead with j and moves i only once a digit is found: "1e3" is read whole as 1000,
        // while "5e+x" stays 5.
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (isDigit(text, j)) {
            while (isDigit(text, j))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(begin, i - begin).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw AppError::overflow();
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 40000 throws.
    const double whole = BrFormat::roundHalfEven(value);
    if (whole < -32768.0 || whole > 32767.0)
        throw AppError::overflow();
    return qint16(whole);
}

// A message without a second field gives 0, which DescricaoAcaoZip() describes as unknown. A
// number beyond 16 bits throws the overflow error.
qint16 ZipAcao(const QString &message)
{
    return numberAtStart(CampoZip(message, QStringLiteral("|"), 2));
}

QString ZipArquivo(const QString &message)
{
    return CampoZip(message, QStringLiteral("|"), 4);
}

qint16 ZipPercentual(const QString &message)
{
    return numberAtStart(CampoZip(message, QStringLiteral("|"), 7));
}

QString DescricaoAcaoZip(qint32 code)
{
    switch (code) {
    case 10: return QStringLiteral("Procurando");
    case 11: return QStringLiteral("Comentário");
    case 12: return QStringLiteral("Compactando");
    case 13: return QStringLiteral("Compactado");
    case 14: return QStringLiteral("Descompactando");
    case 15: return QStringLiteral("Descompactado");
    case 16: return QStringLiteral("Testando");
    case 17: return QStringLiteral("Testado");
    case 18: return QStringLiteral("Deletando");
    case 19: return QStringLiteral("Deletado");
    case 20: return QStringLiteral("Troca Disco");
    case 21: return QStringLiteral("Visualizar");
    case 22: return QStringLiteral("Erro");
    case 23: return QStringLiteral("Aviso");
    case 24: return QStringLiteral("Sobrescrever");
    case 25: return QStringLiteral("Copiando");
    case 26: return QStringLiteral("Copiado");
    case 255: return QStringLiteral("Abortando");
    default: return QStringLiteral("-=Desconhecido=-");
    }
}

} // namespace talvora::modAddZip
