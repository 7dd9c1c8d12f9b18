/*
 * Builds the audiometry exam's one-page report and prints it for a stored exam. The helpers in
 * `RelatorioExame` read the exam's row, the doctor and the logo and fill the clinic band of any
 * report that carries it. `layout()` fixes the drawing in twips, with labels and bound fields
 * found later by section and name. The print then reads the row once and uses it twice: as the
 * data source of the bound fields and as the map from which the audiogram is drawn. Labels and
 * pictures have to be in place before the report goes to the viewer, which is the last step.
 */
#include "exams/rptaudiometria.h"

#include "common/formulariocadastro.h"
#include "exams/modaudiograma.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "registries/clinic/letterhead.h"
#include "shell/preview_crystal.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

namespace talvora {

namespace {

using A = ReportAlignment;

const ReportFont Arial9{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Arial975{.family = QStringLiteral("Arial"), .points = 9.75};
const ReportFont Arial975Bold{.family = QStringLiteral("Arial"), .points = 9.75, .bold = true};
const ReportFont Arial1425Bold{.family = QStringLiteral("Arial"), .points = 14.25, .bold = true};
const ReportFont Narrow975{.family = QStringLiteral("Arial Narrow"), .points = 9.75};
const ReportFont Narrow1125Bold{.family = QStringLiteral("Arial Narrow"), .points = 11.25, .bold = true};

// VB's "Invalid picture": the bitmap just written could not be read back.
constexpr int ImagemInvalida = 481;

// Makes a label from a rectangle in twips, measured from the top left of its section. The name is
// read as Latin-1 and is the key by which the print finds the label again, so renaming one here
// also means changing its `setText` call.
ReportElement text(const char *name, int left, int top, int width, int height, const QString &caption,
                   const ReportFont &font = Arial975, A alignment = A::Left)
{
    return ReportElement::label(QString::fromLatin1(name), QRect(left, top, width, height), caption, font, alignment);
}

// Makes a text box bound to `column`, which has to be a column of the exam's table because the row
// is read with every column under its stored name. The font is fixed, so bound values all print in
// Arial 9.75.
ReportElement field(const char *name, int left, int top, int width, int height, const char *column)
{
    return ReportElement::field(QString::fromLatin1(name), QRect(left, top, width, height),
                                QString::fromLatin1(column), Arial975);
}

// The elements of `Section1`, from top to bottom. The last one, `Label23`, ends at 10630 + 240 =
// 10870, which is exactly the height `layout()` gives the section; anything placed lower needs a
// taller section. The audiogram ends at 1700 + 5640 = 7340, clear of the opinion's heading at
// 7601.
QList<ReportElement> corpo()
{
    return {
        ReportElement::box(QStringLiteral("Shape3"), QRect(0, 0, 10695, 1320)),
        text("Label8", 280, 142, 1102, 240, QStringLiteral("Empresa: ")),
        field("Text1", 1878, 142, 8501, 240, "empresa_nome"),
        text("Label9", 280, 496, 1530, 240, QStringLiteral("Funcionário (a): ")),
        field("Text2", 1878, 496, 4886, 240, "funcionario_nome"),
        text("Label10", 6980, 496, 1666, 240, QStringLiteral("Data Nascimento: ")),
        field("Text3", 8719, 496, 1507, 240, "funcionario_datanasc"),
        // Wider than the 1200 of the drawing, which is a little short for the caption in the printed font: it
        // would break after "RG/" and lose "CTPS:". It still ends before the box beside it.
        text("Label11", 280, 850, 1560, 240, QStringLiteral("Nº RG/ CTPS: ")),
        field("Text4", 1878, 850, 1559, 426, "funcionario_cpf"),
        text("Label12", 3593, 850, 525, 240, QStringLiteral("Setor: ")),
        field("Text5", 4229, 850, 2505, 426, "funcionario_setor"),
        text("Label13", 6993, 850, 750, 240, QStringLiteral("Função: ")),
        field("Text6", 7904, 850, 2488, 426, "funcionario_funcao"),

        text("Label15", 142, 1453, 10530, 240,
             QStringLiteral("AUDIOMETRIA AVS - 500 E CABINE AUIOMÉTRICA DEVIDAMENTE CALIBRADOS PELO IMETRO"),
             Arial975, A::Center),
        // The 1053 x 564 audiogram at ten twips a pixel.
        ReportElement::image(QStringLiteral("Image3"), QRect(177, 1700, 10530, 5640)).stretched(),

        text("Label19", 213, 7601, 3435, 240, QStringLiteral("PARECER AUDIOLÓGICO: "), Arial975Bold),
        field("Text7", 213, 7866, 10170, 705, "parecer_audiologico"),
        text("Label6", 283, 8610, 1560, 285, QStringLiteral(" Próximo Exame:"), Arial9),
        field("Text8", 1949, 8610, 3045, 285, "proximo_exame"),

        text("lblLocal", 6023, 8791, 4545, 240, QStringLiteral("Local e data"), Arial975Bold, A::Center),
        ReportElement::line(QStringLiteral("Line3"), 5989, 9034, 4500),
        text("Label24", 5954, 9105, 4650, 240, QStringLiteral("Local  e data "), Arial975, A::Center),

        ReportElement::line(QStringLiteral("Line2"), 248, 9887, 4935),
        field("Text9", 248, 9956, 5190, 240, "funcionario_nome"),

        ReportElement::line(QStringLiteral("Line1"), 5989, 9886, 4500),
        text("lblMedico", 6060, 9976, 4140, 240, QStringLiteral("NOME DO MÉDICO"), Arial975Bold, A::Center),
        text("lblCRM", 6095, 10330, 4110, 240, QStringLiteral("CRM"), Arial975, A::Center),
        text("Label23", 6094, 10630, 4140, 240, QStringLiteral("Medicina do Trabalho"), Arial975, A::Center),
        // Over the place, date and doctor block; nothing sets it.
        ReportElement::image(QStringLiteral("Image2"), QRect(6309, 8515, 3435, 1695)),
    };
}

} // namespace

namespace RelatorioExame {

// The captions start empty and are filled by `preencheTimbre`, which looks the labels up by these
// names. The three columns leave gaps between them: the logo ends at 213 + 3195 = 3408, the middle
// labels run from 3500 to 6988 at most, the rule stands at 7122 and the right-hand labels start at
// 7228.
QList<ReportElement> faixaClinica(int largura, int altura)
{
    return {
        ReportElement::box(QStringLiteral("Shape1"), QRect(0, 0, largura, 1845)),
        ReportElement::image(QStringLiteral("Image1"), QRect(213, 283, 3195, 1245)).fitted(),
        text("lblEmpresa", 3508, 248, 3480, 525, QString(), Narrow975, A::Center),
        text("lblCNPJ", 3500, 780, 3480, 285, QString(), Narrow1125Bold, A::Center),
        text("Label4", 3500, 1170, 3480, 255, QString(), Arial9, A::Center),
        ReportElement::verticalLine(QStringLiteral("Line4"), 7122, 0, altura),
        text("lblTelefones", 7228, 319, 3224, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEmail", 7228, 638, 3224, 285, QString(), Narrow1125Bold, A::Center),
        text("lblEndereco", 7228, 957, 3225, 570, QString(), Arial9, A::Center),
    };
}

// Callers treat an empty result as "nothing chosen", so a value that cannot be converted is never
// turned into 0, which would look like a real key.
std::optional<qint64> inteiro(const QVariant &valor)
{
    if (Values::isNull(valor))
        return std::nullopt;
    bool ok = false;
    // Text is trimmed before conversion and has to be a number as a whole: " 42 " gives 42, while
    // "42a" fails and gives none.
    const qint64 numero = Values::isNumber(valor) ? valor.toLongLong(&ok) : valor.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return numero;
}

// Returns the row in two forms: `linhas` for the report's bound fields and `valores` by column
// name for code that computes from it. `encontrada` tells a missing row from a stored one whose
// columns are Null.
LinhaExame leLinha(const QString &tabela, qint64 id)
{
    // The table name goes into the statement's text because a placeholder can stand only for a
    // value; the id is bound.
    QSqlQuery query = Database::run(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(tabela), {id});
    const QSqlRecord record = query.record();
    // The column names come from the result itself, so they are known even when no row comes back
    // and a new column of the table needs no change here.
    QStringList colunas;
    for (int c = 0; c < record.count(); ++c)
        colunas << record.fieldName(c);
    LinhaExame linha;
    linha.linhas = std::make_shared<ReportRows>(colunas);
    QVariantList valores;
    if (Database::next(query)) {
        linha.encontrada = true;
        for (int c = 0; c < colunas.size(); ++c) {
            const QVariant valor = Database::readValue(query, c);
            valores << valor;
            linha.valores.insert(colunas.at(c), valor);
        }
    }
    query.finish();
    // Runs whether or not a row was found. Without one `valores` is still empty, and the added row
    // is what the bound fields print as blanks.
    linha.linhas->addRow(valores);
    return linha;
}

// A code that is not a whole number returns an empty doctor without touching the database. A
// number no doctor has gives the same empty result, so callers cannot tell the two apart.
Medico leMedico(const QVariant &codigo)
{
    const std::optional<qint64> numero = inteiro(codigo);
    if (!numero)
        return {};
    QSqlQuery query =
        Database::run(QStringLiteral("SELECT Nome, CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"), {*numero});
    Medico medico;
    if (Database::next(query)) {
        medico.nome = Values::text(Database::readValue(query, 0));
        medico.crm = Values::text(Database::readValue(query, 1));
        medico.uf = Values::text(Database::readValue(query, 2));
    }
    query.finish();
    return medico;
}

// Pairs each label of the clinic band with the letterhead part it shows. The report has to carry
// the elements of `faixaClinica` in a section called `Section2`, since both the section and the
// label names are fixed here.
void preencheTimbre(Report &report, const ClinicRecord &clinica, const Medico &medico)
{
    using P = LetterheadPart;
    fillLetterhead(report, QStringLiteral("Section2"),
                   {{QStringLiteral("lblEmpresa"), P::RazaoSocial},
                    {QStringLiteral("lblCNPJ"), P::Cnpj},
                    {QStringLiteral("Label4"), P::MedicoCrm},
                    {QStringLiteral("lblTelefones"), P::Telefones},
                    {QStringLiteral("lblEmail"), P::Email},
                    {QStringLiteral("lblEndereco"), P::Endereco}},
                   clinica, LetterheadDoctor{medico.nome, medico.crm, medico.uf});
}

// True means that the print may go on, not that a logo was loaded: an empty path and a missing
// file return true as well.
bool carregaLogo(ReportElement &imagem, const QString &caminho)
{
    // Cleared first, so that the early return below leaves no earlier picture in the element.
    imagem.picture = QImage();
    // A logo that is no longer where the settings say prints no logo; only a file that is there and is not a
    // picture stops the print, as the certificate does.
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return true;
    if (imagem.loadPicture(caminho))
        return true;
    msgBox(QStringLiteral("Não foi possível carregar a logomarca:\n") + caminho, MsgButtons::Ok, MsgIcon::Critical,
           QStringLiteral("Erro"));
    return false;
}

// Day and month keep two digits: 5 March 2024 gives "05/03/2024".
QString dataDoExame(const QVariant &data)
{
    return formatValue(data, QStringLiteral("dd/MM/yyyy"));
}

} // namespace RelatorioExame

// The sections are meant to fit one A4 page: 921 + 1845 + 10870 = 13636 twips, out of the sheet's
// height of about 16838, from which the margins are also taken. Both footers have no height, so
// they use none of it.
ReportDefinition rptAudiometria::layout()
{
    const QList<ReportElement> titulo = {
        ReportElement::box(QStringLiteral("Shape2"), QRect(0, 0, 10700, 921)),
        text("Label1", 175, 280, 10417, 405, QStringLiteral("AUDIOMETRIA OCUPACIONAL"), Arial1425Bold, A::Center),
    };
    return ReportDefinition{
        .name = QStringLiteral("rptAudiometria"),
        .caption = QStringLiteral("Audiometria Ocupacional"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = 10710,
        .margins = ReportMargins{.left = 600, .top = 1000, .right = 300, .bottom = 500},
        .font = ReportFont{.family = QStringLiteral("Arial"), .points = 8.25},
        .reportHeader = {QStringLiteral("Section4"), 921, titulo},
        .pageHeader = {QStringLiteral("Section2"), 1845, RelatorioExame::faixaClinica(10695, 1843)},
        .detail = {QStringLiteral("Section1"), 10870, corpo()},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

rptAudiometria::rptAudiometria() : Report(layout()) {}

// Only these two sections are searched, so the title in `Section4` cannot be changed through this
// method.
bool rptAudiometria::setText(const QString &label, const QString &text)
{
    return setLabelText({QStringLiteral("Section1"), QStringLiteral("Section2")}, label, text);
}

// Checks the doctor and the id first, then reads, fills and shows. Each early exit comes before
// `showReport`, so a refused print never opens the viewer with a half-filled page.
void ImprimeAudiometria([[maybe_unused]] QWidget *janela, const QVariant &idExame, const QVariant &codMedico,
                        const QString &logomarca)
{
    if (Values::text(codMedico).trimmed().isEmpty()) {
        msgBox(QStringLiteral("Você precisa selecionar o médico!"), MsgButtons::Ok, MsgIcon::Information,
               QStringLiteral("Atenção"));
        return;
    }
    // A Null id, as for a row not yet saved, ends here before anything is read from the database.
    const std::optional<qint64> id = RelatorioExame::inteiro(idExame);
    if (!id) {
        msgBox(QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!"),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
        return;
    }
    try {
        // The exam as stored, not as the window may show it while being edited.
        const RelatorioExame::LinhaExame linha = RelatorioExame::leLinha(QStringLiteral("Atestado_Audiometria"), *id);

        rptAudiometria report;
        report.setDataSource(linha.linhas);
        // The pointer is used without a test, so `layout()` has to keep an `Image1` in `Section2`.
        // On false the user has already been told, and the print just ends.
        if (!RelatorioExame::carregaLogo(*report.element(QStringLiteral("Section2"), QStringLiteral("Image1")), logomarca))
            return;

        // With no clinic stored, an empty record takes its place and the report prints with a
        // blank letterhead instead of failing.
        const ClinicRecord clinica = firstClinicRecord().value_or(ClinicRecord{});
        const RelatorioExame::Medico medico = RelatorioExame::leMedico(codMedico);
        // With no stored row there is no date, and the place line ends after the comma. Otherwise
        // it reads like "Campinas, 05/03/2024".
        const QString data = linha.encontrada
                                 ? RelatorioExame::dataDoExame(linha.linhas->value(0, QStringLiteral("data_exame")))
                                 : QString();
        report.setText(QStringLiteral("lblMedico"), medico.nome);
        report.setText(QStringLiteral("lblCRM"), QStringLiteral("CRM - ") + medico.crm);
        report.setText(QStringLiteral("lblLocal"), clinica.cidade + QStringLiteral(", ") + data);
        RelatorioExame::preencheTimbre(report, clinica, medico);

        // The audiogram is drawn only from a stored row; without one `Image3` stays empty.
        // `GeraAudiograma` returns the path of its picture file, which is then loaded into the
        // element.
        if (linha.encontrada) {
            QImage canvas;
            const QString arquivo = modAudiograma::GeraAudiograma(modAudiograma::Registro(linha.valores), canvas);
            ReportElement *audiograma = report.element(QStringLiteral("Section1"), QStringLiteral("Image3"));
            if (!audiograma->loadPicture(arquivo))
                throw AppError(ImagemInvalida, QStringLiteral("Imagem inválida"));
        }

        Preview_Crystal::showReport(report);
    } catch (const AppError &error) {
        // Takes any `AppError` raised in the block, including the invalid picture thrown above, so
        // the user sees a message and the calling window gets no exception.
        FormularioCadastro::MensagemErroDados(error);
    }
}

} // namespace talvora
