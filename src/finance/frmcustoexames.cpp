/*
 * Prints the cost of the exams billed by one provider in a period. The print button has the
 * inherited form check the input; monta then lays the report out, attaches the rows and fills two
 * header captions, and the result goes to the preview window. The database counts the billed items
 * by exam and cost, while merging, sorting and multiplying happen here with Money rather than
 * floating point. The detail fields in layout() find their data by column name, so those names
 * must match the ones linhas gives its rows.
 */
#include "finance/frmcustoexames.h"

#include "common/formulariocadastro.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/units.h"
#include "platform/values.h"
#include "shell/preview_crystal.h"

#include <QSqlQuery>

#include <algorithm>

namespace talvora {

namespace {

const ReportFont Text{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Heading{.family = QStringLiteral("Arial"), .points = 9, .bold = true};
const ReportFont Title{.family = QStringLiteral("Arial"), .points = 12, .bold = true};
const ReportFont Header{.family = QStringLiteral("Arial"), .points = 10};

// Usable width in millimetres: A4 portrait is 210 wide, less the 10 mm left and right margins set
// in layout().
constexpr qreal Width = 190.0;
const QString AmountFormat = QStringLiteral("#,##0.00");

ReportElement label(const QString &name, qreal left, qreal top, qreal width, qreal height, const QString &caption,
                    const ReportFont &font, ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::label(name, mmRect(left, top, width, height), caption, font, alignment);
}

// The detail fields share one top and height, so they stand on a single line and end at 4.7 mm,
// inside the 5 mm detail section.
ReportElement field(const QString &name, qreal left, qreal width, const QString &column, const QString &format,
                    ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::field(name, mmRect(left, 0.5, width, 4.2), column, Text, alignment).formatted(format);
}

// A row in the making. Description and cost together identify it; the quantity grows as rows of
// the same identity arrive.
struct Grupo
{
    QString descricao;
    std::optional<Money> custo;  // none: the catalogue has no cost for it
    qint64 quantidade = 0;
    QVariant prestadora;
};

} // namespace

rptCustoExames::rptCustoExames() : Report(layout()) {}

// Header captions and detail fields repeat the same left edges and widths (0, 100, 128 and 160
// mm), so a column moved in one section must move in the other. label3 and label4 start empty
// because monta fills them, finding them by the section name Section4.
ReportDefinition rptCustoExames::layout()
{
    const auto centre = ReportAlignment::Center;
    const auto right = ReportAlignment::Right;
    return ReportDefinition{
        .name = QStringLiteral("rptCustoExames"),
        .caption = QStringLiteral("Custo dos Exames"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = mmToTwips(Width),
        .margins = ReportMargins::fromMm(10.0, 10.0, 10.0, 10.0),
        .font = Text,
        .reportHeader = {QStringLiteral("Section4"), mmToTwips(29.0),
                         {
                             ReportElement::box(QStringLiteral("Shape1"), mmRect(0.0, 0.0, Width, 26.0)),
                             label(QStringLiteral("Label1"), 0.0, 3.0, Width, 6.0, QStringLiteral("VALOR DE CUSTOS DOS EXAMES"), Title, centre),
                             label(QStringLiteral("label3"), 4.0, 11.5, Width - 8.0, 5.0, QString(), Header),
                             label(QStringLiteral("label4"), 4.0, 18.0, Width - 8.0, 5.0, QString(), Header),
                         }},
        .pageHeader = {QStringLiteral("Section2"), mmToTwips(7.0),
                       {
                           label(QStringLiteral("Label5"), 0.0, 1.0, 100.0, 4.5, QStringLiteral("Nome do Exame"), Heading),
                           label(QStringLiteral("Label6"), 100.0, 1.0, 26.0, 4.5, QStringLiteral("Quantidade"), Heading, right),
                           label(QStringLiteral("Label7"), 128.0, 1.0, 30.0, 4.5, QStringLiteral("Custo Unitário"), Heading, right),
                           label(QStringLiteral("Label8"), 160.0, 1.0, 30.0, 4.5, QStringLiteral("Custo Total"), Heading, right),
                           ReportElement::line(QStringLiteral("Line1"), 0, mmToTwips(6.2), mmToTwips(Width)),
                       }},
        .detail = {QStringLiteral("Section1"), mmToTwips(5.0),
                   {
                       field(QStringLiteral("txtDescricao"), 0.0, 100.0, QStringLiteral("Descricao"), QString()),
                       field(QStringLiteral("txtQuantidade"), 100.0, 26.0, QStringLiteral("Quantidade"), QString(), right),
                       field(QStringLiteral("txtValorUnitario"), 128.0, 30.0, QStringLiteral("Valor Unitario"), AmountFormat, right),
                       field(QStringLiteral("txtValorTotal"), 160.0, 30.0, QStringLiteral("Valor Total"), AmountFormat, right),
                   }},
        .pageFooter = {QStringLiteral("Section3"), mmToTwips(2.0), {}},
        .reportFooter = {QStringLiteral("Section5"), mmToTwips(2.0), {}},
    };
}

std::shared_ptr<ReportRows> rptCustoExames::linhas(const PeriodoFaturamento &periodo)
{
    // Counted by the engine, priced in the program: the total is the count times the cost, exactly.
    QSqlQuery q = Database::run(
        QStringLiteral("SELECT e.Descricao, COUNT(*), e.VlrCusto, f.CodPrestadora "
                       "FROM Faturamento f "
                       "INNER JOIN Faturamento_Itens i ON i.CodFatura = f.CodFatura "
                       "INNER JOIN Cadastro_Exames e ON e.CodExame = i.CodExame AND e.Prestadora = f.CodPrestadora "
                       "WHERE f.CodPrestadora = ? AND f.DataFatura >= ? AND f.DataFatura <= ? "
                       "GROUP BY e.Descricao, e.VlrCusto, f.CodPrestadora"),
        {periodo.prestadora, periodo.inicio, periodo.fim});
    // The query groups by the stored double, so one exam at one price can still arrive as several
    // rows; they are folded together here.
    QList<Grupo> grupos;
    while (Database::next(q)) {
        Grupo g;
        g.descricao = Values::text(Database::readValue(q, 0));
        g.quantidade = Database::readValue(q, 1).toLongLong();
        const QVariant custo = Database::readValue(q, 2);
        // A null cost leaves the optional empty, which keeps "no cost known" apart from a cost of
        // zero through to the printed row.
        if (!Values::isNull(custo)) {
            // A cost that Money cannot hold stops the report; left as an empty optional it would
            // pass for an exam without a cost.
            g.custo = Money::fromDouble(custo.toDouble());
            if (!g.custo)
                throw AppError::overflow();
        }
        g.prestadora = Database::readValue(q, 3);
        // Costs that differ as stored doubles but not in cents-and-beyond are one cost.
        auto same = std::find_if(grupos.begin(), grupos.end(),
                                 [&g](const Grupo &o) { return o.descricao == g.descricao && o.custo == g.custo; });
        // Two counts for the same description and cost become one row: 3 and then 2 give a
        // quantity of 5.
        if (same != grupos.end())
            same->quantidade += g.quantidade;
        else
            grupos << g;
    }
    q.finish();
    // QString compares by character code and not by the rules of the language, so an accented
    // capital sorts after Z.
    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo &a, const Grupo &b) {
        if (a.descricao != b.descricao)
            return a.descricao < b.descricao;
        // An empty optional is less than any value, so for one description the row without a cost
        // comes before the priced ones.
        return a.custo < b.custo;
    });

