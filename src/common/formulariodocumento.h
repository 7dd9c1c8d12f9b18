#pragma once

#include "common/formulariocadastro.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QLineEdit;
class QPushButton;

namespace talvora {

class BoundChooser;

// The document window: a record form over one of the wide document tables (certificates, audiometries,
// referrals ...), as many rows as the clinic has issued. Its set holds, for every row, only the columns that
// the toolbar's navigation and search need, and reads the rest of the current row by its key when the
// window shows or edits it. Other windows open it on one stored document by its id (`AbreRegistro`).
//
// Every document names a client company and one of its employees, and both can be added without leaving
// the document: the two "+" buttons open the client-company and employee windows in add mode. The window
// places the buttons beside its choosers and says which company is chosen (empresaEscolhida).
//
// The window that makes the two choosers here (criaEscolhas) gets their reactions and the refreshers that the
// company and employee windows call when they close. A window that copies the chosen company and employee
// into code boxes names those boxes (setCaixasDeCodigo) and loads their data in carregaDadosDaEmpresa and
// carregaDadosDoFuncionario; a window without them remembers the company whose employees its list holds.
class FormularioDocumento : public FormularioCadastro
{
    Q_OBJECT

public:
    explicit FormularioDocumento(QWidget *parent = nullptr);
    ~FormularioDocumento() override;

    // Every client company, by name.
    static inline const QString EmpresasSql = QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro ORDER BY Razao_Social");

    BoundChooser *cboEmpresaSel() const { return m_cboEmpresaSel; }
    BoundChooser *cboFuncionarioSel() const { return m_cboFuncionarioSel; }

    // True while the window itself chooses in its company and employee lists: their reactions then do nothing.
    bool CarregandoRegistro = false;

    // The employee list of a company given as text or number; anything that is not a whole number of 32 bits
    // empties it.
    Q_INVOKABLE void CarregaFuncionariosPorEmpresa(const QVariant &empresa);
    // The company whose employees the employee list holds, as the company code box or the window remembers
    // it; "" when none.
    QString empresaLembrada() const;

    // The operator's choice in the lists. A company: its code remembered, its data loaded, the employee of
    // another company undone and the company's employees listed. An employee: its code and data loaded.
    void cboEmpresaSel_Click();
    void cboFuncionarioSel_Click();
    // Leaving the company list with another company than the one remembered chooses it.
    void cboEmpresaSel_Validate();

    // The doctors, every column, in stored order; its current row is the doctor chosen (the prints read it).
    std::shared_ptr<Recordset> adoMedicos() const { return m_adoMedicos; }

    // Narrows the set to the stored row with that id, until the window closes, and shows it browsing. While
    // an addition or edit is open the operator is asked first (ConfirmaSaidaFormulario): No leaves the
    // window as it was, Yes cancels it and opens the document.
    Q_INVOKABLE void AbreRegistro(qint32 id);

    // Activation switches the toolbar's navigation and search on for this window, whatever window had the
    // front before: a toolbar search moves this window's set itself, so nothing is taken from the search
    // hand-off (a window that takes picks from it says so in its own activation).
    void Form_Activate() override;

    // The SELECT of the list columns, without its order.
    QString listSelect() const;

    // "+" beside the company ("Cadastrar Empresa") and beside the employee ("Cadastrar Funcionário").
    QPushButton *cmdNovaEmpresa() const { return m_cmdNovaEmpresa; }
    QPushButton *cmdNovoFuncionario() const { return m_cmdNovoFuncionario; }
    // The client-company window shown and given the focus, and a new company started in it. When that window
    // closes it hands its company to this window's company refresher.
    void cmdNovaEmpresa_Click();
    // Refused while no company is chosen; otherwise the employee window shown and given the focus, set to the
    // chosen company, and a new employee started in it.
    // Either window, when it already has an addition or edit open, is only brought to the front.
    void cmdNovoFuncionario_Click();

protected:
    // The two choosers, made within the window's layout parent; a pick in either runs its reaction.
    void criaEscolhas(QWidget *parent);
    // The boxes that show the chosen company's and employee's codes (the company box then is the remembered
    // company).
    void setCaixasDeCodigo(QLineEdit *empresa, QLineEdit *funcionario);
    // Leaving the company list runs its validation (windows whose list has no click of its own for that).
    void setValidaEmpresaAoSair(bool on) { m_validaEmpresaAoSair = on; }
    // The window's texts written without accents: the data errors and the refusal of the employee "+".
    void setTextosSemAcentos(bool on);
    void setEmpresaLembrada(const QString &codigo);

