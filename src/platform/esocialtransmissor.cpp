#include "platform/esocialtransmissor.h"

#include "platform/esocialtransmissorhttps.h"

namespace talvora {

namespace {

std::unique_ptr<ESocialTransmissor> realTransmissor()
{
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

std::unique_ptr<ESocialTransmissor> ESocialTransmissor::create()
{
    return factory() ? factory()() : nullptr;
}

void setESocialTransmissorFactory(ESocialTransmissorFactory f)
{
    factory() = f ? std::move(f) : ESocialTransmissorFactory(realTransmissor);
}

} // namespace talvora
