#pragma once

// The round upload percentage the picture and video bubbles lay over their
// media: a 45-point white ring with the whole percent in it.

#include "Label.h"

#include <memory>
#include <string>

namespace zpchatmedia {

inline constexpr double kProgressSide = 45;

// The ring, showing "0%", hidden.
std::shared_ptr<platform::Label> makeProgressRing();
// The text of an upload fraction: the whole percent, truncated; "99%" once
// the fraction reaches 1 (the bubble shows 100% only when the message is
// sent).
std::string progressText(double fraction);

} // namespace zpchatmedia
