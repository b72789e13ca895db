#include "RedPacketView.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Wallet.h"

namespace {
const platform::Color kRedPacketCardColor = platform::Color::fromRgb(0xE64340);
const platform::Color kRedPacketGold = platform::Color::fromRgb(0xF5D08A);
} // namespace

RedPacketView::RedPacketView() = default;
RedPacketView::~RedPacketView() = default;

std::shared_ptr<RedPacketView> RedPacketView::initWithRedPacketInfo(const nlohmann::json& info) {
    auto view = std::shared_ptr<RedPacketView>(new RedPacketView());
    view->redPacketInfo = info.is_object() ? info : nlohmann::json::object();
    return view;
}

std::string RedPacketView::packetId() const {
    return ZPTextOrEmpty(ZPEntry(redPacketInfo, "packet", "id"));
}

void RedPacketView::buildCard() {
    setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
    const auto bounds = this->bounds();
    card = std::make_shared<platform::View>(platform::Rect((bounds.width() - kCardWidth) / 2,
                                                           (bounds.height() - kCardHeight) / 2, kCardWidth, kCardHeight));
    card->setBackgroundColor(kRedPacketCardColor);
    card->setCornerRadius(8);
    addSubview(card);

    nameLabel = std::make_shared<platform::Label>(platform::Rect(20, 60, kCardWidth - 40, 24));
    nameLabel->setText(ZPTextOrEmpty(ZPEntry(redPacketInfo, "packet", "userName")));
    nameLabel->setTextColor(kRedPacketGold);
    nameLabel->setFont(platform::Font::systemFont(17));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(nameLabel);

    greetLabel = std::make_shared<platform::Label>(platform::Rect(20, 100, kCardWidth - 40, 60));
    greetLabel->setText(ZPTextOrEmpty(ZPEntry(redPacketInfo, "packet", "greetings")));
    greetLabel->setTextColor(kRedPacketGold);
    greetLabel->setFont(platform::Font::systemFont(20));
    greetLabel->setNumberOfLines(0);
    greetLabel->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(greetLabel);

    std::weak_ptr<platform::View> weak = weak_from_this();
    openButton = std::make_shared<platform::Button>(
        platform::Rect((kCardWidth - kOpenSide) / 2, kCardHeight - kOpenSide - 80, kOpenSide, kOpenSide));
    openButton->setTitle(localized("ZP_OpenRedPacket"));
    openButton->setTitleColor(platform::Color::fromRgb(0x333333));
    openButton->titleLabel()->setFont(platform::Font::systemFont(22));
    openButton->setBackgroundColor(kRedPacketGold);
    openButton->setCornerRadius(kOpenSide / 2);
    openButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<RedPacketView&>(*self).openAction();
    });
    card->addSubview(openButton);

    closeButton = std::make_shared<platform::Button>(platform::Rect(0, 0, 44, 44));
    closeButton->setTitle("×");
    closeButton->setTitleColor(kRedPacketGold);
    closeButton->titleLabel()->setFont(platform::Font::systemFont(24));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<RedPacketView&>(*self).closeAction();
    });
    card->addSubview(closeButton);
}

void RedPacketView::showRedPacket() {
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("red packet: no window to show the card on");
        return;
    }
    setFrame(key->bounds());
    if (!card) buildCard();
    key->addSubview(shared_from_this());
}

void RedPacketView::openAction() {
    const std::string id = packetId();
    if (id.empty()) {
        ZPLOG_WARN("red packet: the card has no packet id; nothing opened");
        return;
    }
    openButton->setEnabled(false);
    // The request holds the card weakly; a transport error shows nothing.
    ZPServer::sharedServer().wallet().QV_openRedPacketWithRedPacketId(
        id, nlohmann::json(),
        zpreply(weak_from_this())
            .onOk([this](const nlohmann::json& dict) { finish(dict, true); })
            .onFail([this](const nlohmann::json& dict) {
                finish(dict, false);
                return 0;
            }));
}

void RedPacketView::closeAction() { removeFromSuperview(); }

void RedPacketView::finish(const nlohmann::json& reply, bool opened) {
    // The card goes first: the callback may open another screen.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (redPocketBlock) redPocketBlock(reply, opened);
}
