#pragma once

// The names the post cell posts, observed by the feed screen. The names'
// texts are fixed; keep them exactly.

#include "TypedNotification.h"

#include <string>

// A link tapped in a post's text. object: the tapped text (std::string);
// user info: none.
inline constexpr platform::Name<std::string> kCellTouchUrlNotification{"kCellTouchUrl_QVNotifaction"};
// A phone number tapped in a post's text. object: the tapped number
// (std::string); user info: none.
inline constexpr platform::Name<std::string> kCellTouchPhoneNotification{"kCellTouchPhone_QVNotifaction"};
