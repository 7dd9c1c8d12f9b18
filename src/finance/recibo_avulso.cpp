/*
 * Lays out a one-page receipt with fixed captions and empty named fields, and lets a caller fill
 * those fields one by one. The small helpers place a caption, an empty field or a writing rule
 * from millimetres, and layout() combines them into the report header, the one section with
 * content. setText() finds a field again by the name given in layout(), so the two must agree on
 * names.
 */
#include "finance/recibo_avulso.h"

#include "platform/units.h"

namespace talvora {

namespace {

// These fonts are built during static initialisation, so layout() must not be called from another
// file's static initialiser, where they might not exist yet.
const ReportFont Text{.family = QStringLiteral("Arial"), .points = 10};
const ReportFont Filled{.family = QStringLiteral("Arial"), .points = 10, .bold = true};
const ReportFont Title{.family = QStringLiteral("Arial"), .points = 18, .bold = true};
const ReportFont Amount{.family = QStringLiteral("Arial"), .points = 12, .bold = true};

// The fixed height of 5.5 mm matches the default of filled(), so a caption and its field given the
// same top line up.
ReportElement fixedText(const QString &name, qreal left, qreal top, qreal width, const QString &text,
                      ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::label(name, mmRect(left, top, width, 5.5), text, Text, alignment);
}

// The caption starts empty and waits for setText(). A rule usually goes at top plus height:
// txtnome at 27 with 5.5 has its rule at 32.5.
ReportElement filled(const QString &name, qreal left, qreal top, qreal width, qreal height = 5.5,
                     ReportAlignment alignment = ReportAlignment::Left)
{
    return ReportElement::label(name, mmRect(left, top, width, height), QString(), Filled, alignment);
}

// The length is the difference of two converted end points, not a converted width. Rules that
// share a right edge therefore end on the same twip: 51 + 122, 59 + 114 and 8 + 165 all end at 173
// mm.
ReportElement rule(const QString &name, qreal left, qreal top, qreal width)
{
    return ReportElement::line(name, mmToTwips(left), mmToTwips(top), mmToTwips(left + width) - mmToTwips(left));
}

} // namespace

ReportDefinition Recibo_Avulso::layout()
{
    // Millimetres from the report's left edge and from the top of the section; the receipt stands inside a
    // frame of 180 x 112 mm, 15 mm from the paper's top and sides.
    QList<ReportElement> receipt = {
        ReportElement::box(QStringLiteral("Shape1"), mmRect(0, 0, 180, 112)),
        ReportElement::label(QStringLiteral("Label1"), mmRect(8, 7, 80, 9), QStringLiteral("Recibo"), Title),

        fixedText(QStringLiteral("Label2"), 100, 9, 32, QStringLiteral("Valor R$:"), ReportAlignment::Right),
        ReportElement::box(QStringLiteral("Shape2"), mmRect(133, 7, 40, 9)),
        ReportElement::label(QStringLiteral("txtvalor"), mmRect(134, 8.5, 38, 6.5), QString(), Amount, ReportAlignment::Center),

        fixedText(QStringLiteral("Label3"), 8, 27, 42, QStringLiteral("Recebemos do Sr.(a):")),
        filled(QStringLiteral("txtnome"), 51, 27, 122),
        rule(QStringLiteral("Line1"), 51, 32.5, 122),

        fixedText(QStringLiteral("Label4"), 8, 37, 42, QStringLiteral("a quantia de R$:")),
        // The amount in words takes two lines when it must.
        filled(QStringLiteral("txtquantia"), 51, 37, 122, 9),
        rule(QStringLiteral("Line2"), 51, 41.6, 122),
        rule(QStringLiteral("Line3"), 51, 46.2, 122),

        fixedText(QStringLiteral("Label5"), 8, 51, 50, QStringLiteral("referente ao pagamento de:")),
        filled(QStringLiteral("txtreferencia"), 59, 51, 114),
        rule(QStringLiteral("Line4"), 59, 56.5, 114),
        filled(QStringLiteral("txtreferencia2"), 8, 60, 165),
        rule(QStringLiteral("Line5"), 8, 65.5, 165),

        fixedText(QStringLiteral("Label6"), 8, 74, 13, QStringLiteral("cidade:")),
        filled(QStringLiteral("txtcidade"), 22, 74, 55),
        rule(QStringLiteral("Line6"), 22, 79.5, 55),
        fixedText(QStringLiteral("Label7"), 79, 74, 34, QStringLiteral("data de pagamento:")),
        filled(QStringLiteral("txtdia"), 114, 74, 8, 5.5, ReportAlignment::Center),
        rule(QStringLiteral("Line7"), 114, 79.5, 8),
        fixedText(QStringLiteral("Label8"), 122, 74, 6, QStringLiteral("de"), ReportAlignment::Center),
        filled(QStringLiteral("txtmes"), 128, 74, 26, 5.5, ReportAlignment::Center),
        rule(QStringLiteral("Line8"), 128, 79.5, 26),
        fixedText(QStringLiteral("Label9"), 154, 74, 6, QStringLiteral("de"), ReportAlignment::Center),
        filled(QStringLiteral("txtano"), 160, 74, 13, 5.5, ReportAlignment::Center),
        rule(QStringLiteral("Line9"), 160, 79.5, 13),

        fixedText(QStringLiteral("Label10"), 56, 95, 22, QStringLiteral("assinatura:"), ReportAlignment::Right),
        rule(QStringLiteral("Line10"), 79, 100, 94),
        filled(QStringLiteral("txtassinatura"), 79, 101.5, 94, 5.5, ReportAlignment::Center),
    };
    // The width of 180 mm and two side margins of 15 mm make up the 210 mm of A4. The header's 115
    // mm must stay above the 112 mm of the frame it holds; the other sections have no height and
    // no elements.
    return ReportDefinition{
        .name = QStringLiteral("Recibo_Avulso"),
        .caption = QStringLiteral("Recibo"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = mmToTwips(180),
        .margins = ReportMargins::fromMm(15, 15, 15, 15),
        .font = Text,
        .reportHeader = {QStringLiteral("Section4"), mmToTwips(115), receipt},
        .pageHeader = {QStringLiteral("Section2"), 0, {}},
        .detail = {QStringLiteral("Section1"), 0, {}},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

Recibo_Avulso::Recibo_Avulso() : Report(layout()) {}

bool Recibo_Avulso::setText(const QString &label, const QString &text)
{
    // The search covers this report's own copy of the section, so the change lasts as long as the
    // object and a later call with the same name replaces the text.
    ReportElement *element = this->element(QStringLiteral("Section4"), label);
    if (!element)
        return false;
    element->caption = text;
    return true;
}

} // namespace talvora
