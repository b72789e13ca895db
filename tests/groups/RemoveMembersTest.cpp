// Removing members: who gets a box (the owner anyone but himself, an
// administrator only ordinary members; the role as the member table holds
// it at opening), the refusals, the ids in ticking order, a partial answer
// applied and an answer that names nobody, ticks through a search.

#include "GroupMembersTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_DeleteRoomMembers_ViewController.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "Screen.h"
#include "TextField.h"

#include <nlohmann/json.hpp>

namespace {

using Removal = QV_DeleteRoomMembers_ViewController;


// Keeps each delegate call as its own list of ids, so a test can wait for `heard` to fill and then
// compare both the members reported and their order.
class Told : public DeleteRoomMembersDelegate {
public:
    void deleteRoomMembers(Removal&, const std::vector<std::string>& members) override { heard.push_back(members); }
    std::vector<std::vector<std::string>> heard;
};

// The fixture opens the removal screen on a prepared room, ticks members by row or by box and
// scripts the server's answer. Tests then compare the places a removal must reach: the delegate,
// the member table, the room object and the rows on screen. A regrouping follows a removal, so
// paths and boxes are looked up again by user id each time.
class RemoveMembersTest : public GroupMembersTest {
protected:
    std::shared_ptr<Removal> open(std::shared_ptr<Told> told = {}) {
        auto screen = std::make_shared<Removal>();
        // The room and the delegate are set before init(), so the screen has them from its first
        // grouping on.
        screen->room = room;
        if (told) screen->delegate = told;
        screen->init();
        navigation->pushViewController(screen, false);
        // Requiring a started grouping keeps the wait from ending at once while both counters are
        // still equal.
        EXPECT_TRUE(runUntil([&] { return screen->groupingsStarted() > 0 && screen->groupingsShown() == screen->groupingsStarted(); }));
        settle();
        return screen;
    }
    // Looks only in the grouped list. During a search the rows are in memberSearchArray under
    // section 0, and the test must build the path itself.
    static platform::IndexPath pathOf(const Removal& screen, int64_t id) {
        for (size_t s = 0; s < screen.letterResultArr.size(); ++s)
            for (size_t r = 0; r < screen.letterResultArr[s].size(); ++r)
                if (screen.letterResultArr[s][r]->userId == id) return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    static std::shared_ptr<QCheckBox> boxOf(Removal& screen, const platform::IndexPath& path) {
        // The cell is asked of the screen directly, so the row need not be scrolled into view. A
        // null result means the row has no box, which is what the role tests check.
        auto cell = screen.cellForRow(*screen.tableView, path);
        for (const auto& view : cell->contentView()->subviews())
            if (auto box = std::dynamic_pointer_cast<QCheckBox>(view)) return box;
        return nullptr;
    }
    static std::shared_ptr<QCheckBox> boxOf(Removal& screen, int64_t id) { return boxOf(screen, pathOf(screen, id)); }
    // A tap on the row through the window, a moment after the last one.
    void tap(Removal& screen, int64_t id) {
        auto cell = screen.tableView->cellForRowAtIndexPath(pathOf(screen, id));
        ASSERT_TRUE(cell);
        // This goes through the window's hit testing, so it also fails when something covers the
        // row, unlike a direct call to the selection handler.
        ASSERT_TRUE(driver->tap(*cell)) << "the row of " << id << " takes no tap";
        advance(0.3);
        settle();
    }
    std::vector<Person> people(int myRole) const {
        // Role 1 is the owner, 2 an administrator and 3 an ordinary member. With myRole 1 the list
        // holds two owners, so a test that needs just one lowers Olga.
        return {{kOwner, "Olga", 1}, {kBob, "Bob", 2}, {kMeId, "Me", myRole}, {kCy, "Cy", 3}, {kDee, "Dee", 3}, {kEve, "Eve", 3}};
    }
    void answerRemoval(const nlohmann::json& body) {
        // The answer has to be in place before confirmMethod() sends the request.
        http.reply("POST", "/room/members/delete", TestReply::json(body.dump()));
    }
};

TEST_F(RemoveMembersTest, WhoGetsABox) {
    struct Case {
        const char* what;
        int myRole;
        std::vector<int64_t> boxed;
        std::vector<int64_t> unboxed;
    };
    const std::vector<Case> cases = {
        {"administrator", 2, {kCy, kDee, kEve}, {kOwner, kBob, kMeId}},
        {"owner", 1, {kBob, kCy, kDee, kEve}, {kMeId}},
        {"member", 3, {}, {kOwner, kBob, kMeId, kCy}},
    };
    for (const auto& c : cases) {
        auto list = people(c.myRole);
        if (c.myRole == 1) list[0].role = 3;
        giveRoom(list, c.myRole == 1 ? kMeId : kOwner);
        auto screen = open();
        for (int64_t id : c.boxed) EXPECT_TRUE(boxOf(*screen, id)) << c.what << " " << id;
        for (int64_t id : c.unboxed) EXPECT_FALSE(boxOf(*screen, id)) << c.what << " " << id;
        navigation->popViewController(false);
        // The stored members are removed so that the next case, which gives the same ids other
        // roles, does not meet old rows.
        for (const auto& p : list) member(p)->remove();
    }
}

TEST_F(RemoveMembersTest, TheRoleComesFromTheTableAtOpening) {
    giveRoom(people(2), kOwner);
    // The room record still has me as an ordinary member.
    room->getMember(std::to_string(kMeId))->role = 3;
    auto screen = open();
    // The table says 2 and the room record says 3; the 2 shows which one the screen read.
    EXPECT_EQ(screen->roleMark, 2);
    EXPECT_TRUE(boxOf(*screen, kCy));
}

TEST_F(RemoveMembersTest, RefusalsAndAnEmptyConfirm) {
    giveRoom(people(1), kMeId);
    room->getMember(std::to_string(kOwner))->role = 3; // Olga is an ordinary member here
    // Olga is lowered in the table as well as in the room object, so the two agree.
    member({kOwner, "Olga", 3})->update();
    auto screen = open();
    // The owner can tick an administrator's box, not by the row.
    tap(*screen, kBob);
    // Tapping an administrator's row is refused with a toast and ticks nothing, while his box
    // below still accepts the tick.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_Can'tDeleteManager")});
    EXPECT_TRUE(screen->userIds.empty());
    boxOf(*screen, kBob)->checkboxBtnChecked();
    EXPECT_EQ(screen->userIds, std::vector<std::string>{std::to_string(kBob)});
    // Unticking in code must also reach the screen: the id leaves userIds, not just the mark on
    // the box.
    boxOf(*screen, kBob)->setChecked(false);
    EXPECT_TRUE(screen->userIds.empty());
    toasts.clear();
    screen->confirmMethod();
    // Settling gives a request time to go out, so finding none below means something.
    settle();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPGroup_PickMembersToRemove")});
    EXPECT_TRUE(http.requestsTo("/room/members/delete").empty());
}

TEST_F(RemoveMembersTest, TheHeadersConfirmShowsItsWholeTitle) {
    giveRoom(people(1), kMeId);
    auto screen = open();
    // Sized for two Chinese characters; "Confirm" widens it to the left.
    const auto frame = screen->confirmButton->frame();
    // The title needs its own width plus at least 16 points, whatever the language.
    EXPECT_GE(frame.width(), screen->confirmButton->titleLabel()->intrinsicContentSize().width + 16);
    // The right edge stays 10 points from the screen's edge, so a longer title can only grow to
    // the left.
    EXPECT_EQ(frame.maxX(), platform::Screen::width() - 10);
}

TEST_F(RemoveMembersTest, APartialAnswerIsApplied) {
    giveRoom(people(2), kOwner);
    auto told = std::make_shared<Told>();
    auto screen = open(told);
    // Ticked in this order, by rows and by boxes.
    tap(*screen, kEve);
    boxOf(*screen, kCy)->checkboxBtnChecked();
    tap(*screen, kDee);
    // Eve, Cy and Dee have the ids 20004, 20002 and 20003: the order is that of the ticks, neither
    // numeric nor alphabetical, and the request below keeps it.
    EXPECT_EQ(screen->userIds, (std::vector<std::string>{"20004", "20002", "20003"}));
    // The answer leaves out Cy, who was asked for, and names 99, who was not.
    answerRemoval({{"resultCode", 1}, {"resultMsg", "done"}, {"data", {{"delSucceedUserId", "20004,20003,99"}}}});
    screen->confirmMethod();
    ASSERT_TRUE(runUntil([&] { return !told->heard.empty(); }));
    settle();
    const auto sent = http.requestsTo("/room/members/delete");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("userId"), "20004,20002,20003");
    // Only ids both asked for and confirmed are reported, so 99 is dropped. Their order is neither
    // that of the ticks nor that of the answer.
    EXPECT_EQ(told->heard[0], (std::vector<std::string>{"20003", "20004"}));
    // storedRole gives -1 when the table has no row for the member; Cy, whom the server did not
    // confirm, keeps his 3.
    EXPECT_EQ(storedRole(kEve), -1);
    EXPECT_EQ(storedRole(kDee), -1);
    EXPECT_EQ(storedRole(kCy), 3);
    EXPECT_FALSE(room->getMember("20004"));
    EXPECT_TRUE(room->getMember("20002"));
    // All ticks are dropped after the answer, Cy's too, though he was not removed. His box is
    // checked again below, once the list has regrouped.
    EXPECT_TRUE(screen->userIds.empty());
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "done"), toasts.end());
    ASSERT_TRUE(runUntil([&] { return screen->groupingsShown() == screen->groupingsStarted(); }));
    settle();
    EXPECT_EQ(pathOf(*screen, kEve).section, -1);
    ASSERT_TRUE(boxOf(*screen, kCy));
    EXPECT_FALSE(boxOf(*screen, kCy)->checked());
}

