#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace talvora {

class MainWindow;

// The login window: the operator, the password and the clinic record of the session. The first login of a
// run comes before the main window is shown; "Trocar de Usuário..." and "Trocar de Empresa..." show it again,
// modal over the running session.
class FrmSenha : public QDialog
{
    Q_OBJECT

public:
    explicit FrmSenha(QWidget *parent = nullptr);

    // The first login of the run, shown without waiting; the hidden main window is built once it is drawn.
    static FrmSenha *showFirstLogin();
    // A login over the running session, modal over the main window; true when someone logged in.
    static bool showOverSession();

    // The run's login state: the operator logged in (0 before the first login) and the wrong passwords
    // typed so far, over every login of the run.
    static qint16 OperadorLogado();
    static qint16 TentativasLogin();
    // Tests start each case as a new run.
    static void resetRun();
    // Tests replace the schema upgrade to see when it runs; an empty function gives the real one back.
    static void setUpgrade(std::function<void()> upgrade);

    void Verifica_Atualizacoes();

    QLineEdit *txtSenha[2] = {nullptr, nullptr};  // 0: the user name, 1: the password
    QListWidget *ListUsers1 = nullptr;
    QComboBox *ComboEmpresas = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

public slots:
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void ListUsers1_Click();
    void ComboEmpresas_GotFocus();
    void refuse(const QString &text, QWidget *focus);
    bool startSession(qint16 codOperador, const QString &nome, bool limitado);
    void fillLists();
    void applySettings();
    MainWindow *preparedMainWindow();

    // The stored toolbar setting, until it has been applied to the main window.
    std::optional<bool> m_toolbarVisible;
    bool m_drawn = false;
};

} // namespace talvora