    // The company list read again (a list that cannot be read stays empty).
    void carregaEmpresas();
    // The doctors read into their set, the lowest code first, and their names into the list.
    void carregaMedicos(BoundChooser *lista);
    // Moves the doctors' set to that doctor, past its last row when none has the code.
    void moveMedico(qint32 codigo);
    // A stored company and employee chosen in the lists without their reactions, the employee list being
    // that company's.
    void mostraEscolhidos(const QVariant &empresa, const QVariant &funcionario);
    // Both lists without a choice, and no employees listed.
    void esvaziaEscolhas();
    // The employees of a company read again; the employee chosen stays chosen when the list is the same
    // company's again, since the same code names another person in another company.
    void recarregaFuncionarios(const QVariant &empresa);

    // The refreshers behind each window's named ones. Browsing, the lists are read again and the row shows as
    // stored: a closing company or employee window changes no stored document. While adding or editing a
    // code above 0 chooses that company (its data loaded, its employees listed) or that employee of the
    // chosen company (its data loaded); an employee the chosen company does not have leaves the choice as
    // it was.
    void atualizaComboEmpresa(qint32 codigo);
    void atualizaComboFuncionario(qint32 codigo);

    // What choosing a company or an employee loads beyond the code: nothing by default.
    virtual void carregaDadosDaEmpresa(const QVariant &empresa);
    virtual void carregaDadosDoFuncionario(qint32 codigo);
    // Undoes the employee choice when another company is chosen: the list and the employee code box.
    virtual void esvaziaFuncionario();

    // The company and employee rows the windows copy from; nullopt when there is none.
    struct EmpresaLida
    {
        QVariant nome;
        QVariant cnpj;
    };
    static std::optional<EmpresaLida> leEmpresa(qint32 codigo);
    struct FuncionarioLido
    {
        QVariant codigo;
        QVariant nome;
        QVariant cpf;
        QVariant rg;
        QVariant nascimento;
    };
    // Employee codes restart in every company: the pair names the employee.
    static std::optional<FuncionarioLido> leFuncionario(qint32 codigo, const QVariant &empresa);
    // A code as the code boxes show it: a whole number plainly, "" for none.
    static QString textoDoCodigo(const QVariant &value);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The table with all its columns, its autonumber key, the columns every row holds (the key first), the
    // order of the set, and the columns this window never reads (long texts of other subsystems). Every
    // other column of the table is read on demand.
    void setDocumentSource(const QString &table, const QStringList &columns, const QString &key,
                           const QStringList &listColumns, const QString &orderBy, const QStringList &neverRead = {});

    std::shared_ptr<Recordset> createRecordset(const RecordSource &source) const override;

    // A document whose eSocial event is being sent or queried is not deleted: the answer on its way (an
    // accepted batch's protocol) would have no row to go to. Asked before and after the question.
    bool deleteGuard() override;
    bool deleteGuardConfirmed() override;

    // The company chosen in the window's company list, as the list yields it (its code); an invalid or
    // blank value when none is chosen. Without one the employee "+" is refused.
    virtual QVariant empresaEscolhida() const;
    // The refusal of the employee "+" while no company is chosen, shown with the exclamation icon.
    virtual QString mensagemSemEmpresa() const;
    virtual QString tituloSemEmpresa() const;

private:
    QString m_table;
    QString m_key;
    QStringList m_listColumns;
    QStringList m_detailColumns;
    QPushButton *m_cmdNovaEmpresa = nullptr;
    QPushButton *m_cmdNovoFuncionario = nullptr;
    BoundChooser *m_cboEmpresaSel = nullptr;
    BoundChooser *m_cboFuncionarioSel = nullptr;
    QLineEdit *m_caixaEmpresa = nullptr;
    QLineEdit *m_caixaFuncionario = nullptr;
    std::shared_ptr<Recordset> m_adoMedicos;
    QString m_empresaLembrada;  // without a company code box
    QString m_funcionariosDe;  // the company the employee list was last read for
    bool m_validaEmpresaAoSair = false;
    bool m_semAcentos = false;
};

} // namespace talvora
