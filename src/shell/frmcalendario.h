#pragma once

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QLineEdit;

namespace talvora {

// "Calendário": a desk calendar whose chosen day stands as text beside it, ready to be copied.
class frmCalendario : public QWidget
{
    Q_OBJECT

public:
    explicit frmCalendario(QWidget *parent = nullptr);

    QCalendarWidget *Calendar1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Calendar1_Click();
};

} // namespace talvora
