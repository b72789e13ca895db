#pragma once

#include "LivePlayer.h"
#include "PlayerPictureView.h"

#include <memory>
#include <string>

namespace platform {

// The video of a live player: its pictures as they come, fitted by the
// content mode (aspect fit unless changed); nothing before the first
// picture or once the player stopped. Holds its player.
class LivePlayerView : public PlayerPictureView<LivePlayer> {
public:
    using PlayerPictureView::PlayerPictureView;
    std::string className() const override { return "LivePlayerView"; }

    // Puts a view of `player` into `container` at sub-view position
    // `position` (after the last one when there are fewer), filling the
    // container's bounds and following their size.
    static std::shared_ptr<LivePlayerView> attach(std::shared_ptr<LivePlayer> player, View& container,
                                                  size_t position);
};

using LivePlayerViewRef = std::shared_ptr<LivePlayerView>;

} // namespace platform
