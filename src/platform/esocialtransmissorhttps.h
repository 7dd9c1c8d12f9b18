#pragma once

#include "platform/esocialtransmissor.h"

namespace talvora {

// The employer as the events identify it and the batch must repeat it: the 8-digit root of a CNPJ
// (tpInsc 1), all 11 digits of a CPF (tpInsc 2).
struct InscricaoESocial
{
    int tpInsc = 1;
    QString nrInsc;
};
InscricaoESocial inscricaoEmpregadorESocial(const QString &numero);

// The signer and sender itself: the event signed (enveloped XML-DSig, RSA-SHA256) with the key of a PKCS#12
// file, sent in a SOAP batch over HTTPS with the same certificate, the replies read as untrusted input.
class ESocialTransmissorHttps : public ESocialTransmissor
{
public:
    struct Servicos
    {
        QString envioProducao;
        QString consultaProducao;
        QString envioRestrita;
        QString consultaRestrita;
    };
    static Servicos servicosOficiais();

    // `arquivoCA` names a file of trusted authorities in place of the system's store (empty: the system's).
    explicit ESocialTransmissorHttps(Servicos servicos, QString arquivoCA = QString());

    // libxml2, xmlsec and libcurl, once for the whole run; false when any of them could not start.
    static bool initialiseLibraries();

    bool EnviarLoteEventos(const QString &xml, const QString &certificado, const QString &senha, qint16 tpAmb,
                           const QString &nrInscEmpregador, const QString &nrInscTransmissor, QString &protocolo,
                           QString &retorno) override;
    bool ConsultarLoteEventos(const QString &protocolo, const QString &certificado, const QString &senha,
                              qint16 tpAmb, QString &mensagem, QString &nrRecibo, QString &xmlRetorno) override;

private:
    Servicos m_servicos;
    QString m_arquivoCA;
};

} // namespace talvora
