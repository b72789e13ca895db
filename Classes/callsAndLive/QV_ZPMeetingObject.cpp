#include "QV_ZPMeetingObject.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPAVCallViewController.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <any>
#include <optional>
#include <utility>

QV_ZPMeetingObject::QV_ZPMeetingObject() = default;

QV_ZPMeetingObject::~QV_ZPMeetingObject() = default;

namespace {
std::function<std::shared_ptr<QV_ZPMeetingObject>()>& meetingObjectAppSource() {
    static std::function<std::shared_ptr<QV_ZPMeetingObject>()> source;
    return source;
}
} // namespace

std::shared_ptr<QV_ZPMeetingObject> QV_ZPMeetingObject::appMeeting() {
    const auto& source = meetingObjectAppSource();
    return source ? source() : nullptr;
}

void QV_ZPMeetingObject::setAppMeetingSource(std::function<std::shared_ptr<QV_ZPMeetingObject>()> source) {
    meetingObjectAppSource() = std::move(source);
}

void QV_ZPMeetingObject::QV_startMeeting() {
    if (!started_) ZPLOG_INFO("meeting: ready for calls");
    started_ = true;
}

void QV_ZPMeetingObject::QV_stopMeeting() { started_ = false; }

void QV_ZPMeetingObject::QV_meetingDidEnterBackground(platform::Application& /*application*/) { pending_ = true; }

void QV_ZPMeetingObject::QV_meetingWillEnterForeground(platform::Application& /*application*/) { pending_ = false; }

void QV_ZPMeetingObject::QV_doTerminate() {
    platform::NotificationCenter::defaultCenter().removeObserver(shared_from_this());
    started_ = false;
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPMeetingObject::sendMeetingInvite(const std::string& userId,
                                                                          const std::string& userName,
                                                                          const std::string& roomJid,
                                                                          const std::string& callId, int type) {
    if (type != kVideoMeetingInvite && type != kAudioMeetingInvite) {
        ZPLOG_WARN("meeting: an invitation of type {} is no meeting invitation; not sent", type);
        return nullptr;
    }
    if (userId.empty() || roomJid.empty()) {
        ZPLOG_WARN("meeting: an invitation without its member or room; not sent");
        return nullptr;
    }
    const auto& myself = ZPServer::sharedServer().myself;
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = type;
    msg->fromUserId = myself ? myself->userId : ZPXMPP::myUserId();
    if (myself) msg->fromUserName = myself->userNickname;
    msg->toUserId = userId;
    msg->toUserName = userName;
    msg->objectId = roomJid;
    msg->setFileName(callId);
    msg->setTimeSend(platform::wallNow());
    msg->isSend = 0;
    msg->isRead = 0;
    msg->changeVideoChatContent();
    msg->setMsgId();
    // The store's own insert keeps no signalling record; the sender's copy
    // of an invitation stays in the member's chat, on the server's clock.
    msg->applyServerTimeDifference();
    if (!msg->doInsertMsg(ZPXMPP::myUserId(), userId))
        ZPLOG_WARN("meeting: the invitation to {} could not be stored", userId);
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
    platform::post(kShowMsgNotification, msg);
    return msg;
}

void QV_ZPMeetingObject::meetingDidStart(std::shared_ptr<ZPAVCallViewController> screen) {
    meetingScreen_ = std::move(screen);
}

void QV_ZPMeetingObject::meetingDidEnd(const ZPAVCallViewController& screen) {
    if (meetingScreen_.get() == &screen) meetingScreen_.reset();
}

// ---- the call screen's end message

std::shared_ptr<QV_ZPMessageObject> QV_ZPMeetingObject::sendEnd(int type, const std::string& toUserId,
                                                                const std::string& toUserName, int64_t timeLen) {
    if (type != QV_ZPMessageObject::kTypeAudioCallEnded && type != QV_ZPMessageObject::kTypeVideoCallEnded) {
        ZPLOG_WARN("meeting: a message of type {} is no call end; not sent", type);
        return nullptr;
    }
    if (toUserId.empty()) {
        ZPLOG_WARN("meeting: a call end without its peer; not sent");
        return nullptr;
    }
    auto msg = callRecordFromMe(type, toUserId, toUserName);
    msg->isReadDel = 0;
    msg->timeLen = static_cast<double>(timeLen < 0 ? 0 : timeLen);
    msg->sendCount = 1;
    msg->setMsgId();
    if (!msg->insert()) ZPLOG_WARN("meeting: the call's end to {} could not be stored", toUserId);
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
    platform::post(kShowMsgNotification, msg);
    return msg;
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPMeetingObject::callRecordFromMe(int type, const std::string& toUserId,
                                                                         const std::string& toUserName) {
    const auto& myself = ZPServer::sharedServer().myself;
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = type;
    msg->fromUserId = myself ? myself->userId : ZPXMPP::myUserId();
    if (myself) msg->fromUserName = myself->userNickname;
    msg->toUserId = toUserId;
    msg->toUserName = toUserName;
    msg->isGroup = false;
    msg->setTimeSend(platform::wallNow());
    msg->isSend = 0;
    msg->isRead = 0;
    return msg;
}
