/*
 * Holds the format rules for the elements of five eSocial events and checks single texts and whole
 * documents against them. regras() fills the table through Tabela, one block for each event;
 * RegrasElementos builds it at the first call and hands out the same list from then on. RegraDe
 * finds a rule by event and path, and LimiteDe and ItemSeExcede take their maximum from it.
 * ValoresRecusados walks a finished XML, tests the leaf values below the event with ValorAceito
 * and joins the messages of those refused. Lengths count Unicode code points, not UTF-16 units.
 */
#include "esocial/limitesesocial.h"

#include "esocial/modesocial.h"
#include "foundation/unidadesfederativas.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace talvora::modESocial {

namespace {

// The patterns of the schemas' types, as they are written there.
const QString NaoBranco = QStringLiteral(".*[^\\s].*");           // TS_nome, TS_codigo_esocial, TS_verProc, ...
// The first character must not be blank; the class after it also takes line feeds, which the dot
// in NaoBranco does not match.
const QString TextoLivre = QStringLiteral("[^\\s]{1}[\\S\\s]*");  // TS_texto_*
// Four digits with no colon: 2359 passes, 2400 and 1260 do not.
const QString Hora = QStringLiteral("(([0-1][0-9]|2[0-3])[0-5][0-9])");
// A 1, a point, one digit, a point and 19 digits make 23 characters, the length the receipt rules
// pass to formato().
const QString Recibo = QStringLiteral("[1]{1}\\.\\d{1}\\.\\d{19}");
const QString Cpf = QStringLiteral("\\d{11}");
const QString Codigo9 = QStringLiteral("\\d{9}");

QStringList valores(std::initializer_list<const char *> lista)
{
    QStringList out;
    for (const char *v : lista)
        out << QString::fromLatin1(v);
    return out;
}

const QStringList SimNao = valores({"S", "N"});

// Adds the rules of one event to a list it only refers to, so that list must outlive it. The
// methods differ in which checks they fill in: a minimum of 0, a negative maximum, a null pattern
// or an empty list of values switches that check off, and an empty `item` means the rule has no
// message of its own.
class Tabela
{
public:
    explicit Tabela(QList<RegraElemento> &regras, const char *evento) : m_regras(regras), m_evento(QString::fromLatin1(evento)) {}

    // A free text, line breaks kept inside.
    void texto(const char *caminho, int maximo)
    {
        add(caminho, TipoTexto::Texto, 1, maximo, TextoLivre, {}, QString());
    }
    // A one-line text with something besides blanks in it.
    void linha(const char *caminho, int minimo, int maximo, const QString &padrao = NaoBranco,
               TipoTexto tipo = TipoTexto::Codigo, const QString &item = QString())
    {
        // A caller that passes a null pattern leaves only the length to be checked, as the rule
        // for codCID does.
        add(caminho, tipo, minimo, maximo, padrao, {}, item);
    }
    // A person's name: two characters at least.
    void nome(const char *caminho, const QString &item)
    {
        add(caminho, TipoTexto::Nome, 2, 70, NaoBranco, {}, item);
    }
    // A value of a fixed form; `tamanho` when the type also fixes its length.
    void formato(const char *caminho, const QString &padrao, const QString &item, int tamanho = 0)
    {
        // With `tamanho` 14 the minimum and the maximum are both 14; with 0 the pattern alone
        // decides, and LimiteDe has no maximum to give for that path.
        add(caminho, TipoTexto::Codigo, tamanho, tamanho > 0 ? tamanho : -1, padrao, {}, item);
    }
    // One of the values the type lists.
    void lista(const char *caminho, const QStringList &lista, const QString &item = QString())
    {
        add(caminho, TipoTexto::Codigo, 0, -1, QString(), lista, item);
    }
    // A state among the 27.
    void uf(const char *caminho, const QString &item) { lista(caminho, UnidadesFederativas::Siglas(), item); }
    // A value whose type restricts nothing the program checks (a date the program writes itself).
    void livre(const char *caminho) { add(caminho, TipoTexto::Codigo, 0, -1, QString(), {}, QString()); }

