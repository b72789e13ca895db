/*
 * Animates one picture between a thumbnail's frame and its full-screen fit, using a backdrop and a
 * moving image view that both directions share through the object's fields. Zooming up creates
 * these two views and zooming down needs them, so a zoom-down with no zoom-up before it ends
 * without an animation. The variants that take an address look the picture up in the cache and
 * pass on the result, null included. The thumbnail is hidden while its copy moves and is shown
 * again in the completion of either animation. The static size functions use none of this state.
 */
#include "NSImageUtil.h"

#include "HBImageFit.h"
#include "ImageView.h"
#include "Log.h"
#include "Screen.h"
#include "Window.h"
#include "ZIDadaRequestCache.h"

#include <cmath>

NSImageUtil::NSImageUtil() = default;

NSImageUtil::~NSImageUtil() = default;

platform::ImageRef NSImageUtil::cachedPicture(const std::string& url) {
    auto& cache = ZIDadaRequestCache::shareCache();
    // The disk is read only after a miss in memory. A null result is not an error for the zoom
    // methods, which then use the thumbnail's own image.
    if (auto picture = cache.getBitmapFromMemory(url)) return picture;
    return cache.getBitmapFromDisk(url);
}

void NSImageUtil::showBigImage(platform::ImageRef picture, const std::shared_ptr<platform::ImageView>& fromView,
                               Completion complete) {
    // A null picture passes this test, since the thumbnail's image can replace it; only a picture
    // that was given must have a width.
    if (!fromView || (picture && picture->size().width <= 0) || fromView->frame().width() <= 0) return;
    platform::Window* window = fromView->window();
    auto superview = fromView->superview();
    const platform::ImageRef shown = picture ? picture : fromView->image();
    if (!window || !superview || !shown) {
        ZPLOG_INFO("NSImageUtil: no zoom-up from a thumbnail {}", !window ? "outside any window" : "without a picture");
        return;
    }
    // The earlier moving view is a subview of the earlier backdrop, so it leaves the window with
    // it.
    if (backView) backView->removeFromSuperview();
    backView = std::make_shared<platform::View>(platform::Screen::bounds());
    backView->setBackgroundColor(platform::Color::clearColor());
    window->addSubview(backView);
    // The thumbnail's frame is in its superview's coordinates and has to be converted to the
    // backdrop's. The backdrop joins the window first so that both views are in one hierarchy at
    // that point.
    imageView = std::make_shared<platform::ImageView>(backView->convertRectFrom(fromView->frame(), superview.get()));
    imageView->setContentMode(platform::ImageContentMode::AspectFill);
    imageView->setClipsToBounds(true);
    backView->addSubview(imageView);
    // Stays null when the thumbnail's own image is the one that moves.
    image = picture;
    imageView->setImage(shown);
    const platform::Rect target = HBImageFit::into(shown->size(), backView->bounds().size).frame;
    fromView->setHidden(true);

    // The closures hold these two views themselves and do not touch the object, so a later zoom-up
    // that replaces the fields cannot redirect this animation. The thumbnail is held weakly
    // because its list may drop it meanwhile.
    auto back = backView;
    auto moving = imageView;
    std::weak_ptr<platform::ImageView> thumbnail = fromView;
    platform::View::animate(
        kZoomDuration, 0, {platform::AnimationCurve::EaseOut},
        [back, moving, target] {
            back->setBackgroundColor(platform::Color::blackColor());
            moving->setFrame(target);
        },
        [complete = std::move(complete), back, moving, thumbnail](bool) {
            // The callback runs before the moving copy is hidden, so whatever it adds to the
            // backdrop is in place by the time the copy disappears.
            if (complete) complete(back);
            if (auto view = thumbnail.lock()) view->setHidden(false);
            moving->setHidden(true);
        });
}

void NSImageUtil::showBigImageWithUrl(const std::string& url, const std::shared_ptr<platform::ImageView>& fromView,
                                      Completion complete) {
    showBigImage(cachedPicture(url), fromView, std::move(complete));
}