TEST_F(RemoveMembersTest, AnAnswerThatNamesNobodyRemovedAllItWasAsked) {
    giveRoom(people(2), kOwner);
    auto told = std::make_shared<Told>();
    auto screen = open(told);
    tap(*screen, kCy);
    // With no "data" in a successful answer the screen takes all the requested ids as removed,
    // here just Cy.
    answerRemoval({{"resultCode", 1}});
    screen->confirmMethod();
    ASSERT_TRUE(runUntil([&] { return !told->heard.empty(); }));
    EXPECT_EQ(told->heard[0], std::vector<std::string>{"20002"});
    EXPECT_EQ(storedRole(kCy), -1);
}

TEST_F(RemoveMembersTest, TicksThroughASearch) {
    giveRoom(people(2), kOwner);
    auto told = std::make_shared<Told>();
    auto screen = open(told);
    screen->seekTextField->setText("e");
    screen->textFieldDidChange(*screen->seekTextField);
    // "Me", "Dee" and "Eve" hold an e.
    ASSERT_EQ(namesOf(screen->memberSearchArray), (std::vector<std::string>{"Me", "Dee", "Eve"}));
    int64_t deeRow = -1;
    for (size_t i = 0; i < screen->memberSearchArray.size(); ++i)
        if (screen->memberSearchArray[i]->userId == kDee) deeRow = static_cast<int64_t>(i);
    // Stops here if Dee is not in the results, before -1 is used as a row.
    ASSERT_GE(deeRow, 0);
    boxOf(*screen, {0, static_cast<int>(deeRow)})->checkboxBtnChecked();
    EXPECT_EQ(screen->userIds, std::vector<std::string>{"20003"});
    answerRemoval({{"resultCode", 1}, {"data", {{"delSucceedUserId", "20003"}}}});
    screen->confirmMethod();
    ASSERT_TRUE(runUntil([&] { return !told->heard.empty(); }));
    // The search text is still "e", and Dee must leave the results shown without a new search
    // being typed.
    for (const auto& m : screen->memberSearchArray) EXPECT_NE(m->userId, kDee);
    // A tick in the results stays after the search is cleared.
    screen->seekTextField->setText("v");
    screen->textFieldDidChange(*screen->seekTextField);
    // "v" matches only Eve, which makes the fixed path {0, 0} below hers.
    ASSERT_EQ(screen->memberSearchArray.size(), 1u);
    boxOf(*screen, {0, 0})->checkboxBtnChecked();
    screen->seekTextField->setText("");
    screen->textFieldDidChange(*screen->seekTextField);
    ASSERT_TRUE(runUntil([&] { return screen->groupingsShown() == screen->groupingsStarted(); }));
    settle();
    // Only Eve's id is left: Dee's went with the first confirm. The grouped list builds its boxes
    // from userIds, so the tick made in the results shows there too.
    EXPECT_EQ(screen->userIds, std::vector<std::string>{"20004"});
    EXPECT_TRUE(boxOf(*screen, kEve)->checked());
}

} // namespace

