#pragma once

// The eSocial library at start-up.
namespace talvora::ESocial {

// Puts the event operations that windows of earlier libraries call into the ESocialEvents table, and the
// exchanges with the service into what the end of the run waits for. Start-up and every test executable
// call it once, beside Program::registerAllWindows.
void installEvents();

} // namespace talvora::ESocial
