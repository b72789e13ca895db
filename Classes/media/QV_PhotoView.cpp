// The photo page: building its parts, sizing the picture, loading it by
// address (cache, download with progress, then a GIF's animation), zooming
// and the gestures.

#include "QV_PhotoView.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Log.h"
#include "LongPressGestureRecognizer.h"
#include "PercentEncoding.h"
#include "ProgressHud.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequestCache.h"
#include "ZPAnimatedImageLoader.h"

#include <algorithm>

namespace {

// Compares just the first four characters, so "https" addresses match as well.
bool qvPhotoViewIsWebAddress(const std::string& url) { return url.rfind("http", 0) == 0; }

// Looks anywhere in the address, so "a.gif?x=1" counts as a GIF too.
bool qvPhotoViewIsGif(const std::string& url) { return url.find(".gif") != std::string::npos; }

// The file a path address names (the chat percent-encodes its paths).
std::string qvPhotoViewFilePath(const std::string& url) {
    // An address that does not decode is used as it stands.
    return platform::PercentEncoding::decode(url).value_or(url);
}

} // namespace

QV_PhotoView::QV_PhotoView(const platform::Rect& frame) : platform::View(frame) {}

// A page may go while its download still runs. The completion then finds no page and returns
// early, so the ring has to be hidden here.
QV_PhotoView::~QV_PhotoView() {
    if (hud_) hud_->hide();
}

std::shared_ptr<QV_PhotoView> QV_PhotoView::initWithFrameWithPhotoUrl(const platform::Rect& frame, std::string url) {
    auto page = std::make_shared<QV_PhotoView>(frame);
    page->url_ = std::move(url);
    // The parts need shared_from_this(), hence the calls after make_shared; url_ is set earlier
    // because loadPhotoUrl reads it.
    page->scrollView();
    page->imageView();
    page->loadPhotoUrl();
    return page;
}

std::shared_ptr<QV_PhotoView> QV_PhotoView::initWithFrameWithPhotoImage(const platform::Rect& frame,
                                                                       platform::ImageRef image) {
    auto page = std::make_shared<QV_PhotoView>(frame);
    page->scrollView();
    page->imageView();
    page->showImage(std::move(image));
    return page;
}

// Must not call imageView(), which itself calls this to find its parent. scrollView_ is assigned
// before the delegate is set, and the zoom callbacks accept a page whose imageView_ is still null.
const std::shared_ptr<platform::ScrollView>& QV_PhotoView::scrollView() {
    if (scrollView_) return scrollView_;
    scrollView_ = std::make_shared<platform::ScrollView>(bounds());
    scrollView_->setDelegate(std::static_pointer_cast<QV_PhotoView>(shared_from_this()));
    scrollView_->setMinimumZoomScale(kMinimumZoomScale);
    scrollView_->setMaximumZoomScale(kMaximumZoomScale);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setZoomScale(1);
    addSubview(scrollView_);
    return scrollView_;
}

const std::shared_ptr<platform::ImageView>& QV_PhotoView::imageView() {
    if (imageView_) return imageView_;
    imageView_ = std::make_shared<platform::ImageView>();
    imageView_->setContentMode(platform::ImageContentMode::AspectFit);
    imageView_->setUserInteractionEnabled(true);
    scrollView()->addSubview(imageView_);

    std::weak_ptr<QV_PhotoView> weak = std::static_pointer_cast<QV_PhotoView>(shared_from_this());
    using Handler = void (QV_PhotoView::*)(platform::GestureRecognizer&);
    // Turns a member function into a recogniser target. It captures the page weakly, since the
    // page owns the image view and, through it, the recognisers.
    const auto route = [weak](Handler handler) {
        return [weak, handler](platform::GestureRecognizer& r) {
            if (auto self = weak.lock()) (self.get()->*handler)(r);
        };
    };
    auto doubleTap = std::make_shared<platform::TapGestureRecognizer>();
    doubleTap->numberOfTapsRequired = 2;
    doubleTap->addTarget(route(&QV_PhotoView::handleDoubleTap));
    auto singleTap = std::make_shared<platform::TapGestureRecognizer>();
    // A single tap waits until a double tap is ruled out; otherwise each double tap would also
    // tell the owner of a single one.
    singleTap->requireToFail(doubleTap);
    singleTap->addTarget(route(&QV_PhotoView::handleSingleTap));
    auto twoFingerTap = std::make_shared<platform::TapGestureRecognizer>();
    twoFingerTap->numberOfTouchesRequired = 2;
    twoFingerTap->addTarget(route(&QV_PhotoView::handleTwoFingerTap));
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->addTarget(route(&QV_PhotoView::longPress));
    imageView_->addGestureRecognizer(singleTap);
    imageView_->addGestureRecognizer(doubleTap);
    imageView_->addGestureRecognizer(twoFingerTap);
    imageView_->addGestureRecognizer(press);
    return imageView_;
}

