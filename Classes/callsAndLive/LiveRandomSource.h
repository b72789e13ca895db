#pragma once

// The one source of random choices of the live room's widgets: the bullet
// area's free lane, a floating heart's colour, tilt and path. The widgets
// take it as a shared pointer so that a test hands them one seeded source
// and sees the same choices on every run; without one they share the
// process-wide source, seeded from the system once.

#include <cstdint>
#include <memory>
#include <random>

class LiveRandomSource {
public:
    explicit LiveRandomSource(uint32_t seed) : engine_(seed) {}

    // A random 32-bit number.
    uint32_t next() { return static_cast<uint32_t>(engine_()); }
    // A whole number from 0 up to, not including, `bound`; a bound that is
    // not whole is cut to its whole part, and below 1 gives 0.
    int64_t below(double bound) {
        const auto whole = static_cast<int64_t>(bound);
        if (whole < 1) {
            return 0;
        }
        return static_cast<int64_t>(next() % static_cast<uint64_t>(whole));
    }

    static std::shared_ptr<LiveRandomSource> shared() {
        static const auto source = std::make_shared<LiveRandomSource>(std::random_device{}());
        return source;
    }

private:
    std::mt19937 engine_;
};
