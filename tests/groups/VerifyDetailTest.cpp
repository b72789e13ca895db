// The join-request screen: the grid's layout by the screen's width, names
// paired with ids only when both lists are as long (else the stored names),
// ids naming no user left out, a confirm that sends the ids shown and, once
// the server agreed, stores them as members (role 3) and the notice as
// confirmed in both columns, so that it reopens confirmed; a refusal leaves
// the request open.

#include "GroupMembersTestSupport.h"
#include "GroupsTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPVerifyDetail_QVVC.h"

#include <nlohmann/json.hpp>

namespace {

using Verify = QV_ZPVerifyDetail_QVVC;
using platform::Rect;

// The screen works on the fixture's shared room and store, so a test can follow a confirm from the
// sent request to the stored members and the stored notice.
class VerifyDetailTest : public GroupMembersTest {
protected:
    // A join request from Olga as the store files it: a notice in the
    // room's table.
    MsgRef storeNotice(const std::string& ids, const std::string& names, bool isInvite = false,
                       const std::string& id = "n916") {
        // The ids and names travel as two separate comma-joined texts, so nothing but position
        // ties a name to its id.
        const nlohmann::json request = {{"userIds", ids}, {"userNames", names}, {"roomJid", kRoomJid},
                                        {"reason", "they are friends"}, {"isInvite", isInvite}};
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeRoomJoinVerify;
        m->fromUserId = std::to_string(kOwner);
        m->fromUserName = "Olga";
        m->toUserId = kMe;
        m->objectId = request.dump(2);
        m->timeSend = clock->wallNow();
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert());
        // The row is read back and returned in place of the object just inserted, so the screen
        // works on what the store really kept.
        auto notice = storedRow(kRoomJid, id);
        EXPECT_TRUE(notice);
        return notice;
    }
    std::shared_ptr<Verify> open(const MsgRef& notice, const std::shared_ptr<Chat>& chat = nullptr) {
        auto screen = std::make_shared<Verify>();
        // The chat, the notice and the room are set before init(). The room is the fixture's own
        // object, so members added by the screen can be checked there.
        screen->chatVC = chat;
        screen->msg = notice;
        screen->room = room;
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // Names carry no link to their avatars, so each is found by position: a label with the same
    // left edge, starting 5 below the avatar. An avatar at 18, 10 of size 52 has its name at 18,
    // 67. If the layout changes this offset, the list comes back empty.
    std::vector<std::string> gridNames(const Verify& screen) {
        std::vector<std::string> names;
        for (const auto& avatar : screen.gridAvatars)
            for (const auto& v : avatar->superview()->subviews())
                if (auto label = std::dynamic_pointer_cast<platform::Label>(v);
                    label && label->frame().y() == avatar->frame().maxY() + 5 && label->frame().x() == avatar->frame().x())
                    names.push_back(label->text());
        return names;
    }
};

TEST(VerifyDetailGrid, ColumnsGapsAndRowsByTheScreensWidth) {
    struct Case {
        double width;
        std::size_t count;
        int columns;
        double gap;
        Rect last;
        double height;
    };
    // The expected cells follow from a 52 point avatar and rows 77 apart. Column c starts at gap +
    // c * (52 + gap), row r at 10 + 77 * r, and the height is 10 + 77 * rows. For width 375 and 11
    // people the last is in column 0 of row 2: x 19, y 164, height 241. Gaps are whole numbers
    // even for a width of 414.6.
    const std::vector<Case> cases = {
        {320, 1, 4, 18, {18, 10, 52, 52}, 87},
        {320, 4, 4, 18, {228, 10, 52, 52}, 87},
        {320, 5, 4, 18, {18, 87, 52, 52}, 164},
        {375, 5, 5, 19, {303, 10, 52, 52}, 87},
        {375, 11, 5, 19, {19, 164, 52, 52}, 241},
        {414, 6, 5, 25, {25, 87, 52, 52}, 164},
        {414.6, 5, 5, 25, {333, 10, 52, 52}, 87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.count));
        const auto grid = Verify::gridLayout(c.width, c.count);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.gap, c.gap);
        // Stops here on a wrong count, since back() on an empty list is undefined.
        ASSERT_EQ(grid.cells.size(), c.count);
        EXPECT_EQ(grid.cells.back(), c.last);
        EXPECT_EQ(grid.height, c.height);
    }
}

