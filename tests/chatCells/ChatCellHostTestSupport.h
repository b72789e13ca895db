#pragma once

// Fixture of the bubble cells' tests: a test host that plays the chat
// screen's part for the cells (it is no chat screen: no input, no paging,
// no server calls). It keeps a list of messages from the signed-in user's
// real database, shows them in a table under a header of the device's
// height in a window, configures each row in the chat screen's order,
// records every call of ZPChatCellDelegate and drops a burned message from
// its list when a cell asks (readDeleWithUser). The session fixture
// underneath gives the signed-in user, the API client on loopback, the
// recorded app shell and the manual clock; Prosody starts only for a test
// that asks (startServerInSetUp).

#include "xmppSession/SessionTestSupport.h"

#include "PixelProbe.h"
#include "UiTestDriver.h"

#include "Application.h"
#include "Control.h"
#include "Pasteboard.h"
#include "PresentationList.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPImageView.h"
#include "ZPLabel.h"
#include "memberData.h"
#include "AppDelegate.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPEmoji.h"
#include "emojiViewController.h"
#include "QV_ZPMessage_QVCell.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "Window.h"
#include "ZPChatCellHeights.h"
#include "ZPChatCellTable.h"
#include "ZPChatTextLayouts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The host of the cells: the chat screen's part as the cells rely on it.
class ChatCellTestHost : public ZPChatCellDelegate,
                         public ZPSelectorTarget,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public std::enable_shared_from_this<ChatCellTestHost> {
public:
    using Msg = QV_ZPMessageObject;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    // One recorded delegate call: its name, the row and the extra value
    // (the collect type, the check box state), 0 where none.
    struct Call {
        std::string name;
        int32_t row = 0;
        uint64_t value = 0;
    };

    // ---- the host's state, as the chat screen holds it
    std::vector<MsgRef> messages;
    std::shared_ptr<QV_ZPUserObject> chatPerson;
    std::shared_ptr<QV_RoomData> room;
    // The conversation's group read receipts are on.
    bool showRead = false;
    bool isSelectMore = false;
    bool isCourse = false;
    bool iAmAdmin = false;
    uint8_t isBanned = 0;
    std::string bannedRemind;
    std::set<std::string> selectedIds;
    bool recording = false;
    int64_t recordStartRow = 0;

    // ---- what the cells asked
    std::vector<Call> calls;
    std::vector<MsgRef> readDeleCalls;

    // ---- the views: header, the table's container under it, the table
    std::shared_ptr<platform::View> screen;
    std::shared_ptr<platform::View> header;
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::TableView> table;

    // Builds the views inside the window.
    void attach(platform::Window& window) {
        const platform::Rect bounds = window.bounds();
        const double headerHeight = TGBaseViewController::standardHeaderHeight();
        screen = std::make_shared<platform::View>(bounds);
        header = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), headerHeight));
        header->setBackgroundColor(platform::Color::white(0.97));
        container = std::make_shared<platform::View>(
            platform::Rect(0, headerHeight, bounds.width(), bounds.height() - headerHeight));
        table = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), container->frame().height()));
        table->setBackgroundColor(platform::Color::fromRgb(0xF0F2F5));
        table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        table->setDataSource(weak_from_this());
        table->setDelegate(weak_from_this());
        container->addSubview(table);
        screen->addSubview(header);
        screen->addSubview(container);
        window.addSubview(screen);
    }

    // Shows the list anew (the table asks for its rows at the next layout).
    void reload() {
        table->reloadData();
        if (auto* w = table->window()) w->layoutIfNeeded();
    }
    std::shared_ptr<QV_ZPBaseChat_QVCell> cellAt(int row) {
        if (auto* w = table->window()) w->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(table->cellForRowAtIndexPath({0, row}));
    }
    size_t callCount(const std::string& name) const {
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
    }

    // ---- table
    int numberOfRows(platform::TableView&, int) override { return static_cast<int>(messages.size()); }
    double heightForRow(platform::TableView&, const platform::IndexPath& path) override {
        if (path.row < 0 || path.row >= static_cast<int>(messages.size())) return 0;
        auto& m = *messages[static_cast<size_t>(path.row)];
        if (m.typeValue() == Msg::kTypeReadDelSetting) return 80;
        double h = ZPChatCellTable::cellHeight(m);
        if (m.typeValue() == Msg::kTypeGif) h += 10;
        if (m.typeValue() == Msg::kTypeVideo) h += 20;
        return h;
    }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tv, const platform::IndexPath& path) override {
        // 1. The row's message (an empty one past the end), its
        // conversation's receipts switch and the group mark.
        MsgRef m = path.row < static_cast<int>(messages.size()) ? messages[static_cast<size_t>(path.row)]
                                                                : std::make_shared<Msg>();
        m->showRead = showRead;
        if (room) m->isGroup = true;
        const int type = m->typeValue();
        // 3. A read-once message is drawn without touching the chat's
        // read-once setting.
        const bool burn = QV_ZPBaseChat_QVCell::isBurnMessage(*m);
        // 4. The receipt for the kinds that are read by being shown.
        static const std::set<int> kReadWhenOpened = {3, 4, 6, 8, 9, 26, 82, 85, 87};
        if (!kReadWhenOpened.count(type) && !burn && myRoomRole() != 4) m->QV_sendAlreadyRead_QVMsg();
        // 5. The cell of the type, its inputs in order.
        const std::string id = ZPChatCellTable::reuseIdentifier(*m, path.row);
        auto cell = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(tv.dequeueReusableCell(id));
        if (!cell) cell = ZPChatCellTable::makeCell(type, id);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->isSelectMore = isSelectMore;
        cell->room = room;
        const std::string me = Msg::myUserId();
        cell->isShowRecordCourse = chatPerson && chatPerson->userId.find(me) == std::string::npos;
        cell->chatPerson = chatPerson;
        cell->isBanned = isBanned;
        cell->bannedRemind = bannedRemind;
        cell->msg = m;
        cell->isCourse = isCourse;
        cell->indexNum = path.row;
        cell->delegate = std::static_pointer_cast<ZPSelectorTarget>(shared_from_this());
        cell->chatCellDelegate = std::static_pointer_cast<ZPChatCellDelegate>(shared_from_this());
        cell->checkBox->setSelected(m->messageId && selectedIds.count(*m->messageId));
        cell->readDele = &ChatCellTestHost::readDeleWithUser;
        // 6. Recall: my message, or any in a group I administer.
        cell->isWithdraw = m->getIsMySend() || (room && iAmAdmin);
        // 7. The configuration calls, in this order.
        cell->setHeaderImage();
        cell->setCellData();
        cell->setBackgroundImage();
        cell->isShowSendTime();
        // 8. A message still sending: spinner while the session holds it.
        if (m->isSend.value_or(1) == 0) {
            const auto& pool = ZPXMPP::sharedInstance().poolSend;
            if ((m->messageId && pool.count(*m->messageId)) || m->isShowWait) {
                cell->drawIsSend();
            } else {
                m->updateIsSend(-2);
                cell->sendFailed->setHidden(false);
            }
        }
        // 9. Call invitations have an empty row.
        if (type == Msg::kTypeAudioCallInvite || type == Msg::kTypeVideoCallInvite) cell->contentView()->removeFromSuperview();
        return cell;
    }

    // ---- what the chat screen does for a burned message: out of the list
    void readDeleWithUser(const MsgRef& msg) {
        readDeleCalls.push_back(msg);
        std::erase(messages, msg);
        reload();
    }

    // ---- ZPChatCellDelegate: recorded
    void chatCellReplyIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"reply", row}); }
    void chatCellDeleteIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"delete", row}); }
    void chatCellRelayIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"relay", row}); }
    void chatCellFavoritIndexNumType(QV_ZPBaseChat_QVCell&, int32_t row, uint64_t type) override {
        calls.push_back({"favorit", row, type});
    }
    void chatCellWithdrawIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"withdraw", row}); }
    void chatCellSelectMoreIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"selectMore", row}); }
    void chatCellCheckBoxSelectIndexNumIsSelect(QV_ZPBaseChat_QVCell&, int32_t row, bool isSelect) override {
        calls.push_back({"checkBox", row, isSelect ? 1u : 0u});
    }
    void chatCellStartRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"startRecord", row}); }
    void chatCellStopRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"stopRecord", row}); }
    void chatCellResendIndexNum(QV_ZPBaseChat_QVCell&, int32_t row) override { calls.push_back({"resend", row}); }
    bool getRecording() override { return recording; }
    int64_t getRecordStarNum() override { return recordStartRow; }

