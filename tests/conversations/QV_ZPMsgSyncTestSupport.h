#pragma once

// Fixture of the messages tab's sync and room-event tests: the chat
// screen's fixture (signed-in user, real database, loopback HTTP, manual
// clock, window) with the list opened as the main screen does and stored
// rooms and group messages.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_ZPMsg_QVViewController.h"

#include <memory>
#include <string>

class MsgSyncListTest : public ChatScreenTest {
protected:
    std::shared_ptr<QV_ZPMsg_QVViewController> openList() {
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        navigation->pushViewController(list, false);
        ChatScreenTest::settle();
        return list;
    }
    // A stored room the pool may join (groupStatus 0).
    std::shared_ptr<QV_ZPUserObject> storeRoom(const std::string& jid = kRoomJid, const std::string& roomId = kRoomId,
                                               const std::string& name = "Friends") {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = jid;
        row->roomId = roomId;
        row->userNickname = name;
        row->groupStatus = 0;
        EXPECT_TRUE(row->insertRoom()) << jid;
        return row;
    }
    // A group message of the friend in the room, `ago` seconds before now.
    MsgRef storeGroupMessage(const std::string& jid, const std::string& id, int type, double ago) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = id;
        m->fromUserId = kFriend;
        m->toUserId = jid;
        m->isGroup = true;
        m->timeSend = clock->wallNow() - ago;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
};
