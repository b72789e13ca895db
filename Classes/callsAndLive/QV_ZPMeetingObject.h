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
class acceptCallViewController;

// The call and meeting service the app delegate keeps for the whole process
// (AppDelegate::meetingObject, zpMeeting()): prepared once per sign-in,
// stopped at the system-wide sign-out, told when the app changes state.
//
// Calls and meetings are negotiated with one-to-one chat messages of types
// 100 to 124 (QV_ZPMessageObject's kTypeAudioCallInvite to kTypeCallBusy).
// Every one of them is built and sent here; received ones reach it through
// kNewMsgNotification once init() ran: a fresh one-to-one invitation rings
// the incoming screen 0.5 s later (unless a 103 or 113 of its caller came
// meanwhile), one that comes while a call screen is up is answered busy
// (124), a meeting invitation rings at once unless a call screen is up.
// Accepting (QV_doAudioVideoMeeting) opens the call screen over the key
// window. Main thread only.
class QV_ZPMeetingObject : public std::enable_shared_from_this<QV_ZPMeetingObject> {
public:
    static constexpr int kVideoMeetingInvite = 115;
    static constexpr int kAudioMeetingInvite = 120;
    // An invitation older than this many whole seconds (by the server's
    // clock) is dropped unanswered.
    static constexpr int kFreshInvitationSeconds = 30;
    // The incoming screen of a one-to-one invitation comes this long after
    // the invitation.
    static constexpr double kRingDelay = 0.5;
    // Posted with the sent record after a call or meeting message went out.
    static constexpr auto kShowMsgNotification = zpchat::kShowMsgNotification;

    QV_ZPMeetingObject();
    ~QV_ZPMeetingObject();

    // Starts observing received messages; once, after the object is owned
    // by a shared pointer (the app delegate does it at launch).
    void init();

    // The app's meeting object (the app delegate's), as the app delegate
    // names it when it is made; null before, or while it has none.
    static std::shared_ptr<QV_ZPMeetingObject> appMeeting();
    static void setAppMeetingSource(std::function<std::shared_ptr<QV_ZPMeetingObject>()> source);
    // The app delegate's end of a call (what it redoes in the background);
    // nothing without an app delegate.
    static void endCall();

    // After every successful sign-in: marks the service ready for calls.
    // The microphone is asked for by the call screen, at its first use.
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

    // ---- sending
    // Each builds a record from me (ZPServer::myself) to the user, stores it
    // in the user's chat (the store keeps 103, 104, 113 and 114 as rows),
    // hands it to the session (one resend after the receipt time-out) and
    // posts kShowMsgNotification with it; the record is returned. Null,
    // nothing sent, for a type of another kind or no user.
    // 100 or 110 carrying the meeting-server address, which is kept as meetUrl.
    std::shared_ptr<QV_ZPMessageObject> sendAsk(int type, const std::string& toUserId, const std::string& toUserName,
                                                const std::string& meetUrl);
    // 102 or 112.
    std::shared_ptr<QV_ZPMessageObject> sendAccept(int type, const std::string& toUserId,
                                                   const std::string& toUserName);
    // 103 or 113 with timeLen 0: the caller cancelled.
    std::shared_ptr<QV_ZPMessageObject> sendCancel(int type, const std::string& toUserId,
                                                   const std::string& toUserName);
    // 103 or 113 with timeLen 1: rejected, not answered or not delivered.
    std::shared_ptr<QV_ZPMessageObject> sendNoAnswer(int type, const std::string& toUserId,
                                                     const std::string& toUserName);
    // 104 or 114 with the call's length in whole seconds.
    std::shared_ptr<QV_ZPMessageObject> sendEnd(int type, const std::string& toUserId, const std::string& toUserName,
                                                 int timeLen);
    // Any signalling type of 100 to 114: the record with that content and
    // length (fileName = meetUrl for 100 and 110).
    std::shared_ptr<QV_ZPMessageObject> doSendMsg(int type, const std::string& content, const std::string& toUserId,
                                                  const std::string& toUserName, int timeLen);
    // One meeting invitation to that member: a record of `type` (115 video,
    // 120 audio) from me with the room in objectId and the call id in
    // fileName, stored in the member's chat, handed to the session, then
    // kShowMsgNotification with it. Null (nothing sent) for another type,
    // no member or no room.
    std::shared_ptr<QV_ZPMessageObject> sendMeetingInvite(const std::string& userId, const std::string& userName,
                                                          const std::string& roomJid, const std::string& callId,
                                                          int type);
    // 124 to that user: only sent, neither stored nor announced, no resend.
    std::shared_ptr<QV_ZPMessageObject> sendAVBusy(const std::string& toUserId);
    // The line a meeting of a group leaves in that group's chat: "You
    // started a video meeting" for mine, "<name> started a video meeting"
    // (the starter as I know them) for another's, at `timeSend` (seconds
    // by the corrected clock when `corrected`). Local only: stored in the
    // room, its conversation's preview, kNewMsgNotification. Null for a
    // room that is no group of mine (a meeting in someone's own room).
    static std::shared_ptr<QV_ZPMessageObject> leaveMeetingNotice(const std::string& roomJid,
                                                                  const std::string& starterId,
                                                                  const std::string& starterName, int type,
                                                                  double timeSend, bool corrected);

    // ---- receiving
    // The observer of kNewMsgNotification (a null record is ignored).
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // The accept action of the incoming screen: the call screen of the
    // pending invitation over the key window, the 102 or 112 of a
    // one-to-one call sent first; the pending invitation is cleared.
    void QV_doAudioVideoMeeting(acceptCallViewController& screen);
    // Whole seconds, truncated, between the record's send time and now on
    // the server's clock; 0 without a send time.
    static long long invitationAge(const QV_ZPMessageObject& msg);

    // ---- the call flags
    // Whether any call screen (outgoing, incoming, in-call) is up.
    bool isMeeting() const { return isMeeting_; }
    void setIsMeeting(bool value) { isMeeting_ = value; }
    // From a fresh one-to-one invitation until its caller (or one of my
    // devices) cancels it.
    bool isInCall = false;
    // The meeting-server address of the current one-to-one call.
    std::string meetUrl;
    // The invitation that rings (or is about to): read by the accept.
    std::shared_ptr<QV_ZPMessageObject> pendingInvitation;

    // The call screen that runs, kept here while it runs.
    const std::shared_ptr<ZPAVCallViewController>& meetingScreen() const { return meetingScreen_; }
    // The call screen shows (isMeeting set) and ends (isMeeting cleared).
    void meetingDidStart(std::shared_ptr<ZPAVCallViewController> screen);
    void meetingDidEnd(const ZPAVCallViewController& screen);

    // ---- the call screen's messages
    // A one-to-one call message of `type` from me (id and nickname) to the
    // peer, sent now, unsent and unread; the caller adds the rest.
    static std::shared_ptr<QV_ZPMessageObject> callRecordFromMe(int type, const std::string& toUserId,
                                                                const std::string& toUserName);

private:
    std::shared_ptr<QV_ZPMessageObject> newRecord(int type, const std::string& toUserId,
                                                  const std::string& toUserName) const;
    void storeSendAndShow(const std::shared_ptr<QV_ZPMessageObject>& msg, bool viaInsert);
    void oneToOneInvitation(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void meetingInvitation(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void ring(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void callCancelled(const QV_ZPMessageObject& msg);

    bool started_ = false;
    bool pending_ = false;
    bool isMeeting_ = false;
    std::shared_ptr<ZPAVCallViewController> meetingScreen_;
};
