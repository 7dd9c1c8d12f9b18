#pragma once

#include "common/formulariocadastro.h"
#include "platform/money.h"

#include <QVariant>
#include <memory>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace talvora {

class BoundChooser;
class Recordset;
class FaturaItensModel;

// "Faturamento": the invoices of a provider for a client company. The header (provider, client, date, the
// session's clinic and the payment condition) is one row of Faturamento under the record form's buttons; the
// item panel adds and deletes the exams billed, each done on one employee of the client company, and shows
// the invoice's items with their exact total.
class frmFaturamento : public FormularioCadastro
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 12980;
    static constexpr int HeightTwips = 8600;
    static inline const QString NovaFatura = QStringLiteral("Automático");
    static inline const QString Atgencao = QStringLiteral("Atgenção!");

    explicit frmFaturamento(QWidget *parent = nullptr);
    ~frmFaturamento() override;

    // The public members.
    // Lists invoice `fatura`'s items and shows their total; 0 lists nothing and shows a zero total.
    void AtualizaFaturaItens(qint32 fatura);
    // The catalogue price of an exam; 0 when there is no such exam or it has no price.
    double PreencheValorExame(const QVariant &codExame);
    // The exams of the provider chosen now, when one is chosen.
    void CarregaExames();
    void LockedFields(bool value) override;
    void ClearFields() override;
    void WriteFields() override;
    bool UpdateData() override;

    // No activation handler: the window leaves the main window's navigation buttons as they are.
    void Form_Activate() override {}

    // The handlers the controls run.
    void cmbPrestadoras_Click();
    void cmbClientes_Click();
    void cmbExames_Click();
    void cmbIncluir_Click();
    void cmdExcluir_Click();
    void cmdDelete_Click();
    void cmdImprimir_Click();
    void btExportFinanceiro_Click();

    // The total of an invoice's items, every item row counted, added exactly.
    static Money totalDaFatura(qint32 fatura);
    // The value column that an exam type selects: "ASO", "LABO", "IMAGEM" exactly, otherwise "AVALIACAO".
    static QString colunaDoTipo(const QString &tipoExame);
    // The item list's statement: the items of one invoice, each with its employee found by code and company.
    static QString itensSql();

    // The provider rows read at opening, every column of the register.
    std::shared_ptr<Recordset> adoPrestadoras() const { return m_adoPrestadoras; }
    std::shared_ptr<Recordset> adoFaturaItens() const { return m_adoFaturaItens; }

    // Controls, by the names the rest of the program and the tests find them.
    QLineEdit *txtFatura = nullptr;
    QLineEdit *mebData = nullptr;
    BoundChooser *cmbClientes = nullptr;
    BoundChooser *cmbPrestadoras = nullptr;
    BoundChooser *cmbColaboradores = nullptr;
    BoundChooser *cmbExames = nullptr;
    QLineEdit *txtValor = nullptr;
    QPushButton *cmbIncluir = nullptr;
    QPushButton *cmdExcluir = nullptr;
    QTableView *gridExames = nullptr;
    QLineEdit *txtTotalFatura = nullptr;
    QRadioButton *optFaturado = nullptr;
    QRadioButton *optAVista = nullptr;
    QRadioButton *optDeposito = nullptr;
    QPushButton *btExportFinanceiro = nullptr;
    QPushButton *cmdImprimir = nullptr;

protected:
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    void datPrimaryRS_MoveComplete() override;

private:
    void buildControls();
    void carregaListas();
    void carregaColaboradores();
    // The header of a new invoice saved when its first item is added; the mode stays. False when refused.
    bool salvaCabecalho();
    void mostraNumero();
    // The chooser's value as a whole number; nullopt when nothing (or no number) is chosen.
    static std::optional<qint32> codigo(const BoundChooser *chooser);

    std::shared_ptr<Recordset> m_adoPrestadoras;
    std::shared_ptr<Recordset> m_adoFaturaItens;
    FaturaItensModel *m_itens = nullptr;
    QButtonGroup *m_condicao = nullptr;
    bool m_listsLoaded = false;
};

} // namespace talvora