    // ideEvento and ideEmpregador, as every event's frame writes them; the receipt of the event rectified
    // only where the event takes a rectification from its row (`itemRecibo` not empty).
    void moldura(bool indRetif, const QStringList &procEmi, const QString &itemInscricao,
                 const QString &itemRetif = QString(), const QString &itemRecibo = QString())
    {
        if (indRetif)
            lista("ideEvento/indRetif", valores({"1", "2"}), itemRetif);
        // Without this rule a document that carries nrRecibo has it reported as an element without
        // a rule under Alcance::Tudo.
        if (!itemRecibo.isEmpty())
            formato("ideEvento/nrRecibo", Recibo, itemRecibo, 23);
        // No message is given for these, so they are tested only under Alcance::Tudo, with the
        // general wording.
        lista("ideEvento/tpAmb", valores({"1", "2", "7", "8", "9"}));
        lista("ideEvento/procEmi", procEmi);
        linha("ideEvento/verProc", 1, 20, NaoBranco, TipoTexto::Versao);
        lista("ideEmpregador/tpInsc", valores({"1", "2"}));
        // Eight characters, eleven digits, or fourteen characters of which the last two are
        // digits; the length varies, so none is fixed.
        formato("ideEmpregador/nrInsc", QStringLiteral("[A-Z0-9]{8}|\\d{11}|[A-Z0-9]{12}\\d{2}"), itemInscricao);
    }

private:
    void add(const char *caminho, TipoTexto tipo, int minimo, int maximo, const QString &padrao,
             const QStringList &lista, const QString &item)
    {
        // The braces fill RegraElemento by position, so a change in the order of its fields has to
        // be followed here.
        m_regras.append({m_evento, QString::fromLatin1(caminho), tipo, minimo, maximo, padrao, lista, item});
    }

