/*
 * Composes the clinic's letterhead and writes it into a report's labels. fillLetterhead looks up
 * each listed label in the section, gets its wording from letterheadText and changes the element
 * in place. No state is kept between calls.
 */
#include "registries/clinic/letterhead.h"

#include "platform/report.h"
#include "platform/values.h"

namespace talvora {

LetterheadText letterheadText(LetterheadPart part, const ClinicRecord &clinic, const LetterheadDoctor &doctor)
{
    switch (part) {
    case LetterheadPart::RazaoSocial: return {clinic.razaoSocial};
    case LetterheadPart::RazaoSocialUpper: return {clinic.razaoSocial.toUpper()};
    case LetterheadPart::NomeFantasia: return {clinic.nomeFantasia};
    case LetterheadPart::Cnpj: return {QStringLiteral("CNPJ: ") + clinic.cgcCpf};
    case LetterheadPart::CnpjTrimmed: return {QStringLiteral("CNPJ: ") + clinic.cgcCpf.trimmed()};
    case LetterheadPart::Telefones: return {Values::joinFilled({clinic.telefone, clinic.celular}, QStringLiteral(" | "))};
    case LetterheadPart::Email: return {clinic.email};
    case LetterheadPart::Endereco: return {clinic.endereco};
    case LetterheadPart::EnderecoCidadeUf:
        return {clinic.endereco + QStringLiteral(" - ") + clinic.cidade + QLatin1Char('/') + clinic.uf};
    case LetterheadPart::MedicoCrm: {
        const QString uf = doctor.uf.trimmed();
        // The kept part opens with a blank because it prints right after the name: "Ana", "123"
        // and "SP" give "Ana" and " CRM - 123 SP"; without a state it ends at "123".
        return {doctor.nome, QStringLiteral(" CRM - ") + doctor.crm + (uf.isEmpty() ? QString() : QLatin1Char(' ') + uf)};
    }
    }
    // Every case returns, so only a value outside the enumerators gets here and prints nothing.
    return {};
}

void fillLetterhead(Report &report, const QString &section, const QList<LetterheadLabel> &labels,
                    const ClinicRecord &clinic, const LetterheadDoctor &doctor)
{
    // An element of that name that is not a label is left untouched too.
    for (const LetterheadLabel &label : labels)
        if (ReportElement *e = report.element(section, label.name); e && e->kind == ReportElementKind::Label) {
            const LetterheadText printed = letterheadText(label.part, clinic, doctor);
            // The layout's blank goes at the very end, after a kept tail too.
            e->caption = printed.kept.isEmpty() ? printed.text + label.suffix : printed.text;
            // Assigned even when empty, so that a tail from an earlier fill does not remain.
            e->tail = printed.kept.isEmpty() ? QString() : printed.kept + label.suffix;
        }
}

} // namespace talvora
