/*
 * Supplies clinic data for letterhead tests and checks what a print shows of it. usual() and
 * longest() feed addClinics, which makes test rows, and storeClinic puts a clinic into the
 * database. The text checks then compare words read back from the print, while wholeLogo measures
 * the logo's pixels on the drawn page. The checks return an empty string on success and a
 * description otherwise, so a failing test can show the reason.
 */
#include "support/letterheadfixture.h"

#include "platform/database.h"
#include "support/logofile.h"
#include "support/pdfpages.h"

#include <QImage>
#include <QTest>

namespace talvora::test::Letterhead {

namespace {
// Shared by recommendedLogo, which paints with it, and wholeLogo, which searches for it.
const QColor LogoColour(220, 20, 60);
constexpr int Dpi = 144;
} // namespace

QString Clinic::enderecoCidadeUf() const
{
    return endereco + QStringLiteral(" - ") + cidade + QLatin1Char('/') + uf;
}

// For usual() this gives " CRM - 123456 SP". The leading blank lets doctorLine cut it off and be
// left with the bare name.
QString Clinic::crmLine() const
{
    return QStringLiteral(" CRM - ") + crm + QLatin1Char(' ') + ufCrm;
}

const Clinic &usual()
{
    static const Clinic clinic{
        .razaoSocial = QStringLiteral("SAÚDE LABORAL MEDICINA DO TRABALHO E SEGURANÇA OCUPACIONAL LTDA"),
        .nomeFantasia = QStringLiteral("SAÚDE LABORAL MEDICINA DO TRABALHO"),
        .endereco = QStringLiteral("AVENIDA BRIGADEIRO FARIA LIMA, 1811 - SALA 501"),
        .cidade = QStringLiteral("SÃO PAULO"),
        .uf = QStringLiteral("SP"),
        .telefone = QStringLiteral("(11)3285-1234"),
        .celular = QStringLiteral("(  )     -    "),
        .email = QStringLiteral("contato@saudelaboral.com.br"),
        .medico = QStringLiteral("MÁRCIA HELENA FIGUEIREDO"),
        .crm = QStringLiteral("123456"),
        .ufCrm = QStringLiteral("SP"),
    };
    return clinic;
}

// Starts from usual(), so the city, phones, trade name and CRM are the same in both clinics.
const Clinic &longest()
{
    static const Clinic clinic = [] {
        Clinic c = usual();
        c.razaoSocial = QStringLiteral("CENTRO DE MEDICINA E SEGURANÇA DO TRABALHO SÃO LUCAS SERVIÇOS MÉDICOS "
                                       "OCUPACIONAIS INTEGRADOS - LTDA");
        c.endereco = QStringLiteral("AVENIDA BRIGADEIRO FARIA LIMA, 1811 - CONJUNTO 1501 - 15 ANDAR - BLOCO 12 - "
                                    "TORRE NORTE - JARDIM PAULISTA");
        c.email = QStringLiteral("agendamentos@saolucasmedicinatrabalho.com.br");
        c.medico = QStringLiteral("MÁRCIA HELENA FIGUEIREDO DE ALBUQUERQUE CAVALCANTI");
        return c;
    }();
    return clinic;
}

void addClinics()
{
    QTest::addColumn<Clinic>("clinic");
    QTest::newRow("usual") << usual();
    QTest::newRow("longest") << longest();
}

// The first UPDATE has no WHERE and so writes to every row of Cadastro_Empresas.
void storeClinic(const Clinic &clinic, int codMedico)
{
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Razao_Social = ?, Nome_Fantasia = ?, Endereco = ?, "
                                 "cidade = ?, UF = ?, Telefone = ?, Celular = ?, Email = ?"),
                  {clinic.razaoSocial, clinic.nomeFantasia, clinic.endereco, clinic.cidade, clinic.uf, clinic.telefone,
                   clinic.celular, clinic.email});
    if (codMedico != 0)
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET nome = ?, CRM = ?, UF_CRM = ? WHERE CodMedico = ?"),
                      {clinic.medico, clinic.crm, clinic.ufCrm, codMedico});
}

QString wholeOrItsStart(const QString &printed, const QString &whole)
{
    if (printed == whole)
        return QString();
    // The size test refuses a lone "…", whose empty start would match any text. "MÁRCIA HEL…"
    // passes for "MÁRCIA HELENA FIGUEIREDO", because "MÁRCIA HEL" begins it.
    if (!printed.endsWith(QStringLiteral("…")) || printed.size() < 2 || !whole.startsWith(printed.chopped(1)))
        return printed + QStringLiteral(": neither ") + whole + QStringLiteral(" nor its start and …");
    return QString();
}

// "MÁRCIA HEL… CRM - 123456 SP" loses its last 16 characters, and "MÁRCIA HEL…" is then judged as
// a name that may be cut short.
QString doctorLine(const QString &printed, const Clinic &clinic)
{
    const QString crm = clinic.crmLine();
    if (!printed.endsWith(crm))
        return printed + QStringLiteral(": the CRM and its state are not whole at its end");
    return wholeOrItsStart(printed.chopped(crm.size()), clinic.medico);
}

