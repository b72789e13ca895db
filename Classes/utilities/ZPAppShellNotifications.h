#pragma once

#include "TypedNotification.h"
#include "ZPMoneyAmount.h"

// The notifications the app shell posts. Each comment names the object the
// notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
// A change of the wallet balance: the value before and the value set.
struct MyMoneyChange {
    ZPMoneyAmount oldValue;
    ZPMoneyAmount newValue;
};

namespace zpappshell {

// The app has become active (posted by the app delegate each time). The
// navigator observes it to put a half-done swipe back. object: none; user
// info: none.
inline constexpr platform::Name<> kApplicationDidBecomeActive{"kApplicationDidBecomeActive"};
// The app went to the background (first of the app delegate's steps).
// object: none; user info: none.
inline constexpr platform::Name<> kApplicationDidEnterBackground{"kApplicationDidEnterBackground"};
// The app is coming back to the foreground (the main screen re-reads the
// server clock). object: none; user info: none.
inline constexpr platform::Name<> kApplicationWillEnterForeground{"kApplicationWillEnterForeground"};
// Every video player stops (the app went to the background). object: none;
// user info: none.
inline constexpr platform::Name<> kAllVideoPlayerStop{"kAllVideoPlayerStopNotifaction"};
// Every audio player stops (the app went to the background). object: none;
// user info: none.
inline constexpr platform::Name<> kAllAudioPlayerStop{"kAllAudioPlayerStopNotifaction"};
// A touch event reached the touch-reporting window (CustomWindow).
// object: none; user info: "data", the event (CustomWindow::eventJson).
inline constexpr platform::Name<> kScreenTouch{"nScreenTouch"};

// The wallet balance was set (AppDelegateHooks::setMyMoney, on every call,
// also when the value stays the same); the gift chooser shows it. object:
// the change; user info: none.
inline constexpr platform::Name<MyMoneyChange> kMyMoneyChangedNotification{"myMoney"};

} // namespace zpappshell
