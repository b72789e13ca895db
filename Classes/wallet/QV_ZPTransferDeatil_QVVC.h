#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPTransferModel.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPWalletStyle.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_ZPMessageObject;
class ZPLabel;

// The delegate's method that sends a reminder copy of a transfer message.
// Named by a member function of the delegate's class and sent from the
// main run loop while the delegate lives.
class QV_ZPTransferResendSelector {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    QV_ZPTransferResendSelector() = default;
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_ZPTransferResendSelector(void (Target::*method)(const MsgRef&))
        : call_([method](ZPSelectorTarget& target, const MsgRef& msg) {
              if (auto* receiver = dynamic_cast<Target*>(&target)) (receiver->*method)(msg);
          }) {}
    explicit operator bool() const { return static_cast<bool>(call_); }
    void performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate, MsgRef msg) const;

private:
    std::function<void(ZPSelectorTarget&, const MsgRef&)> call_;
};

// One transfer between two users, opened from its message (type 29): the
// amount, who has to act and what happened to it. It asks the server for
// the transfer ("zinTransfer/getTransferInfo") when it opens and again on
// every receipt or return notice the session posts, so only the server's
// word changes the state. The payee confirms receipt here
// ("zinTransfer/receiveTransfer"): the message is stored as received
// (fileSize 2) and "UpdateReceivedYourTransferState" tells the chat. The
// payer may remind the payee five minutes after the message was sent (on
// the run loop's wall clock): the delegate's onResend gets the message and
// the screen closes.
//
// States (`type`): kTypeNone until the server answers or when its status is
// none of 1, 2, -1 (only the close button shows); 0 the user paid and waits;
// 1 the user is the payee and has not confirmed; 2 received; 3 returned.
//
// Create with std::make_shared, set qv_msg, onResend and delegate, init(),
// push. Main thread only.
class QV_ZPTransferDeatil_QVVC : public TGBaseViewController, public AppAlertDelegate {
public:
    static constexpr double kRemindAfterMinutes = 5;
    static constexpr double kRemindAfterSeconds = kRemindAfterMinutes * 60;
    static constexpr int64_t kTypeNone = -1;
    static constexpr int64_t kTypePaid = 0;
    static constexpr int64_t kTypeToConfirm = 1;
    static constexpr int64_t kTypeReceived = 2;
    static constexpr int64_t kTypeReturned = 3;
    // The message's fileSize once its transfer is received.
    static constexpr int64_t kReceivedFileSize = 2;

    static constexpr const char* kCloseImage = "transfer_cha";
    static constexpr const char* kReceivedImage = "ic_ts_status1";
    static constexpr const char* kWaitingImage = "ic_ts_status2";
    static constexpr const char* kReturnedImage = "ic_ts_status3";
    static constexpr double kIconSide = 40;
    static constexpr double kCloseSide = 31;
    static constexpr double kCloseLeft = 18;
    // The confirm button's inset from each side and height.
    static constexpr double kConfirmInset = 100;
    static constexpr double kConfirmHeight = 40;
    // Distances of the two time lines above the screen's bottom.
    static constexpr double kTransferTimeFromBottom = 130;
    static constexpr double kSecondTimeFromBottom = 100;
    static constexpr platform::Color kBackgroundColor = ZPWalletStyle::kWalletListBackground;
    static constexpr platform::Color kLinkColor = ZPWalletStyle::kWalletLinkBlue;
    static constexpr platform::Color kConfirmColor = ZPWalletStyle::kWalletConfirmGreen;
    // The one-day line and the time lines.
    static constexpr platform::Color kLineColor = ZPWalletStyle::kWalletLightText;

    QV_ZPTransferDeatil_QVVC();
    ~QV_ZPTransferDeatil_QVVC() override;

    std::shared_ptr<QV_ZPMessageObject> qv_msg;
    QV_ZPTransferResendSelector onResend;
    std::weak_ptr<ZPSelectorTarget> delegate;
    // The view state (see above).
    int64_t type = kTypeNone;
    // The transfer as the server last described it.
    QV_ZPTransferModel model;

    // Builds the views and observes the receipt and return notices.
    void init();
    // Asks the server for the transfer.
    void QV_getServerData();
    // Shows the state `type` names.
    void updateViews();
    // The link beside the one-day line: the payer's reminder (after a
    // question); nothing in the other states.
    void onClickLab();
    // The payee's confirm button.
    void clickCompleteBtn();
    // The resend question's answer (1 confirms).
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // Whole minutes since the message was sent (negative when its send time
    // lies ahead); a reminder may go once it reaches kRemindAfterMinutes.
    int64_t minutesSinceSent() const;
    // The reminder's record: a copy of my transfer to `toUserId`, sent
    // now, without an id (storing it gives a new one), one-to-one, still to
    // be sent, unread, not read-once.
    static std::shared_ptr<QV_ZPMessageObject> reminderOf(const QV_ZPMessageObject& transfer,
                                                          const std::string& toUserId);

    // ---- views
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::ImageView> imgV;
    std::shared_ptr<platform::Label> hintLab;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> oneDayLabel;
    std::shared_ptr<ZPLabel> clickLab;
    std::shared_ptr<platform::Button> completeBtn;
    std::shared_ptr<platform::Label> transferTime;
    std::shared_ptr<platform::Label> getTime;

    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;

private:
    void transferInfoDidLoad(const nlohmann::json& dict);
    void transferDidReceive(const nlohmann::json& dict);
    void layoutStateViews();

    // Replies to older info requests than this one are dropped.
    uint64_t infoRequest_ = 0;
    bool viewsBuilt_ = false;
};
