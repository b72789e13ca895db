#pragma once

#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "ZPCallScreenViews.h"

#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
}
class QV_ZPCustomButton;
class QV_ZPMessageObject;

// The outgoing call screen of a one-to-one call: the callee's avatar and
// name, a waiting line and the hang-up button, with the ring. Set the
// fields, init() (which sends the invitation, 100 or 110, and starts the
// ring unless the callee's chat is muted), push. It rings for up to 33
// seconds, then cancels (103/113 with timeLen 0) as the hang-up does; the
// callee's 102/112 opens the call screen in the room named by my id; the
// callee's 124 closes it a second later with "ZP_TheOtherBusy"; the callee's
// 103/113, or a 103/104/113/114 copied from another of my devices, closes
// it; its own invitation failing to be delivered sends 103/113 with
// timeLen 1. Main thread only.
class AskCallViewController : public TGBaseViewController {
public:
    static constexpr int kAudioCall = 100;
    static constexpr int kVideoCall = 110;
    // Ticks of the 1-second ring clock before the call is given up.
    static constexpr int kRingSeconds = 33;
    // After the callee's busy answer the screen stays this long.
    static constexpr double kBusyCloseDelay = 1.0;

    // ---- entry fields
    std::string toUserId;
    std::string toUserName;
    // kAudioCall or kVideoCall.
    int type = kAudioCall;
    // The conference address the server gave for this call (clustering),
    // else empty.
    std::string meetUrl;

    void init();
    void viewDidLoad() override;
    // The screen closes; left before a call ended (the back swipe) it hangs
    // up first (doCancel).
    void actionQuit() override;

    // The ring clock's tick.
    void timerAction();
    // The hang-up button and the time-out: 103/113 with timeLen 0, closed.
    void doCancel();
    // The invitation was not delivered: 103/113 with timeLen 1, closed.
    void doNoAnswer(int msgType);
    // The kNewMsgNotification and kSendTimeOutNotification observers.
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // The least form's name of the hang-up.
    void hangUp() { doCancel(); }

    bool isVideo() const { return type == kVideoCall; }
    // The invitation this screen sent (null before init()).
    const std::shared_ptr<QV_ZPMessageObject>& invitation() const { return invitation_; }
    int timerNum = 0;
    const std::shared_ptr<platform::AudioPlayer>& ringPlayer() const { return ring_; }

    ZPCallScreenViews views;
    std::shared_ptr<QV_ZPCustomButton> buttonHangup;

private:
    void close();
    void quit();
    void openCall(const QV_ZPMessageObject& accept);
    void stopRing();
    std::shared_ptr<QV_ZPMessageObject> invitation_;
    std::shared_ptr<platform::AudioPlayer> ring_;
    platform::TimerRef timer_;
    bool closed_ = false;
};
