#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace talvora {

class ActivationWatcher;

// "Cópia de Segurança do Sistema....": writes the program folder's files into one zip archive, or brings
// the program's data back from such an archive. A child window of the main window.
class frmBackup : public QWidget
{
    Q_OBJECT

public:
    explicit frmBackup(QWidget *parent = nullptr);

    // Makes the backup window and its help window known to the window registry.
    static void registerWindows();

    // The archive name that the file dialog proposes for a day: "Backup_16dez2026Qua.zip".
    static QString NomeArquivoBackup(const QDate &date);

    // Every window of the program that is loaded: the main window, its open child windows (this one
    // included) and any other window shown on its own.
    static int loadedWindows();

    QLabel *Label2 = nullptr;
    QLineEdit *txtArqCompactado = nullptr;
    QPushButton *Command1 = nullptr;
    QLineEdit *txtZip = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};  // 0 "Backup", 1 "Restaurar"
    QPushButton *cmdIniciar = nullptr;
    QPushButton *cmdAjuda = nullptr;
    QLabel *lblProgresso = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Option1_Click();
    void Command1_Click();
    void cmdIniciar_Click();
    void cmdAjuda_Click();
    void txtZip_Change();

    void closeOtherWindows();
    void closeEveryOtherWindow();
    void realizaBackup(const QString &archive);
    void realizaRestauracao(const QString &archive);
    QString zipError() const;

    QGroupBox *Frame1 = nullptr;  // "Dados:"
    QGroupBox *Frame2 = nullptr;  // "Operação:"
    QGroupBox *Frame3 = nullptr;  // "Progresso:"
    ActivationWatcher *m_activation = nullptr;
    bool m_loaded = false;
    bool m_running = false;
    QString m_zipError;  // what the zip layer's first error of the running operation said
};

// "Ajuda sobre sistema de backup...": the backup instructions, read-only.
class frmAjuda : public QWidget
{
    Q_OBJECT

public:
    explicit frmAjuda(QWidget *parent = nullptr);

    // The instructions as the window holds them, parts separated by an empty line (CR LF CR LF).
    static QString TextoAjuda();

    QPlainTextEdit *txtAjuda = nullptr;
    QPushButton *Command1 = nullptr;

private:
    void Command1_Click();
};

} // namespace talvora
