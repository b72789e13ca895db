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
class QV_ZPMeetingObject;
class QV_ZPMessageObject;

// The incoming call screen of a one-to-one call (100, 110) or a meeting
// invitation (115, 120): the caller's avatar and name, the kind of call, the
// hang-up and accept buttons, with the ring unless the caller's chat is
// muted. Only the meeting object opens it (fields, init(), push). Accepting
// runs the delegate's accept action (QV_doAudioVideoMeeting) and closes;
// the hang-up and the 31-second time-out decline (one 103/113 with timeLen 1
// for a one-to-one call, nothing for a meeting); the caller's 103, 104, 113
// or 114, the same copied from another of my devices, and my own 102/112
// from another device close it without sending anything. The screen leaves
// the navigation stack half a second after it quits. Main thread only.
class acceptCallViewController : public TGBaseViewController {
public:
    // On this tick of the ring clock the invitation is declined.
    static constexpr int kRingSeconds = 31;
    static constexpr double kCloseDelay = 0.5;

    // ---- entry fields
    bool isGroup = false;
    // The caller or inviter.
    std::string toUserId;
    std::string toUserName;
    // 100, 110, 115 or 120.
    int type = 100;
    // The call's room: the caller's id, or the meeting's room.
    std::string roomNum;
    // The status line.
    std::string title;
    // The accept action runs on it (its QV_doAudioVideoMeeting).
    std::weak_ptr<QV_ZPMeetingObject> delegate;

    void init();
    void viewDidLoad() override;
    // Left before it was answered (the back swipe): declined (onCancel).
    void actionQuit() override;

    void onAcceptCall();
    // The hang-up button and the time-out.
    void onCancel();
    void timerAction();
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg);

    int timerNum = 0;
    const std::shared_ptr<platform::AudioPlayer>& ringPlayer() const { return ring_; }

    ZPCallScreenViews views;
    std::shared_ptr<QV_ZPCustomButton> buttonHangup;
    std::shared_ptr<QV_ZPCustomButton> buttonAccept;

private:
    // Observations and the clock stop now, the screen leaves the stack
    // half a second later.
    void leave();
    void stopRing();
    void withdrawn();
    std::shared_ptr<platform::AudioPlayer> ring_;
    platform::TimerRef timer_;
    bool quit_ = false;
};
