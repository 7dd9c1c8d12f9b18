/*
 * Builds the clinical record sheet as a report definition in code and offers the calls that fill
 * it. The constructor passes layout() to Report, and layout() adds the title and clinic bands to
 * the detail band that body() lists. The physical exam rests on three arrays in one shared order:
 * label names from labelsExameFisico(), places in body() and wordings in linhasExameFisico().
 * body() uses them for the initial captions and setExameFisico() for the final ones. The other
 * findings are fields bound to columns, and the remaining blank labels are written by name.
 */
#include "aso/rptficha.h"

#include "registries/clinic/letterhead.h"

#include <memory>

namespace talvora {

namespace {

using A = ReportAlignment;

// As these objects may be set up only as the program starts, layout() must not be called while
// static objects of another source file are being initialized.
const ReportFont Arial975{.family = QStringLiteral("Arial"), .points = 9.75};
const ReportFont Arial975Bold{.family = QStringLiteral("Arial"), .points = 9.75, .bold = true};
const ReportFont Arial975BoldUnderline{.family = QStringLiteral("Arial"), .points = 9.75, .bold = true, .underline = true};
const ReportFont Arial9{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Arial1425Bold{.family = QStringLiteral("Arial"), .points = 14.25, .bold = true};
const ReportFont Narrow975{.family = QStringLiteral("Arial Narrow"), .points = 9.75};
const ReportFont Narrow1125Bold{.family = QStringLiteral("Arial Narrow"), .points = 11.25, .bold = true};

// The body's width, and the halves of it that the signature block and the paired exam lines use, inside
// the boxes' margin.
constexpr int BodyWidth = 10830;
// The inner margin is kept on both sides: content starts at 213 and ends at 10830 - 213 = 10617.
// Many positions in body() are plain numbers chosen to meet that edge, such as Text1 with 1798 +
// 8819 = 10617, so they do not follow when this constant or BodyWidth changes.
constexpr int Inner = 213;
// 10830 - 426 = 10404 twips, for lines that take the full width between the margins.
constexpr int InnerWidth = BodyWidth - 2 * Inner;
// 5415, where the right-hand half begins.
constexpr int Half = BodyWidth / 2;
// 5202, one margin less than half the body. A left item from 213 ends at 5415, where the right
// half starts, and a right item from 5415 ends at 10617, on the inner margin.
constexpr int HalfWidth = Half - Inner;

// Makes a label from left, top, width and height. The name is read as Latin-1 and has to stay
// unaccented, while the caption is already a QString and may hold any letter.
ReportElement text(const char *name, int left, int top, int width, int height, const QString &caption,
                   const ReportFont &font = Arial975, A alignment = A::Left)
{
    return ReportElement::label(QString::fromLatin1(name), QRect(left, top, width, height), caption, font, alignment);
}

// The column is given by name only; no value is read here.
ReportElement field(const char *name, int left, int top, int width, int height, const char *column)
{
    return ReportElement::field(QString::fromLatin1(name), QRect(left, top, width, height), QString::fromLatin1(column),
                                Arial975);
}

// A frame over the whole body width. Only its top and height vary, so all the sections of the
// sheet share the same side edges.
ReportElement box(const char *name, int top, int height)
{
    return ReportElement::box(QString::fromLatin1(name), QRect(0, top, BodyWidth, height));
}

// The six exam kinds in the order of the window's options (optExames 0 to 5): the name of their label pair.
const char *const KindNames[6] = {"Admissional", "Mudanca", "Demissional", "Retorno", "Periodico", "Outros"};

// One pair of exam-kind marks side by side on the reason line: the empty mark shows, the "( X )" is hidden.
QList<ReportElement> kindPair(const char *kind, const QString &caption, int left, int width)
{
    // A QByteArray is needed because two plain character pointers cannot be joined with +.
    // "Retorno" gives lblRetorno_Nao and lblRetorno_Sim, the names markExamKind() puts together
    // from KindNames, so `kind` must be spelt as it is there.
    const QByteArray base = QByteArray("lbl") + kind;
    // Both labels get the same rectangle, so changing which one is visible replaces the mark
    // without moving the caption.
    return {text((base + "_Nao").constData(), left, 2693, width, 240, QStringLiteral("(    ) ") + caption),
            text((base + "_Sim").constData(), left, 2693, width, 240, QStringLiteral("( X ) ") + caption).hidden()};
}

// Lists the detail band from top to bottom, with heights counted from the top of the band. Empty
// labels such as Label6, lblLocal and lblMedico are places to be filled later through setText().
QList<ReportElement> body()
{
    const std::array<QString, 6> &names = rptFicha::labelsExameFisico();
    // An empty argument gives seven false values, which selects the normal wording on each line.
    // The initial captions thus come from the same table as the final ones.
    const std::array<QString, 6> lines = linhasExameFisico({});
    QList<ReportElement> e = {
        // Identification.
        box("Shape3", 0, 1320),
        text("Label8", Inner, 142, 1500, 240, QStringLiteral("Empresa: ")),
        field("Text1", 1798, 142, 8819, 240, "empresa_nome"),
        text("Label9", Inner, 496, 1585, 240, QStringLiteral("Funcionário (a): ")),
        field("Text2", 1798, 496, 5870, 240, "funcionario_nome"),
        text("Label10", 7991, 496, 851, 240, QStringLiteral("Idade: "), Arial975, A::Right),
        text("Label6", 8877, 496, 1453, 240, QString()),
        // The age stands in its place; the birth date itself never prints.
        field("Text3", 8877, 496, 1453, 240, "nascimento").hidden(),
        text("Label11", Inner, 850, 1500, 240, QStringLiteral("Nº RG/ CTPS: ")),
        field("Text4", 1798, 850, 1700, 450, "documento"),
        text("Label12", 3600, 850, 700, 240, QStringLiteral("Setor: ")),
        field("Text5", 4300, 850, 2600, 450, "setor"),
        text("Label13", 7000, 850, 850, 240, QStringLiteral("Função: ")),
        field("Text6", 7850, 850, 2767, 450, "funcao"),

        // Coordinating doctor.
        box("Shape4", 1312, 921),
        text("Label3", Inner, 1559, 2025, 240, QStringLiteral("Médico Coordenador: ")),
        field("Text23", 2339, 1559, 8278, 240, "med_coordenador"),
        text("Label5", Inner, 1878, 600, 240, QStringLiteral("CRM: ")),
        field("Text24", 813, 1878, 2400, 240, "med_coordenador_crm"),

        // Reason for the exam.
        box("Shape5", 2226, 963),
        text("Label15", Inner, 2300, 2300, 240, QStringLiteral("MOTIVO DO EXAME: "), Arial975Bold),
    };
    // The six pairs share one line and leave little room: Admissional ends at 213 + 1550 = 1763
    // and the next starts at 1833, while Outros ends at 9543 + 1074 = 10617, on the inner margin.
    // A longer caption means shifting its neighbours. Their order here is free, since marking goes
    // by name.
    e << kindPair("Admissional", QStringLiteral("Admissional"), Inner, 1550)
      << kindPair("Demissional", QStringLiteral("Demissional"), 1833, 1600)
      << kindPair("Periodico", QStringLiteral("Periódico"), 3503, 1400)
      << kindPair("Mudanca", QStringLiteral("Mudança de Função"), 5003, 2350)
      << kindPair("Retorno", QStringLiteral("Retorno Trabalho"), 7423, 2050)
      << kindPair("Outros", QStringLiteral("Outros"), 9543, 1074);

    // In the row of measurements each value starts where its caption's area ends: 213 + 600 = 813
    // for the weight, 2900 + 700 = 3600 for the height. Widening a caption therefore means moving
    // its field and narrowing it by as much.
    e << box("Shape6", 3189, 2041)
      << text("Label14", 0, 3260, BodyWidth, 240, QStringLiteral("ANAMNESE CLÍNICA "), Arial975BoldUnderline, A::Center)
      << text("Label16", Inner, 3579, 600, 240, QStringLiteral("Peso:"), Arial975Bold)
      << field("Text7", 813, 3579, 1900, 240, "peso")
      << text("Label17", 2900, 3579, 700, 240, QStringLiteral("Altura:"), Arial975Bold)
      << field("Text8", 3600, 3579, 1900, 240, "altura")
      << text("Label18", 5700, 3579, 400, 240, QStringLiteral("PA:"), Arial975Bold)
      << field("Text9", 6100, 3579, 1900, 240, "PA")
      << text("Label20", 8200, 3579, 400, 240, QStringLiteral("FC:"), Arial975Bold)
      << field("Text10", 8600, 3579, 2017, 240, "FC")
      << text("Label21", Inner, 4004, 3000, 240, QStringLiteral("HISTÓRIA OCUPACIONAL:"), Arial975Bold)
      << field("Text11", Inner, 4394, InnerWidth, 720, "historia_ocupacional");

    // Clinical exam. The first three captions keep the names of the labels they were drawn from.
    e << box("Shape7", 5244, 1800)
      << text("lblApto", Inner, 5350, 2300, 240, QStringLiteral("SEGMENTO CEFÁLICO:"), Arial975Bold)
      << field("Text12", 2513, 5350, 8104, 240, "segmento_cefalico")
      << text("lblTrabalhoAltura", Inner, 5705, 1000, 240, QStringLiteral("PULMÃO:"), Arial975Bold)
      << field("Text13", 1213, 5705, 9404, 240, "pulmao")
      << text("lblTrabalhoConfinado", Inner, 6024, 1150, 240, QStringLiteral("CORAÇÃO:"), Arial975Bold)
      << field("Text14", 1363, 6024, 9254, 240, "coracao")
      << text("Label22", Inner, 6413, 1150, 240, QStringLiteral("ABDOMEN:"), Arial975Bold)
      << field("Text15", 1363, 6413, 9254, 240, "abdomen");

    // Physical exam: the design shows every line normal; the print sets each one.
    const QRect places[6] = {
        QRect(Inner, 7157, InnerWidth, 240),    // spine
        QRect(Inner, 7512, HalfWidth, 240),     // upper limbs
        QRect(Half, 7512, HalfWidth, 240),      // lower limbs, from the middle
        QRect(Inner, 7866, 6100, 240),          // balance, wider than half the body
        QRect(6400, 7866, 4217, 240),           // tremor, at the right
        QRect(Inner, 8220, InnerWidth, 240),    // circulation
    };
    // This frame runs from 7051 to 7051 + 1666 = 8717, where the frame of the conclusion begins.
    e << box("Shape8", 7051, 1666);
    for (int i = 0; i < 6; ++i)
        e << ReportElement::label(names[size_t(i)], places[i], lines[size_t(i)], Arial975Bold,
                                  i == 4 ? A::Right : A::Left);

    // Conclusion, place and date, signatures.
    e << box("Shape9", 8717, 3078)
      << text("Label23", Inner, 8787, 3000, 240, QStringLiteral("CONCLUSÃO DIAGNÓSTICO:"), Arial975Bold)
      << field("Text16", Inner, 9177, InnerWidth, 480, "conclusao")
      << text("lblLocal", Half, 9886, HalfWidth, 240, QString(), Arial975Bold, A::Center)
      << ReportElement::line(QStringLiteral("Line3"), Half + 300, 10193, HalfWidth - 600)
      << text("Label24", Half, 10233, HalfWidth, 240, QStringLiteral("Local  e data "), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line2"), Inner + 300, 10867, HalfWidth - 600)
      << text("Label27", Inner, 10907, HalfWidth, 240, QStringLiteral("Assinatura do Funcionário(a)"), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line1"), Half + 300, 10867, HalfWidth - 600)
      << text("lblMedico", Half, 10907, HalfWidth, 240, QString(), Arial975Bold, A::Center)
      << text("Label30", Half, 11167, HalfWidth, 240, QStringLiteral("Medicina do Trabalho"), Arial975Bold, A::Center).hidden()
      << text("lblCRM", Half, 11167, HalfWidth, 240, QString(), Arial975, A::Center);
    // Label30 and lblCRM occupy the same rectangle, and only because Label30 is hidden do they not
    // print over each other. The last frame ends at 8717 + 3078 = 11795, within the 11955 that
    // layout() gives this section.
    return e;
}

} // namespace

// The single source of these names, used when the labels are created and again when they are
// rewritten. The order is spine, upper limbs, lower limbs, balance, tremor, circulation, and does
// not follow the label numbers. The array is built at the first call and lasts until the program
// ends, so the returned reference stays valid.
const std::array<QString, 6> &rptFicha::labelsExameFisico()
{
    static const std::array<QString, 6> names = {QStringLiteral("Label2"),  QStringLiteral("Label19"),
                                                 QStringLiteral("Label28"), QStringLiteral("Label25"),
                                                 QStringLiteral("Label29"), QStringLiteral("Label26")};
    return names;
}

// Static, so that the constructor can call it before the Report base exists. Positions in each
// list count from the top of that list's own section.
ReportDefinition rptFicha::layout()
{
    const QList<ReportElement> title = {
        ReportElement::box(QStringLiteral("Shape2"), QRect(0, 0, BodyWidth, 921)),
        text("Label1", 0, 250, BodyWidth, 420, QStringLiteral("FICHA CLÍNICA"), Arial1425Bold, A::Center),
    };
    // The clinic band in three columns: the logo's 3,195 twips, the middle up to the rule, the right-hand one.
    constexpr int MiddleLeft = 3315;
    // 7122 - 60 - 3315 = 3747, so the middle column stops 60 twips short of the rule at 7122. The
    // logo ends at 60 + 3195 = 3255, again 60 short of this column.
    constexpr int MiddleWidth = 7122 - 60 - MiddleLeft;
    constexpr int RightLeft = 7122 + 60;
    // 10830 - 60 - 7182 = 3588, which leaves the same 60 twips before the right edge of the frame.
    constexpr int RightWidth = BodyWidth - 60 - RightLeft;
    const QList<ReportElement> clinic = {
        ReportElement::box(QStringLiteral("Shape1"), QRect(0, 0, BodyWidth, 1845)),
        ReportElement::image(QStringLiteral("Image1"), QRect(60, 300, 3195, 1245)).fitted(),
        text("lblEmpresa", MiddleLeft, 248, MiddleWidth, 480, QString(), Narrow975, A::Center),
        text("lblCNPJ", MiddleLeft, 780, MiddleWidth, 285, QString(), Narrow1125Bold, A::Center),
        text("Label4", MiddleLeft, 1170, MiddleWidth, 240, QString(), Arial9, A::Center),
        ReportElement::verticalLine(QStringLiteral("Line4"), 7122, 0, 1845),
        text("lblTelefones", RightLeft, 319, RightWidth, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEmail", RightLeft, 638, RightWidth, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEndereco", RightLeft, 957, RightWidth, 480, QString(), Arial9, A::Center),
    };
    // Meant for a single A4 page of about 11906 by 16838 twips. Across, 600 + 10830 + 300 = 11730.
    // Down, 921 + 1845 + 11955 = 14721, and 16221 with the margins, so only some 600 twips remain
    // for taller bands.
    return ReportDefinition{
        .name = QStringLiteral("rptFicha"),
        .caption = QStringLiteral("ASO - Atestado de Saúde Ocupacional"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = BodyWidth,
        .margins = ReportMargins{.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .font = ReportFont{.family = QStringLiteral("Arial"), .points = 9.75},
        .reportHeader = {QStringLiteral("Section4"), 921, title},
        .pageHeader = {QStringLiteral("Section2"), 1845, clinic},
        .detail = {QStringLiteral("Section1"), 11955, body()},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

// A new sheet has no exam kind marked and all six physical exam lines worded as normal.
rptFicha::rptFicha() : Report(layout()) {}

// Searches the body and the clinic band, not the title. Take care with lblApto, lblTrabalhoAltura
// and lblTrabalhoConfinado: in rptASO they are the aptitude lines, but here they hold the captions
// of head, lungs and heart, and writing to them would replace those headings.
bool rptFicha::setText(const QString &label, const QString &text)
{
    return setLabelText({QStringLiteral("Section1"), QStringLiteral("Section2")}, label, text);
}

// Differs from the certificate's band in two ways: Label4 also shows the NomeFantasia part, and
// the address uses Endereco where rptASO uses EnderecoCidadeUf.
void rptFicha::setLetterhead(const ClinicRecord &clinic)
{
    using P = LetterheadPart;
    fillLetterhead(*this, QStringLiteral("Section2"),
                   {{QStringLiteral("lblEmpresa"), P::RazaoSocial},
                    {QStringLiteral("lblCNPJ"), P::Cnpj},
                    {QStringLiteral("Label4"), P::NomeFantasia},
                    {QStringLiteral("lblTelefones"), P::Telefones},
                    {QStringLiteral("lblEmail"), P::Email, QStringLiteral(" ")},
                    {QStringLiteral("lblEndereco"), P::Endereco}},
                   clinic);
}

// Writes the visibility of all twelve labels each time, so a second call replaces the first mark
// instead of adding to it. Kind 1 shows lblMudanca_Sim and hides lblMudanca_Nao; a value outside 0
// to 5 matches no index and leaves six empty marks.
void rptFicha::markExamKind(int kind)
{
    for (int i = 0; i < 6; ++i) {
        const QString pair = QStringLiteral("lbl") + QString::fromLatin1(KindNames[i]);
        // The lookup can yield null, and the label is then skipped; the other half of the pair is
        // still set.
        if (ReportElement *sim = element(QStringLiteral("Section1"), pair + QStringLiteral("_Sim")))
            sim->visible = i == kind;
        if (ReportElement *nao = element(QStringLiteral("Section1"), pair + QStringLiteral("_Nao")))
            nao->visible = i != kind;
    }
}

// Entries 0 to 5 of `marcados` belong to the six lines in the order of labelsExameFisico(), and
// entry 6 asks for the blank form. All six captions are rewritten, so nothing of an earlier call
// remains.
void rptFicha::setExameFisico(const std::array<bool, 7> &marcados)
{
    const std::array<QString, 6> lines = linhasExameFisico(marcados);
    for (size_t i = 0; i < lines.size(); ++i)
        setText(labelsExameFisico()[i], lines[i]);
}

// Section2 and Image1 must stay the names layout() gives the clinic band and its picture.
bool rptFicha::loadLogo(const QString &path)
{
    return setPicture(QStringLiteral("Section2"), QStringLiteral("Image1"), path);
}

// Turns the seven ticks into finished captions without touching a report, which lets body() use it
// while the layout is still being made.
std::array<QString, 6> linhasExameFisico(const std::array<bool, 7> &marcados)
{
    // Per line: the normal text, the altered one and the blank one. The normal texts are the design's
    // captions, spaced unlike the other two; they print exactly as the clinic's forms always had them.
    static const char *const texts[6][3] = {
        {"APARELHO LOCOMOTOR:   COLUNA TOTAL:    ( X ) Normal   (   ) Alterado",
         "APARELHO LOCOMOTOR:   COLUNA TOTAL:   (   ) Normal   ( X ) Alterado",
         "APARELHO LOCOMOTOR:   COLUNA TOTAL:   (   ) Normal   (   ) Alterado"},
        {"MMSS:   ( X ) Normal   (   ) Alterado ", "MMSS:   (   ) Normal   ( X ) Alterado",
         "MMSS:   (   ) Normal   (   ) Alterado"},
        {"MMII:   (  X  ) Normal    (   ) Alterado", "MMII:   (   ) Normal   ( X ) Alterado",
         "MMII:   (   ) Normal   (   ) Alterado"},
        {"SISTEMA NERVOSO:   EQUILÍBRIO:   ( X ) Normal    (   ) Alterado",
         "SISTEMA NERVOSO:   EQUILÍBRIO:   (   ) Normal   ( X ) Alterado",
         "SISTEMA NERVOSO:   EQUILÍBRIO:   (   ) Normal   (   ) Alterado"},
        // The tremor box asks whether there is one: ticked is "Presente", which is the altered finding.
        {"TREMOR:  (   ) Presente   ( X ) Ausente", "TREMOR:  ( X ) Presente   (   ) Ausente",
         "TREMOR:  (   ) Presente   (   ) Ausente"},
        {"APARELHO CIRCULATÓRIO:   ( X ) Normal   (   ) Alterado",
         "APARELHO CIRCULATÓRIO:   (   ) Normal   ( X ) Alterado",
         "APARELHO CIRCULATÓRIO:   (   ) Normal   (   ) Alterado"},
    };
    // The seventh tick has no line of its own; it overrules the other six.
    const bool emBranco = marcados[6];
    std::array<QString, 6> out;
    // Column 2 is the blank wording, 1 the altered and 0 the normal one. With only entry 1 ticked,
    // the upper limbs line reads "MMSS:   (   ) Normal   ( X ) Alterado" and the rest stay normal;
    // if entry 6 is ticked as well, all six lines come out unmarked. The table holds accented
    // text, so it is decoded as UTF-8, not Latin-1.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = QString::fromUtf8(texts[i][emBranco ? 2 : (marcados[i] ? 1 : 0)]);
    return out;
}

} // namespace talvora
