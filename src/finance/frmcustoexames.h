#pragma once

#include "finance/frmfaturamento_periodo.h"
#include "platform/report.h"

#include <memory>

namespace talvora {

// "Custo dos Exames": for each exam of a provider's catalogue billed in a period, how many times it was
// billed, its unit cost and the total cost. A4 portrait.
class rptCustoExames : public Report
{
public:
    rptCustoExames();
    static ReportDefinition layout();

    // The rows: Descricao, Quantidade, "Valor Unitario", "Valor Total", CodPrestadora; one per description and
    // unit cost, ordered by description; only items whose exam is in their invoice's provider's catalogue
    // count, and the total is the count times the cost, exact. Throws AppError.
    static std::shared_ptr<ReportRows> linhas(const PeriodoFaturamento &periodo);
    // The report of a period, its period and provider labels set. Throws AppError.
    static rptCustoExames monta(const PeriodoFaturamento &periodo);

    void setText(const QString &section, const QString &label, const QString &text);
    QString text(const QString &section, const QString &label) const;
};

// "Consultar Custo dos Exames": the exam-cost report of a provider and period, in its own viewer window.
class frmCustoExames : public frmFaturamento_Periodo
{
    Q_OBJECT

public:
    explicit frmCustoExames(QWidget *parent = nullptr);

    void cmdImprimir_Click() override;
};

} // namespace talvora
