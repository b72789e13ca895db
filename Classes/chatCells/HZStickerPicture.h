#pragma once

// How the sticker screens' cells show one sticker address: an address with
// ".gif" anywhere in its text through the cached animated-image loader
// (ZPAnimatedImageLoader), any other through the image download and cache
// library, both over the placeholder "message_placeholder".
//
// A cell that is filled again before a picture arrives drops the late
// picture: each fill takes a new ticket, and a picture whose ticket has
// gone is not shown. Main thread only.

#include <memory>
#include <string>

namespace platform {
class ImageView;
}

class HZStickerPicture {
public:
    static constexpr const char* kPlaceholderImage = "message_placeholder";
    static constexpr const char* kAnimatedMark = ".gif";

    // What a cell holds while it waits for its picture.
    using Ticket = std::shared_ptr<int>;

    // Shows `url` in `view` and returns the ticket the cell keeps until its
    // next fill (replacing it drops what is still on its way).
    static Ticket show(const std::shared_ptr<platform::ImageView>& view, const std::string& url);
    // Whether the address takes the animated path.
    static bool isAnimated(const std::string& url);
};
