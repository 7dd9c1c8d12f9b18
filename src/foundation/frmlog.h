#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace talvora {

// One operator's session log, line by line; opened from the operator register for the operator it shows.
class frmLog : public QWidget
{
    Q_OBJECT

public:
    frmLog(qint16 codOperador, const QString &nome, QWidget *parent = nullptr);

    QListWidget *ListLog = nullptr;
    QPushButton *Command1 = nullptr;

private:
    void Form_Load(qint16 codOperador, const QString &nome);
};

} // namespace talvora
