// The group read list: it opens with its title and one row per stored read
// receipt of the message it was given (the reader's name, else the room
// member's names, the reader's id and the reading time as month-day and a
// 24-hour time in the device's zone), and closes by its back button.

#include "QV_ZPChatSideScreensTestSupport.h"

#include "DateFormatter.h"
#include "Label.h"
#include "TableView.h"

#include "QV_RoomData.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPReadList_QVVC.h"
#include "TimeUtil.h"
#include "memberData.h"

namespace {

// Stores a message and read receipts, opens the read list on the message and compares the shown
// rows with them. myRoomMessage and memberReads fill the store, member builds the room's members,
// and rowsOf gathers the cells whose labels are read. The message's id links the parts: a receipt
// carries it as its content, and the list is expected to hold the receipts for that id alone. The
// device's zone is fixed while a test runs, because times are compared as text.
constexpr const char* kReadListRoom = "5f3c2a@muc.localhost";

class QV_ZPReadList_QVVCTest : public QV_ZPChatSideScreensTest {
protected:
    void SetUp() override {
        QV_ZPChatSideScreensTest::SetUp();
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    }
    void TearDown() override {
        // The default zone is shared by the whole process, so it must not outlive the test that
        // set it.
        platform::DateFormatter::setDefaultTimeZone("");
        QV_ZPChatSideScreensTest::TearDown();
    }
    // Cells are asked for by row number, up to the table's own count. A cell of another type comes
    // back as null from the cast, so a caller checks each one before reading its labels.
    static std::vector<std::shared_ptr<QV_ZPReadList_QVCell>> rowsOf(QV_ZPReadList_QVVC& screen) {
        std::vector<std::shared_ptr<QV_ZPReadList_QVCell>> rows;
        for (int i = 0; i < screen.tableView->numberOfRows(0); ++i)
            rows.push_back(std::dynamic_pointer_cast<QV_ZPReadList_QVCell>(
                screen.tableView->cellForRowAtIndexPath({0, i})));
        return rows;
    }
    std::shared_ptr<QV_ZPMessageObject> myRoomMessage(const std::string& id) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->messageId = id;
        m->type = QV_ZPMessageObject::kTypeText;
        m->content = "lunch?";
        m->fromUserId = std::to_string(account.userId);
        m->toUserId = kReadListRoom;
        m->isGroup = true;
        m->setTimeSend(clock->wallNow());
        EXPECT_TRUE(m->insert(std::string(kReadListRoom)));
        return m;
    }
    // A member's receipt for `readId`, stored as the session stores it.
    void memberReads(const std::string& member, const std::string& name, const std::string& readId, double at) {
        auto r = std::make_shared<QV_ZPMessageObject>();
        r->setMsgId();
        r->type = QV_ZPMessageObject::kTypeReadReceipt;
        r->content = readId;
        r->fromUserId = member;
        // With no name given the field stays unset instead of holding an empty string, and the
        // list has to look for the name among the room's members.
        if (!name.empty()) r->fromUserName = name;
        r->toUserId = kReadListRoom;
        r->isGroup = true;
        // Set directly and marked as corrected, so the reading time is the exact number the test
        // later expects on the row.
        r->timeSend = at;
        r->isTimeSendCorrected = true;
        ASSERT_TRUE(r->insert(std::string(kReadListRoom)));
    }
    static std::shared_ptr<memberData> member(int64_t id, std::optional<std::string> nickname,
                                              std::optional<std::string> remark) {
        auto m = std::make_shared<memberData>();
        m->userId = id;
        m->userNickName = std::move(nickname);
        m->lordRemarkName = std::move(remark);
        return m;
    }
};

TEST_F(QV_ZPReadList_QVVCTest, ListsTheStoredReadersWithTheirNamesAndTimesAndClosesByBack) {
    auto message = myRoomMessage("g1");
    const double t0 = 1700000000;
    memberReads("20001", "Ann", "g1", t0 + 60);
    memberReads("20002", "", "g1", t0 + 120);  // no name: the owner's remark
    memberReads("20003", "", "g1", t0 + 180);  // no name, no remark: the nickname
    memberReads("20004", "", "g1", t0 + 240);  // not a member: no name
    memberReads("20005", "Eve", "g2", t0 + 300); // another message's reader
    auto room = std::make_shared<QV_RoomData>();
    // The members stand in another order than the receipts, so the rows show whose order counts:
    // the receipts'. Reader 20001 also has the remark Anna here, yet the name in the receipt, Ann,
    // comes first.
    room->members = {member(20002, "Bo", "Boss Bo"), member(20003, "Cy", std::nullopt), member(20001, "A", "Anna")};

    auto screen = std::make_shared<QV_ZPReadList_QVVC>();
    screen->msg = message;
    screen->room = room;
    screen->init();
    pushAndSettle(screen);
    ASSERT_EQ(top<QV_ZPReadList_QVVC>(), screen);
    EXPECT_EQ(titleOf(*screen), text("ZP_ReadList"));

    const auto rows = rowsOf(*screen);
    std::vector<std::string> names, ids, times;
    for (const auto& row : rows) {
        ASSERT_TRUE(row);
        names.push_back(row->nameLable->text());
        ids.push_back(row->subLabel->text());
        times.push_back(row->timeLabel->text());
    }
    // 20004 keeps a row with an empty name, while 20005 has none, its receipt being for g2.
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Boss Bo", "Cy", ""}));
    EXPECT_EQ(ids, (std::vector<std::string>{"20001", "20002", "20003", "20004"}));
    // 2023-11-14 22:14:20 UTC is 06:14 the next morning in Shanghai.
    const std::string colon = "\xEF\xBC\x9A";
    // Seconds are dropped: t0 + 60 is 06:14:20 in Shanghai and shows as 06:14, and the fourth
    // reader, at t0 + 240, is 06:17:20 and shows as 06:17.
    EXPECT_EQ(times[0], text("ZP_ReadingTime") + colon + "11-15 06:14");
    EXPECT_EQ(times[3], text("ZP_ReadingTime") + colon + "11-15 06:17");
    EXPECT_DOUBLE_EQ(screen->tableView->rectForRow({0, 1}).y() - screen->tableView->rectForRow({0, 0}).y(),
                     QV_ZPReadList_QVVC::kRowHeight);
    EXPECT_EQ(rows[0]->reuseIdentifier(), "readListCell");

    EXPECT_TRUE(backToHome(*screen));
}

TEST_F(QV_ZPReadList_QVVCTest, AMessageNobodyReadGivesAnEmptyList) {
    auto screen = std::make_shared<QV_ZPReadList_QVVC>();
    screen->msg = myRoomMessage("g3");
    screen->room = std::make_shared<QV_RoomData>();
    screen->init();
    pushAndSettle(screen);
    EXPECT_TRUE(screen->array.empty());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
    EXPECT_EQ(titleOf(*screen), text("ZP_ReadList"));
    EXPECT_TRUE(backToHome(*screen));
}

} // namespace
