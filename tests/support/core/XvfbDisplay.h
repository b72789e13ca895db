#pragma once

#include <string>

// An X display for tests of what needs one (GTK, the web engine): the one
// DISPLAY names when it is set, else a private Xvfb started on the first
// call (`Xvfb -displayfd`, which takes a free display number, with TCP off)
// and kept for the rest of the process. DISPLAY is then set for this
// process and the programs it starts. The server is stopped when the
// process exits, and killed with it if the process dies.
namespace zpchat::testing {

// The display's name (":N"). Throws, with Xvfb's output, when no server
// comes up within the patience bound.
std::string ensureXDisplay();

} // namespace zpchat::testing
