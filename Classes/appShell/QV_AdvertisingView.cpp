/*
 * An advert picture is shown under a round skip button that carries the remaining seconds. Views
 * have to be made through initWithFrame, because bulidSubviews calls shared_from_this, which
 * cannot work inside the constructor. No timer runs here: the time shown is whatever setCountTime
 * was last given, and a tap is reported through skipAdBlock.
 */
#include "QV_AdvertisingView.h"

#include "Button.h"
#include "ImageView.h"
#include "Screen.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

std::shared_ptr<QV_AdvertisingView> QV_AdvertisingView::initWithFrame(const platform::Rect& frame, AdImage image,
                                                                      bool showSkipButton) {
    auto view = std::make_shared<QV_AdvertisingView>(frame, std::move(image), showSkipButton);
    view->bulidSubviews();
    return view;
}

QV_AdvertisingView::QV_AdvertisingView(const platform::Rect& frame, AdImage image, bool showSkip)
    : platform::View(frame), showSkipButton(showSkip), adImage(std::move(image)) {}

void QV_AdvertisingView::bulidSubviews() {
    imageView = std::make_shared<platform::ImageView>(bounds());
    imageView->setContentMode(platform::ImageContentMode::AspectFill);
    imageView->setClipsToBounds(true);
    if (const auto* picture = std::get_if<platform::ImageRef>(&adImage)) {
        imageView->setImage(*picture);
    } else if (const auto& url = std::get<std::string>(adImage); !url.empty()) {
        // With an empty address or no loader the picture stays blank, while the button still
        // works.
        if (const auto& loader = ZPServer::sharedServer().imageLoader)
            loader->setImageWithUrl(imageView, url, nullptr, ZPImageLoader::None, {});
    }
    addSubview(imageView);

    const double top = platform::Screen::statusBarHeight() > 20 ? 88 : 64;
    timeButton = std::make_shared<platform::Button>(
        platform::Rect(platform::Screen::width() - 60, top, kTimeButtonSize, kTimeButtonSize));
    timeButton->setCornerRadius(kTimeButtonSize / 2);
    timeButton->setClipsToBounds(true);
    // Hidden rather than left out, so setCountTime can still set its title.
    timeButton->setHidden(!showSkipButton);
    timeButton->setBackgroundColor(platform::Color::blackColor().withAlpha(0.3));
    timeButton->setTitleColor(platform::Color::whiteColor());
    // The view owns the button, so a strong pointer in the callback would be a cycle.
    std::weak_ptr<QV_AdvertisingView> weak = std::static_pointer_cast<QV_AdvertisingView>(shared_from_this());
    timeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->skipAction();
    });
    addSubview(timeButton);
}

void QV_AdvertisingView::setCountTime(int64_t count) {
    countTime = count;
    if (timeButton) timeButton->setTitle(std::to_string(count) + "s");
}

void QV_AdvertisingView::skipAction() {
    // The block may release the last outside reference, and the removal after it still needs the
    // view.
    auto keepAlive = shared_from_this();
    if (auto block = skipAdBlock) block();
    removeFromSuperview();
}
