#pragma once

#include <QString>
#include <QtGlobal>

// The session log of each operator: a text file in the program folder named by the operator's code.
namespace talvora::Principal {

enum LogMode : qint16 {
    LogSessionStart = 1,
    LogSessionEnd = 3,
};

// The log file of an operator: the program folder, the code in five digits, ".log" (00001.log).
QString LogSessao(qint16 codOperador);

// Appends the start (an empty line, then the quoted start line) or the end of a session to the operator's
// log, creating the file when missing. Lines are UTF-8 and end in CR LF. Throws AppError when the file
// cannot be opened or written.
void GravaLog(qint16 modo, qint16 codOperador);

} // namespace talvora::Principal
