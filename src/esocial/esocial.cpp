/*
 * Connects the eSocial functions to two tables that common code calls without linking to this
 * library. Validating, building and saving events go to ESocialEvents, and control of the
 * transmission batches goes to WorkInFlight. Nothing is sent here, so the tables have to be filled
 * before a window uses them or the run ends.
 */
#include "esocial/esocial.h"

#include "common/esocialevents.h"
#include "common/workinflight.h"
#include "esocial/modesocialtransmissao.h"
#include "esocial/s1000.h"
#include "esocial/s2190.h"
#include "esocial/s2220.h"

namespace talvora::ESocial {

void installEvents()
{
    ESocialEvents::Operations ops;
    ops.ValidaS2220 = &modESocial::ValidaS2220;
    ops.MontaXMLS2220 = &modESocial::MontaXMLS2220;
    ops.SalvaXMLS2220 = &modESocial::SalvaXMLS2220;
    ops.ValidaS2190 = &modESocial::ValidaS2190;
    ops.SalvaXMLS2190 = &modESocial::SalvaXMLS2190;
    ops.SalvaXMLS1000 = &modESocial::SalvaXMLS1000;
    // A row left "Enviando" by a run that ended is recorded as interrupted on the way, so that its event
    // may be built again.
    ops.EventoEmTroca = [](const QString &tabela, qint32 id) {
        // EmEnvio alone answers true; an interrupted sending gives false.
        return modESocialTransmissao::SituacaoParaEnvio(tabela, id) == modESocialTransmissao::SituacaoEnvio::EmEnvio;
    };
    ESocialEvents::install(ops);

    WorkInFlight::Provider trocas;
    trocas.pending = &modESocialTransmissao::LotesEmCurso;
    trocas.waitingText = [](int eventos) {
        // 1 takes the singular text, while 3 gives "para 3 eventos".
        return eventos == 1 ? QStringLiteral("Aguardando a resposta do eSocial para 1 evento…")
                            : QStringLiteral("Aguardando a resposta do eSocial para %1 eventos…").arg(eventos);
    };
    trocas.finishCurrentOnly = &modESocialTransmissao::EncerraLotesNaSaida;
    trocas.abandon = &modESocialTransmissao::AbandonaLotesNaSaida;
    WorkInFlight::install(trocas);
}

} // namespace talvora::ESocial
