#pragma once

#include "esocial/modesocialtransmissao.h"

#include <QString>

namespace talvora::test {

// The send of one stored event under way, as a workstation's "Transmitir" leaves it while the service has not
// answered yet: the clinic (made when there is none) is given a certificate (read only by the scripted
// transmitter) and a number where it has none, the event's company a number where it has none, and the program's own transmission takes the
// row ("Enviando", with the send's start). The service's answer, an accepted batch, is held back until
// conclui(), which records it as the transmission does.
// Row `id` of `tabela` "Enviando", its send begun `segundos` before the database's clock (the clock the
// transmission judges a send by), as a send under way on another workstation leaves it, or, past the time
// limit, a run killed mid-exchange.
void ComecaEnvioHa(const QString &tabela, qint32 id, int segundos);

// The database's clock, in whole seconds since 1970.
qint64 SegundosDoBanco();

// The start of the send of row `id` of `tabela`, in the same seconds; -1 when it has none.
qint64 InicioDoEnvio(const QString &tabela, qint32 id);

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
