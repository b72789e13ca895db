#pragma once

#include "ZPChatPart.h"

namespace platform {
struct Notification;
}

// The header title's typing notice ("ZP_Entering" while the partner types,
// back after 10 s) and the notifications of the screen as a whole:
// keyboard, closing after a forward, deleted friends and rooms, remarks,
// member counts, the background. Least forms for now: each logs.
class ZPChatTitle : public ZPChatPart {
public:
    using ZPChatPart::ZPChatPart;

    void changeKeyBoard(const platform::Notification& n);
    void enteringNotifi(const platform::Notification& n);
    void actionQuitChatVC(const platform::Notification& n);
    void delFriend(const platform::Notification& n);
    void delRoom(const platform::Notification& n);
    void sendCourseMsg(const platform::Notification& n);
    void friendRemarkNotifi(const platform::Notification& n);
    void roomMembersRefreshNotifi(const platform::Notification& n);
    void setBackGroundImageViewNotifi(const platform::Notification& n);
    // The typing timers stop (the chat closes).
    void stopTimers();
};
