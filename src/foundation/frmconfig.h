#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvora {

class DataControl;

// The settings window: the clinic's logo file and whether the main window's toolbar is hidden, kept in the
// single settings row. A save takes effect at the next login; "&Sair" applies the toolbar box at once
// without storing it.
class frmConfig : public QWidget
{
    Q_OBJECT

public:
    explicit frmConfig(QWidget *parent = nullptr);
    ~frmConfig() override;

    DataControl *datPrimaryRS = nullptr;
    QTreeWidget *TreeConfig = nullptr;
    QWidget *Picture1 = nullptr;
    QGroupBox *frameConfig = nullptr;
    QCheckBox *chkBarra = nullptr;
    QLabel *lblLogomarca = nullptr;
    QLineEdit *txtLogomarca = nullptr;
    QPushButton *cmdPesquisa = nullptr;
    QPushButton *cmdCancelar = nullptr;
    QPushButton *cmdSalvar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void TreeConfig_Click();
    void cmdPesquisa_Click();
    void cmdSalvar_Click();
    void cmdCancelar_Click();
    void loadSettings();
    void placeWindow();
    void closeWindow();

    QString m_mensagem;  // written back as it was read
    bool m_loaded = false;
};

} // namespace talvora