// ---- sizing

platform::Rect QV_PhotoView::caculateOriginImageSizeWith(const platform::ImageRef& image) {
    // Measured against the screen, not the page. On a 400 x 800 screen an 800 x 600 picture gets
    // height 300 and y 250, while a 400 x 2000 one is capped at 800 with y 0 and is fitted inside
    // by AspectFit. No picture gives height 0 at mid-screen.
    const double W = platform::Screen::width(), H = platform::Screen::height();
    const platform::Size picture = image ? image->size() : platform::Size{};
    double h = picture.width > 0 ? picture.height * W / picture.width : 0;
    h = std::min(h, H);
    return platform::Rect(0, (H - h) / 2, W, h);
}

platform::ImageRef QV_PhotoView::imageCompressForWidthTargetWidth(const platform::ImageRef& image, double targetWidth) {
    // The width check also keeps the division below from dividing by zero. An 800 x 600 picture
    // with a target of 200 becomes 200 x 150, at the same image scale.
    if (!image || image->size().width <= 0 || targetWidth <= 0) return nullptr;
    const platform::Size size{targetWidth, image->size().height * targetWidth / image->size().width};
    return platform::Image::fromDrawing(size, image->scale(), [&](platform::Canvas& canvas) {
        canvas.drawImage(*image, platform::Rect(platform::Point{}, size));
    });
}

void QV_PhotoView::showImage(platform::ImageRef image) {
    // Makes a download or animation still under way for the earlier picture stale: its callbacks
    // compare their own number with this one.
    ++serial_;
    placeImage(std::move(image));
}

void QV_PhotoView::placeImage(platform::ImageRef image) {
    hideProgress();
    // The zoom goes back to 1 before the frame is set, because the computed frame is that of an
    // unzoomed picture.
    if (scrollView()->zoomScale() != 1) scrollView_->setZoomScale(1);
    imageView()->stopAnimating();
    // Has to precede setImage, which moves the image away.
    imageView_->setFrame(caculateOriginImageSizeWith(image));
    imageView_->setImage(std::move(image));
    // The content is the whole page rather than the picture's frame, so the margins above and
    // below belong to it.
    scrollView_->setContentSize(bounds().size);
}

// ---- loading by address

void QV_PhotoView::loadPhotoUrl() {
    // Counted once for the whole load. The steps after it use placeImage, which leaves the number
    // alone, so the still picture does not cancel its own animation.
    ++serial_;
    auto& cache = ZIDadaRequestCache::shareCache();
    // The order is disk, then memory, then the file itself for a path address; each step runs only
    // if the ones before found nothing.
    platform::ImageRef held = cache.getBitmapFromDisk(url_, platform::kFullViewBound);
    if (!held) held = cache.getBitmapFromMemory(url_);
    if (!held && !qvPhotoViewIsWebAddress(url_)) {
        // A file of this device: read once, then kept under its address.
        held = platform::Image::fromFile(qvPhotoViewFilePath(url_), 0, platform::kFullViewBound);
        if (held) cache.storeBitmapToMemory(held, url_);
        else ZPLOG_INFO("photo page: a picture file of this device does not decode");
    }
    if (held) {
        // A held GIF shows its still picture at once and no progress: the
        // animation replaces it if and when it comes.
        placeImage(held);
        // Follows placeImage because the animation of a file arrives within this call; the other
        // way round, placeImage would stop it and put the still picture back.
        if (qvPhotoViewIsGif(url_)) loadAnimation();
        return;
    }
    // A path has nothing to download, so a file that could not be read ends like a failed
    // download.
    if (!qvPhotoViewIsWebAddress(url_)) {
        downloadEnded(nullptr);
        return;
    }
    downloadPicture();
}

