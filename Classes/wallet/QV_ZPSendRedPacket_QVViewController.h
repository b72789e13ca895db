#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
} // namespace platform
class QV_RoomData;

// What the red-packet screen reports once the server took the packet: the
// reply's data with "greet" (the greeting typed) added. A packet for chosen
// members goes to sendReceiveRedPacketDelegate, any other to
// sendRedPacketDelegate.
class QV_ZPSendRedPacket_QVViewControllerDelegate {
public:
    virtual ~QV_ZPSendRedPacket_QVViewControllerDelegate() = default;
    virtual void sendRedPacketDelegate(const nlohmann::json& dict) = 0;
    virtual void sendReceiveRedPacketDelegate(const nlohmann::json& dict) = 0;
};

// Sending a red packet to the partner or into a group, in its least form:
// the amount, the number of shares (groups only), the greeting and the pay
// password typed into fields, and a send button. The packet goes to
// "redPacket/sendRedPacket/v1" (with the chosen members, when any); on
// success the delegate hears of it and the screen closes; a refusal shows
// the server's message and the screen stays.
//
// Create with std::make_shared, set isRoom, qv_toUserId (one-to-one) or
// qv_roomJid, qv_roomId, room and memberCount (a group), and delegate;
// init(), push. Main thread only.
class QV_ZPSendRedPacket_QVViewController : public TGBaseViewController {
public:
    // The packet kinds the server knows ("type").
    static constexpr int kTypeOrdinary = 1;
    static constexpr int kTypeLucky = 2;
    static constexpr int kTypePassword = 3;

    QV_ZPSendRedPacket_QVViewController();
    ~QV_ZPSendRedPacket_QVViewController() override;

    bool isRoom = false;
    std::string qv_toUserId;
    std::string qv_roomJid;
    std::string qv_roomId;
    std::shared_ptr<QV_RoomData> room;
    // The room's stored members, in decimal.
    std::string memberCount;
    std::weak_ptr<QV_ZPSendRedPacket_QVViewControllerDelegate> delegate;
    // The kind of packet; kTypeLucky in a group when not set otherwise.
    int packetType = 0;
    // Members the packet is for (user ids); empty: anyone.
    std::vector<std::string> toUserIds;

    void init();
    // The send button: the fields' values go out.
    void sendAction();
    // Asks the server for the packet; false (nothing sent) when the amount
    // or the count is no positive number.
    bool sendRedPacket(const std::string& money, int count, const std::string& greet, const std::string& payPassword);

    std::shared_ptr<platform::TextField> moneyField;
    std::shared_ptr<platform::TextField> countField;
    std::shared_ptr<platform::TextField> greetField;
    std::shared_ptr<platform::TextField> passwordField;
    std::shared_ptr<platform::Button> sendButton;

private:
    // The server took the packet.
    void packetSent(const nlohmann::json& dict);

    // The greeting of the request on its way.
    std::string greet_;
};
