#pragma once

// Fixture of the file, location, merged-record and reply bubbles' tests:
// the cell host over the session fixture, with makers of those messages in
// the friend's or a room's table.

#include "ChatCellHostTestSupport.h"

#include "AppDelegate.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPFile_QVCell.h"
#include "QV_ZPLocation_QVCell.h"
#include "QV_ZPMergeRelay_QVCell.h"
#include "QV_ZPReply_QVCell.h"
#include "ZPChatCellNotifications.h"
#include "ZPSessionNotifications.h"
#include "emojiViewController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class FileReplyCellTest : public ChatCellEmojiHostTest {
protected:
    static constexpr const char* kCardRoom = "cardroom0123456789abcdef012";


    // A message of that type, mine or the friend's (the member Bob's in a
    // room), sent a minute ago, with `fill` setting its own fields; stored
    // in the friend's or the room's table.
    MsgRef storeKind(const std::string& id, int type, bool mine, const std::function<void(Msg&)>& fill = {},
                     const std::string& roomId = {}) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        const bool group = !roomId.empty();
        m->fromUserId = mine ? kMe : (group ? kMember : kFriend);
        m->fromUserName = mine ? "Me" : (group ? "Bob" : kFriendName);
        m->toUserId = mine ? (group ? roomId : kFriend) : (group ? roomId : kMe);
        m->isGroup = group;
        m->isSend = 1;
        m->isRead = 0;
        m->timeSend = clock->wallNow() - 60;
        m->isTimeSendCorrected = true;
        if (fill) fill(*m);
        EXPECT_TRUE(group ? m->insert(roomId) : m->insert()) << id;
        return m;
    }
    MsgRef storeFile(const std::string& id, bool mine, const std::string& name, const std::string& room = {}) {
        return storeKind(id, Msg::kTypeFile, mine, [&](Msg& m) {
            m.content = "http://127.0.0.1:1/files/" + id;
            m.setFileName(name);
        }, room);
    }
    MsgRef storeLocation(const std::string& id, bool mine, const std::string& address, const std::string& url = {},
                         const std::string& room = {}) {
        return storeKind(id, Msg::kTypeLocation, mine, [&](Msg& m) {
            m.content = url;
            m.objectId = address;
            m.location_x = 22.54;
            m.location_y = 114.06;
        }, room);
    }
    // A forwarded message's body as the merged record carries it.
    static std::string forwardedBody(const std::string& from, const std::string& text, int type = 1) {
        nlohmann::json body = {{"messageId", "fw-" + text}, {"type", type}, {"content", text},
                               {"fromUserId", "10080"}, {"fromUserName", from}, {"toUserId", "10081"},
                               {"timeSend", 1700000000.0}};
        return body.dump();
    }
    MsgRef storeMergedRecord(const std::string& id, bool mine, int records, const std::string& room = {}) {
        return storeKind(id, Msg::kTypeChatRecord, mine, [&](Msg& m) {
            nlohmann::json array = nlohmann::json::array();
            for (int i = 0; i < records; ++i) array.push_back(forwardedBody(i % 2 ? "Cat" : "Dan", "line " + std::to_string(i + 1)));
            m.content = array.dump();
            m.objectId = "Chats of Dan and Cat";
        }, room);
    }
    // The quoted message's body as a reply carries it.
    static std::string quotedBody(const std::string& from, int type, const std::string& content) {
        nlohmann::json body = {{"messageId", "q-1"}, {"type", type}, {"content", content}, {"fromUserId", "10060"},
                               {"fromUserName", from}, {"toUserId", "10050"}, {"timeSend", 1700000000.0}};
        return body.dump();
    }
    MsgRef storeReply(const std::string& id, bool mine, const std::string& text, const std::string& quote = {},
                      const std::string& room = {}) {
        return storeKind(id, Msg::kTypeReply, mine, [&](Msg& m) {
            m.content = text;
            m.objectId = quote.empty() ? quotedBody(kFriendName, Msg::kTypeText, "the quoted words") : quote;
        }, room);
    }

    // One case of a bubble's place: the side, the chat and the time line,
    // with the bubble's origin and the row's height expected.
    struct PlaceCase {
        const char* name;
        bool mine, group, timeLine;
        double x, y, rowHeight;
    };
    // Shows each case's message alone (`make` stores it, in kCardRoom for
    // a group case), checks the bubble's origin and the row's height, and
    // hands the cell and the message's id to `check`.
    template <class Cell>
    void checkPlaces(const std::vector<PlaceCase>& cases,
                     const std::function<MsgRef(const std::string& id, const PlaceCase&)>& make,
                     const std::function<void(Cell&, const std::string& id, const PlaceCase&)>& check) {
        ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kCardRoom));
        const auto room = host->room;
        int n = 0;
        for (const PlaceCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string id = "place" + std::to_string(n++);
            auto m = make(id, c);
            m->isShowTime = c.timeLine;
            host->room = c.group ? room : nullptr;
            show({m});
            auto cell = cellAs<Cell>(0);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->bubbleBg->frame().x(), c.x);
            EXPECT_EQ(cell->bubbleBg->frame().y(), c.y);
            EXPECT_DOUBLE_EQ(host->table->rectForRow({0, 0}).height(), c.rowHeight);
            check(*cell, id, c);
        }
        host->room = room;
    }

    template <class Cell>
    std::shared_ptr<Cell> cellAs(int row) {
        return std::dynamic_pointer_cast<Cell>(host->cellAt(row));
    }
    bool inList(const MsgRef& m) const {
        return std::find(host->messages.begin(), host->messages.end(), m) != host->messages.end();
    }
    // The burn mark and countdown of a stored message.
    void writeReadDel(const std::string& id, int value, const std::string& peer = kFriend) {
        db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(peer) + " SET isReadDel=? WHERE messageId=?",
                            {value, id});
    }
    // Whether that rectangle of the window holds colour close to `c`.
    static int countNear(const PixelProbe& probe, const platform::Rect& r, platform::Color c, double tolerance = 0.03) {
        return probe.count(r, [&](platform::Color got) { return PixelProbe::near(got, c, tolerance); });
    }
};
