#pragma once

#include "platform/report.h"

#include <QMap>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

namespace talvora {

struct ClinicRecord;

// The rows of a query, copied for a report's data source. Throws AppError when the query fails.
std::shared_ptr<ReportRows> readReportRows(const QString &sql, const QVariantList &params = {});

// The texts of a cash-book grid row that the client receipt prints, as the grid shows them.
struct ReciboClienteLinha
{
    QString numero;       // column 1, "00000"
    QString pagamento;    // column 3, dd/MM/yyyy
    QString empresa;      // column 4
    QString funcionario;  // column 5
    QString exame;        // column 6
    QString valor;        // column 7, "#,##0.00;(#,##0.00)"
    QString cnpj;         // column 9
};

// The amount in words of an amount as the grid shows it, a negative in parentheses read as its negative;
// at most 511 characters. A failure shows its text (OK only, no title) and gives "".
QString ExtensoRecibo(const QString &amount);

// "Recibo Fornecedor": the receipt of a settled cash-book entry, two identical copies on one A4 page with a
// cut line between them. Every text comes from the grid row, the clinic record and the logo; the certificate
// row is only the data source.
class Recibo_Cliente : public Report
{
public:
    Recibo_Cliente(const ReciboClienteLinha &linha, const std::optional<ClinicRecord> &clinica,
                   const QString &logomarca);

    static ReportDefinition layout();

    // Every label of `Section4` with the text it prints.
    QMap<QString, QString> texts() const;
    // The logo images that hold a picture.
    QStringList pictures() const;

private:
    void setText(const QString &label, const QString &text);
};

} // namespace talvora
