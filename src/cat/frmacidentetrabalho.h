#pragma once

#include "cat/registrocat.h"
#include "common/formulariodocumento.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace talvora {

class BoundChooser;

// "Comunicacao de Acidente de Trabalho (CAT) - S-2210": the work-accident communications (table
// Acidente_Trabalho), one at a time, over five tabs. Its texts carry no accents, and it has none of the
// record form's keys, no activation handler and no exit question.
class frmAcidenteTrabalho : public FormularioDocumento
{
    Q_OBJECT

public:
    static inline const QString EmptyDate = QStringLiteral("  /  /    ");
    static inline const QString EmptyTime = QStringLiteral("  :  ");

    explicit frmAcidenteTrabalho(QWidget *parent = nullptr);
    ~frmAcidenteTrabalho() override;

    // True while the window itself sets the company and employee choosers.
    bool Carregando = false;

    Q_INVOKABLE void CarregaFuncionariosPorEmpresa(const QVariant &empresa);
    Q_INVOKABLE void AtualizaComboEmpresaCAT(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioCAT(qint32 codigo);
    void WriteFields() override;
    void ClearFields() override;
    void LockedFields(bool editable) override;
    bool UpdateData() override;
    void Form_Activate() override;
    void cmdGerarXML_Click();
    void cmdImprimirCAT_Click();

    // The company whose employees the employee chooser lists; "" when none.
    QString empresaLembrada() const { return m_empresaLembrada; }
    // What the controls hold, as the record's rules read them.
    AcidenteTrabalho::TelaCAT tela() const;

    BoundChooser *cboEmpresaSel() const { return m_cboEmpresaSel; }
    BoundChooser *cboFuncionarioSel() const { return m_cboFuncionarioSel; }
    QTabWidget *SSTab1() const { return m_tab; }
    QPushButton *cmdGerarXML() const { return m_cmdGerarXML; }
    QPushButton *cmdImprimirCAT() const { return m_cmdImprimirCAT; }
    // The controls by their names: boxes, lists and check boxes.
    QLineEdit *box(const QString &name) const;
    QComboBox *list(const QString &name) const;
    QCheckBox *check(const QString &name) const;

    void cboEmpresaSel_Click();
    void cboEmpresaSel_Validate();

protected:
    void datPrimaryRS_MoveComplete() override;
    void datPrimaryRS_Error(int number, const QString &description) override;
    void afterLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The company chooser's company; the refusal of the employee "+" without accents, as all of this window.
    QVariant empresaEscolhida() const override;
    QString mensagemSemEmpresa() const override;
    QString tituloSemEmpresa() const override;

private:
    QWidget *buildHeader();
    QWidget *buildTabs();
    QLineEdit *makeBox(const char *name, const char *column, QWidget *parent);
    QLineEdit *makeMasked(const char *name, bool date, QWidget *parent);
    QComboBox *makeList(const char *name, QWidget *parent);
    QCheckBox *makeCheck(const char *name, const QString &caption, QWidget *parent);
    void CarregaCombosCAT();
    void CarregaTabelasESocialCAT();
    void CarregaEmpresas();
    void SelecionaEmpresaCAT();
    void recarregaFuncionarios(const QVariant &empresa);
    void mostraTela(const AcidenteTrabalho::TelaCAT &t);
    // The current row's id; invalid for a new row not saved yet. `temLinha`: the set has a current row.
    QVariant idAtual(bool &temLinha) const;

    BoundChooser *m_cboEmpresaSel = nullptr;
    BoundChooser *m_cboFuncionarioSel = nullptr;
    QLineEdit *m_txtStatusEsocial = nullptr;
    QTabWidget *m_tab = nullptr;
    QPushButton *m_cmdGerarXML = nullptr;
    QPushButton *m_cmdImprimirCAT = nullptr;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QComboBox *> m_lists;
    QHash<QString, QCheckBox *> m_checks;
    QList<QWidget *> m_locked;  // what LockedFields switches, in its order
    QString m_empresaLembrada;
    QString m_funcionariosDe;  // the company the employee list was last read for
    std::optional<std::pair<int, QString>> m_erroCarga;  // the first failure while the window opened
};

// The work-accident window, made known to the window registry.
void registerWorkAccidentWindows();

} // namespace talvora