    QList<RegraElemento> &m_regras;
    QString m_evento;
};

// Paths begin below the event's element and are compared whole and case-sensitively. An element
// added to an event needs its rule here too, even one that restricts nothing.
QList<RegraElemento> regras()
{
    QList<RegraElemento> r;

    // S-2220. The exam type, the result of the certificate, the procedure's code and the dates are the
    // program's own or checked by the validator; the council numbers are their digits, checked there too.
    {
        Tabela t(r, "evtMonit");
        t.moldura(true, valores({"1", "2", "3", "4", "22"}), QStringLiteral("CNPJ/CPF da empresa inválido: %1;"));
        t.formato("ideVinculo/cpfTrab", Cpf, QStringLiteral("CPF do funcionário inválido: %1;"));
        t.linha("ideVinculo/matricula", 1, 30, QString());
        t.formato("ideVinculo/codCateg", QStringLiteral("\\d{3}"),
                  QStringLiteral("Categoria eSocial (Tabela 1) do funcionário inválida: %1;"));
        t.lista("exMedOcup/tpExameOcup", valores({"0", "1", "2", "3", "4", "9"}));
        // The rule checks nothing, but it has to exist: it is what makes the element known to
        // ValoresRecusados.
        t.livre("exMedOcup/aso/dtAso");
        t.lista("exMedOcup/aso/resAso", valores({"1", "2"}));
        t.livre("exMedOcup/aso/exame/dtExm");
        t.formato("exMedOcup/aso/exame/procRealizado", QStringLiteral("\\d{4}"), QString());
        t.texto("exMedOcup/aso/exame/obsProc", 999);
        t.lista("exMedOcup/aso/exame/indResult", valores({"1", "2", "3", "4"}),
                QStringLiteral("Resultado de exame do ASO inválido: %1;"));
        t.nome("exMedOcup/aso/medico/nmMed", QStringLiteral("Nome do médico com menos de 2 caracteres: %1;"));
        t.linha("exMedOcup/aso/medico/nrCRM", 1, 10);
        t.uf("exMedOcup/aso/medico/ufCRM", QStringLiteral("UF do CRM do médico inválida: %1;"));
        t.formato("exMedOcup/respMonit/cpfResp", Cpf, QStringLiteral("CPF do médico coordenador da empresa inválido: %1;"));
        t.nome("exMedOcup/respMonit/nmResp",
               QStringLiteral("Nome do médico coordenador da empresa com menos de 2 caracteres: %1;"));
        t.linha("exMedOcup/respMonit/nrCRM", 1, 10);
        t.uf("exMedOcup/respMonit/ufCRM", QStringLiteral("UF do CRM do médico coordenador da empresa inválida: %1;"));
    }

    // S-2221. The laboratory's CNPJ and the exam's code are checked by the validator.
    {
        Tabela t(r, "evtToxic");
        t.moldura(true, valores({"1", "3"}), QStringLiteral("CNPJ/CPF da empresa inválido: %1;"));
        t.formato("ideVinculo/cpfTrab", Cpf, QStringLiteral("CPF do funcionário inválido: %1;"));
        t.linha("ideVinculo/matricula", 1, 30, QString());
        t.livre("toxicologico/dtExame");
        t.formato("toxicologico/cnpjLab", QStringLiteral("[A-Z0-9]{12}\\d{2}"), QString(), 14);
        t.formato("toxicologico/codSeqExame", QStringLiteral("[a-zA-z]{2}\\d{9}"), QString(), 11);
        t.nome("toxicologico/nmMed", QStringLiteral("Nome do médico responsável com menos de 2 caracteres: %1;"));
        t.linha("toxicologico/nrCRM", 1, 10);
        t.uf("toxicologico/ufCRM", QStringLiteral("UF do CRM do médico responsável inválida: %1;"));
    }

    // S-2190, worded as its other items are.
    {
        Tabela t(r, "evtAdmPrelim");
        t.moldura(true, valores({"1", "2", "3", "4", "9", "22"}), QStringLiteral("CNPJ/CPF da empresa invalido: %1;"));
        t.formato("infoRegPrelim/cpfTrab", Cpf, QStringLiteral("CPF invalido: %1;"));
        t.livre("infoRegPrelim/dtNascto");
        t.livre("infoRegPrelim/dtAdm");
        // The default pattern stays on here, so a matricula of blanks alone is refused; in the
        // other events that have one, only its length is checked.
        t.linha("infoRegPrelim/matricula", 1, 30);
        t.formato("infoRegPrelim/codCateg", QStringLiteral("\\d{3}"), QStringLiteral("Categoria eSocial invalida: %1;"));
        t.formato("infoRegPrelim/infoRegCTPS/CBOCargo", QStringLiteral("\\d{6}"),
                  QStringLiteral("CBO do cargo invalido: %1;"));
        // An amount the program writes itself, with two decimals.
        t.livre("infoRegPrelim/infoRegCTPS/vrSalFx");
        t.lista("infoRegPrelim/infoRegCTPS/undSalFixo", valores({"1", "2", "3", "4", "5", "6", "7"}),
                QStringLiteral("Unidade do salario fixo invalida: %1;"));
        t.lista("infoRegPrelim/infoRegCTPS/tpContr", valores({"1", "2", "3"}),
                QStringLiteral("Tipo de contrato invalido: %1;"));
        t.livre("infoRegPrelim/infoRegCTPS/dtTerm");
    }

    // S-1000: the flags are the program's own.
    {
        Tabela t(r, "evtInfoEmpregador");
        t.moldura(false, valores({"1", "2", "3", "4", "8", "9", "22"}), QStringLiteral("CNPJ/CPF da empresa invalido: %1;"));
        // Years 1960 to 1999 or 2000 to 2999, a hyphen and a month from 01 to 12: "2024-07"
        // passes, "2024-13" and "1959-12" do not.
        t.formato("infoEmpregador/inclusao/idePeriodo/iniValid",
                  QStringLiteral("([2]\\d{3}|19[6-9]\\d)-(1[0-2]|0[1-9])"), QString(), 7);
        t.formato("infoEmpregador/inclusao/infoCadastro/classTrib", QStringLiteral("\\d{2}"),
                  QStringLiteral("Classificacao tributaria da empresa invalida: %1;"));
        t.lista("infoEmpregador/inclusao/infoCadastro/indCoop", valores({"0", "1", "2", "3"}));
        t.lista("infoEmpregador/inclusao/infoCadastro/indConstr", valores({"0", "1"}));
        t.lista("infoEmpregador/inclusao/infoCadastro/indDesFolha", valores({"0", "1", "2"}));
        t.lista("infoEmpregador/inclusao/infoCadastro/indOptRegEletron", valores({"0", "1"}));
    }

    // S-2210.
    {
        Tabela t(r, "evtCAT");
        // The one event here that passes a receipt message, and so the one with a rule for
        // ideEvento/nrRecibo.
        t.moldura(true, valores({"1", "2", "3", "4", "22"}), QStringLiteral("CNPJ/CPF da empresa inválido: %1;"),
                  QStringLiteral("Indicativo de retificação inválido: %1;"),
                  QStringLiteral("Recibo da CAT a retificar inválido: %1;"));
        t.formato("ideVinculo/cpfTrab", Cpf, QStringLiteral("CPF do funcionário inválido: %1;"));
        t.linha("ideVinculo/matricula", 1, 30, QString());
        t.livre("cat/dtAcid");
        t.lista("cat/tpAcid", valores({"1", "2", "3"}), QStringLiteral("Tipo do acidente inválido: %1;"));
        t.formato("cat/hrAcid", Hora, QStringLiteral("Hora do acidente inválida: %1;"), 4);
        // A duration, not a time of day: the hours run to 99, so 3000 passes here though Hora
        // would refuse it.
        t.formato("cat/hrsTrabAntesAcid", QStringLiteral("([0-9][0-9][0-5][0-9])"),
                  QStringLiteral("Horas trabalhadas antes do acidente inválidas: %1;"), 4);
        t.lista("cat/tpCat", valores({"1", "2", "3"}), QStringLiteral("Tipo da CAT inválido: %1;"));
        t.lista("cat/indCatObito", SimNao);
        t.livre("cat/dtObito");
        t.lista("cat/indComunPolicia", SimNao);
        t.formato("cat/codSitGeradora", Codigo9, QStringLiteral("Situação geradora inválida: %1;"));
        t.lista("cat/iniciatCAT", valores({"1", "2", "3"}), QStringLiteral("Iniciativa da comunicação da CAT inválida: %1;"));
        t.texto("cat/obsCAT", 999);
        t.lista("cat/localAcidente/tpLocal", valores({"1", "2", "3", "4", "5", "6", "9"}),
                QStringLiteral("Tipo do local do acidente inválido: %1;"));
        t.texto("cat/localAcidente/dscLocal", 255);
        t.texto("cat/localAcidente/dscLograd", 100);
        t.linha("cat/localAcidente/nrLograd", 1, 10);
        t.formato("cat/localAcidente/codMunic", QStringLiteral("\\d{7}"),
                  QStringLiteral("Município do local do acidente inválido: %1;"));
        t.uf("cat/localAcidente/uf", QStringLiteral("UF do local do acidente inválida: %1;"));
        // The schema fixes three characters; the country codes of the eSocial table are three digits.
        t.formato("cat/localAcidente/pais", QStringLiteral("\\d{3}"), QStringLiteral("País do local do acidente inválido: %1;"), 3);
        t.linha("cat/localAcidente/codPostal", 4, 12, NaoBranco, TipoTexto::Codigo,
                QStringLiteral("Código postal do local do acidente inválido: %1;"));
        t.lista("cat/localAcidente/ideLocalAcid/tpInsc", valores({"1", "3", "4"}));
        // Twelve digits or fourteen characters, so the length is left to the pattern instead of
        // `tamanho`.
        t.formato("cat/localAcidente/ideLocalAcid/nrInsc", QStringLiteral("\\d{12}|[A-Z0-9]{12}\\d{2}"),
                  QStringLiteral("CNPJ do local do acidente inválido: %1;"));
        t.formato("cat/parteAtingida/codParteAting", Codigo9, QStringLiteral("Parte do corpo atingida inválida: %1;"));
        t.lista("cat/parteAtingida/lateralidade", valores({"0", "1", "2", "3"}), QStringLiteral("Lateralidade inválida: %1;"));
        t.formato("cat/agenteCausador/codAgntCausador", Codigo9, QStringLiteral("Agente causador inválido: %1;"));
        t.livre("cat/atestado/dtAtendimento");
        t.formato("cat/atestado/hrAtendimento", Hora, QStringLiteral("Hora do atendimento inválida: %1;"), 4);
        t.lista("cat/atestado/indInternacao", SimNao);
        // One to four digits: "0" and "9999" pass, an empty value does not.
        t.formato("cat/atestado/durTrat", QStringLiteral("\\d{1,4}"), QStringLiteral("Duração do tratamento inválida: %1;"));
        t.lista("cat/atestado/indAfast", SimNao);
        t.formato("cat/atestado/dscLesao", Codigo9, QStringLiteral("Natureza da lesão inválida: %1;"));
        t.texto("cat/atestado/dscCompLesao", 200);
        t.texto("cat/atestado/diagProvavel", 100);
        // Only the length counts, three or four characters; the pattern is null.
        t.linha("cat/atestado/codCID", 3, 4, QString(), TipoTexto::Codigo, QStringLiteral("Código CID inválido: %1;"));
        t.texto("cat/atestado/observacao", 255);
        t.nome("cat/atestado/emitente/nmEmit",
               QStringLiteral("Nome de quem emitiu o atestado com menos de 2 caracteres: %1;"));
        t.lista("cat/atestado/emitente/ideOC", valores({"1", "2", "3"}),
                QStringLiteral("Órgão de classe do emitente do atestado inválido: %1;"));
        t.linha("cat/atestado/emitente/nrOC", 1, 14);
        t.uf("cat/atestado/emitente/ufOC", QStringLiteral("UF do órgão de classe do emitente inválida: %1;"));
        t.formato("cat/catOrigem/nrRecCatOrig", Recibo, QStringLiteral("Recibo da CAT anterior inválido: %1;"), 23);
    }
    return r;
}

} // namespace

