#pragma once

#include "Image.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "ScrollView.h"
#include "ZPSelector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class GestureRecognizer;
class ImageView;
class LongPressGestureRecognizer;
class ViewController;
} // namespace platform

// One page of the full-screen image browser: a scroll view holding one
// picture fitted to the page (HBImageFit). Two fingers zoom it between 1
// and 3, kept centred; a double tap on the picture zooms it until it fills
// the page's height (a wide picture) or width (any other) and scrolls to
// the corner of the quarter that was tapped, and the next double tap fits
// it again; a single tap, once a double tap has failed, goes to the
// owner's method with the picture's view; a long press offers to save the
// picture to the photo album (and, with qv_controller, to share it). A
// large picture can be loaded by address while a small one shows with a
// spinner over it. The page is its own scroll delegate. Main thread only.
class HBImageScroller : public platform::ScrollView,
                        public platform::ScrollViewDelegate,
                        public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr double kMaximumZoomScale = 3;
    static constexpr double kDoubleTapDuration = 0.2;
    // The fitting of a large picture once it has arrived.
    static constexpr double kLoadedFitDuration = 0.3;
    static constexpr double kSpinnerSide = 20;
    // Set on top of the final scale of a pinch and taken back, so that the
    // content settles.
    static constexpr double kZoomNudge = 0.01;
    static constexpr const char* kSaveKey = "HBImageScroller_SavePhone";
    static constexpr const char* kShareKey = "HBImageScroller_ShareTo";
    static constexpr const char* kSaveFailedKey = "ZP_SaveFiled";
    static constexpr const char* kSavedKey = "ZP_SaveSuessed";
    static constexpr const char* kLoadFailedKey = "HBImageScroller_LoadFailed";

    static std::shared_ptr<HBImageScroller> initWithFrame(const platform::Rect& frame);
    // initWithFrame, then QV_setImage.
    static std::shared_ptr<HBImageScroller> initWithImage(platform::ImageRef image, const platform::Rect& frame);
    // Use the initialisers: the page builds its parts once it is owned.
    explicit HBImageScroller(const platform::Rect& frame);
    ~HBImageScroller() override;
    std::string className() const override { return "HBImageScroller"; }

    // Shows the picture fitted and offers the long-press sheet.
    void QV_setImage(platform::ImageRef image);
    void QV_setImageWithURL(const std::string& url);
    // The picture of the address from the image cache (memory, then disk),
    // shown as QV_setImage does with touches on; otherwise the small
    // picture (or none) with touches off and a spinner, while the
    // downloader fetches it (ZIDadaOptionCache). When it comes, the spinner
    // goes and the picture fits itself over kLoadedFitDuration, then takes
    // touches; when the download fails, the spinner goes and a notice says
    // so, and the small picture stays without touches.
    void QV_setImageWithURLAndSmallImage(const std::string& url, platform::ImageRef smallImage);
    // Where single taps go (held weakly, as every widget's receiver is).
    void QV_addTarget(ZPSelector<platform::ImageView> tapOnceAction);
    // Fits the picture again (any zoom undone, the content back at the
    // page's top left).
    void QV_reset();

    const std::shared_ptr<platform::ImageView>& qv_imageView() const { return imageView_; }
    // With a controller the long-press sheet also offers sharing.
    std::weak_ptr<platform::ViewController> qv_controller;
    // The long-press sheet last shown.
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionVC;

    // ---- state
    // Zoomed in by a double tap.
    bool isMax() const { return max_; }
    platform::Size beginImageSize() const { return beginImageSize_; }
    float scale() const { return scale_; }
    float imgScale() const { return imgScale_; }
    // The spinner while a large picture loads (null otherwise).
    const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const { return spinner_; }

    // ---- gestures and the sheet
    void longPressAction(platform::GestureRecognizer& recognizer);
    // Row 0 saves the picture to the photo album; the share row does
    // nothing yet; the QR row (last) hands the code's text on.
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;

    // ---- scroll delegate
    std::shared_ptr<platform::View> viewForZooming(platform::ScrollView&) override { return imageViewAsView(); }
    void scrollViewDidZoom(platform::ScrollView&) override;
    void scrollViewDidEndZooming(platform::ScrollView&, platform::View&, double scale) override;

private:
    void build();
    std::shared_ptr<platform::View> imageViewAsView() const;
    // Fits the picture into the page and makes the content the page's size.
    void fitImage();
    void doubleTapped(platform::GestureRecognizer& tap);
    void zoomIn(platform::Point tapInPage);
    void addLongPress();
    // A picture from the cache, or one that has arrived: shown with touches.
    void showLoadedImage(const platform::ImageRef& image);
    void imageArrived(const platform::ImageRef& image);
    void loadFailed();
    void removeSpinner();
    void saveImageToAlbum();

    std::shared_ptr<platform::ImageView> imageView_;
    std::shared_ptr<platform::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<platform::ActivityIndicatorView> spinner_;
    ZPSelector<platform::ImageView> tapOnceAction_;
    bool max_ = false;
    platform::Size beginImageSize_;
    float scale_ = 1;
    float imgScale_ = 0;
    // Counts the pictures given, so that a download answering for an
    // earlier one is ignored.
    uint64_t loadSerial_ = 0;
};
