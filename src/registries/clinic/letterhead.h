#pragma once

#include "registries/clinic/clinicrecord.h"

#include <QList>
#include <QString>

namespace talvora {

class Report;

// The clinic's letterhead on the printed documents: the certificate, the clinical record, the audiometry and
// visual-acuity reports, the CAT, the referral guide and the client receipt. Each report keeps its own
// places and label names, and says which part of the letterhead each of its labels prints; what a part
// prints is decided here, once for all of them.
enum class LetterheadPart {
    RazaoSocial,         // the clinic's legal name
    RazaoSocialUpper,    // the same in upper case
    NomeFantasia,        // its trade name
    Cnpj,                // "CNPJ: " and the CNPJ as typed
    CnpjTrimmed,         // "CNPJ: " and the CNPJ without the blanks at its ends
    Telefones,           // the telephone and the mobile, " | " between the numbers that were given
    Email,               // the e-mail
    Endereco,            // the street line alone
    EnderecoCidadeUf,    // street, " - ", city, "/", state
    MedicoCrm,           // the examining doctor's name, " CRM - ", the CRM and its state; the name is what a
                         // line too long gives up, never the CRM
};

// The doctor named in a letterhead (the audiometry and acuity reports name the examining doctor there).
struct LetterheadDoctor
{
    QString nome;
    QString crm;
    QString uf{};  // the state of the CRM
};

// One label of a report's letterhead: its name in the report, the part it prints and a text printed after it
// (the blank some layouts keep after the e-mail).
struct LetterheadLabel
{
    QString name;
    LetterheadPart part;
    QString suffix{};
};

// What a part prints for that clinic and doctor: a text that a line too long may cut, and a tail that it
// never cuts. A telephone left as its mask prints nothing.
struct LetterheadText
{
    QString text;
    QString kept{};
};
LetterheadText letterheadText(LetterheadPart part, const ClinicRecord &clinic, const LetterheadDoctor &doctor = {});

// Writes the letterhead of `clinic` into the labels of `section` of the report; a label the report does
// not have is passed over.
void fillLetterhead(Report &report, const QString &section, const QList<LetterheadLabel> &labels,
                    const ClinicRecord &clinic, const LetterheadDoctor &doctor = {});

} // namespace talvora
