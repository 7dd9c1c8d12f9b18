/*
 * Creates transmitters through one replaceable factory, realTransmissor() until another is set,
 * and gives the base class its defaults: no refusal, no general failure, nothing to interrupt.
 */
#include "platform/esocialtransmissor.h"

#include "platform/esocialtransmissorhttps.h"

namespace talvora {

namespace {

std::unique_ptr<ESocialTransmissor> realTransmissor()
{
    // When the libraries cannot be initialised, create() hands this null on to its caller.
    if (!ESocialTransmissorHttps::initialiseLibraries())
        return nullptr;
    return std::make_unique<ESocialTransmissorHttps>(ESocialTransmissorHttps::servicosOficiais());
}

ESocialTransmissorFactory &factory()
{
    static ESocialTransmissorFactory f = realTransmissor;
    return f;
}

} // namespace

ESocialTransmissor::~ESocialTransmissor() = default;

QString ESocialTransmissor::recusaDoCertificado(const QString &, const QString &)
{
    return QString();
}

bool ESocialTransmissor::falhaGeral() const
{
    return false;
}

void ESocialTransmissor::interromper() {}

std::unique_ptr<ESocialTransmissor> ESocialTransmissor::create()
{
    return factory() ? factory()() : nullptr;
}

void setESocialTransmissorFactory(ESocialTransmissorFactory f)
{
    // An empty `f` is replaced here, so the stored factory stays callable.
    factory() = f ? std::move(f) : ESocialTransmissorFactory(realTransmissor);
}

} // namespace talvora
