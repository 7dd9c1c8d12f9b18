/*
 * Lays out the one-page referral guide, fills it from a stored referral row and the window's
 * contents, and opens it in a preview. layout() fixes the bands, label names and field columns;
 * LinhaDaGuia turns the row into the single data row those fields read; PreencheGuia sets the
 * captions by label name. btGerarGuia_Click runs the whole chain, turns an AppError into a message
 * and keeps the finished report in a function-local static that ultimaGuia exposes. Label and
 * column names are plain strings shared by layout and filling, so they have to change together.
 */
#include "referrals/rptencaminhamento.h"

#include "common/recordset.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "registries/clinic/letterhead.h"
#include "shell/preview_crystal.h"

#include <QColor>
#include <QSqlQuery>
#include <QSqlRecord>

namespace talvora {

namespace {

using A = ReportAlignment;

const ReportFont Corpo{.family = QStringLiteral("Arial"), .points = 9};
const ReportFont Negrito{.family = QStringLiteral("Arial"), .points = 9, .bold = true};
const ReportFont Titulo{.family = QStringLiteral("Arial"), .points = 13, .bold = true};
const ReportFont Clinica{.family = QStringLiteral("Arial"), .points = 11, .bold = true};

// Measurements are in twips, 1,440 to the inch: the width is about 18.9 cm and a body line about
// 5.3 mm.
constexpr int Largura = 10695;
constexpr int Margem = 100;               // of the texts inside the width
constexpr int Passo = 300;                // one body line
constexpr int AlturaTexto = 250;
constexpr int LinhasJustificativa = 3;
const QColor Cinza(0xD9, 0xD9, 0xD9);

// The top of a body line (1 to 23); the justification box on line 15 is three lines high.
int topo(int linha)
{
    return (linha - 1) * Passo + (linha > 15 ? (LinhasJustificativa - 1) * Passo : 0);
}

ReportElement rotulo(const QString &name, int left, int linha, int width, const QString &caption,
                     const ReportFont &font = Corpo)
{
    return ReportElement::label(name, QRect(left, topo(linha), width, AlturaTexto), caption, font);
}

// `coluna` has to name a column of the row LinhaDaGuia builds: one of the table's own or one of
// the four `_fmt` columns it appends.
ReportElement campo(const QString &name, int left, int linha, int width, const char *coluna)
{
    return ReportElement::field(name, QRect(left, topo(linha), width, AlturaTexto), QString::fromLatin1(coluna), Corpo);
}

// A section title on a light grey bar across the width.
QList<ReportElement> barra(const QString &name, int linha, const QString &caption)
{
    // The bar is 270 high and its title, 250 high, starts 20 lower, so both end together, 30 above
    // the next line.
    return {ReportElement::box(name + QStringLiteral("_Barra"), QRect(0, topo(linha), Largura, AlturaTexto + 20)).filled(Cinza),
            ReportElement::label(name, QRect(Margem, topo(linha) + 20, Largura - 2 * Margem, AlturaTexto), caption, Negrito)};
}

// Builds the detail band from top to bottom. Line numbers and offsets are literals, so inserting a
// line means renumbering those below it and checking topo() and the band height in layout().
// Purposes and exams are laid out unticked; PreencheGuia rewrites their captions.
QList<ReportElement> corpo()
{
    using talvora::Encaminhamento::MarcaOpcao;
    const auto &fin = talvora::Encaminhamento::TextosFinalidade();
    const auto &exm = talvora::Encaminhamento::TextosExames();
    // `n` is for plain ASCII text. Accented captions go through `u`, because fromLatin1 would turn
    // each accented UTF-8 letter into two wrong characters.
    auto n = [](const char *s) { return QString::fromLatin1(s); };
    auto u = [](const char *s) { return QString::fromUtf8(s); };
    QList<ReportElement> e;
    e << barra(n("Label1"), 1, n("1. DADOS DO COLABORADOR / PACIENTE"))
      << rotulo(n("Label2"), Margem, 2, 1600, n("Nome completo:")) << campo(n("Text1"), 1700, 2, 8895, "funcionario_nome")
      << rotulo(n("Label3"), Margem, 3, 500, n("CPF:")) << campo(n("Text2"), 600, 3, 2500, "CPF")
      << rotulo(n("Label4"), 3300, 3, 450, n("RG:")) << campo(n("Text3"), 3750, 3, 2450, "rg")
      << rotulo(n("Label5"), 6400, 3, 1150, n("Nascimento:")) << campo(n("Text4"), 7550, 3, 1500, "nascimento_fmt")
      << rotulo(n("Label6"), Margem, 4, 2000, n("Empresa contratante:")) << campo(n("Text5"), 2100, 4, 8495, "empresa_nome")
      << rotulo(n("Label7"), Margem, 5, 800, u("Função:")) << campo(n("Text6"), 900, 5, 4500, "funcao")
      << rotulo(n("Label8"), 5500, 5, 700, n("Setor:")) << campo(n("Text7"), 6200, 5, 4395, "setor");

    e << barra(n("Label9"), 6, n("2. FINALIDADE DO EXAME OCUPACIONAL"));
    const int colunas[3] = {Margem, 3700, 7200};
    for (int i = 0; i < int(fin.size()); ++i) {
        const bool outro = i == int(fin.size()) - 1;
        e << rotulo(QStringLiteral("lblFin%1").arg(i), colunas[i % 3], 7 + i / 3, outro ? 1300 : 3400,
                    MarcaOpcao(false, fin.at(i)));
    }
    e << campo(n("Text8"), colunas[2] + 1300, 8, Largura - colunas[2] - 1300 - Margem, "fin_outro_desc");

    e << barra(n("Label10"), 9, n("3. EXAMES COMPLEMENTARES SOLICITADOS"));
    for (int i = 0; i < int(exm.size()); ++i) {
        const bool outro = i == int(exm.size()) - 1;
        e << rotulo(QStringLiteral("lblExm%1").arg(i), colunas[i % 3], 10 + i / 3, outro ? 1300 : 3400,
                    MarcaOpcao(false, exm.at(i)));
    }
    e << campo(n("Text9"), colunas[1] + 1300, 13, Largura - colunas[1] - 1300 - Margem, "exm_outro_desc");

    // The justification runs from 4200 to 5050, which leaves 50 before the next section bar.
    e << barra(n("Label11"), 14, u("4. JUSTIFICATIVA CLÍNICA / OBSERVAÇÕES"))
      << ReportElement::field(n("Text10"), QRect(Margem, topo(15), Largura - 2 * Margem, LinhasJustificativa * Passo - 50),
                              n("justificativa"), Corpo);

    e << barra(n("Label12"), 16, u("5. SERVIÇO EXTERNO DE DESTINO (LABORATÓRIO / CLÍNICA CREDENCIADA)"))
      << rotulo(n("Label13"), Margem, 17, 1900, u("Laboratório/Clínica:")) << campo(n("Text11"), 2000, 17, 8595, "lab_nome")
      << rotulo(n("Label14"), Margem, 18, 950, u("Endereço:")) << campo(n("Text12"), 1050, 18, 5750, "lab_endereco")
      << rotulo(n("Label15"), 6900, 18, 950, n("Telefone:")) << campo(n("Text13"), 7850, 18, 2745, "lab_telefone");

    e << barra(n("Label16"), 19, u("6. PRAZO PARA REALIZAÇÃO E DEVOLUÇÃO DO RESULTADO"))
      << rotulo(n("Label17"), Margem, 20, 5000, u("O colaborador deverá comparecer ao serviço indicado até"))
      << campo(n("Text14"), 5100, 20, 1050, "prazo_data_fmt")
      << rotulo(n("Label18"), 6200, 20, 2650, u("e devolver o resultado em até"))
      << campo(n("Text15"), 8850, 20, 500, "prazo_dias")
      << rotulo(n("Label19"), 9350, 20, 1300, u("dia(s) úteis."));

    // Doctor name and CRM are labels, not bound fields, because PreencheGuia takes them from the
    // window and the doctors' table rather than from the referral row.
    e << barra(n("Label20"), 21, u("7. MÉDICO(A) DO TRABALHO SOLICITANTE"))
      << rotulo(n("Label21"), Margem, 22, 1750, u("Nome do médico(a):")) << rotulo(n("lblMedicoNome"), 1850, 22, 5000, QString())
      << rotulo(n("Label22"), 7000, 22, 800, n("CRM/UF:")) << rotulo(n("lblMedicoCRM"), 7800, 22, 2795, QString());

    const int assinatura = topo(23) + 300;
    e << ReportElement::line(n("LineAssMedico"), 500, assinatura, 4200)
      << ReportElement::label(n("Label23"), QRect(500, assinatura + 40, 4200, AlturaTexto), u("Assinatura e carimbo do médico(a)"),
                              Corpo, A::Center)
      << ReportElement::line(n("LineAssFuncionario"), 6000, assinatura, 4200)
      << ReportElement::label(n("Label24"), QRect(6000, assinatura + 40, 4200, AlturaTexto),
                              u("Assinatura do colaborador (ciência)"), Corpo, A::Center);
    return e;
}

} // namespace

// The three filled bands add up to 1040 + 950 + 7950 = 9940 and the vertical margins to 1134, well
// within the 16,838 twips of an A4 page. The side margins are (11906 - 10695) / 2 = 605, the odd
// twip being dropped by the integer division.
ReportDefinition rptEncaminhamento::layout()
{
    auto n = [](const char *s) { return QString::fromLatin1(s); };
    auto u = [](const char *s) { return QString::fromUtf8(s); };
    // The picture and the empty captions are placeholders. loadLogo and fillLetterhead address
    // them in `Section2` by name, so they have to stay in this band.
    const QList<ReportElement> clinica = {
        ReportElement::image(n("Image1"), QRect(0, 40, 2600, 960)).fitted(),
        ReportElement::label(n("lblEmpresa"), QRect(2700, 120, 4000, 520), QString(), Clinica, A::Center),
        ReportElement::label(n("lblCNPJ"), QRect(2700, 660, 4000, 260), QString(), Corpo, A::Center),
        ReportElement::verticalLine(n("LineHeader"), 6800, 60, 920),
        // The address with its city takes two lines when it must.
        ReportElement::label(n("lblEndereco"), QRect(6900, 60, 3795, 440), QString(), Corpo, A::Center),
        ReportElement::label(n("lblTelefones"), QRect(6900, 520, 3795, 250), QString(), Corpo, A::Center),
        ReportElement::label(n("lblEmail"), QRect(6900, 780, 3795, 250), QString(), Corpo, A::Center),
    };
    const QList<ReportElement> titulo = {
        ReportElement::label(n("lblTitulo"), QRect(0, 60, Largura, 330), n("ENCAMINHAMENTO PARA EXAME COMPLEMENTAR EXTERNO"),
                             Titulo, A::Center),
        ReportElement::label(n("lblSubtitulo"), QRect(0, 380, Largura, 250), u("Medicina e Segurança do Trabalho - PCMSO"),
                             Corpo, A::Center),
        ReportElement::label(n("lblNumLbl"), QRect(Margem, 660, 2400, AlturaTexto), u("Nº do encaminhamento:"), Negrito),
        ReportElement::label(n("lblNumero"), QRect(2500, 660, 1600, AlturaTexto), QString(), Negrito),
        ReportElement::label(n("lblDataLbl"), QRect(8000, 660, 600, AlturaTexto), n("Data:"), Negrito),
        ReportElement::label(n("lblDataExame"), QRect(8600, 660, 1995, AlturaTexto), QString(), Negrito),
    };
    // A4 is 11,906 twips wide: the report stands in its middle.
    const int lado = (11906 - Largura) / 2;
    // The clinic header stands above the title: it is the first band printed.
    return ReportDefinition{
        .name = n("rptEncaminhamento"),
        .caption = n("Encaminhamento Externo"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = Largura,
        .margins = ReportMargins{.left = lado, .top = 567, .right = lado, .bottom = 567},
        .font = Corpo,
        .reportHeader = {n("Section2"), 1040, clinica},
        .pageHeader = {n("Section4"), 950, titulo},
        .detail = {n("Section1"), 7950, corpo()},
        .pageFooter = {n("Section3"), 0, {}},
        .reportFooter = {n("Section5"), 0, {}},
    };
}

rptEncaminhamento::rptEncaminhamento() : Report(layout()) {}

// PreencheGuia ignores the result, so a label renamed in layout() but not there simply keeps its
// old caption, with no error.
bool rptEncaminhamento::setText(const QString &label, const QString &text)
{
    return setLabelText({QStringLiteral("Section1"), QStringLiteral("Section2"), QStringLiteral("Section4")}, label, text);
}

QString rptEncaminhamento::text(const QString &label) const
{
    const ReportDefinition &d = definition();
    // Looks through the same three bands as setText and returns the first match. The kind test
    // keeps a bound field, box or image of that name from being taken for a label.
    for (const ReportSection *s : {&d.detail, &d.reportHeader, &d.pageHeader})
        if (const ReportElement *e = s->element(label); e && e->kind == ReportElementKind::Label)
            return e->caption;
    return QString();
}

void rptEncaminhamento::loadLogo(const QString &path)
{
    if (ReportElement *image = element(QStringLiteral("Section2"), QStringLiteral("Image1")))
        image->loadPicture(path);
}

} // namespace talvora

namespace talvora::Encaminhamento {

namespace {

// Owner of the run's single kept guide. It outlives the click that made it because the preview is
// opened without waiting.
std::unique_ptr<rptEncaminhamento> &ultima()
{
    static std::unique_ptr<rptEncaminhamento> report;
    return report;
}

// Goes by the variant's type: a date, or the date part of a date and time, is formatted, and
// anything else, a date held as text included, gives an empty string.
QString dataFmt(const QVariant &valor)
{
    if (valor.typeId() == QMetaType::QDate)
        return BrFormat::date(valor.toDate());
    if (valor.typeId() == QMetaType::QDateTime)
        return BrFormat::date(valor.toDateTime().date());
    return QString();
}

} // namespace

QString MarcaOpcao(bool marcado, const QString &texto)
{
    return (marcado ? QStringLiteral("( X ) ") : QStringLiteral("(   ) ")) + texto;
}

std::shared_ptr<ReportRows> LinhaDaGuia(const QVariant &id)
{
    // Tested before the query: in SQL, `id = NULL` matches no row, so an unsaved referral would
    // otherwise be reported as a missing record.
    if (Values::isNull(id))
        throw AppError::invalidNull();
    QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM Encaminhamento WHERE id = ?"), {id});
    if (!Database::next(q))
        throw RecordsetError::noCurrentRecord();
    const QSqlRecord r = q.record();
    QStringList colunas;
    QVariantList valores;
    QVariant numero, exame, nascimento, prazo;
    // Copies every column in table order and picks out the four values the computed columns need.
    // Names are compared in lower case, so the spelling of a column's capitals does not matter
    // here.
    for (int i = 0; i < r.count(); ++i) {
        const QString nome = r.fieldName(i);
        QVariant valor = Database::readValue(q, i);
        const QString minusculo = nome.toLower();
        // The laboratory's phone is copied from its register as typed there: a mask left empty prints nothing.
        if (minusculo == QStringLiteral("lab_telefone") && !Values::isNull(valor))
            valor = Values::unlessOnlyMask(valor.toString());
        colunas << nome;
        valores << valor;
        if (minusculo == QStringLiteral("id"))
            numero = valor;
        else if (minusculo == QStringLiteral("data_exame"))
            exame = valor;
        else if (minusculo == QStringLiteral("nascimento"))
            nascimento = valor;
        else if (minusculo == QStringLiteral("prazo_data"))
            prazo = valor;
    }
    // The names appended here and the values appended below have to keep the same order, since
    // ReportRows receives them as two parallel lists. The number is the row's `id`: 42 becomes
    // "00042".
    colunas << QStringLiteral("numero_fmt") << QStringLiteral("data_exame_fmt") << QStringLiteral("nascimento_fmt")
            << QStringLiteral("prazo_data_fmt");
    valores << (Values::isNull(numero) ? QString() : BrFormat::formatNumber(numero.toDouble(), QStringLiteral("00000")))
            << dataFmt(exame) << dataFmt(nascimento) << dataFmt(prazo);
    auto linhas = std::make_shared<ReportRows>(colunas);
    linhas->addRow(valores);
    return linhas;
}

// The sources differ: bound fields, number and date come from the stored row, while doctor and
// ticks come from `tela`. Changes not yet saved in the window therefore show in the ticks and the
// doctor but not in the text fields.
void PreencheGuia(rptEncaminhamento &report, const QVariant &id, const TelaEncaminhamento &tela)
{
    // Read first, so that a missing id or row throws before anything in `report` is touched.
    const std::shared_ptr<ReportRows> linha = LinhaDaGuia(id);
    report.setDataSource(linha);
    report.setText(QStringLiteral("lblNumero"), linha->value(0, QStringLiteral("numero_fmt")).toString());
    report.setText(QStringLiteral("lblDataExame"), linha->value(0, QStringLiteral("data_exame_fmt")).toString());

    // Without a clinic row the header stays empty.
    if (const std::optional<ClinicRecord> clinica = firstClinicRecord()) {
        using P = LetterheadPart;
        fillLetterhead(report, QStringLiteral("Section2"),
                       {{QStringLiteral("lblEmpresa"), P::NomeFantasia},
                        {QStringLiteral("lblCNPJ"), P::Cnpj},
                        {QStringLiteral("lblEndereco"), P::EnderecoCidadeUf},
                        {QStringLiteral("lblTelefones"), P::Telefones},
                        {QStringLiteral("lblEmail"), P::Email}},
                       *clinica);
    }

    QString crm;
    bool numerico = false;
    // Both tests below are needed: text that is no number fails the conversion, while a Null of
    // integer type can still convert to 0.
    const int medico = tela.medicoCodigo.toInt(&numerico);
    // Under "CRM/UF:" the number and, when the doctor's state is stored, "/" and the state.
    if (numerico && !Values::isNull(tela.medicoCodigo)) {
        // A code with no row leaves `crm` empty, and the guide then shows the doctor's name
        // without a registration. With both parts stored, 12345 and SP print as "12345/SP".
        QSqlQuery q = Database::run(QStringLiteral("SELECT CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"), {medico});
        if (Database::next(q))
            crm = Values::joinFilled({Values::text(Database::readValue(q, 0)).trimmed(),
                                      Values::text(Database::readValue(q, 1)).trimmed()},
                                     QStringLiteral("/"));
        q.finish();
    }
    report.setText(QStringLiteral("lblMedicoNome"), tela.medicoTexto);
    report.setText(QStringLiteral("lblMedicoCRM"), crm);

    // Every caption is rewritten, ticked or not. The index ties together the tick box, its text
    // and the label name corpo() built, so purpose 2 ticked sets lblFin2 to "( X ) " and its text.
    for (int i = 0; i < QuantasFinalidades; ++i)
        report.setText(QStringLiteral("lblFin%1").arg(i), MarcaOpcao(tela.finalidade.at(i), TextosFinalidade().at(i)));
    for (int i = 0; i < QuantosExames; ++i)
        report.setText(QStringLiteral("lblExm%1").arg(i), MarcaOpcao(tela.complementar.at(i), TextosExames().at(i)));
}

Preview_Crystal *btGerarGuia_Click(bool temLinha, const QVariant &id, const TelaEncaminhamento &tela)
{
    const QString atencao = QStringLiteral("Atenção!");
    // Dropped before any check, so a refused or failed click leaves no earlier guide behind for
    // ultimaGuia.
    ultima().reset();
    if (!temLinha) {
        msgBox(QStringLiteral("Não há encaminhamento selecionado para gerar a guia!"), MsgButtons::Ok,
               MsgIcon::Information, atencao);
        return nullptr;
    }
    // A name of blanks only counts as missing. The test reads the window's text, not the stored
    // row.
    if (tela.campos[FuncionarioNome].trimmed().isEmpty()) {
        msgBox(QStringLiteral("Selecione um funcionário antes de gerar a guia!"), MsgButtons::Ok, MsgIcon::Exclamation,
               atencao);
        return nullptr;
    }
    try {
        auto report = std::make_unique<rptEncaminhamento>();
        // The inner try covers the logo alone: an AppError from reading its path must not reach
        // the outer handler, which would abandon the guide.
        try {
            report->loadLogo(Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios")));
        } catch (const AppError &) {
            // The guide prints without a logo.
        }
        PreencheGuia(*report, id, tela);
        // A null preview is turned into an AppError so that it ends in the same message as the
        // other failures; `report` is then destroyed on the way out.
        Preview_Crystal *preview = Preview_Crystal::showReport(*report);
        if (!preview)
            throw AppError(0, QStringLiteral("A janela de visualização não pôde ser aberta."));
        // Moving the unique_ptr changes the owner, not the object's address, so the report handed
        // to showReport stays alive after this function returns. It is stored only once the
        // preview exists.
        ultima() = std::move(report);
        return preview;
    } catch (const AppError &error) {
        msgBox(QStringLiteral("Não foi possível gerar a guia de encaminhamento!\rCódigo do Erro: %1\rDescrição: %2")
                   .arg(error.number())
                   .arg(error.description()),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Erro ao gerar guia"));
    }
    return nullptr;
}

// The pointer is not owned by the caller and is valid only until the next btGerarGuia_Click, which
// destroys the report at its start.
const rptEncaminhamento *ultimaGuia()
{
    return ultima().get();
}

} // namespace talvora::Encaminhamento
