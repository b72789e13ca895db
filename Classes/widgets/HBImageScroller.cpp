// The image browser's page: building it, fitting the picture, pinch and
// double-tap zoom, the single tap. Loading by address, the long-press sheet
// and saving to the album are in HBImageScroller+Loading.cpp.

#include "HBImageScroller.h"

#include "HBImageFit.h"
#include "ImageView.h"
#include "LongPressGestureRecognizer.h"
#include "TapGestureRecognizer.h"

#include <algorithm>

// Builds the page and moves it between a fitted and an enlarged state. fitImage sets the fitted
// state and stores beginImageSize_, scale_ and imgScale_, from which zoomIn later works out the
// enlarged frame. A pinch changes the scroll view's zoom scale, while a double tap leaves that at
// 1 and changes the picture's frame and the content size instead. Both fitImage and zoomIn
// therefore undo a pinch before they measure.
HBImageScroller::HBImageScroller(const platform::Rect& frame) : platform::ScrollView(frame) {}

HBImageScroller::~HBImageScroller() = default;

// build() calls shared_from_this(), which throws until a shared_ptr owns the page, so it cannot
// run in the constructor.
std::shared_ptr<HBImageScroller> HBImageScroller::initWithFrame(const platform::Rect& frame) {
    auto page = std::make_shared<HBImageScroller>(frame);
    page->build();
    return page;
}

std::shared_ptr<HBImageScroller> HBImageScroller::initWithImage(platform::ImageRef image,
                                                                const platform::Rect& frame) {
    auto page = initWithFrame(frame);
    page->QV_setImage(std::move(image));
    return page;
}

std::shared_ptr<platform::View> HBImageScroller::imageViewAsView() const { return imageView_; }

void HBImageScroller::build() {
    std::weak_ptr<HBImageScroller> weak = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    imageView_ = std::make_shared<platform::ImageView>(bounds());
    imageView_->setContentMode(platform::ImageContentMode::AspectFill);
    // AspectFill can spill over the frame when the shapes differ, as when a large picture arrives
    // in the small one's frame; clipping hides the spill.
    imageView_->setClipsToBounds(true);
    imageView_->setUserInteractionEnabled(true);
    addSubview(imageView_);

    auto doubleTap = std::make_shared<platform::TapGestureRecognizer>();
    doubleTap->numberOfTapsRequired = 2;
    doubleTap->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto self = weak.lock(); self && r.state() == platform::GestureRecognizer::State::Ended)
            self->doubleTapped(r);
    });
    imageView_->addGestureRecognizer(doubleTap);
    auto singleTap = std::make_shared<platform::TapGestureRecognizer>();
    // Without this the first tap of a double tap would already run the owner's single-tap method.
    singleTap->requireToFail(doubleTap);
    singleTap->addTarget([weak](platform::GestureRecognizer& r) {
        auto self = weak.lock();
        if (self && r.state() == platform::GestureRecognizer::State::Ended)
            self->tapOnceAction_.perform(*self->imageView_);
    });
    addGestureRecognizer(singleTap);

    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setContentSize(frame().size);
    // The page is its own delegate; a strong pointer here would keep it alive for good.
    setDelegate(weak);
    setMinimumZoomScale(1);
    setMaximumZoomScale(kMaximumZoomScale);
}

void HBImageScroller::QV_setImage(platform::ImageRef image) {
    // Makes the answer of a download still under way count as outdated.
    ++loadSerial_;
    removeSpinner();
    imageView_->setImage(std::move(image));
    fitImage();
    addLongPress();
}

void HBImageScroller::QV_addTarget(ZPSelector<platform::ImageView> tapOnceAction) {
    tapOnceAction_ = std::move(tapOnceAction);
}

void HBImageScroller::QV_reset() { fitImage(); }

