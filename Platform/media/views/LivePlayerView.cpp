/*
 * Builds a view at the container's current bounds and gives it the player before inserting it, so
 * it goes in with the player's current picture.
 */
#include "LivePlayerView.h"

namespace platform {

std::shared_ptr<LivePlayerView> LivePlayerView::attach(std::shared_ptr<LivePlayer> player, View& container,
                                                       size_t position) {
    auto view = std::make_shared<LivePlayerView>(container.bounds());
    view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    view->setPlayer(std::move(player));
    container.insertSubview(view, position);
    return view;
}

} // namespace platform
