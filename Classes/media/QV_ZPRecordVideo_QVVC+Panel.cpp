// The recorder's style and beauty panel: the strip of eleven styles, the
// smoothing and whitening sliders, and the rewiring of the camera chain
// they cause. The crop and the writer behind it stay as they are.

#include "QV_ZPRecordVideo_QVVC.h"

#include "Button.h"
#include "FilterGraph.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"
#include "TapGestureRecognizer.h"
#include "ZPCameraChain.h"
#include "ZPMyTools.h"

namespace {

constexpr double kRecorderPanelThumbSide = 53;
constexpr double kRecorderPanelThumbGap = 15;

} // namespace

// Opens the panel on the sliders, building it on first use. The panel covers the whole view, so
// the filter button is raised above it to let the user go straight to the styles.
void QV_ZPRecordVideo_QVVC::beautyBtnAction() {
    if (!baseView) showBaseView();
    setupBeautyView(false);
    if (filterBtn) view()->bringSubviewToFront(filterBtn);
}

// The counterpart of beautyBtnAction: it opens the styles and raises the beauty button. The
// selected look set here is cleared by hideBaseView.
void QV_ZPRecordVideo_QVVC::filterBtnAction() {
    if (!baseView) showBaseView();
    setupBeautyView(true);
    if (filterBtn) filterBtn->setSelected(true);
    if (beautyBtn) view()->bringSubviewToFront(beautyBtn);
}

// Builds the panel but leaves it hidden; setupBeautyView reveals it. It has to run before that
// method, which uses the strip and the slider view created here.
void QV_ZPRecordVideo_QVVC::showBaseView() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // Visible height of the panel, larger where the status bar is tall.
    const double top = platform::Screen::statusBarHeight() > 20 ? 151 : 117;
    baseView = std::make_shared<platform::View>(view()->bounds());
    baseView->setBackgroundColor(platform::Color::clearColor());
    baseView->setHidden(true);
    // Its lower rounded corners lie off the screen.
    bigView = std::make_shared<platform::View>(platform::Rect(0, h - top, w, top + 10));
    bigView->setBackgroundColor(platform::Color::fromRgb(0x171717));
    bigView->setCornerRadius(10);
    bigView->setClipsToBounds(true);
    baseView->addSubview(bigView);

    auto weak = weakRecorder();
    zpcamerachain::closeOnTapOutside(baseView, bigView, [weak] {
        if (auto self = weak.lock()) self->hideBaseView();
    });

    addPhotoStyle(bigView);
    initBottomView(bigView);
    view()->addSubview(baseView);
}

void QV_ZPRecordVideo_QVVC::addPhotoStyle(const std::shared_ptr<platform::View>& parent) {
    const double w = platform::Screen::width();
    scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 20, w, 77));
    scrollView->setBackgroundColor(platform::Color::clearColor());
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    parent->addSubview(scrollView);

    // Holds stages for the styles after the first. Style 0 has none, which is why style i uses
    // entry i - 1 here and in selectPhotoStyle.
    filterArray = zpcamerachain::makeStyleFilters();

    const platform::ImageRef sample = QV_SkinManage::imageNamed("QV_RecordStyleSample");
    const platform::ImageRef check = QV_SkinManage::imageNamed("QV_CheckEffect_QVIcon");
    auto weak = weakRecorder();
    photoStyleImages.clear();
    double x = kRecorderPanelThumbGap;
    for (int i = 0; i < kStyleCount; ++i) {
        auto thumbnail =
            std::make_shared<platform::ImageView>(platform::Rect(x, 0, kRecorderPanelThumbSide, kRecorderPanelThumbSide));
        // Each styled thumbnail is the sample picture run through that style's own stage, so the
        // strip previews the real effect. The first one shows the sample untouched.
        thumbnail->setImage(i == 0 ? sample : zpcamerachain::renderThroughStage(sample, filterArray[static_cast<size_t>(i - 1)]));
        thumbnail->setContentMode(platform::ImageContentMode::AspectFill);
        thumbnail->setCornerRadius(kRecorderPanelThumbSide / 2);
        thumbnail->setClipsToBounds(true);
        thumbnail->setUserInteractionEnabled(true);
        thumbnail->setTag(i);
        auto mark = std::make_shared<platform::ImageView>(
            platform::Rect((kRecorderPanelThumbSide - 25) / 2, (kRecorderPanelThumbSide - 17) / 2, 25, 17));
        mark->setImage(check);
        // markStyle finds the check mark inside its thumbnail by this tag.
        mark->setTag(kCheckMarkTag);
        // Style 0 starts as the chosen one.
        mark->setHidden(i != 0);
        // The mark lies over the middle of the thumbnail and must let taps through to it.
        mark->setUserInteractionEnabled(false);
        thumbnail->addSubview(mark);
        if (i == 0) lastSelImgView = mark;
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget([weak, i](platform::GestureRecognizer& r) {
            if (r.state() != platform::GestureRecognizer::State::Ended) return;
            if (auto self = weak.lock()) self->selectPhotoStyle(i);
        });
        thumbnail->addGestureRecognizer(tap);
        scrollView->addSubview(thumbnail);

        auto label = std::make_shared<platform::Label>(
            platform::Rect(x, kRecorderPanelThumbSide + 5, kRecorderPanelThumbSide, 19));
        label->setText(localized(zpcamerachain::styleTitle(i)));
        label->setFont(platform::Font::systemFont(13));
        label->setTextColor(platform::Color::whiteColor());
        label->setTextAlignment(platform::TextAlignment::Center);
        scrollView->addSubview(label);

        photoStyleImages.push_back(thumbnail);
        // Each step is 53 + 15 = 68 points, so the thumbnails start at 15, 83, 151 and so on.
        x = thumbnail->frame().maxX() + kRecorderPanelThumbGap;
    }
    // With eleven styles the last thumbnail starts at 15 + 10 * 68 = 695 and ends at 748, which
    // makes the content 758 wide. The height of 77 is thumbnail 53, gap 5 and title 19.
    scrollView->setContentSize(platform::Size{photoStyleImages.back()->frame().maxX() + 10, 77});
}

