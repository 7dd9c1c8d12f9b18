/*
 * Gives the login an upgrade call that returns without doing anything.
 */
#include "foundation/schemaupgrade_shim.h"

namespace talvora::SchemaUpgrade {

void verificaAtualizacoes()
{
}

} // namespace talvora::SchemaUpgrade
