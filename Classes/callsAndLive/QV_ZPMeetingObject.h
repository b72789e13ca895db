#pragma once

#include "ZPChatNotifications.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Application;
}
class QV_ZPMessageObject;
class ZPAVCallViewController;

// The call and meeting service the app delegate keeps for the whole process:
// prepared once per sign-in, stopped at the system-wide sign-out, told when
// the app changes state. It sends the meeting invitations and knows the
// meeting screen that runs. The call signalling (ringing, answers, ends)
// comes with the call screens. Main thread only.
class QV_ZPMeetingObject : public std::enable_shared_from_this<QV_ZPMeetingObject> {
public:
    static constexpr int kVideoMeetingInvite = 115;
    static constexpr int kAudioMeetingInvite = 120;
    // Posted with the sent record after a call or meeting message went out.
    static constexpr auto kShowMsgNotification = zpchat::kShowMsgNotification;

    QV_ZPMeetingObject();
    ~QV_ZPMeetingObject();

    // The app's meeting object (the app delegate's), as the app delegate
    // names it when it is made; null before, or while it has none.
    static std::shared_ptr<QV_ZPMeetingObject> appMeeting();
    static void setAppMeetingSource(std::function<std::shared_ptr<QV_ZPMeetingObject>()> source);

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

    // One meeting invitation to that member: a record of `type` (115 video,
    // 120 audio) from me with the room in objectId and the call id in
    // fileName, stored in the member's chat, handed to the session, then
    // kShowMsgNotification with it. Null (nothing sent) for another type,
    // no member or no room.
    std::shared_ptr<QV_ZPMessageObject> sendMeetingInvite(const std::string& userId, const std::string& userName,
                                                          const std::string& roomJid, const std::string& callId,
                                                          int type);

    // Whether a meeting screen runs.
    bool isMeeting() const { return meetingScreen_ != nullptr; }
    const std::shared_ptr<ZPAVCallViewController>& meetingScreen() const { return meetingScreen_; }
    // The meeting screen shows (kept here while it runs) and ends.
    void meetingDidStart(std::shared_ptr<ZPAVCallViewController> screen);
    void meetingDidEnd(const ZPAVCallViewController& screen);

    // ---- the call screen's end message
    // The end of a one-to-one call, 104 (audio) or 114 (video), to the peer
    // with the call's length in whole seconds: a record from me, stored in
    // the peer's chat (where it shows as the call's row), handed to the
    // session (resent once), then kShowMsgNotification with it. Null
    // (nothing sent) for another type or no peer.
    std::shared_ptr<QV_ZPMessageObject> sendEnd(int type, const std::string& toUserId, const std::string& toUserName,
                                                int64_t timeLen);
    // A one-to-one call message of `type` from me (id and nickname) to the
    // peer, sent now, unsent and unread; the caller adds the rest.
    static std::shared_ptr<QV_ZPMessageObject> callRecordFromMe(int type, const std::string& toUserId,
                                                                const std::string& toUserName);

private:
    bool started_ = false;
    bool pending_ = false;
    std::shared_ptr<ZPAVCallViewController> meetingScreen_;
};
