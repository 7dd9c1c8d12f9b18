/*
 * Turns stored records into eSocial event XML and writes the result to its database row. The
 * conversion functions clean and format single values; CabecalhoDoEvento gathers the frame,
 * AbreEvento opens it in a TextoEvento, the event's own blocks follow, and FechaEvento closes the
 * two elements left open. MontaEvento runs such a builder only when nothing is pending and passes
 * the text through ConfereEvento, so a failure travels onward as ordinary text beginning with
 * "ERRO:". The savers test for that prefix or take a finished text, and their UPDATE skips a row
 * whose event is being sent.
 */
#include "esocial/modesocial.h"

#include "esocial/limitesesocial.h"
#include "esocial/modesocialtransmissao.h"

#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/sqldialect.h"

#include <QSqlQuery>

namespace talvora::modESocial {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Receives one UTF-16 unit at a time. Surrogates are refused here because forEachXmlCharacter
// takes valid pairs first, so one that arrives alone is unpaired and has no XML form.
bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Calls `take` with each character of the text that XML 1.0 can carry (a pair of surrogates as one), the
// others left out.
template<typename Take>
void forEachXmlCharacter(const QString &text, Take take)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bound on i + 1 matters for a text cut after a high surrogate: that half then falls
        // to allowedInXml and is dropped. A full pair goes out as one two-unit view, and the extra
        // step keeps its second half from being visited again.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            take(QStringView(text).mid(i, 2));
            ++i;
        } else if (allowedInXml(c.unicode())) {
            take(QStringView(text).mid(i, 1));
        }
    }
}

bool isLineBreakOrTab(QStringView c)
{
    return c.size() == 1 && (c[0] == u'\r' || c[0] == u'\n' || c[0] == u'\t');
}

// QChar::isDigit would also accept the digits of other scripts, which must not pass as the plain
// digits of a number or a key.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number read from the start of a text as a leading-number reader does: blanks, a sign, digits, one point,
// digits and an exponent; the digits of the whole number and where its point falls.
struct LeadingNumber
{
    bool negative = false;
    QString digits;   // without the point
    int pointAt = 0;  // digits before the point
};

// Reading stops at the first character that does not fit, without an error. "12.5 kg" gives digits
// "125" with pointAt 2. Working on digits instead of a double keeps the rounding in twoDecimals
// exact.
LeadingNumber readLeadingNumber(const QString &text)
{
    LeadingNumber n;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        n.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    while (i < text.size() && isAsciiDigit(text[i]))
        n.digits += text[i++];
    n.pointAt = int(n.digits.size());
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            n.digits += text[i++];
    }
    // A sign or a point with no digit beside it is no number; returning a fresh value also drops
    // the sign already read, so "-abc" is plain zero.
    if (n.digits.isEmpty())
        return LeadingNumber{};
    // The exponent only moves the point: "12.5e2" keeps digits "125" and moves pointAt from 2 to
    // 4, which means 1250. An "e" without digits after it is ignored, so "5e" stays 5.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
            negativeExponent = text[j] == QLatin1Char('-');
            ++j;
        }
        if (j < text.size() && isAsciiDigit(text[j])) {
            int exponent = 0;
            while (j < text.size() && isAsciiDigit(text[j])) {
                // The cap keeps a long exponent from overflowing int, and it also bounds the run
                // of zeros that the callers add to reach the point.
                exponent = qMin(exponent * 10 + text[j].digitValue(), 100000);
                ++j;
            }
            n.pointAt += negativeExponent ? -exponent : exponent;
        }
    }
    return n;
}

