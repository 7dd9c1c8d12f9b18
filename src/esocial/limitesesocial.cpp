#include "esocial/limitesesocial.h"

#include "esocial/modesocial.h"

#include <QXmlStreamReader>

namespace talvora::modESocial {

const QList<LimiteTexto> &LimitesTexto()
{
    // The maxLength of each element in the schemas of layout S-1.3 (a test compares them with the files).
    static const QList<LimiteTexto> limites{
        {QStringLiteral("evtMonit"), QStringLiteral("ideEvento/verProc"), 20},
        {QStringLiteral("evtMonit"), QStringLiteral("ideVinculo/matricula"), 30},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/exame/obsProc"), 999},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/medico/nmMed"), 70},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/medico/nrCRM"), 10},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/respMonit/nmResp"), 70},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/respMonit/nrCRM"), 10},

        {QStringLiteral("evtToxic"), QStringLiteral("ideEvento/verProc"), 20},
        {QStringLiteral("evtToxic"), QStringLiteral("ideVinculo/matricula"), 30},
        {QStringLiteral("evtToxic"), QStringLiteral("toxicologico/nmMed"), 70},
        {QStringLiteral("evtToxic"), QStringLiteral("toxicologico/nrCRM"), 10},

        {QStringLiteral("evtAdmPrelim"), QStringLiteral("ideEvento/verProc"), 20},
        {QStringLiteral("evtAdmPrelim"), QStringLiteral("infoRegPrelim/matricula"), 30},

        {QStringLiteral("evtInfoEmpregador"), QStringLiteral("ideEvento/verProc"), 20},

        {QStringLiteral("evtCAT"), QStringLiteral("ideEvento/verProc"), 20},
        {QStringLiteral("evtCAT"), QStringLiteral("ideVinculo/matricula"), 30},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/obsCAT"), 999},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/dscLocal"), 255},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/dscLograd"), 100},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/nrLograd"), 10},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/codPostal"), 12},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/dscCompLesao"), 200},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/diagProvavel"), 100},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/codCID"), 4},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/observacao"), 255},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/emitente/nmEmit"), 70},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/emitente/nrOC"), 14},
    };
    return limites;
}

int LimiteDe(const QString &evento, const QString &caminho)
{
    for (const LimiteTexto &limite : LimitesTexto())
        if (limite.evento == evento && limite.caminho == caminho)
            return limite.maximo;
    Q_ASSERT_X(false, "LimiteDe", qPrintable(evento + QLatin1Char('/') + caminho));
    return 0;
}

qsizetype ComprimentoNoEvento(const QString &texto)
{
    // Read back through an XML reader, so that what counts is what the service's parser sees.
    QXmlStreamReader reader(QStringLiteral("<v>") + EscapaXML(texto) + QStringLiteral("</v>"));
    reader.readNextStartElement();
    return reader.readElementText().toUcs4().size();
}

QString ItemSeExcede(const QString &evento, const QString &caminho, const QString &texto, const QString &item)
{
    const int maximo = LimiteDe(evento, caminho);
    return ComprimentoNoEvento(texto) > maximo ? QString(item).arg(maximo) : QString();
}

} // namespace talvora::modESocial
