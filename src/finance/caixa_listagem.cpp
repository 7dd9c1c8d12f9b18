/*
 * Lays out the printed listing of the cash book's entries and fills it from a fill already made.
 * `ofFill` is the full path: it writes the period from the fill's dates, builds the report on
 * `layout()`, runs the fill's statement again for the rows and sets the version and clinic name.
 * Positions are written in millimetres and converted to twips by the small helpers. Labels are
 * reached by section and name, so the names in `layout()` and in the `setText` calls have to
 * agree.
 */
#include "finance/caixa_listagem.h"

#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/recibo_cliente.h"
#include "platform/brformat.h"
#include "platform/units.h"

namespace talvora {

namespace {

// Besides the detail lines and the page footer, this is the default font of the whole report.
const ReportFont Text{.family = QStringLiteral("Arial"), .points = 7};
const ReportFont Heading{.family = QStringLiteral("Arial"), .points = 7, .bold = true};
const ReportFont Header{.family = QStringLiteral("Arial"), .points = 8, .bold = true};
const ReportFont Clinic{.family = QStringLiteral("Arial"), .points = 12, .bold = true};
const ReportFont Title{.family = QStringLiteral("Arial"), .points = 10, .bold = true};

// Width of the report in millimetres. The full-width rules and centred titles use it too, and it
// has to stay far enough below A4's 210 to leave room for the side margins.
constexpr qreal Width = 191.1;

// Takes millimetres and leaves the conversion to `mmRect`, so `layout()` can be edited in one unit
// throughout.
ReportElement label(const QString &name, qreal left, qreal top, qreal width, qreal height, const QString &caption,
                    const ReportFont &font, ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::label(name, mmRect(left, top, width, height), caption, font, alignment);
}

// Makes a box for the detail line only: top 0 and height 3.6, the same as the height of
// `Section1`, so that consecutive entries follow each other without a gap. A change to one height
// has to be made to the other.
ReportElement field(const QString &name, qreal left, qreal width, const QString &column, const QString &format,
                    ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::field(name, mmRect(left, 0.0, width, 3.6), column, Text, alignment).formatted(format);
}

// A horizontal line from the left edge across the full width, `top` millimetres below the top of
// its section.
ReportElement rule(const QString &name, qreal top)
{
    return ReportElement::line(name, 0, mmToTwips(top), mmToTwips(Width));
}

} // namespace

// Each heading in `Section2` shares its left edge with its field in `Section1`, as with 56.7 for
// the company, so the two move together. The amount is aligned on the right instead: its heading
// ends at 170.0 + 20.1 = 190.1 and its field at 168.9 + 21.2 = 190.1. The total is summed by the
// report from `valor_exame` over the listed rows and does not use the balance shown in the grid.
ReportDefinition Caixa_Listagem::layout()
{
    const auto centre = ReportAlignment::Center;
    const auto right = ReportAlignment::Right;
    const QString date = QStringLiteral("dd/MM/yyyy");
    const QString amount = QStringLiteral("#,###.00");
    // Labels given an empty caption here are filled later by the constructor or by `ofFill`. The
    // `%d`, `%t`, `%p` and `%P` in the page footer are marks for print date, time, page and page
    // count and have to stay in the captions as they are.
    return ReportDefinition{
        .name = QStringLiteral("Caixa_Listagem"),
        .caption = QStringLiteral("Listagem Caixa..."),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = mmToTwips(Width),
        .margins = ReportMargins::fromMm(8.8, 17.6, 5.3, 8.8),
        .font = Text,
        .paperRequired = true,
        .reportHeader = {QStringLiteral("Section4"), mmToTwips(29.4),
                         {
                             label(QStringLiteral("lblEmpresa"), 0, 3.3, Width, 5.5, QString(), Clinic, centre),
                             label(QStringLiteral("Label1"), 0, 9.1, Width, 4.8, QStringLiteral("Movimentação Financeira"), Title, centre),
                             rule(QStringLiteral("Line1"), 16.4),
                             label(QStringLiteral("Label2"), 20.0, 18.9, 33.0, 4.0, QStringLiteral("Fornecedor/Cliente:"), Header),
                             label(QStringLiteral("lblFor"), 53.3, 18.9, 60.0, 4.0, QString(), Header),
                             label(QStringLiteral("Label3"), 115.6, 18.9, 17.5, 4.0, QStringLiteral("Situação:"), Header),
                             label(QStringLiteral("lblSituacao"), 133.3, 18.9, 55.0, 4.0, QString(), Header),
                             label(QStringLiteral("Label4"), 20.0, 23.3, 15.5, 4.0, QStringLiteral("Período: "), Header),
                             label(QStringLiteral("lblPeriodo"), 35.6, 23.3, 78.0, 4.0, QString(), Header),
                             rule(QStringLiteral("Line2"), 28.4),
                         }},
        .pageHeader = {QStringLiteral("Section2"), mmToTwips(5.6),
                       {
                           label(QStringLiteral("Label5"), 1.1, 0.6, 15.0, 3.8, QStringLiteral("Lanc.  "), Heading),
                           label(QStringLiteral("Label6"), 16.7, 0.6, 19.5, 3.8, QStringLiteral("Data Exame"), Heading),
                           label(QStringLiteral("Label7"), 36.7, 0.6, 19.5, 3.8, QStringLiteral("Pagamento"), Heading),
                           label(QStringLiteral("Label8"), 56.7, 0.6, 37.0, 3.8, QStringLiteral("Empresa"), Heading),
                           label(QStringLiteral("Label9"), 94.4, 0.6, 49.5, 3.8, QStringLiteral("Funcionário"), Heading),
                           label(QStringLiteral("Label10"), 144.4, 0.6, 24.0, 3.8, QStringLiteral("Exame"), Heading),
                           label(QStringLiteral("Label11"), 170.0, 0.6, 20.1, 3.8, QStringLiteral("Valor"), Heading, right),
                           rule(QStringLiteral("Line3"), 5.0),
                       }},
        .detail = {QStringLiteral("Section1"), mmToTwips(3.6),
                   {
                       field(QStringLiteral("txtId"), 1.1, 15.0, QStringLiteral("id"), QStringLiteral("00000")),
                       field(QStringLiteral("txtDataExame"), 16.7, 19.5, QStringLiteral("data_exame"), date),
                       field(QStringLiteral("txtPagamento"), 36.7, 19.5, QStringLiteral("data_pagamento"), date),
                       field(QStringLiteral("txtEmpresa"), 56.7, 37.0, QStringLiteral("empresa_nome"), QString()),
                       field(QStringLiteral("txtFuncionario"), 94.4, 49.5, QStringLiteral("funcionario_nome"), QString()),
                       field(QStringLiteral("txtExame"), 144.4, 24.0, QStringLiteral("exame"), QString()),
                       field(QStringLiteral("txtValor"), 168.9, 21.2, QStringLiteral("valor_exame"), amount, right),
                   }},
        .pageFooter = {QStringLiteral("Section3"), mmToTwips(7.1),
                       {
                           rule(QStringLiteral("Line4"), 1.0),
                           label(QStringLiteral("lblVersao"), 3.3, 2.2, 83.3, 3.8, QString(), Text),
                           label(QStringLiteral("Label12"), 110.0, 2.2, 36.0, 3.8, QStringLiteral("Data: %d"), Text),
                           label(QStringLiteral("Label13"), 146.0, 2.2, 22.0, 3.8, QStringLiteral("Hora %t"), Text),
                           label(QStringLiteral("Label14"), 168.0, 2.2, 22.0, 3.8, QStringLiteral("%p de %P"), Text, right),
                       }},
        .reportFooter = {QStringLiteral("Section5"), mmToTwips(7.4),
                         {
                             label(QStringLiteral("Label15"), 147.8, 1.5, 12.0, 4.0, QStringLiteral("Total: "), Heading),
                             ReportElement::sum(QStringLiteral("txtTotal"), mmRect(160.0, 1.5, 29.6, 4.0),
                                                QStringLiteral("valor_exame"), Heading, right)
                                 .formatted(amount),
                         }},
    };
}

// Sets only the header texts that depend on the fill. A report built directly has no rows, clinic
// name or version yet; `ofFill` adds those.
Caixa_Listagem::Caixa_Listagem(const QString &periodo, const QString &situacao) : Report(layout())
{
    setText(QStringLiteral("Section4"), QStringLiteral("lblFor"), QStringLiteral("Relatório de Exames"));
    setText(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"), periodo);
    setText(QStringLiteral("Section4"), QStringLiteral("lblSituacao"), situacao);
}

Caixa_Listagem Caixa_Listagem::ofFill(const CashBook::Query &fill, const QString &situacao)
{
    // The fill keeps plain dates, so each is given an empty time, which Qt takes as midnight,
    // before it is formatted. March 2024 reads "01/03/2024 a 31/03/2024".
    const QString period = BrFormat::formatDate(QDateTime(fill.start, QTime()), QStringLiteral("dd/MM/yyyy"))
                           + QStringLiteral(" a ")
                           + BrFormat::formatDate(QDateTime(fill.end, QTime()), QStringLiteral("dd/MM/yyyy"));
    Caixa_Listagem report(period, situacao);
    // The statement and its values go together because the placeholders are matched by position.
    // The fields of `Section1` find their values by the column names this statement selects, such
    // as `empresa_nome` and `exame`, so renaming a column there would break the binding here. The
    // lines keep the order the fill asked for.
    report.setDataSource(readReportRows(fill.sql, fill.params));
    report.setText(QStringLiteral("Section3"), QStringLiteral("lblVersao"),
                   QStringLiteral("Talvora Versão: ") + Run::programVersion());
    report.setText(QStringLiteral("Section4"), QStringLiteral("lblEmpresa"), Session::instance().companyName());
    return report;
}

// Finds the element by name alone, whatever its kind. A false result means a wrong section or
// name; the calls in this class ignore it, so a label renamed in `layout()` would keep its old
// caption without any error.
bool Caixa_Listagem::setText(const QString &section, const QString &label, const QString &text)
{
    ReportElement *e = element(section, label);
    if (!e)
        return false;
    e->caption = text;
    return true;
}

QString Caixa_Listagem::text(const QString &section, const QString &label) const
{
    // `element` is called on a non-const object, hence the cast; the element is only read.
    const ReportElement *e = const_cast<Caixa_Listagem *>(this)->element(section, label);
    // An unknown label and one with an empty caption both give an empty text.
    return e ? e->caption : QString();
}

} // namespace talvora
