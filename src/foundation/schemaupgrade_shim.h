#pragma once

// Stands in for the schema upgrade until it joins this branch; the login calls it by its final name.
namespace talvora::SchemaUpgrade {

void verificaAtualizacoes();

} // namespace talvora::SchemaUpgrade
