#pragma once

#include "Geometry.h"
#include "ScrollView.h"
#include "ViewController.h"

#include <memory>
#include <string>

namespace platform {
class GestureRecognizer;
} // namespace platform
class QV_ZPImageView;

// One picture full screen on black, zoomable from 1x to 5x (a pinch past a
// limit stays at it), closed by a single tap at any zoom. The opener sets
// `imageSize` (the scroll view's content size) and `iv` (an image view it
// fills), then presents it; forAvatar() does that for a person's large
// avatar. Main thread only.
class QV_ZPImageScroll_QVVC : public platform::ViewController, public platform::ScrollViewDelegate {
public:
    static constexpr double kMinimumZoom = 1;
    static constexpr double kMaximumZoom = 5;

    // A viewer of the person's large avatar: a screen-wide square centred on
    // the screen, the avatar loaded into it.
    static std::shared_ptr<QV_ZPImageScroll_QVVC> forAvatar(const std::string& userId, const std::string& userName);

    std::shared_ptr<QV_ZPImageView> iv;
    std::shared_ptr<platform::ScrollView> scrollView;
    platform::Size imageSize;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> viewForZooming(platform::ScrollView& scroll) override;
    // Keeps the picture centred while it is smaller than the view.
    void scrollViewDidZoom(platform::ScrollView& scroll) override;
    void scrollViewDidEndZooming(platform::ScrollView&, platform::View&, double) override {}
    void tapStart(platform::GestureRecognizer& recognizer);

private:
    void createScrollView();
    void setScrollViewProperty();
    void addTapGR();
};
