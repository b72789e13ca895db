#pragma once

#include "AppDelegateHooks.h"
#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyAmount.h"
#include "ZPSelector.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform
class QV_RoomData;
class QV_SegmentSwitch;
class QV_ZPRedInputView;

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

// Sending a red packet to the partner or into a group. The body pages
// sideways through one composer per kind (a group: lucky, normal,
// password; one-to-one: normal, password), the header's switch following
// the page and turning it. A composer's send button runs the checks in this
// order, the first that fails toasting its text and sending nothing:
//   1. an amount ("ZP_InputGiftCount");
//   2. a group's count above 0 ("ZPGiftForRoomVC_InputGiftCount"); one-to-one
//      the count is 1;
//   3. at least a fen a share ("ZPRedPaket_001");
//   4. the cached balance covers the amount, to the fen; else the alert
//      "ZP_NotEnough" (tag kNotEnoughAlertTag), whose confirm opens recharge;
//   5. 0 < amount <= the configuration's "maxSendRedPagesAmount" (500 when
//      it has none), else "ZPRed_AmountRange" with the maximum;
//   6. a password packet has its word ("ZPGiftForRoomVC_InputGiftWord");
//      another kind without a greeting gets "ZP_GiftText".
// Then the money action (ZPMoneyAction): the gate (enter type 2) without a
// pay password, else the sheet (type 1). The six digits sign
// "redPacket/sendRedPacket/v1" (the spending digest over the amount's
// shortest form, which is also its "moneyStr", so "5", "5.0" and "5.00" send
// alike). On success the delegate hears the reply's data with "greet" and
// the screen closes; a refusal empties the sheet 1 s later; a connection
// error leaves the sheet with its digits.
//
// Create with std::make_shared, set isRoom, qv_toUserId (one-to-one) or
// qv_roomJid, qv_roomId, room and memberCount (a group), and delegate;
// init(), push. Main thread only.
class QV_ZPSendRedPacket_QVViewController : public TGBaseViewController,
                                            public ZPSelectorTarget,
                                            public platform::ScrollViewDelegate,
                                            public AppAlertDelegate {
public:
    // The packet kinds the server knows ("type").
    static constexpr int kTypeOrdinary = 1;
    static constexpr int kTypeLucky = 2;
    static constexpr int kTypePassword = 3;
    static constexpr long kNotEnoughAlertTag = 2000;
    // The largest amount when the configuration names none.
    static constexpr const char* kDefaultMaximum = "500";
    static constexpr platform::Color kSwitchColor = ZPWalletStyle::kWalletPacketRed;
    // The header's switch: its width per segment and its height.
    static constexpr double kSegmentWidth = 76;
    static constexpr double kSwitchHeight = 28;

    QV_ZPSendRedPacket_QVViewController();
    ~QV_ZPSendRedPacket_QVViewController() override;

    // ---- set by the opener
    bool isRoom = false;
    std::string qv_toUserId;
    std::string qv_roomJid;
    std::string qv_roomId;
    std::shared_ptr<QV_RoomData> room;
    // The room's stored members, in decimal.
    std::string memberCount;
    std::weak_ptr<QV_ZPSendRedPacket_QVViewControllerDelegate> delegate;

    // ---- built by init()
    std::shared_ptr<QV_ZPRedInputView> luckyView;
    std::shared_ptr<QV_ZPRedInputView> nomalView;
    std::shared_ptr<QV_ZPRedInputView> orderView;
    std::shared_ptr<QV_SegmentSwitch> redPacketSwitch;
    // The pay-password sheet while it is up.
    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& verVC() const { return money_.sheet(); }

    // ---- what the last send tap took
    std::string moneyText;
    std::string countText;
    std::string greetText;
    int64_t indexInt = 0;
    // Chosen receivers (ids and names in one order); empty: anyone.
    std::vector<std::string> selectIds;
    std::vector<std::string> selectNames;

    void init();
    // The composers in page order.
    std::vector<std::shared_ptr<QV_ZPRedInputView>> pages() const;

    // ---- sending
    // A composer's send button (its tag is the kind).
    void QV_sendRedPacketWithMoneyNum(platform::Button& sender);
    // The sheet's six digits.
    void QV_didVerifyPay(const std::string& payPassword);
    void QV_dismiss_QVVerifyPayVC();
    // The red-packet digest of moneyText at t.
    std::string getSecretWithTextTime(const std::string& payPassword, int64_t time) const;
    // The largest amount the configuration allows.
    static ZPMoneyAmount maximumAmount();
    // The balance alert's confirm: the recharge screen when a recharge way
    // is on, else the toast "ZPRed_NotOpen".
    void rechargeButtonAction();
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // ---- exclusive receivers
    // A composer's receivers button: the receiver picker for the room.
    void qv_canCalimRedPacketPeopleNum(platform::Button& sender);
    // The picker's answer for `composer`: the chosen ids and names become
    // selectIds / selectNames and the composer's receivers labels.
    void receiversChosen(QV_ZPRedInputView& composer, std::vector<std::string> ids, std::vector<std::string> names);

    // ---- paging and the keyboard
    // The switch follows the page the body rests on.
    void checkAfterScroll(double page);
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void endEdit();

    // Takes the sheet away before leaving.
    void actionQuit() override;

private:
    void segmentTapped(int64_t index);
    void packetSent(const nlohmann::json& dict);
    // Pushes the receiver picker for this room, `chosen` its block.
    void pushReceiverPicker(std::function<void(std::vector<std::string>, std::vector<std::string>)> chosen);

    ZPMoneyAction money_;
};