    auto rows = std::make_shared<ReportRows>(QStringList{QStringLiteral("Descricao"), QStringLiteral("Quantidade"),
                                                         QStringLiteral("Valor Unitario"), QStringLiteral("Valor Total"),
                                                         QStringLiteral("CodPrestadora")});
    for (const Grupo &g : std::as_const(grupos)) {
        // Both stay empty variants when the group has no cost, so the row still shows its quantity
        // without claiming a price of zero.
        QVariant unitario;
        QVariant total;
        if (g.custo) {
            qint64 units = 0;
            // The count has no scale, so whole money units times the count are still money units:
            // 12.50 billed 4 times gives 50.00 with no rounding. The builtin returns true when the
            // product does not fit in 64 bits.
            if (__builtin_mul_overflow(g.custo->units(), g.quantidade, &units))
                throw AppError::overflow();
            unitario = g.custo->toDouble();
            total = Money::fromUnits(units).toDouble();
        }
        rows->addRow({g.descricao, g.quantidade, unitario, total, g.prestadora});
    }
    return rows;
}

// A section or label that is not found is passed over silently, so a renamed label in layout()
// shows up as a blank caption and not as an error.
void rptCustoExames::setText(const QString &section, const QString &label, const QString &text)
{
    if (ReportElement *e = element(section, label))
        e->caption = text;
}

QString rptCustoExames::text(const QString &section, const QString &label) const
{
    // element() is called here without const, hence the cast; the element is only read.
    const ReportElement *e = const_cast<rptCustoExames *>(this)->element(section, label);
    return e ? e->caption : QString();
}

rptCustoExames rptCustoExames::monta(const PeriodoFaturamento &periodo)
{
    rptCustoExames report;
    report.setDataSource(linhas(periodo));
    report.setText(QStringLiteral("Section4"), QStringLiteral("label3"),
                   QStringLiteral("Período de ") + periodo.textoInicio + QStringLiteral(" até ") + periodo.textoFim);
    report.setText(QStringLiteral("Section4"), QStringLiteral("label4"), QStringLiteral("Prestadora: ") + periodo.nomePrestadora);
    return report;
}

frmCustoExames::frmCustoExames(QWidget *parent)
    : frmFaturamento_Periodo(QStringLiteral("frmCustoExames"), QStringLiteral("Consultar Custo dos Exames"), parent)
{
}

void frmCustoExames::cmdImprimir_Click()
{
    const auto periodo = confere();
    // No period means the check did not pass, and the dialog stays open.
    if (!periodo)
        return;
    // Building the rows and opening the preview share one handler, and accept() is reached only
    // when neither has thrown an AppError.
    try {
        Preview_Crystal::showReport(rptCustoExames::monta(*periodo));
    } catch (const AppError &e) {
        // Reported, and the dialog stays to try again.
        FormularioCadastro::MensagemErroDados(e);
        return;
    }
    accept();
}

} // namespace talvora