void QV_PhotoView::downloadPicture() {
    // Both callbacks carry this number and do nothing once the page has moved on to another
    // picture.
    const uint64_t serial = serial_;
    imageView()->setImage(QV_SkinManage::imageNamed(kPlaceholderImage));
    // The placeholder is fitted by its own proportions; placeImage sets the frame again when the
    // picture comes.
    imageView_->setFrame(caculateOriginImageSizeWith(imageView_->image()));
    // Shown before the request starts, so that an answer given at once still finds a ring to take
    // down.
    showProgress();
    std::weak_ptr<QV_PhotoView> weak = std::static_pointer_cast<QV_PhotoView>(shared_from_this());
    ZIDadaImageDownloader::shareDownlader().downBitmapWithURL(
        url_,
        [weak, serial](int64_t received, int64_t expected) {
            auto self = weak.lock();
            // An unknown length (0 or less) leaves the ring as it is and avoids a division by
            // zero. The ring may also be gone already, if the page left its window. 50 bytes of
            // 200 give 0.25.
            if (!self || self->serial_ != serial || !self->hud_ || expected <= 0) return;
            self->hud_->setProgress(static_cast<double>(received) / static_cast<double>(expected));
        },
        [weak, serial](const platform::ImageRef& image, const std::string&, const std::optional<ZIDadaError>& error,
                       bool) {
            auto self = weak.lock();
            if (!self || self->serial_ != serial) return;
            if (!image)
                ZPLOG_INFO("photo page: the picture did not come ({})",
                           error ? error->localizedDescription : std::string("no error given"));
            self->downloadEnded(image);
        },
        kZIDadaDefaultOptions, nullptr, platform::kFullViewBound);
}

void QV_PhotoView::downloadEnded(const platform::ImageRef& image) {
    // A failed download leaves the page empty (no picture, height 0).
    placeImage(image);
    // Asked for only after a still picture arrived; the serial is unchanged, so the animation
    // belongs to the same load.
    if (image && qvPhotoViewIsGif(url_)) loadAnimation();
}

void QV_PhotoView::loadAnimation() {
    const uint64_t serial = serial_;
    std::weak_ptr<QV_PhotoView> weak = std::static_pointer_cast<QV_PhotoView>(shared_from_this());
    loadAnimatedImageWithURLCompletion(url_, [weak, serial](platform::ImageRef animation) {
        auto self = weak.lock();
        // Without an animation the still picture simply stays.
        if (!self || self->serial_ != serial || !animation) return;
        self->hideProgress();
        // The frame is not computed again: the animation plays in the one made for the still
        // picture.
        self->imageView_->setImage(std::move(animation));
        self->imageView_->startAnimating();
    });
}

void QV_PhotoView::loadAnimatedImageWithURLCompletion(const std::string& url,
                                                      std::function<void(platform::ImageRef)> completion) {
    // A web address goes to the loader with the completion. A path is read and decoded right here,
    // so its completion runs before this function returns.
    if (qvPhotoViewIsWebAddress(url)) {
        ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, std::move(completion));
        return;
    }
    const auto bytes = platform::FileSystem::readFile(qvPhotoViewFilePath(url));
    auto animation = bytes ? ZPAnimatedImageLoader::decodeGif(*bytes) : nullptr;
    if (animation && completion) completion(std::move(animation));
}

void QV_PhotoView::showProgress() {
    // Takes down a ring left from an earlier load, which would otherwise lose its only reference
    // here while still shown.
    hideProgress();
    hud_ = std::make_shared<platform::ProgressHud>();
    hud_->setMode(platform::ProgressHud::Mode::Determinate);
    hud_->showInView(shared_from_this());
}

// Only the ring goes; the download carries on and still places its picture. Coming back to a
// window does not bring the ring back.
void QV_PhotoView::didMoveToWindow() {
    platform::View::didMoveToWindow();
    // The ring is listed with the presentations while shown; a page that
    // has left (the browser closed) must not keep one up.
    if (!window()) hideProgress();
}

void QV_PhotoView::hideProgress() {
    if (!hud_) return;
    hud_->hide();
    hud_.reset();
}

// ---- zooming

std::shared_ptr<platform::View> QV_PhotoView::viewForZooming(platform::ScrollView&) { return imageView_; }

