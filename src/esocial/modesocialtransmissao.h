#pragma once

#include <QtGlobal>

// What the transmission of eSocial events needs from the clinic's record.
namespace talvora::modESocialTransmissao {

// The eSocial environment (tpAmb) of every event and of every call to the service: certificado_ambiente of
// the first clinic row (1 production, 2 restricted production). No row, a Null value or a failed read: 2.
qint16 ObterAmbiente();

} // namespace talvora::modESocialTransmissao
