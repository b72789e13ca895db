#include "ZPCameraChain.h"

#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "Screen.h"

#include <cfloat>
#include <cstdio>

namespace zpcamerachain {

SmoothingChain makeSmoothingChain() {
    SmoothingChain chain;
    chain.group = std::make_shared<platform::filters::FilterGroup>();
    chain.bilateral = std::make_shared<platform::filters::BilateralFilter>();
    chain.bilateral->distanceNormalizationFactor = FLT_MAX;
    chain.brightness = std::make_shared<platform::filters::BrightnessFilter>();
    chain.brightness->brightness = 0;
    chain.group->addFilter(chain.bilateral);
    chain.group->addFilter(chain.brightness);
    chain.passThrough = std::make_shared<platform::filters::PassThroughFilter>();
    chain.group->addTarget(chain.passThrough);
    return chain;
}

LivePreview addLivePreview(platform::View& root) {
    LivePreview live;
    live.view = std::make_shared<platform::ImageView>(
        platform::Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    live.view->setBackgroundColor(platform::Color::blackColor());
    live.view->setContentMode(platform::ImageContentMode::AspectFill);
    live.view->setClipsToBounds(true);
    root.addSubview(live.view);
    live.sink = std::make_shared<platform::filters::PreviewSink>(live.view);
    return live;
}

std::string timeText(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2ld:%.2ld", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
    return text;
}

RecordingTime addRecordingTime(platform::View& root, double y) {
    const double w = platform::Screen::width();
    RecordingTime time;
    time.axis = std::make_shared<platform::ImageView>(platform::Rect((w - 210) / 2, y, 210, 2));
    time.axis->setImage(QV_SkinManage::imageNamed("time_axis"));
    root.addSubview(time.axis);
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
    static constexpr const char* titles[kStyleCount] = {
        "ZP_CameraDefault",      "ZP_CameraSkinCare",      "ZP_CameraDistortingMirror", "ZP_CameraBlackAndWhite",
        "ZP_CameraGaussianBlur", "ZP_CameraEdgeDetection", "ZP_CameraNostalgia",        "ZP_CameraContrary",
        "ZP_CameraSaturation",   "ZP_CameraThreshold",     "ZP_CameraFog"};
    return tag >= 0 && tag < kStyleCount ? titles[tag] : "";
}

std::vector<std::shared_ptr<platform::filters::FilterStage>> makeStyleFilters() {
    namespace f = platform::filters;
    return {std::make_shared<f::BeautifyFilter>(),           std::make_shared<f::StretchDistortionFilter>(),
            std::make_shared<f::GrayscaleFilter>(),          std::make_shared<f::GaussianBlurFilter>(),
            std::make_shared<f::XYDerivativeFilter>(),       std::make_shared<f::SepiaFilter>(),
            std::make_shared<f::ColorInvertFilter>(),        std::make_shared<f::SaturationFilter>(),
            std::make_shared<f::LuminanceThresholdFilter>(), std::make_shared<f::HazeFilter>()};
}

platform::ImageRef renderThroughStage(const platform::ImageRef& picture,
                                      const std::shared_ptr<platform::filters::FilterStage>& stage) {
    if (!picture || !stage) return picture;
    platform::filters::PictureSource source(picture);
    source.addTarget(stage);
    stage->useNextFrameForImageCapture();
    source.processImage();
    source.removeAllTargets();
    return stage->imageFromCurrentFramebuffer();
}

} // namespace zpcamerachain
