#pragma once

// What the camera screen and the short-video recorder share of their
// picture chain and recording indicator: the neutral smoothing group, the
// "00:00" clock text, the time axis with its label, the eleven styles'
// filters, titles and thumbnails, the slider rows and the panel's closing
// tap. Main thread only.

#include "Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class Slider;
class View;
namespace filters {
class BilateralFilter;
class BrightnessFilter;
class FilterGroup;
class FilterStage;
class PreviewSink;
} // namespace filters
} // namespace platform

namespace zpcamerachain {

// A smoothing group (bilateral smoothing off into brightness 0, the first
// the group's initial filter, the second its terminal one) and a new
// pass-through stage fed by it.
struct SmoothingChain {
    std::shared_ptr<platform::filters::FilterGroup> group;
    std::shared_ptr<platform::filters::BilateralFilter> bilateral;
    std::shared_ptr<platform::filters::BrightnessFilter> brightness;
    std::shared_ptr<platform::filters::FilterStage> passThrough;
};
SmoothingChain makeSmoothingChain();

// The full-screen live picture on black (aspect-fill), added to
// `root` (first, under the controls), and the sink that shows the frames
// in it.
struct LivePreview {
    std::shared_ptr<platform::ImageView> view;
    std::shared_ptr<platform::filters::PreviewSink> sink;
};
LivePreview addLivePreview(platform::View& root);

// "mm:ss" of whole seconds.
std::string timeText(int64_t seconds);

// The recording indicator in `root` (as wide as the screen): the 210 x 2
// time axis, centred, at `y`, and the white, shadowed "00:00" label
// (55 x 30) centred on it.
struct RecordingTime {
    std::shared_ptr<platform::ImageView> axis;
    std::shared_ptr<platform::Label> label;
};
RecordingTime addRecordingTime(platform::View& root, double y);

// The styles of the effects strips, by tag: 0 the picture as it is, 1 skin
// care, 2 to 10 the image filters.
inline constexpr int kStyleCount = 11;
// The title keys, by tag.
const char* styleTitle(int tag);
// The stages behind tags 1 to 10 (beautify, then the nine image filters):
// the stage of tag t is entry t - 1.
std::vector<std::shared_ptr<platform::filters::FilterStage>> makeStyleFilters();
// `picture` once through `stage` (a thumbnail).
platform::ImageRef renderThroughStage(const platform::ImageRef& picture,
                                      const std::shared_ptr<platform::filters::FilterStage>& stage);

// The skin-care sliders in `parent`: a view at (0, 20, screen width, 60)
// with two rows, each a white 14-point title (10, y, 40, 25) and a slider
// (50, y, width - 100, 30) starting at 0 that reports every value change:
// smoothing (0...6, "ZP_CameraExfoliating") at y 0, whitening (0...0.1,
// "ZP_CameraWhitening") at y 40.
struct SkinSliders {
    std::shared_ptr<platform::View> view;
    std::shared_ptr<platform::Slider> smoothing;
    std::shared_ptr<platform::Slider> whitening;
};
SkinSliders addSkinSliders(platform::View& parent, std::function<void(double)> smoothingChanged,
                           std::function<void(double)> whiteningChanged);

// Taps on `layer` outside `panel` (a subview of it) call `outside`; taps
// inside the panel do nothing.
void closeOnTapOutside(const std::shared_ptr<platform::View>& layer, const std::weak_ptr<platform::View>& panel,
                       std::function<void()> outside);

} // namespace zpcamerachain
