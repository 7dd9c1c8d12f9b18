#include "platform/extenso.h"

#include "platform/apperror.h"
#include "platform/brformat.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace talvora {

namespace {

const char16_t *const Units[] = {u"",      u"um",       u"dois",      u"três",      u"quatro",
                                 u"cinco", u"seis",     u"sete",      u"oito",      u"nove",
                                 u"dez",   u"onze",     u"doze",      u"treze",     u"quatorze",
                                 u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove"};
const char16_t *const Tens[] = {u"",         u"",        u"vinte",   u"trinta",  u"quarenta",
                                u"cinquenta", u"sessenta", u"setenta", u"oitenta", u"noventa"};
const char16_t *const Hundreds[] = {u"",           u"cento",     u"duzentos",   u"trezentos", u"quatrocentos",
                                    u"quinhentos", u"seiscentos", u"setecentos", u"oitocentos", u"novecentos"};

// 1 to 999, masculine, as reais and centavos both are.
QString groupWords(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList words;
    if (n >= 100)
        words << QString::fromUtf16(Hundreds[n / 100]);
    const int rest = n % 100;
    if (rest >= 20) {
        words << QString::fromUtf16(Tens[rest / 10]);
        if (rest % 10 != 0)
            words << QString::fromUtf16(Units[rest % 10]);
    } else if (rest > 0) {
        words << QString::fromUtf16(Units[rest]);
    }
    return words.join(QStringLiteral(" e "));
}

// A whole number from 1 to 999.999.999.999.999.
QString integerWords(quint64 n)
{
    struct Scale
    {
        quint64 size;
        const char16_t *one;
        const char16_t *many;
    };
    static const Scale scales[] = {
        {1'000'000'000'000ULL, u"trilhão", u"trilhões"},
        {1'000'000'000ULL, u"bilhão", u"bilhões"},
        {1'000'000ULL, u"milhão", u"milhões"},
        {1'000ULL, u"mil", u"mil"},
        {1ULL, nullptr, nullptr},
    };

    std::vector<QString> groups;
    int lastGroup = 0;
    for (const Scale &scale : scales) {
        const int g = static_cast<int>((n / scale.size) % 1000);
        if (g == 0)
            continue;
        if (scale.size == 1)
            groups.push_back(groupWords(g));
        else if (scale.size == 1000 && g == 1)
            groups.push_back(QStringLiteral("mil")); // never "um mil"
        else
            groups.push_back(groupWords(g) + u' ' + QString::fromUtf16(g == 1 ? scale.one : scale.many));
        lastGroup = g;
    }

    // "mil e cem", "um milhão e duzentos mil", "mil e cinquenta", but "mil cento e um": the "e" goes
    // before the last group only when that group is below a hundred or a round hundred.
    QString words = groups.front();
    for (std::size_t i = 1; i < groups.size(); ++i) {
        const bool last = i + 1 == groups.size();
        words += last && (lastGroup < 100 || lastGroup % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        words += groups[i];
    }
    return words;
}

} // namespace

QString amountInWords(const QString &amountText)
{
    const std::optional<double> value = BrFormat::parseAmount(amountText);
    if (!value)
        throw AppError::typeMismatch();
    const double magnitude = std::abs(*value);
    if (!(magnitude < 1e15))
        throw AppError::overflow();

    // Read the amount back as it is shown, so the words and the figures agree to the cent.
    QString shown = BrFormat::amount(magnitude);
    shown.remove(u'.');
    const qsizetype comma = shown.indexOf(u',');
    const QString whole = shown.left(comma);
    if (whole.size() > 15) // 999.999.999.999.999,9 is a quadrillion at fifteen significant digits
        throw AppError::overflow();
    const quint64 reais = whole.toULongLong();
    const int cents = shown.mid(comma + 1).toInt();

    if (reais == 0 && cents == 0)
        return QStringLiteral("zero reais");

    QString words;
    if (reais > 0) {
        words = integerWords(reais);
        if (reais == 1)
            words += QStringLiteral(" real");
        else if (reais % 1'000'000 == 0)
            words += QStringLiteral(" de reais"); // "um milhão de reais", "dois bilhões de reais"
        else
            words += QStringLiteral(" reais");
    }
    if (cents > 0) {
        if (!words.isEmpty())
            words += QStringLiteral(" e ");
        words += groupWords(cents) + (cents == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (*value < 0)
        words.prepend(QStringLiteral("menos "));
    return words;
}

} // namespace talvora
