#pragma once

#include "ImageView.h"

#include <memory>

namespace platform {

// Shows the pictures of a player (anything with currentPicture() and
// observePictures()) as they come, fitted by the content mode (aspect fit
// unless changed); nothing without a player or before its first picture.
// Holds its player.
template <class Player>
class PlayerPictureView : public ImageView {
public:
    explicit PlayerPictureView(Rect frame = {}) : ImageView(frame) { setContentMode(ImageContentMode::AspectFit); }

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player) {
        observation_.reset();
        player_ = std::move(player);
        setImage(player_ ? player_->currentPicture() : nullptr);
        // The observation goes with this view, so the player never calls a
        // view that is gone.
        if (player_)
            observation_ = player_->observePictures([this](const ImageRef& picture) { setImage(picture); });
    }

private:
    std::shared_ptr<Player> player_;
    std::shared_ptr<void> observation_;
};

} // namespace platform
