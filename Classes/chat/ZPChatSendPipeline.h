#pragma once

#include "ZPChatPart.h"

#include <cstdint>

namespace platform {
struct Notification;
}

// Builds, stores and hands to the session every message the user sends
// (text, media after their upload, read-once settings, mass sends) and
// shows the sending state. Least forms for now: nothing is sent.
class ZPChatSendPipeline : public ZPChatPart {
public:
    using ZPChatPart::ZPChatPart;

    // Whether sending is allowed now (here: always).
    bool sendMsgCheck();
    // "kSendInput_QVNotifaction": the typed text.
    void sendText(const platform::Notification& n);
    // "xmppShowMsgNotifaction": a message sent elsewhere for this chat.
    void showMsg(const platform::Notification& n);
    // "xmppSendTimeOutNotifaction".
    void QV_onSendTimeout(const platform::Notification& n);
    // Tells the partner the read-once setting.
    void sendReadDelMsg(int64_t readDel);
    // The course's send button.
    void sendCourseAction();
};
