/*
 * Builds the items of the drop-down lists and translates between an item's text, its code and a
 * stored column value. LeTabelaESocial joins code and label with one separator, and CodigoDoCombo
 * cuts the text at that same separator. TextoDoCodigo gives a database value the spelling used in
 * the items, so that SelecionaComboPorCodigo can find the item of a stored code by plain text
 * comparison.
 */
#include "cat/listascat.h"

#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/values.h"

#include <QSqlQuery>
#include <cmath>

namespace talvora::AcidenteTrabalho {

namespace {

// The blanks belong to the separator: a code with a bare hyphen, such as "A-1" in "A-1 - Label",
// is not cut.
const QString Separador = QStringLiteral(" - ");

} // namespace

const QList<ListaFixa> &ListasFixas()
{
    // The part before the separator must stay a whole number, because the save turns these seven
    // codes into integers and throws otherwise. Position is not the code: in cboTpLocal "9 -
    // Outros" is at index 5.
    static const QList<ListaFixa> listas{
        {QStringLiteral("cboTpAcid"), QStringLiteral("tp_acid"),
         {QStringLiteral("1 - Tipico"), QStringLiteral("2 - Doenca do trabalho"), QStringLiteral("3 - Trajeto")}},
        {QStringLiteral("cboTpCat"), QStringLiteral("tp_cat"),
         {QStringLiteral("1 - Inicial"), QStringLiteral("2 - Reabertura"), QStringLiteral("3 - Comunicacao de obito")}},
        {QStringLiteral("cboIndRetif"), QStringLiteral("ind_retif"),
         {QStringLiteral("1 - Original"), QStringLiteral("2 - Retificacao")}},
        {QStringLiteral("cboIniciativa"), QStringLiteral("iniciat_cat"),
         {QStringLiteral("1 - Empregador"), QStringLiteral("2 - Ordem judicial"),
          QStringLiteral("3 - Determinacao de orgao fiscalizador")}},
        {QStringLiteral("cboTpLocal"), QStringLiteral("tp_local"),
         {QStringLiteral("1 - Estabelecimento do empregador"), QStringLiteral("2 - Estabelecimento de terceiros"),
          QStringLiteral("3 - Via publica"), QStringLiteral("4 - Area rural"),
          QStringLiteral("5 - Embarcacao ou aeronave"), QStringLiteral("9 - Outros")}},
        {QStringLiteral("cboLateralidade"), QStringLiteral("lateralidade"),
         {QStringLiteral("1 - D"), QStringLiteral("2 - E"), QStringLiteral("3 - NA")}},
        {QStringLiteral("cboIdeOC"), QStringLiteral("ide_oc"),
         {QStringLiteral("1 - CRM"), QStringLiteral("2 - Outro conselho")}},
    };
    return listas;
}

QStringList LeTabelaESocial(const TabelaESocial &tabela)
{
    QStringList itens;
    try {
        QSqlQuery q = Database::run(QString::fromLatin1(tabela.consulta));
        while (Database::next(q))
            itens << TextoDoCodigo(Database::readValue(q, 0)) + Separador + Values::text(Database::readValue(q, 1));
    } catch (const AppError &) {
        // The list keeps what was read; the save's check asks for its code while it has none.
    }
    return itens;
}

QString CodigoDoCombo(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return QString();
    // The first separator counts, so a label may contain another one. "2 - Reabertura" has it at
    // index 1, which leaves "2".
    const qsizetype separador = texto.indexOf(Separador);
    if (separador < 0)
        return texto.trimmed();
    return texto.left(separador).trimmed();
}

int SelecionaComboPorCodigo(const QStringList &itens, const QString &codigo)
{
    // A Null column arrives as "" and so selects nothing, unless an item has a blank code part.
    const QString procurado = codigo.trimmed();
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (CodigoDoCombo(itens.at(i)) == procurado)
            return int(i);
    }
    return -1;
}

QString TextoDoCodigo(const QVariant &valor)
{
    if (Values::isNull(valor))
        return QString();
    if (Values::isNumber(valor)) {
        const double numero = valor.toDouble();
        // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing; infinities
        // and NaN never reach it. 2.5 falls through to Values::text.
        if (std::isfinite(numero) && numero == std::trunc(numero) && std::abs(numero) < 1e15)
            return QString::number(qint64(numero));
        return Values::text(valor);
    }
    // Leading zeros of a text code survive: "0100" is not reduced to "100".
    return valor.toString();
}

} // namespace talvora::AcidenteTrabalho
