#pragma once

namespace talvora {

// The exam windows, made known to the window registry.
void registerExamWindows();

} // namespace talvora
