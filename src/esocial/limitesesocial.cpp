#include "esocial/limitesesocial.h"

#include "esocial/modesocial.h"

#include <QXmlStreamReader>

namespace talvora::modESocial {

const QList<LimiteTexto> &LimitesTexto()
{
    // The maxLength of each element in the schemas of layout S-1.3, and the form its type takes a text in (a
    // test compares both with the files).
    static const QList<LimiteTexto> limites{
        {QStringLiteral("evtMonit"), QStringLiteral("ideEvento/verProc"), 20, TipoTexto::Versao},
        {QStringLiteral("evtMonit"), QStringLiteral("ideVinculo/matricula"), 30, TipoTexto::Codigo},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/exame/obsProc"), 999, TipoTexto::Texto},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/medico/nmMed"), 70, TipoTexto::Nome},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/aso/medico/nrCRM"), 10, TipoTexto::Codigo},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/respMonit/nmResp"), 70, TipoTexto::Nome},
        {QStringLiteral("evtMonit"), QStringLiteral("exMedOcup/respMonit/nrCRM"), 10, TipoTexto::Codigo},

        {QStringLiteral("evtToxic"), QStringLiteral("ideEvento/verProc"), 20, TipoTexto::Versao},
        {QStringLiteral("evtToxic"), QStringLiteral("ideVinculo/matricula"), 30, TipoTexto::Codigo},
        {QStringLiteral("evtToxic"), QStringLiteral("toxicologico/nmMed"), 70, TipoTexto::Nome},
        {QStringLiteral("evtToxic"), QStringLiteral("toxicologico/nrCRM"), 10, TipoTexto::Codigo},

        {QStringLiteral("evtAdmPrelim"), QStringLiteral("ideEvento/verProc"), 20, TipoTexto::Versao},
        {QStringLiteral("evtAdmPrelim"), QStringLiteral("infoRegPrelim/matricula"), 30, TipoTexto::Codigo},

        {QStringLiteral("evtInfoEmpregador"), QStringLiteral("ideEvento/verProc"), 20, TipoTexto::Versao},

        {QStringLiteral("evtCAT"), QStringLiteral("ideEvento/verProc"), 20, TipoTexto::Versao},
        {QStringLiteral("evtCAT"), QStringLiteral("ideVinculo/matricula"), 30, TipoTexto::Codigo},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/obsCAT"), 999, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/dscLocal"), 255, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/dscLograd"), 100, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/nrLograd"), 10, TipoTexto::Codigo},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/localAcidente/codPostal"), 12, TipoTexto::Codigo},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/dscCompLesao"), 200, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/diagProvavel"), 100, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/codCID"), 4, TipoTexto::Codigo},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/observacao"), 255, TipoTexto::Texto},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/emitente/nmEmit"), 70, TipoTexto::Nome},
        {QStringLiteral("evtCAT"), QStringLiteral("cat/atestado/emitente/nrOC"), 14, TipoTexto::Codigo},
    };
    return limites;
}

namespace {
const LimiteTexto *limiteDe(const QString &evento, const QString &caminho)
{
    for (const LimiteTexto &limite : LimitesTexto())
        if (limite.evento == evento && limite.caminho == caminho)
            return &limite;
    Q_ASSERT_X(false, "LimiteDe", qPrintable(evento + QLatin1Char('/') + caminho));
    return nullptr;
}
} // namespace

int LimiteDe(const QString &evento, const QString &caminho)
{
    const LimiteTexto *limite = limiteDe(evento, caminho);
    return limite ? limite->maximo : 0;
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
    const LimiteTexto *limite = limiteDe(evento, caminho);
    const int maximo = limite ? limite->maximo : 0;
    const TipoTexto tipo = limite ? limite->tipo : TipoTexto::Texto;
    return ComprimentoNoEvento(TextoESocial(texto, tipo)) > maximo ? QString(item).arg(maximo) : QString();
}

} // namespace talvora::modESocial
