#pragma once

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace talvora {

class DataControl;
class Recordset;

// "Configuração do Sistema": what a new clinic enters before it works with its own data instead of the test
// data of the starting database — its name and CNPJ, address and contacts, its examining doctors, and the
// pictures of its logo and of the main window's wallpaper. Doctors are written at once, one by one; the rest
// only by "Concluir".
class frmCadastro_Inicial : public QWidget
{
    Q_OBJECT

public:
    explicit frmCadastro_Inicial(QWidget *parent = nullptr);

    // The largest picture file accepted, in bytes.
    static constexpr qint64 TamanhoMaximoImagem = 500 * 1024;

    // Hides the code, UF and coordinator columns of the doctors grid; a reload shows them again.
    void FormataGrid();
    // Reloads the clinic rows and fills pages 1 and 2 from the first one.
    void WriteFields();
    // Validates, writes and closes; a refused validation or a failing database leaves the window open.
    void SalvarDados();

    void Form_Load();
    void cmdAnterior_Click();
    void cmdProximo_Click();
    void SSTab1_Click(int page);
    void chkDadosTeste_Click();
    void cmdIncluirMedico_Click();
    void cmdExcluirMedico_Click();
    void cmdLogomarca_Click();
    void cmdPapelParede_Click();
    void cmdConcluir_Click();

    QTabWidget *SSTab1 = nullptr;
    // Pages 1 to 3, by the indices of the control array: 0 UF, 1 CNPJ, 2 name, 4 doctor's name, 5 doctor's
    // CPF, 6 CRM, 10 e-mail, 11 address, 12 city, 13 CEP, 14 district; the other elements are not used.
    QLineEdit *txtFields[15] = {};
    QLineEdit *MaskEdBox1[2] = {};  // element 1: the phone
    QCheckBox *chkCoordenador = nullptr;
    QPushButton *cmdIncluirMedico = nullptr;
    QPushButton *cmdExcluirMedico = nullptr;
    QTableWidget *gridMedicos = nullptr;
    QLineEdit *txtLogomarca = nullptr;
    QPushButton *cmdLogomarca = nullptr;
    QLabel *imgLogo = nullptr;
    QLineEdit *txtPapelParede = nullptr;
    QPushButton *cmdPapelParede = nullptr;
    QLabel *imgPapelParede = nullptr;
    QCheckBox *chkDadosTeste = nullptr;
    QPushButton *cmdAnterior = nullptr;
    QPushButton *cmdProximo = nullptr;
    QPushButton *cmdConcluir = nullptr;

    DataControl *datPrimaryRS = nullptr;  // the clinic rows, lowest code first
    DataControl *adoMedicos = nullptr;    // the doctors, in code order

    // The phone as the box shows a stored value: ten bare digits laid out as "(11)3333-4444", any other text
    // unchanged; "" when the result does not fit the box's mask.
    static QString telefoneParaMascara(const QVariant &stored);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildPage4();
    void placeWindow();
    void carregaMedicos();  // reads the doctors again and refills the grid
    void preencheGrid();    // the grid from the doctors' recordset as it stands
    void gridMedicos_RowChanged(int row);
    void carregaImagem(const QString &setting, QLineEdit *path, QLabel *preview);
    void escolheImagem(const QString &caption, QLineEdit *path, QLabel *preview, bool wallpaper);
    void gravaEmpresa(Recordset &rs);
    void closeWindow();

    bool m_loaded = false;
    bool m_fillingGrid = false;
    // A stored phone that the box could not show: "Concluir" keeps it unless a phone is typed.
    bool m_telefoneOculto = false;
};

// Makes the wizard known to the window registry under its class name.
void registerFrmCadastroInicial();

} // namespace talvora
