/*
 * Shows a month calendar and keeps the chosen day as text in a field below it. The constructor
 * builds the controls, connects selectionChanged and then runs Form_Load, which selects today.
 * Both that start and a later change of day end in Calendar1_Click, which writes the text, while
 * the event filter marks the whole text when the field gets the focus.
 */
#include "shell/frmcalendario.h"

#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/units.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace talvora {

frmCalendario::frmCalendario(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCalendario"));
    setWindowTitle(QStringLiteral("Calendário"));
    // A fixed dialog frame in the child area: no minimize or maximize button.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    Label1 = new QLabel(QStringLiteral("Data Abreviada:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label1->setBuddy(Text1);
    Text1->installEventFilter(this);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(Label1);
    dateRow->addWidget(Text1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Calendar1, 1);
    layout->addLayout(dateRow);

    const int dpi = logicalDpiX();
    setFixedSize(twipsToPixels(5370, dpi), twipsToPixels(4740, dpi));

    // Keys move the chosen day as well as clicks do.
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &frmCalendario::Calendar1_Click);
    Form_Load();
}

void frmCalendario::Form_Load()
{
    Calendar1->setSelectedDate(Clock::today());
    // selectionChanged comes only when the day differs from the one the calendar already holds,
    // and a new calendar starts on the current day, so the text is filled by a direct call.
    Calendar1_Click();
}

void frmCalendario::Calendar1_Click()
{
    Text1->setText(BrFormat::date(Calendar1->selectedDate()));
}

bool frmCalendario::eventFilter(QObject *watched, QEvent *event)
{
    // Deferred, or the mouse press that gave the focus would clear the selection.
    if (watched == Text1 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    // The event is passed on in either case, so the field's own focus handling still runs.
    return QWidget::eventFilter(watched, event);
}

} // namespace talvora
