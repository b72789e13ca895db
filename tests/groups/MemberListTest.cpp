// The group member list: a complete stored table opens without a request,
// a missing member makes one fetch whose complete reply refreshes roles and
// drops who left; managers first under their title and the index without
// it; the hidden member list; search by the names as the user sees them;
// who may open whom; the mute durations as sent; the owner's rename; and
// the picture.

#include "GroupMembersTestSupport.h"

#include "Label.h"
#include "PresentationList.h"
#include "QV_ContentModification_QVView.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextField.h"
#include "UIFactory.h"

#include <nlohmann/json.hpp>

namespace {

using List = QV_ZPRoomMemberList_QVVC;


// Keeps the renames in the order they are reported. The removal callbacks do nothing, as the tests
// here look only at renames.
class Renames : public QV_ZPRoomMemberList_QVVCDelegate {
public:
    void roomMemberListDelMember(QV_ZPRoomMemberList_QVVC&, const std::shared_ptr<memberData>&) override {}
    void roomMemberListDelMembers(QV_ZPRoomMemberList_QVVC&, const std::vector<std::string>&) override {}
    void roomMemberListAddNotesVC(QV_ZPRoomMemberList_QVVC&, const QV_ZPRoomMemberRename& rename) override {
        heard.push_back(rename);
    }
    std::vector<QV_ZPRoomMemberRename> heard;
};

class MemberListTest : public GroupMembersTest {
protected:
    // Me the owner, Bob an administrator, Cy, Dee (陈) and Eve members.
    std::vector<Person> people() const {
        // Role 1 is the owner, 2 an administrator and 3 an ordinary member. Eve's 5 is the
        // monitor, who is listed among the members but cannot be muted.
        return {{kMeId, "Me", 1}, {kBob, "Bob", 2}, {kCy, "cy", 3}, {kDee, "陈德", 3}, {kEve, "Eve", 5}};
    }
    // Room, type and delegate are set before init(), and the list is returned only once its
    // sections can be read.
    std::shared_ptr<List> open(uint64_t type = List::kTypeBrowse, std::shared_ptr<Renames> renames = {}) {
        auto list = std::make_shared<List>();
        list->room = room;
        list->type = type;
        if (renames) list->delegate = renames;
        list->setTitle(localized("ZP_GroupMembers"));
        list->init();
        navigation->pushViewController(list, false);
        // Grouping finishes some time after it is started. Requiring at least one start matters,
        // because before the first one both counters are 0 and would already look equal.
        EXPECT_TRUE(runUntil([&] { return list->groupingsStarted() > 0 && list->groupingsShown() == list->groupingsStarted(); }));
        settle();
        return list;
    }
    static platform::IndexPath pathOf(const List& list, int64_t id) {
        for (size_t s = 0; s < list.letterResultArr.size(); ++s)
            for (size_t r = 0; r < list.letterResultArr[s].size(); ++r)
                if (list.letterResultArr[s][r]->userId == id) return {static_cast<int>(s), static_cast<int>(r)};
        // Stands for a member who is not listed. tap() passes the path on unchecked, so tests may
        // only tap ids that the list shows.
        return {-1, -1};
    }
    void tap(List& list, int64_t id) {
        list.didSelectRow(*list.tableView, pathOf(list, id));
        settle();
        // Lets the list's guard against quick repeated taps run out, so that a test can tap again
        // at once.
        advance(List::kTapGuardSeconds);
    }
};

TEST_F(MemberListTest, ACompleteTableOpensWithoutARequest) {
    giveRoom(people(), kMeId);
    auto list = open();
    EXPECT_TRUE(http.requestsTo("/room/member/getMemberListByPage").empty());
    ASSERT_FALSE(list->indexArray.empty());
    EXPECT_EQ(list->indexArray.front(), localized("ZPGroup_Managers"));
    // Within the managers' section the owner stands before the administrator.
    EXPECT_EQ(namesOf(list->letterResultArr[0]), (std::vector<std::string>{"Me", "Bob"}));
    // Eve, though the monitor, is filed under her letter and not with the managers. 陈德 is filed by
    // its Latin reading, "Chen De", so it shares C with "cy" and comes before it.
    EXPECT_EQ(list->indexArray, (std::vector<std::string>{localized("ZPGroup_Managers"), "C", "E"}));
    EXPECT_EQ(namesOf(list->letterResultArr[1]), (std::vector<std::string>{"陈德", "cy"}));
    // The index leaves out only the managers' title.
    EXPECT_EQ(list->tableView->sectionIndexTitles(), (std::vector<std::string>{"C", "E"}));
    // C is entry 0 of the index but section 1 of the table, because the managers' section has no
    // index entry; the answer has to be shifted by one.
    EXPECT_EQ(list->sectionForSectionIndexTitle(*list->tableView, "C", 0), 1);
}

TEST_F(MemberListTest, WithoutManagersTheIndexKeepsEveryLetter) {
    giveRoom({{kCy, "cy", 3}, {kEve, "Eve", 3}}, 1);
    auto list = open();
    EXPECT_EQ(list->indexArray, (std::vector<std::string>{"C", "E"}));
    EXPECT_EQ(list->tableView->sectionIndexTitles(), (std::vector<std::string>{"C", "E"}));
    // With no managers' section, index and table agree and nothing is shifted: E is entry 1 and
    // section 1.
    EXPECT_EQ(list->sectionForSectionIndexTitle(*list->tableView, "E", 1), 1);
}

TEST_F(MemberListTest, AMissingMemberMakesOneFetchThatRefreshesAndDrops) {
    giveRoom(people(), kMeId);
    // Bob left the table's knowledge; the room holds one member more.
    auto extra = member({kCy + 100, "Fay", 3});
    // Fay goes into the room but not into the stored table, and this difference is what makes the
    // list fetch.
    room->members.push_back(extra);
    // On the server: Cy was made an administrator, Eve has left, Fay is new.
    serveMembers({{kMeId, "Me", 1}, {kBob, "Bob", 2}, {kCy, "cy", 2}, {kDee, "陈德", 3}, {kCy + 100, "Fay", 3}});
    // Changes the room's copy only; the stored role has to become 2 through the reply.
    room->getMember(std::to_string(kCy))->role = 2;
    auto list = open();
    // Fay's row appearing in the store is the sign that the reply has been worked in; roles and
    // removals are checked only after that.
    ASSERT_TRUE(runUntil([&] { return storedRole(kCy + 100) == 3; }));
    settle();
    const auto asked = http.requestsTo("/room/member/getMemberListByPage");
    ASSERT_EQ(asked.size(), 1u);
    // Together with the page size below, this asks for the table from its start in one page. A
    // complete reply is what allows a member missing from it to be dropped.
    EXPECT_EQ(asked[0].formValue("joinTime"), "0");
    EXPECT_EQ(asked[0].formValue("pageSize"), "20000");
    EXPECT_EQ(storedRole(kCy), 2);
    // storedRole() gives -1 when there is no row: Eve was missing from the reply and has been
    // removed.
    EXPECT_EQ(storedRole(kEve), -1);
    // Cy has moved from the letter C to the managers, behind the administrator who was there
    // before.
    EXPECT_EQ(namesOf(list->letterResultArr[0]), (std::vector<std::string>{"Me", "Bob", "cy"}));
}

TEST_F(MemberListTest, HiddenMembersLeaveManagersAndMe) {
    giveRoom({{kBob, "Bob", 1}, {kCy, "cy", 2}, {kMeId, "Me", 3}, {kDee, "陈德", 3}}, kBob);
    room->showMember = false;
    // The server knows the same four people, so a fetch would change nothing in what is expected.
    serveMembers({{kBob, "Bob", 1}, {kCy, "cy", 2}, {kMeId, "Me", 3}, {kDee, "陈德", 3}});
    auto list = open();
    EXPECT_EQ(list->indexArray, (std::vector<std::string>{localized("ZPGroup_Managers"), "M"}));
    EXPECT_EQ(namesOf(list->letterResultArr[1]), std::vector<std::string>{"Me"});
}

TEST_F(MemberListTest, SearchIgnoresCaseAndFindsAnywhere) {
    giveRoom(people(), kMeId);
    auto list = open();
    list->seekTextField->setText("CY");
    list->textFieldDidChange(*list->seekTextField);
    EXPECT_EQ(namesOf(list->searchArray), std::vector<std::string>{"cy"});
    // Results form one section without index letters, whatever sections their members came from.
    EXPECT_EQ(list->tableView->numberOfSections(), 1);
    EXPECT_TRUE(list->tableView->sectionIndexTitles().empty());
    // The "v" sits in the middle of "Eve" and in no other name, so this finds a match that is not
    // at the start.
    list->seekTextField->setText("v");
    list->textFieldDidChange(*list->seekTextField);
    EXPECT_EQ(namesOf(list->searchArray), std::vector<std::string>{"Eve"});
}

TEST_F(MemberListTest, SearchFindsTheNameAsTheUserSeesIt) {
    giveRoom(people(), kMeId);
    // Friend remarks for Cy and Dee; the owner's own remark for Dee, an
    // empty one for Eve.
    for (const auto& [id, remark] : std::vector<std::pair<int64_t, std::string>>{{kCy, "Cyrus"}, {kDee, "Dolly"}}) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = std::to_string(id);
        row->userNickname = "friend";
        // Status 2 makes the row a friend's, whose remark can then stand in for the nickname.
        row->status = 2;
        row->remarkName = remark;
        ASSERT_TRUE(row->insert());
    }
    // The owner's remarks are written to the stored member rows before the list opens and reads
    // them.
    for (const auto& [p, remark] : std::vector<std::pair<Person, std::string>>{{{kDee, "陈德", 3}, "Dora"},
                                                                               {{kEve, "Eve", 5}, ""}}) {
        auto stored = member(p);
        stored->lordRemarkName = remark;
        ASSERT_TRUE(stored->update());
    }
    auto list = open();
    struct Case {
        int64_t owner;
        std::string text;
        std::vector<std::string> found; // nicknames
    };
    // A search sees only the name on show. "RUS" is inside "Cyrus", which anyone with that friend
    // remark sees. For the owner Dee is "Dora", so "dolly" and even her nickname "陈" find nothing;
    // with Bob as the owner she is "Dolly" to me. Eve's empty remark leaves her nickname
    // searchable.
    const std::vector<Case> cases = {
        {kMeId, "RUS", {"cy"}},  {kBob, "RUS", {"cy"}},  {kMeId, "dora", {"陈德"}}, {kBob, "dora", {}},
        {kMeId, "dolly", {}},    {kBob, "dolly", {"陈德"}}, {kMeId, "陈", {}},        {kMeId, "eve", {"Eve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.owner == kMeId ? " as the owner" : " as a member"));
        // The owner changes while the list stays open, so each search has to work out the names
        // afresh instead of reusing those from the opening.
        room->userId = c.owner;
        list->seekTextField->setText(c.text);
        list->textFieldDidChange(*list->seekTextField);
        EXPECT_EQ(namesOf(list->searchArray), c.found);
    }
}

TEST_F(MemberListTest, WhoMayOpenWhom) {
    // I am an ordinary member; the room keeps profiles to its managers.
    giveRoom({{kBob, "Bob", 1}, {kMeId, "Me", 3}, {kCy, "cy", 3}}, kBob);
    // With this off an ordinary member cannot open another ordinary member: the tap on Cy leaves
    // the list on top, while the one on Bob, the owner, goes through.
    room->allowSendCard = false;
    // Set on the room's entry for Bob and expected again on the profile, which shows that the list
    // hands the member's own setting on.
    room->getMember(std::to_string(kBob))->isAddFirend = 1;
    auto list = open();
    tap(*list, kCy);
    EXPECT_EQ(navigation->topViewController(), list);
    tap(*list, kBob);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, std::to_string(kBob));
    EXPECT_EQ(profile->qv_fromAddType, 3);
    EXPECT_EQ(profile->isAddFriend, 1);
}

TEST_F(MemberListTest, MuteDurationsAsSent) {
    giveRoom(people(), kMeId);
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1})"));
    auto list = open(List::kTypeMute);
    struct Case {
        int index;
        int64_t seconds; // -1: lifted
    };
    // Row 0 lifts the mute by sending 0. The others send the present time plus the duration, from
    // ten minutes (600) to 15 days (1296000). Row 1 spans over 46 years; added to a present-day
    // clock it passes the 32-bit signed range, hence int64_t.
    const std::vector<Case> cases = {{0, -1},     {1, 1471228928}, {2, 600},    {3, 3600},
                                     {4, 86400},  {5, 259200},     {6, 604800}, {7, 1296000}};
    for (const auto& c : cases) {
        // Forgets the previous case's request, so that front() below is the one sent by this case.
        http.clearRequests();
        tap(*list, kCy);
        // The tap has to fix the member first, as the sheet's answer carries only the index of the
        // choice.
        ASSERT_EQ(list->currentMember->userId, kCy);
        auto sheet = QV_ZPActionSheet_QVVC::initWithImages({}, {});
        // Read right beside the choice, because the end of the mute is compared to the second.
        const int64_t now = static_cast<int64_t>(platform::wallNow());
        list->actionSheet(*sheet, c.index);
        const int64_t expected = c.seconds < 0 ? 0 : now + c.seconds;
        // Each case starts from another value, so the wait sees this reply.
        room->getMember(std::to_string(kCy))->talkTime = 1;
        // Waits for the request and also for the room's entry to take the new end time, so both
        // sending and applying are covered.
        ASSERT_TRUE(runUntil([&] {
            return !http.requestsTo("/room/member/update").empty() && static_cast<int64_t>(room->getMember(std::to_string(kCy))->talkTime) == expected;
        })) << c.index;
        const auto sent = http.requestsTo("/room/member/update").front();
        EXPECT_EQ(sent.formValue("userId"), std::to_string(kCy));
        EXPECT_EQ(sent.formValue("talkTime"), std::to_string(c.seconds < 0 ? 0 : now + c.seconds)) << c.index;
        // Closes what the tap presented, so that the next case taps the list itself.
        list->dismissViewController(false);
        settle();
    }
    // Managers and the monitor are refused with their toasts; nothing is sent.
    http.clearRequests();
    for (const auto& [id, key] : {std::pair<int64_t, std::string>{kBob, "ZP_Can'tBanManager"},
                                  std::pair<int64_t, std::string>{kEve, "ZPGroup_CannotMuteMonitor"}}) {
        toasts.clear();
        tap(*list, id);
        EXPECT_EQ(toasts, std::vector<std::string>{localized(key)}) << key;
    }
    // Both refusals happen before anything is sent; the requests were cleared just above for this
    // check.
    EXPECT_TRUE(http.requestsTo("/room/member/update").empty());
}

