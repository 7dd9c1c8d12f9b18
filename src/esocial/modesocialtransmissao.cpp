#include "esocial/modesocialtransmissao.h"

#include "platform/apperror.h"
#include "registries/clinic/clinicrecord.h"

namespace talvora::modESocialTransmissao {

qint16 ObterAmbiente()
{
    try {
        if (const auto clinic = firstClinicRecord())
            return qint16(clinic->certificadoAmbiente);
    } catch (const AppError &) {
    }
    return 2;
}

} // namespace talvora::modESocialTransmissao
