/*
 * Builds a receipt printed twice on one A4 page, with a dashed cut line between the copies, and
 * offers helpers that load a query into report rows and write an amount in words. layout() draws
 * both copies through copy(), and the constructor then fills in the logo, the entry and the
 * clinic's letterhead. Everything is found by element name in Section4, so the names in copy() and
 * those in the constructor must change together. texts() and pictures() read the filled result
 * back.
 */
#include "finance/recibo_cliente.h"

#include "foundation/principal.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/units.h"
#include "registries/clinic/clinicrecord.h"
#include "registries/clinic/letterhead.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace talvora {

namespace {

const ReportFont Text{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Filled{.family = QStringLiteral("Arial"), .points = 9, .bold = true};
const ReportFont Letterhead{.family = QStringLiteral("Arial"), .points = 8};
const ReportFont ClinicName{.family = QStringLiteral("Arial"), .points = 10, .bold = true};
const ReportFont Title{.family = QStringLiteral("Arial"), .points = 14, .bold = true};

// The second copy stands this much lower than the first.
constexpr qreal SecondCopy = 143.0;
// Rules are placed just under a field of this height: the city field starts at 97.8 and ends at
// 102.4, its rule is at 102.6. A greater height would run text into the rules.
constexpr qreal LineHeight = 4.6;

// The names of one element in the first and in the second copy.
struct Names
{
    const char *first;
    const char *second;
};

// Fields that the constructor fills are given an empty caption here, so one left unfilled prints
// blank.
ReportElement text(const QString &name, qreal left, qreal top, qreal width, const QString &caption,
                   const ReportFont &font, ReportAlignment alignment = ReportAlignment::Left,
                   qreal height = LineHeight)
{
    return ReportElement::label(name, mmRect(left, top, width, height), caption, font, alignment);
}

// Takes the two end positions, not a left edge and a width, and the height on the page comes last.
ReportElement rule(const QString &name, qreal from, qreal to, qreal top)
{
    return ReportElement::line(name, mmToTwips(from), mmToTwips(top), mmToTwips(to) - mmToTwips(from));
}

// One copy, its names taken from the first or the second column, `dy` millimetres lower.
QList<ReportElement> copy(bool second, qreal dy)
{
    // Both copies live in one section and are looked up by name, so each needs its own names. The
    // numbering does not follow the copies: lblEmpresa1 is the payer in the first copy, while
    // lblEmpresa2 and lblEmpresa3 are the clinic's name in the first and second.
    auto n = [second](Names names) { return QString::fromLatin1(second ? names.second : names.first); };
    const auto right = ReportAlignment::Right;
    const auto centre = ReportAlignment::Center;
    // Frames and rules are never filled, so a suffix is enough to tell them apart: "Framea" in the
    // first copy, "Frameb" in the second.
    const QString suffix = second ? QStringLiteral("b") : QStringLiteral("a");
    // `dy` is added to vertical positions only, which keeps the copies identical in shape. With
    // 143 mm, the amount in words at 57.8 in the first copy stands at 200.8 in the second.
    return {
        ReportElement::image(n({"Image1", "Image2"}), mmRect(5.6, 7.8 + dy, 55.6, 22.0)).fitted(),
        // Down to the CNPJ line: a long name takes a second line in a smaller size.
        text(n({"lblEmpresa2", "lblEmpresa3"}), 65.6, 3.3 + dy, 63.3, QString(), ClinicName, ReportAlignment::Left, 5.6),
        text(n({"lblCNPJ", "lblCNPJ2"}), 65.6, 8.9 + dy, 63.3, QString(), Letterhead),
        text(n({"lblTelefones", "lblTelefone2"}), 65.6, 13.9 + dy, 63.3, QString(), Letterhead),
        text(n({"lblEmail", "lblEmail2"}), 65.6, 18.9 + dy, 63.3, QString(), Letterhead),
        text(n({"lblEndereco", "lblEndereco2"}), 65.6, 24.4 + dy, 63.3, QString(), Letterhead,
             ReportAlignment::Left, 10.1),

        ReportElement::box(QStringLiteral("Frame") + suffix, mmRect(128.9, 1.5 + dy, 43.4, 36.0)),
        text(n({"Label9", "Label20"}), 130.0, 3.1 + dy, 40.0, QStringLiteral("R E C I B O"), Title, centre, 7.0),
        text(n({"Label42", "Label43"}), 135.6, 17.8 + dy, 29.9, QString(), Title, centre, 7.0),
        ReportElement::box(QStringLiteral("FrameRS") + suffix, mmRect(131.0, 29.2 + dy, 12.0, 6.0)),
        text(n({"Label2", "Label25"}), 131.6, 30.0 + dy, 10.8, QStringLiteral("R$"), Filled, centre),
        text(n({"lblMensal", "Label41"}), 146.7, 30.0 + dy, 24.0, QString(), Filled, centre),

        text(n({"Label3", "Label26"}), 5.6, 44.5 + dy, 31.6, QStringLiteral("Recebemos de:"), Text, right),
        text(n({"lblEmpresa1", "Label34"}), 37.8, 44.5 + dy, 133.1, QString(), Filled),
        rule(QStringLiteral("RulePayer") + suffix, 38.9, 170.9, 50.0 + dy),
        text(n({"Label1", "Label7"}), 5.6, 51.1 + dy, 31.6, QStringLiteral("CNPJ:"), Text, right),
        text(n({"Label5", "Label10"}), 38.9, 51.1 + dy, 132.0, QString(), Filled),
        rule(QStringLiteral("RuleCnpj") + suffix, 38.9, 170.9, 56.7 + dy),
        text(n({"Label4", "Label27"}), 5.6, 57.8 + dy, 31.6, QStringLiteral("a quantia de:"), Text, right),
        text(n({"lblValor", "Label35"}), 37.8, 57.8 + dy, 133.1, QString(), Filled),
        rule(QStringLiteral("RuleWords") + suffix, 38.9, 170.9, 63.3 + dy),

        ReportElement::box(QStringLiteral("FrameRef") + suffix, mmRect(4.4, 65.6 + dy, 166.7, 19.8)),
        text(n({"lblReferente", "Label37"}), 5.6, 66.7 + dy, 164.6, QString(), Filled, ReportAlignment::Left, 10.8),
        text(n({"lblObs", "lblObs2"}), 5.6, 77.8 + dy, 164.6, QString(), Text),

        text(n({"Label6", "Label29"}), 86.7, 88.9 + dy, 84.0, QStringLiteral("Por ser verdade, firmamos o presente."), Text),
        text(n({"lblCidade", "lblCidade2"}), 35.6, 97.8 + dy, 44.6, QString(), Filled, right),
        text(n({"Label17", "Label39"}), 81.1, 97.8 + dy, 12.0, QString(), Filled, centre),
        rule(QStringLiteral("RulePlace") + suffix, 35.6, 93.1, 102.6 + dy),
        text(n({"Label8", "Label31"}), 94.0, 97.6 + dy, 8.2, QStringLiteral("de"), Text, centre),
        text(n({"Label16", "Label38"}), 102.2, 97.8 + dy, 38.9, QString(), Filled, centre),
        rule(QStringLiteral("RuleMonth") + suffix, 102.2, 141.1, 102.6 + dy),
        text(n({"Label14", "Label32"}), 143.3, 97.8 + dy, 8.9, QStringLiteral("de"), Text, centre),
        text(n({"Label18", "Label40"}), 152.2, 97.8 + dy, 16.0, QString(), Filled, centre),
        rule(QStringLiteral("RuleYear") + suffix, 152.2, 168.2, 102.6 + dy),

        rule(QStringLiteral("RuleSignature") + suffix, 61.1, 170.1, 112.2 + dy),
        text(n({"Label15", "Label33"}), 94.0, 113.6 + dy, 43.2, QStringLiteral("Assinatura"), Text, centre),
    };
}

// A negative fee is shown in parentheses; the words read it as the negative it is.
QString signedAmount(const QString &shown)
{
    const QString t = shown.trimmed();
    // "(150,00)" becomes "-150,00". The size test leaves a bare "()" as it is, since there is
    // nothing inside to negate; text without both parentheses is only trimmed.
    if (t.size() > 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return QLatin1Char('-') + t.mid(1, t.size() - 2);
    return t;
}

} // namespace

std::shared_ptr<ReportRows> readReportRows(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = Database::run(sql, params);
    // The column names come from the query itself and are read before the first row, so an empty
    // result still gives a ReportRows with its columns and no rows.
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    auto rows = std::make_shared<ReportRows>(columns);
    // All rows are copied into memory, each with its values in the order of `columns`, so the
    // result no longer depends on the query once this returns.
    while (Database::next(query)) {
        QVariantList values;
        values.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            values << Database::readValue(query, c);
        rows->addRow(values);
    }
    return rows;
}

QString ExtensoRecibo(const QString &amount)
{
    // The parentheses are turned into a minus sign before the conversion. The words are cut after
    // 511 characters; shorter text passes unchanged.
    return Principal::ValorPorExtenso(signedAmount(amount)).left(511);
}

ReportDefinition Recibo_Cliente::layout()
{
    QList<ReportElement> page = copy(false, 0);
    // The second copy comes from the same function, so a change to copy() reaches both; only the
    // names and the offset differ.
    page += copy(true, SecondCopy);
    // The dashed cut line between the copies.
    int dash = 0;
    // Strokes of 1.8 mm start every 3 mm, leaving gaps of 1.2 mm. They run from Cut0 at 2.2 to
    // Cut56 at 170.2, which ends at 172.0; qMin keeps the last stroke within 172.3 should the
    // spacing change. The line at 128.9 lies between the first copy's last label, ending at 118.2,
    // and the second's frame, starting at 144.5.
    for (qreal x = 2.2; x < 172.3; x += 3.0, ++dash)
        page << rule(QStringLiteral("Cut%1").arg(dash), x, qMin(x + 1.8, 172.3), 128.9);
    // The header's height follows SecondCopy: 143 + 118 makes 261 mm, which with the margins still
    // fits the 297 mm of A4. Moving the second copy lower uses up that reserve, and the page must
    // hold both.
    return ReportDefinition{
        .name = QStringLiteral("Recibo_Cliente"),
        .caption = QStringLiteral("Recibo Fornecedor"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = mmToTwips(175),
        .margins = ReportMargins::fromMm(15, 10, 10, 10),
        .font = Text,
        .paperRequired = true,
        .reportHeader = {QStringLiteral("Section4"), mmToTwips(SecondCopy + 118.0), page},
        .pageHeader = {QStringLiteral("Section2"), 0, {}},
        .detail = {QStringLiteral("Section1"), 0, {}},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

// Starts from a fresh layout and works out each entry value once before writing it to both copies,
// so the two halves cannot disagree on the amount or the date. Without a logo path the images are
// left untouched.
Recibo_Cliente::Recibo_Cliente(const ReciboClienteLinha &linha, const std::optional<ClinicRecord> &clinica,
                               const QString &logomarca)
    : Report(layout())
{
    // The pictures; a file that cannot be read leaves the image empty.
    if (!logomarca.isEmpty()) {
        for (const char *image : {"Image1", "Image2"})
            if (ReportElement *e = element(QStringLiteral("Section4"), QString::fromLatin1(image)))
                e->loadPicture(logomarca);
    }

    // The entry, both copies.
    const std::optional<QDate> paid = BrFormat::parseDate(linha.pagamento);
    // A payment date that cannot be parsed leaves day, month and year empty together, so no
    // partial date is printed. The day has no leading zero, 7 and not 07, while the year is padded
    // to four digits.
    const QString day = paid ? QString::number(paid->day()) : QString();
    const QString month = paid ? BrFormat::monthName(paid->month()).toUpper() : QString();
    const QString year = paid ? QString::number(paid->year()).rightJustified(4, QLatin1Char('0')) : QString();
    const QString words = ExtensoRecibo(linha.valor).toUpper();
    const QString reference = QStringLiteral("Referente exame (") + linha.exame.toLower()
                              + QStringLiteral("), funcionário(a): ") + linha.funcionario.toUpper();
    // The sign is normalised first, so "(150,00)" reaches the parser as "-150,00", and the second
    // half of the pattern below puts the parentheses back. An amount that cannot be parsed is
    // printed as it was received.
    std::optional<double> amount = BrFormat::parseAmount(signedAmount(linha.valor));
    const QString figures = amount ? BrFormat::formatNumber(*amount, QStringLiteral("#,##0.00;(#,##0.00)"))
                                   : linha.valor;
    const QString number = linha.numero.trimmed();

    struct EntryLabels
    {
        const char *number, *amount, *payer, *cnpj, *words, *day, *month, *year, *reference;
    };
    // Both tables are initialised by position, so their order must match the members of
    // EntryLabels, and each pair must match a pair in copy(). Swapping two names would compile and
    // print a value in the wrong field: the day is Label17 and the month Label16.
    const EntryLabels first{"Label42", "lblMensal", "lblEmpresa1", "Label5", "lblValor", "Label17", "Label16", "Label18", "lblReferente"};
    const EntryLabels second{"Label43", "Label41", "Label34", "Label10", "Label35", "Label39", "Label38", "Label40", "Label37"};
    for (const bool isSecond : {false, true}) {
        const EntryLabels &l = isSecond ? second : first;
        setText(QString::fromLatin1(l.number), number);
        setText(QString::fromLatin1(l.amount), figures);
        setText(QString::fromLatin1(l.payer), linha.empresa);
        setText(QString::fromLatin1(l.cnpj), linha.cnpj);
        setText(QString::fromLatin1(l.words), words);
        setText(QString::fromLatin1(l.day), day);
        // The comma after the month goes on the second copy only; the other entry texts are the
        // same on both.
        setText(QString::fromLatin1(l.month), isSecond ? month + QLatin1Char(',') : month);
        setText(QString::fromLatin1(l.year), year);
        setText(QString::fromLatin1(l.reference), reference);
    }

    // The clinic letterhead, both copies; a clinic without a record prints its fields empty.
    const ClinicRecord c = clinica.value_or(ClinicRecord{});
    using P = LetterheadPart;
    const QString blank = QStringLiteral(" ");
    // Each entry pairs a label with the part of the clinic record it shows, the first copy's five
    // labels before the second's. The copies differ in the CNPJ, which the first takes as
    // CnpjTrimmed and the second as Cnpj.
    fillLetterhead(*this, QStringLiteral("Section4"),
                   {{QStringLiteral("lblEmpresa2"), P::RazaoSocialUpper},
                    {QStringLiteral("lblCNPJ"), P::CnpjTrimmed},
                    {QStringLiteral("lblTelefones"), P::Telefones},
                    {QStringLiteral("lblEmail"), P::Email, blank},
                    {QStringLiteral("lblEndereco"), P::Endereco},
                    {QStringLiteral("lblEmpresa3"), P::RazaoSocialUpper},
                    {QStringLiteral("lblCNPJ2"), P::Cnpj},
                    {QStringLiteral("lblTelefone2"), P::Telefones},
                    {QStringLiteral("lblEmail2"), P::Email, blank},
                    {QStringLiteral("lblEndereco2"), P::Endereco}},
                   c);
    // The city is right-aligned up to the day's field, so the comma separates the two when the
    // line is read as one: city, day, month, year.
    setText(QStringLiteral("lblCidade"), c.cidade + QLatin1Char(','));
    setText(QStringLiteral("lblCidade2"), c.cidade + QLatin1Char(','));
}

void Recibo_Cliente::setText(const QString &label, const QString &text)
{
    // A name not found in the section is passed over without an error, so a mistyped label shows
    // up only as a blank field on the paper.
    if (ReportElement *e = element(QStringLiteral("Section4"), label))
        e->caption = text;
}

QMap<QString, QString> Recibo_Cliente::texts() const
{
    // Fixed captions and unfilled fields are included as well as filled ones. The map is keyed by
    // name, so it is sorted by name, not by position, and relies on the two copies having distinct
    // names.
    QMap<QString, QString> map;
    for (const ReportElement &e : definition().reportHeader.elements)
        if (e.kind == ReportElementKind::Label)
            map.insert(e.name, e.caption);
    return map;
}

QStringList Recibo_Cliente::pictures() const
{
    QStringList names;
    for (const ReportElement &e : definition().reportHeader.elements)
        if (e.kind == ReportElementKind::Image && !e.picture.isNull())
            names << e.name;
    return names;
}

} // namespace talvora
