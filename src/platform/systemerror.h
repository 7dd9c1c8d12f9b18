#pragma once

#include <QString>

namespace talvora {

// What an operating-system error code (errno) means, as a Portuguese phrase in lower case ("não há espaço
// livre no disco"), whatever the machine's language: the clinic reads every failure in Portuguese.
QString systemErrorText(int code);

} // namespace talvora
