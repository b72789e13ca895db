#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_ZPMessageObject;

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

// A transfer's details, in their least form: the amount and the note, and
// for my own transfer the reminder button. A reminder may go only once five
// minutes (on the run loop's wall clock) have passed since the transfer was
// sent: then the delegate's onResend gets the message and the screen
// closes; before, the toast says how many minutes are left.
//
// Create with std::make_shared, set qv_msg, onResend and delegate, init(),
// push. Main thread only.
class QV_ZPTransferDeatil_QVVC : public TGBaseViewController {
public:
    static constexpr double kRemindAfterSeconds = 300;

    QV_ZPTransferDeatil_QVVC();
    ~QV_ZPTransferDeatil_QVVC() override;

    std::shared_ptr<QV_ZPMessageObject> qv_msg;
    QV_ZPTransferResendSelector onResend;
    std::weak_ptr<ZPSelectorTarget> delegate;

    void init();
    // The reminder button.
    void remindAction();
    // Whole minutes until a reminder may go (rounded up); 0 when it may.
    int minutesUntilRemind() const;
    // The reminder's record: a copy of my transfer to `toUserId`, sent
    // now, without an id (storing it gives a new one), one-to-one, still to
    // be sent, unread, not read-once.
    static std::shared_ptr<QV_ZPMessageObject> reminderOf(const QV_ZPMessageObject& transfer,
                                                          const std::string& toUserId);

    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> remarkLabel;
    std::shared_ptr<platform::Button> remindButton;
};
