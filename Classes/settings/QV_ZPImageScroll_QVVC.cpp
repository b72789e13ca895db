/*
 * Shows one image view inside a zooming scroll view and dismisses itself on a tap. The picture
 * size and image view have to be in place before the view loads, because viewDidLoad() builds the
 * scroll view from them; after that the scroll view calls back here for the view to zoom and for
 * centring.
 */
#include "QV_ZPImageScroll_QVVC.h"

#include "Color.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

// On a 390 x 844 screen the square is 390 x 390 with its centre at (195, 422). The avatar is
// requested for this very image view, which createScrollView() later adopts instead of making its
// own.
std::shared_ptr<QV_ZPImageScroll_QVVC> QV_ZPImageScroll_QVVC::forAvatar(const std::string& userId,
                                                                      const std::string& userName) {
    auto viewer = std::make_shared<QV_ZPImageScroll_QVVC>();
    const double width = platform::Screen::width();
    viewer->imageSize = platform::Size(width, width);
    viewer->iv = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, width, width));
    const platform::Rect screen = platform::Screen::bounds();
    viewer->iv->setCenter(platform::Point(screen.width() / 2, screen.height() / 2));
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(userId, userName, viewer->iv);
    return viewer;
}

// createScrollView() has to come first, as the two calls after it use scrollView.
void QV_ZPImageScroll_QVVC::viewDidLoad() {
    view()->setBackgroundColor(platform::Color::blackColor());
    createScrollView();
    setScrollViewProperty();
    addTapGR();
}

void QV_ZPImageScroll_QVVC::createScrollView() {
    scrollView = std::make_shared<platform::ScrollView>(view()->bounds());
    // Without an image view from the opener, an empty one of imageSize is used.
    if (!iv) iv = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, imageSize.width, imageSize.height));
    scrollView->addSubview(iv);
    scrollView->setContentSize(imageSize);
    view()->addSubview(scrollView);
}

void QV_ZPImageScroll_QVVC::setScrollViewProperty() {
    scrollView->setAlwaysBounceHorizontal(true);
    scrollView->setAlwaysBounceVertical(true);
    scrollView->setDelegate(std::static_pointer_cast<QV_ZPImageScroll_QVVC>(shared_from_this()));
    scrollView->setMaximumZoomScale(kMaximumZoom);
    scrollView->setMinimumZoomScale(kMinimumZoom);
    scrollView->setContentInset(platform::EdgeInsets());
}

void QV_ZPImageScroll_QVVC::addTapGR() {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<QV_ZPImageScroll_QVVC>(weak.lock())) self->tapStart(recognizer);
    });
    scrollView->addGestureRecognizer(tap);
}

// The image view is the first subview createScrollView() adds, so it is the one that zooms.
std::shared_ptr<platform::View> QV_ZPImageScroll_QVVC::viewForZooming(platform::ScrollView& scroll) {
    const auto& subviews = scroll.subviews();
    return subviews.empty() ? nullptr : subviews.front();
}

void QV_ZPImageScroll_QVVC::scrollViewDidZoom(platform::ScrollView& scroll) {
    if (!iv) return;
    const platform::Rect frame = scroll.frame();
    const platform::Size content = scroll.contentSize();
    // Each axis is decided alone. In a 390 x 844 frame, content of 780 x 780 puts the centre at
    // (390, 422): half the content across, where it overflows, and the middle of the frame down,
    // where it still fits.
    const double x = content.width > frame.width() ? content.width / 2 : frame.width() / 2 + frame.x();
    const double y = content.height > frame.height() ? content.height / 2 : frame.height() / 2 + frame.y();
    iv->setCenter(platform::Point(x, y));
}

void QV_ZPImageScroll_QVVC::tapStart(platform::GestureRecognizer&) { dismissViewController(true); }
