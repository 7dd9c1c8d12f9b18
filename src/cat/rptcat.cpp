/*
 * Lays out the one-page accident report, fills it from the window's data and the database, and
 * hands it to the preview. A table of rows is expanded into caption and value labels, and the
 * filling then finds those labels by name, so the name strings on both sides must agree. A print
 * request runs in a fixed order: the previous report is dropped, the window's state is checked,
 * the logo is loaded, the labels are filled, one data row is attached and the preview is opened. A
 * report that was shown is kept in a static pointer until the next request.
 */
#include "cat/rptcat.h"

#include "cat/listascat.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"
#include "registries/clinic/letterhead.h"
#include "shell/preview_crystal.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>

namespace talvora {

namespace {

using A = ReportAlignment;

const ReportFont Titulo{.family = QStringLiteral("Arial"), .points = 14, .bold = true};
const ReportFont Numero{.family = QStringLiteral("Arial"), .points = 10};
const ReportFont TituloBloco{.family = QStringLiteral("Arial"), .points = 10, .bold = true};
const ReportFont Narrow10{.family = QStringLiteral("Arial Narrow"), .points = 10};
const ReportFont Narrow975{.family = QStringLiteral("Arial Narrow"), .points = 9.75};
const ReportFont Narrow9{.family = QStringLiteral("Arial Narrow"), .points = 9};
const ReportFont Arial9{.family = QStringLiteral("Arial"), .points = 9};
// Texts longer than their line in the report's font: the narrow face keeps them whole on it.
const ReportFont Narrow825{.family = QStringLiteral("Arial Narrow"), .points = 8.25};

// The right edge is 175 + 10350 = 10525, which is also the report's width in layout(). The
// right-hand and full-width value labels end exactly there, so a change here has to be carried
// into the literal positions in corpo().
constexpr int Esquerda = 175;
constexpr int Largura = 10350;
// Rows in blocos() stand 260 apart, so a height of 230 leaves a gap of 30 between one label and
// the next.
constexpr int AlturaLinha = 230;

// A font left out stays nullopt, and the label then takes the report's own font from layout(),
// Arial 8.25.
ReportElement rotulo(const QString &name, int left, int top, int width, int height, const QString &caption,
                     std::optional<ReportFont> font = std::nullopt, A alignment = A::Left)
{
    return ReportElement::label(name, QRect(left, top, width, height), caption, std::move(font), alignment);
}

// For names written as literals; it converts the name as Latin-1 and forwards to the overload
// above, which also serves the names that corpo() computes.
ReportElement rotulo(const char *name, int left, int top, int width, int height, const QString &caption,
                     std::optional<ReportFont> font = std::nullopt, A alignment = A::Left)
{
    return rotulo(QString::fromLatin1(name), left, top, width, height, caption, std::move(font), alignment);
}

// Where a value stands on its row: the left half, the right half or the full row.
enum class Lugar { L, R, F };

// One row entry of the form. Both pointers refer to string literals, which live as long as the
// program, so the static table can hold them without copying.
struct Linha
{
    // Measured from the top of the body band, not from the block's title.
    int top;
    Lugar lugar;
    const char *legenda;
    // The name of the label that receives the value, not the value itself; PreencheCAT finds the
    // label by this string.
    const char *valor;
};

struct Bloco
{
    int indice;  // of its title label; its captions follow it, every other number
    int top;
    const char *titulo;
    QList<Linha> linhas;
};

// Built once, on the first call, and shared afterwards. A block with n rows uses 1 + 2n numbers,
// one for its title and two for each row. The first block starts at 0 and has 6 rows, so the
// second starts at 0 + 1 + 12 = 13; that one has 9 rows, so the third starts at 13 + 1 + 18 = 32.
// Adding or removing a row shifts the `indice` of the blocks after it, or two labels end up with
// the same name.
const QList<Bloco> &blocos()
{
    using enum Lugar;
    static const QList<Bloco> lista{
        {0, 0, "INFORMACOES DO EMITENTE",
         {{300, L, "Emitente:", "lblCatEmitente"},
          {300, R, "Data Emissao:", "lblCatDataEmissao"},
          {560, L, "Tipo de CAT:", "lblCatTipoCat"},
          {560, R, "Comunicacao Obito:", "lblCatComunicObito"},
          {820, L, "Filiacao:", "lblCatFiliacao"},
          {820, R, "E-mail:", "lblCatEmailEmit"}}},
        {13, 1080, "INFORMACOES DO EMPREGADOR",
         {{1380, F, "Razao Social/Nome:", "lblCatEmpRazaoSocial"},
          {1640, L, "Tipo/Num Doc:", "lblCatEmpDoc"},
          {1640, R, "CNAE:", "lblCatEmpCnae"},
          {1900, L, "CEP:", "lblCatEmpCep"},
          {1900, R, "Telefone:", "lblCatEmpTelefone"},
          {2160, L, "Bairro:", "lblCatEmpBairro"},
          {2160, R, "Estado:", "lblCatEmpEstado"},
          {2420, F, "Endereco:", "lblCatEmpEndereco"},
          {2680, F, "Municipio:", "lblCatEmpMunicipio"}}},
        {32, 2940, "INFORMACOES DO ACIDENTADO",
         {{3240, F, "Nome:", "lblCatAciNome"},
          {3500, F, "Nome da Mae:", "lblCatAciMae"},
          {3760, L, "Data de Nascimento:", "lblCatAciDataNasc"},
          {3760, R, "Sexo:", "lblCatAciSexo"},
          {4020, F, "Grau de Instrucao:", "lblCatAciGrauInstr"},
          {4280, L, "Estado Civil:", "lblCatAciEstadoCivil"},
          {4280, R, "Remuneracao:", "lblCatAciRemuneracao"},
          {4540, L, "CTPS:", "lblCatAciCtps"},
          {4540, R, "Identidade:", "lblCatAciIdentidade"},
          {4800, L, "PIS/PASEP/NIT:", "lblCatAciPis"},
          {4800, R, "CEP:", "lblCatAciCep"},
          {5060, L, "Endereco:", "lblCatAciEndereco"},
          {5060, R, "Bairro:", "lblCatAciBairro"},
          {5320, L, "Estado:", "lblCatAciEstado"},
          {5320, R, "Municipio:", "lblCatAciMunicipio"},
          {5580, L, "Telefone:", "lblCatAciTelefone"},
          {5580, R, "CBO:", "lblCatAciCbo"},
          {5840, L, "Aposentadoria:", "lblCatAciAposentad"},
          {5840, R, "Area:", "lblCatAciArea"}}},
        {71, 6100, "INFORMACOES DO ACIDENTE",
         {{6400, L, "Data do Acidente:", "lblCatDataAcidente"},
          {6400, R, "Hora do Acidente:", "lblCatHoraAcidente"},
          {6660, L, "Horas Trabalhadas:", "lblCatHorasTrab"},
          {6660, R, "Tipo:", "lblCatTipoAcid"},
          {6920, L, "Houve Afastamento?:", "lblCatAfastamento"},
          {6920, R, "Reg. Policial:", "lblCatRegPolicial"},
          {7180, F, "Local do Acidente:", "lblCatLocalAcidente"},
          {7440, F, "Esp. Local:", "lblCatEspLocal"},
          {7700, L, "CNPJ/CGC/CEI da Prestadora:", "lblCatCnpjPrestadora"},
          {7700, R, "UF do Acidente:", "lblCatUfAcidente"},
          {7960, L, "Municipio do Acidente:", "lblCatMunicipioAcid"},
          {7960, R, "Ultimo dia Trab./Dt Obito:", "lblCatUltimoDiaObito"},
          {8220, F, "Parte do Corpo:", "lblCatParteCorpo"},
          {8480, F, "Agente Causador:", "lblCatAgenteCausador"},
          {8740, F, "Sit. Geradora:", "lblCatSitGeradora"},
          {9000, L, "Morte:", "lblCatMorte"},
          {9000, R, "Data Obito:", "lblCatDataObito"}}},
        {108, 10060, "INFORMACOES DO ATESTADO MEDICO",
         {{10360, F, "Unidade:", "lblCatUnidade"},
          {10620, L, "Data Atendimento:", "lblCatDataAtend"},
          {10620, R, "Hora Atendimento:", "lblCatHoraAtend"},
          {10880, L, "Houve Internacao:", "lblCatInternacao"},
          {10880, R, "Sera afastado?:", "lblCatSeraAfastado"},
          {11140, F, "Nat. Lesao:", "lblCatNatLesao"},
          {11400, F, "CID-10:", "lblCatCid10"},
          {11660, F, "Observacoes:", "lblCatObservacoes"},
          {11920, F, "CRM:", "lblCatCrm"}}},
    };
    return lista;
}

// Turns the table into labels and then adds what does not fit its pattern: the two signature lines
// with their texts, the registration line and the two closing notes.
QList<ReportElement> corpo()
{
    QList<ReportElement> e;
    for (const Bloco &bloco : blocos()) {
        e << rotulo(QStringLiteral("LblTitulo%1").arg(bloco.indice), Esquerda, bloco.top, Largura, 260,
                    QString::fromLatin1(bloco.titulo), TituloBloco);
        // The title takes the block's own number, so the first caption takes the next one: block
        // 13 gives LblTitulo13, then Lbl14, Lbl16 and so on.
        int indice = bloco.indice + 1;
        for (const Linha &linha : bloco.linhas) {
            const QString legenda = QStringLiteral("Lbl%1").arg(indice);
            const QString valor = QString::fromLatin1(linha.valor);
            const QString texto = QString::fromLatin1(linha.legenda);
            // The three cases place the value just right of its caption. On the left the caption
            // covers 175 to 2175 and the value 2200 to 4950; on the right they cover 5150 to 7150
            // and 7175 to 10525; on a full row 175 to 2375 and 2425 to 10525. The limit of 24
            // characters on the left picks out the 27 characters of the Prestadora caption, while
            // the next longest there, "Municipio do Acidente:", has 22 and keeps the report's
            // font.
            switch (linha.lugar) {
            case Lugar::L:
                // "CNPJ/CGC/CEI da Prestadora:" is wider than its caption's place in the report's font.
                e << rotulo(legenda, 175, linha.top, 2000, AlturaLinha, texto,
                            texto.size() > 24 ? std::optional<ReportFont>(Narrow825) : std::nullopt)
                  << rotulo(valor, 2200, linha.top, 2750, AlturaLinha, QString());
                break;
            case Lugar::R:
                e << rotulo(legenda, 5150, linha.top, 2000, AlturaLinha, texto)
                  << rotulo(valor, 7175, linha.top, 3350, AlturaLinha, QString());
                break;
            case Lugar::F:
                e << rotulo(legenda, 175, linha.top, 2200, AlturaLinha, texto)
                  << rotulo(valor, 2425, linha.top, 8100, AlturaLinha, QString());
                break;
            }
            // Steps over the number that belongs to the value label, which carries its own name
            // instead of a numbered one.
            indice += 2;
        }
    }
    // The numbers in these names fill the gaps left by the blocks. Block 71 has 17 rows and ends
    // at 71 + 34 = 105, so its signature takes 106 and 107 before block 108. That block has 9 rows
    // and ends at 126, so the second signature takes 127 and 128. The tops are fixed as well and
    // have to move if rows are added above them.
    e << ReportElement::line(QStringLiteral("LinAssin106"), Esquerda, 9760, Largura)
      << rotulo("LblAssin107", Esquerda, 9800, Largura, AlturaLinha, QStringLiteral("Assinatura e carimbo do emitente"),
                std::nullopt, A::Center)
      << ReportElement::line(QStringLiteral("LinAssin127"), Esquerda, 12680, Largura)
      << rotulo("LblAssin128", Esquerda, 12720, Largura, AlturaLinha,
                QStringLiteral("Assinatura (*) e carimbo (legivel) do medico com CRM/UF"), std::nullopt, A::Center)
      << rotulo("lblCatCadastradaEm", Esquerda, 12980, Largura, AlturaLinha, QString())
      << rotulo("Lbl130", Esquerda, 13240, Largura, AlturaLinha,
                QStringLiteral("* A apresentacao do atestado medico original, com as informacoes de identificacao do "
                               "medico assistente, substitui o preenchimento deste campo."),
                Narrow825)
      << rotulo("Lbl131", Esquerda, 13500, Largura, AlturaLinha,
                QStringLiteral("A impressao desta CAT deve ser apresentada juntamente com o(s) documento(s) "
                               "original(is) referente ao segurado, para requerer o beneficio acidentario."),
                Narrow825);
    return e;
}

// The bands that hold labels, in the order body, clinic, title. text() looks through the same
// three in the same order, so a caption is read back from where setText() put it.
const QStringList Secoes{QStringLiteral("Section1"), QStringLiteral("Section2"), QStringLiteral("Section4")};

} // namespace

// Builds a new definition on each call, with blank captions wherever PreencheCAT supplies the
// text. Positions inside a band count from that band's own top.
ReportDefinition rptCAT::layout()
{
    // The number label starts with its prefix alone. PreencheCAT writes prefix and number
    // together, so the two copies of the prefix must stay alike.
    const QList<ReportElement> titulo = {
        rotulo("Label1", Esquerda, 200, Largura, 420, QStringLiteral("COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)"), Titulo,
               A::Center),
        rotulo("lblCatNumero", Esquerda, 750, Largura, 300, QStringLiteral("Numero da CAT: "), Numero),
    };
    // Three columns side by side: the logo from 175 to 3370, the names from 3500 to 7000 and the
    // contact data from 7100 to 10525. The label names are the ones PreencheCAT maps to letterhead
    // parts, and Image1 is the frame loadLogo() looks up.
    const QList<ReportElement> clinica = {
        ReportElement::image(QStringLiteral("Image1"), QRect(Esquerda, 248, 3195, 1245)).fitted(),
        // As on the certificate: two lines that hold a legal name of some sixty letters whole.
        rotulo("lblEmpresa", 3500, 248, 3500, 500, QString(), Narrow975, A::Center),
        rotulo("lblCNPJ", 3500, 780, 3500, 300, QString(), Narrow10, A::Center),
        rotulo("Label4", 3500, 1170, 3500, 300, QString(), Narrow10, A::Center),
        rotulo("lblTelefones", 7100, 319, 3425, 280, QString(), Narrow10, A::Center),
        rotulo("lblEmail", 7100, 638, 3425, 280, QString(), Narrow9, A::Center),
        rotulo("lblEndereco", 7100, 957, 3425, 520, QString(), Arial9, A::Center),
        ReportElement::line(QStringLiteral("Line4"), Esquerda, 1700, Largura),
    };
    // The band heights add up to 1150 + 1850 + 13860 = 16860, and scaleToFit brings that onto one
    // sheet. Both footers have height 0 and no elements, so they add nothing to the sum.
    // Designated initializers must follow the order in which the fields are declared.
    return ReportDefinition{
        .name = QStringLiteral("rptCAT"),
        .caption = QStringLiteral("COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)"),
        .paper = QPageSize::A4,
        .orientation = QPageLayout::Portrait,
        .width = Esquerda + Largura,
        .margins = ReportMargins{.left = 360, .top = 360, .right = 360, .bottom = 360},
        .font = ReportFont{.family = QStringLiteral("Arial"), .points = 8.25},
        // The three bands are a little taller than the sheet: the whole form is drawn slightly smaller.
        .scaleToFit = true,
        .reportHeader = {QStringLiteral("Section4"), 1150, titulo},
        .pageHeader = {QStringLiteral("Section2"), 1850, clinica},
        .detail = {QStringLiteral("Section1"), 13860, corpo()},
        .pageFooter = {QStringLiteral("Section3"), 0, {}},
        .reportFooter = {QStringLiteral("Section5"), 0, {}},
    };
}

rptCAT::rptCAT() : Report(layout()) {}

bool rptCAT::setText(const QString &label, const QString &text)
{
    return setLabelText(Secoes, label, text);
}

// An element that has the name but is not a label, such as Image1 or a ruled line, is passed over
// and the search goes on to the next band.
QString rptCAT::text(const QString &label) const
{
    const ReportDefinition &d = definition();
    for (const ReportSection *s : {&d.detail, &d.pageHeader, &d.reportHeader})
        if (const ReportElement *e = s->element(label); e && e->kind == ReportElementKind::Label)
            return e->caption;
    return QString();
}

// An empty path counts as success, which lets the caller print without a logo through the same
// call.
bool rptCAT::loadLogo(const QString &path, QString *error)
{
    ReportElement *image = element(QStringLiteral("Section2"), QStringLiteral("Image1"));
    if (!image)
        return false;
    // Cleared before anything can fail, so neither an empty path nor an unreadable file leaves an
    // earlier picture in the frame.
    image->picture = QImage();
    if (path.isEmpty())
        return true;
    // The reader is kept as an object, not a one-line load, because it can tell afterwards why the
    // read failed.
    QImageReader reader(path);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    image->picture = loaded;
    return true;
}

} // namespace talvora

