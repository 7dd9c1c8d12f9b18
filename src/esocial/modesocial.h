#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

// What every eSocial event shares: the procedures that turn stored values into the contents of an event, the
// employer's identification, the frame of the text and the storing of a built event in its row.
//
// The contract of each event (in its own header): a validator that returns the pending items ("" when the
// record is complete), a builder that returns the event text or a text beginning with "ERRO:", and a saver
// that builds and stores and answers true or false. None of them throws or shows anything.
namespace talvora::modESocial {

// How the schema type of an element takes a stored text. Every type refuses a text that begins with a blank
// (an operator who starts an observation with a space or an Enter), and names, codes and versions take no
// line break at all.
enum class TipoTexto
{
    Texto,   // descriptions and observations (TS_texto_*): line breaks kept inside
    Nome,    // names of people (TS_nome): one line
    Codigo,  // registrations, numbers, codes, states (TS_codigo_esocial, TS_matricula, ...): one line
    Versao,  // the version of the program that built the event (TS_verProc): one line
};

// A stored text as an element of type `tipo` takes it, not yet escaped: the characters that XML cannot carry
// dropped, blanks (line breaks and tabs included) removed at both ends, and, in every type but Texto, each run
// of line breaks and tabs inside replaced by one blank. Null gives "".
QString TextoESocial(const QString &texto, TipoTexto tipo);

// TextoESocial escaped for the inside of an element: what the events write for every stored free text.
QString TextoXML(const QString &texto, TipoTexto tipo);

// False for a text that leaves nothing once its element takes it (only blanks, line breaks, or characters
// XML cannot carry): such a text counts as not filled, as an empty one does.
bool TextoPreenchido(const QString &texto);

// Free text for the inside of an element: "&", "<", ">", '"' and "'" as entities (the ampersand first, so the
// entities added are not escaped again), and the characters that XML 1.0 does not allow (control characters
// but tab, line feed and carriage return; unpaired surrogates; U+FFFE and U+FFFF) dropped. Null gives "".
QString EscapaXML(const QString &texto);

// A date, or a text that reads as a day-first date ("25/03/2024"), as "yyyy-MM-dd"; anything else "".
QString DataESocial(const QVariant &valor);

// The characters "0" to "9" of the text, in their order.
QString DigitosESocial(const QString &texto);

// "105" (Brazil) for "", "BR", "BRA" and "BRASIL" in any case and with blanks around; else the text as it came.
QString CodigoPaisESocial(const QString &texto);

// A state as the events write it (TS_uf): one line, no blanks at the ends, in upper case ("sp" gives "SP").
// Whether it is one of the 27 is the element's rule to say.
QString UFESocial(const QString &texto);

// The item of a council registration (a CRM) that the events write as its digits: `campo` + " não preenchido;"
// for a blank text, `campo` + " sem números: " + the text + ";" for one without a digit; "" otherwise.
QString ItemNumeroConselho(const QString &texto, const QString &campo);

// A disease code (CID-10) as the events write it: one line, no blanks at the ends, in upper case, without the
// dot of its printed form ("s52.5" gives "S525").
QString CIDESocial(const QString &texto);

// An amount with a dot and exactly two decimals. A text is read from its start as far as it forms a number
// ("," taken as "."; "1.500,75" gives 1.5; no leading number gives 0); the nearest hundredth is taken, a tie
// away from zero.
QString DecimalESocial(const QVariant &valor);

// The number with which a text begins, as a leading-number reader takes it (blanks before it skipped, one
// point, an exponent), in plain decimal: no leading zeros, a fraction after a comma, "0" when the text
// begins with no number. The code lists keep their codes as text ("0753030000" gives 753030000).
QString NumeroInicialESocial(const QString &texto);

// The ASO's exam type (an id of ASO_Tipos) as eSocial's tpExameOcup; -1 for a type outside 0 to 5.
qint32 TipoExameESocial(qint16 tipo);

// The procedure code (eSocial Table 27) of a complementary exam, by its description in the exam catalogue:
// the row with the lowest CodExame whose Descricao equals the description as both are stored (quotes, blanks
// and all) but for letter case; its Codigo_eSocial as digits. "" when there is none, or the read fails.
QString CodigoESocialExame(const QString &descricao);

// True for the worker categories that need a work card (Table 01: 100 to 199, 301 to 304, 306, 307, 309,
// 310, 312).
bool CategoriaExigeCTPS(qint32 categoria);

// The moment in the last 14 characters of a stored event key ("yyyyMMddHHmmss"), a part out of range rolling
// over into the next unit; an invalid QDateTime (Null) when there are fewer than 14 or they are not digits.
QDateTime DataDoIdEvento(const QString &chave);

// The employer of an event (the client company), identified as the eSocial service accepts it: a CNPJ by its
// 8-digit root, a CPF by its 11 digits. The same identification serves every event and the transmission.
struct Empregador
{
    QString tpInsc;     // "2" for exactly 11 digits (a CPF), else "1"
    QString nrInsc;     // a CPF's 11 digits; otherwise the first 8 digits (all of them when fewer)
    QString numeroId;   // nrInsc padded with zeros on the right to 14 characters, as the event Id carries it
};
Empregador IdentificaEmpregador(const QString &cgcCpf);

// The event's Id: "ID", tpInsc, numeroId, the moment as "yyyyMMddHHmmss" and the last five digits of the
// sequence number, zero-padded.
QString IdEvento(const Empregador &empregador, const QDateTime &momento, qint64 sequencia);

// The stored event key: the prefix ("ASO_", "TOX_", ...), each key number followed by "_", and the moment.
QString ChaveEvento(const QString &prefixo, const QList<qint64> &numeros, const QDateTime &momento);

// The text of an event, line by line: each line ends with CR LF and is indented two spaces per level.
class TextoEvento
{
public:
    void linha(int nivel, const QString &texto);
    void abre(int nivel, const QString &elemento);
    void fecha(int nivel, const QString &elemento);
    // An element on one line; the content goes in as given: values the program forms itself (digits, dates,
    // amounts, fixed codes).
    void folha(int nivel, const QString &elemento, const QString &conteudo);
    // An element on one line holding a stored text, as its schema type takes it (TextoXML).
    void folhaTexto(int nivel, const QString &elemento, const QString &texto, TipoTexto tipo);
    QString texto() const { return m_texto; }

private:
    QString m_texto;
};

// What the frame of every event carries before the event's own blocks.
struct CabecalhoEvento
{
    QString evento;                          // "evtMonit", "evtToxic", ...
    QString id;                              // IdEvento
    QString indRetif = QStringLiteral("1");  // "" for an event without it
    QString nrRecibo;                        // written after indRetif when not empty
    int tpAmb = 2;
    QString verProc;                         // as stored; escaped here
    Empregador empregador;
};

// The frame of an event of `empregador` built at `momento`: its Id with the sequence number, the clinic's
// environment and the verProc, read in that order; indRetif "1" and no nrRecibo. Throws AppError when a read
// fails.
CabecalhoEvento CabecalhoDoEvento(const QString &evento, const Empregador &empregador, const QDateTime &momento,
                                  qint64 sequencia);

// The declaration, eSocial with the event's namespace, the event element and the blocks ideEvento and
// ideEmpregador. The event's blocks follow at level 2; FechaEvento writes the two closing lines.
void AbreEvento(TextoEvento &texto, const CabecalhoEvento &cabecalho);
void FechaEvento(TextoEvento &texto, const QString &evento);

// The namespace of an event element in layout S-1.3.
QString NamespaceEvento(const QString &evento);

// The verProc of every event: ver_proc of the first Config_eSocial row the database returns, as a version
// element takes it (TextoESocial); "1.0.0" when the table has no row or that value leaves nothing (the schema
// does not take an empty verProc). Throws AppError when the read fails.
QString VersaoProcesso();

// Stores a built event in its row: xml_enviado, id_evento_esocial, status_esocial "Gerado" and
// data_geracao_esocial, in one update. False when the row is gone, its event is being sent ("Enviando"), or
// the database refuses. `tabela` is one
// of the event tables, never outside input.
bool GravaEvento(const QString &tabela, qint64 id, const QString &xml, const QString &chave, const QDateTime &momento);

// Stores a built event in the register table that keeps one row per record (Registro_Preliminar,
// Registro_InfoEmpregador): the row whose columns `chaves` hold the values given, the one with the lowest id
// when an older database holds several, added with data_cadastro = `momento` when there is none. The event's
// four columns and the `extras` are written in one update, refused (false) while the row's event is being
// sent ("Enviando"). All of it in one transaction, so that a false
// answer leaves the table as it was. Table and column names are the program's own, never outside input.
using Colunas = QList<std::pair<QString, QVariant>>;
bool GravaEventoRegistro(const QString &tabela, const Colunas &chaves, const QString &xml, const QString &chave,
                         const QDateTime &momento, const Colunas &extras = {});

// The wrappers of every event's public procedures, so that none of them throws.

// What `procedimento` returns, or `falha` followed by the description of the AppError that stopped it
// ("Erro ao validar dados do ASO: ", "ERRO: ", ...).
QString TextoOuFalha(const std::function<QString()> &procedimento, const QString &falha);

// The builder of an event: "ERRO: " and the pending items when there are any (the builder is not called);
// else the event text from `monta`, or `falha` and the failure that stopped it. An event built with a value
// that its element's rule refuses is not given: "ERRO: " and the items of those values (ValoresRecusados).
QString MontaEvento(const QString &pendencias, const std::function<QString()> &monta,
                    const QString &falha = QStringLiteral("ERRO: "));

// For a validator: the items of the stored values that the event built by `monta` carries and their elements
// refuse, each naming its field (ValoresRecusados, Alcance::Campos); "" when `monta` builds no event, or fails,
// since the validator's other items say why.
QString ItensDosValores(const std::function<QString()> &monta);

// `xml` when every value it carries is taken by its element; else "ERRO: " and the items of those refused.
// `xml` as it came when it is already a failed build.
QString ConfereEvento(const QString &xml);

// True for what a builder gives when it built no event: a text beginning with "ERRO:".
bool FalhaDeMontagem(const QString &xml);

// What a builder that built no event says, for the operator: its text without the "ERRO:" and the blanks
// after it.
QString TextoDaFalha(const QString &falha);

// The saver of an event kept in its own row: false for a failed build; else the event stored in the row `id`
// of `tabela` (GravaEvento) with the key of `prefixoChave`, the id and the moment of now.
bool SalvaEventoNaLinha(const QString &tabela, const QString &prefixoChave, qint64 id, const QString &xml);

} // namespace talvora::modESocial
