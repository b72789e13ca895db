#pragma once

#include "TypedNotification.h"

#include <memory>

// The notifications that keep one medium sounding at a time: whoever is
// about to play or record posts them, and the voice and video players
// pause on them unless they posted them themselves. Observers match the
// texts exactly, spelling included.
namespace zpmedia {

// object: who is about to sound (the chat screen starting a recording, a
// player starting to play); user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kAllAudioPlayerPause{"kAllAudioPlayerPauseNotifaction"};
// object: as for kAllAudioPlayerPause; user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kAllVideoPlayerPause{"kAllVideoPlayerPauseNotifaction"};
// A video post has gone out (the composer, after publishing one); object
// and user info: none.
inline constexpr platform::Name<> kPostVideoSuccess{"Quvo_PostVideo_Success"};

} // namespace zpmedia
