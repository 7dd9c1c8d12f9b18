#pragma once

#include "platform/report.h"

#include <QRectF>
#include <QString>

// A clinic as a real one fills the set-up wizard: long names and address, a telephone without a mobile, a
// doctor with a long name, and a logo of the size the wizard recommends. Every print that carries the
// letterhead is read back with it.
namespace talvora::test::Letterhead {

extern const QString RazaoSocial;
extern const QString NomeFantasia;
extern const QString Endereco;
extern const QString Cidade;
extern const QString Uf;
extern const QString Telefone;       // as the masked box keeps it
extern const QString CelularVazio;   // the mobile box left empty: only its mask
extern const QString Medico;
extern const QString Crm;

// The street, " - ", the city, "/" and the state, as the address lines that name the city print it.
QString enderecoCidadeUf();

// Writes the clinic above into the first clinic row, and the doctor's name and CRM into the doctor `codMedico`
// (none when 0). Throws AppError when the database fails.
void storeClinic(int codMedico = 0);

// A 240 x 100 picture in a colour that nothing else of a document prints, in `folder`.
QString recommendedLogo(const QString &folder);

// Whether page 1 of the PDF shows the logo of recommendedLogo whole, fitted into `area` (points; a null
// area: anywhere on the page, for a report drawn smaller to fit its sheet; a page that prints the logo twice
// is looked at around one area at a time): its printed colour keeps the
// picture's proportions and, inside the area, fills the area's width or height. "" when it does; otherwise
// what was printed.
QString wholeLogo(const QString &pdf, const QRectF &area = {});

} // namespace talvora::test::Letterhead
