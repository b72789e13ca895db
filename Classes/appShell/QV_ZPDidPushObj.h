#pragma once

#include "NotificationCenter.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QV_ZPMain_QVViewController;
class QV_ZPMessageObject;
class QV_ZPUserObject;

// Opens the screen a notification payload points to, once the chat
// connection is online: the payload kept in the user defaults under
// "kDidReceiveRemoteDic" (the one that launched the app, or the last one
// that reached it) is taken out, and the main tab screen shows the friend
// circle, the friend requests, the payment notices or the conversation it
// names. Acting takes the payload out, so each is acted on once.
//
// Payload keys read: "messageType" (an integer as text; none reads as 0),
// "roomJid" (a group's JID), "from" (the sender's id). A payload that names
// a conversation with no stored row opens nothing (logged).
//
// One per process (sharedInstance()); it observes the login state for the
// whole process. Main thread only.
class QV_ZPDidPushObj {
public:
    static constexpr const char* kStoredPayloadKey = zpdefaults::kDidReceiveRemoteDic;
    // The conversation ids with screens of their own.
    static constexpr const char* kNewFriendsId = "10001";
    static constexpr int64_t kPaymentNoticeId = 1100;

    // The longest text kept of a payload value (ids and JIDs are far shorter).
    static constexpr std::size_t kMaxKeptText = 1024;

    // The payload as it is kept under kStoredPayloadKey: only the keys read
    // above, a null as the empty text, a text of at most kMaxKeptText bytes
    // and a whole number as they came; any other value (a longer text, a
    // fraction, a list or dictionary) is left out, logged.
    static nlohmann::json keptPayload(const nlohmann::json& payload);

    static std::shared_ptr<QV_ZPDidPushObj> sharedInstance();
    static void resetForTesting();

    // The chat connection's state changed: online (1) acts on the payload.
    void onLoginChanged();
    // Acts on the stored payload, if any. False when nothing was opened.
    bool didReceiveRemoteNotif();

    QV_ZPDidPushObj(const QV_ZPDidPushObj&) = delete;
    QV_ZPDidPushObj& operator=(const QV_ZPDidPushObj&) = delete;

private:
    QV_ZPDidPushObj() = default;
    void observeLogin();

    void openFeed(QV_ZPMain_QVViewController& main);
    void openFriendRequests(QV_ZPMain_QVViewController& main);
    void openConversation(QV_ZPMain_QVViewController& main, const std::shared_ptr<QV_ZPUserObject>& row);
    void openChat(QV_ZPMain_QVViewController& main, const std::shared_ptr<QV_ZPUserObject>& row,
                  const std::shared_ptr<QV_ZPMessageObject>& message);

    platform::ObserverToken loginObserver_;
};
