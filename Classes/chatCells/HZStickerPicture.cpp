/*
 * Puts a still or animated sticker picture into an image view, choosing the path by the address
 * text. The ticket guards the animated path, and for stills the download library is given the view
 * itself.
 */
#include "HZStickerPicture.h"

#include "ImageView.h"
#include "QV_SkinManage.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZIDadaOperationDelegate.h"
#include "ZPAnimatedImageLoader.h"

bool HZStickerPicture::isAnimated(const std::string& url) { return url.find(kAnimatedMark) != std::string::npos; }

HZStickerPicture::Ticket HZStickerPicture::show(const std::shared_ptr<platform::ImageView>& view,
                                                const std::string& url) {
    auto ticket = std::make_shared<int>(0);
    if (!view) return ticket;
    const auto placeholder = QV_SkinManage::imageNamed(kPlaceholderImage);
    if (!isAnimated(url)) {
        // A reused view may still be playing the last record's animation.
        view->stopAnimating();
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(view, url, HBImageLayoutNormal, placeholder);
        return ticket;
    }
    // The library forgets the view, so a still picture it was fetching for
    // the last record cannot land on this one.
    UIImageView_ZIDadaCache::cancel(view);
    view->stopAnimating();
    view->setImage(placeholder);
    // The callback holds weak references, so it keeps neither the view nor the ticket alive. A
    // caller that discards the returned ticket gets no animated picture that arrives later.
    std::weak_ptr<platform::ImageView> weakView = view;
    std::weak_ptr<int> weakTicket = ticket;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, [weakView, weakTicket](platform::ImageRef image) {
        auto shown = weakView.lock();
        if (!shown || weakTicket.expired() || !image) return;
        shown->setImage(std::move(image));
        shown->startAnimating();
    });
    return ticket;
}
