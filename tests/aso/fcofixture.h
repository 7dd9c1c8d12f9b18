#pragma once

// What the questionnaire tests share: opening a window in a session, filling every field, and reading
// back what the fields hold and which captions a section shows.

#include "aso/frmfcocontrols.h"
#include "shell/mdiprincipal.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace talvora::test::fco {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

inline QMdiSubWindow *subWindowOf(QWidget *window)
{
    return qobject_cast<QMdiSubWindow *>(window->parentWidget());
}

// Closes a child window by its close box and waits until it is gone.
inline bool closeWindow(QWidget *window)
{
    QPointer<QWidget> gone = window;
    if (QMdiSubWindow *sub = subWindowOf(window))
        sub->close();
    else
        window->close();
    for (int i = 0; i < 100 && gone; ++i)
        QTest::qWait(10);
    return !gone;
}

// The fields of a window in the order they were built: each with what it holds now.
inline QStringList fieldState(QWidget *window)
{
    QStringList state;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        const QString name = w->objectName();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            state << QStringLiteral("list %1 [%2] %3").arg(name).arg(combo->currentIndex()).arg(combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (!qobject_cast<QComboBox *>(edit->parentWidget()))
                state << QStringLiteral("text %1 '%2'").arg(name, edit->displayText());
        } else if (auto *lines = qobject_cast<QPlainTextEdit *>(w))
            state << QStringLiteral("lines %1 '%2'").arg(name, lines->toPlainText());
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            state << QStringLiteral("%1 %2").arg(static_cast<QAbstractButton *>(w)->text(),
                                                 static_cast<QAbstractButton *>(w)->isChecked() ? "x" : "-");
        else if (auto *bar = qobject_cast<QScrollBar *>(w); bar && !name.isEmpty())  // not a box's own bar
            state << QStringLiteral("bar %1 %2").arg(name).arg(bar->value());
    }
    return state;
}

// Gives every field of the window a value, as an operator filling the whole form would.
inline void fillEverything(QWidget *window)
{
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable())
                combo->setEditText(QStringLiteral("Digitado"));
            else
                combo->setCurrentIndex(combo->count() - 1);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            edit->setText(edit->inputMask().isEmpty() ? QStringLiteral("preenchido") : QStringLiteral("01022003"));
        } else if (auto *lines = qobject_cast<QPlainTextEdit *>(w))
            lines->setPlainText(QStringLiteral("várias\nlinhas"));
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            static_cast<QAbstractButton *>(w)->click();
        else if (auto *bar = qobject_cast<QScrollBar *>(w); bar && !w->objectName().isEmpty())
            bar->setValue(bar->maximum());
    }
}

// Every caption a section shows, in the order it was built: frames, captions, check boxes and options,
// list items, the grid's columns, and the numbered text boxes.
inline QStringList captions(QWidget *section)
{
    QStringList all;
    const auto children = section->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (auto *frame = qobject_cast<QGroupBox *>(w))
            all << QStringLiteral("frame ") + frame->title();
        else if (auto *label = qobject_cast<QLabel *>(w))
            all << QStringLiteral("label ") + label->text();
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            all << QStringLiteral("button ") + static_cast<QAbstractButton *>(w)->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            all << QStringLiteral("list ") + items.join(QLatin1Char('|'));
        } else if (auto *grid = qobject_cast<QTableWidget *>(w)) {
            for (int i = 0; i < grid->columnCount(); ++i)
                all << QStringLiteral("column ") + grid->horizontalHeaderItem(i)->text();
        } else if (w->objectName().startsWith(QLatin1String("txtFields_"))
                   || w->objectName().startsWith(QLatin1String("MaskEdBox1_")))
            all << QStringLiteral("box ") + w->objectName();
    }
    return all;
}

// The texts of the check boxes or options inside the frame with that title, in their order.
inline QStringList buttonsOfFrame(QWidget *window, const QString &title)
{
    const auto frames = window->findChildren<QGroupBox *>();
    for (QGroupBox *frame : frames) {
        if (frame->title() != title)
            continue;
        QStringList texts;
        const auto buttons = frame->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons)
            if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
                texts << b->text();
        return texts;
    }
    return {QStringLiteral("no frame ") + title};
}

inline QGroupBox *frameTitled(QWidget *window, const QString &title)
{
    const auto frames = window->findChildren<QGroupBox *>();
    for (QGroupBox *frame : frames)
        if (frame->title() == title)
            return frame;
    return nullptr;
}

template <typename T>
T *buttonIn(QWidget *container, const QString &text)
{
    const auto buttons = container->findChildren<T *>();
    for (T *b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

inline QLabel *labelIn(QWidget *container, const QString &text)
{
    const auto labels = container->findChildren<QLabel *>();
    for (QLabel *l : labels)
        if (l->text() == text)
            return l;
    return nullptr;
}

// Whether a widget is wholly inside `area` (a widget that holds it), in `area`'s coordinates.
inline bool inside(QWidget *widget, QWidget *area)
{
    const QRect r(widget->mapTo(area, QPoint(0, 0)), widget->size());
    return area->rect().contains(r);
}

} // namespace talvora::test::fco
