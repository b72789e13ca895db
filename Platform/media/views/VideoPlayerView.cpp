#include "VideoPlayerView.h"

namespace platform {

VideoPlayerView::VideoPlayerView(Rect frame) : ImageView(frame) { setContentMode(ImageContentMode::AspectFit); }

void VideoPlayerView::setPlayer(std::shared_ptr<VideoPlayer> player) {
    observation_.reset();
    player_ = std::move(player);
    setImage(player_ ? player_->currentPicture() : nullptr);
    // The observation goes with this view, so the player never calls a view
    // that is gone.
    if (player_) observation_ = player_->observePictures([this](const ImageRef& picture) { setImage(picture); });
}

} // namespace platform
