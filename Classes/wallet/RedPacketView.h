#pragma once

#include "View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform

// The red packet's opening card, over the whole key window: the sender's
// name and greeting on a red card with the open button, and a close
// button. Opening asks "redPacket/openRedPacket"; its reply goes to
// redPocketBlock with true, a refusal (an empty or expired packet) with the
// failure reply and false; either way the card goes. Closing tells nobody.
//
// Create with initWithRedPacketInfo (the "redPacket/getRedPacket" reply's
// data), set isGroup and redPocketBlock, showRedPacket(). Main thread only.
class RedPacketView : public platform::View {
public:
    static constexpr double kCardWidth = 280;
    static constexpr double kCardHeight = 400;
    static constexpr double kOpenSide = 90;

    static std::shared_ptr<RedPacketView> initWithRedPacketInfo(const nlohmann::json& info);
    ~RedPacketView() override;

    bool isGroup = false;
    std::function<void(const nlohmann::json& reply, bool opened)> redPocketBlock;
    nlohmann::json redPacketInfo;

    // Adds the card to the key window.
    void showRedPacket();
    // The open button.
    void openAction();
    // The close button.
    void closeAction();
    // The packet's id in the info; empty when there is none.
    std::string packetId() const;

    std::shared_ptr<platform::View> card;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> greetLabel;
    std::shared_ptr<platform::Button> openButton;
    std::shared_ptr<platform::Button> closeButton;

private:
    RedPacketView();
    void buildCard();
    void finish(const nlohmann::json& reply, bool opened);
};
