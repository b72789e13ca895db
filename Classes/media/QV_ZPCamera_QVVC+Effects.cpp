// The camera's effects panel: the style strip, the skin-care sliders, and
// the rewiring of the picture chain they cause.

#include "QV_ZPCamera_QVVC.h"

#include "Button.h"
#include "Canvas.h"
#include "FilterGraph.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"
#include "TapGestureRecognizer.h"
#include "ZPCameraChain.h"
#include "ZPMyTools.h"

#include <cfloat>

namespace {

const platform::Color kCameraEffectsPanelColor = platform::Color::fromRgb(0x323232);
const platform::Color kCameraEffectsLineColor = platform::Color::fromRgb(0x000000, 0.7);
const platform::Color kCameraEffectsYellow{1, 1, 0, 1};

} // namespace

// Drawn on the first call and kept for the life of the program, so later panels reuse it. Its 50
// by 60 size is that of the thumbnails in addPhotoStyle().
platform::ImageRef QV_ZPCamera_QVVC::styleSamplePicture() {
    static const platform::ImageRef sample =
        platform::Image::fromDrawing(platform::Size{50, 60}, 2, [](platform::Canvas& c) {
            // Sky, a hill, the sun and a face: colours and edges for every style to show.
            c.fillRect(platform::Rect(0, 0, 50, 36), platform::Color::fromRgb(0x5AA9E6));
            c.fillRect(platform::Rect(0, 36, 50, 24), platform::Color::fromRgb(0x4CAF50));
            c.fillEllipse(platform::Rect(34, 5, 12, 12), platform::Color::fromRgb(0xFFD54F));
            c.fillEllipse(platform::Rect(12, 16, 24, 28), platform::Color::fromRgb(0xF2C6A0));
            c.fillEllipse(platform::Rect(18, 25, 4, 4), platform::Color::fromRgb(0x3E2723));
            c.fillEllipse(platform::Rect(26, 25, 4, 4), platform::Color::fromRgb(0x3E2723));
            c.fillRect(platform::Rect(20, 35, 8, 2), platform::Color::fromRgb(0xC62828));
        });
    return sample;
}

// Turns a slider position into the smoothing filter's factor, which falls as the slider rises: 5
// gives about 11.72 and 10 gives about 5.86. Zero and below cannot be divided by and give FLT_MAX,
// the value setFilterGroup() uses for its neutral start.
double QV_ZPCamera_QVVC::getBilValue(double value) {
    if (value <= 0) return FLT_MAX;
    return 60000.0 / (value * 1024.0);
}

// The panel is built on the first tap and then kept, so later taps merely show it again, opened at
// the styles.
void QV_ZPCamera_QVVC::beautyBtnAction() {
    if (!baseView) showBaseView();
    setupBeautyView(true);
}

// Builds the panel hidden; setupBeautyView() reveals it. The lower part holds 100 points of
// controls above a row of tabs of height b. With h = 667 and b = 59 it starts at 508 and is 159
// high, which reaches the bottom edge.
void QV_ZPCamera_QVVC::showBaseView() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    const double b = tallStatusBar() ? 93 : 59;
    auto weak = weakCamera();
    baseView = std::make_shared<platform::View>(view()->bounds());
    baseView->setBackgroundColor(platform::Color::clearColor());
    baseView->setHidden(true);
    bigView = std::make_shared<platform::View>(platform::Rect(0, h - 100 - b, w, 100 + b));
    bigView->setBackgroundColor(kCameraEffectsPanelColor);
    baseView->addSubview(bigView);
    zpcamerachain::closeOnTapOutside(baseView, bigView, [weak] {
        if (auto self = weak.lock()) self->hideBaseView();
    });

    // Both pages are added to bigView, so it has to exist by now. They and the tabs must be in
    // place before setupBeautyView(), which checks nothing but baseView.
    addPhotoStyle();
    initBottomView();
    auto line = std::make_shared<platform::View>(platform::Rect(0, 100, w, 0.5));
    line->setBackgroundColor(kCameraEffectsLineColor);
    bigView->addSubview(line);

    // The helper may capture by reference because it is used only inside this method. The touch
    // handler inside it outlives the method and so takes its own copies.
    auto tab = [&](platform::Rect frame, const char* key, void (QV_ZPCamera_QVVC::*action)()) {
        auto button = std::make_shared<platform::Button>(frame);
        button->setTitle(localized(key));
        button->titleLabel()->setFont(platform::Font::systemFont(15));
        button->setTitleColor(platform::Color::lightGrayColor());
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Selected);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        bigView->addSubview(button);
        return button;
    };
    filterBtn = tab(platform::Rect(0, 100, w / 2, b), "ZP_CameraFilter", &QV_ZPCamera_QVVC::didFilterBtn);
    auto separator = std::make_shared<platform::View>(platform::Rect(w / 2 - 0.5, 12, 0.5, 25));
    separator->setBackgroundColor(kCameraEffectsLineColor);
    // Lets a touch on the thin line count as a touch on the tab beneath it.
    separator->setUserInteractionEnabled(false);
    filterBtn->addSubview(separator);
    skinCareBtn = tab(platform::Rect(w / 2, 100, w / 2, b), "ZP_CameraSkinCare", &QV_ZPCamera_QVVC::didBeautyBtn);
    view()->addSubview(baseView);
}

