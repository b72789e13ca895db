#pragma once

// One page of the full-screen image browser (QV_ImageBrowser_QVViewController):
// one picture, given as an image or as an address, fitted to the screen's
// width and centred, zooming 1 to 3 by pinch or double tap. A picture named
// by address comes from the image cache or the downloader with a progress
// ring over the page; a GIF then plays (ZPAnimatedImageLoader). A single
// tap and the start of a long press go to the owner. Main thread only.

#include "Image.h"
#include "ScrollView.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class GestureRecognizer;
class ImageView;
class ProgressHud;
} // namespace platform

// What a photo page tells its owner.
class QV_PhotoViewDelegate {
public:
    virtual ~QV_PhotoViewDelegate() = default;
    // A single tap on the picture.
    virtual void tapHiddenQV_PhotoView() = 0;
    // A long press began on the picture; `image` is the one shown.
    virtual void longPressQV_PhotoView(const platform::ImageRef& image) { (void)image; }
};

class QV_PhotoView : public platform::View, public platform::ScrollViewDelegate {
public:
    static constexpr double kMinimumZoomScale = 1;
    static constexpr double kMaximumZoomScale = 3;
    // Set on top of a pinch's final scale and taken back, so that the
    // content settles.
    static constexpr double kZoomNudge = 0.01;
    // How long a double tap's zoom moves.
    static constexpr double kDoubleTapZoomDuration = 0.3;
    // Shown while a picture downloads.
    static constexpr const char* kPlaceholderImage = "ic-zanwu@3x";

    // The picture of `url`: a web address ("http...") or a file path
    // (percent-encoded or not), from the image cache or downloaded.
    static std::shared_ptr<QV_PhotoView> initWithFrameWithPhotoUrl(const platform::Rect& frame, std::string url);
    // The picture given, sized for the screen.
    static std::shared_ptr<QV_PhotoView> initWithFrameWithPhotoImage(const platform::Rect& frame,
                                                                   platform::ImageRef image);
    // Use the initialisers: the page builds its parts once it is owned.
    explicit QV_PhotoView(const platform::Rect& frame);
    ~QV_PhotoView() override;
    std::string className() const override { return "QV_PhotoView"; }

    std::weak_ptr<QV_PhotoViewDelegate> delegate;

    // The zooming container and the picture inside it, made on first use.
    const std::shared_ptr<platform::ScrollView>& scrollView();
    const std::shared_ptr<platform::ImageView>& imageView();
    // The download progress ring while one runs (null otherwise).
    const std::shared_ptr<platform::ProgressHud>& HUD() const { return hud_; }
    const std::string& photoUrl() const { return url_; }

    // Shows `image` sized for the screen (the browser's edit result too).
    void showImage(platform::ImageRef image);

    // The animation of the GIF at `url` (a web address or a file path):
    // from the cache at once, else downloaded; nothing is called when none
    // can be had.
    static void loadAnimatedImageWithURLCompletion(const std::string& url,
                                                   std::function<void(platform::ImageRef)> completion);
    // The picture view's frame for `image`: the screen's width, the height
    // in the picture's proportions (at most the screen's), centred.
    static platform::Rect caculateOriginImageSizeWith(const platform::ImageRef& image);
    // `image` redrawn `targetWidth` wide, in its proportions.
    static platform::ImageRef imageCompressForWidthTargetWidth(const platform::ImageRef& image, double targetWidth);
    // The rectangle of the picture view to zoom to for `scale` around
    // `center` (picture view coordinates).
    platform::Rect zoomRectForScaleWithCenter(float scale, platform::Point center);
    // Zooms the container so that `rect` of the picture view fills it.
    void zoomToRect(const platform::Rect& rect, bool animated);

    // ---- gestures
    void handleSingleTap(platform::GestureRecognizer& recognizer);
    void handleDoubleTap(platform::GestureRecognizer& recognizer);
    void handleTwoFingerTap(platform::GestureRecognizer& recognizer);
    void longPress(platform::GestureRecognizer& recognizer);

    // A page taken off the screen drops its progress ring.
    void didMoveToWindow() override;

    // ---- scroll delegate
    std::shared_ptr<platform::View> viewForZooming(platform::ScrollView&) override;
    void scrollViewDidZoom(platform::ScrollView&) override;
    void scrollViewDidEndZooming(platform::ScrollView&, platform::View&, double scale) override;

private:
    void loadPhotoUrl();
    // Shows `image` as showImage does, for the page's own load: an answer
    // still awaited for it (the animation) stays wanted.
    void placeImage(platform::ImageRef image);
    void downloadPicture();
    void downloadEnded(const platform::ImageRef& image);
    void loadAnimation();
    void showProgress();
    void hideProgress();

    std::string url_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::ImageView> imageView_;
    std::shared_ptr<platform::ProgressHud> hud_;
    // Counts the pictures given, so that a late answer for an earlier one
    // changes nothing.
    uint64_t serial_ = 0;
};