const QList<RegraElemento> &RegrasElementos()
{
    // Built once, even if several threads arrive together, and not changed afterwards, so the
    // pointers RegraDe returns stay valid. It copies constants such as SimNao, which are filled at
    // program start, so no other static initialiser may call this.
    static const QList<RegraElemento> tabela = regras();
    return tabela;
}

// Searches from the start and returns the first match, or null when the table has none. The
// pointer leads into the shared table and must not be deleted.
const RegraElemento *RegraDe(const QString &evento, const QString &caminho)
{
    for (const RegraElemento &regra : RegrasElementos())
        if (regra.evento == evento && regra.caminho == caminho)
            return &regra;
    return nullptr;
}

// The maximum length for an element: "evtCAT" with "cat/obsCAT" gives 999. The path must have a
// rule with a positive maximum; a debug build stops at the assertion otherwise, and a release
// build returns 0.
int LimiteDe(const QString &evento, const QString &caminho)
{
    const RegraElemento *regra = RegraDe(evento, caminho);
    Q_ASSERT_X(regra && regra->maximo > 0, "LimiteDe", qPrintable(evento + QLatin1Char('/') + caminho));
    return regra ? qMax(regra->maximo, 0) : 0;
}

QString LidoNoEvento(const QString &texto)
{
    // Read back through an XML reader, so that what counts is what the service's parser sees.
    QXmlStreamReader reader(QStringLiteral("<v>") + EscapaXML(texto) + QStringLiteral("</v>"));
    // readElementText() works only from a start element, so the reader is first moved onto <v>.
    reader.readNextStartElement();
    return reader.readElementText();
}

