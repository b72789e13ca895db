#pragma once

// Fixture of the notice, read-once setting, call record and nudge rows'
// tests: the cells' test host, which also builds the read-once setting
// row as the chat screen does (that row is no bubble cell), and a maker
// of stored messages of any kind between me and the friend.

#include "ChatCellHostTestSupport.h"

#include "QV_ReadDelTimeCell.h"
#include "QV_ZPAVCall_QVCell.h"
#include "QV_ZPRemind_QVCell.h"
#include "QV_ZPShake_QVCell.h"
#include "ZPChatCellNotifications.h"
#include "QV_ZPConstant.h"
#include "UserDefaults.h"

#include <functional>
#include <memory>
#include <string>

// The host with the chat screen's read-once setting row: a
// QV_ReadDelTimeCell with its settings action, then its record.
class RemindCellsTestHost : public ChatCellTestHost {
public:
    int settingTaps = 0;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tv, const platform::IndexPath& path) override {
        if (path.row >= 0 && path.row < static_cast<int>(messages.size()) &&
            messages[static_cast<size_t>(path.row)]->typeValue() == Msg::kTypeReadDelSetting) {
            auto cell = std::dynamic_pointer_cast<QV_ReadDelTimeCell>(tv.dequeueReusableCell("QV_ReadDelTimeCell"));
            if (!cell) cell = QV_ReadDelTimeCell::initWithStyle(platform::TableViewCellStyle::Default, "QV_ReadDelTimeCell");
            cell->clickSettingBtnClick = [this] { ++settingTaps; };
            cell->setMsg(messages[static_cast<size_t>(path.row)]);
            return cell;
        }
        return ChatCellTestHost::cellForRow(tv, path);
    }
};

class RemindCellsHostTest : public ChatCellHostTest {
protected:
    void SetUp() override {
        ChatCellHostTest::SetUp();
        useRemindHost();
    }
    // A new window with the host above in it, one-to-one with the friend.
    void useRemindHost() {
        host.reset();
        driver.reset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        driver = std::make_unique<UiTestDriver>(*window);
        remindHost = std::make_shared<RemindCellsTestHost>();
        remindHost->chatPerson = std::make_shared<QV_ZPUserObject>();
        remindHost->chatPerson->userId = kFriend;
        remindHost->chatPerson->userNickname = kFriendName;
        remindHost->attach(*window);
        host = remindHost;
    }
    void TearDown() override {
        remindHost.reset();
        ChatCellHostTest::TearDown();
    }

    // A message of that type and content, mine or the friend's, stored in
    // the friend's table (or the room's, with `roomId`); `edit` sets more
    // fields before it is stored. Kinds the store keeps no row of (the
    // read-once setting, call invitations) pass expectStored false.
    MsgRef storeKind(const std::string& id, int type, const std::string& content, bool mine,
                     const std::function<void(Msg&)>& edit = {}, const std::string& roomId = {},
                     bool expectStored = true) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = mine ? kMe : (roomId.empty() ? kFriend : kMember);
        m->fromUserName = mine ? "Me" : (roomId.empty() ? kFriendName : "Bob");
        m->toUserId = mine || !roomId.empty() ? (roomId.empty() ? std::string(kFriend) : roomId) : std::string(kMe);
        if (!roomId.empty()) m->isGroup = true;
        m->isSend = 1;
        m->isRead = mine ? 0 : 1;
        m->timeSend = clock->wallNow() - 60;
        m->isTimeSendCorrected = true;
        if (edit) edit(*m);
        const bool stored = roomId.empty() ? m->insert() : m->insert(roomId);
        if (expectStored) {
            EXPECT_TRUE(stored) << id;
        }
        return m;
    }
    template <class Cell>
    std::shared_ptr<Cell> cellAt(int row) {
        return std::dynamic_pointer_cast<Cell>(host->cellAt(row));
    }
    std::shared_ptr<QV_ReadDelTimeCell> readDelTimeCellAt(int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ReadDelTimeCell>(host->table->cellForRowAtIndexPath({0, row}));
    }
    // Counts the posts of a notification, keeping the last object.
    struct PostCounter {
        int count = 0;
        MsgRef last;
        platform::ObserverToken token;
    };
    std::shared_ptr<PostCounter> countPosts(const platform::Name<MsgRef>& name) {
        auto counter = std::make_shared<PostCounter>();
        std::weak_ptr<PostCounter> weak = counter;
        counter->token = platform::observe(name, [weak](const MsgRef& m) {
            auto c = weak.lock();
            if (!c) return;
            ++c->count;
            c->last = m;
        });
        return counter;
    }

    // The interface texts in that column of the constants database ("zh",
    // "big5", "malay", "th", "en"), as the language setting picks it.
    static void useTextLanguage(const char* column) {
        platform::UserDefaults::standard().set("kLocalLanguage", column);
        QV_ZPConstant::resetForTesting();
    }

    std::shared_ptr<RemindCellsTestHost> remindHost;
};

// The same with the interface texts in Chinese, as the constants database
// ships them.
class RemindCellsChineseTextTest : public RemindCellsHostTest {
protected:
    void SetUp() override {
        RemindCellsHostTest::SetUp();
        useTextLanguage("zh");
    }
    void TearDown() override {
        useTextLanguage(nullptr);
        RemindCellsHostTest::TearDown();
    }
};
