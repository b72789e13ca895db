#pragma once

#include "TypedNotification.h"

// The notifications the web pages observe that the rest of the app does not
// declare. Observers match the texts exactly.
namespace zpchat {

// A window other than the app's own has closed (a full-screen video's): the
// web page shows the status bar again. The desktop has one window, so
// nothing posts it there.
// object: none; user info: none.
inline constexpr platform::Name<> kWindowDidBecomeHiddenNotification{"UIWindowDidBecomeHiddenNotification"};

} // namespace zpchat
