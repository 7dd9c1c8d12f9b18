#pragma once

#include <QString>
#include <functional>

// Work of the run that its end must not cut short: an exchange with the eSocial service whose answer has to
// reach the event's row. The library that runs such work installs what is asked of it here, since the main
// window and the run's end come from earlier libraries.
namespace talvora::WorkInFlight {

struct Provider
{
    std::function<int()> pending;              // exchanges under way now
    std::function<QString(int)> waitingText;   // what the wait says while `pending` are under way
    std::function<void()> finishCurrentOnly;   // start nothing more: only those under way end, and are recorded
    std::function<void()> abandon;             // record those under way as interrupted, now
};

// Replaces what was installed; an empty provider has no work.
void install(Provider provider);

// True while the run waits to end; work must not start meanwhile.
bool leaving();

// Every way of ending the run comes here first. With nothing under way it returns at once. Otherwise work
// not started yet is left untouched, and a modal window says what is awaited, with the hourglass, until the
// exchanges under way have ended and been recorded; its "Sair sem aguardar" has them recorded as interrupted
// instead. The wait is bounded by the exchanges' own time limits.
void finishBeforeLeaving();

} // namespace talvora::WorkInFlight
