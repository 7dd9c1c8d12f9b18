#pragma once

#include "common/formulariocadastro.h"
#include "registries/companies/employeeguard.h"

#include <QList>
#include <QString>
#include <QVariant>

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
namespace talvora { class GradeLista; }

namespace talvora {

class BoundChooser;

// "Cadastro de Funcionários": one employee of a client company at a time, with the work card and the eSocial
// contract data of the S-2190 event. An employee is identified by its company and a code counted from 1
// within that company; the window holds at most the employee another window asked it to load, plus a new
// one of the company chosen in its list. Closing it refreshes the employee lists of the open windows.
class frmFuncionarios : public FormularioCadastro
{
    Q_OBJECT

public:
    static inline const QString MensagemSemEmpresa = QStringLiteral("Selecione uma empresa antes de incluir um funcionário!");
    static inline const QString MensagemNome = QStringLiteral("O campo 'Nome' não pode ficar vazio!");
    static inline const QString MensagemCpf = QStringLiteral("O campo 'CPF'não pode ficar vazio!");
    static inline const QString MensagemDataNasc = QStringLiteral("O campo 'Data de Nascimento' não pode ficar vazio!");
    static inline const QString MensagemSalario = QStringLiteral("O campo 'Sal.Fixo' deve conter um número!");
    static inline const QString MensagemCbo = QStringLiteral("O campo 'CBO Cargo' deve conter 6 números!");
    static inline const QString MensagemExclusaoRecusada = EmployeeGuard::MensagemExclusaoRecusada;

    // The windows whose employee lists the closing refreshes, the member each one receives, and the width of
    // the code it takes (16 or 32 bits; 0: no argument).
    struct Refresher
    {
        const char *window;
        const char *member;
        int bits;
    };
    static const QList<Refresher> &refreshers();

    // The tables whose rows name an employee by both codes: while one does, the employee cannot be deleted.
    static const QStringList &documentTables();

    explicit frmFuncionarios(QWidget *parent = nullptr);
    ~frmFuncionarios() override;

    // The controls, by the indices the window gives them: txtFields 0, 1, 2, 4 to 8, 13, 14, 17 to 19;
    // MaskEdBox1 1 Telefone, 2 Celular.
    QLineEdit *txtFields(int index) const;
    QLineEdit *MaskEdBox1(int index) const;
    QLineEdit *mebDataNasc() const { return m_mebDataNasc; }
    QLineEdit *mebDataAdmissao() const { return m_mebDataAdmissao; }
    QLineEdit *mebDtTermContr() const { return m_mebDtTermContr; }
    QLineEdit *txtCboCargo() const { return m_txtCboCargo; }
    QLineEdit *txtSalarioFixo() const { return m_txtSalarioFixo; }
    QComboBox *cboCategoria() const { return m_cboCategoria; }
    QComboBox *cboUndSalFixo() const { return m_cboUndSalFixo; }
    QComboBox *cboTpContr() const { return m_cboTpContr; }
    BoundChooser *cboEmpresa() const { return m_cboEmpresa; }
    QPushButton *cmdNovaEmpresa() const { return m_cmdNovaEmpresa; }
    QTabWidget *SSTab1() const { return m_tab; }
    GradeLista *gridExames() const { return m_gridExames; }

    // The client company the window works on; 0 until one is known.
    qint32 CodEmpresaAtual() const { return m_codEmpresaAtual; }

    // The record members.
    void LockedFields(bool value) override;
    void ClearFields() override;
    void WriteFields() override;
    void Verifica_Vazios();

    // "&Novo"/"&Cancelar": other windows call it after AtualizaComboEmpresa to start an employee of their company.
    Q_INVOKABLE void cmdAdd_Click() override;
    // "&Editar"/"&Salvar".
    void cmdUpdate_Click() override;
    void cmdNovaEmpresa_Click();

    // What other windows call.
    Q_INVOKABLE void AtualizaComboEmpresa(qint32 codEmpresa);
    Q_INVOKABLE void CarregaFuncionariosDaEmpresa();
    Q_INVOKABLE void CarregarFuncionario(qint32 codFunc, qint32 codEmpresa);

    // The code lists.
    void CarregaCategoriasESocial();
    void CarregaCombosS2190();
    void SelecionaCategoria(const QVariant &code);
    void SelecionaItemCombo(QComboBox *list, const QVariant &code);

    // The employee's exam history below the fields; `codFunc` 0 empties it.
    void CarregaGridExames(qint32 codFunc, qint32 codEmpresa);

    void Form_Activate() override;

    // The number in the code box: the employee on screen, or the code proposed for a new one; 0 when empty.
    qint32 codeBoxNumber() const;

protected:
    QVariant newKey() override;
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;
    void datPrimaryRS_MoveComplete() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildEmpresas(QWidget *parent);
    void buildFuncionario(QWidget *parent);
    void buildDadosPessoais(QWidget *page);
    void buildDadosESocial(QWidget *page);
    QLabel *label(const QString &caption, QWidget *parent, QWidget *buddy);
    void loadWindow();
    void CarregaEmpresas();
    void EmpresaPadrao();
    void cboEmpresa_Click();
    // An addition or edit still open is dropped, as on Esc and on closing, and the window browses.
    void dropOpenChange();
    void openRecordset(const QString &sql, const QVariantList &params);
    bool refuse(const QString &message, QWidget *field);

    QGroupBox *m_fraEmpresas = nullptr;
    QGroupBox *m_fraFuncionario = nullptr;
    QGroupBox *m_fraExames = nullptr;
    BoundChooser *m_cboEmpresa = nullptr;
    QPushButton *m_cmdNovaEmpresa = nullptr;
    QTabWidget *m_tab = nullptr;
    QLineEdit *m_txtFields[20] = {};
    QLineEdit *m_maskEdBox1[3] = {};
    QLineEdit *m_mebDataNasc = nullptr;
    QLineEdit *m_mebDataAdmissao = nullptr;
    QLineEdit *m_mebDtTermContr = nullptr;
    QLineEdit *m_txtCboCargo = nullptr;
    QLineEdit *m_txtSalarioFixo = nullptr;
    QComboBox *m_cboCategoria = nullptr;
    QComboBox *m_cboUndSalFixo = nullptr;
    QComboBox *m_cboTpContr = nullptr;
    GradeLista *m_gridExames = nullptr;
    QList<QLabel *> m_lblLabels;
    qint32 m_codEmpresaAtual = 0;
    bool m_windowLoaded = false;
};

} // namespace talvora