// Adds the two sliders and keeps hold of them, because selectPhotoStyle moves them to match the
// chosen style.
void QV_ZPRecordVideo_QVVC::initBottomView(const std::shared_ptr<platform::View>& parent) {
    auto weak = weakRecorder();
    auto sliders = zpcamerachain::addSkinSliders(
        *parent,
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

void QV_ZPRecordVideo_QVVC::setupBeautyView(bool showStyles) {
    if (!baseView) return;
    baseView->setHidden(false);
    view()->bringSubviewToFront(baseView);
    // The strip and the sliders share one panel, so showing one hides the other.
    scrollView->setHidden(!showStyles);
    bottomControlView->setHidden(showStyles);
}

// Only hides the panel. It stays built, so the marked style and the slider positions are still
// there the next time it opens.
void QV_ZPRecordVideo_QVVC::hideBaseView() {
    if (baseView) baseView->setHidden(true);
    if (filterBtn) filterBtn->setSelected(false);
}

// Moves the check mark to the given style. A tag outside the strip, which includes any tag before
// the thumbnails exist, changes nothing.
void QV_ZPRecordVideo_QVVC::markStyle(int tag) {
    if (tag < 0 || tag >= static_cast<int>(photoStyleImages.size())) return;
    if (lastSelImgView) lastSelImgView->setHidden(true);
    lastSelImgView = std::dynamic_pointer_cast<platform::ImageView>(
        photoStyleImages[static_cast<size_t>(tag)]->viewWithTag(kCheckMarkTag));
    if (lastSelImgView) lastSelImgView->setHidden(false);
}

// Rewires the camera to the chosen style: skin care and style 0 use the smoothing chain, the
// others a single stage from filterArray. It is refused while recording, with a message.
void QV_ZPRecordVideo_QVVC::selectPhotoStyle(int tag) {
    if (tag < 0 || tag >= kStyleCount || !videoCamera) return;
    if (isRecording) {
        ZPMyTools::showTipView(localized("ZP_CannotSwitchDuringRecording"));
        return;
    }
    // Must be set before recoverFilterGroup runs, which returns at once while this is false.
    isCreateFilter = true;
    markStyle(tag);
    if (tag == kSkinCareTag) {
        // Comes before the values are written, because it replaces both filter objects; values set
        // earlier would land on the old ones.
        recoverFilterGroup();
        // The last slider values are used when above zero. One never moved, or left at zero, falls
        // back to its default.
        const double smoothing = bilHis > 0 ? bilHis : kDefaultSmoothing;
        const double whitening = briHis > 0 ? briHis : kDefaultWhitening;
        if (bilateralSld) bilateralSld->setValue(smoothing);
        if (brightnessSld) brightnessSld->setValue(whitening);
        bilateralFilter->distanceNormalizationFactor = getBilValue(smoothing);
        brightnessFilter->brightness = whitening;
        return;
    }
    // The remembered slider values stay.
    if (bilateralSld) bilateralSld->setValue(0);
    if (brightnessSld) brightnessSld->setValue(0);
    // Cuts off the old path first; otherwise the camera would feed the old chain and the new stage
    // together.
    videoCamera->removeAllTargets();
    if (tag == 0) {
        // Style 0 is a fresh smoothing chain without the slider values. The flag set above stays
        // true, so the next slider move rebuilds the chain and moves the mark to skin care.
        setFilterGroup();
        return;
    }
    const auto& stage = filterArray[static_cast<size_t>(tag - 1)];
    // A stage chosen before still has its old targets; clearing them avoids connecting the preview
    // and the crop twice.
    stage->removeAllTargets();
    videoCamera->addTarget(stage);
    if (previewSink) stage->addTarget(previewSink);
    // The writer hangs on the crop, so every style reaches the recorded file through this one
    // connection.
    stage->addTarget(cropFilter);
    filter = stage;
}

// Brings back the smoothing chain after a style was chosen. The flag limits this to the first
// slider move; later moves only adjust the filters in place.
void QV_ZPRecordVideo_QVVC::recoverFilterGroup() {
    if (!isCreateFilter || !videoCamera) return;
    videoCamera->removeAllTargets();
    setFilterGroup();
    isCreateFilter = false;
    // The sliders are what acts now: the check mark goes to skin care.
    markStyle(kSkinCareTag);
}

// The chain is restored first so that the value reaches the filter in use. The raw slider value is
// remembered, not the converted factor, for the next time skin care is chosen.
void QV_ZPRecordVideo_QVVC::bilateralFilterChanged(double value) {
    recoverFilterGroup();
    if (bilateralFilter) bilateralFilter->distanceNormalizationFactor = getBilValue(value);
    bilHis = value;
}

// Works like the smoothing slider, except that the value goes to the filter unconverted.
void QV_ZPRecordVideo_QVVC::brightnessFilterChanged(double value) {
    recoverFilterGroup();
    if (brightnessFilter) brightnessFilter->brightness = value;
    briHis = value;
}

// The factor falls as the slider rises: 5 gives 60000 / 5120, about 11.72, and 10 gives 60000 /
// 10240, about 5.86. Zero and below return 0, which also avoids a division by zero.
double QV_ZPRecordVideo_QVVC::getBilValue(double value) { return value <= 0 ? 0 : 60000 / (value * 1024); }
