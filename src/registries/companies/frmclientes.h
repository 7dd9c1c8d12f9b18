#pragma once

#include "common/formulariocadastro.h"

#include <QString>
#include <QVariant>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace talvora {

class BoundChooser;
class DataControl;
class EmployeeListModel;

// "Cadastro de Empresas": the clinic's client companies (Cadastro), one at a time, with the company's default
// occupational risks, its coordinating doctor, its eSocial tax class, its employees and the buttons that
// generate its S-2190 and S-1000 events. A new company gets its code at the save: the highest code of the
// table plus one.
class frmClientes : public FormularioCadastro
{
    Q_OBJECT

public:
    static inline const QString MensagemFantasia = QStringLiteral("O campo 'Nome Fantasia' não pode ficar vazio!");
    static inline const QString MensagemRazaoSocial = QStringLiteral("O campo 'Razão Social' não pode ficar vazio!");
    static inline const QString MensagemEndereco = QStringLiteral("O campo 'Endereço' não pode ficar vazio!");
    static inline const QString MensagemCgcCpf = QStringLiteral("O campo 'CNPJ/CPF' não pode ficar vazio!");
    static inline const QString MensagemCnpjRepetido = QStringLiteral("Já existe uma empresa cadastrada com este CNPJ!");
    static inline const QString MensagemExclusaoRecusada =
        QStringLiteral("Não é possível excluir esta empresa pois já existem funcionários ou documentos cadastrados para ela!");
    static inline const QString SemMedicoCoordenador = QStringLiteral("Sem médico coordenador");

    // The windows whose company lists the closing refreshes, with the member each one receives the code by.
    struct Refresher
    {
        const char *window;
        const char *member;
    };
    static const QList<Refresher> &refreshers();

    explicit frmClientes(QWidget *parent = nullptr);
    ~frmClientes() override;

    // The controls, by the indices the window gives them: txtFields 1 to 9, 12 to 14 and 18 to 24;
    // MaskEdBox1 1 Telefone, 2 Celular, 3 Fax; Optionbt 1 Ativo, 2 Inativo.
    QLineEdit *txtFields(int index) const;
    QLineEdit *MaskEdBox1(int index) const;
    QRadioButton *Optionbt(int index) const;
    BoundChooser *listMedicos() const { return m_listMedicos; }
    QComboBox *cboClassTrib() const { return m_cboClassTrib; }
    QTabWidget *SSTab1() const { return m_tab; }
    QTableView *grdFuncionarios() const { return m_grid; }
    QLabel *lblFuncionarios() const { return m_lblFuncionarios; }
    QPushButton *cmdGerarS1000() const { return m_cmdGerarS1000; }
    QPushButton *cmdGerarS2190() const { return m_cmdGerarS2190; }

    void LockedFields(bool value) override;
    void ClearFields() override;
    void WriteFields() override;
    bool UpdateData() override;

    Q_INVOKABLE void CarregaFuncionarios();
    Q_INVOKABLE void CarregaMedicos();
    // Selects the tax class whose code is the number the text begins with; the first class otherwise.
    void SelecionaClassTrib(const QString &classTrib);

    void grdFuncionarios_DblClick();
    void cmdGerarS2190_Click();
    void cmdGerarS1000_Click();

    // The numeric value of the code box: 0 while a new company is entered.
    qint32 companyCode() const;

protected:
    QVariant newKey() override;
    void novoDefaults() override;
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildEmpresaPage(QWidget *page);
    void buildRiscosPage(QWidget *page);
    void CarregaRiscosPadrao();
    void CarregaClassTrib();
    void ConfiguraGridFuncionarios();
    void SSTab1_Click(int index);
    void upperCaseTyped(QLineEdit *edit);
    // The employee code of the grid's current row; 0 when none is chosen or it holds none.
    qint32 chosenEmployee(bool *chosen) const;
    void showXmlManager(qint32 id);

    DataControl *m_adoCadFor = nullptr;
    QTabWidget *m_tab = nullptr;
    QLineEdit *m_txtFields[25] = {};
    QLineEdit *m_maskEdBox1[4] = {};
    QRadioButton *m_optionbt[3] = {};
    BoundChooser *m_listMedicos = nullptr;
    QComboBox *m_cboClassTrib = nullptr;
    QList<QLabel *> m_captions;  // the captions LockedFields switches with their boxes
    QLabel *m_lblFuncionarios = nullptr;
    QTableView *m_grid = nullptr;
    EmployeeListModel *m_employees = nullptr;
    QPushButton *m_cmdGerarS1000 = nullptr;
    QPushButton *m_cmdGerarS2190 = nullptr;
};

} // namespace talvora
