#pragma once

#include "TypedNotification.h"

#include <string>

// The names the friend circle's post row posts; the feed screens observe
// them, whichever row posted.
namespace zpfeedcell {

// A web address in a post's text was tapped. Object: the address as it
// stands in the text. User info: none.
inline constexpr platform::Name<std::string> kCellTouchUrlNotification{"kCellTouchUrl_QVNotifaction"};
// A phone number in a post's text was tapped. Object: the number as it
// stands in the text. User info: none.
inline constexpr platform::Name<std::string> kCellTouchPhoneNotification{"kCellTouchPhone_QVNotifaction"};

} // namespace zpfeedcell
