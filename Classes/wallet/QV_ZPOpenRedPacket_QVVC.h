#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPGetPacketList;
class QV_ZPPacketObject;

// What an opened red packet brought: a small card over a lightly dimmed
// screen with the sender's avatar and name, the greeting and the amount the
// user took (empty when the user is not among the receivers), a close
// button and a button to the packet's detail. It bounces in when it
// appears and shrinks away when it closes, and keeps itself alive from
// init() until its view is gone.
//
// Create with std::make_shared, init(), set qv_dataDict (the
// "redPacket/getRedPacket" or "redPacket/openRedPacket" reply, or only its
// "data"), then show(). Main thread only.
class QV_ZPOpenRedPacket_QVVC : public TGBaseViewController {
public:
    static constexpr double kCardWidth = 240;
    static constexpr double kCardHeight = 288;
    static constexpr double kBlackAlpha = 0.15;
    static constexpr double kShowSeconds = 0.5;
    static constexpr double kCloseSeconds = 0.3;
    static constexpr double kCloseScale = 0.1;
    // The key whose text names the card's picture.
    static constexpr const char* kCardImageKey = "ZP_BigRed";
    static constexpr const char* kShowAnimationKey = "showRedPacket";
    static constexpr const char* kCloseAnimationName = "doViewSmall";

    QV_ZPOpenRedPacket_QVVC();
    ~QV_ZPOpenRedPacket_QVVC() override;

    // The view over the whole screen, clear; the pop-up holds itself.
    void init();
    // Lays the view over the key window and lets it appear.
    void show();

    nlohmann::json qv_dataDict;
    std::shared_ptr<QV_ZPPacketObject> qv_packetObj;
    std::vector<std::shared_ptr<QV_ZPGetPacketList>> qv_packetListArray;

    std::shared_ptr<platform::ImageView> qv_centerRedPView;
    std::shared_ptr<platform::ImageView> qv_headerImageView;
    std::shared_ptr<platform::Label> qv_fromUserLabel;
    std::shared_ptr<platform::Label> qv_greetLabel;
    std::shared_ptr<platform::Label> qv_moneyLabel;
    std::shared_ptr<platform::Label> qv_unitLabel;
    std::shared_ptr<platform::View> qv_blackBgView;
    std::shared_ptr<platform::Button> qv_closeButton;
    std::shared_ptr<platform::Button> qv_detailButton;

    // The "X" button.
    void back();
    // Pushes the packet's detail, then closes.
    void toRedPacketDetail();
    // The close: the dimming goes at once, the view shrinks for
    // kCloseSeconds, then QV_doRemove().
    void QV_quitOutAnimate();
    // Takes the view away and lets the pop-up go.
    void QV_doRemove();
    // Whether the pop-up still holds itself.
    bool holdsItself() const { return static_cast<bool>(self_); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void fill();

    std::shared_ptr<QV_ZPOpenRedPacket_QVVC> self_;
    bool closing_ = false;
};
