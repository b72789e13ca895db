/*
 * Assembles filter stages and views for camera screens and hands them back as shared pointers,
 * mostly grouped in small structs. The functions keep no changing state between calls, so each
 * call makes fresh objects and the caller decides how long to hold them. Connecting a camera to
 * the smoothing group, or a stage to the preview sink, is left to the caller. A style's tag ties
 * the title table to the filter list, so the two have to keep the same order.
 */
#include "ZPCameraChain.h"

#include "FilterGraph.h"
#include "ImageView.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "Slider.h"
#include "TapGestureRecognizer.h"

#include <cfloat>
#include <cstdio>

namespace zpcamerachain {

SmoothingChain makeSmoothingChain() {
    SmoothingChain chain;
    chain.group = std::make_shared<platform::filters::FilterGroup>();
    chain.bilateral = std::make_shared<platform::filters::BilateralFilter>();
    // With this factor and a brightness of 0 the chain starts out neutral; the caller adjusts both
    // filters later through the returned pointers.
    chain.bilateral->distanceNormalizationFactor = FLT_MAX;
    chain.brightness = std::make_shared<platform::filters::BrightnessFilter>();
    chain.brightness->brightness = 0;
    // The order of these two calls decides the ends of the group: pictures enter at the bilateral
    // filter and leave after the brightness filter.
    chain.group->addFilter(chain.bilateral);
    chain.group->addFilter(chain.brightness);
    chain.passThrough = std::make_shared<platform::filters::PassThroughFilter>();
    // Attached to the group and not to a single filter, so the stage receives the finished result
    // of the whole group.
    chain.group->addTarget(chain.passThrough);
    return chain;
}

LivePreview addLivePreview(platform::View& root) {
    LivePreview live;
    live.view = std::make_shared<platform::ImageView>(
        platform::Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    live.view->setBackgroundColor(platform::Color::blackColor());
    live.view->setContentMode(platform::ImageContentMode::AspectFill);
    // Aspect-fill enlarges a picture of other proportions past the view's edges, and clipping cuts
    // off that overhang.
    live.view->setClipsToBounds(true);
    root.addSubview(live.view);
    live.sink = std::make_shared<platform::filters::PreviewSink>(live.view);
    return live;
}

std::string timeText(int64_t seconds) {
    char text[32];
    // The precision pads to two digits but does not cut longer numbers, and minutes do not roll
    // over into hours: 75 gives "01:15", 3600 gives "60:00" and 6000 gives "100:00".
    std::snprintf(text, sizeof text, "%.2ld:%.2ld", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
    return text;
}

RecordingTime addRecordingTime(platform::View& root, double y) {
    const double w = platform::Screen::width();
    RecordingTime time;
    time.axis = std::make_shared<platform::ImageView>(platform::Rect((w - 210) / 2, y, 210, 2));
    time.axis->setImage(QV_SkinManage::imageNamed("time_axis"));
    root.addSubview(time.axis);
    // The axis is 2 high, so its middle is y + 1, and half the label's height of 30 is taken off.
    // With y at 100 the label runs from 86 to 116, centred on 101. It is added after the axis and
    // so lies over it.
    time.label = std::make_shared<platform::Label>(platform::Rect((w - 55) / 2, y + 1 - 15, 55, 30));
    time.label->setText("00:00");
    time.label->setTextColor(platform::Color::whiteColor());
    time.label->setTextAlignment(platform::TextAlignment::Center);
    time.label->setShadow(platform::Color::blackColor(), platform::Point{1, 1}, 0, 1);
    time.label->setBackgroundColor(platform::Color::clearColor());
    root.addSubview(time.label);
    return time;
}

const char* styleTitle(int tag) {
    // One title too many fails to compile, but one too few would leave a null pointer in the last
    // place.
    static constexpr const char* titles[kStyleCount] = {
        "ZP_CameraDefault",      "ZP_CameraSkinCare",      "ZP_CameraDistortingMirror", "ZP_CameraBlackAndWhite",
        "ZP_CameraGaussianBlur", "ZP_CameraEdgeDetection", "ZP_CameraNostalgia",        "ZP_CameraContrary",
        "ZP_CameraSaturation",   "ZP_CameraThreshold",     "ZP_CameraFog"};
    // An unknown tag gives an empty text, never null, so the result can go straight into a string.
    return tag >= 0 && tag < kStyleCount ? titles[tag] : "";
}

std::vector<std::shared_ptr<platform::filters::FilterStage>> makeStyleFilters() {
    namespace f = platform::filters;
    // Tag 0 has no stage, which shifts the list by one: the Gaussian blur has title tag 4 and
    // stands at entry 3. Adding or moving a style means changing both lists.
    return {std::make_shared<f::BeautifyFilter>(),           std::make_shared<f::StretchDistortionFilter>(),
            std::make_shared<f::GrayscaleFilter>(),          std::make_shared<f::GaussianBlurFilter>(),
            std::make_shared<f::XYDerivativeFilter>(),       std::make_shared<f::SepiaFilter>(),
            std::make_shared<f::ColorInvertFilter>(),        std::make_shared<f::SaturationFilter>(),
            std::make_shared<f::LuminanceThresholdFilter>(), std::make_shared<f::HazeFilter>()};
}

platform::ImageRef renderThroughStage(const platform::ImageRef& picture,
                                      const std::shared_ptr<platform::filters::FilterStage>& stage) {
    // Without a stage the picture comes back unchanged, which suits tag 0.
    if (!picture || !stage) return picture;
    platform::filters::PictureSource source(picture);
    source.addTarget(stage);
    // Has to come before processImage(), because the stage must know in advance that the frame of
    // this run will be read back.
    stage->useNextFrameForImageCapture();
    source.processImage();
    // The source is local while the stage belongs to the caller, so the link is cut before the
    // source goes away.
    source.removeAllTargets();
    return stage->imageFromCurrentFramebuffer();
}

SkinSliders addSkinSliders(platform::View& parent, std::function<void(double)> smoothingChanged,
                           std::function<void(double)> whiteningChanged) {
    const double w = platform::Screen::width();
    SkinSliders sliders;
    sliders.view = std::make_shared<platform::View>(platform::Rect(0, 20, w, 60));
    parent.addSubview(sliders.view);
    // Builds one title and slider pair. The start value is set before the handler is attached, so
    // setting it is not reported as a change. On a screen 390 wide the slider runs from x 50 to
    // 340.
    auto row = [&](double y, const char* key, double maximum, std::function<void(double)> changed) {
        auto label = std::make_shared<platform::Label>(platform::Rect(10, y, 40, 25));
        label->setText(localized(key));
        label->setFont(platform::Font::systemFont(14));
        label->setTextColor(platform::Color::whiteColor());
        sliders.view->addSubview(label);
        auto slider = std::make_shared<platform::Slider>(platform::Rect(50, y, w - 100, 30));
        slider->setMinimumValue(0);
        slider->setMaximumValue(maximum);
        slider->setValue(0);
        slider->addTarget(platform::ControlEvent::ValueChanged,
                          [changed = std::move(changed)](platform::Control& control) {
                              // The cast holds because this handler is attached only to the slider
                              // made above. An empty callback is allowed and ignored.
                              if (changed) changed(static_cast<platform::Slider&>(control).value());
                          });
        sliders.view->addSubview(slider);
        return slider;
    };
    sliders.smoothing = row(0, "ZP_CameraExfoliating", 6, std::move(smoothingChanged));
    sliders.whitening = row(40, "ZP_CameraWhitening", 0.1, std::move(whiteningChanged));
    return sliders;
}

void closeOnTapOutside(const std::shared_ptr<platform::View>& layer, const std::weak_ptr<platform::View>& panel,
                       std::function<void()> outside) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The layer will hold the recognizer and its callback, so a strong pointer to the layer would
    // keep all three alive in a circle.
    std::weak_ptr<platform::View> weakLayer = layer;
    tap->addTarget([weakLayer, panel, outside = std::move(outside)](platform::GestureRecognizer& r) {
        auto layerView = weakLayer.lock();
        auto panelView = panel.lock();
        if (!layerView || r.state() != platform::GestureRecognizer::State::Ended) return;
        // The tap is measured in the layer's coordinates, which match the panel's frame only while
        // the panel is a direct subview. Once the panel is gone, every finished tap on the layer
        // counts as outside.
        if (panelView && panelView->frame().contains(r.locationInView(layerView.get()))) return;
        // Called without a check, so the caller has to pass a real function.
        outside();
    });
    layer->addGestureRecognizer(tap);
}

} // namespace zpcamerachain
