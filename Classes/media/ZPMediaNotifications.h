#pragma once

#include "TypedNotification.h"

#include <memory>

class MixerHostAudio;
class QV_ZPCaptureMedia;

// The notifications that keep one medium sounding at a time: whoever is
// about to play or record posts both, and every voice player pauses on the
// audio one unless it posted it itself (a video player starting posts it
// too, so a voice falls silent; no video player observes either). Observers
// match the texts exactly, spelling included.
namespace zpmedia {

// object: who is about to sound (the chat screen starting a recording, a
// player starting to play); user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kAllAudioPlayerPause{"kAllAudioPlayerPauseNotifaction"};
// object: as for kAllAudioPlayerPause; user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kAllVideoPlayerPause{"kAllVideoPlayerPauseNotifaction"};
// A video post has gone out (the composer, after publishing one); object
// and user info: none.
inline constexpr platform::Name<> kPostVideoSuccess{"Quvo_PostVideo_Success"};

// The image editor's text tool closed its entry (the editor puts its tool
// buttons back), on the turn after; object: the tool; user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kTextEditDone{"KTextEditDoneNotification"};
// An active text label was tapped (the text tool opens its entry on it),
// on the turn after; object: the label view; user info: none.
inline constexpr platform::Name<std::shared_ptr<const void>> kTextViewActiveViewDidTap{
    "kTextViewActiveViewDidTapNotification"};

// The voice-effects engine's playback stopped for an interruption or
// resumed after it; object: the engine; user info: none.
inline constexpr platform::Name<MixerHostAudio*> kMixerHostAudioObjectPlaybackStateDidChange{
    "MixerHostAudioObjectPlaybackStateDidChangeNotification"};

// A movie capture's recording reached its maximum (posted on the main loop,
// once per recording, only while it still records); object: the capture;
// user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPCaptureMedia>> kVideoRecordEnd{"kVideoRecordEndNotifaction"};

} // namespace zpmedia
