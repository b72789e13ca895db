#pragma once

#include "PlayerPictureView.h"
#include "VideoPlayer.h"

#include <memory>
#include <string>

namespace platform {

// Shows the pictures of a video player as they come, fitted by the content
// mode (aspect fit unless changed); nothing without a player or before its
// first picture. Holds its player.
class VideoPlayerView : public PlayerPictureView<VideoPlayer> {
public:
    using PlayerPictureView::PlayerPictureView;
    std::string className() const override { return "VideoPlayerView"; }
};

using VideoPlayerViewRef = std::shared_ptr<VideoPlayerView>;

} // namespace platform
