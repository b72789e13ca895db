// The group read list in its least form: it opens with its title and one
// row per stored read receipt of the message it was given (the reader's
// name, else the room member's names, and the reading time), and closes
// by its back button.

#include "QV_ZPChatSideScreensTestSupport.h"

#include "QV_RoomData.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPReadList_QVVC.h"
#include "TimeUtil.h"
#include "memberData.h"

namespace {

constexpr const char* kReadListRoom = "5f3c2a@muc.localhost";

class QV_ZPReadList_QVVCTest : public QV_ZPChatSideScreensTest {
protected:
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
        if (!name.empty()) r->fromUserName = name;
        r->toUserId = kReadListRoom;
        r->isGroup = true;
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
    room->members = {member(20002, "Bo", "Boss Bo"), member(20003, "Cy", std::nullopt), member(20001, "A", "Anna")};

    auto screen = std::make_shared<QV_ZPReadList_QVVC>();
    screen->msg = message;
    screen->room = room;
    screen->init();
    pushAndSettle(screen);
    ASSERT_EQ(top<QV_ZPReadList_QVVC>(), screen);
    EXPECT_EQ(titleOf(*screen), text("ZP_ReadList"));

    std::vector<std::string> names;
    for (const auto& label : screen->nameLabels) names.push_back(label->text());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Boss Bo", "Cy", ""}));
    ASSERT_EQ(screen->timeLabels.size(), 4u);
    EXPECT_EQ(screen->timeLabels[0]->text(),
              text("ZP_ReadingTime") + "\xEF\xBC\x9A" + TimeUtil::formatDate(t0 + 60, "MM-dd HH:mm"));
    // Month, day and a 24-hour time, no year.
    EXPECT_EQ(TimeUtil::formatDate(t0 + 60, "MM-dd HH:mm").size(), 11u);
    EXPECT_DOUBLE_EQ(screen->nameLabels[1]->frame().y() - screen->nameLabels[0]->frame().y(),
                     QV_ZPReadList_QVVC::kRowHeight);

    EXPECT_TRUE(backToHome(*screen));
}

TEST_F(QV_ZPReadList_QVVCTest, AMessageNobodyReadGivesAnEmptyList) {
    auto screen = std::make_shared<QV_ZPReadList_QVVC>();
    screen->msg = myRoomMessage("g3");
    screen->room = std::make_shared<QV_RoomData>();
    screen->init();
    pushAndSettle(screen);
    EXPECT_TRUE(screen->array.empty());
    EXPECT_TRUE(screen->nameLabels.empty());
    EXPECT_EQ(titleOf(*screen), text("ZP_ReadList"));
    EXPECT_TRUE(backToHome(*screen));
}

} // namespace