TEST_F(VerifyDetailTest, NamesPairWithIdsOnlyWhenTheCountsMatch) {
    // Only 20005 has a stored name. When the names cannot be paired, 20005 falls back to "Stored
    // Fay", while 20006, unknown to the store, shows its id.
    storeGroupFriend("20005", "Stored Fay");
    struct Case {
        const char* what;
        std::string ids;
        std::string names;
        std::vector<std::string> shownIds;
        std::vector<std::string> shownNames;
    };
    // "Fay,Jr,Gus" splits into three names for two ids, so none of them is used. In the last case
    // both lists split into three, so they pair, and only then do x1 and the empty id drop out
    // with their names. Dropping ids first would leave one id against three names and show "Stored
    // Fay".
    const std::vector<Case> cases = {
        {"paired", "20005,20006", "Fay,Gus", {"20005", "20006"}, {"Fay", "Gus"}},
        {"a name with a comma", "20005,20006", "Fay,Jr,Gus", {"20005", "20006"}, {"Stored Fay", "20006"}},
        {"no user", "20005,x1,", "Fay,X,", {"20005"}, {"Fay"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's title serves as the message id, so each notice is a row of its own.
        auto screen = open(storeNotice(c.ids, c.names, false, c.what));
        EXPECT_EQ(screen->userIds, c.shownIds);
        EXPECT_EQ(screen->userNames, c.shownNames);
        EXPECT_EQ(gridNames(*screen), c.shownNames);
        std::string count = localized("ZP_InviteFriendsJoinGroupChat");
        // The label holds the number of people shown, not of ids sent: 1 in the last case.
        count.replace(count.find("%d"), 2, std::to_string(c.shownIds.size()));
        ASSERT_EQ(screen->infoLabels.size(), 3u);
        EXPECT_EQ(screen->infoLabels[0]->text(), "Olga");
        EXPECT_EQ(screen->infoLabels[1]->text(), count);
        EXPECT_EQ(screen->infoLabels[2]->text(), "they are friends");
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(VerifyDetailTest, ConfirmingStoresTheMembersAndTheNoticeSoItReopensConfirmed) {
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1})"));
    auto chat = openGroupChat(teamRow());
    auto notice = storeNotice(std::to_string(kBob) + "," + std::to_string(kCy), "Bob,Cy");
    auto screen = open(notice, chat);
    driver->layout();
    driver->writeSnapshot("verify-open");
    const auto buttonColour = [&] {
        const PixelProbe probe(window->snapshot());
        const auto frame = screen->confirmBtn->frameInWindow();
        // Sampled 3 points in from the button's corner, to read its background and not its
        // caption.
        return probe.at(platform::Point(frame.x() + 3, frame.y() + 3));
    };
    EXPECT_TRUE(screen->confirmBtn->isEnabled());
    EXPECT_TRUE(PixelProbe::near(buttonColour(), QV_SkinManage::sharedInstance().themeColor()))
        << PixelProbe::describe(buttonColour());

    ASSERT_TRUE(driver->tap(screen->confirmBtn));
    // The button is disabled only once the server has agreed, so this marks the point from which
    // the stored results can be checked.
    ASSERT_TRUE(runUntil([&] { return !screen->confirmBtn->isEnabled(); }));
    const auto sent = http.requestsTo("/room/member/update");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("roomId"), kRoomId);
    // The ids go out as a JSON array of strings, in the order of the grid.
    EXPECT_EQ(nlohmann::json::parse(sent[0].formValue("text")),
              nlohmann::json::array({std::to_string(kBob), std::to_string(kCy)}));
    EXPECT_EQ(storedRole(kBob), 3);
    EXPECT_EQ(storedRole(kCy), 3);
    EXPECT_EQ(namesOf(room->members), (std::vector<std::string>{"Bob", "Cy"}));
    const auto stored = storedRow(kRoomJid, "n916");
    ASSERT_TRUE(stored);
    // The confirmed state is kept twice: the "1" in fileName and the wording in content, where the
    // confirmed text must have replaced the open one.
    EXPECT_EQ(stored->fileName().value_or(""), "1");
    EXPECT_NE(stored->content.value_or("").find(localized("ZP_VerifyConfirmed")), std::string::npos);
    EXPECT_EQ(stored->content.value_or("").find(localized("ZP_ToConfirm")), std::string::npos);
    settle();
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    driver->layout();
    driver->writeSnapshot("verify-confirmed");
    EXPECT_TRUE(PixelProbe::near(buttonColour(), platform::Color::lightGrayColor()))
        << PixelProbe::describe(buttonColour());

    // Reopened from the store: confirmed, and a tap sends nothing.
    navigation->popViewController(false);
    // Opened from the row read back from the store, so the confirmed state cannot come from the
    // first screen's memory.
    auto again = open(stored, chat);
    EXPECT_FALSE(again->confirmBtn->isEnabled());
    // Called directly, since a tap on a disabled button would prove nothing about the action. It
    // must refuse by itself, and the request count stays at 1.
    again->QV_confirmBtnAction();
    settle();
    EXPECT_EQ(http.requestsTo("/room/member/update").size(), 1u);
}

TEST_F(VerifyDetailTest, ARefusalLeavesTheRequestOpen) {
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    auto screen = open(storeNotice(std::to_string(kBob), "Bob", true));
    // Someone asking for himself: the only one in the grid.
    EXPECT_EQ(screen->userIds, std::vector<std::string>{std::to_string(kBob)});
    screen->QV_confirmBtnAction();
    // The request being sent says nothing about its answer, so settle() follows to let the refusal
    // arrive before checking that nothing changed.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/room/member/update").size() == 1; }));
    settle();
    EXPECT_TRUE(screen->confirmBtn->isEnabled());
    // No role is stored for Bob: the members are written after the server agrees, not before.
    EXPECT_EQ(storedRole(kBob), -1);
    EXPECT_TRUE(room->members.empty());
    EXPECT_NE(storedRow(kRoomJid, "n916")->fileName().value_or(""), "1");
}

} // namespace
