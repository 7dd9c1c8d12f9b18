#pragma once

#include "platform/esocialtransmissor.h"

namespace talvora {

// The employer as the events identify it and the batch must repeat it: the 8-digit root of a CNPJ
// (tpInsc 1), all 11 digits of a CPF (tpInsc 2). The transmission of the event tables already passes the
// number in the event's own form (the eSocial library's identification, out of this library's reach), which
// this leaves as it is; a whole CNPJ is cut to its root the same way.
struct InscricaoESocial
{
    int tpInsc = 1;
    QString nrInsc;
};
InscricaoESocial inscricaoEmpregadorESocial(const QString &numero);

// The event `xml` signed with the key and certificate of the PKCS#12 file `certificado`, as it goes into a
// batch: the root element with its Signature as the last child, without the XML declaration. False, with a
// plain cause in `erro`, when the file cannot be opened with the password or the event cannot be signed.
bool assinarEventoESocial(const QString &xml, const QString &certificado, const QString &senha, QByteArray &assinado,
                          QString &erro);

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
