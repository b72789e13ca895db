/*
 * Puts a red packet card over the key window and takes it from the tap on its open button to the
 * detail screen. The tap starts the turning frames and a timer, the timer sends the request, and
 * an Opening receives the outcome and calls back into the card: success slides it away and pushes
 * the details, a refusal hides the picture, and an unreachable server makes the button usable
 * again. packetDic starts as the info given at creation and is replaced by the reply. opening_
 * blocks a second tap, and closed_ tells late timers, replies and animations that the card has
 * gone.
 */
#include "RedPacketView.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "LayerAnimation.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "TapGestureRecognizer.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Wallet.h"

#include <string>
#include <vector>

namespace {
using platform::Rect;

// The card's text colour.
const platform::Color kRedPacketViewGold = platform::Color::fromRgb(0xFFE2B1);

// The text lines under the avatar: top and height of the name, the fixed
// line, the greeting (24 points below the fixed line).
constexpr double kRedPacketViewNameTop = RedPacketView::kAvatarTop + RedPacketView::kAvatarSide + 10;
constexpr double kRedPacketViewNameHeight = 25;
constexpr double kRedPacketViewSentTop = kRedPacketViewNameTop + kRedPacketViewNameHeight + 4;
constexpr double kRedPacketViewSentHeight = 20;
// Each top builds on the line above: with the name at T, the fixed line starts at T + 25 + 4 = T +
// 29 and the greeting at T + 29 + 20 + 24 = T + 73. Changing one height moves the lines below it.
constexpr double kRedPacketViewGreetTop = kRedPacketViewSentTop + kRedPacketViewSentHeight + 24;
constexpr double kRedPacketViewGreetHeight = 30;
constexpr double kRedPacketViewTextInset = 20;

// Adds one centred gold line to the card and returns it for the caller to keep. The width is read
// from the card's bounds, so the card needs its final frame before this is called.
std::shared_ptr<platform::Label> redPacketViewLine(platform::View& card, double top, double height,
                                                   const std::string& text, const platform::Font& font) {
    const double width = card.bounds().width();
    auto label = std::make_shared<platform::Label>(
        Rect(kRedPacketViewTextInset, top, width - 2 * kRedPacketViewTextInset, height));
    label->setText(text);
    label->setTextColor(kRedPacketViewGold);
    label->setFont(font);
    label->setTextAlignment(platform::TextAlignment::Center);
    card.addSubview(label);
    return label;
}

// Hands out a reference, not a copy, so the result must not be used once info has been replaced.
// buildCard reads it from packetDic, which stays unchanged while the card is built.
const nlohmann::json& redPacketViewPacket(const nlohmann::json& info) { return ZPValueIn(info, "packet"); }

// The bounce the card and its close button come in with.
platform::LayerAnimation redPacketViewBounce() {
    // Values and key times pair up by index and need equal counts: scale 0.1 at the start, 1.2
    // after a third, 0.9 after two thirds, 1.0 at the end. Ending at 1.0 matches the unscaled
    // view, so nothing jumps when the animation is over.
    auto bounce = platform::LayerAnimation::keyframe("transform.scale");
    bounce.duration = RedPacketView::kShowDuration;
    bounce.values = {0.1, 1.2, 0.9, 1.0};
    bounce.keyTimes = {0, 1.0 / 3, 2.0 / 3, 1};
    return bounce;
}
} // namespace

// ---- the open request ---------------------------------------------------------------------------

// One open request: the card, held weakly for its redraw, and the block,
// handed back at most once. The request's reply holds it (sendOpenRequest)
// until the request ends, so the reply reaches the block even when the card
// went first.
struct RedPacketView::Opening : std::enable_shared_from_this<Opening> {
    std::weak_ptr<RedPacketView> card;
    decltype(RedPacketView::redPocketBlock) block;

    // A reply that is not an object becomes an empty one, so the block and the card can look up
    // keys without checking its type.
    void opened(const nlohmann::json& dict) {
        QV_ZPProgressIndicator::sharedInstance()->stop();
        const nlohmann::json data = dict.is_object() ? dict : nlohmann::json::object();
        // Money may have moved: whoever made the card hears it, shown or not.
        handBack(data, true);
        if (auto shown = shownCard()) shown->didOpen(data);
    }