// The number with two decimals, rounded on its decimal digits (so 2.675 gives 2.68, as written).
QString twoDecimals(const LeadingNumber &n)
{
    // Digits with the point fixed after position `pointAt`: pad so that at least three decimals exist.
    QString digits = n.digits;
    int pointAt = n.pointAt;
    // A point at or before the first digit needs zeros in front. "5e-3" arrives as "5" with
    // pointAt -2, gains three zeros to become "0005" with pointAt 1, and so reads 0.005. A value
    // with no digits becomes "0" here and ends as "0.00".
    if (pointAt < 1) {
        digits.prepend(QString(1 - pointAt, QLatin1Char('0')));
        pointAt = 1;
    }
    // Guarantees that the third decimal exists, since the rounding below reads the digit at
    // pointAt + 2 without another check.
    if (digits.size() < pointAt + 3)
        digits.append(QString(pointAt + 3 - digits.size(), QLatin1Char('0')));
    QString kept = digits.left(pointAt + 2);
    // Only the third decimal decides, so a tie moves away from zero whatever the sign. The carry
    // runs left through nines: 9.995 keeps "999", which turns to "000", gains a leading 1 and
    // moves the point, giving 10.00.
    if (digits[pointAt + 2] >= QLatin1Char('5')) {
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[k] == QLatin1Char('9'))
            kept[k--] = QLatin1Char('0');
        if (k >= 0)
            kept[k] = QChar(kept[k].unicode() + 1);
        else {
            kept.prepend(QLatin1Char('1'));
            ++pointAt;
        }
    }
    QString whole = kept.left(pointAt);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const QString result = whole + QLatin1Char('.') + kept.mid(pointAt);
    // Tested after rounding, so that -0.001 is written "0.00" and not "-0.00".
    const bool zero = result == QLatin1String("0.00");
    return (n.negative && !zero) ? QLatin1Char('-') + result : result;
}

} // namespace

