#pragma once

#include <functional>

// The main window's navigation and search buttons, as the record windows switch them. The windows of this
// library cannot reach the toolbar themselves; start-up hands over the function that does it.
namespace talvora::Navigation {

using Enabler = std::function<void(bool enabled)>;

void setEnabler(Enabler enabler);  // an empty function: nothing to switch (no main window)
void enable(bool enabled);

} // namespace talvora::Navigation
