#pragma once

#include "esocial/modesocialtransmissao.h"

#include <QString>

namespace talvora::test {

// The send of one stored event under way, as a workstation's "Transmitir" leaves it while the service has not
// answered yet: the clinic (made when there is none) is given a certificate (read only by the scripted
// transmitter) and a number where it has none, the event's company a number where it has none, and the program's own transmission takes the
// row ("Enviando", with the send's start). The service's answer, an accepted batch, is held back until
// conclui(), which records it as the transmission does.
class EnvioEmCurso
{
public:
    EnvioEmCurso(const QString &tabela, qint32 id);
    EnvioEmCurso(const EnvioEmCurso &) = delete;
    EnvioEmCurso &operator=(const EnvioEmCurso &) = delete;

    // The row was taken; otherwise why not.
    bool iniciado() const { return !m_operacao.concluida; }
    const QString &mensagem() const { return m_operacao.mensagem; }

    // The batch accepted with `protocolo`; true when the transmission counts it as accepted.
    bool conclui(const QString &protocolo);

private:
    modESocialTransmissao::Sessao m_sessao;
    modESocialTransmissao::Operacao m_operacao;
};

} // namespace talvora::test
