/*
 * Builds the visual acuity certificate as a fixed A4 layout and prints one stored exam through it.
 * The layout is made of named elements: fields take their text from a column of the data source,
 * while some labels carry a sample caption that is replaced at print time. ImprimeAcuidadeVisual
 * reads the exam row, loads the logo, binds the row, fills the letterhead and the doctor's labels,
 * and then opens the preview. Element and section names are the only link between the layout and
 * that filling, so they must change together.
 */
#include "exams/rptacuidadevisual.h"

#include "common/formulariocadastro.h"
#include "exams/rptaudiometria.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "shell/preview_crystal.h"

namespace talvora {

namespace {

using A = ReportAlignment;

const ReportFont Arial9{.family = QStringLiteral("Arial"), .points = 9};
// The default font of text and field, so a change here reaches each caption and value that names
// no font of its own.
const ReportFont Arial975{.family = QStringLiteral("Arial"), .points = 9.75};
const ReportFont Arial975Bold{.family = QStringLiteral("Arial"), .points = 9.75, .bold = true};
const ReportFont Arial12{.family = QStringLiteral("Arial"), .points = 12};
const ReportFont Arial1425Bold{.family = QStringLiteral("Arial"), .points = 14.25, .bold = true};

const QColor CinzaClaro(192, 192, 192);

ReportElement text(const char *name, int left, int top, int width, int height, const QString &caption,
                   const ReportFont &font = Arial975, A alignment = A::Left)
{
    return ReportElement::label(QString::fromLatin1(name), QRect(left, top, width, height), caption, font, alignment);
}

// The first name identifies the element in the report; column is the one whose value is printed,
// and has to match a column of the row that ImprimeAcuidadeVisual binds.
ReportElement field(const char *name, int left, int top, int width, int height, const char *column,
                    const ReportFont &font = Arial975, A alignment = A::Left)
{
    return ReportElement::field(QString::fromLatin1(name), QRect(left, top, width, height),
                                QString::fromLatin1(column), font, alignment);
}

// A test's result, lens or date: Arial 12, centred, 2505 wide.
ReportElement resultado(const char *name, int left, int top, const char *column)
{
    // In the first test row, left 4202 puts the centre at 5454.5, the middle of the result frame
    // that runs from 3580 to 7330.
    return field(name, left, top, 2505, 315, column, Arial12, A::Center);
}

// The three columns of a test's row, framed one by one: the description, the result and the date.
QList<ReportElement> molduras(const char *prefixo, int topo, int altura)
{
    // The prefix keeps the names apart between the three tests, as in ShapeLerExame and
    // ShapeLongExame. The frames end at 7334 + 3360 = 10694, the width of the grey header band, so
    // the two widths belong together.
    const QString p = QString::fromLatin1(prefixo);
    return {
        ReportElement::box(p + QStringLiteral("Exame"), QRect(0, topo, 3580, altura)),
        ReportElement::box(p + QStringLiteral("Resultado"), QRect(3580, topo, 3750, altura)),
        ReportElement::box(p + QStringLiteral("Data"), QRect(7334, topo, 3360, altura)),
    };
}

// Positions count from the top of the section. The identification box fills 0 to 1311, the table
// follows down to 6190, the notes to 7296 and the signature box to 10029, inside the 10059 given
// to Section1 in layout. Moving one block means moving those below it and checking that height.
// The captions of lblLocal, lblMedico and lblCRM are samples that ImprimeAcuidadeVisual
// overwrites.
QList<ReportElement> corpo()
{
    const QString lentes = QStringLiteral("Lentes Corretivas");
    QList<ReportElement> e = {
        ReportElement::box(QStringLiteral("Shape3"), QRect(0, 0, 10700, 1311)),
        text("Label8", 280, 142, 1102, 240, QStringLiteral("Empresa: ")),
        field("Text1", 1878, 142, 8501, 240, "empresa_nome"),
        text("Label9", 280, 496, 1530, 240, QStringLiteral("Funcionário (a): ")),
        field("Text2", 1878, 496, 4886, 240, "funcionario_nome"),
        text("Label10", 6980, 496, 1666, 240, QStringLiteral("Data Nascimento: ")),
        field("Text3", 8719, 496, 1507, 240, "nascimento"),
        // Wider than the 1200 of the drawing, which is a little short for the caption in the printed font: it
        // would break after "RG/" and lose "CTPS:". It still ends before the box beside it.
        text("Label11", 280, 850, 1560, 240, QStringLiteral("Nº RG/ CTPS: ")),
        field("Text4", 1878, 850, 1559, 426, "documento"),
        text("Label12", 3593, 850, 525, 240, QStringLiteral("Setor: ")),
        field("Text5", 4229, 850, 2505, 426, "setor"),
        text("Label13", 6993, 850, 750, 240, QStringLiteral("Função: ")),
        field("Text6", 7904, 850, 2488, 426, "funcao"),

        // The header band of the table, drawn first so that the frames and captions stand on it.
        ReportElement::box(QStringLiteral("Shape4"), QRect(0, 1311, 10694, 461)).filled(CinzaClaro),
    };
    // Each row starts slightly above the end of the one before: 1311 + 1995 = 3306 against 3302,
    // and 3302 + 1480 = 4782 against 4780. No gap shows between the frames. The first row starts
    // level with the header band and so frames it too.
    e << molduras("ShapeLer", 1311, 1995) << molduras("ShapeLong", 3302, 1480) << molduras("ShapeCrom", 4780, 1410);
    e << text("Label2", 740, 1453, 2100, 240, QStringLiteral("EXAME"), Arial975Bold, A::Center)
      << text("Label3", 4404, 1453, 2100, 240, QStringLiteral("RESULTADO"), Arial975Bold, A::Center)
      << text("Label5", 7964, 1453, 2100, 240, QStringLiteral("DATA DO EXAME "), Arial975Bold, A::Center)

      << text("Label16", 248, 2020, 3118, 1171,
              QStringLiteral("Acuidade visual comprovada pela capacidade de ler as letras J-1 do padrão JAEGER para "
                             "visão próxima a 40 cm de distância."))
      << resultado("Text7", 4202, 2020, "acuidade_ler_resultado")
      << text("Label17", 4592, 2445, 1725, 240, lentes, Arial975Bold, A::Center)
      << resultado("Text8", 4202, 2764, "acuidade_ler_lente")
      << resultado("Text9", 7762, 2339, "acuidade_ler_data")

      << text("Label18", 248, 3508, 3120, 930,
              QStringLiteral("Acuidade visual para visão longínqua, igual ou superior a 20/20 da escala SNELLEN."))
      << resultado("Text10", 4202, 3614, "acuidade_long_resultado")
      << text("Label20", 4592, 4039, 1725, 240, lentes, Arial975Bold, A::Center)
      << resultado("Text11", 4202, 4358, "acuidade_long_lente")
      << resultado("Text12", 7831, 3898, "acuidade_long_data")

      << text("Label27", 248, 4961, 3120, 935,
              QStringLiteral("Visão cromática normal,\tcomprovada através do teste YSHIHARA."))
      << resultado("Text13", 4237, 4960, "acuidade_crom_resultado")
      << text("Label21", 4627, 5385, 1725, 240, lentes, Arial975Bold, A::Center)
      << resultado("Text14", 4237, 5704, "acuidade_crom_lente")
      << resultado("Text15", 7831, 5350, "acuidade_crom_data")

      << ReportElement::box(QStringLiteral("Shape5"), QRect(0, 6187, 10700, 1109))
      << text("Label22", 213, 6234, 2000, 240, QStringLiteral("OBSERVAÇÕES: "), Arial975Bold)
      << text("Label25", 248, 6601, 10320, 240,
              QStringLiteral("1- Admite-se o emprego de métodos equivalentes aos especificados."), Arial9)
      << text("Label26", 283, 6916, 10320, 240,
              QStringLiteral("2- O exame médico tem validade de acordo ao PCMSO referente aos cargos e funções dos "
                             "funcionários.\t\t"),
              Arial9)

      << ReportElement::box(QStringLiteral("Shape6"), QRect(0, 7299, 10700, 2730))
      << text("lblLocal", 5988, 7604, 4536, 240, QStringLiteral("Local e data"), Arial975Bold, A::Center)
      << ReportElement::line(QStringLiteral("Line3"), 5954, 7883, 4500)
      << text("Label24", 5919, 7918, 4650, 240, QStringLiteral("Local  e data "), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line1"), 5954, 8840, 4500)
      << text("lblMedico", 6025, 8930, 4146, 240, QStringLiteral("NOME DO MEDICO"), Arial975Bold, A::Center)
      << text("lblCRM", 6060, 9213, 4111, 240, QStringLiteral("CRM"), Arial975, A::Center)
      << text("Label23", 6025, 9497, 4146, 240, QStringLiteral("Medicina do Trabalho"), Arial975, A::Center)
      << ReportElement::line(QStringLiteral("Line2"), 283, 8858, 4890)
      << field("Text16", 248, 8929, 4875, 240, "funcionario_nome");
    return e;
}

} // namespace

ReportDefinition rptAcuidade_Visual::layout()
{
    const QList<ReportElement> titulo = {
        ReportElement::box(QStringLiteral("Shape2"), QRect(0, 0, 10700, 921)),
        text("Label1", 175, 280, 10417, 405, QStringLiteral("ATESTADO DE ACUIDADE VISUAL"), Arial1425Bold, A::Center),
    };
    // Section names are looked up again when printing: Section1 holds the labels filled in from
    // the exam, and Section2 the letterhead with the logo. The width of 10700 and the height of
    // 1845 are also passed to faixaClinica, so each must be changed in both places. The two
    // footers have no height and no elements.
    return ReportDefinition{
        .name = QStringLiteral("rptAcuidade_Visual"),
        .caption = QStringLiteral("Atestado de Acuidade Visual"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = 10700,
        .margins = ReportMargins{.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .font = ReportFont{.family = QStringLiteral("Arial"), .points = 8.25},
        .reportHeader = {QStringLiteral("Section4"), 921, titulo},
        .pageHeader = {QStringLiteral("Section2"), 1845, RelatorioExame::faixaClinica(10700, 1845)},
        .detail = {QStringLiteral("Section1"), 10059, corpo()},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

rptAcuidade_Visual::rptAcuidade_Visual() : Report(layout()) {}

bool rptAcuidade_Visual::setText(const QString &label, const QString &text)
{
    // Only the body and the letterhead are named here; the title in Section4 is not among the
    // sections passed on.
    return setLabelText({QStringLiteral("Section1"), QStringLiteral("Section2")}, label, text);
}

void ImprimeAcuidadeVisual([[maybe_unused]] QWidget *janela, const QVariant &idExame, const QVariant &codMedico,
                           const QString &logomarca)
{
    // Shared by the two cases with nothing to print: an id that does not read as a whole number,
    // and an id whose row is not found.
    const auto nadaParaImprimir = [] {
        msgBox(QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!"),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    };
    const std::optional<qint64> id = RelatorioExame::inteiro(idExame);
    if (!id) {
        nadaParaImprimir();
        return;
    }
    try {
        // The exam as stored: an edit still open in the window does not reach the certificate. One deleted
        // from another workstation since the window showed it is no longer a stored exam.
        const RelatorioExame::LinhaExame linha =
            RelatorioExame::leLinha(QStringLiteral("Atestado_Acuidade_Visual"), *id);
        if (!linha.encontrada) {
            nadaParaImprimir();
            return;
        }

        rptAcuidade_Visual report;
        // The element is dereferenced at once, so the band from faixaClinica must contain an
        // Image1. When the logo is not loaded, printing ends here, before any data is bound and
        // without a further message from this function.
        if (!RelatorioExame::carregaLogo(*report.element(QStringLiteral("Section2"), QStringLiteral("Image1")), logomarca))
            return;
        report.setDataSource(linha.linhas);

        // With no clinic on record an empty one is used, so the certificate is still shown.
        const ClinicRecord clinica = firstClinicRecord().value_or(ClinicRecord{});
        // The doctor comes from the code handed in by the caller and not from the stored exam row.
        const RelatorioExame::Medico medico = RelatorioExame::leMedico(codMedico);
        RelatorioExame::preencheTimbre(report, clinica, medico);
        report.setText(QStringLiteral("lblMedico"), medico.nome);
        report.setText(QStringLiteral("lblCRM"), QStringLiteral("CRM - ") + medico.crm);

        // City and exam date are joined as "Recife, " followed by the date. Reading row 0 relies
        // on the encontrada check above.
        report.setText(QStringLiteral("lblLocal"),
                       clinica.cidade + QStringLiteral(", ")
                           + RelatorioExame::dataDoExame(linha.linhas->value(0, QStringLiteral("data_exame"))));

        Preview_Crystal::showReport(report);
    } catch (const AppError &error) {
        // The block covers everything from reading the exam to opening the preview, so an AppError
        // from any of these steps ends in the same data error message and does not reach the
        // caller.
        FormularioCadastro::MensagemErroDados(error);
    }
}

} // namespace talvora