void HBImageScroller::fitImage() {
    // The fitting works on the untransformed picture.
    if (zoomScale() != 1) setZoomScale(1);
    const platform::ImageRef image = imageView_->image();
    const platform::Size picture = image ? image->size() : platform::Size{};
    // A 640 x 480 picture on a 320 x 480 page gets the frame (0, 120, 320, 240) and the factor 480
    // / 240 = 2. Without an image the size is zero, which gives an empty frame and the factor 1.
    const HBImageFit fit = HBImageFit::into(picture, frame().size);
    imageView_->setFrame(fit.frame);
    beginImageSize_ = fit.frame.size;
    scale_ = fit.doubleTapScale;
    imgScale_ = picture.width > 0 ? static_cast<float>(picture.height) / static_cast<float>(picture.width) : 0;
    setContentSize(frame().size);
    setContentOffset({0, 0});
}

void HBImageScroller::addLongPress() {
    // One recognizer serves all later pictures; a second would open a second sheet for the same
    // press.
    if (longPress_) return;
    std::weak_ptr<HBImageScroller> weak = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    longPress_ = std::make_shared<platform::LongPressGestureRecognizer>();
    longPress_->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->longPressAction(r);
    });
    imageView_->addGestureRecognizer(longPress_);
}

// ---- zooming

void HBImageScroller::scrollViewDidZoom(platform::ScrollView&) {
    // On an axis where the content is smaller than the page, half the spare room is added, which
    // puts the picture in the page's middle. Content of 640 x 400 on a 320 x 480 page gives the
    // centre (320, 200 + 40).
    const platform::Size content = contentSize();
    const platform::Size page = bounds().size;
    const double dx = page.width > content.width ? (page.width - content.width) / 2 : 0;
    const double dy = page.height > content.height ? (page.height - content.height) / 2 : 0;
    imageView_->setCenter({content.width / 2 + dx, content.height / 2 + dy});
}

void HBImageScroller::scrollViewDidEndZooming(platform::ScrollView&, platform::View&, double scale) {
    platform::View::performWithoutAnimation([this, scale] {
        setZoomScale(scale + kZoomNudge);
        setZoomScale(scale);
    });
}

void HBImageScroller::doubleTapped(platform::GestureRecognizer& tap) {
    // The location counts from the content's origin, so the offset is taken off: 400 at offset 320
    // is 80 on the page. It is read before the zoom below moves the content.
    const platform::Point inPage = tap.locationInView(this) - contentOffset();
    platform::View::animate(kDoubleTapDuration, [this, inPage] {
        if (max_) {
            fitImage();
            max_ = false;
            return;
        }
        zoomIn(inPage);
        max_ = true;
    });
}

void HBImageScroller::zoomIn(platform::Point tapInPage) {
    if (zoomScale() != 1) setZoomScale(1);
    const double W = frame().width(), H = frame().height();
    // For the 640 x 480 picture fitted to 320 x 240 with factor 2 this gives 640 wide and 640 *
    // 0.75 = 480 high, the full page height.
    const double zoomedWidth = beginImageSize_.width * scale_;
    const double zoomedHeight = zoomedWidth * imgScale_;
    const double y = zoomedHeight < H ? (H - zoomedHeight) / 2 : 0;
    const double x = zoomedWidth < W ? (W - zoomedWidth) / 2 : 0;
    // Never smaller than the page, so the corner positions below cannot turn negative.
    setContentSize({std::max(zoomedWidth, W), std::max(zoomedHeight, H)});
    imageView_->setFrame(platform::Rect(x, y, zoomedWidth, zoomedHeight));

    const platform::Size content = contentSize();
    const bool left = tapInPage.x < static_cast<float>(W) / 2;
    const bool top = tapInPage.y < static_cast<float>(H) / 2;
    if (left && top) return;
    const double cornerX = left ? 0 : content.width - W;
    const double cornerY = top ? 0 : content.height - H;
    // The rectangle is as large as the page, so showing it puts the offset exactly on the corner,
    // here x = 640 - 320 = 320 for a tap on the right. It is not animated itself because
    // doubleTapped already runs this inside an animation.
    scrollRectToVisible(platform::Rect(cornerX, cornerY, W, H), false);
}
