#pragma once

// Fixture of the card bubbles' tests (business card, red packet, transfer,
// articles, link, share): the cell host in a phone58 window (375 points
// wide) with red packets shown, and makers of stored messages of each kind
// in the friend's table or a room's, pictures served over loopback, and
// pixel helpers.

#include "ChatCellHostTestSupport.h"

#include "AppDelegateHooks.h"
#include "Canvas.h"
#include "HttpTestServer.h"
#include "QV_ZPConstant.h"
#include "ZPChatCellNotifications.h"

#include <nlohmann/json.hpp>

#include <string>

class ChatCardCellTest : public ChatCellHostTest {
protected:
    static constexpr const char* kCardRoom = "cardroom0123456789abcdef0123";

    void SetUp() override {
        ChatCellHostTest::SetUp();
        AppDelegateHooks::shared().isShowRedPacket = 1;
    }
    void TearDown() override {
        AppDelegateHooks::shared().isShowRedPacket = nullptr;
        ChatCellHostTest::TearDown();
    }

    // A message of a card kind, mine to the friend or the friend's to me
    // (unread), stored in the friend's table; with `roomJid` a group
    // message in that room's table, mine or the member Bob's.
    MsgRef storeKind(const std::string& id, int type, bool mine, const std::string& content,
                     const std::optional<std::string>& objectId = std::nullopt,
                     const std::optional<std::string>& fileName = std::nullopt,
                     std::optional<int64_t> fileSize = std::nullopt, const std::string& roomJid = {}) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->objectId = objectId;
        const bool group = !roomJid.empty();
        m->fromUserId = mine ? kMe : (group ? kMember : kFriend);
        m->fromUserName = mine ? "Me" : (group ? "Bob" : kFriendName);
        m->toUserId = group ? roomJid : (mine ? kFriend : kMe);
        m->isGroup = group;
        m->isSend = 1;
        m->isRead = 0;
        if (fileName) m->setFileName(fileName);
        if (fileSize) m->fileSize = fileSize;
        m->timeSend = clock->wallNow() - 60;
        m->isTimeSendCorrected = true;
        if (group) EXPECT_TRUE(m->insert(roomJid)) << id;
        else EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    // The row height of a message of that type, side, group and time line,
    // measured (not stored) by the cell table; the text it cached in
    // `cached` when given.
    static double rowHeight(int type, bool mine, bool group, bool time, std::string* cached = nullptr) {
        Msg m;
        m.type = type;
        m.fromUserId = mine ? kMe : (group ? kMember : kFriend);
        m.isGroup = group;
        m.isShowTime = time;
        m.isNotUpdateHeight = true;
        const double h = ZPChatCellTable::cellHeight(m);
        if (cached) *cached = m.chatMsgHeight.value_or("");
        return h;
    }
    // The friend's messages as the chat screen pages them from the store.
    std::vector<MsgRef> readPage(const std::string& peer = kFriend) {
        auto page = Msg::sharedInstance()->fetchMessageListWithUser(peer, 0, 50, 0);
        return page ? *page : std::vector<MsgRef>{};
    }
    static MsgRef byId(const std::vector<MsgRef>& list, const std::string& id) {
        for (const auto& m : list)
            if (m->messageId == id) return m;
        return nullptr;
    }

    // A flat picture of one colour served at the path; its address.
    std::string servePicture(const std::string& path, platform::Size size, platform::Color color) {
        platform::Canvas canvas(size, 1);
        canvas.fillRect(platform::Rect(0, 0, size.width, size.height), color);
        TestReply reply;
        reply.body = canvas.makeImage()->pngData();
        reply.contentType = "image/png";
        http.reply("GET", path, reply);
        return http.url(path);
    }

    template <class Cell>
    std::shared_ptr<Cell> cellAt(int row) {
        return std::dynamic_pointer_cast<Cell>(host->cellAt(row));
    }
    // The frame of a view in the window, after the table's layout.
    static platform::Rect inWindow(const std::shared_ptr<platform::View>& v) { return v->frameInWindow(); }
    // The table's background colour, what dimmed cards are seen over.
    platform::Color tableColor() const { return *host->table->backgroundColor(); }
    // `top` drawn at `alpha` over `under`.
    static platform::Color over(platform::Color top, double alpha, platform::Color under) {
        return platform::Color::rgba(top.red * alpha + under.red * (1 - alpha),
                                     top.green * alpha + under.green * (1 - alpha),
                                     top.blue * alpha + under.blue * (1 - alpha));
    }
};