namespace {

// The removed member leaves the live room: the chat server kicks him.
class RemoveMembersOnlineTest : public RemoveMembersTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        // The base options are applied first; the line below only adds to them.
        RemoveMembersTest::configureServer(options);
        // Prosody can keep a new room locked until its owner has configured it, which would turn
        // Ann away. Turning this off lets her enter right after it is made.
        options.extraConfig.push_back("muc_room_locking = false");
    }
};

TEST_F(RemoveMembersOnlineTest, TheRemovedOccupantIsKicked) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    // I open the room (its owner), then Ann enters it.
    auto chatRoom = session().roomPool().joinRoom(kRoomJid, "Team", false);
    ASSERT_TRUE(chatRoom);
    ASSERT_TRUE(runUntil([&] { return chatRoom->isConnected; })) << prosody().logText();
    auto ann = connectPeer(kFriend, "phone");
    // An occupant's address is room@domain/nickname; here the nickname is Ann's user id, by which
    // she can be matched to the member being removed.
    const std::string annInRoom = std::string(kRoomJid) + "@" + prosody().mucDomain() + "/" + kFriend;
    auto presence = platform::XmlElement::presence({}, annInRoom);
    // The muc child marks the presence as a join, and a history of zero stanzas keeps old messages
    // out.
    presence.addChild("x", platform::xmppns::kMuc).addChild("history").setAttribute("maxstanzas", "0");
    ann->send(presence);
    // The server echoes Ann's own presence once she is inside; a presence with no type means
    // available. Without this wait the removal could come before her entry.
    ASSERT_TRUE(ann->waitFor([&] {
        for (const auto& p : ann->presences)
            if (p.from() == annInRoom && p.type().empty()) return true;
        return false;
    }));
    giveRoom({{kMeId, "Me", 1}, {std::stoll(kFriend), "Ann", 3}, {kCy, "Cy", 3}}, kMeId);
    auto screen = std::make_shared<Removal>();
    screen->room = room;
    // The live room is handed over beside the stored one; the kick has to go through it.
    screen->chatRoom = chatRoom;
    screen->init();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(runUntil([&] { return screen->groupingsShown() > 0 && screen->groupingsShown() == screen->groupingsStarted(); }));
    settle();
    boxOf(*screen, std::stoll(kFriend))->checkboxBtnChecked();
    boxOf(*screen, kCy)->checkboxBtnChecked();
    // The server removed only Ann.
    answerRemoval({{"resultCode", 1}, {"data", {{"delSucceedUserId", kFriend}}}});
    // Only presences that arrive after this count are examined, so an earlier one cannot pass for
    // the kick.
    const std::size_t before = ann->presences.size();
    screen->confirmMethod();
    // A kicked occupant gets an "unavailable" presence from her own room address. Cy was ticked
    // too, but the answer names only Ann, so his stored role stays.
    EXPECT_TRUE(ann->waitFor([&] {
        for (std::size_t i = before; i < ann->presences.size(); ++i)
            if (ann->presences[i].from() == annInRoom && ann->presences[i].type() == "unavailable") return true;
        return false;
    })) << prosody().logText();
    EXPECT_EQ(storedRole(std::stoll(kFriend)), -1);
    EXPECT_EQ(storedRole(kCy), 3);
}

} // namespace
