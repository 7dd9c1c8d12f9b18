/*
 * Replaces the eSocial transmitter with one that sends nothing: a call records its arguments, then
 * takes the next queued answer. All instances share one state, which the tests fill and read
 * through the free functions, so answers can be queued before the code under test creates its
 * transmitter. install() must run before that code asks the factory for one.
 */
#include "support/scriptedtransmissor.h"

#include <QQueue>
#include <QTest>

namespace talvora::test::ScriptedTransmissor {

namespace {

struct State
{
    bool creatable = true;
    int created = 0;
    QQueue<RespostaEnvio> respostasEnvio;
    QQueue<RespostaConsulta> respostasConsulta;
    QList<Envio> envios;
    QList<Consulta> consultas;
};
State &state()
{
    static State s;
    return s;
}

class Scripted : public ESocialTransmissor
{
public:
    bool EnviarLoteEventos(const QString &xml, const QString &certificado, const QString &senha, qint16 tpAmb,
                           const QString &nrInscEmpregador, const QString &nrInscTransmissor, QString &protocolo,
                           QString &retorno) override
    {
        // Recorded before the queue is checked, so an unexpected call can be seen in envios() too.
        state().envios.append({xml, certificado, senha, tpAmb, nrInscEmpregador, nrInscTransmissor});
        if (state().respostasEnvio.isEmpty()) {
            QTest::qFail("unexpected EnviarLoteEventos", __FILE__, __LINE__);
            // qFail() marks the test as failed but does not end it, so the call still has to
            // answer; the output arguments stay as the caller passed them.
            return false;
        }
        const RespostaEnvio r = state().respostasEnvio.dequeue();
        protocolo = r.protocolo;
        retorno = r.retorno;
        return r.resultado;
    }

    bool ConsultarLoteEventos(const QString &protocolo, const QString &certificado, const QString &senha,
                              qint16 tpAmb, QString &mensagem, QString &nrRecibo, QString &xmlRetorno) override
    {
        state().consultas.append({protocolo, certificado, senha, tpAmb});
        if (state().respostasConsulta.isEmpty()) {
            QTest::qFail("unexpected ConsultarLoteEventos", __FILE__, __LINE__);
            return false;
        }
        const RespostaConsulta r = state().respostasConsulta.dequeue();
        // The texts are filled whatever `resultado` says, so a test can script a refusal together
        // with its message.
        mensagem = r.mensagem;
        nrRecibo = r.nrRecibo;
        xmlRetorno = r.xmlRetorno;
        return r.resultado;
    }
};

} // namespace

void install()
{
    setESocialTransmissorFactory([]() -> std::unique_ptr<ESocialTransmissor> {
        // A refused creation is not counted in `created`.
        if (!state().creatable)
            return nullptr;
        ++state().created;
        return std::make_unique<Scripted>();
    });
}

void setCreatable(bool creatable) { state().creatable = creatable; }
void answerEnvio(const RespostaEnvio &resposta) { state().respostasEnvio.enqueue(resposta); }
void answerConsulta(const RespostaConsulta &resposta) { state().respostasConsulta.enqueue(resposta); }
QList<Envio> envios() { return state().envios; }
QList<Consulta> consultas() { return state().consultas; }
int instancesCreated() { return state().created; }

// A fresh State brings back the defaults of the struct. The factory stays installed, and instances
// already handed out go on with the emptied queues.
void reset() { state() = State(); }

} // namespace talvora::test::ScriptedTransmissor