private:
    int myRoomRole() const {
        if (!room || !room->roomId) return 0;
        memberData lookup;
        lookup.roomId = room->roomId;
        auto me = lookup.getCardNameById(Msg::myUserId());
        return me ? me->role : 0;
    }
};

// The session fixture with the host in a window of the chosen screen.
class ChatCellHostTest : public SessionTest {
protected:
    using Msg = QV_ZPMessageObject;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    static constexpr const char* kFriend = "10060";
    static constexpr const char* kFriendName = "Ann";
    static constexpr const char* kMember = "10070";

    bool startServerInSetUp() const override { return false; }
    virtual platform::ScreenProfile screenProfile() const { return platform::ScreenProfile::phone58(); }

    void SetUp() override {
        SessionTest::SetUp();
        resetCellObjects();
        platform::Screen::resetForTesting();
        platform::Screen::setProfile(screenProfile());
        // The session observes the burn notice from its creation.
        (void)ZPXMPP::sharedInstance();
        server().config->isDelAfterReading = "0";
        me()->userNickname = "Me";
        ZPChatCellTable::registerHeights();
        makeWindowAndHost();
    }
    // A window of the current screen with a new host in it, in a
    // one-to-one chat with the friend.
    void makeWindowAndHost() {
        host.reset();
        driver.reset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        driver = std::make_unique<UiTestDriver>(*window);
        host = std::make_shared<ChatCellTestHost>();
        host->chatPerson = std::make_shared<QV_ZPUserObject>();
        host->chatPerson->userId = kFriend;
        host->chatPerson->userNickname = kFriendName;
        host->attach(*window);
    }
    void TearDown() override {
        if (HasFailure() && driver) {
            const std::string path = driver->writeSnapshot("failure");
            if (!path.empty()) std::printf("snapshot of the failed test: %s\n", path.c_str());
        }
        resetCellObjects();
        host.reset();
        driver.reset();
        window.reset();
        platform::Screen::resetForTesting();
        SessionTest::TearDown();
    }
    static void resetCellObjects() {
        platform::PresentationList::shared().resetForTesting();
        platform::Application::shared().resetForTesting();
        platform::Pasteboard::general().resetForTesting();
        platform::Control::setActionFilter(nullptr);
        ZPChatCellHeights::resetForTesting();
        ZPChatTextLayouts::resetForTesting();
        QV_ZPBaseChat_QVCell::resetForTesting();
    }