// Counts what a parser gets back: an ampersand is one character however it is escaped, and a
// character outside the basic plane is one too, though QString holds it as two units.
qsizetype ComprimentoNoEvento(const QString &texto)
{
    return LidoNoEvento(texto).toUcs4().size();
}

// Returns `item` with %1 replaced by the maximum when the text is too long, and an empty string
// when it fits. For cat/obsCAT, 999 characters still fit and 1000 give the message. In the rules'
// own messages %1 is the refused value instead.
QString ItemSeExcede(const QString &evento, const QString &caminho, const QString &texto, const QString &item)
{
    const RegraElemento *regra = RegraDe(evento, caminho);
    Q_ASSERT_X(regra && regra->maximo > 0, "ItemSeExcede", qPrintable(evento + QLatin1Char('/') + caminho));
    const int maximo = regra ? qMax(regra->maximo, 0) : 0;
    const TipoTexto tipo = regra ? regra->tipo : TipoTexto::Texto;
    // The text is put through TextoESocial with the rule's type before it is measured, so the
    // length is that of the converted text, not of the one typed.
    return ComprimentoNoEvento(TextoESocial(texto, tipo)) > maximo ? QString(item).arg(maximo) : QString();
}

namespace {

// The schema's pattern holds for the whole value; XML Schema's notation reads the same in these patterns.
bool casaPadrao(const QString &padrao, const QString &valor)
{
    // One cache per thread: a build may run away from the interface thread.
    thread_local QHash<QString, QRegularExpression> compilados;
    // Each pattern is compiled once per thread. The group around it makes both anchors hold for
    // all alternatives: without it, a pattern such as "\d{12}|[A-Z0-9]{12}\d{2}" would be tied at
    // the start in one half and at the end in the other. \z, unlike $, also refuses a trailing
    // line feed.
    auto it = compilados.find(padrao);
    if (it == compilados.end())
        it = compilados.insert(padrao, QRegularExpression(QStringLiteral("\\A(?:") + padrao + QStringLiteral(")\\z")));
    return it->match(valor).hasMatch();
}

} // namespace

