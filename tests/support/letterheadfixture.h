#pragma once

#include "platform/report.h"
#include "support/pdfpages.h"

#include <QMetaType>
#include <QRectF>
#include <QString>

// Clinics as real ones fill the set-up wizard, and a logo of the size the wizard recommends. Every print that
// carries the letterhead is read back with each of them.
namespace talvora::test::Letterhead {

struct Clinic
{
    QString razaoSocial;
    QString nomeFantasia;
    QString endereco;
    QString cidade;
    QString uf;
    QString telefone;  // as the masked box keeps it
    QString celular;   // the mobile box left empty: only its mask
    QString email;
    QString medico;
    QString crm;
    QString ufCrm;

    // The street, " - ", the city, "/" and the state, as the address lines that name the city print it.
    QString enderecoCidadeUf() const;
    // " CRM - ", the CRM and its state: what a doctor's line in a letterhead never gives up.
    QString crmLine() const;
};

// Long names and address, a telephone without a mobile, a doctor with a long name.
const Clinic &usual();
// A real clinic's longest facts: a legal name of 100 characters, an address of 120 with its city and state,
// a doctor's name of 50 and an e-mail as long as the narrowest letterhead holds.
const Clinic &longest();

// Adds the column "clinic" and a row for each clinic above, for a test's _data function.
void addClinics();

// Writes the clinic into the first clinic row, and the doctor's name, CRM and its state into the doctor
// `codMedico` (none when 0). Throws AppError when the database fails.
void storeClinic(const Clinic &clinic, int codMedico = 0);

// Whether `printed` (the words of an area joined by blanks) is `whole`, or its start ending in "…", as an area
// of one line prints a text that does not fit even in its smallest size. "" when it is; otherwise what was
// wrong.
QString wholeOrItsStart(const QString &printed, const QString &whole);

// Whether `printed` (the words of a letterhead's doctor line joined by blanks) is the doctor's name, or its
// start ending in "…", followed by the CRM and its state whole. "" when it is; otherwise what was wrong.
QString doctorLine(const QString &printed, const Clinic &clinic);

// Whether the clinic band `Section2` of an exam report (audiometry, visual acuity) and its signature lines print
// the clinic's and the doctor's facts read back from page 1: phones, legal name, street, e-mail whole, the
// doctor's line by doctorLine, the signature's name whole or its start, and "CRM - " and the CRM. "" when they
// do; otherwise what was wrong, one fact a line.
QString examLetterhead(const QList<Pdf::Word> &words, const ReportDefinition &layout, const Clinic &clinic);

// A 240 x 100 picture in a colour that nothing else of a document prints, in `folder`.
QString recommendedLogo(const QString &folder);

// Whether page 1 of the PDF shows the logo of recommendedLogo whole, fitted into `area` (points; a null
// area: anywhere on the page, for a report drawn smaller to fit its sheet; a page that prints the logo twice
// is looked at around one area at a time): its printed colour keeps the
// picture's proportions and, inside the area, fills the area's width or height. "" when it does; otherwise
// what was printed.
QString wholeLogo(const QString &pdf, const QRectF &area = {});

} // namespace talvora::test::Letterhead

Q_DECLARE_METATYPE(talvora::test::Letterhead::Clinic)
