#include "RunLoop.h"

#include <cstdio>

// The app delegate does not exist yet: until it does, the executable only
// brings up the main run loop and leaves at once.
int main() {
    auto& loop = platform::RunLoop::main();
    loop.post([&loop] { loop.stop(); });
    loop.run();
    std::puts("zpchat: the app shell is not built yet");
    return 0;
}
