/*
 * Builds the occupational health certificate as a report definition in code and offers the calls
 * that fill it for a print. The constructor hands layout() to Report; layout() takes the detail
 * band from body() and lists the title and clinic bands itself. Fields name a column of the bound
 * row, while labels created with an empty caption wait for setText() or setLetterhead().
 * textoRiscos() and linhasAptidao() only compose strings and touch no report. Section and element
 * names tie the parts together as plain strings, so a name changed in the layout must change in
 * the calls that look it up too.
 */
#include "aso/rptaso.h"

#include "registries/clinic/letterhead.h"

#include <memory>

namespace talvora {

namespace {

using A = ReportAlignment;

// These fonts are namespace-scope objects that may be set up only as the program starts, so a
// static object in another source file must not build an rptASO. Members left out of an
// initializer, such as bold here, keep ReportFont's defaults.
const ReportFont Arial975{.family = QStringLiteral("Arial"), .points = 9.75};
const ReportFont Arial975Bold{.family = QStringLiteral("Arial"), .points = 9.75, .bold = true};
const ReportFont Arial9{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Arial9Bold{.family = QStringLiteral("Arial"), .points = 9, .bold = true};
const ReportFont Arial825Bold{.family = QStringLiteral("Arial"), .points = 8.25, .bold = true};
const ReportFont Arial1425Bold{.family = QStringLiteral("Arial"), .points = 14.25, .bold = true};
const ReportFont Narrow975{.family = QStringLiteral("Arial Narrow"), .points = 9.75};
const ReportFont Narrow1125Bold{.family = QStringLiteral("Arial Narrow"), .points = 11.25, .bold = true};

// The name is decoded as Latin-1, which suits the plain ASCII names used here; captions carry
// accents and therefore arrive as QString. The four numbers are left, top, width and height, as
// QRect takes them, not the right and bottom edges.
ReportElement text(const char *name, int left, int top, int width, int height, const QString &caption,
                   const ReportFont &font = Arial975, A alignment = A::Left)
{
    return ReportElement::label(QString::fromLatin1(name), QRect(left, top, width, height), caption, font, alignment);
}

// This overload takes a QString name because the exam slots in body() compute theirs at run time.
ReportElement field(const QString &name, int left, int top, int width, int height, const char *column)
{
    return ReportElement::field(name, QRect(left, top, width, height), QString::fromLatin1(column), Arial975);
}

// Converting the name first selects the QString overload above, so this call forwards and does not
// recurse.
ReportElement field(const char *name, int left, int top, int width, int height, const char *column)
{
    return field(QString::fromLatin1(name), left, top, width, height, column);
}

// The six exam kinds in the order of the window's options (optExames 0 to 5): the name of their label pair.
const char *const KindNames[6] = {"Admissional", "Mudanca", "Demissional", "Retorno", "Periodico", "Outros"};

// Lists the detail band from top to bottom, with positions counted from the top of the band and
// not of the page. The three aptitude labels are right-aligned to one edge, 1498 + 6838 = 8336, so
// that the SIM and NÃO marks of lines with different wording end together.
QList<ReportElement> body()
{
    // Each "_Sim" label starts hidden and its "_Nao" partner visible, so a report on which
    // markExamKind() was not called shows six empty marks. The pairs stand in reading order here,
    // unlike KindNames; that does no harm because markExamKind() finds them by name.
    QList<ReportElement> e = {
        ReportElement::box(QStringLiteral("Shape3"), QRect(0, 0, 10695, 1800)),
        text("Label8", 213, 107, 1417, 240, QStringLiteral("Empresa: ")),
        field("Text1", 1798, 107, 8475, 240, "empresa_nome"),
        text("Label7", 213, 426, 675, 240, QStringLiteral("CNPJ: ")),
        field("Text25", 1798, 426, 4794, 240, "empresa_cnpj"),
        text("Label9", 213, 745, 1417, 240, QStringLiteral("Funcionário (a): ")),
        field("Text2", 1798, 745, 5870, 240, "funcionario_nome"),
        text("Label10", 7991, 745, 851, 240, QStringLiteral("Idade: "), Arial975, A::Right),
        text("Label6", 8877, 745, 1453, 240, QString()),
        text("Label11", 213, 1064, 1417, 240, QStringLiteral("CPF: ")),
        field("Text4", 1798, 1064, 1560, 240, "documento"),
        text("Label12", 3297, 1064, 681, 240, QStringLiteral("Setor: ")),
        field("Text5", 4077, 1064, 6165, 240, "setor"),
        text("Label13", 213, 1383, 1417, 240, QStringLiteral("Função: ")),
        field("Text6", 1809, 1382, 8715, 270, "funcao"),

        ReportElement::box(QStringLiteral("Shape4"), QRect(0, 1800, 10695, 720)),
        text("Label3", 213, 1909, 2025, 240, QStringLiteral("Médico Coordenador: ")),
        field("Text23", 2339, 1909, 5775, 240, "med_coordenador"),
        text("Label5", 213, 2228, 570, 240, QStringLiteral("CRM: ")),
        field("Text24", 992, 2228, 1545, 315, "med_coordenador_crm"),

        ReportElement::box(QStringLiteral("Shape5"), QRect(0, 2525, 10701, 1151)),
        text("Label15", 213, 2615, 2090, 240, QStringLiteral("MOTIVO DO EXAME: "), Arial975Bold),
        text("lblAdmissional_Nao", 213, 2938, 2845, 300, QStringLiteral("(    ) Admissional")),
        text("lblAdmissional_Sim", 213, 2938, 2835, 300, QStringLiteral("( X ) Admissional")).hidden(),
        text("lblDemissional_Nao", 3663, 2973, 2460, 300, QStringLiteral("(    ) Demissional")),
        text("lblDemissional_Sim", 3663, 2973, 2460, 300, QStringLiteral("( X ) Demissional")).hidden(),
        text("lblPeriodico_Nao", 7063, 2973, 2460, 300, QStringLiteral("(    ) Periódico")),
        text("lblPeriodico_Sim", 7063, 2973, 2460, 300, QStringLiteral("( X ) Periódico")).hidden(),
        text("lblMudanca_Nao", 213, 3259, 3401, 300, QStringLiteral("(    ) Mudança de Risco Ocupacional")),
        text("lblMudanca_Sim", 213, 3295, 3472, 300, QStringLiteral("( X ) Mudança de Risco Ocupacional")).hidden(),
        text("lblRetorno_Nao", 3663, 3294, 2460, 300, QStringLiteral("(    ) Retorno do Trabalho")),
        text("lblRetorno_Sim", 3663, 3294, 2460, 300, QStringLiteral("( X ) Retorno do Trabalho")).hidden(),
        text("lblOutros_Nao", 7063, 3294, 2460, 300, QStringLiteral("(    ) Outros")),
        text("lblOutros_Sim", 7063, 3294, 2460, 300, QStringLiteral("( X ) Outros")).hidden(),

        ReportElement::box(QStringLiteral("Shape6"), QRect(0, 3676, 10695, 2292)),
        text("Label16", 213, 3786, 2657, 240, QStringLiteral("RISCOS OCUPACIONAIS: "), Arial975Bold),
        text("lblRiscos", 213, 4066, 9900, 1725, QString()),

        ReportElement::box(QStringLiteral("Shape7"), QRect(0, 5979, 10695, 1807)),
        text("Label17", 213, 6014, 10320, 775,
             QStringLiteral("Atesto para os devidos fins e de acordo com o artigo 168 da C.L.T., e NR-7, Portaria SEPRT Nº "
                            "6734 DE 09/03/2020 que o paciente/ funcionário citado, foi examinado clinicamente, gozando no "
                            "momento de sanidade física e mental, não sendo de moléstias infectocontagiosas, sendo "
                            "considerado: "),
             Arial9),
        text("lblApto", 1498, 6759, 6838, 240, QString(), Arial975Bold, A::Right),
        text("lblTrabalhoAltura", 1498, 7078, 6838, 240, QString(), Arial975Bold, A::Right),
        text("lblTrabalhoConfinado", 1498, 7397, 6838, 300, QString(), Arial975Bold, A::Right),

        ReportElement::box(QStringLiteral("Shape9"), QRect(0, 7784, 10695, 2589)),
        text("Label19", 213, 7879, 3435, 240, QStringLiteral("EXAMES COMPLEMENTARES: "), Arial975Bold),
    };

    // The eight slots: 1 to 4 down the left column, 5 to 8 down the right, each a description and a date.
    const int tops[4] = {8138, 8528, 8918, 9308};
    // Slot numbers start at 1 because they become part of the column names, exame1_descricao to
    // exame8_data.
    for (int slot = 1; slot <= 8; ++slot) {
        const bool left = slot <= 4;
        // Both columns share the four heights: slot 2 gives (2 - 1) % 4 = 1 and slot 6 gives (6 -
        // 1) % 4 = 1, so both stand at 8528.
        const int top = tops[(slot - 1) % 4];
        const QString n = QString::number(slot);
        // Every slot takes two consecutive names, the description first. Slot 1 gets Text7 and
        // Text8, slot 5 gets Text15 and Text16, slot 8 gets Text21 and Text22. Text23 is already
        // the coordinating doctor's field, so a ninth slot would need another numbering.
        const int textIndex = 7 + 2 * (slot - 1);
        // The byte array behind constData() is a temporary that lives to the end of this whole
        // statement. That is long enough, since field() turns the column into a QString before it
        // returns; the pointer must not be stored for later use.
        e << field(QStringLiteral("Text%1").arg(textIndex), left ? 177 : 5562, top, 3285, 240,
                   QStringLiteral("exame%1_descricao").arg(n).toLatin1().constData())
          << field(QStringLiteral("Text%1").arg(textIndex + 1), left ? 3543 : 8928, top, slot == 1 ? 1418 : 1410, 240,
                   QStringLiteral("exame%1_data").arg(n).toLatin1().constData());
    }
    // One rule lies just under each slot: the first row ends at 8138 + 240 = 8378 and its two
    // rules are at 8387. They are not derived from tops, so moving a row means moving its rules by
    // hand.
    e << ReportElement::line(QStringLiteral("Line5"), 213, 8387, 4783)
      << ReportElement::line(QStringLiteral("Line6"), 214, 8778, 4770)
      << ReportElement::line(QStringLiteral("Line7"), 213, 9166, 4770)
      << ReportElement::line(QStringLiteral("Line8"), 178, 9556, 4770)
      << ReportElement::line(QStringLiteral("Line9"), 5598, 8387, 4770)
      << ReportElement::line(QStringLiteral("Line10"), 5599, 8778, 4770)
      << ReportElement::line(QStringLiteral("Line11"), 5598, 9166, 4770)
      << ReportElement::line(QStringLiteral("Line12"), 5563, 9556, 4770);

    // The signature block. lblLocal, lblMedico and lblCRM are empty here and are filled by name
    // through setText(); the doctor's name ends at 12240 + 240 = 12480, exactly where the CRM
    // begins, so neither can grow taller without moving the other.
    e << ReportElement::box(QStringLiteral("Shape8"), QRect(0, 9780, 10695, 2970))
      << text("Label2", 0, 9850, 10530, 540,
              QStringLiteral("EM CUMPRIMENTO ÀS PORTARIAS NoS 3214/78, 3164/82, 12/83, 24/94 E 08/96 NR7 DO MINISTÉRIO "
                             "DO TRABALHO E EMPREGO PARA FINS DE EXAME"),
              Arial9Bold, A::Center)
      << text("lblLocal", 5953, 10843, 4545, 240, QString(), Arial975Bold, A::Center)
      << ReportElement::line(QStringLiteral("Line3"), 5975, 11126, 4500)
      << text("Label24", 5953, 11162, 4545, 240, QStringLiteral("Local  e data "), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line2"), 640, 12029, 4500)
      << text("Label20", 505, 12069, 4950, 240, QStringLiteral("Assinatura do Funcionário(a)"), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line1"), 5990, 12029, 4500)
      << text("Label22", 5953, 12045, 4605, 195, QStringLiteral("Médico do Trabalho Examinador"), Arial825Bold, A::Center)
      << text("lblMedico", 5952, 12240, 4606, 240, QString(), Arial975, A::Center)
      << text("lblCRM", 5952, 12480, 4606, 240, QString(), Arial975, A::Center);
    // The last box ends at 9780 + 2970 = 12750, which is also the height layout() gives Section1.
    // Content added below it needs a taller section.
    return e;
}

} // namespace

// Being static, this can run before the Report base exists, which the constructor relies on. It
// reads nothing but constants and body(), so each call describes the same unfilled certificate.
ReportDefinition rptASO::layout()
{
    const QList<ReportElement> title = {
        ReportElement::box(QStringLiteral("Shape2"), QRect(0, 38, 10695, 530)),
        text("Label1", 175, 140, 10417, 405, QStringLiteral("ATESTADO DE SAÚDE OCUPACIONAL (ASO)"), Arial1425Bold,
             A::Center),
    };
    const QList<ReportElement> clinic = {
        ReportElement::box(QStringLiteral("Shape1"), QRect(0, 0, 10695, 1276)),
        ReportElement::image(QStringLiteral("Image1"), QRect(353, 73, 3195, 1140)).fitted(),
        text("lblEmpresa", 3508, 38, 3480, 525, QString(), Narrow975, A::Center),
        text("lblCNPJ", 3500, 570, 3480, 285, QString(), Narrow1125Bold, A::Center),
        ReportElement::verticalLine(QStringLiteral("Line4"), 7122, 0, 1276),
        text("lblTelefones", 7228, 74, 3224, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEmail", 7228, 358, 3224, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEndereco", 7228, 677, 3225, 570, QString(), Arial9, A::Center),
    };
    // The bands are meant to fit one A4 page, about 11906 by 16838 twips. Across, 600 + 10701 +
    // 300 = 11601. Down, 570 + 1276 + 12750 = 14596, and with the margins of 1000 and 500 it comes
    // to 16096, leaving some 740 twips before the detail would no longer fit. Both footers have no
    // height and no elements.
    return ReportDefinition{
        .name = QStringLiteral("rptASO"),
        .caption = QStringLiteral("ASO - Atestado de Saúde Ocupacional"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = 10701,
        .margins = ReportMargins{.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .font = ReportFont{.family = QStringLiteral("Arial"), .points = 8.25},
        .reportHeader = {QStringLiteral("Section4"), 570, title},
        .pageHeader = {QStringLiteral("Section2"), 1276, clinic},
        .detail = {QStringLiteral("Section1"), 12750, body()},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

// Every instance starts from the unfilled layout, with empty labels and no exam kind marked.
rptASO::rptASO() : Report(layout()) {}

// Only the body and the clinic band are searched, so the title in Section4 cannot be changed this
// way. The result tells a caller whether the name was found, which is the only sign of a misspelt
// label.
bool rptASO::setText(const QString &label, const QString &text)
{
    return setLabelText({QStringLiteral("Section1"), QStringLiteral("Section2")}, label, text);
}

// Pairs each empty label of the clinic band with the part of the clinic record it shows and leaves
// the writing to fillLetterhead(). The labels must exist in Section2 under exactly these names.
void rptASO::setLetterhead(const ClinicRecord &clinic)
{
    using P = LetterheadPart;
    fillLetterhead(*this, QStringLiteral("Section2"),
                   {{QStringLiteral("lblEmpresa"), P::RazaoSocial},
                    {QStringLiteral("lblCNPJ"), P::Cnpj},
                    {QStringLiteral("lblTelefones"), P::Telefones},
                    {QStringLiteral("lblEmail"), P::Email, QStringLiteral(" ")},
                    {QStringLiteral("lblEndereco"), P::EnderecoCidadeUf}},
                   clinic);
}

// Sets both halves of all six pairs on every call, so that on a kept report the mark of the
// previous print does not survive. With kind 3, lblRetorno_Sim shows and lblRetorno_Nao hides,
// while the other five pairs go the opposite way.
void rptASO::markExamKind(int kind)
{
    for (int i = 0; i < 6; ++i) {
        const QString pair = QStringLiteral("lbl") + QString::fromLatin1(KindNames[i]);
        // A label that is not found is passed over without notice, so a pair renamed in body()
        // alone would simply stop changing.
        if (ReportElement *sim = element(QStringLiteral("Section1"), pair + QStringLiteral("_Sim")))
            sim->visible = i == kind;
        if (ReportElement *nao = element(QStringLiteral("Section1"), pair + QStringLiteral("_Nao")))
            nao->visible = i != kind;
    }
}

// KeptReport::forPrint() calls this before each print and depends on the result: on false it
// returns nullptr and does not keep a report it has just made.
bool rptASO::loadLogo(const QString &path)
{
    return setPicture(QStringLiteral("Section2"), QStringLiteral("Image1"), path);
}

// Composes the text from the ticked boxes alone. With no box ticked the result is an empty string.
QString textoRiscos(const RiscosMarcados &riscos)
{
    // The blank form wins over every other box: with box 6 ticked, the remaining ticks and all
    // descriptions are ignored.
    if (riscos.marcado[6]) {
        const QString twice = QStringLiteral("\r\r");
        return QStringLiteral("Agentes Físicos: ") + twice + QStringLiteral("Agentes Químicos:") + twice
               + QStringLiteral("Agentes Biológicos:") + twice + QStringLiteral("Riscos Ergonômicos:") + twice
               + QStringLiteral("Riscos de Acidentes:") + twice + QStringLiteral("Riscos de Psicossociais:");
    }
    // `described` tells whether the box's description is printed in brackets after the caption.
    struct Row
    {
        int box;
        const char *caption;
        bool described;
    };
    // The order of the rows is the printing order and differs from the box numbers: 4 and 5 come
    // before 3. Box 6 has no row because it is handled above.
    static const Row order[] = {
        {0, "Agentes Físicos:", true},    {1, "Riscos Acidentes:", true},
        {2, "Agentes Químicos:", true},   {4, "Agentes Biológicos:", true},
        {5, "Riscos Ergonômicos:", true}, {3, "Ausência de riscos ocupacionais específicos", false},
        {7, "Riscos Psicossociais:", true},
    };
    QString out;
    for (const Row &row : order) {
        if (!riscos.marcado[row.box])
            continue;
        // The caption is decoded before it is put in upper case, so accented letters change too:
        // "Químicos" becomes "QUÍMICOS". With box 0 ticked and the description " Ruído ", the
        // entry reads "AGENTES FÍSICOS: (ruído), ". An empty description still leaves its
        // brackets.
        out += QString::fromUtf8(row.caption).toUpper();
        if (row.described)
            out += QStringLiteral(" (") + riscos.descricao[row.box].trimmed().toLower() + QStringLiteral("), ");
        else
            out += QLatin1Char(' ');
    }
    return out;
}

// The three strings are returned in the member order of LinhasAptidao. All are QString, so the
// compiler would not notice two of them swapped.
LinhasAptidao linhasAptidao(int resultado, bool trabalhoAltura, bool trabalhoConfinado)
{
    const QString aptoSim = QStringLiteral("APTO(A) PARA A FUNÇÃO?   ( X ) SIM     (   ) NÃO");
    const QString aptoNao = QStringLiteral("APTO(A) PARA A FUNÇÃO?   (   ) SIM     ( X ) NÃO");
    const QString alturaSim = QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     ( X ) SIM     (   ) NÃO");
    const QString alturaNao = QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     (   ) SIM     ( X ) NÃO");
    const QString confinadoSim = QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     ( X ) SIM     (   ) NÃO");
    const QString confinadoNao = QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     (   ) SIM     ( X ) NÃO");
    // A blank result leaves all three lines unmarked, whatever the two permissions say, so this
    // test has to come before they are looked at.
    if (resultado == 2)
        return {QStringLiteral("APTO(A) PARA A FUNÇÃO?   (   ) SIM     (   ) NÃO"),
                QStringLiteral("PERMISSÃO PARA TRABALHO EM ALTURA?     (   ) SIM     (   ) NÃO"),
                QStringLiteral("PERMISSÃO PARA TRABALHO CONFINADO?     (   ) SIM     (   ) NÃO")};
    // Only 0 counts as fit; any other value that gets here prints NÃO. The permissions do not
    // depend on it: resultado 1 with trabalhoAltura true gives NÃO for the function and SIM for
    // work at height.
    return {resultado == 0 ? aptoSim : aptoNao, trabalhoAltura ? alturaSim : alturaNao,
            trabalhoConfinado ? confinadoSim : confinadoNao};
}

} // namespace talvora