void QV_ZPCamera_QVVC::addPhotoStyle() {
    const double w = platform::Screen::width();
    scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 20, w, 60));
    scrollView->setBackgroundColor(platform::Color::clearColor());
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    bigView->addSubview(scrollView);

    // Style 0 is the plain picture and has no filter, so style i uses entry i - 1 here and in
    // selectPhotoStyle().
    filterArray = zpcamerachain::makeStyleFilters();

    const platform::ImageRef sample = styleSamplePicture();
    auto weak = weakCamera();
    double x = 4;
    photoStyleImages.clear();
    for (int i = 0; i < kStyleCount; ++i) {
        const platform::ImageRef picture =
            i == 0 ? sample : zpcamerachain::renderThroughStage(sample, filterArray[static_cast<size_t>(i - 1)]);
        auto thumbnail = std::make_shared<platform::ImageView>(platform::Rect(x, 0, 50, 60));
        thumbnail->setImage(picture);
        thumbnail->setContentMode(platform::ImageContentMode::AspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->setUserInteractionEnabled(true);
        thumbnail->setTag(i);
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget([weak, i](platform::GestureRecognizer& r) {
            if (r.state() != platform::GestureRecognizer::State::Ended) return;
            if (auto self = weak.lock()) self->selectPhotoStyle(i);
        });
        thumbnail->addGestureRecognizer(tap);
        auto label = std::make_shared<platform::Label>(platform::Rect(0, 45, 50, 15));
        label->setText(localized(zpcamerachain::styleTitle(i)));
        label->setTextColor(platform::Color::whiteColor());
        label->setFont(platform::Font::systemFont(12));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(platform::Color::fromRgb(0x808080, 0.5));
        thumbnail->addSubview(label);
        // The plain style starts out marked, matching the neutral chain that setFilterGroup()
        // builds.
        if (i == 0) {
            thumbnail->setBorderWidth(2);
            thumbnail->setBorderColor(kCameraEffectsYellow);
        }
        scrollView->addSubview(thumbnail);
        photoStyleImages.push_back(thumbnail);
        // Thumbnails are 50 wide with gaps of 4, so they start at 4, 58, 112 and so on.
        x = thumbnail->frame().maxX() + 4;
    }
    // Ends 10 points after the last thumbnail: n styles give a width of 54n + 10. back() relies on
    // kStyleCount being at least 1.
    scrollView->setContentSize(platform::Size{photoStyleImages.back()->frame().maxX() + 10, 60});
}

void QV_ZPCamera_QVVC::initBottomView() {
    auto weak = weakCamera();
    auto sliders = zpcamerachain::addSkinSliders(
        *bigView,
        [weak](double value) {
            if (auto self = weak.lock()) self->bilateralFilterChanged(value);
        },
        [weak](double value) {
            if (auto self = weak.lock()) self->brightnessFilterChanged(value);
        });
    bottomControlView = sliders.view;
    bilateralSld = sliders.smoothing;
    brightnessSld = sliders.whitening;
}

// One flag drives both pages and both tabs, so exactly one page shows and its tab is the selected
// one.
void QV_ZPCamera_QVVC::setupBeautyView(bool showStyles) {
    if (!baseView) return;
    baseView->setHidden(false);
    view()->bringSubviewToFront(baseView);
    scrollView->setHidden(!showStyles);
    bottomControlView->setHidden(showStyles);
    filterBtn->setSelected(showStyles);
    skinCareBtn->setSelected(!showStyles);
}

void QV_ZPCamera_QVVC::didFilterBtn() { setupBeautyView(true); }

