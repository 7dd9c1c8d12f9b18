#include "common/maskedbox.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVector>

namespace talvora::MaskedBox {

namespace {

const char *const RulesName = "maskedBoxRules";

struct Layout
{
    // One entry per displayed position: the mask character where the operator types, a null character for a
    // literal.
    QVector<QChar> places;
    QChar blank = QLatin1Char(' ');

    bool isInput(int position) const { return position >= 0 && position < places.size() && !places.at(position).isNull(); }
};

// The positions of a mask as QLineEdit lays them out: the text after ';' is the blank character, '<', '>'
// and '!' switch letter case and take no position, brackets and braces are ignored, '\' makes the next
// character a literal.
Layout layoutOf(const QString &mask)
{
    Layout layout;
    QString body = mask;
    const qsizetype delimiter = mask.indexOf(QLatin1Char(';'));
    if (delimiter >= 0) {
        body = mask.left(delimiter);
        if (delimiter + 1 < mask.size())
            layout.blank = mask.at(delimiter + 1);
    }
    static const QString InputChars = QStringLiteral("AaNnXx90DdHhBb#");
    bool escape = false;
    for (const QChar c : std::as_const(body)) {
        if (escape) {
            layout.places << QChar();
            escape = false;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!') || c == QLatin1Char('[')
                   || c == QLatin1Char(']') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            continue;
        } else if (c == QLatin1Char('\\')) {
            escape = true;
        } else {
            layout.places << (InputChars.contains(c) ? c : QChar());
        }
    }
    return layout;
}

// Whether the letter or digit `c` may stand where the mask has `slot`, as QLineEdit judges a typed character.
bool fits(QChar c, QChar slot)
{
    switch (slot.unicode()) {
    case 'A':
    case 'a': return c.isLetter();
    case 'N':
    case 'n':
    case 'X':
    case 'x': return c.isLetterOrNumber();
    case '9':
    case '0':
    case '#': return c.isDigit();
    case 'D':
    case 'd': return c.isDigit() && c != QLatin1Char('0');
    case 'H':
    case 'h': return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c);
    case 'B':
    case 'b': return c == QLatin1Char('0') || c == QLatin1Char('1');
    default: return false;
    }
}

int typingPositionIn(const Layout &layout, const QString &shown, int position)
{
    int firstEmpty = -1;
    for (int i = 0; i < layout.places.size() && i < shown.size(); ++i) {
        if (layout.isInput(i) && shown.at(i) == layout.blank) {
            firstEmpty = i;
            break;
        }
    }
    if (firstEmpty < 0)
        return position;  // every position is filled: typing there overwrites or, at the end, is full
    for (int i = position; i < layout.places.size() && i < shown.size(); ++i)
        if (layout.isInput(i) && shown.at(i) != layout.blank)
            return position;  // typed characters follow: the operator is editing among them
    return firstEmpty;
}

// A pasted or dropped text, taken as if its characters were typed where the cursor stands (replacing the
// selection): its letters and digits fill the mask's positions in order, the marks of the text's own layout
// ("(11) 3285-1234", "11 3285 1234", "01310-100") are passed over, a letter where the mask wants a digit is
// not taken. Qt's own paste takes a blank or a mark of the text for the position it falls on and drops what
// overflows the mask, storing another number than the one copied; here a text with more characters than
// the positions left is refused whole and the box keeps what it had.
void pasteInto(QLineEdit *box, const QString &text)
{
    if (box->isReadOnly())
        return;
    const Layout layout = layoutOf(box->inputMask());
    QString shown = box->displayText();
    int start = box->cursorPosition();
    const bool replacing = box->hasSelectedText();
    if (replacing) {
        start = box->selectionStart();
        for (int i = start; i < box->selectionEnd() && i < shown.size(); ++i)
            if (layout.isInput(i))
                shown[i] = layout.blank;
    }
    start = typingPositionIn(layout, shown, start);

    QString taken;
    int position = start;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber())
            continue;
        while (position < layout.places.size() && !layout.isInput(position))
            ++position;
        if (position >= layout.places.size())
            return;  // more than the positions left: nothing is taken
        if (!fits(c, layout.places.at(position)))
            continue;
        taken += c;
        ++position;
    }
    if (taken.isEmpty())
        return;
    if (replacing)
        box->del();
    box->setCursorPosition(start);
    box->insert(taken);
}

bool isPasteAction(const QAction *action)
{
    // QLineEdit's menu names its actions by their text only, with the shortcut after a tab when the
    // platform shows shortcuts in menus.
    const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    return text == QCoreApplication::translate("QLineEdit", "&Paste");
}

class Rules : public QObject
{
public:
    explicit Rules(QLineEdit *box) : QObject(box)
    {
        setObjectName(QString::fromLatin1(RulesName));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed still sends events (its ~QWidget clears the focus), when it is no longer a
        // QLineEdit: qobject_cast sees that and the rules leave it alone.
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box || watched != parent() || box->inputMask().isEmpty())
            return false;
        if (const bool handled = pasteEvent(box, event))
            return handled;
        if (box->hasSelectedText())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The press has placed the cursor where the mouse was, past the blank mask when the click fell
            // right of the typed text.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                moveToTypingPosition(box);
            break;
        case QEvent::KeyPress: {
            // The cursor may also stand past the empty positions by End or the arrows.
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint())
                moveToTypingPosition(box);
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // Every way a text reaches the box other than typing it: the paste keys, the middle button (the X11
    // selection), the context menu and a drop. Each goes through pasteInto.
    static bool pasteEvent(QLineEdit *box, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                return false;
            pasteInto(box, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return true;
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection() || box->isReadOnly())
                return false;
            // The press has put the cursor under the mouse.
            box->deselect();
            pasteInto(box, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        case QEvent::ContextMenu: {
            if (box->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            QMenu *menu = box->createStandardContextMenu();
            if (!menu)
                return false;
            for (QAction *action : menu->actions()) {
                if (!isPasteAction(action))
                    continue;
                QObject::disconnect(action, &QAction::triggered, box, nullptr);
                QObject::connect(action, &QAction::triggered, box,
                                 [box] { pasteInto(box, QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (box->isReadOnly() || !drop->mimeData() || !drop->mimeData()->hasText())
                return false;
            box->deselect();
            box->setCursorPosition(box->cursorPositionAt(drop->position().toPoint()));
            pasteInto(box, drop->mimeData()->text());
            // A copy: the place the text came from keeps it, whatever the box took.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // QLineEdit's own drop would hide the cursor it showed while the text was dragged over it.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(box, &leave);
            return true;
        }
        default: return false;
        }
    }

    static void moveToTypingPosition(QLineEdit *box)
    {
        const int position = typingPosition(box, box->cursorPosition());
        if (position != box->cursorPosition())
            box->setCursorPosition(position);
    }
};

} // namespace

void setInputMask(QLineEdit *box, const QString &mask)
{
    box->setInputMask(mask);
    if (!box->findChild<QObject *>(QString::fromLatin1(RulesName), Qt::FindDirectChildrenOnly))
        new Rules(box);
}

int typingPosition(const QLineEdit *box, int position)
{
    const QString mask = box->inputMask();
    if (mask.isEmpty())
        return position;
    return typingPositionIn(layoutOf(mask), box->displayText(), position);
}

} // namespace talvora::MaskedBox