// Tests a value as read from the XML, already unescaped. With `comprimento` false only the maximum
// is skipped; the minimum, the values and the pattern still count.
bool ValorAceito(const RegraElemento &regra, const QString &lido, bool comprimento)
{
    const qsizetype tamanho = lido.toUcs4().size();
    if (tamanho < regra.minimo)
        return false;
    if (comprimento && regra.maximo >= 0 && tamanho > regra.maximo)
        return false;
    // An exact comparison: "s" is refused where the list holds "S".
    if (!regra.valores.isEmpty() && !regra.valores.contains(lido))
        return false;
    // Null, not empty, is the mark for no pattern, which is why the rules without one pass
    // QString(). An empty value is still matched, so a CPF of no characters fails even with a
    // minimum of 0.
    return regra.padrao.isNull() || casaPadrao(regra.padrao, lido);
}

// Returns the messages of all refused values in document order, or an empty string when there are
// none. Alcance::Campos limits the check to rules with their own message and ignores the maximum
// length; Alcance::Tudo checks every leaf below the event and also reports those without a rule.
QString ValoresRecusados(const QString &xml, Alcance alcance)
{
    QXmlStreamReader reader(xml);
    // The names of the open elements, outermost first: the root, the event, then the path. With
    // the root, evtCAT, cat and tpAcid open, `evento` is "evtCAT" and the path "cat/tpAcid".
    QStringList abertos;
    QString evento;
    QString valor;
    bool folha = false;
    QString itens;
    // A parse error also ends this loop, since atEnd() is then true; the messages gathered so far
    // are what is returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            abertos << reader.name().toString();
            if (abertos.size() == 2)
                evento = abertos.last();
            // Drops the blanks between the parent's tag and this one, which were collected as
            // text.
            valor.clear();
            folha = true;
        } else if (reader.isCharacters()) {
            // Appended, because the reader may deliver one element's text in several pieces.
            valor += reader.text();
        } else if (reader.isEndElement()) {
            // A leaf is an element that closes with no child closed since it opened; the size test
            // leaves out the root and the event itself.
            if (folha && abertos.size() > 2) {
                const QString caminho = abertos.mid(2).join(QLatin1Char('/'));
                const RegraElemento *regra = RegraDe(evento, caminho);
                const QString mostrado = valor.isEmpty() ? QStringLiteral("(vazio)") : valor;
                if (!regra) {
                    if (alcance == Alcance::Tudo)
                        itens += QStringLiteral("Elemento %1 do %2 sem regra de formato;").arg(caminho, evento);
                } else if (alcance == Alcance::Campos) {
                    // A rule without a message is passed over here, since there would be nothing
                    // to tell the operator.
                    if (!regra->item.isEmpty() && !ValorAceito(*regra, valor, false))
                        itens += QString(regra->item).arg(mostrado);
                } else if (!ValorAceito(*regra, valor)) {
                    // Path and value are put in by one arg() call, so a "%2" inside the value
                    // stays as it is.
                    itens += regra->item.isEmpty()
                               ? QStringLiteral("Valor recusado pelo eSocial em %1: %2;").arg(caminho, mostrado)
                               : QString(regra->item).arg(mostrado);
                }
            }
            // The element that closes next without a new start is the parent, which must not be
            // tested as a value.
            folha = false;
            abertos.removeLast();
        }
    }
    return itens;
}

} // namespace talvora::modESocial