namespace talvora::AcidenteTrabalho {

namespace {

const QString Atencao = QStringLiteral("Atencao!");
const QString Erro = QStringLiteral("Erro");

// Owns the last report that was shown. It is returned by reference so that the print can both
// empty it and move a new report into it.
std::unique_ptr<rptCAT> &ultimo()
{
    static std::unique_ptr<rptCAT> report;
    return report;
}

QString simNao(bool marcado)
{
    return marcado ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

// The row of `sql` as column name (lower case) to value; empty when there is no row.
QVariantMap primeiraLinha(const QString &sql, const QVariantList &params)
{
    // Only the first row is fetched. Names are stored in lower case, so a lookup must use lower
    // case too, whatever spelling the SQL or the database gives the column. If two columns share a
    // name, the later one wins.
    QSqlQuery q = Database::run(sql, params);
    QVariantMap linha;
    if (Database::next(q)) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            linha.insert(r.fieldName(i).toLower(), Database::readValue(q, i));
    }
    return linha;
}

// A bound code as the lists give it: its whole number, 0 when there is none or it is no number.
int codigo(const QString &texto)
{
    // Spaces around the number are accepted, so " 12 " gives 12. "12,5", an empty text and a
    // number too large for an int all fail the conversion and give 0.
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

} // namespace

// The parameter `codigo` hides the helper function of that name inside this body; the code is
// compared as text and is not converted to a number.
QString TextoDaLista(const QString &controle, const QString &codigo)
{
    QStringList itens;
    bool conhecida = false;
    // The fixed lists are asked first, and `conhecida` remembers a match even when the list found
    // has no items, so such a list does not fall through to the eSocial tables.
    for (const ListaFixa &lista : ListasFixas())
        if (lista.controle == controle) {
            itens = lista.itens;
            conhecida = true;
        }
    // A table is loaded only once its `controle` matches. If nothing matches at all, the item list
    // stays empty for the search below.
    if (!conhecida)
        for (const TabelaESocial &tabela : TabelasESocial)
            if (QString::fromLatin1(tabela.controle) == controle) {
                itens = LeTabelaESocial(tabela);
                break;
            }
    // A negative index means that no item has the code, and it must be caught before at() is
    // reached, since at() requires a valid index.
    const int i = SelecionaComboPorCodigo(itens, codigo);
    return i < 0 ? QString() : itens.at(i);
}

// Works in blocks: clinic, number, emission, employer, worker, accident, certificate. `set`
// ignores the result of setText(), so a label name that does not exist raises no error and simply
// prints nothing. When a step run by `tenta` throws an AppError, the labels it has already set
// keep their new text and the later steps still run.
void PreencheCAT(rptCAT &report, const QVariant &id, const TelaCAT &tela, const QDateTime &agora)
{
    auto set = [&report](const char *label, const QString &text) { report.setText(QString::fromLatin1(label), text); };
    // Each value on its own: one that cannot be read leaves its label as the layout has it.
    auto tenta = [](const std::function<void()> &passo) {
        try {
            passo();
        } catch (const AppError &) {
        }
    };

    // Kept outside the step because it is used twice, for the letterhead and for the issuer's
    // e-mail in the body.
    std::optional<ClinicRecord> clinica;
    tenta([&] { clinica = firstClinicRecord(); });
    if (clinica) {
        using P = LetterheadPart;
        fillLetterhead(report, QStringLiteral("Section2"),
                       {{QStringLiteral("lblEmpresa"), P::RazaoSocial},
                        {QStringLiteral("lblCNPJ"), P::Cnpj},
                        {QStringLiteral("Label4"), P::NomeFantasia},
                        {QStringLiteral("lblTelefones"), P::Telefones},
                        {QStringLiteral("lblEmail"), P::Email},
                        {QStringLiteral("lblEndereco"), P::EnderecoCidadeUf}},
                       *clinica);
    }

    // A null id leaves the bare prefix that the layout put there.
    if (!Values::isNull(id))
        set("lblCatNumero", QStringLiteral("Numero da CAT: ") + BrFormat::formatNumber(id.toDouble(), QStringLiteral("000000")));

    set("lblCatEmitente", TextoDaLista(QStringLiteral("cboIniciativa"), tela.iniciativa));
    set("lblCatDataEmissao", BrFormat::date(agora.date()));
    set("lblCatTipoCat", TextoDaLista(QStringLiteral("cboTpCat"), tela.tpCat));
    // A masked box left empty shows only its mask, which the form prints as nothing.
    const auto m = [](const QString &masked) { return Values::unlessOnlyMask(masked); };
    set("lblCatComunicObito", tela.obito ? QStringLiteral("SIM - ") + m(tela.dtObito) : QStringLiteral("NAO"));
    set("lblCatFiliacao", QString());
    if (clinica)
        set("lblCatEmailEmit", clinica->email);

    // Used by both lookups below: it selects the employer and also limits the search for the
    // worker.
    const int empresa = codigo(tela.empresa);
    tenta([&] {
        const QVariantMap c = primeiraLinha(QStringLiteral("SELECT Razao_Social, CGC_CPF, Cep, Telefone, Bairro, UF, "
                                                           "Endereco, cidade FROM Cadastro WHERE Codigo = ?"),
                                            {empresa});
        // With no row the step ends before the first label is touched, so the block stays blank on
        // a new report instead of showing "CNPJ: " with nothing behind it.
        if (c.isEmpty())
            return;
        auto v = [&c](const char *coluna) { return Values::text(c.value(QString::fromLatin1(coluna).toLower())); };
        set("lblCatEmpRazaoSocial", v("Razao_Social"));
        set("lblCatEmpDoc", QStringLiteral("CNPJ: ") + v("CGC_CPF"));
        set("lblCatEmpCnae", QString());
        set("lblCatEmpCep", m(v("Cep")));
        set("lblCatEmpTelefone", m(v("Telefone")));
        set("lblCatEmpBairro", v("Bairro"));
        set("lblCatEmpEstado", v("UF"));
        set("lblCatEmpEndereco", v("Endereco"));
        set("lblCatEmpMunicipio", v("cidade"));
    });

    // The worker must match by code and by employer together. A code that exists only under
    // another employer finds no row and leaves the whole block as it was.
    tenta([&] {
        const QVariantMap f = primeiraLinha(
            QStringLiteral("SELECT nome, Mae, data_nasc, Valor_Salario, vr_sal_fx, Ctps_Numero, Ctps_Serie, Ctps_Uf, rg, Pis_Pasep, "
                           "Cep, Endereco, Bairro, UF, cidade, Telefone, Celular, Cargo FROM Cadastro_Funcionario "
                           "WHERE Cod_Func = ? AND Empresa = ?"),
            {codigo(tela.funcionario), empresa});
        if (f.isEmpty())
            return;
        auto v = [&f](const char *coluna) { return Values::text(f.value(QString::fromLatin1(coluna).toLower())); };
        set("lblCatAciNome", v("nome"));
        set("lblCatAciMae", v("Mae"));
        // The column may arrive as a date or as a date with time, and the time is dropped. A value
        // of another type, text included, prints as nothing.
        const QVariant nascimento = f.value(QStringLiteral("data_nasc"));
        set("lblCatAciDataNasc", nascimento.typeId() == QMetaType::QDate ? BrFormat::date(nascimento.toDate())
                                 : nascimento.typeId() == QMetaType::QDateTime ? BrFormat::date(nascimento.toDateTime().date())
                                                                              : QString());
        set("lblCatAciSexo", QString());
        set("lblCatAciGrauInstr", QString());
        set("lblCatAciEstadoCivil", QString());
        // The employee window keeps the salary in vr_sal_fx; a Valor_Salario that an older database holds
        // still comes first.
        const auto vazio = [](const QVariant &valor) {
            return Values::isNull(valor) || (!Values::isNumber(valor) && valor.toString().trimmed().isEmpty());
        };
        // Null and blank text both count as empty and lead to the second column. A numeric 0 does
        // not, so a stored salary of 0 is printed and vr_sal_fx is not consulted.
        QVariant salario = f.value(QStringLiteral("valor_salario"));
        if (vazio(salario))
            salario = f.value(QStringLiteral("vr_sal_fx"));
        // If both columns are empty the amount printed is zero. Text goes through parseAmount, and
        // text that it cannot read leaves the label untouched.
        if (vazio(salario) || Values::isNumber(salario)) {
            set("lblCatAciRemuneracao", BrFormat::amount(vazio(salario) ? 0.0 : salario.toDouble()));
        } else if (const std::optional<double> valor = BrFormat::parseAmount(salario.toString())) {
            set("lblCatAciRemuneracao", BrFormat::amount(*valor));
        }
        // Only the parts that were given, with the marks between them: nothing at all for an empty CTPS.
        set("lblCatAciCtps", Values::joinFilled({Values::joinFilled({v("Ctps_Numero"), v("Ctps_Serie")}, QStringLiteral("/")),
                                                 v("Ctps_Uf")},
                                                QStringLiteral("-")));
        set("lblCatAciIdentidade", v("rg"));
        set("lblCatAciPis", v("Pis_Pasep"));
        set("lblCatAciCep", m(v("Cep")));
        set("lblCatAciEndereco", v("Endereco"));
        set("lblCatAciBairro", v("Bairro"));
        set("lblCatAciEstado", v("UF"));
        set("lblCatAciMunicipio", v("cidade"));
        set("lblCatAciTelefone", Values::joinFilled({v("Telefone"), v("Celular")}, QStringLiteral(" / ")));
        set("lblCatAciCbo", v("Cargo"));
        set("lblCatAciAposentad", QString());
        set("lblCatAciArea", QString());
    });

    set("lblCatDataAcidente", m(tela.dtAcid));
    set("lblCatHoraAcidente", m(tela.hrAcid));
    set("lblCatHorasTrab", m(tela.hrsTrabAntes));
    set("lblCatTipoAcid", TextoDaLista(QStringLiteral("cboTpAcid"), tela.tpAcid));
    set("lblCatAfastamento", simNao(tela.afast));
    set("lblCatRegPolicial", simNao(tela.policia));
    set("lblCatLocalAcidente", tela.dscLocal);
    set("lblCatEspLocal", TextoDaLista(QStringLiteral("cboTpLocal"), tela.tpLocal));
    set("lblCatCnpjPrestadora", tela.cnpjLocal);
    set("lblCatUfAcidente", tela.ufLocal);
    set("lblCatMunicipioAcid", tela.codMunic);
    set("lblCatUltimoDiaObito", m(tela.dtObito));
    set("lblCatParteCorpo", TextoDaLista(QStringLiteral("cboParteAting"), tela.parteAting) + QStringLiteral("  ")
                                + TextoDaLista(QStringLiteral("cboLateralidade"), tela.lateralidade));
    set("lblCatAgenteCausador", TextoDaLista(QStringLiteral("cboAgenteCausador"), tela.agenteCausador));
    set("lblCatSitGeradora", TextoDaLista(QStringLiteral("cboSitGeradora"), tela.sitGeradora));
    set("lblCatMorte", simNao(tela.obito));
    set("lblCatDataObito", m(tela.dtObito));

    set("lblCatUnidade", QStringLiteral("CNES: ") + tela.codCnes);
    set("lblCatDataAtend", m(tela.dtAtendimento));
    set("lblCatHoraAtend", m(tela.hrAtendimento));
    set("lblCatInternacao", simNao(tela.internacao));
    set("lblCatSeraAfastado", simNao(tela.afast));
    set("lblCatNatLesao", tela.dscCompLesao.trimmed().isEmpty() ? tela.dscLesao
                                                                 : tela.dscLesao + QStringLiteral(" - ") + tela.dscCompLesao);
    set("lblCatCid10", tela.codCid);
    set("lblCatObservacoes", tela.obsAtestado);
    set("lblCatCrm", Values::joinFilled({TextoDaLista(QStringLiteral("cboIdeOC"), tela.ideOC),
                                         Values::joinFilled({tela.nrOc, tela.ufOc}, QStringLiteral("/"))},
                                        QStringLiteral(" ")));
    set("lblCatCadastradaEm", QStringLiteral("Cadastrada em: ") + BrFormat::formatDate(agora, QStringLiteral("dd/MM/yyyy HH:mm")));
}

// The messages follow the order of the checks: a window without a row gets the "no record" message
// even while an addition is open.
Preview_Crystal *cmdImprimirCAT_Click(FormularioCadastro::Modo modo, bool temLinha, const QVariant &id,
                                      const TelaCAT &tela)
{
    // Done before the first check, so that every early return below leaves ultimoCAT() null and
    // not pointing at an earlier print.
    ultimo().reset();
    if (!temLinha) {
        msgBox(QStringLiteral("Nao ha registro para imprimir."), MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        return nullptr;
    }
    // Printing needs the saved row, which is read again by id further down; values still being
    // edited could differ from it.
    if (modo != FormularioCadastro::Modo::ModoConsulta) {
        msgBox(QStringLiteral("Salve o acidente antes de imprimir!"), MsgButtons::Ok, MsgIcon::Information, Atencao);
        return nullptr;
    }

    QString logo;
    try {
        logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
    } catch (const AppError &) {
        // Without the settings row the CAT prints without a logo.
    }
    // An empty setting means that no logo was chosen and brings no warning. Only a path that is
    // set but leads to no file does.
    if (!logo.isEmpty() && !QFileInfo::exists(logo)) {
        msgBox(QStringLiteral("O arquivo da logomarca nao foi encontrado!\rVerifique no menu Utilitarios - Configuracao "
                              "se o local da logomarca esta correto.\r\rA CAT sera impressa sem a logomarca."),
               MsgButtons::Ok, MsgIcon::Exclamation, Atencao);
        // With the path emptied, loadLogo() succeeds and leaves the frame blank, so the print goes
        // on as the message says.
        logo.clear();
    }

    const QString falhaMontagem = QStringLiteral("Erro ao montar o relatorio da CAT:\r");
    // Held locally until the preview is open; a return before that destroys the half-built report.
    auto report = std::make_unique<rptCAT>();
    QString erroLogo;
    // Unlike a missing file, a file that exists but cannot be read as a picture stops the print.
    if (!report->loadLogo(logo, &erroLogo)) {
        msgBox(falhaMontagem + erroLogo, MsgButtons::Ok, MsgIcon::Critical, Erro);
        return nullptr;
    }
    // The clock is read once, so the emission date and the "Cadastrada em" moment cannot fall on
    // different days when the print runs across midnight.
    PreencheCAT(*report, id, tela, Clock::now());

    // The accident's own row, read again: it only makes the body print once, and tells a CAT deleted at
    // another workstation since the window read it.
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT * FROM Acidente_Trabalho WHERE id = ?"), {id});
        if (!Database::next(q)) {
            msgBox(QStringLiteral("Nao foi possivel preparar os dados para impressao (a conexao com o banco nao abriu "
                                  "corretamente)."),
                   MsgButtons::Ok, MsgIcon::Critical, Erro);
            return nullptr;
        }
        const QSqlRecord r = q.record();
        QStringList colunas;
        QVariantList valores;
        // Names and values are gathered in the same pass, so the n-th value belongs to the n-th
        // column of the row added below.
        for (int i = 0; i < r.count(); ++i) {
            colunas << r.fieldName(i);
            valores << Database::readValue(q, i);
        }
        // Exactly one row is added: the body is printed for each row, and a second one would
        // repeat the whole form.
        auto linhas = std::make_shared<ReportRows>(colunas);
        linhas->addRow(valores);
        report->setDataSource(linhas);
    } catch (const AppError &error) {
        msgBox(falhaMontagem + error.description(), MsgButtons::Ok, MsgIcon::Critical, Erro);
        return nullptr;
    }

    // The preview receives the report by reference while this function still owns it, so the
    // object has to outlive the call.
    Preview_Crystal *preview = Preview_Crystal::showReport(*report);
    if (!preview) {
        msgBox(falhaMontagem + QStringLiteral("a janela de visualização não pôde ser aberta."), MsgButtons::Ok,
               MsgIcon::Critical, Erro);
        return nullptr;
    }
    // Moving the unique_ptr passes on the ownership but leaves the report at the same address, so
    // references to it taken during showReport() stay valid.
    ultimo() = std::move(report);
    return preview;
}

// The pointer is borrowed. The next print request destroys the report behind it, even if that
// request is refused, so callers should not hold on to it.
const rptCAT *ultimoCAT()
{
    return ultimo().get();
}

} // namespace talvora::AcidenteTrabalho
