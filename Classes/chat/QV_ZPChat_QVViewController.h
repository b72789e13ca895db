#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QV_RoomData;
class QV_ZPMessageObject;
class QV_ZPRoomObject;
class QV_ZPUserObject;

// The chat screen of one conversation, in its least form: the header with
// the conversation's title and the conversation it was opened for. The
// message list and the input come with the chat screens themselves.
//
// Set the fields (a group's roomJid, roomId, groupStatus, chatRoom and
// room; newMsgCount, lastMsg, chatPerson), then init() and push. While the
// screen lives, its partner is the open conversation (ZPOpenChat).
// Main thread only.
class QV_ZPChat_QVViewController : public TGBaseViewController {
public:
    ~QV_ZPChat_QVViewController() override;

    void init();

    // Records the partner's id as the open conversation.
    void setChatPerson(std::shared_ptr<QV_ZPUserObject> person);
    const std::shared_ptr<QV_ZPUserObject>& chatPerson() const { return chatPerson_; }

    void actionQuit() override;

    std::string title;
    std::optional<std::string> roomJid;
    std::optional<std::string> roomId;
    nlohmann::json groupStatus;
    // The joined room; null for a one-to-one chat and a group I left.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    std::shared_ptr<QV_RoomData> room;
    int64_t newMsgCount = 0;
    std::shared_ptr<QV_ZPMessageObject> lastMsg;

private:
    void closeConversation();

    std::shared_ptr<QV_ZPUserObject> chatPerson_;
};
