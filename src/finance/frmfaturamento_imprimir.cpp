/*
 * Builds and shows the landscape billing report of one provider over a period, totalled by date,
 * client and employee. The dialog takes a period from its base class, turns it into a query and
 * three parameters, and hands them to the report. One pass over the item rows groups and adds the
 * amounts, gathers the exam text and yields the grand totals. Those results then fill captions
 * that the layout leaves blank, so the layout's section, label and column names are a contract
 * with the code that fills them. Database and overflow errors raised as AppError end in a message,
 * and the dialog stays open.
 */
#include "finance/frmfaturamento_imprimir.h"

#include "common/formulariocadastro.h"
#include "common/session.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/units.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "shell/preview_crystal.h"

#include <QSqlQuery>

#include <QHash>

#include <algorithm>

namespace talvora {

namespace {

const ReportFont Text{.family = QStringLiteral("Arial"), .points = 8};
const ReportFont Heading{.family = QStringLiteral("Arial"), .points = 8, .bold = true};
const ReportFont Clinic{.family = QStringLiteral("Arial"), .points = 12, .bold = true};
const ReportFont Subtitle{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Provider{.family = QStringLiteral("Arial"), .points = 10, .bold = true};

constexpr qreal Width = 277.0;  // A4 landscape less 10 mm each side

// The columns: left and width in millimetres.
struct Column
{
    qreal left;
    qreal width;
};
// The columns stand 1 mm apart: the date ends at 19 and the provider starts at 20. The last one
// ends at 254 + 23 = 277, which is Width, so widening a column means moving or narrowing those to
// its right.
constexpr Column ColData{0.0, 19.0};
constexpr Column ColPrestadora{20.0, 82.0};
constexpr Column ColColaborador{103.0, 58.0};
constexpr Column ColASO{162.0, 22.0};
constexpr Column ColLABO{185.0, 22.0};
constexpr Column ColIMAGEM{208.0, 22.0};
constexpr Column ColAVALIACAO{231.0, 22.0};
constexpr Column ColTotal{254.0, 23.0};

// For the detail rows' amounts. The footer totals don't use it: they arrive as text that setTotais
// has already formatted.
const QString AmountFormat = QStringLiteral("#,##0.00");

ReportElement label(const QString &name, const Column &c, qreal top, qreal height, const QString &caption,
                    const ReportFont &font, ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::label(name, mmRect(c.left, top, c.width, height), caption, font, alignment);
}

// `lines` lines of text: a provider and client label or an employee's name may need a second one.
ReportElement field(const QString &name, const Column &c, const QString &column, const QString &format,
                    ReportAlignment alignment = ReportAlignment::Left, int lines = 1)
{
    // Two lines give 0.4 + 3.8 * 2 = 8.0 mm, which just fits the detail section's 8.2 mm. A third
    // line would need a taller section.
    return ReportElement::field(name, mmRect(c.left, 0.4, c.width, 3.8 * lines), column, Text, alignment).formatted(format);
}

ReportElement rule(const QString &name, qreal top)
{
    return ReportElement::line(name, 0, mmToTwips(top), mmToTwips(Width));
}

// Stored amounts as Money. Items repeat a few catalogue prices, and most type columns hold zero: each value
// is read digit by digit once.
class Valores
{
public:
    // Adds a stored amount to an exact sum. Null and zero leave the sum as it is and skip the
    // conversion. Adding as Money keeps three items of 0.10 at 0.30, where adding doubles would
    // drift. A sum too large for Money throws and leaves `sum` unchanged.
    void add(Money &sum, const QVariant &value)
    {
        if (Values::isNull(value))
            return;
        const double v = value.toDouble();
        if (v == 0)
            return;
        const auto total = sum.checkedAdd(money(v));
        if (!total)
            throw AppError::overflow();
        sum = *total;
    }

private:
    // A value that Money can't hold throws before it is stored, so the cache keeps good
    // conversions alone.
    Money money(double v)
    {
        const auto it = m_known.constFind(v);
        if (it != m_known.cend())
            return *it;
        const auto m = Money::fromDouble(v);
        if (!m)
            throw AppError::overflow();
        m_known.insert(v, *m);
        return *m;
    }

    // Keyed by the double as read, so equal stored prices share one conversion. It lives as long
    // as one run of linhas.
    QHash<double, Money> m_known;
};

// Drops any time of day, so that invoices of the same day fall into the same group.
QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

} // namespace

// ---- the report ----

rptFatura::rptFatura() : Report(layout()) {}

// The names here are used elsewhere by their text. The setters look up labels in Section4 and
// Section5, and the detail fields name the columns that linhas gives its rows. Renaming one side
// alone leaves that part of the report unfilled. Labels with an empty caption are the ones filled
// after the query has run.
ReportDefinition rptFatura::layout()
{
    const auto centre = ReportAlignment::Center;
    const auto right = ReportAlignment::Right;
    const Column whole{0.0, Width};
    // Positions are in millimetres from the top of their own section, and contents must fit its
    // height. The exam text, for example, runs from 7.5 to 7.5 + 34.0 = 41.5 in a footer of 42.0.
    return ReportDefinition{
        .name = QStringLiteral("rptFatura"),
        .caption = QStringLiteral("Faturamento"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Landscape,
        .width = mmToTwips(Width),
        .margins = ReportMargins::fromMm(10.0, 10.0, 10.0, 10.0),
        .font = Text,
        .reportHeader = {QStringLiteral("Section4"), mmToTwips(21.0),
                         {
                             label(QStringLiteral("lblEmpresa"), whole, 0.0, 6.0, QString(), Clinic, centre),
                             label(QStringLiteral("lblEndereco"), whole, 6.8, 4.5, QString(), Subtitle, centre),
                             label(QStringLiteral("lblPrestadora"), whole, 12.5, 5.0, QString(), Provider),
                             rule(QStringLiteral("Line1"), 19.0),
                         }},
        .pageHeader = {QStringLiteral("Section2"), mmToTwips(6.0),
                       {
                           label(QStringLiteral("Label1"), ColData, 0.8, 4.0, QStringLiteral("Data"), Heading),
                           label(QStringLiteral("Label2"), ColPrestadora, 0.8, 4.0, QStringLiteral("Prestadora / Empresa"), Heading),
                           label(QStringLiteral("Label3"), ColColaborador, 0.8, 4.0, QStringLiteral("Colaborador"), Heading),
                           label(QStringLiteral("Label4"), ColASO, 0.8, 4.0, QStringLiteral("ASO"), Heading, right),
                           label(QStringLiteral("Label5"), ColLABO, 0.8, 4.0, QStringLiteral("Laboratório"), Heading, right),
                           label(QStringLiteral("Label6"), ColIMAGEM, 0.8, 4.0, QStringLiteral("Imagem"), Heading, right),
                           label(QStringLiteral("Label7"), ColAVALIACAO, 0.8, 4.0, QStringLiteral("Avaliação"), Heading, right),
                           label(QStringLiteral("Label8"), ColTotal, 0.8, 4.0, QStringLiteral("Total"), Heading, right),
                           rule(QStringLiteral("Line2"), 5.5),
                       }},
        .detail = {QStringLiteral("Section1"), mmToTwips(8.2),
                   {
                       field(QStringLiteral("txtData"), ColData, QStringLiteral("DataFatura"), QStringLiteral("dd/MM/yyyy")),
                       field(QStringLiteral("txtPrestadora"), ColPrestadora, QStringLiteral("Prestadora"), QString(),
                             ReportAlignment::Left, 2),
                       field(QStringLiteral("txtColaborador"), ColColaborador, QStringLiteral("Colaborador"), QString(),
                             ReportAlignment::Left, 2),
                       field(QStringLiteral("txtASO"), ColASO, QStringLiteral("SomaDeASO"), AmountFormat, right),
                       field(QStringLiteral("txtLABO"), ColLABO, QStringLiteral("SomaDeLABO"), AmountFormat, right),
                       field(QStringLiteral("txtIMAGEM"), ColIMAGEM, QStringLiteral("SomaDeIMAGEM"), AmountFormat, right),
                       field(QStringLiteral("txtAVALIACAO"), ColAVALIACAO, QStringLiteral("SomaDeAVALIACAO"), AmountFormat, right),
                       field(QStringLiteral("txtTotal"), ColTotal, QStringLiteral("SomaDeValorExame"), AmountFormat, right),
                   }},
        .pageFooter = {QStringLiteral("Section3"), mmToTwips(6.0),
                       {
                           rule(QStringLiteral("Line3"), 0.5),
                           label(QStringLiteral("lblPagina"), Column{Width - 50.0, 50.0}, 1.5, 4.0, QStringLiteral("Página %p de %P"),
                                 Text, right),
                       }},
        .reportFooter = {QStringLiteral("Section5"), mmToTwips(42.0),
                         {
                             rule(QStringLiteral("Line4"), 0.8),
                             label(QStringLiteral("Label9"), ColColaborador, 1.6, 4.0, QStringLiteral("Totais:"), Heading, right),
                             label(QStringLiteral("lblTotalASO"), ColASO, 1.6, 4.0, QString(), Heading, right),
                             label(QStringLiteral("lblTotalLABO"), ColLABO, 1.6, 4.0, QString(), Heading, right),
                             label(QStringLiteral("lblTotalIMAGEM"), ColIMAGEM, 1.6, 4.0, QString(), Heading, right),
                             label(QStringLiteral("lblTotalAVALIACAO"), ColAVALIACAO, 1.6, 4.0, QString(), Heading, right),
                             label(QStringLiteral("lblTotal"), ColTotal, 1.6, 4.0, QString(), Heading, right),
                             label(QStringLiteral("Label10"), ColData, 7.5, 4.0, QStringLiteral("Exames:"), Heading),
                             label(QStringLiteral("lblExames"), Column{ColPrestadora.left, Width - ColPrestadora.left}, 7.5, 34.0,
                                   QString(), Text),
                         }},
    };
}

// The order of the selected columns matters: linhas reads them by position, 0 to 14. Both ends of
// the period are included. An item whose exam is not in the catalogue is left out by the inner
// join. The employee is matched by company as well as code, since a code used in two companies
// would otherwise return the item twice and double its amounts; an item without its own company
// uses the invoice's client.
QString rptFatura::consultaFaturamento()
{
    // Every item row of the period, read as stored: the sums are made exactly in the program, not by the
    // engine. The exam text counts items whose provider, client or employee is not found, as its own
    // statement does, so those three are joined where found.
    return QStringLiteral(
        "SELECT f.DataFatura, p.Razao_Social AS NomePrestadora, c.Razao_Social AS NomeCliente, fu.Nome, "
        "i.ASO, i.LABO, i.IMAGEM, i.AVALIACAO, i.ValorExame, e.Descricao, e.TipoExame, e.Prestadora, "
        "p.Emp_Codigo, c.Codigo, fu.Cod_Func "
        "FROM Faturamento f "
        "INNER JOIN Faturamento_Itens i ON i.CodFatura = f.CodFatura "
        "INNER JOIN Cadastro_Exames e ON e.CodExame = i.CodExame "
        "LEFT JOIN Cadastro_Prestadoras p ON p.Emp_Codigo = f.CodPrestadora "
        "LEFT JOIN Cadastro c ON c.Codigo = f.CodCliente "
        "LEFT JOIN Cadastro_Funcionario fu ON fu.Cod_Func = i.CodColaborador "
        "AND fu.Empresa = COALESCE(i.EmpresaColaborador, f.CodCliente) "
        "WHERE f.CodPrestadora = ? AND f.DataFatura >= ? AND f.DataFatura <= ?");
}

// In the order of the question marks: provider, first day, last day. Both consultaFaturamento and
// exames bind this list, so the three statements must change together.
QVariantList rptFatura::parametros(const PeriodoFaturamento &periodo)
{
    return {periodo.prestadora, periodo.inicio, periodo.fim};
}

namespace {

// Texts met again and again (clients, employees, exams), numbered once so that rows group by small keys.
class Numeracao
{
public:
    // Returns the number already given to a text, or gives it the next one: the first text gets 0,
    // the second 1. Numbers follow the order of arrival, not the alphabet.
    int id(const QString &text)
    {
        const auto it = m_ids.constFind(text);
        if (it != m_ids.cend())
            return *it;
        // Appended first, so that the new text's index is the list's size less one.
        m_texts << text;
        return *m_ids.insert(text, int(m_texts.size()) - 1);
    }
    // Takes a number that this same object gave out. The reference holds until id() adds another
    // text, which may move the list.
    const QString &text(int id) const { return m_texts.at(id); }

private:
    QHash<QString, int> m_ids;
    QStringList m_texts;
};

// One printed line of the report. The client and employee numbers come from separate lists, so the
// same number in both fields stands for different texts.
struct Grupo
{
    QDate data;
    int cliente = 0;
    int colaborador = 0;
    rptFatura::Totais somas;
};

struct Exame
{
    QDate data;
    int descricao = 0;
    // Numbered in the same list as the description.
    int tipo = 0;
    double valor = 0;
    // Tells a missing value from a stored zero, since `valor` is 0 in both cases. A missing one
    // prints nothing after the colon.
    bool semValor = false;
};

// Packs three numbers into one hash key. Different triples can meet: (0, 1, 0) and (0, 0, 1048576)
// both give 1048576. The callers therefore compare the full entries listed under a key before
// treating two as equal.
quint64 chave(qint64 a, qint64 b, qint64 c)
{
    return (quint64(a) << 40) ^ (quint64(b) << 20) ^ quint64(c);
}

} // namespace

// Runs the statement and returns one row per date, client name and employee name, sorted in that
// order. `sql` must select the columns in consultaFaturamento's order. `totais` and `textoExames`
// may be null when not wanted; `prestadora` serves just to pick the exams for the text. Rows are
// added in the program and read once for both results. An amount or sum beyond Money's range
// throws, and then neither output is written.
std::shared_ptr<ReportRows> rptFatura::linhas(const QString &sql, const QVariantList &params, Totais *totais,
                                              QString *textoExames, qint32 prestadora)
{
    Numeracao clientes;
    Numeracao colaboradores;
    Numeracao descricoes;
    QString nomePrestadora;
    QList<Grupo> grupos;
    QHash<quint64, QList<int>> grupoPorChave;  // a few groups may share a key: each is checked in full
    QList<Exame> exames;
    QHash<quint64, QList<int>> examePorChave;
    Valores valores;

    QSqlQuery q = Database::run(sql, params);
    while (Database::next(q)) {
        const QDate data = dateOf(Database::readValue(q, 0));
        // Comes before the test that skips rows without a provider, client or employee. Such an
        // item still shows in the exam text, though its amounts enter no row and no total.
        if (textoExames) {
            // The exams of the provider's own catalogue other than ASO, one entry per date, description and value.
            const QVariant tipo = Database::readValue(q, 10);
            const QVariant dono = Database::readValue(q, 11);
            // The same conditions as the statement in exames: a null type fails there too, because
            // SQL's <> is not true for null, and the exam must belong to the invoice's provider.
            if (!Values::isNull(tipo) && tipo.toString() != QLatin1String("ASO") && !Values::isNull(dono)
                && dono.toLongLong() == prestadora) {
                const QVariant valor = Database::readValue(q, 8);
                Exame e{data, descricoes.id(Values::text(Database::readValue(q, 9))), descricoes.id(tipo.toString()),
                        Values::isNull(valor) ? 0.0 : valor.toDouble(), Values::isNull(valor)};
                // The value's hash can spread over the whole key and mix with the date and
                // description, so the key just narrows the search. The comparison below decides.
                const quint64 k = chave(data.toJulianDay(), e.descricao, qint64(qHash(e.valor)) ^ (qint64(e.tipo) << 8));
                QList<int> &same = examePorChave[k];
                const bool known = std::any_of(same.cbegin(), same.cend(), [&](int i) {
                    const Exame &o = exames.at(i);
                    return o.data == e.data && o.descricao == e.descricao && o.tipo == e.tipo && o.valor == e.valor
                           && o.semValor == e.semValor;
                });
                if (!known) {
                    // The size before the append is the index the new exam is about to get, so
                    // these two lines must keep their order.
                    same << int(exames.size());
                    exames << e;
                }
            }
        }
        // A row lists only what the report can name: its provider, client and employee.
        if (Values::isNull(Database::readValue(q, 12)) || Values::isNull(Database::readValue(q, 13))
            || Values::isNull(Database::readValue(q, 14)))
            continue;
        if (nomePrestadora.isNull())
            nomePrestadora = Values::text(Database::readValue(q, 1));
        // Grouping goes by name, not by code: two employees of one client with the same name and
        // date share a row.
        const int cliente = clientes.id(Values::text(Database::readValue(q, 2)));
        const int colaborador = colaboradores.id(Values::text(Database::readValue(q, 3)));
        QList<int> &same = grupoPorChave[chave(data.toJulianDay(), cliente, colaborador)];
        int g = -1;
        // At most one group can match, because a new one is added just when none does, so running
        // on to the end changes nothing.
        for (int i : std::as_const(same))
            if (grupos.at(i).data == data && grupos.at(i).cliente == cliente && grupos.at(i).colaborador == colaborador)
                g = i;
        if (g < 0) {
            g = int(grupos.size());
            same << g;
            grupos << Grupo{data, cliente, colaborador, {}};
        }
        // Taken after the append above, which may move the list and would leave an earlier
        // reference dangling.
        Totais &t = grupos[g].somas;
        valores.add(t.aso, Database::readValue(q, 4));
        valores.add(t.labo, Database::readValue(q, 5));
        valores.add(t.imagem, Database::readValue(q, 6));
        valores.add(t.avaliacao, Database::readValue(q, 7));
        // The total column adds the item's own ValorExame; it is not worked out from the four type
        // columns.
        valores.add(t.valor, Database::readValue(q, 8));
    }
    // Frees the result set before the sorting and row building, which no longer need the database.
    q.finish();

    // One provider throughout: the label orders as its client's name does.
    const QString prefixo = nomePrestadora + QStringLiteral(" / ");
    // The numbers show order of arrival, so the texts are compared: if "Zeta" came first as 0 and
    // "Alfa" second as 1, "Alfa" still sorts first. No two groups share date, client and employee,
    // so no ties are left to chance.
    std::sort(grupos.begin(), grupos.end(), [&](const Grupo &a, const Grupo &b) {
        if (a.data != b.data)
            return a.data < b.data;
        if (a.cliente != b.cliente) {
            const int c = QString::compare(clientes.text(a.cliente), clientes.text(b.cliente));
            if (c != 0)
                return c < 0;
        }
        return colaboradores.text(a.colaborador) < colaboradores.text(b.colaborador);
    });

    // addRow below gives its values in this order, so a column added or moved here must change
    // there too.
    auto rows = std::make_shared<ReportRows>(QStringList{
        QStringLiteral("DataFatura"), QStringLiteral("Prestadora"), QStringLiteral("Colaborador"), QStringLiteral("SomaDeASO"),
        QStringLiteral("SomaDeLABO"), QStringLiteral("SomaDeIMAGEM"), QStringLiteral("SomaDeAVALIACAO"),
        QStringLiteral("SomaDeValorExame")});
    // One label per client number, built when first met and shared by that client's rows.
    QList<QString> rotulos;
    Totais soma;
    for (const Grupo &g : std::as_const(grupos)) {
        // Groups come by date, so client numbers arrive out of order. If number 2 comes first, the
        // list grows to three entries, and 0 and 1 stay null until their own groups come.
        while (rotulos.size() <= g.cliente)
            rotulos << QString();
        if (rotulos.at(g.cliente).isNull())
            rotulos[g.cliente] = prefixo + clientes.text(g.cliente);
        // Amounts become doubles here for display, after the exact sums are done. The grand totals
        // below add the Money values, not these.
        rows->addRow({g.data, rotulos.at(g.cliente), colaboradores.text(g.colaborador), g.somas.aso.toDouble(),
                      g.somas.labo.toDouble(), g.somas.imagem.toDouble(), g.somas.avaliacao.toDouble(),
                      g.somas.valor.toDouble()});
        for (auto [to, from] : {std::pair{&soma.aso, g.somas.aso}, std::pair{&soma.labo, g.somas.labo},
                                std::pair{&soma.imagem, g.somas.imagem}, std::pair{&soma.avaliacao, g.somas.avaliacao},
                                std::pair{&soma.valor, g.somas.valor}}) {
            const auto sum = to->checkedAdd(from);
            if (!sum)
                throw AppError::overflow();
            *to = *sum;
        }
    }
    if (totais)
        *totais = soma;

    if (textoExames) {
        // Entries that tie here differ in type alone, which isn't printed, so their order doesn't
        // show. Those without a value come first within a description.
        std::sort(exames.begin(), exames.end(), [&](const Exame &a, const Exame &b) {
            if (a.data != b.data)
                return a.data < b.data;
            if (a.descricao != b.descricao)
                return descricoes.text(a.descricao) < descricoes.text(b.descricao);
            if (a.semValor != b.semValor)
                return a.semValor;
            return a.valor < b.valor;
        });
        QString text;
        // Dates order the list but aren't printed, so the same exam at the same price on two days
        // appears twice. The last entry keeps its trailing comma and space.
        for (const Exame &e : std::as_const(exames))
            text += descricoes.text(e.descricao) + QStringLiteral(": ")
                    + (e.semValor ? QString() : BrFormat::amountShortest(e.valor)) + QStringLiteral(", ");
        *textoExames = text;
    }
    return rows;
}

// The exam text from a query of its own, with duplicates removed by GROUP BY. linhas builds the
// same form of text from the rows it already reads, so a change to the filter or the wording
// belongs in both.
QString rptFatura::exames(const PeriodoFaturamento &periodo)
{
    QSqlQuery q = Database::run(
        QStringLiteral("SELECT f.CodPrestadora, e.Descricao, i.ValorExame, e.TipoExame "
                       "FROM Faturamento f "
                       "INNER JOIN Faturamento_Itens i ON i.CodFatura = f.CodFatura "
                       "INNER JOIN Cadastro_Exames e ON e.CodExame = i.CodExame AND e.Prestadora = f.CodPrestadora "
                       "WHERE f.CodPrestadora = ? AND f.DataFatura >= ? AND f.DataFatura <= ? AND e.TipoExame <> 'ASO' "
                       "GROUP BY f.CodPrestadora, f.DataFatura, e.Descricao, i.ValorExame, e.TipoExame "
                       "ORDER BY f.DataFatura, e.Descricao, i.ValorExame"),
        parametros(periodo));
    QString text;
    while (Database::next(q)) {
        const QVariant value = Database::readValue(q, 2);
        text += Values::text(Database::readValue(q, 1)) + QStringLiteral(": ")
                + (Values::isNull(value) ? QString() : BrFormat::amountShortest(value.toDouble())) + QStringLiteral(", ");
    }
    return text;
}

// Street, district, city and state on one line, or an empty text when there is no clinic record or
// its parts are blank.
QString rptFatura::enderecoClinica()
{
    const auto clinic = firstClinicRecord();
    if (!clinic)
        return QString();
    const QString line = clinic->endereco + QStringLiteral(" - ") + clinic->bairro + QStringLiteral(" - ") + clinic->cidade
                         + QLatin1Char('/') + clinic->uf;
    // The separators alone are no address.
    QString bare = line;
    // With four empty parts the line is " -  - /"; without its separators just spaces remain,
    // which trim to nothing. The test works on a copy, so hyphens inside a real address are kept
    // in the result.
    bare.remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    return bare.trimmed().isEmpty() ? QString() : line;
}

// Does nothing when the layout has no such element, so a mistyped section or label shows up as a
// blank caption and not as an error.
void rptFatura::setText(const QString &section, const QString &label, const QString &text)
{
    if (ReportElement *e = element(section, label))
        e->caption = text;
}

QString rptFatura::text(const QString &section, const QString &label) const
{
    // The cast allows the lookup on a const report; the element found is just read here.
    const ReportElement *e = const_cast<rptFatura *>(this)->element(section, label);
    return e ? e->caption : QString();
}

void rptFatura::setClinica(const QString &nome)
{
    setText(QStringLiteral("Section4"), QStringLiteral("lblEmpresa"), nome);
}

void rptFatura::setEndereco(const QString &endereco)
{
    setText(QStringLiteral("Section4"), QStringLiteral("lblEndereco"), endereco);
}

void rptFatura::setExames(const QString &exames)
{
    setText(QStringLiteral("Section5"), QStringLiteral("lblExames"), exames);
}

void rptFatura::setPrestadora(const QString &texto)
{
    setText(QStringLiteral("Section4"), QStringLiteral("lblPrestadora"), texto);
}

void rptFatura::setTotais(const Totais &totais)
{
    const QString footer = QStringLiteral("Section5");
    setText(footer, QStringLiteral("lblTotalASO"), BrFormat::amount(totais.aso));
    setText(footer, QStringLiteral("lblTotalLABO"), BrFormat::amount(totais.labo));
    setText(footer, QStringLiteral("lblTotalIMAGEM"), BrFormat::amount(totais.imagem));
    setText(footer, QStringLiteral("lblTotalAVALIACAO"), BrFormat::amount(totais.avaliacao));
    setText(footer, QStringLiteral("lblTotal"), BrFormat::amount(totais.valor));
}

// Builds a complete report ready to be laid out. `params` and `periodo` must describe the same
// provider: the rows come from the first, while the exam filter and the heading's name come from
// the second.
rptFatura rptFatura::monta(const QString &sql, const QVariantList &params, const PeriodoFaturamento &periodo)
{
    rptFatura report;
    Totais totais;
    QString textoExames;
    report.setClinica(Session::instance().companyName());
    // linhas fills `totais` and `textoExames` through the pointers, so setTotais and setExames
    // have to come after this line.
    report.setDataSource(linhas(sql, params, &totais, &textoExames, periodo.prestadora));
    report.setTotais(totais);
    const QString endereco = enderecoClinica();
    if (!endereco.trimmed().isEmpty())
        report.setEndereco(endereco);
    report.setExames(textoExames);
    report.setPrestadora(QStringLiteral("Prestadora: ") + periodo.nomePrestadora);
    return report;
}

// The document without dialog or preview. Errors pass on to the caller, unlike in
// MostraFaturamento.
std::shared_ptr<const PagedDocument> rptFatura::documento(const PeriodoFaturamento &periodo)
{
    return monta(consultaFaturamento(), parametros(periodo), periodo).document();
}

// ---- the dialog ----

frmFaturamento_Imprimir::frmFaturamento_Imprimir(QWidget *parent)
    : frmFaturamento_Periodo(QStringLiteral("frmFaturamento_Imprimir"), QStringLiteral("Imprimir Faturamento"), parent)
{
}

// Empty while no period has been accepted. Otherwise it runs the separate exam query and does not
// reuse the printed report's text.
QString frmFaturamento_Imprimir::PreencheExames()
{
    return m_periodo ? rptFatura::exames(*m_periodo) : QString();
}

// Shows the report and tells whether the dialog may close. False means an AppError was caught and
// its message shown. It needs m_periodo set beforehand, and a missing period or another report
// name takes the same error path.
bool frmFaturamento_Imprimir::MostraFaturamento(const QString &sql, const QVariantList &params, const QString &relatorio)
{
    try {
        // The one report of this name is built into the program: no file is read for it.
        if (relatorio != Relatorio || !m_periodo)
            throw AppError(53, QStringLiteral("Arquivo não encontrado: ") + relatorio);
        const rptFatura report = rptFatura::monta(sql, params, *m_periodo);
        // Laid out before the preview opens, so a failing query or an overflow leaves no empty
        // window behind.
        const auto document = report.document();
        Preview_Crystal *viewer = Preview_Crystal::open();
        // No viewer counts as done, not as an error: the caller then closes the dialog without a
        // message.
        if (!viewer)
            return true;
        viewer->CRViewer->setDocument(document);
        viewer->CRViewer->setZoom(Zoom);
        return true;
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
        return false;
    }
}

void frmFaturamento_Imprimir::cmdImprimir_Click()
{
    // Assigned even when the check gives no period, so one from an earlier click can't be used by
    // mistake.
    m_periodo = confere();
    if (!m_periodo)
        return;
    // The dialog closes on success alone; after an error it stays open with the period as entered.
    if (MostraFaturamento(rptFatura::consultaFaturamento(), rptFatura::parametros(*m_periodo), Relatorio))
        accept();
}

} // namespace talvora
