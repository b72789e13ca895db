#pragma once

#include "RunLoop.h"
#include "View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace platform

// The red packet's opening card, over the whole key window on a half-dark
// backdrop: the card picture with the sender's avatar, name and greeting,
// the round open button, for the sender a link to the packet's details,
// and a close button on the backdrop at the card's top-left corner.
//
// Opening ends editing, turns the button (its eleven frames, endlessly; it
// takes no taps meanwhile) and 0.9 s later, on the main run loop, asks
// "redPacket/openRedPacket" with the packet's "id". The request's reply
// holds what it hands back to (the block, the card weakly), so it outlives
// the card:
// - success: redPocketBlock(data, true); a card still shown keeps the data
//   as packetDic, slides its card up for 0.3 s, goes and pushes the
//   packet's details (no animation). A card closed meanwhile pushes nothing.
// - refusal: the toast of "data"."resultMsg" when there is one; a card
//   still shown keeps the reply as packetDic, hides its picture, closes and
//   hands redPocketBlock(reply, false) (the chat opens the details). A card
//   closed meanwhile drops it (logged): nothing was taken.
// - connection error: the button stops turning and takes taps again.
// Closing before the request leaves cancels it. The block runs at most
// once per request.
//
// Create with initWithRedPacketInfo (the "redPacket/getRedPacket" reply's
// data, read under "packet"), set isGroup and redPocketBlock,
// showRedPacket(). Main thread only.
class RedPacketView : public platform::View {
public:
    // Seconds from the tap to the open request.
    static constexpr double kOpenDelay = 0.9;
    // The show animation's bounce and the success slide.
    static constexpr double kShowDuration = 0.5;
    static constexpr double kSlideDuration = 0.3;
    static constexpr int kOpenFrameCount = 11;
    static constexpr double kOpenFramesDuration = 1;
    // The layer animation's key of the bounce.
    static constexpr const char* kShowAnimationKey = "showRedPacket";
    // The card area's place on the screen: inset from the sides, its top
    // and the height the screen keeps round it (the second of each pair with
    // a status bar taller than 20 points).
    static constexpr double kCardSideInset = 25;
    static constexpr double kCardTop = 94;
    static constexpr double kCardTopTall = 118;
    static constexpr double kCardHeightLess = 203;
    static constexpr double kCardHeightLessTall = 261;
    static constexpr double kCloseSide = 28;
    static constexpr double kCloseInset = 16;
    static constexpr double kAvatarSide = 50;
    static constexpr double kAvatarTop = 40;
    static constexpr double kOpenSide = 102;
    static constexpr double kDetailsWidth = 140;
    static constexpr double kDetailsHeight = 18;
    static constexpr double kDetailsBottom = 40;

    static std::shared_ptr<RedPacketView> initWithRedPacketInfo(const nlohmann::json& info);
    ~RedPacketView() override;
    std::string className() const override { return "RedPacketView"; }

    bool isGroup = false;
    std::function<void(const nlohmann::json& reply, bool opened)> redPocketBlock;
    // The info given; the open request's reply once it came.
    nlohmann::json packetDic;

    // Adds the card to the key window and bounces it in.
    void showRedPacket();
    // Ends editing and takes the card away (a pending open is cancelled).
    void closeRedPacket();
    // The open button.
    void openRedPacket();
    // The detail link: the card goes and the packet's details slide in.
    void checkDetailsAction();

    // The card area and its picture, which holds the card's content.
    std::shared_ptr<platform::ScrollView> packetScrollView;
    std::shared_ptr<platform::ImageView> redPocketView;
    std::shared_ptr<platform::ImageView> avatarView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> sentLabel;
    // The greeting.
    std::shared_ptr<platform::Label> tintLabel;
    std::shared_ptr<platform::Label> checkDetailsLabel;
    std::shared_ptr<platform::Button> openButton;
    std::shared_ptr<platform::Button> closeButton;

    // Whether the open request is queued or out (the button turning).
    bool isOpening() const { return opening_; }
    // Whether the card was taken away (closed, by the link or a reply).
    bool isClosed() const { return closed_; }

private:
    struct Opening;

    RedPacketView();
    void buildCard();
    void sendOpenRequest();
    void stopOpening();
    void removeCard();
    void didOpen(const nlohmann::json& data);
    void didRefuse(const nlohmann::json& reply, const std::function<void()>& handBack);
    void pushDetail(const nlohmann::json& data, bool animated) const;

    bool opening_ = false;
    bool closed_ = false;
    platform::TimerToken openTimer_;
};