    // A refusal reaches the block through the card: the message is shown first, then didRefuse
    // decides when the block runs. Once the card is closed or freed, neither the alert nor the
    // block is used.
    void refused(const nlohmann::json& dict) {
        QV_ZPProgressIndicator::sharedInstance()->stop();
        auto shown = shownCard();
        if (!shown) {
            // Nothing was taken and nobody looks at the card any more.
            ZPLOG_INFO("red packet: the open was refused after the card had gone; dropped");
            return;
        }
        const nlohmann::json reply = dict.is_object() ? dict : nlohmann::json::object();
        // The text is read one level down: {"data": {"resultMsg": "x"}} alerts "x", while a
        // "resultMsg" at the top level is not looked at here. An empty text raises no alert.
        const std::string message = ZPStringOrEmpty(ZPValueIn(ZPValueIn(reply, "data"), "resultMsg"));
        if (!message.empty()) AppDelegateHooks::shared().showAlert(message);
        std::function<void()> handBackLater;
        // Stays empty when there is no block, which didRefuse takes as the sign to leave the card
        // up. The closure holds this Opening strongly and copies the reply, so both are still
        // there when it runs.
        if (block) handBackLater = [self = shared_from_this(), reply] { self->handBack(reply, false); };
        shown->didRefuse(reply, handBackLater);
    }

    // The block is neither called nor used up. The next tap makes a new Opening with a fresh copy
    // of the card's block.
    void unreachable() {
        QV_ZPProgressIndicator::sharedInstance()->stop();
        // Another tap asks again (the server answers a repeated open with
        // the same share).
        if (auto shown = shownCard()) shown->stopOpening();
    }

private:
    // A closed card can still be alive while something holds it, so a successful lock is not
    // enough; it counts as gone as soon as closed_ is set.
    std::shared_ptr<RedPacketView> shownCard() const {
        auto shown = card.lock();
        return shown && !shown->isClosed() ? shown : nullptr;
    }
    // The block is moved out and the member cleared before the call, so a call that leads back
    // here finds nothing to run. The explicit nullptr matters because a moved-from std::function
    // is not guaranteed to be empty.
    void handBack(const nlohmann::json& reply, bool opened) {
        auto handed = std::move(block);
        block = nullptr;
        if (handed) handed(reply, opened);
    }
};

// ---- the card ------------------------------------------------------------------------------------

RedPacketView::RedPacketView() : platform::View(platform::Screen::bounds()) {}
RedPacketView::~RedPacketView() = default;

// Building is a separate step after construction because buildCard calls shared_from_this, which
// needs a shared_ptr that already owns the object. packetDic must be filled before it, since the
// texts, the avatar and the details line are read from there.
std::shared_ptr<RedPacketView> RedPacketView::initWithRedPacketInfo(const nlohmann::json& info) {
    auto view = std::shared_ptr<RedPacketView>(new RedPacketView());
    view->packetDic = info.is_object() ? info : nlohmann::json::object();
    view->buildCard();
    return view;
}

