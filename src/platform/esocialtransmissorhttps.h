#pragma once

#include "platform/esocialtransmissor.h"

#include <QDateTime>
#include <atomic>
#include <memory>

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

// The clinic's PKCS#12 certificate opened once (its key derivations are most of what signing costs) and
// kept in memory only, wiped when this ends; it signs any number of events.
class AssinadorESocial
{
public:
    AssinadorESocial();
    ~AssinadorESocial();
    AssinadorESocial(const AssinadorESocial &) = delete;
    AssinadorESocial &operator=(const AssinadorESocial &) = delete;

    // Opens the file with the password. False, with a plain cause in `erro`, when it cannot be read or
    // opened, or holds no key and certificate. The validity dates are not looked at here.
    bool abrir(const QString &certificado, const QString &senha, QString &erro);
    bool aberto() const;
    // Whether this holds the file `certificado` opened with `senha`.
    bool abertoCom(const QString &certificado, const QString &senha) const;
    QDateTime validoDe() const;   // UTC
    QDateTime validoAte() const;  // UTC
    // "" when `agora` lies within the validity dates, else the refusal to show.
    QString recusaEm(const QDateTime &agora) const;

    // The event `xml` signed, as it goes into a batch: the root element with its Signature as the last
    // child, without the XML declaration. False, with a plain cause in `erro`, when it cannot be signed.
    bool assinar(const QString &xml, QByteArray &assinado, QString &erro) const;

    struct Aberto;
    const Aberto *dados() const { return m_aberto.get(); }

private:
    std::unique_ptr<Aberto> m_aberto;
};

// The event `xml` signed with the key and certificate of the PKCS#12 file `certificado` (opened for this one
// event), as AssinadorESocial::assinar gives it.
bool assinarEventoESocial(const QString &xml, const QString &certificado, const QString &senha, QByteArray &assinado,
                          QString &erro);

// How long a request to the service may take: to connect (the secure channel included), and in all.
struct PrazosESocial
{
    int conexaoMs = 10000;
    int totalMs = 60000;
};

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

    using Prazos = PrazosESocial;

    // `arquivoCA` names a file of trusted authorities in place of the system's store (empty: the system's).
    explicit ESocialTransmissorHttps(Servicos servicos, QString arquivoCA = QString(), Prazos prazos = Prazos());
    ~ESocialTransmissorHttps() override;

    // libxml2, xmlsec and libcurl, once for the whole run; false when any of them could not start.
    static bool initialiseLibraries();

    bool EnviarLoteEventos(const QString &xml, const QString &certificado, const QString &senha, qint16 tpAmb,
                           const QString &nrInscEmpregador, const QString &nrInscTransmissor, QString &protocolo,
                           QString &retorno) override;
    bool ConsultarLoteEventos(const QString &protocolo, const QString &certificado, const QString &senha,
                              qint16 tpAmb, QString &mensagem, QString &nrRecibo, QString &xmlRetorno) override;
    QString recusaDoCertificado(const QString &certificado, const QString &senha) override;
    bool falhaGeral() const override { return m_falhaGeral; }
    void interromper() override { m_interrompido = true; }

    // How many times this instance opened a certificate file.
    int certificadosAbertos() const { return m_aberturas; }

private:
    // The certificate of this instance's calls, opened at the first and kept for the others.
    bool certificado(const QString &arquivo, const QString &senha, QString &erro);

    Servicos m_servicos;
    QString m_arquivoCA;
    Prazos m_prazos;
    AssinadorESocial m_assinador;
    int m_aberturas = 0;
    bool m_falhaGeral = false;
    std::atomic<bool> m_interrompido{false};
};

} // namespace talvora
