/*
 * Lays out a shared link as a card with a picture on top and a caption below, using the JSON in
 * the message's content. The views are built once in creatUI; each fill sets their frames first,
 * then the caption, then the picture. That order matters because a downloaded picture is cropped
 * to the frame its view has on arrival. A tap marks the card read before the link is posted to the
 * host.
 */
#include "QV_ZPLink_QVCell.h"
#include "ZPChatCellOpening.h"

#include "Font.h"
#include "ImageResize.h"
#include "QV_SkinManage.h"
#include "QV_ZPCard_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPChatCardContent.h"
#include "ZPChatCellNotifications.h"

#include <cmath>

using platform::Color;
using platform::Rect;

QV_ZPLink_QVCell::QV_ZPLink_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPLink_QVCell::~QV_ZPLink_QVCell() = default;

void QV_ZPLink_QVCell::creatUI() {
    imageBackground = zpchatcard::makeWhiteCard();
    imageBackground->setBackgroundColor(Color::whiteColor());
    bubbleBg->addSubview(imageBackground);

    headImageView = std::make_shared<platform::ImageView>();
    headImageView->setContentMode(platform::ImageContentMode::ScaleToFill);
    headImageView->setClipsToBounds(true);
    imageBackground->addSubview(headImageView);

    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setFont(platform::Font::systemFont(15));
    nameLabel->setNumberOfLines(1);
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    imageBackground->addSubview(nameLabel);
}

std::string QV_ZPLink_QVCell::caption(const std::string& title) {
    if (title.empty()) return {};
    return "[" + localized("ZPLink") + "] " + title;
}

// Keeps the frame's proportions, so the view's scale-to-fill mode does not distort the result. A
// frame of 259 by 100 has ratio 2.59, giving a picture of 777 by 300. A frame without height
// returns the image untouched, which also avoids dividing by zero.
platform::ImageRef QV_ZPLink_QVCell::croppedPicture(const platform::ImageRef& image, platform::Size frame) {
    if (!image || frame.height <= 0) return image;
    const double ratio = frame.width / frame.height;
    const double height = frame.height + 200;
    return ImageResize::imageFillSize(image, platform::Size{ratio * height, height});
}

void QV_ZPLink_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = platform::Screen::width();
    const double h = std::trunc(W / 3);
    // At width 375 the bubble is 259 by 131: h is 125, of which the picture takes 100 and the
    // caption 25, leaving 6 points below.
    bubbleBg->setFrame(Rect(zpchatcard::bubbleOrigin(*this, 72, -2), platform::Size{W - 116, h + 6}));
    imageBackground->setFrame(bubbleBg->bounds());
    setMaskLayer(*imageBackground);

    const double cardWidth = imageBackground->frame().width();
    headImageView->setFrame(Rect(0, 0, cardWidth, h - kCaptionHeight));
    nameLabel->setFrame(Rect(5, h - kCaptionHeight, cardWidth - 10, kCaptionHeight));

    const nlohmann::json link = zpchatcard::parse(msg->content);
    // A link without a title shows no caption, also in a cell that showed
    // another link before.
    nameLabel->setText(caption(zpchatcard::text(link, "title")));

    const std::string img = zpchatcard::text(link, "img");
    const auto placeholder = QV_SkinManage::imageNamed("Default_Gray");
    if (img.empty()) {
        // Without a picture address, a load still running for the previous link has to be stopped,
        // or it could replace the placeholder.
        UIImageView_ZIDadaCache::cancel(headImageView);
        headImageView->setImage(placeholder);
    } else {
        // Only the image view is captured, and weakly, so a pending download keeps neither it nor
        // the cell alive. When no image arrives, the view is left as it is.
        std::weak_ptr<platform::ImageView> weakView = headImageView;
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
            headImageView, img, HBImageLayoutNormal, placeholder, {},
            [weakView](const platform::ImageRef& image, const std::string&, const std::optional<ZIDadaError>&, bool) {
                auto view = weakView.lock();
                if (!view || !image) return;
                view->setImage(croppedPicture(image, view->frame().size));
            });
    }
    if (!msg->getIsMySend()) drawIsRead();
}

void QV_ZPLink_QVCell::drawIsRead() { ZPChatCellOpening::drawUnreadDot(*this); }

void QV_ZPLink_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    QV_ZPCard_QVCell::markCardRead(*this);
    platform::post(zpchatcells::kSystemLinkNotification, msg);
}

// At width 375, my link without a time line takes 125 + 20 + 20 = 165; a received group link with
// one takes 125 + 40 + 40 = 205.
double QV_ZPLink_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        const double W = platform::Screen::width();
        return W / 3 + (m.getIsGroup() && !m.getIsMySend() ? 40 : 20) + (m.isShowTime ? 40 : 20);
    });
}
