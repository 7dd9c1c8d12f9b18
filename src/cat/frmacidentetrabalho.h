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

    Q_INVOKABLE void AtualizaComboEmpresaCAT(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioCAT(qint32 codigo);
    void WriteFields() override;
    void ClearFields() override;
    void LockedFields(bool editable) override;
    bool UpdateData() override;
    void cmdGerarXML_Click();
    void cmdImprimirCAT_Click();

    // What the controls hold, as the record's rules read them.
    AcidenteTrabalho::TelaCAT tela() const;

    QTabWidget *SSTab1() const { return m_tab; }
    QPushButton *cmdGerarXML() const { return m_cmdGerarXML; }
    QPushButton *cmdImprimirCAT() const { return m_cmdImprimirCAT; }
    // The controls by their names: boxes, lists and check boxes.
    QLineEdit *box(const QString &name) const;
    QComboBox *list(const QString &name) const;
    QCheckBox *check(const QString &name) const;

protected:
    void datPrimaryRS_MoveComplete() override;
    void datPrimaryRS_Error(int number, const QString &description) override;
    void afterLoad() override;

private:
    QWidget *buildHeader();
    QWidget *buildTabs();
    QLineEdit *makeBox(const char *name, const char *column, QWidget *parent);
    QLineEdit *makeMasked(const char *name, bool date, QWidget *parent);
    QComboBox *makeList(const char *name, QWidget *parent);
    QCheckBox *makeCheck(const char *name, const QString &caption, QWidget *parent);
    void CarregaCombosCAT();
    void CarregaTabelasESocialCAT();
    void mostraTela(const AcidenteTrabalho::TelaCAT &t);
    // The current row's id; invalid for a new row not saved yet. `temLinha`: the set has a current row.
    QVariant idAtual(bool &temLinha) const;

    QLineEdit *m_txtStatusEsocial = nullptr;
    QTabWidget *m_tab = nullptr;
    QPushButton *m_cmdGerarXML = nullptr;
    QPushButton *m_cmdImprimirCAT = nullptr;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QComboBox *> m_lists;
    QHash<QString, QCheckBox *> m_checks;
    QList<QWidget *> m_locked;  // what LockedFields switches, in its order
    std::optional<std::pair<int, QString>> m_erroCarga;  // the first failure while the window opened
};

// The work-accident window, made known to the window registry.
void registerWorkAccidentWindows();

} // namespace talvora