    static std::shared_ptr<QV_ZPUserObject> me() { return QV_ZPUserObject::sharedUserInstance(); }
    static std::shared_ptr<platform::Database> db() { return ZPXMPP::sharedInstance().openUserDb(kMe); }

    // A text of mine to the friend, or from the friend to me, stored in the
    // friend's table.
    MsgRef storeText(const std::string& id, const std::string& content, bool mine, double sentAgo = 60) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = content;
        m->fromUserId = mine ? kMe : kFriend;
        m->fromUserName = mine ? "Me" : kFriendName;
        m->toUserId = mine ? kFriend : kMe;
        m->isSend = 1;
        m->isRead = mine ? 0 : 1;
        m->timeSend = clock->wallNow() - sentAgo;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    // A group chat in the room, whose member "Bob" (a plain member) is
    // stored with that level.
    void useRoomWithMember(const std::string& roomId, int64_t vip = 0) {
        host->room = std::make_shared<QV_RoomData>();
        host->room->roomId = roomId;
        memberData member;
        member.roomId = roomId;
        member.userId = std::atoll(kMember);
        member.userNickName = "Bob";
        member.role = 3;
        member.vip = vip;
        ASSERT_TRUE(member.insert());
    }
    // A group text in the room's table, mine or from the member "Bob".
    MsgRef storeGroupText(const std::string& id, const std::string& roomId, const std::string& content, bool mine) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = content;
        m->fromUserId = mine ? kMe : kMember;
        m->fromUserName = mine ? "Me" : "Bob";
        m->toUserId = roomId;
        m->isGroup = true;
        m->isSend = 1;
        m->timeSend = clock->wallNow() - 30;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert(roomId)) << id;
        return m;
    }
    // A stored column of a message of the friend's table.
    platform::SqlValue column(const std::string& msgId, const std::string& name, const std::string& peer = kFriend) {
        auto rs = db()->executeQuery("SELECT " + platform::Database::quoteIdentifier(name) + " FROM " +
                                         Msg::quotedMsgTableName(peer) + " WHERE messageId=?",
                                     msgId);
        return rs.next() ? rs.valueForColumn(0) : platform::SqlValue("<no row>");
    }
    bool stored(const std::string& msgId, const std::string& peer = kFriend) {
        return !(column(msgId, "messageId", peer) == platform::SqlValue("<no row>"));
    }
    // Shows the messages in the host's table.
    void show(std::vector<MsgRef> list) {
        host->messages = std::move(list);
        host->reload();
    }
    // Moves the manual clock on, letting the run loop's tasks run.
    void step(double seconds) {
        clock->advance(seconds);
        for (int i = 0; i < 100 && platform::RunLoop::main().runOnce(0); ++i) {
        }
    }

    // Lets the bubble heights measured so far reach the store: they are
    // written together, a moment later on the run loop.
    void writeHeights() { step(Msg::kChatMsgHeightWriteDelay); }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;
    std::shared_ptr<ChatCellTestHost> host;
};

// The host with the app's emoticon panel in place, whose code lists the
// emoji labels (text, reply and merged-record bubbles) read; the window and
// host are made.
class ChatCellEmojiHostTest : public ChatCellHostTest {
protected:
    void SetUp() override {
        ChatCellHostTest::SetUp();
        QV_ZPEmoji::resetCodeListsForTesting();
        AppDelegate::shared().faceView = emojiViewController::initWithFrame(emojiViewController::standardFrame());
        makeWindowAndHost();
    }
    void TearDown() override {
        AppDelegate::shared().faceView.reset();
        QV_ZPEmoji::resetCodeListsForTesting();
        ChatCellHostTest::TearDown();
    }
};