// Keeps the picture centred while it is smaller than the page. Content 300 wide in a page of 400
// gives dx 50 and a centre of 200; content 800 wide gives dx 0 and a centre of 400, the middle of
// the content.
void QV_PhotoView::scrollViewDidZoom(platform::ScrollView& scroll) {
    if (!imageView_) return;
    const platform::Size content = scroll.contentSize();
    const platform::Size page = scroll.bounds().size;
    const double dx = page.width > content.width ? (page.width - content.width) / 2 : 0;
    const double dy = page.height > content.height ? (page.height - content.height) / 2 : 0;
    imageView_->setCenter({content.width / 2 + dx, content.height / 2 + dy});
}

void QV_PhotoView::scrollViewDidEndZooming(platform::ScrollView& scroll, platform::View&, double scale) {
    // Both changes run without animation so that the detour is not seen: a pinch ending at 2 goes
    // to 2.01 and back to 2.
    platform::View::performWithoutAnimation([&scroll, scale] {
        scroll.setZoomScale(scale + kZoomNudge);
        scroll.setZoomScale(scale);
    });
}

// The rectangle is the container's size divided by the scale: 400 x 800 at 2 gives 200 x 400.
// Around (100, 100) its origin is (0, -100); such negative corners are corrected by the clamp in
// zoomToRect.
platform::Rect QV_PhotoView::zoomRectForScaleWithCenter(float scale, platform::Point center) {
    const double w = scrollView()->frame().width() / scale;
    const double h = scrollView_->frame().height() / scale;
    return platform::Rect(center.x - w / 2, center.y - h / 2, w, h);
}

void QV_PhotoView::zoomToRect(const platform::Rect& rect, bool animated) {
    auto& scroll = *scrollView();
    // A rectangle without width would make the scale below a division by zero.
    if (!imageView_ || rect.width() <= 0) return;
    // The width alone decides the scale, 400 / 200 = 2. Rectangles from zoomRectForScaleWithCenter
    // have the container's proportions, so their height fits too.
    const double scale = scroll.frame().width() / rect.width();
    const auto change = [this, &scroll, scale, rect] {
        // The scale is set first, since the corner and the content size read below must be those
        // of the zoomed picture.
        scroll.setZoomScale(scale);
        // The rectangle's corner, where the zoomed picture puts it.
        platform::Point corner = imageView_->convertPointTo(rect.origin, &scroll);
        const platform::Size content = scroll.contentSize(), page = scroll.bounds().size;
        // Content 800 wide in a page of 400 allows offsets from 0 to 400. The inner max keeps the
        // upper limit at 0 when the content is smaller than the page, as std::clamp needs limits
        // in order.
        corner.x = std::clamp(corner.x, 0.0, std::max(0.0, content.width - page.width));
        corner.y = std::clamp(corner.y, 0.0, std::max(0.0, content.height - page.height));
        scroll.setContentOffset(corner);
    };
    if (animated) platform::View::animate(kDoubleTapZoomDuration, change);
    else change();
}

// ---- gestures

void QV_PhotoView::handleSingleTap(platform::GestureRecognizer& recognizer) {
    if (recognizer.state() != platform::GestureRecognizer::State::Ended) return;
    if (auto owner = delegate.lock()) owner->tapHiddenQV_PhotoView();
}

void QV_PhotoView::handleDoubleTap(platform::GestureRecognizer& recognizer) {
    if (recognizer.state() != platform::GestureRecognizer::State::Ended || !imageView_) return;
    const float current = static_cast<float>(scrollView()->zoomScale());
    // Exactly 1 doubles to 2; every other scale is halved, so 2 goes back to 1 and 3 goes to 1.5.
    const float scale = current == 1.0f ? current * 2.0f : current * 0.5f;
    // Taken in the picture view's own coordinates, which the rectangle and the later conversion to
    // the container both expect.
    const platform::Point tap = recognizer.locationInView(imageView_.get());
    zoomToRect(zoomRectForScaleWithCenter(scale, tap), true);
}

void QV_PhotoView::handleTwoFingerTap(platform::GestureRecognizer&) {}

void QV_PhotoView::longPress(platform::GestureRecognizer& recognizer) {
    // Reacting to Began alone tells the owner once per press, while the finger is still down. The
    // image passed may be null, and during a download it is the placeholder.
    if (recognizer.state() != platform::GestureRecognizer::State::Began) return;
    if (auto owner = delegate.lock()) owner->longPressQV_PhotoView(imageView_ ? imageView_->image() : nullptr);
}
