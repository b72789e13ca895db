#pragma once

#include "LivePublisher.h"
#include "PlayerPictureView.h"

#include <memory>
#include <string>

namespace platform {

// A live publisher's preview: the pictures it films as they will be sent
// (the beauty filter's work included), filling the view as a camera's
// preview does (aspect fill unless changed); nothing while the publisher
// does not run. Holds its publisher.
class LivePreviewView : public PlayerPictureView<LivePublisher> {
public:
    explicit LivePreviewView(Rect frame = {}) : PlayerPictureView(frame) {
        setContentMode(ImageContentMode::AspectFill);
        setClipsToBounds(true);
    }
    std::string className() const override { return "LivePreviewView"; }

    // Makes `preview` show the publisher: a preview view as its first
    // sub-view (under what the caller lays over it), filling its bounds and
    // following their size.
    static std::shared_ptr<LivePreviewView> attach(std::shared_ptr<LivePublisher> publisher, View& preview);
};

using LivePreviewViewRef = std::shared_ptr<LivePreviewView>;

} // namespace platform
