// The messages tab's redraw after a room command: the session applied it to
// the store and the room pool (ZPRoomCommands) and says what changed; the
// listed row follows, and the list redraws when a visible value changed.

#include "QV_ZPMsg_QVViewController.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPUserObject.h"
#include "TypedNotification.h"
#include "ZPRoomCommands.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

namespace {

// Hands the join of a room the list asked for back to the list, which owns
// this object and so outlives every report.
class QV_ZPMsgRoomJoinDelegate : public QV_ZPRoomObjectDelegate {
public:
    explicit QV_ZPMsgRoomJoinDelegate(QV_ZPMsg_QVViewController& list) : list_(list) {}
    void roomDidJoin(QV_ZPRoomObject& room) override { list_.xmppRoomDidJoin(room); }
    // A room that did not exist yet is made by our join: we are in it.
    void roomDidCreate(QV_ZPRoomObject& room) override { list_.xmppRoomDidJoin(room); }

private:
    QV_ZPMsg_QVViewController& list_;
};

} // namespace

void QV_ZPMsg_QVViewController::observeRoomEvents() {
    roomJoinDelegate_ = std::make_shared<QV_ZPMsgRoomJoinDelegate>(*this);
    qv_addObserver(zpsession::kRoomChangedNotification, [this](const ZPRoomChange& change) {
        onReceiveRoomRemind(change);
    });
}

void QV_ZPMsg_QVViewController::onReceiveRoomRemind(const ZPRoomChange& change) {
    using M = QV_ZPMessageObject;
    std::shared_ptr<QV_ZPMsgAndUserObject> listed;
    for (const auto& row : qv_array)
        if (row && row->user && row->user->userId == change.roomJid) {
            listed = row;
            break;
        }
    bool redraw = change.roomAdded;
    if (listed) {
        QV_ZPUserObject& user = *listed->user;
        if (change.name) {
            user.userNickname = *change.name;
            redraw = true;
        }
        if (change.groupStatus) user.groupStatus = *change.groupStatus;
        if (change.field) user.*change.field = change.value;
        if (change.rowDeleted) {
            std::erase(qv_array, listed);
            if (tableView) tableView->reloadData();
        }
    }
    if (change.type == M::kTypeRoomMemberJoined) QV_getServerData();
    if (redraw) {
        if (tableView) tableView->reloadData();
        getTotalNewMsgCount();
    }
}

void QV_ZPMsg_QVViewController::xmppRoomDidJoin(QV_ZPRoomObject& room) {
    if (isWeChatJoinGroup && chatRoom.get() == &room) shareLinkRoomDidJoin(room);
}