void RedPacketView::buildCard() {
    setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
    const Rect screen = bounds();
    // A status bar of exactly 20 points still gets the ordinary card; anything higher gets the
    // tall top and height.
    const bool tall = platform::Screen::statusBarHeight() > 20;
    const double cardTop = tall ? kCardTopTall : kCardTop;
    const double cardHeight = screen.height() - (tall ? kCardHeightLessTall : kCardHeightLess);
    const double cardWidth = screen.width() - 2 * kCardSideInset;
    const nlohmann::json& packet = redPacketViewPacket(packetDic);
    // The card owns the buttons and the label that keep these handlers; strong pointers in them
    // would keep the card alive after it leaves the window.
    std::weak_ptr<RedPacketView> weak = std::static_pointer_cast<RedPacketView>(shared_from_this());

    packetScrollView = std::make_shared<platform::ScrollView>(Rect(kCardSideInset, cardTop, cardWidth, cardHeight));
    // The content is exactly as large as the frame and scrolling is off, so this view serves as a
    // container: the bounce and the slide act on it and carry the whole picture along.
    packetScrollView->setPagingEnabled(true);
    packetScrollView->setScrollEnabled(false);
    packetScrollView->setContentSize(platform::Size(cardWidth, cardHeight));
    addSubview(packetScrollView);

    redPocketView = std::make_shared<platform::ImageView>(Rect(0, 0, cardWidth, cardHeight));
    redPocketView->setImage(QV_SkinManage::imageNamed("QV_redPacket_open_bg"));
    // The open button and the details label lie inside this picture, so it has to take part in
    // touch handling for their taps to arrive.
    redPocketView->setUserInteractionEnabled(true);
    packetScrollView->addSubview(redPocketView);
    auto& card = *redPocketView;

    avatarView = std::make_shared<platform::ImageView>(
        Rect((cardWidth - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide));
    avatarView->setCornerRadius(kAvatarSide / 2);
    avatarView->setClipsToBounds(true);
    card.addSubview(avatarView);
    const std::string senderName = ZPTextOrEmpty(ZPEntry(packet, "userName"));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(ZPValueIn(packet, "userId"), senderName,
                                                                       avatarView);

    const auto regular = [](double size) { return platform::Font::named("PingFangSC-Regular", size); };
    nameLabel = redPacketViewLine(card, kRedPacketViewNameTop, kRedPacketViewNameHeight, senderName, regular(18));
    sentLabel = redPacketViewLine(card, kRedPacketViewSentTop, kRedPacketViewSentHeight,
                                  localized("ZP_GaveYouARedPacket"), regular(14));
    tintLabel = redPacketViewLine(card, kRedPacketViewGreetTop, kRedPacketViewGreetHeight,
                                  ZPTextOrEmpty(ZPEntry(packet, "greetings")), regular(22));

    // Both positions are in the card's coordinates. Across, the button is centred when kOpenSide
    // plus the two side insets makes 142, because the card is the screen's width less those
    // insets. Down, the top scales with the card's share of the screen: a card of 600 on a screen
    // of 800 gives 600 * 512 / 800 = 384.
    openButton = std::make_shared<platform::Button>(Rect((screen.width() - 142) / 2,
                                                         cardHeight * (cardHeight - 88) / screen.height(),
                                                         kOpenSide, kOpenSide));
    openButton->setImage(QV_SkinManage::imageNamed("QV_redPacket_open"));
    openButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->openRedPacket();
    });
    card.addSubview(openButton);

    checkDetailsLabel = std::make_shared<platform::Label>(Rect((cardWidth - kDetailsWidth) / 2,
                                                               cardHeight - kDetailsBottom - kDetailsHeight,
                                                               kDetailsWidth, kDetailsHeight));
    checkDetailsLabel->setText(localized("ZP_CheckTheClaimDetails>"));
    checkDetailsLabel->setTextColor(kRedPacketViewGold);
    checkDetailsLabel->setFont(platform::Font::systemFont(14));
    checkDetailsLabel->setTextAlignment(platform::TextAlignment::Center);
    checkDetailsLabel->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->checkDetailsAction();
    });
    checkDetailsLabel->addGestureRecognizer(tap);
    // Only the sender sees it; ids are compared as integers ("10070" and
    // 10070 are one user), and a missing id is nobody's.
    const int64_t sender = ZPInteger(ZPValueIn(packet, "userId"));
    // The test for 0 comes first because two ids that both read as 0 would otherwise compare equal
    // and show the line to someone who is not the sender.
    checkDetailsLabel->setHidden(sender == 0 || sender != ZPInteger(ZPServer::sharedServer().myId()));
    card.addSubview(checkDetailsLabel);

    // On the backdrop, not on the picture: it stays when a refusal hides that.
    closeButton = std::make_shared<platform::Button>(
        Rect(kCardSideInset + kCloseInset, cardTop + kCloseInset, kCloseSide, kCloseSide));
    closeButton->setImage(QV_SkinManage::imageNamed("QV_redPacket_close"));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->closeRedPacket();
    });
    addSubview(closeButton);
}

void RedPacketView::showRedPacket() {
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("red packet: no window to show the card on");
        return;
    }
    key->addSubview(shared_from_this());
    const auto bounce = redPacketViewBounce();
    // The close button sits beside the scroll view, not inside it, so it needs the same bounce of
    // its own to arrive together with the card.
    packetScrollView->addAnimation(bounce, kShowAnimationKey);
    closeButton->addAnimation(bounce, kShowAnimationKey);
}

void RedPacketView::openRedPacket() {
    // opening_ stays set through the delay, the request and the slide after a success; stopOpening
    // is what clears it, after a refusal or an unreachable server.
    if (opening_ || closed_) return;
    const std::string id = ZPTextOrEmpty(ZPEntry(packetDic, "packet", "id"));
    // Checked before any state changes, so a card without an id keeps a button that still reacts.
    if (id.empty()) {
        ZPLOG_WARN("red packet: the card has no packet id; nothing opened");
        return;
    }
    TGBaseViewController::endEditingInKeyWindow();
    opening_ = true;
    openButton->setUserInteractionEnabled(false);
    std::vector<platform::ImageRef> frames;
    for (int n = 1; n <= kOpenFrameCount; ++n) {
        // Images are numbered from 1 to kOpenFrameCount inclusive. One that cannot be loaded is
        // left out, which shortens the cycle instead of putting an empty frame in it.
        if (auto frame = QV_SkinManage::imageNamed("icon_open_red_packet" + std::to_string(n))) frames.push_back(frame);
    }
    auto& turning = *openButton->imageView();
    turning.setAnimationImages(std::move(frames));
    turning.setAnimationDuration(kOpenFramesDuration);
    // A count of 0 repeats without end; the frames turn until stopOpening or removeCard stops
    // them.
    turning.setAnimationRepeatCount(0);
    turning.startAnimating();
    std::weak_ptr<RedPacketView> weak = std::static_pointer_cast<RedPacketView>(shared_from_this());
    openTimer_ = platform::RunLoop::main().postAfter(kOpenDelay, [weak] {
        if (auto self = weak.lock()) self->sendOpenRequest();
    });
}

