#include "common/maskedbox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVector>

namespace talvora::MaskedBox {

namespace {

const char *const RulesName = "maskedBoxRules";

struct Layout
{
    QVector<bool> input;  // one entry per displayed position: true where the operator types, false for a literal
    QChar blank = QLatin1Char(' ');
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
            layout.input << false;
            escape = false;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!') || c == QLatin1Char('[')
                   || c == QLatin1Char(']') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            continue;
        } else if (c == QLatin1Char('\\')) {
            escape = true;
        } else {
            layout.input << InputChars.contains(c);
        }
    }
    return layout;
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
        auto *box = static_cast<QLineEdit *>(parent());
        if (watched != box || box->hasSelectedText())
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
    const Layout layout = layoutOf(mask);
    const QString shown = box->displayText();
    int firstEmpty = -1;
    for (int i = 0; i < layout.input.size() && i < shown.size(); ++i) {
        if (!layout.input.at(i) || shown.at(i) != layout.blank)
            continue;
        if (firstEmpty < 0)
            firstEmpty = i;
    }
    if (firstEmpty < 0)
        return position;  // every position is filled: typing there overwrites or, at the end, is full
    for (int i = position; i < layout.input.size() && i < shown.size(); ++i)
        if (layout.input.at(i) && shown.at(i) != layout.blank)
            return position;  // typed characters follow: the operator is editing among them
    return firstEmpty;
}

} // namespace talvora::MaskedBox