QString examLetterhead(const QList<Pdf::Word> &words, const ReportDefinition &layout, const Clinic &clinic)
{
    // Joins the words with single blanks, so a text wrapped over several lines still equals the
    // stored one.
    auto joined = [&](const char *section, const char *name) {
        return Pdf::printedIn(words, layout, QString::fromLatin1(section), QString::fromLatin1(name)).join(QLatin1Char(' '));
    };
    QStringList wrong;
    auto same = [&](const char *section, const char *name, const QString &expected) {
        if (const QString printed = joined(section, name); printed != expected)
            wrong << QString::fromLatin1(name) + QStringLiteral(": ") + printed + QStringLiteral(" instead of ") + expected;
    };
    same("Section2", "lblTelefones", clinic.telefone);
    // Whole, however long: the texts shrink and wrap within their areas.
    same("Section2", "lblEmpresa", clinic.razaoSocial);
    same("Section2", "lblEndereco", clinic.endereco);
    same("Section2", "lblEmail", clinic.email);
    // The doctor's line gives up the end of a long name, never the CRM and its state.
    wrong << doctorLine(joined("Section2", "Label4"), clinic);
    // The signature's one line holds 40 letters of the doctor's name in its smallest size.
    wrong << wholeOrItsStart(joined("Section1", "lblMedico"), clinic.medico);
    same("Section1", "lblCRM", QStringLiteral("CRM - ") + clinic.crm);
    // doctorLine and wholeOrItsStart add an empty string when they find nothing wrong. Left in,
    // these would turn a clean result into line breaks.
    wrong.removeAll(QString());
    return wrong.join(QLatin1Char('\n'));
}

QString recommendedLogo(const QString &folder)
{
    // The size sets the 2.4 proportion that wholeLogo expects; change the two together.
    return logoFile(folder, QStringLiteral("picture"), QSize(240, 100), LogoColour);
}

// Finds the smallest rectangle around the pixels in the logo's colour, converts it to points, and
// tests its proportions, position and size in that order.
QString wholeLogo(const QString &pdf, const QRectF &area)
{
    const QImage page = Pdf::render(pdf, 1, Dpi);
    if (page.isNull())
        return QStringLiteral("the page could not be drawn");
    // 144 / 72 = 2 pixels per point.
    const qreal perPoint = Dpi / 72.0;
    // Around the frame only, when there is one: a page may carry the logo more than once.
    QRect scan = page.rect();
    // The 8 extra pixels (4 points) a side let a logo that sticks out of its frame be seen and
    // reported instead of being cropped to fit. The intersection keeps the scan within the page.
    if (!area.isNull())
        scan &= QRectF(area.left() * perPoint, area.top() * perPoint, area.width() * perPoint, area.height() * perPoint)
                    .toAlignedRect()
                    .adjusted(-8, -8, 8, 8);
    QRect bounds;
    for (int y = scan.top(); y <= scan.bottom(); ++y)
        for (int x = scan.left(); x <= scan.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A tolerance of 40 per channel accepts small shifts in colour; edge pixels blended
            // further into the paper are left out, which the slack below makes up for.
            if (qAbs(c.red() - LogoColour.red()) < 40 && qAbs(c.green() - LogoColour.green()) < 40
                && qAbs(c.blue() - LogoColour.blue()) < 40)
                bounds |= QRect(x, y, 1, 1);
        }
    if (bounds.isEmpty())
        return QStringLiteral("no logo on the page");
    const QRectF printed(bounds.left() / perPoint, bounds.top() / perPoint, bounds.width() / perPoint,
                         bounds.height() / perPoint);
    const QString seen = QStringLiteral("logo printed at %1,%2 %3 x %4 pt")
                             .arg(printed.left(), 0, 'f', 1)
                             .arg(printed.top(), 0, 'f', 1)
                             .arg(printed.width(), 0, 'f', 1)
                             .arg(printed.height(), 0, 'f', 1);
    // Two pixels of the drawing at most are lost to each edge.
    const qreal slack = 2.5 / perPoint;
    const qreal ratio = printed.width() / printed.height();
    // The allowed error grows as the logo shrinks. At 40 points high it is 2.4 * 2 * 1.25 / 40 =
    // 0.15, so ratios from 2.25 to 2.55 pass.
    if (qAbs(ratio - 2.4) > 2.4 * 2 * slack / printed.height())
        return seen + QStringLiteral(": not in the picture's proportions");
    if (area.isNull())
        return QString();
    if (!area.adjusted(-slack, -slack, slack, slack).contains(printed))
        return seen + QStringLiteral(": outside its frame");
    // Fails only when both sides fall short, since a picture that keeps its proportions may fill
    // just one. In a 120 x 40 frame the logo prints as 96 x 40: the width is 24 short, but the
    // height fits.
    if (qAbs(printed.width() - area.width()) > 2 * slack && qAbs(printed.height() - area.height()) > 2 * slack)
        return seen + QStringLiteral(": smaller than its frame allows");
    return QString();
}

} // namespace talvora::test::Letterhead
