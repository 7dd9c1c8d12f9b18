/*
 * Builds the service's replies as bytes, from the inside out. ocorrenciasXml() and processamento()
 * make fragments, respostaEnvio() hands its content to soapReply() for the envelope, and
 * respostaConsulta() writes an envelope of its own. Arguments are inserted unchanged, so text must
 * already be valid UTF-8 XML content.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Replies of the eSocial web services as a local test server sends them: the SOAP envelopes of the batch's
// reception and of the batch query, and a SOAP fault.
namespace talvora::test::ESocialReplies {

// The operation's name gives both wrappers: "EnviarLoteEventos" becomes EnviarLoteEventosResponse
// around EnviarLoteEventosResult.
inline QByteArray soapReply(const QByteArray &operacao, const QByteArray &ns, const QByteArray &conteudo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<" + operacao + "Response xmlns=\"" + ns + "\"><" + operacao + "Result>" + conteudo + "</" + operacao
           + "Result></" + operacao + "Response></s:Body></s:Envelope>";
}

// Turns each pair of code and description into one entry, with the type fixed at 1. For (12, "x")
// the entry holds codigo 12 and descricao x.
inline QByteArray ocorrenciasXml(const QList<QPair<int, QByteArray>> &lista)
{
    // An empty list gives no element at all, not an empty <ocorrencias>.
    if (lista.isEmpty())
        return QByteArray();
    QByteArray b = "<ocorrencias>";
    for (const auto &o : lista)
        b += "<ocorrencia><tipo>1</tipo><codigo>" + QByteArray::number(o.first) + "</codigo><descricao>" + o.second
             + "</descricao></ocorrencia>";
    return b + "</ocorrencias>";
}

inline QByteArray respostaEnvio(int cd, const QByteArray &desc, const QString &protocolo,
                         const QList<QPair<int, QByteArray>> &ocorrencias = {})
{
    // Without a protocol the whole reception block is left out, so the reply carries just the
    // status.
    QByteArray recepcao;
    if (!protocolo.isEmpty())
        recepcao = "<dadosRecepcaoLote><dhRecepcao>2026-12-17T10:30:01</dhRecepcao>"
                   "<versaoAplicativoRecepcao>1.5.0</versaoAplicativoRecepcao><protocoloEnvio>"
                   + protocolo.toUtf8() + "</protocoloEnvio></dadosRecepcaoLote>";
    return soapReply(
        "EnviarLoteEventos", "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0",
        "<eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0\">"
        "<retornoEnvioLoteEventos><status><cdResposta>" + QByteArray::number(cd) + "</cdResposta><descResposta>"
            + desc + "</descResposta>" + ocorrenciasXml(ocorrencias) + "</status>" + recepcao
            + "</retornoEnvioLoteEventos></eSocial>");
}

// The reply document of the query, here with the namespace of the result bound to a prefix declared on the
// envelope, as some SOAP stacks write it.
inline QByteArray respostaConsulta(int cd, const QByteArray &desc, const QByteArray &ocorrencias,
                            const QByteArray &retornoEvento,
                            const QString &idEvento = QStringLiteral("ID1123456780000002026121710300000001"))
{
    // Empty `retornoEvento` means a batch reply with no event results. `ocorrencias` is ready-made
    // XML here, unlike the list that respostaEnvio() takes.
    QByteArray eventos;
    // Two different Ids appear: `idEvento` names the event that was sent, while the inner reply
    // document has its own, ending in 9 where the default event ends in 1. Code that matches on
    // the wrong one will not find its event.
    if (!retornoEvento.isEmpty())
        eventos = "<r:retornoEventos><r:evento Id=\"" + idEvento.toUtf8() + "\"><r:retornoEvento>"
                  "<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/retornoEvento/v1_2_1\">"
                  "<retornoEvento Id=\"ID1123456780000002026121710300000009\">" + retornoEvento
                  + "</retornoEvento></eSocial></r:retornoEvento></r:evento></r:retornoEventos>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:r=\"http://www.esocial.gov.br/schema/lote/eventos/envio/retornoProcessamento/v1_3_0\"><s:Body>"
           "<ConsultarLoteEventosResponse xmlns=\"http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/"
           "consulta/retornoProcessamento/v1_1_0\"><ConsultarLoteEventosResult>"
           "<r:eSocial><r:retornoProcessamentoLoteEventos><r:status><r:cdResposta>" + QByteArray::number(cd)
           + "</r:cdResposta><r:descResposta>" + desc + "</r:descResposta>" + ocorrencias + "</r:status>" + eventos
           + "</r:retornoProcessamentoLoteEventos></r:eSocial>"
             "</ConsultarLoteEventosResult></ConsultarLoteEventosResponse></s:Body></s:Envelope>";
}

// The result of a single event, in the form that respostaConsulta() takes as `retornoEvento`.
inline QByteArray processamento(int cd, const QByteArray &desc, const QList<QPair<int, QByteArray>> &ocorrencias,
                         const QString &recibo)
{
    QByteArray b = "<processamento><cdResposta>" + QByteArray::number(cd) + "</cdResposta><descResposta>" + desc
                   + "</descResposta>" + ocorrenciasXml(ocorrencias) + "</processamento>";
    // The receipt follows <processamento> as a sibling, not a child, and is left out when `recibo`
    // is empty.
    if (!recibo.isEmpty())
        b += "<recibo><nrRecibo>" + recibo.toUtf8() + "</nrRecibo><hash>abc=</hash></recibo>";
    return b;
}

// The fault sits directly in the body, with no Response or Result wrapper, so a reader must look
// for it before looking for a result.
inline QByteArray soapFault(const QByteArray &texto)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
           "<faultcode>s:Server</faultcode><faultstring xml:lang=\"pt-BR\">" + texto
           + "</faultstring></s:Fault></s:Body></s:Envelope>";
}

} // namespace talvora::test::ESocialReplies
