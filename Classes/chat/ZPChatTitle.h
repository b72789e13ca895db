#pragma once

#include "ZPChatPart.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace platform {
class Image;
struct Notification;
using ImageRef = std::shared_ptr<const Image>;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPUserBaseObj;
class QV_ZPUserObject;

// The header title's typing notice and the notifications of the screen as a
// whole.
//
// Typing: while I type in a one-to-one chat (and my isTyping setting is on)
// one type-201 notice goes to the partner at most every kEnteringPeriod
// seconds; the partner's notice shows "ZP_Entering" as the title until
// kEnteringPeriod seconds after the last one, or until the partner's
// message comes. The keyboard: while this
// chat is on top and its input is edited, the footer rides on the keyboard
// and the list shrinks above it (the keyboard going away is the composer's
// doEndEdit). The rest: closing after a forward, a deleted partner or room,
// a new remark, a new member count, the background, replayed course
// messages. Timers run on the main run loop. Main thread only.
class ZPChatTitle : public ZPChatPart {
public:
    static constexpr double kEnteringPeriod = 10;
    static constexpr double kKeyboardAnimation = 0.4;
    static constexpr double kListAnimation = 0.1;
    // The list's background grey without a picture.
    static constexpr double kListGrey = 208 / 255.0;

    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    using ZPChatPart::ZPChatPart;

    // From the input's change: a typing notice unless one went out in the
    // last kEnteringPeriod seconds (one-to-one chats with isTyping on).
    void sendEnteringIfDue();
    // One typing notice to the partner (never stored).
    void sendEntering();
    // The period after a notice is over.
    void enteringTimerAction();
    // The partner's typing is over: the title comes back.
    void noEnteringTimerAction();
    // A message of the partner's came: their typing, while it shows, is over.
    void partnerMessageCame();

    void changeKeyBoard(const platform::Notification& n);
    void enteringNotifi(const MsgRef& notice);
    void actionQuitChatVC();
    void delFriend(const std::shared_ptr<QV_ZPUserBaseObj>& row);
    void delRoom(const std::shared_ptr<QV_ZPUserBaseObj>& row);
    void sendCourseMsg(const MsgRef& msg);
    void friendRemarkNotifi(const std::shared_ptr<QV_ZPUserObject>& row);
    void roomMembersRefreshNotifi(const nlohmann::json& memberCount);
    void setBackGroundImageViewNotifi(const platform::ImageRef& image);
    // The typing timers stop (the chat closes).
    void stopTimers();

private:
    // The deleted row names this chat's partner or room: the chat closes.
    void closeIfThisChat(const std::shared_ptr<QV_ZPUserBaseObj>& row, const char* what);
};
