#pragma once

#include "Image.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Who watches a player's pictures: each observer hears every picture shown
// while the token observe() gave for it lives. Main loop only.
class PictureObservers {
public:
    using Observer = std::function<void(const ImageRef&)>;

    std::shared_ptr<void> observe(Observer observer);
    // Tells every live observer; one may add or drop observers meanwhile.
    void notify(ImageRef picture);

private:
    std::vector<std::weak_ptr<Observer>> observers_;
};

} // namespace platform