void RedPacketView::sendOpenRequest() {
    openTimer_.reset();
    // Nothing has been sent yet at this point, so a card closed during the delay ends here without
    // opening the packet.
    if (closed_) return;
    auto opening = std::make_shared<Opening>();
    opening->card = std::static_pointer_cast<RedPacketView>(shared_from_this());
    // Copied when the request goes out: a block set on the card after this does not reach this
    // request, and handing this copy back leaves the card's own in place.
    opening->block = redPocketBlock;
    // The reply's owner is the opening, and its handlers hold it: the
    // request keeps the reply from its start until it ends, and so the
    // opening, whatever becomes of the card. The opening holds nothing
    // that holds the reply.
    ZPServer::sharedServer().wallet().QV_openRedPacketWithRedPacketId(
        ZPTextOrEmpty(ZPEntry(packetDic, "packet", "id")), nlohmann::json(),
        zpreply(opening)
            .onStart([opening] { QV_ZPProgressIndicator::sharedInstance()->start(); })
            .onOk([opening](const nlohmann::json& dict) { opening->opened(dict); })
            .onFail([opening](const nlohmann::json& dict) {
                opening->refused(dict);
                return 0;
            })
            .onError([opening] {
                opening->unreachable();
                return 0;
            }));
}

// Undoes what openRedPacket set up, in the flag, the timer, the frames and the button, so that the
// next tap passes its guard.
void RedPacketView::stopOpening() {
    opening_ = false;
    openTimer_.reset();
    openButton->imageView()->stopAnimating();
    openButton->setUserInteractionEnabled(true);
}

// Leaving the window may release the last owner, so keep holds the card until this method returns.
// It does not cover the caller: one that uses the card afterwards, as checkDetailsAction does,
// needs its own strong pointer, which the handlers get by locking their weak one. closed_ is set
// before the removal so that anything arriving later sees it.
void RedPacketView::removeCard() {
    auto keep = shared_from_this();
    TGBaseViewController::endEditingInKeyWindow();
    closed_ = true;
    openTimer_.reset();
    openButton->imageView()->stopAnimating();
    removeFromSuperview();
}

// A request already sent is not stopped by this. Its success still reaches the block through the
// Opening, while its refusal is dropped.
void RedPacketView::closeRedPacket() { removeCard(); }

// The card lies on the window above the screens, so it is taken away first; otherwise the pushed
// details would appear beneath it.
void RedPacketView::checkDetailsAction() {
    removeCard();
    pushDetail(packetDic, true);
}

void RedPacketView::didOpen(const nlohmann::json& data) {
    packetDic = data;
    std::weak_ptr<RedPacketView> weak = std::static_pointer_cast<RedPacketView>(shared_from_this());
    // The slide goes up to minus half the height: a card 500 high ends at y = -250, with its lower
    // half still in view until the completion removes it.
    const Rect frame = packetScrollView->frame();
    platform::View::animate(
        kSlideDuration,
        [&] { packetScrollView->setFrame(Rect(frame.x(), -frame.height() / 2, frame.width(), frame.height())); },
        [weak, data](bool) {
            auto self = weak.lock();
            // Closed during the slide: the user went elsewhere.
            if (!self || self->closed_) return;
            // self keeps the card alive across both calls, and data is the closure's own copy, so
            // the push does not depend on the reply still existing.
            self->removeCard();
            self->pushDetail(data, false);
        });
}

// Without a block the backdrop and its close button stay until the user closes them. With one, the
// card leaves before the block runs, so whatever the block puts on screen is not covered by it.
void RedPacketView::didRefuse(const nlohmann::json& reply, const std::function<void()>& handBack) {
    packetDic = reply;
    redPocketView->setHidden(true);
    // Also needed when the card is about to go: it ends the frames and clears opening_ whether or
    // not there is a block.
    stopOpening();
    if (!handBack) return;
    removeCard();
    handBack();
}

// The data and the group flag are set before init and the push, because the detail screen derives
// its records from them when its view loads. A "redPacket/openRedPacket" reply and the card's own
// info both pass through here.
void RedPacketView::pushDetail(const nlohmann::json& data, bool animated) const {
    auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
    detail->qv_dataDict = data;
    detail->isGroup = isGroup;
    detail->init();
    ZPNavigation::push(detail, animated);
}
