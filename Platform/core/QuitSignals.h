#pragma once

#include "RunLoop.h"

namespace platform {

// SIGTERM and SIGINT end the process promptly, whatever the loop is doing.
// The handler only writes to a pipe the loop watches (which stops the loop
// on its own thread, so that the way out runs as after a window close) and
// wakes a watchdog thread; if the process is still there kGraceSeconds after
// the first such signal (the loop busy, or the way out slow), the watchdog
// ends it with _exit(128 + the signal). Install once, from the loop's thread,
// before anything else sets handlers for these signals (SDL keeps a handler
// it finds). Keep the token while the loop runs.
class QuitSignals {
public:
    static constexpr int kGraceSeconds = 1;
    static FdWatchToken install(RunLoop& loop);
};

} // namespace platform
