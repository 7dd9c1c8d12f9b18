#pragma once

#include <QString>
#include <QtGlobal>

// Sending a stored eSocial event and asking for its result, through the signer and sender (ESocialTransmissor),
// and what both need from the clinic's record. None of these shows anything or throws.
namespace talvora::modESocialTransmissao {

// The eSocial environment (tpAmb) of every event and of every call to the service: certificado_ambiente of
// the first clinic row (1 production, 2 restricted production). No row, a Null value or a failed read: 2.
qint16 ObterAmbiente();

// The clinic's certificate file and its plain password. Both are set to "" first; true when both, trimmed,
// are non-empty. A stored password that cannot be read on this workstation (no key file, another key)
// counts as none, so that the operator types it again on the clinic's certificate page.
bool ObterCertificado(QString &arquivo, QString &senha);

// The digits of CGC_CPF of the client company of row `id` of the event table `tabela`; "" when the row or the
// company is missing, the read fails, or `tabela` is not one of the five event tables.
QString CNPJEmpresaDoEvento(qint32 id, const QString &tabela);

// The digits of CGC_CPF of the first clinic row; "" when there is none or the read fails.
QString CNPJClinica();

// Sends the stored event of row `id` of `tabela` (ASO, Exame_Toxicologico, Acidente_Trabalho,
// Registro_Preliminar, Registro_InfoEmpregador) and records the protocol or the failure in the row. True only
// when the batch was accepted with a protocol; `mensagem` always receives the text to show.
bool TransmitirEvento(qint32 id, QString &mensagem, const QString &tabela);

// Asks for the result of the transmitted event of row `id` of `tabela` and records the receipt or the
// rejection. True only when a definitive result was recorded; `mensagem` receives the text to show, "" when
// the result is still pending.
bool ConsultarRecibo(qint32 id, QString &mensagem, const QString &tabela);

} // namespace talvora::modESocialTransmissao
