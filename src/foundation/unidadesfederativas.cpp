/*
 * Normalises a typed state abbreviation and checks it against one fixed list; Valida() passes its
 * text through Sigla() first, so case and outer blanks don't matter.
 */
#include "foundation/unidadesfederativas.h"

namespace talvora::UnidadesFederativas {

const QStringList &Siglas()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList siglas{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO"),
    };
    return siglas;
}

QString Sigla(const QString &texto)
{
    return texto.trimmed().toUpper();
}

bool Valida(const QString &texto)
{
    // " sp " is found as "SP"; an empty text or a full state name is not.
    return Siglas().contains(Sigla(texto));
}

} // namespace talvora::UnidadesFederativas
