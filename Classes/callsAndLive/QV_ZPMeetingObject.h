#pragma once

#include <memory>

namespace platform {
class Application;
}

// The call and meeting service the app delegate keeps for the whole process:
// prepared once per sign-in, stopped at the system-wide sign-out, told when
// the app changes state. The signalling itself comes with the call screens;
// this object holds the state they start from. Main thread only.
class QV_ZPMeetingObject : public std::enable_shared_from_this<QV_ZPMeetingObject> {
public:
    QV_ZPMeetingObject();
    ~QV_ZPMeetingObject();

    // After every successful sign-in.
    void QV_startMeeting();
    // At the system-wide sign-out and when the app delegate goes.
    void QV_stopMeeting();
    void QV_meetingDidEnterBackground(platform::Application& application);
    // Clears the flag a background entry set.
    void QV_meetingWillEnterForeground(platform::Application& application);
    // The app ends: nothing is observed any longer.
    void QV_doTerminate();
    // A memory warning.
    void clearMemory() {}

    bool isStarted() const { return started_; }
    // Set on entering the background, cleared on the way back.
    bool isPending() const { return pending_; }

private:
    bool started_ = false;
    bool pending_ = false;
};
