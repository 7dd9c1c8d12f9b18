#pragma once

#include "platform/esocialtransmissor.h"

#include <QList>
#include <QString>

namespace talvora::test {

// The eSocial transmitter in tests: every instance the code creates answers from queues shared by all of
// them and records the arguments it was called with. A call with no answer queued was not expected: it fails
// the running test and answers false. The test main installs it, so no test reaches the real services unasked.
namespace ScriptedTransmissor {

struct Envio
{
    QString xml;
    QString certificado;
    QString senha;
    qint16 tpAmb = 0;
    QString nrInscEmpregador;
    QString nrInscTransmissor;
};
struct Consulta
{
    QString protocolo;
    QString certificado;
    QString senha;
    qint16 tpAmb = 0;
};

struct RespostaEnvio
{
    bool resultado = false;
    QString protocolo;
    QString retorno;
};
struct RespostaConsulta
{
    bool resultado = false;
    QString mensagem;
    QString nrRecibo;
    QString xmlRetorno;
};

void install();                         // the factory hands out scripted instances
void setCreatable(bool creatable);      // false: the factory has none to give
void answerEnvio(const RespostaEnvio &resposta);
void answerConsulta(const RespostaConsulta &resposta);
QList<Envio> envios();
QList<Consulta> consultas();
int instancesCreated();
void reset();                           // creatable again, queues and records emptied

} // namespace ScriptedTransmissor

} // namespace talvora::test