// Maps each source character once into a separate output, so an ampersand belonging to an added
// entity is never escaped again. The switch looks at the first unit only; for a surrogate pair
// that is the high half, which matches no case, and the pair is copied whole.
QString EscapaXML(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    forEachXmlCharacter(texto, [&out](QStringView c) {
        switch (c[0].unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    });
    return out;
}

// Dropped characters never reach the lambda, so two line breaks with a control character between
// them still count as one run. Ordinary blanks are not merged: "a", a line break, a blank and "b"
// keep two blanks between the letters. Trimming comes last, because dropping a character at an end
// can expose a blank.
QString TextoESocial(const QString &texto, TipoTexto tipo)
{
    const bool oneLine = tipo != TipoTexto::Texto;
    QString out;
    out.reserve(texto.size());
    bool inBreak = false;
    forEachXmlCharacter(texto, [&](QStringView c) {
        if (oneLine && isLineBreakOrTab(c)) {
            if (!inBreak)
                out += QLatin1Char(' ');
            inBreak = true;
            return;
        }
        inBreak = false;
        out += c;
    });
    return out.trimmed();
}

QString TextoXML(const QString &texto, TipoTexto tipo)
{
    return EscapaXML(TextoESocial(texto, tipo));
}

// Any TipoTexto would give the same answer, since the types differ only in how breaks inside the
// text are treated.
bool TextoPreenchido(const QString &texto)
{
    return !TextoESocial(texto, TipoTexto::Texto).isEmpty();
}

QString DataESocial(const QVariant &valor)
{
    // Nulls leave before the type switch; after it, a type not listed, an unreadable text and an
    // invalid date all leave `date` invalid and give an empty string.
    if (valor.isNull())
        return QString();
    QDate date;
    switch (valor.typeId()) {
    case QMetaType::QDate: date = valor.toDate(); break;
    case QMetaType::QDateTime: date = valor.toDateTime().date(); break;
    case QMetaType::QString:
        if (const auto parsed = BrFormat::parseDate(valor.toString()))
            date = *parsed;
        break;
    default: break;
    }
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DigitosESocial(const QString &texto)
{
    return Principal::SomenteNumeros(texto);
}

QString CodigoPaisESocial(const QString &texto)
{
    // Only the comparison uses the trimmed, upper-case copy; a text that is not a form of Brazil
    // goes back with its own blanks and case, and the caller still has to fit it to the element.
    const QString country = texto.trimmed().toUpper();
    if (country.isEmpty() || country == QLatin1String("BR") || country == QLatin1String("BRA")
        || country == QLatin1String("BRASIL"))
        return QStringLiteral("105");
    return texto;
}

QString UFESocial(const QString &texto)
{
    return TextoESocial(texto, TipoTexto::Codigo).toUpper();
}

QString ItemNumeroConselho(const QString &texto, const QString &campo)
{
    if (!TextoPreenchido(texto))
        return campo + QStringLiteral(" não preenchido;");
    // Reached only for a text that holds something, so the message can quote it: "CRM" gives the
    // field name followed by " sem números: CRM;".
    if (DigitosESocial(texto).isEmpty())
        return campo + QStringLiteral(" sem números: ") + TextoESocial(texto, TipoTexto::Codigo) + QLatin1Char(';');
    return QString();
}

QString CIDESocial(const QString &texto)
{
    return TextoESocial(texto, TipoTexto::Codigo).remove(QLatin1Char('.')).toUpper();
}

QString DecimalESocial(const QVariant &valor)
{
    QString text;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, as the value is shown: 2.675 stays 2.675 instead of its binary neighbour.
        text = QString::number(valor.toDouble(), 'g', 15);
        break;
    default:
        text = valor.isNull() ? QString() : valor.toString();
    }
    // Every comma becomes a point, so "1.500,75" turns into "1.500.75"; the reader stops at the
    // second point and the result is 1.50. Callers must pass amounts without a thousands
    // separator.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The 'g' format may write a double in exponent form, as "1e-05" for 0.00001, and
    // readLeadingNumber understands that form.
    return twoDecimals(readLeadingNumber(text));
}

QString NumeroInicialESocial(const QString &texto)
{
    // Unlike DecimalESocial, commas are not turned into points first, so "12,5" is read as 12
    // while "12.5" gives "12,5".
    const LeadingNumber n = readLeadingNumber(texto);
    QString whole;
    QString fraction;
    // Splits the digits at the point, filling with zeros where it lies outside them: "5e-2" has
    // pointAt -1 and gives fraction "05", so "0,05"; "5e3" has pointAt 4 and gives "5000".
    if (n.pointAt <= 0) {
        fraction = QString(-n.pointAt, QLatin1Char('0')) + n.digits;
    } else {
        whole = n.digits.left(n.pointAt);
        if (whole.size() < n.pointAt)
            whole.append(QString(n.pointAt - whole.size(), QLatin1Char('0')));
        fraction = n.digits.mid(n.pointAt);
    }
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString number = fraction.isEmpty() ? whole : whole + QLatin1Char(',') + fraction;
    // Judged after the zeros are stripped, so "-0.0" gives "0" without a sign.
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    return (n.negative && !zero) ? QLatin1Char('-') + number : number;
}

// The two numberings differ in order, so the stored type must not be written directly. The answer
// for an unknown type is -1 because 0 is a valid result.
qint32 TipoExameESocial(qint16 tipo)
{
    switch (tipo) {
    case 0: return 0;  // Admissional
    case 1: return 3;  // Mudança
    case 2: return 9;  // Demissional
    case 3: return 2;  // Retorno
    case 4: return 1;  // Periódico
    case 5: return 4;  // Outros
    default: return -1;
    }
}

QString CodigoESocialExame(const QString &descricao)
{
    try {
        // The old database compared descriptions without regard to case, accents of upper and lower case
        // included: the dialect's comparison does that on both engines. The description is bound as it is.
        QSqlQuery q = Database::run(QStringLiteral("SELECT Codigo_eSocial FROM Cadastro_Exames WHERE %1 ORDER BY CodExame")
                                        .arg(SqlDialect(Database::engine()).equalsIgnoringCase(QStringLiteral("Descricao"))),
                                    {descricao});
        // Only the first row counts: when its code is null the answer is empty, even if a later
        // row with the same description has one. A database failure also ends in the empty text,
        // so callers cannot tell it from an exam without a code.
        if (Database::next(q)) {
            const QVariant code = Database::readValue(q, 0);
            return code.isNull() ? QString() : DigitosESocial(code.toString());
        }
    } catch (const AppError &) {
    }
    return QString();
}

// 305, 308 and 311 lie between accepted codes and are refused, which is why the second group is
// listed one by one and not as a range.
bool CategoriaExigeCTPS(qint32 categoria)
{
    if (categoria >= 100 && categoria <= 199)
        return true;
    switch (categoria) {
    case 301: case 302: case 303: case 304: case 306: case 307: case 309: case 310: case 312: return true;
    default: return false;
    }
}

QDateTime DataDoIdEvento(const QString &chave)
{
    if (chave.size() < 14)
        return QDateTime();
    // ChaveEvento puts the moment last, so the prefix and the key numbers, whatever their length,
    // need no parsing.
    const QString moment = chave.right(14);
    for (const QChar c : moment)
        if (!isAsciiDigit(c))
            return QDateTime();
    const auto part = [&moment](int from, int length) { return moment.mid(from, length).toInt(); };
    const QDate first(part(0, 4), 1, 1);
    if (!first.isValid())
        return QDateTime();
    // Counting from 1 January lets parts out of range roll over: "20241301250000" has month 13,
    // giving 2025-01-01, and hour 25, giving 01:00 on 2025-01-02. Month "00" goes back to December
    // of the year before.
    const QDate date = first.addMonths(part(4, 2) - 1).addDays(part(6, 2) - 1);
    if (!date.isValid())
        return QDateTime();
    const qint64 seconds = qint64(part(8, 2)) * 3600 + qint64(part(10, 2)) * 60 + part(12, 2);
    return QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

// The digit count alone decides, after punctuation is removed. "12.345.678/0001-90" gives type
// "1", root "12345678" and numeroId "12345678000000". A text without digits still gets type "1",
// with an empty nrInsc and fourteen zeros, so the caller must check for a missing number.
Empregador IdentificaEmpregador(const QString &cgcCpf)
{
    const QString digits = DigitosESocial(cgcCpf);
    Empregador e;
    if (digits.size() == 11) {
        e.tpInsc = QStringLiteral("2");
        e.nrInsc = digits;
    } else {
        // The service knows a company by the root of its CNPJ: the full number is only for public bodies,
        // which the clinic's records do not mark.
        e.tpInsc = QStringLiteral("1");
        e.nrInsc = digits.left(8);
    }
    e.numeroId = e.nrInsc.leftJustified(14, QLatin1Char('0'), true);
    return e;
}

QString IdEvento(const Empregador &empregador, const QDateTime &momento, qint64 sequencia)
{
    // Four zeros in front are enough to fill five places for a one-digit number: 7 gives "00007",
    // while 123456 keeps "23456".
    const QString sequence = (QStringLiteral("0000") + QString::number(sequencia)).right(5);
    return QStringLiteral("ID") + empregador.tpInsc + empregador.numeroId
         + momento.toString(QStringLiteral("yyyyMMddHHmmss")) + sequence;
}

// With prefix "ASO_" and the number 12 the key looks like "ASO_12_20240325101500". DataDoIdEvento
// relies on the moment being the last 14 characters, so nothing may be added after it.
QString ChaveEvento(const QString &prefixo, const QList<qint64> &numeros, const QDateTime &momento)
{
    QString key = prefixo;
    for (qint64 n : numeros)
        key += QString::number(n) + QLatin1Char('_');
    return key + momento.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Writes the text exactly as given; escaping is the caller's duty, which folhaTexto meets through
// TextoXML.
void TextoEvento::linha(int nivel, const QString &texto)
{
    m_texto += QString(nivel * 2, QLatin1Char(' ')) + texto + LineEnd;
}

void TextoEvento::abre(int nivel, const QString &elemento)
{
    linha(nivel, QLatin1Char('<') + elemento + QLatin1Char('>'));
}

void TextoEvento::fecha(int nivel, const QString &elemento)
{
    linha(nivel, QStringLiteral("</") + elemento + QLatin1Char('>'));
}

void TextoEvento::folha(int nivel, const QString &elemento, const QString &conteudo)
{
    linha(nivel, QLatin1Char('<') + elemento + QLatin1Char('>') + conteudo + QStringLiteral("</") + elemento
                     + QLatin1Char('>'));
}

void TextoEvento::folhaTexto(int nivel, const QString &elemento, const QString &texto, TipoTexto tipo)
{
    folha(nivel, elemento, TextoXML(texto, tipo));
}

QString NamespaceEvento(const QString &evento)
{
    return QStringLiteral("http://www.esocial.gov.br/schema/evt/") + evento + QStringLiteral("/v_S_01_03_00");
}

// The fields not set here keep the defaults of CabecalhoEvento; a caller that needs another
// indRetif or a receipt changes them before AbreEvento writes the frame.
CabecalhoEvento CabecalhoDoEvento(const QString &evento, const Empregador &empregador, const QDateTime &momento,
                                  qint64 sequencia)
{
    CabecalhoEvento header;
    header.evento = evento;
    header.id = IdEvento(empregador, momento, sequencia);
    header.tpAmb = modESocialTransmissao::ObterAmbiente();
    header.verProc = VersaoProcesso();
    header.empregador = empregador;
    return header;
}

// Leaves eSocial and the event element open, so FechaEvento must follow with the same event name.
// The order of the lines is part of the format, not a matter of layout. The inscription goes
// through folha unescaped because IdentificaEmpregador builds it from digits only.
void AbreEvento(TextoEvento &texto, const CabecalhoEvento &c)
{
    texto.linha(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    texto.linha(0, QStringLiteral("<eSocial xmlns=\"%1\">").arg(NamespaceEvento(c.evento)));
    texto.linha(1, QStringLiteral("<%1 Id=\"%2\">").arg(c.evento, c.id));
    texto.abre(2, QStringLiteral("ideEvento"));
    if (!c.indRetif.isEmpty())
        texto.folha(3, QStringLiteral("indRetif"), c.indRetif);
    if (TextoPreenchido(c.nrRecibo))
        texto.folhaTexto(3, QStringLiteral("nrRecibo"), c.nrRecibo, TipoTexto::Codigo);
    texto.folha(3, QStringLiteral("tpAmb"), QString::number(c.tpAmb));
    texto.folha(3, QStringLiteral("procEmi"), QStringLiteral("1"));
    texto.folhaTexto(3, QStringLiteral("verProc"), c.verProc, TipoTexto::Versao);
    texto.fecha(2, QStringLiteral("ideEvento"));
    texto.abre(2, QStringLiteral("ideEmpregador"));
    texto.folha(3, QStringLiteral("tpInsc"), c.empregador.tpInsc);
    texto.folha(3, QStringLiteral("nrInsc"), c.empregador.nrInsc);
    texto.fecha(2, QStringLiteral("ideEmpregador"));
}

void FechaEvento(TextoEvento &texto, const QString &evento)
{
    texto.fecha(1, evento);
    texto.fecha(0, QStringLiteral("eSocial"));
}

QString VersaoProcesso()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT ver_proc FROM Config_eSocial"));
    QString version;
    if (Database::next(q)) {
        const QVariant stored = Database::readValue(q, 0);
        if (!stored.isNull())
            version = stored.toString();
    }
    q.finish();
    // Cleaning comes before the emptiness test, so a stored value of blanks falls back to the
    // default just as a null or an absent row does.
    version = TextoESocial(version, TipoTexto::Versao);
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

namespace {

// A row whose event is being sent is not rewritten: the send's outcome (an accepted batch's protocol) is on
// its way to it. Tested in the same statement that writes, so that a send taking the row in between wins.
const QString ForaDeEnvio = QStringLiteral("(status_esocial IS NULL OR status_esocial <> 'Enviando')");

} // namespace

// False stands for a missing row, a row being sent and a database failure alike; the caller cannot
// tell which from the answer.
bool GravaEvento(const QString &tabela, qint64 id, const QString &xml, const QString &chave, const QDateTime &momento)
{
    try {
        // The IS NULL half of the added condition is essential: in SQL a null status compared with
        // <> is not true, so without it a row that has no status yet could not be updated.
        QSqlQuery q = Database::run(QStringLiteral("UPDATE %1 SET xml_enviado = ?, id_evento_esocial = ?, "
                                                   "status_esocial = ?, data_geracao_esocial = ? WHERE id = ? AND %2")
                                        .arg(tabela, ForaDeEnvio),
                                    {xml, chave, QStringLiteral("Gerado"), momento, id});
        // A row deleted since the build, or being sent, takes no update; the caller must not report an event
        // stored.
        return q.numRowsAffected() > 0;
    } catch (const AppError &) {
        return false;
    }
}

// Finds or adds the row, then updates it, under one lock. Each false answer leaves before commit,
// so a row added here does not remain when the later update is refused.
bool GravaEventoRegistro(const QString &tabela, const Colunas &chaves, const QString &xml, const QString &chave,
                         const QDateTime &momento, const Colunas &extras)
{
    QStringList conditions;
    QStringList keyColumns;
    QVariantList keyValues;
    // Conditions, column names and values grow together because the placeholders are positional;
    // the same value list serves both the search and the INSERT.
    for (const auto &[column, value] : chaves) {
        conditions << column + QStringLiteral(" = ?");
        keyColumns << column;
        keyValues << value;
    }
    const QString find = QStringLiteral("SELECT id FROM %1 WHERE %2 ORDER BY id")
                             .arg(tabela, conditions.join(QStringLiteral(" AND ")));
    const auto firstRow = [&]() {
        QSqlQuery q = Database::run(find, keyValues);
        const QVariant id = Database::next(q) ? Database::readValue(q, 0) : QVariant();
        q.finish();
        return id;
    };

    try {
        // Two workstations generating for the same record at once must not both add its row.
        Schema::Transaction transaction(Schema::Transaction::Exclusive);
        const QString lock = SqlDialect(Database::engine()).tableWriteLock(tabela);
        // The dialect may need no separate lock statement and then gives an empty text; the
        // exclusive transaction stands alone in that case.
        if (!lock.isEmpty())
            Database::run(lock);

        QVariant id = firstRow();
        if (id.isNull()) {
            // One mark more than the key columns, for data_cadastro, whose value is bound last:
            // two keys make three marks.
            QStringList marks(keyColumns.size() + 1, QStringLiteral("?"));
            Database::run(QStringLiteral("INSERT INTO %1 (%2, data_cadastro) VALUES (%3)")
                              .arg(tabela, keyColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          keyValues + QVariantList{momento});
            // The new row's id comes from the same search. A null key value matches nothing with
            // "= ?", even after the insert, so such a call ends here with false.
            id = firstRow();
            if (id.isNull())
                return false;
        }

        QStringList sets{QStringLiteral("xml_enviado = ?"), QStringLiteral("id_evento_esocial = ?"),
                         QStringLiteral("status_esocial = ?"), QStringLiteral("data_geracao_esocial = ?")};
        QVariantList values{xml, chave, QStringLiteral("Gerado"), momento};
        // Extras are appended to both lists in step, and the id is bound after them to match its
        // place in the WHERE clause.
        for (const auto &[column, value] : extras) {
            sets << column + QStringLiteral(" = ?");
            values << value;
        }
        QSqlQuery update = Database::run(
            QStringLiteral("UPDATE %1 SET %2 WHERE id = ? AND %3").arg(tabela, sets.join(QStringLiteral(", ")), ForaDeEnvio),
            values + QVariantList{id});
        if (update.numRowsAffected() < 1)
            return false;
        update.finish();
        transaction.commit();
        return true;
    } catch (const AppError &) {
        return false;
    }
}

// Only AppError becomes text; any other exception passes through to the caller.
QString TextoOuFalha(const std::function<QString()> &procedimento, const QString &falha)
{
    try {
        return procedimento();
    } catch (const AppError &error) {
        return falha + error.description();
    }
}

QString MontaEvento(const QString &pendencias, const std::function<QString()> &monta, const QString &falha)
{
    if (!pendencias.isEmpty())
        return QStringLiteral("ERRO: ") + pendencias;
    // `falha` has to begin with "ERRO:". With another beginning, ConfereEvento would take the
    // failure message for an event and examine it as XML.
    return ConfereEvento(TextoOuFalha(monta, falha));
}

// The event is built only to be examined and is then discarded, so `monta` must have no lasting
// effects. Using the real builder means the values checked are those that will be written.
QString ItensDosValores(const std::function<QString()> &monta)
{
    QString xml;
    try {
        xml = monta();
    } catch (const AppError &) {
        return QString();
    }
    return FalhaDeMontagem(xml) ? QString() : ValoresRecusados(xml, Alcance::Campos);
}

QString ConfereEvento(const QString &xml)
{
    if (FalhaDeMontagem(xml))
        return xml;
    // Whatever the validator let through, the service would refuse the whole event: it is never stored.
    const QString recusados = ValoresRecusados(xml, Alcance::Tudo);
    return recusados.isEmpty() ? xml : QStringLiteral("ERRO: ") + recusados;
}

// The test is exact in case and position. An event opened by AbreEvento starts with "<?xml", so it
// cannot be mistaken for a failure; an empty text does not count as one either.
bool FalhaDeMontagem(const QString &xml)
{
    return xml.left(5) == QLatin1String("ERRO:");
}

QString TextoDaFalha(const QString &falha)
{
    return FalhaDeMontagem(falha) ? falha.mid(5).trimmed() : falha;
}

bool SalvaEventoNaLinha(const QString &tabela, const QString &prefixoChave, qint64 id, const QString &xml)
{
    if (FalhaDeMontagem(xml))
        return false;
    // The moment is taken once and used for both the key and data_geracao_esocial. Two calls to
    // the clock could differ, and the date read back from the key would then disagree with the
    // column.
    const QDateTime moment = Clock::now();
    return GravaEvento(tabela, id, xml, ChaveEvento(prefixoChave, {id}, moment), moment);
}

} // namespace talvora::modESocial