void NSImageUtil::goBackToViewWithImage(const std::shared_ptr<platform::ImageView>& fromView,
                                        platform::ImageRef picture) {
    if (platform::Window* key = platform::Window::keyWindow()) key->setClipsToBounds(true);
    // The zoom-up left this view hidden. It is shown again before the checks below, so this
    // happens even when no animation follows.
    if (imageView) imageView->setHidden(false);
    if (!fromView || (picture && picture->size().width <= 0) || fromView->frame().width() <= 0) return;
    auto superview = fromView->superview();
    if (!backView || !imageView || !superview) return;
    // Computed anew from the view passed in, which may have moved since the zoom-up or be a
    // different thumbnail.
    const platform::Rect target = backView->convertRectFrom(fromView->frame(), superview.get());
    backView->setHidden(false);
    fromView->setHidden(true);
    if (picture) {
        // A given picture restarts from its own fit; without one the frame is left alone and the
        // move starts from wherever the view is.
        imageView->setFrame(HBImageFit::into(picture->size(), backView->bounds().size).frame);
        imageView->setImage(picture);
    } else {
        imageView->setImage(fromView->image());
    }

    auto back = backView;
    auto moving = imageView;
    std::weak_ptr<platform::ImageView> thumbnail = fromView;
    // Empty once the object is gone; the completion then still cleans up the views and only skips
    // the fields.
    std::weak_ptr<NSImageUtil> weak = weak_from_this();
    platform::View::animate(
        kZoomDuration, 0, {platform::AnimationCurve::EaseIn},
        [back, moving, target] {
            back->setBackgroundColor(platform::Color::clearColor());
            moving->setFrame(target);
        },
        [back, thumbnail, weak](bool) {
            if (auto view = thumbnail.lock()) view->setHidden(false);
            back->removeFromSuperview();
            // A later zoom-up may have put a backdrop of its own in place.
            if (auto self = weak.lock(); self && self->backView == back) {
                self->image.reset();
                self->backView.reset();
                self->imageView.reset();
            }
            if (platform::Window* key = platform::Window::keyWindow()) key->setClipsToBounds(true);
        });
}

void NSImageUtil::goBackToViewWithImageUrl(const std::shared_ptr<platform::ImageView>& fromView,
                                           const std::string& url) {
    goBackToViewWithImage(fromView, cachedPicture(url));
}

platform::ImageRef NSImageUtil::getClickImage(const platform::ImageRef& picture, platform::Size size) {
    if (!picture) return nullptr;
    const platform::Size own = picture->size();
    // A 300 x 200 picture and a size of 100 x 100 give (100, 50, 100, 100). A size wider than the
    // picture gives a negative x, such as -10 for 100 out of 80, and the crop drops what lies
    // outside.
    const platform::Rect area((own.width - size.width) / 2, (own.height - size.height) / 2, size.width, size.height);
    // The bitmap with one pixel a point: the rectangle's numbers are pixels.
    const platform::ImageRef bitmap = picture->scale() == 1 ? picture : picture->withScale(1);
    return bitmap->cropped(area);
}

platform::ImageRef NSImageUtil::limitSizeImage(const platform::ImageRef& picture, platform::Size size) {
    if (!picture) return nullptr;
    const double w = picture->size().width, h = picture->size().height;
    if (w == 0 || size.width == 0) return nullptr;
    const double r = w > 0 ? h / w : 0;
    const double R = size.width > 0 ? size.height / size.width : 0;
    double shownWidth = w;
    // Compares height-to-width ratios to find the side that limits. For 400 x 200 in 100 x 100,
    // 0.5 < 1, so the width limits and becomes 100; for 200 x 400, 2 >= 1, so the height limits
    // and the width becomes 100 / 2 = 50. A picture that already fits keeps its width.
    if (r < R && size.width < w) shownWidth = size.width;
    else if (r > 0 && r >= R && size.height < h) shownWidth = size.height / r;
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // widths.
    if (!(shownWidth > 0) || !std::isfinite(shownWidth)) return nullptr;
    // No pixels are redrawn: 400 pixels shown 100 wide simply become scale 4.
    return picture->withScale(picture->pixelWidth() / shownWidth);
}

platform::ImageRef NSImageUtil::imageWithImageSimple(const platform::ImageRef& picture, platform::Size size) {
    if (!picture) return nullptr;
    const double w = picture->size().width, h = picture->size().height;
    // Both sides must be strictly smaller. A picture exactly as large as the size goes on and is
    // redrawn at its own dimensions.
    if (h < size.height && w < size.width) return picture;
    const double r = w > 0 ? h / w : 0;
    const double R = size.width > 0 ? size.height / size.width : 0;
    platform::Size drawn{w, h};
    // The same choice of limiting side as in limitSizeImage, but it yields a size to redraw at:
    // 400 x 200 in 100 x 100 becomes 100 x 50.
    if (size.width < w && r < R) {
        drawn = {size.width, size.width * r};
    } else if (r >= R && size.height < h) {
        drawn.height = size.height;
        if (r > 0) drawn.width = size.height / r;
    }
    if (!(drawn.width > 0 && drawn.height > 0)) return nullptr;
    return picture->resized(drawn);
}
