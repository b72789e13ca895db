#pragma once

// What the message model's files share and no caller needs.

#include <cstddef>
#include <memory>

namespace platform {
class Database;
}

namespace msgshared {

// Times beyond this (about three million years) are not times.
inline constexpr double kMaxAbsTime = 1e14;
// Bodies, notice objects and JSON values inside them nest no deeper than this.
inline constexpr std::size_t kMaxNesting = 64;

// The signed-in user's store (the messages' own idea of who that is); null
// when nobody is signed in.
std::shared_ptr<platform::Database> myDatabase();

} // namespace msgshared