void QV_ZPCamera_QVVC::didBeautyBtn() { setupBeautyView(false); }

void QV_ZPCamera_QVVC::hideBaseView() {
    if (baseView) baseView->setHidden(true);
}

// Goes through the whole strip so that the former choice loses its border as the new one gains it.
void QV_ZPCamera_QVVC::highlightStyle(int tag) {
    for (const auto& thumbnail : photoStyleImages) {
        const bool chosen = thumbnail->tag() == tag;
        thumbnail->setBorderWidth(chosen ? 2 : 0);
        thumbnail->setBorderColor(chosen ? kCameraEffectsYellow : platform::Color::clearColor());
    }
}

void QV_ZPCamera_QVVC::selectPhotoStyle(int tag) {
    if (tag < 0 || tag >= kStyleCount) return;
    // Refused during a recording, because the steps below take apart the chain that feeds the
    // movie writer.
    if (isRecording) {
        ZPMyTools::showTipView(localized("ZP_CannotSwitchDuringRecording"));
        return;
    }
    // Marks the skin-care group as no longer current, so that recoverFilterGroup() rebuilds it the
    // next time it is needed.
    isCreateFilter = true;
    if (tag == kSkinCareTag) {
        // Has to come first: it replaces both skin-care filters, and values set before it would
        // land on the discarded ones. It also moves the highlight.
        recoverFilterGroup();
        // The last position chosen on the slider wins; with none above zero the default is used.
        const double smoothing = bilHis > 0 ? bilHis : kDefaultSmoothing;
        const double whitening = briHis > 0 ? briHis : kDefaultWhitening;
        if (bilateralSld) bilateralSld->setValue(smoothing);
        if (brightnessSld) brightnessSld->setValue(whitening);
        bilateralFilter->distanceNormalizationFactor = getBilValue(smoothing);
        brightnessFilter->brightness = whitening;
        return;
    }
    if (bilateralSld) bilateralSld->setValue(0);
    if (brightnessSld) brightnessSld->setValue(0);
    highlightStyle(tag);
    // Cuts the source off from the old chain. Otherwise the old and the new chain would both feed
    // the preview.
    if (videoCamera) videoCamera->removeAllTargets();
    if (stillCamera) stillCamera->removeAllTargets();
    if (tag == 0) {
        if (isPhoto) initPhotoCamera();
        else initVideoCamera();
        return;
    }
    const auto& stage = filterArray[static_cast<size_t>(tag - 1)];
    // Stages are reused between selections, so the targets from an earlier choice have to go
    // before new ones are attached.
    stage->removeAllTargets();
    if (previewSink) stage->addTarget(previewSink);
    if (isPhoto) {
        if (stillCamera) stillCamera->addTarget(stage);
    } else {
        if (videoCamera) videoCamera->addTarget(stage);
        // Recorded frames pass through the crop, so the style has to feed it as well as the
        // preview for the movie to show the style.
        if (cropFilter) stage->addTarget(cropFilter);
    }
    // takePhoto() captures up to this filter, so the still picture carries the chosen style too.
    filter = stage;
}

// Does nothing while the group is current, so dragging a slider does not rebuild the chain at each
// step.
void QV_ZPCamera_QVVC::recoverFilterGroup() {
    if (!isCreateFilter) return;
    auto source = activeSource();
    if (source) source->removeAllTargets();
    setFilterGroup();
    if (source) {
        source->addTarget(filterGroup);
        if (!source->isRunning()) source->startCameraCapture();
    }
    // setFilterGroup() has just made a new pass-through filter, and without this link the crop,
    // and the movie behind it, would get no frames.
    if (!isPhoto && cropFilter) filter->addTarget(cropFilter);
    isCreateFilter = false;
    highlightStyle(kSkinCareTag);
}

// Rebuilds the group first if a style had replaced it, because the filter written to next may be a
// new object. The other filter then starts neutral, in step with the slider that
// selectPhotoStyle() put at 0. The value is kept for the next choice of skin care.
void QV_ZPCamera_QVVC::bilateralFilterChanged(double value) {
    recoverFilterGroup();
    bilateralFilter->distanceNormalizationFactor = getBilValue(value);
    bilHis = value;
}

// Works like bilateralFilterChanged(), except that the slider value goes to the filter unscaled.
void QV_ZPCamera_QVVC::brightnessFilterChanged(double value) {
    recoverFilterGroup();
    brightnessFilter->brightness = value;
    briHis = value;
}
