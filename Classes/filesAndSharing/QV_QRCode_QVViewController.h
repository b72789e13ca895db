#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_RoomData;

// The QR card, so far in its least form: a white card with the person's
// nickname and id (type 1, a user card) or the group's name and number
// (type 2, a group card) and a close button; presented modally. Set the
// fields, init(), present. Main thread only.
class QV_QRCode_QVViewController : public TGBaseViewController {
public:
    static constexpr int kTypeUser = 1;
    static constexpr int kTypeGroup = 2;

    int type = 0;
    std::string qv_userId;
    std::string qv_nickName;
    // The group card's: the room JID, the number shown and the room.
    std::string qv_roomJId;
    std::string qv_groupNum;
    std::shared_ptr<QV_RoomData> groupRoom;

    void init();
    // The close button: dismisses the card.
    void onClose();

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> idLabel;
    std::shared_ptr<platform::Button> closeButton;
};
