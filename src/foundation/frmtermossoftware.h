#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace talvora {

// The software's terms of use. In acceptance mode (the login) the operator accepts them once per database
// or leaves the program; in view-only mode (the help menu) they are read again with the acceptance date.
class frmTermosSoftware : public QDialog
{
    Q_OBJECT

public:
    explicit frmTermosSoftware(QWidget *parent = nullptr);

    // Set before the window is shown: false for acceptance, true for reading only.
    bool SomenteVisualizar = false;

    // `data_aceite_termos` of the settings row; invalid while the terms were not accepted. Throws AppError.
    static QDateTime dataAceite();
    // The terms document built into the program.
    static QString termsDocument();

    QLabel *lblIntro = nullptr;
    QLabel *lblTermo = nullptr;
    QTextBrowser *rtfContrato = nullptr;
    QCheckBox *chkAceite = nullptr;
    QPushButton *cmdAceitar = nullptr;
    QPushButton *cmdSair = nullptr;
    QLabel *lblDataAceite = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void chkAceite_Click(bool ticked);
    void cmdAceitar_Click();
    void cmdSair_Click();
    void refuseClose();

    bool m_loaded = false;
    bool m_closingByButton = false;  // a close that the window's own buttons asked for
};

} // namespace talvora
