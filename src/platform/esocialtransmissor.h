#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace talvora {

// The signer and sender of eSocial events: what the transmission and the receipt query of the event tables
// talk to. A new instance serves one call. The password argument is held only for the call and never kept.
class ESocialTransmissor
{
public:
    virtual ~ESocialTransmissor();

    // Signs the event `xml`, sends it in a batch of its own with the certificate file `certificado` to the
    // service of environment `tpAmb` (1 production, 2 restricted production). True when the batch was
    // accepted; `protocolo` then holds its protocol. `retorno` always receives the account of the sending:
    // the service's reply document, or one plain line naming why nothing was accepted.
    virtual bool EnviarLoteEventos(const QString &xml, const QString &certificado, const QString &senha,
                                   qint16 tpAmb, const QString &nrInscEmpregador,
                                   const QString &nrInscTransmissor, QString &protocolo, QString &retorno) = 0;

    // Asks for the result of the batch `protocolo`. True when the result is definitive: a non-blank
    // `nrRecibo` is an accepted event, a blank one a rejection explained in `mensagem`. False while the
    // result is pending (blank `mensagem`, the reply document in `xmlRetorno`) or when the query failed.
    virtual bool ConsultarLoteEventos(const QString &protocolo, const QString &certificado, const QString &senha,
                                      qint16 tpAmb, QString &mensagem, QString &nrRecibo,
                                      QString &xmlRetorno) = 0;

    // A new instance from the installed factory; null when none can be created on this machine.
    static std::unique_ptr<ESocialTransmissor> create();
};

using ESocialTransmissorFactory = std::function<std::unique_ptr<ESocialTransmissor>()>;

// Tests replace the factory; an empty one restores the real transmitter to the official services.
void setESocialTransmissorFactory(ESocialTransmissorFactory factory);

} // namespace talvora
