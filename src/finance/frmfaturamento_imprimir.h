#pragma once

#include "finance/frmfaturamento_periodo.h"
#include "platform/money.h"
#include "platform/report.h"

#include <QVariantList>
#include <memory>

namespace talvora {

class PagedDocument;

// The billing report of one provider and period: one line per invoice date, provider and client label and
// employee with the sums of the items' type columns and values, the column totals and the exam text at the
// end, under the clinic's name and address and the provider. A4 landscape.
class rptFatura : public Report
{
public:
    // The sums of the billing rows, added exactly.
    struct Totais
    {
        Money aso;
        Money labo;
        Money imagem;
        Money avaliacao;
        Money valor;
    };

    rptFatura();
    static ReportDefinition layout();

    // The billing statement with the provider's code and the period's first and last days bound, in that order:
    // one row per item of the provider's invoices of the period with its exam, and its provider, client and
    // employee (found by code and company) where they are found.
    static QString consultaFaturamento();
    static QVariantList parametros(const PeriodoFaturamento &periodo);
    // The rows of `sql` whose provider, client and employee are found, grouped by date, label, client and
    // employee, ordered by date, label and employee, each group's five sums in Money; and, from the same rows,
    // the exam text of provider `prestadora` as exames() gives it. Throws AppError.
    static std::shared_ptr<ReportRows> linhas(const QString &sql, const QVariantList &params, Totais *totais,
                                              QString *textoExames = nullptr, qint32 prestadora = 0);
    // The period's exams other than ASO of the provider's own catalogue, one entry per date, description and
    // value: "Descricao: value, " each. Throws AppError.
    static QString exames(const PeriodoFaturamento &periodo);
    // The clinic's address line of the first clinic row; "" when it is blank. Throws AppError.
    static QString enderecoClinica();

    // The values handed to the report besides its rows.
    void setClinica(const QString &nome);
    void setEndereco(const QString &endereco);
    void setExames(const QString &exames);        // the first parameter
    void setPrestadora(const QString &texto);     // the second parameter
    void setTotais(const Totais &totais);

    QString text(const QString &section, const QString &label) const;

    // The whole report of a period, laid out: what "&Imprimir" shows. Throws AppError.
    static std::shared_ptr<const PagedDocument> documento(const PeriodoFaturamento &periodo);
    static rptFatura monta(const QString &sql, const QVariantList &params, const PeriodoFaturamento &periodo);

private:
    void setText(const QString &section, const QString &label, const QString &text);
};

// "Imprimir Faturamento": the billing report of a provider and period, shown in the report viewer.
class frmFaturamento_Imprimir : public frmFaturamento_Periodo
{
    Q_OBJECT

public:
    static inline const QString Relatorio = QStringLiteral("rptFatura.rpt");
    static constexpr int Zoom = 94;

    explicit frmFaturamento_Imprimir(QWidget *parent = nullptr);

    // Shows the built-in report `relatorio` over the rows of `sql` with its values bound; false after the
    // data-error message when the rows cannot be read or the report cannot be built.
    bool MostraFaturamento(const QString &sql, const QVariantList &params, const QString &relatorio);
    // The exam text of the chosen provider and period; "" before a period is chosen.
    QString PreencheExames();

    void cmdImprimir_Click() override;

private:
    std::optional<PeriodoFaturamento> m_periodo;
};

} // namespace talvora
