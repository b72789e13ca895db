#pragma once

#include "TypedNotification.h"

// The names the live rooms post and observe.
namespace zplive {

// A live room was left (its quit request answered): the live-room list
// reloads its first page. Object: none. User info: none.
inline constexpr platform::Name<> kLiveListRefreshNotification{"kLiveListRefresh_QVNotification"};

} // namespace zplive
