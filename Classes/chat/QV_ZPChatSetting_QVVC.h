#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Label;
}
class QV_RoomData;
class QV_ZPRoomObject;
class QV_ZPUserObject;

// The settings screen of a one-to-one chat, so far in its least form: the
// header bar with its title and back button, and the partner's avatar name
// (the remark name, else the nickname) and id from the conversation row it
// is given. It closes on back and when a screen about to open another chat
// posts "kActionRelayQuitVC_QVNotification".
//
// Create it with std::make_shared, set `user` (the chat screen's own
// partner row: both screens share the record), `room` and `chatRoom`, call
// init(), then push it. Main thread only.
class QV_ZPChatSetting_QVVC : public TGBaseViewController {
public:
    QV_ZPChatSetting_QVVC();
    ~QV_ZPChatSetting_QVVC() override;

    std::shared_ptr<QV_ZPUserObject> user;
    // The chat screen's room data; an empty record in a one-to-one chat.
    std::shared_ptr<QV_RoomData> room;
    // Kept for the screens opened from here.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;

    void init();
    // The shown name of the partner: the remark name when set, else the
    // nickname.
    static std::string partnerName(const QV_ZPUserObject& user);
    // On "kActionRelayQuitVC_QVNotification": closes the screen.
    void actionQuitChatVC();

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> idLabel;
};
