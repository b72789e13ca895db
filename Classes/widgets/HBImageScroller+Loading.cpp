// The image browser's page, continued: a large picture loaded by address
// over a small one, the long-press sheet, and saving to the photo album.

#include "HBImageScroller.h"

#include "ActivityIndicatorView.h"
#include "DialogUtil.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Log.h"
#include "PhotoLibrary.h"
#include "QV_ZPConstant.h"
#include "ViewController.h"
#include "Window.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequestCache.h"

// Puts a picture on the page from the cache or through the downloader, then lets a long press save
// it. Each load takes a new number from loadSerial_, and an answer counts only while its number is
// still the current one. A cache hit goes straight to showLoadedImage; a miss shows the small
// picture with touches off until imageArrived or loadFailed ends the wait. The long press opens a
// sheet with the page as its delegate, so the chosen row comes back through actionSheet.
void HBImageScroller::QV_setImageWithURL(const std::string& url) { QV_setImageWithURLAndSmallImage(url, nullptr); }

void HBImageScroller::QV_setImageWithURLAndSmallImage(const std::string& url, platform::ImageRef smallImage) {
    // The page shows the picture at its full size within kFullViewBound:
    // from the disk cache's bytes first (the memory cache may hold it at
    // the size a bubble shows), then from memory, else downloaded.
    auto& cache = ZIDadaRequestCache::shareCache();
    platform::ImageRef cached = cache.getBitmapFromDisk(url, platform::kFullViewBound);
    if (!cached) cached = cache.getBitmapFromMemory(url);
    if (cached) {
        ++loadSerial_;
        removeSpinner();
        showLoadedImage(cached);
        return;
    }
    // With loadSerial_ at 4 this load becomes 5; a picture set meanwhile makes it 6, and the
    // answer carrying 5 is dropped.
    const uint64_t serial = ++loadSerial_;
    removeSpinner();
    imageView_->setImage(std::move(smallImage));
    fitImage();
    // Double tap and long press hang on the picture's view, so this holds them back; the single
    // tap hangs on the page itself.
    imageView_->setUserInteractionEnabled(false);
    const platform::Size page = frame().size;
    // The frame is in content coordinates, which match the page because fitImage has just put the
    // offset at 0. On a 320 x 480 page the spinner sits at (150, 230). It is up before the request
    // starts, so even an immediate answer finds it to remove.
    spinner_ = std::make_shared<platform::ActivityIndicatorView>(
        platform::ActivityIndicatorViewStyle::White,
        platform::Rect((page.width - kSpinnerSide) / 2, (page.height - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide));
    addSubview(spinner_);
    spinner_->startAnimating();

    std::weak_ptr<HBImageScroller> weak = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    ZIDadaImageDownloader::shareDownlader().downBitmapWithURL(
        url, nullptr,
        [weak, serial](const platform::ImageRef& image, const std::string&, const std::optional<ZIDadaError>& error,
                       bool) {
            auto self = weak.lock();
            if (!self || self->loadSerial_ != serial) return;
            if (image) {
                self->imageArrived(image);
            } else {
                ZPLOG_INFO("HBImageScroller: the large picture did not come ({})",
                           error ? error->localizedDescription : std::string("no error given"));
                self->loadFailed();
            }
        },
        ZIDadaOptionCache, nullptr, platform::kFullViewBound);
}

// The image goes in before fitImage, which reads its size from the view. Touches are turned on
// again because an earlier load may have left them off.
void HBImageScroller::showLoadedImage(const platform::ImageRef& image) {
    imageView_->setImage(image);
    fitImage();
    imageView_->setUserInteractionEnabled(true);
    addLongPress();
}

// The large picture replaces the small one at once, and only the change of frame is animated. The
// number is checked again at the end, since another picture may be set during the animation.
void HBImageScroller::imageArrived(const platform::ImageRef& image) {
    removeSpinner();
    imageView_->setImage(image);
    std::weak_ptr<HBImageScroller> weak = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    const uint64_t serial = loadSerial_;
    platform::View::animate(
        kLoadedFitDuration, 0, {platform::AnimationCurve::EaseOut}, [this] { fitImage(); },
        [weak, serial](bool) {
            auto self = weak.lock();
            if (!self || self->loadSerial_ != serial) return;
            self->imageView_->setUserInteractionEnabled(true);
            self->addLongPress();
        });
}

void HBImageScroller::loadFailed() {
    removeSpinner();
    DialogUtil::sharedInstance().showDlgTextOnly(shared_from_this(), localized(kLoadFailedKey));
}

// Does nothing without a spinner, so callers need not check first.
void HBImageScroller::removeSpinner() {
    if (!spinner_) return;
    spinner_->stopAnimating();
    spinner_->removeFromSuperview();
    spinner_.reset();
}

// ---- the long-press sheet

void HBImageScroller::longPressAction(platform::GestureRecognizer& recognizer) {
    // One press reports several states; acting on each would open several sheets.
    if (recognizer.state() != platform::GestureRecognizer::State::Began) return;
    std::vector<std::string> names{localized(kSaveKey)};
    // Saving must stay the first row, because actionSheet takes index 0 for it.
    if (!qv_controller.expired()) names.push_back(localized(kShareKey));
    platform::Window* window = platform::Window::keyWindow();
    if (!window) window = this->window();
    if (!window) {
        ZPLOG_INFO("HBImageScroller: no window to show the picture's sheet in");
        return;
    }
    actionVC = QV_ZPActionSheet_QVVC::initWithImages({}, std::move(names));
    actionVC->delegate = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    window->addSubview(actionVC->view());
}

void HBImageScroller::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    // Sharing waits for a share service to hand the picture to.
    if (index == 0) saveImageToAlbum();
}

void HBImageScroller::saveImageToAlbum() {
    std::weak_ptr<HBImageScroller> weak = std::static_pointer_cast<HBImageScroller>(shared_from_this());
    // The handler holds the page weakly: if the page has gone by the time the save ends, no notice
    // is shown.
    platform::PhotoLibrary::saveImage(imageView_->image(), [weak](const platform::PhotoLibrary::SaveResult& result) {
        auto self = weak.lock();
        if (!self) return;
        const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
        DialogUtil::sharedInstance().showDlgTextOnly(self, localized(saved ? kSavedKey : kSaveFailedKey));
    });
}
