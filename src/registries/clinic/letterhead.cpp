#include "registries/clinic/letterhead.h"

#include "platform/report.h"
#include "platform/values.h"

namespace talvora {

QString letterheadText(LetterheadPart part, const ClinicRecord &clinic, const LetterheadDoctor &doctor)
{
    switch (part) {
    case LetterheadPart::RazaoSocial: return clinic.razaoSocial;
    case LetterheadPart::RazaoSocialUpper: return clinic.razaoSocial.toUpper();
    case LetterheadPart::NomeFantasia: return clinic.nomeFantasia;
    case LetterheadPart::Cnpj: return QStringLiteral("CNPJ: ") + clinic.cgcCpf;
    case LetterheadPart::CnpjTrimmed: return QStringLiteral("CNPJ: ") + clinic.cgcCpf.trimmed();
    case LetterheadPart::Telefones: return Values::joinFilled({clinic.telefone, clinic.celular}, QStringLiteral(" | "));
    case LetterheadPart::Email: return clinic.email;
    case LetterheadPart::Endereco: return clinic.endereco;
    case LetterheadPart::EnderecoCidadeUf:
        return clinic.endereco + QStringLiteral(" - ") + clinic.cidade + QLatin1Char('/') + clinic.uf;
    case LetterheadPart::MedicoCrm: return doctor.nome + QStringLiteral(" CRM - ") + doctor.crm;
    }
    return QString();
}

void fillLetterhead(Report &report, const QString &section, const QList<LetterheadLabel> &labels,
                    const ClinicRecord &clinic, const LetterheadDoctor &doctor)
{
    for (const LetterheadLabel &label : labels)
        if (ReportElement *e = report.element(section, label.name); e && e->kind == ReportElementKind::Label)
            e->caption = letterheadText(label.part, clinic, doctor) + label.suffix;
}

} // namespace talvora
