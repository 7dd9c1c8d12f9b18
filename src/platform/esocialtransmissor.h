#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace talvora {

// The signer and sender of eSocial events: what the transmission and the receipt query of the event tables
// talk to. An instance serves one command of the operator (one event, or every event of "Transmitir Todos"):
// the certificate opened for its first call is kept, in memory only, until the instance ends. One call at a
// time, from any one thread.
class ESocialTransmissor
{
public:
    virtual ~ESocialTransmissor();

    // The refusal of a certificate that cannot serve, checked before anything is signed or sent, so that
    // the event's row is not touched: a file that cannot be read or is not a certificate, a wrong password
    // ("Senha do certificado digital incorreta."), a certificate outside its validity dates ("O certificado
    // digital da clínica venceu em dd/MM/yyyy." or "… só é válido a partir de dd/MM/yyyy."). "" when it may
    // be used.
    virtual QString recusaDoCertificado(const QString &certificado, const QString &senha);

    // True when the last call failed for a cause that is not the event's own and would fail the next event
    // alike: no connection, a timeout, a failure of the secure channel, an HTTP 4xx or 5xx, a reply that is
    // not the service's document, a certificate that cannot be opened.
    virtual bool falhaGeral() const;

    // Cuts short the exchange under way on another thread (the program is ending and the operator would not
    // wait): the call returns soon, as failed. Safe from any thread; this instance serves no further call.
    virtual void interromper();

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
