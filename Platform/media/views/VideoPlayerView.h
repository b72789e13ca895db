#pragma once

#include "ImageView.h"
#include "VideoPlayer.h"

#include <memory>
#include <string>

namespace platform {

// Shows the pictures of a video player as they come, fitted by the content
// mode (aspect fit unless changed); nothing without a player or before its
// first picture. Holds its player.
class VideoPlayerView : public ImageView {
public:
    explicit VideoPlayerView(Rect frame = {});
    std::string className() const override { return "VideoPlayerView"; }

    const std::shared_ptr<VideoPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<VideoPlayer> player);

private:
    std::shared_ptr<VideoPlayer> player_;
    std::shared_ptr<void> observation_;
};

using VideoPlayerViewRef = std::shared_ptr<VideoPlayerView>;

} // namespace platform
