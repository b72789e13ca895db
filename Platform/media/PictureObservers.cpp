/*
 * Holds observers weakly, so dropping a token ends its watch and the next notify clears the entry.
 */
#include "PictureObservers.h"

namespace platform {

std::shared_ptr<void> PictureObservers::observe(Observer observer) {
    auto held = std::make_shared<Observer>(std::move(observer));
    observers_.push_back(held);
    return held;
}

void PictureObservers::notify(ImageRef picture) {
    std::vector<std::shared_ptr<Observer>> live;
    std::erase_if(observers_, [&](const auto& weak) {
        auto observer = weak.lock();
        if (!observer) return true;
        live.push_back(std::move(observer));
        return false;
    });
    // Runs on locked copies, so an observer dropped meanwhile still hears this picture.
    for (const auto& observer : live) (*observer)(picture);
}

} // namespace platform
