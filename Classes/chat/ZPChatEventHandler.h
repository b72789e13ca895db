#pragma once

#include "ZPChatPart.h"

namespace platform {
struct Notification;
}

// What the session and the cells post about the open chat: new messages,
// receipts, recalls, read receipts, resends and deletes, burnt messages,
// continuous voice playback. Least forms for now: each logs and ignores.
class ZPChatEventHandler : public ZPChatPart {
public:
    using ZPChatPart::ZPChatPart;

    void audioPlayEnd(const platform::Notification& n);
    void resendMsgNotif(const platform::Notification& n);
    void deleteMsgNotif(const platform::Notification& n);
    void showReadPersons(const platform::Notification& n);
    void readTypeMsgCome(const platform::Notification& n);
    void readTypeMsgReceipt(const platform::Notification& n);
    void newMsgCome(const platform::Notification& n);
    void newReceipt(const platform::Notification& n);
    void withdrawNotifi(const platform::Notification& n);
};