TEST_F(MemberListTest, TheOwnersRenameWritesHisRemarkOrHisOwnNickname) {
    giveRoom(people(), kMeId);
    auto renames = std::make_shared<Renames>();
    auto list = open(List::kTypeRename, renames);
    tap(*list, kCy);
    ASSERT_TRUE(list->renameView);
    EXPECT_EQ(list->renameView->qv_cTextField ? list->renameView->qv_cTextField->placeholder() : "", "cy");
    // Applies the name directly instead of typing it into the view; the member given after the
    // colon is used when the tap left none.
    list->applyRename(list->currentMember ? list->currentMember : member({kCy, "cy", 3}), "Cy the Great");
    auto stored = [](int64_t id) {
        // A failed fetch reads as an empty list. value_or() returns the list by value, so it lives
        // as long as the loop; looping over a reference into the temporary result would not be
        // valid.
        for (const auto& m : memberData::fetchAllMembers(kRoomId).value_or(memberData::MemberList{}))
            if (m->userId == id) return m;
        return std::shared_ptr<memberData>();
    };
    EXPECT_EQ(stored(kCy)->lordRemarkName.value_or(""), "Cy the Great");
    // The owner's name for Cy is kept beside the nickname and does not replace it.
    EXPECT_EQ(stored(kCy)->userNickName.value_or(""), "cy");
    list->applyRename(member({kMeId, "Me", 1}), "Boss");
    // For the owner himself it is the other way round: the nickname is rewritten and no remark is
    // stored.
    EXPECT_EQ(stored(kMeId)->userNickName.value_or(""), "Boss");
    EXPECT_EQ(stored(kMeId)->lordRemarkName.value_or(""), "");
    // The delegate hears of both kinds of rename, once each and in order.
    ASSERT_EQ(renames->heard.size(), 2u);
    EXPECT_EQ(renames->heard[0].userId, std::to_string(kCy));
    EXPECT_EQ(renames->heard[0].value, "Cy the Great");
}

