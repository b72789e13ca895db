#pragma once

// Fixture of the call signalling and call screen tests: the chat screen's
// fixture (signed-in user, real per-user database, manual clock, the app's
// navigation stack on a real window) with the app delegate's meeting object
// made and observing as at launch, toasts and overlays recorded, no
// clustering, an empty live-room registry. Received call messages are
// posted as the session announces them (kNewMsgNotification); what the
// meeting object sends is read from its kShowMsgNotification (the calls'
// steps) and from the session's send pool (the busy answer).

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "ConferenceComponent.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPCustomButton.h"
#include "QV_ZPMeetingObject.h"
#include "ZPAVCallViewController.h"
#include "ZPStoreNotifications.h"
#include "acceptCallViewController.h"
#include "AskCallViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CallsTest : public ChatScreenTest {
protected:
    static constexpr const char* kThirdName = "Cy";

    void SetUp() override {
        ChatScreenTest::SetUp();
        meeting = std::make_shared<QV_ZPMeetingObject>();
        meeting->init();
        AppDelegate::shared().meetingObject = meeting;
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        server().config->isOpenCluster = 0;
        server().timeDifference = 0;
        QV_ZPLiveJid_QVManager::resetForTesting();
        shown = std::make_unique<NotificationRecorder<MsgRef>>(QV_ZPMeetingObject::kShowMsgNotification);
    }
    void TearDown() override {
        if (meeting && meeting->meetingScreen()) meeting->meetingScreen()->hangUp();
        if (meeting) meeting->QV_doTerminate();
        meeting.reset();
        shown.reset();
        AppDelegate::shared().meetingObject.reset();
        AppDelegateHooks::shared().toast = nullptr;
        platform::ConferenceComponent::resetForTesting();
        QV_ZPLiveJid_QVManager::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // A call message as the session hands it on: `type` from `from` to
    // `to`, sent `age` seconds ago by the server's clock.
    MsgRef callMessage(int type, const std::string& from = kFriend, const std::string& to = kMe, double age = 0) {
        auto m = std::make_shared<Msg>();
        m->setMsgId();
        m->type = type;
        m->fromUserId = from;
        m->fromUserName = from == kFriend ? kFriendName : (from == kMe ? "Me" : kThirdName);
        m->toUserId = to;
        m->toUserName = to == kFriend ? kFriendName : (to == kMe ? "Me" : kThirdName);
        m->timeSend = clock->wallNow() + server().timeDifference / 1000.0 - age;
        m->isTimeSendCorrected = true;
        m->isMultipleRelay = from == kMe;
        return m;
    }
    // Posts it as received.
    MsgRef receive(const MsgRef& m) {
        platform::post(zpstore::kNewMsgNotification, m);
        return m;
    }
    MsgRef receive(int type, const std::string& from = kFriend, const std::string& to = kMe, double age = 0) {
        return receive(callMessage(type, from, to, age));
    }

    // What the meeting object sent (its announced records), by type.
    std::vector<MsgRef> sent(int type) const {
        std::vector<MsgRef> found;
        for (const auto& m : shown->objects)
            if (m && m->typeValue() == type) found.push_back(m);
        return found;
    }
    std::size_t sentCount() const { return shown->objects.size(); }
    // The busy answers handed to the session, to that user.
    int busySentTo(const std::string& user) {
        int n = 0;
        for (const auto& [id, m] : session().poolSend)
            if (m && m->typeValue() == Msg::kTypeCallBusy && m->toUserId == user) ++n;
        return n;
    }

    std::shared_ptr<acceptCallViewController> incomingScreen() const {
        return std::dynamic_pointer_cast<acceptCallViewController>(navigation->topViewController());
    }
    std::shared_ptr<AskCallViewController> outgoingScreen() const {
        return std::dynamic_pointer_cast<AskCallViewController>(navigation->topViewController());
    }
    // The outgoing screen as the chat opens it.
    std::shared_ptr<AskCallViewController> call(int type = AskCallViewController::kAudioCall,
                                                const std::string& meetUrl = {}) {
        auto screen = std::make_shared<AskCallViewController>();
        screen->toUserId = kFriend;
        screen->toUserName = kFriendName;
        screen->type = type;
        screen->meetUrl = meetUrl;
        screen->init();
        ZPNavigation::push(screen, false);
        settle(0.1);
        return screen;
    }

    std::shared_ptr<QV_ZPMeetingObject> meeting;
    std::unique_ptr<NotificationRecorder<MsgRef>> shown;
    std::vector<std::string> toasts;
};
