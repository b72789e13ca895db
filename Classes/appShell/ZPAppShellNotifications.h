#pragma once

// The notifications the app shell posts. Each comment names the object the
// notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
namespace zpappshell {

// The app has become active (posted by the app delegate each time). The
// navigator observes it to put a half-done swipe back. object: none; user
// info: none.
inline constexpr const char* kApplicationDidBecomeActive = "kApplicationDidBecomeActive";

} // namespace zpappshell