TEST_F(MemberListTest, ThePicture) {
    giveRoom(people(), kMeId);
    // Mute and online state are set before the list opens, so that its first drawing already shows
    // them.
    room->getMember(std::to_string(kCy))->talkTime = platform::wallNow() + 600;
    room->getMember(std::to_string(kBob))->onLineState = 1;
    auto list = open();
    window->layoutIfNeeded();
    EXPECT_FALSE(driver->writeSnapshot("member-list").empty());
    const PixelProbe probe(window->snapshot());
    // The managers' title in the section colour under the search bar.
    const platform::Rect header = list->tableView->convertRectTo(list->tableView->rectForHeaderInSection(0), window.get());
    // The first header must start below the navigation header and the search bar; the 1 allows for
    // rounding.
    EXPECT_GE(header.y(), list->qv_heightHeader + List::kSearchBarHeight - 1);
    // Looks at a strip 60 wide where the title starts. Smoothed letters rarely have the exact
    // colour, so near matches count and five are enough.
    EXPECT_GT(probe.count(platform::Rect(header.x() + 16, header.y() + 4, 60, header.height() - 8),
                          [](platform::Color c) { return PixelProbe::near(c, List::sectionTitleColor(), 0.15); }),
              4);
    // Bob's row: "online" in blue and the administrator's label.
    auto bob = std::dynamic_pointer_cast<QV_ZPRoomMemberList_QVCell>(list->tableView->cellForRowAtIndexPath(pathOf(*list, kBob)));
    // No cell means that Bob's row is not on screen, and everything below reads from it.
    ASSERT_TRUE(bob);
    const platform::Rect state = driver->frameInWindow(*bob->stateLabe);
    EXPECT_GT(probe.count(state, [](platform::Color c) { return PixelProbe::near(c, QV_ZPRoomMemberList_QVCell::onlineColor(), 0.2); }), 4);
    EXPECT_GT(probe.count(driver->frameInWindow(*bob->roleLabel),
                          [](platform::Color c) { return PixelProbe::near(c, QV_ZPRoomMemberList_QVCell::roleColor(), 0.2); }),
              4);
    // Cy's row: the red mute mark.
    auto cy = std::dynamic_pointer_cast<QV_ZPRoomMemberList_QVCell>(list->tableView->cellForRowAtIndexPath(pathOf(*list, kCy)));
    ASSERT_TRUE(cy);
    // The mark is a filled picture rather than thin letters, so more matching pixels are asked for
    // than from the texts above.
    EXPECT_GT(probe.count(driver->frameInWindow(*cy->jinyanyinshenImageV),
                          [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.2); }),
              20);
}

} // namespace
