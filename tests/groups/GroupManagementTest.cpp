// Group management on the real window against loopback HTTP as the API,
// with a real store: every switch's request, owner check, room record,
// conversation row and hand-built room remind (one table); a refusal
// turning switch and record back; two changes in flight keeping their own
// type and value; the sign-in with its records row; the administrator
// change reaching the member table; the transfer recording the new creator
// only once the server agreed; the information page's row; a snapshot.

#include "GroupInfoTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ContentModification_QVView.h"
#include "QV_SignInRecord_QVViewController.h"
#include "QV_ZPGroupManagement_QVVC.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "Switch.h"
#include "TextsShownCut.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

using Management = QV_ZPGroupManagement_QVVC;

// Drives the management screen through real taps while a loopback server answers by path. A test
// usually sets the reply, opens the screen, taps, waits for the answer, then compares four places:
// the switch, the shared room record, the stored rows and the reminds posted.
class GroupManagementTest : public GroupInfoTest {
protected:
    // The base set-up runs first and the observer is added after it, so the list holds reminds
    // posted from then on. A null remind is skipped; a missing type is written as 0 and missing
    // content as an empty string.
    void SetUp() override {
        GroupInfoTest::SetUp();
        remindToken_ = platform::observe(zpgroups::kRoomNotification, [this](const std::shared_ptr<QV_ZPRoomRemind>& r) {
            if (r) reminds.push_back(std::to_string(r->type.value_or(0)) + ":" + r->content.value_or(""));
        });
    }
    // The room is assigned before init() and stays shared with the caller, so a test can read the
    // screen's writes straight from its own pointer. Returns after settling, with the screen on
    // top of the stack.
    std::shared_ptr<Management> open(const std::shared_ptr<QV_RoomData>& room) {
        auto screen = std::make_shared<Management>();
        screen->room = room;
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // The owner's room (me, 10050) with Ann, Bob and Cy.
    std::shared_ptr<QV_RoomData> myRoom() { return teamWithMe(1); }
    // Scrolls the switch into view and taps it.
    bool flip(Management& screen, int tag) {
        // at() throws for a tag without a switch, so an unknown tag ends the test instead of
        // tapping something else.
        auto toggle = screen.switches.at(tag);
        // The frame of the view two levels above the switch is passed on as a rectangle of the
        // table body, so it fits only while that view lies directly in the body. Another layer of
        // nesting means this line has to change too.
        const auto inBody = toggle->superview()->superview()->frame();
        screen.qv_tableBody->scrollRectToVisible(inBody, false);
        // Layout has to be brought up to date after the scroll, or the tap could aim at the
        // switch's former position.
        window->layoutIfNeeded();
        return driver->tap(*toggle);
    }
    // Until every switch change sent has its answer.
    bool answeredAll(Management& screen) {
        // Passes at once when nothing is in flight, so true alone does not prove that a request
        // went out; the tests count requests for that. False means the wait ran out. The short
        // settle afterwards lets work that follows the answer finish.
        const bool done = runUntil([&] { return screen.changesInFlight() == 0; });
        settle(0.1);
        return done;
    }
    // Taps a member row of the open role picker once it is grouped.
    bool tapPicked(int64_t userId) {
        // Gives false when no picker is on top, when the member does not turn up in time, or when
        // no cell exists for the row. The index path is asked for again after the wait rather than
        // kept from it.
        auto picker = top<QV_ZPSelFriend_QVVC>();
        if (!picker || !runUntil([&] { return picker->indexPathOfMember(userId).has_value(); })) return false;
        auto cell = picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfMember(userId));
        return cell && driver->tap(*cell);
    }
    // Reminds in order of arrival as "type:content", for example "918:0". The list grows for the
    // whole test, so a test that compares it per step clears it first.
    std::vector<std::string> reminds;
    // A message of the screen or the API client's refusal is shown.
    std::function<bool()> told = [this] { return !toasts.empty() || !shell.toasts.empty(); };

private:
    // Kept as a member because the observer's lambda captures the fixture; a local token in SetUp
    // would be gone before the tests run.
    platform::ObserverToken remindToken_;
};

TEST_F(GroupManagementTest, EverySwitchSendsItsKeyAndValueAndTheAcceptedChangeFollowsItsRemind) {
    // One row per switch: its tag, the form key expected in the request, the remind type, and
    // whether the stored conversation row carries the value as well.
    struct Case {
        int tag;
        const char* key;
        const char* remind; // "" for none
        bool copiedToRow;   // the conversation row holds a copy
    };
    // The sign-in switch is left out here because its change also reads the room from the server;
    // it has a test of its own further down. The two rows with an empty remind expect no remind at
    // all.
    const Case cases[] = {
        {Management::kTagNeedVerify, "isNeedVerify", "", false},
        {Management::kTagShowMember, "showMember", "918", true},
        {Management::kTagAllowSendCard, "allowSendCard", "919", true},
        {Management::kTagAllowInvite, "allowInviteFriend", "921", true},
        {Management::kTagAllowUpload, "allowUploadFile", "922", true},
        {Management::kTagAllowConference, "allowConference", "923", true},
        {Management::kTagAllowSpeakCourse, "allowSpeakCourse", "924", true},
        {Management::kTagAllowForceNotice, "allowForceNotice", "", false},
    };
    http.reply("POST", "/room/update", ok());
    auto room = myRoom();
    auto screen = open(room);
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer title takes its second line";
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        reminds.clear();
        // Taken from the record before the tap, since all later expectations are the opposite of
        // it. The cases therefore work whichever way the room starts.
        const bool before = Management::fieldValue(*room, c.tag);
        EXPECT_EQ(screen->switches.at(c.tag)->isOn(), before) << "the switch shows the room";
        ASSERT_TRUE(flip(*screen, c.tag));
        // Checked before the event loop is run for the answer, so it sees the value written ahead
        // of the server's reply.
        EXPECT_EQ(Management::fieldValue(*room, c.tag), !before) << "written before the reply";
        ASSERT_TRUE(answeredAll(*screen));
        // The running count demands exactly one new request per tap, so a switch that sent twice
        // would fail here.
        ASSERT_EQ(http.requestsTo("/room/update").size(), ++sent);
        const auto request = http.requestsTo("/room/update").back();
        EXPECT_EQ(request.formValue(c.key), before ? "0" : "1");
        EXPECT_EQ(request.formValue("roomId"), kRoomId);
        const std::string value = before ? "0" : "1";
        // With showMember on at the start, the tap sends showMember=0 and the list must be exactly
        // {"918:0"}. A second remind or a wrong value fails too.
        EXPECT_EQ(reminds, *c.remind ? std::vector<std::string>{std::string(c.remind) + ":" + value}
                                     : std::vector<std::string>{});
        EXPECT_EQ(Management::fieldValue(*room, c.tag), !before);
        if (c.copiedToRow) {
            auto row = storedRoomRow();
            ASSERT_TRUE(row);
            // The row's optional columns are poured into a room record so that fieldValue() can
            // pick the field by tag, as it does for the live room. A missing column counts as off.
            QV_RoomData copy;
            copy.showMember = row->showMember.value_or(0) == 1;
            copy.allowSendCard = row->allowSendCard.value_or(0) == 1;
            copy.allowInviteFriend = row->allowInviteFriend.value_or(0) == 1;
            copy.allowUploadFile = row->allowUploadFile.value_or(0) == 1;
            copy.allowConference = row->allowConference.value_or(0) == 1;
            copy.allowSpeakCourse = row->allowSpeakCourse.value_or(0) == 1;
            EXPECT_EQ(Management::fieldValue(copy, c.tag), !before) << "the conversation row follows";
        }
    }
    EXPECT_TRUE(shell.toasts.empty());
}

// Role 2 makes me an administrator. Switches marked ownerOnly must be stopped on the client, while
// the rest go to the server like an owner's change.
TEST_F(GroupManagementTest, WithoutOwnershipTheOwnerOnlySwitchesFlipBackAndTheOthersStillSend) {
    http.reply("POST", "/room/update", ok());
    // The room changed hands while the screen was open: I am an administrator.
    auto room = teamWithMe(2);
    auto screen = open(room);
    for (const auto& row : Management::switchRows()) {
        // The sign-in (no owner check) would read the room after each change.
        if (row.tag == Management::kTagSignIn) continue;
        SCOPED_TRACE(row.key);
        shell.toasts.clear();
        // Requests pile up across the loop, so each switch is judged by the growth of the count
        // and not by its total.
        const size_t before = http.requestsTo("/room/update").size();
        const bool was = screen->switches.at(row.tag)->isOn();
        ASSERT_TRUE(flip(*screen, row.tag));
        settle();
        // The refusal has three visible parts: one toast, the switch back where it was, and a
        // record that did not keep the new value. The unchanged request count shows that the check
        // comes before sending.
        if (row.ownerOnly) {
            EXPECT_EQ(shell.toasts, std::vector<std::string>{text("Quvo_ZPRoomMember_QuvoVC_NotGroupMarsterCannotDoThis")});
            EXPECT_EQ(screen->switches.at(row.tag)->isOn(), was) << "flipped back";
            EXPECT_EQ(Management::fieldValue(*room, row.tag), was);
            EXPECT_EQ(http.requestsTo("/room/update").size(), before) << "nothing sent";
        } else {
            EXPECT_TRUE(shell.toasts.empty());
            EXPECT_TRUE(answeredAll(*screen));
            EXPECT_EQ(http.requestsTo("/room/update").size(), before + 1) << "the server decides";
        }
    }
}

TEST_F(GroupManagementTest, ARefusedChangeTurnsTheSwitchAndTheRoomRecordBack) {
    // Both ways to fail are covered: a reply that refuses and a connection that drops without a
    // reply. Either one must undo the early write.
    for (const bool connectionError : {false, true}) {
        SCOPED_TRACE(connectionError);
        http.reply("POST", "/room/update", connectionError ? TestReply::dropConnection() : refused());
        reminds.clear();
        auto room = myRoom();
        auto screen = open(room);
        ASSERT_TRUE(room->showMember);
        ASSERT_TRUE(flip(*screen, Management::kTagShowMember));
        // Shows that the record really did change first; without this the later check for true
        // would also pass if the tap had done nothing.
        EXPECT_FALSE(room->showMember);
        ASSERT_TRUE(answeredAll(*screen));
        EXPECT_TRUE(screen->switches.at(Management::kTagShowMember)->isOn());
        EXPECT_TRUE(room->showMember);
        EXPECT_TRUE(reminds.empty());
        // A missing column is read as 1 here, so only a stored 0, the refused value, fails.
        EXPECT_NE(storedRoomRow()->showMember.value_or(1), 0) << "the row is left alone";
        // The screen is closed and the request log emptied so that the second round starts with a
        // fresh screen.
        screen->actionQuit();
        settle();
        http.clearRequests();
    }
}

TEST_F(GroupManagementTest, TwoChangesInFlightEachPostTheirOwnTypeAndValue) {
    // Half a second of delay keeps the first answer away until the second change has been made.
    http.reply("POST", "/room/update", TestReply::delayed(0.5, Json{{"resultCode", 1}, {"data", Json::object()}}.dump()));
    auto room = myRoom();
    auto screen = open(room);
    ASSERT_TRUE(room->showMember);
    ASSERT_FALSE(room->allowUploadFile);
    // The second change before the first reply (the wait indicator covers
    // the screen meanwhile, so the switch is changed directly).
    for (const int tag : {Management::kTagShowMember, Management::kTagAllowUpload}) {
        // Setting the switch and then calling its action by hand takes the place of a tap, in the
        // same order: the action must find the new value already on the switch.
        auto& toggle = *screen->switches.at(tag);
        toggle.setOn(!toggle.isOn());
        screen->switchViewAction(toggle);
    }
    EXPECT_EQ(screen->changesInFlight(), 2);
    ASSERT_TRUE(answeredAll(*screen));
    // The two answers may be handled in either order, so the list is sorted before comparing.
    // showMember began on and gives "918:0"; allowUploadFile began off and gives "922:1". Had the
    // changes shared one type and value, the same entry would appear twice.
    std::sort(reminds.begin(), reminds.end());
    EXPECT_EQ(reminds, (std::vector<std::string>{"918:0", "922:1"}));
}

TEST_F(GroupManagementTest, TheSignInPostsItsStateThenThe934AndTheReadRoomShowsTheRecordsRow) {
    http.reply("POST", "/room/update", ok());
    auto room = myRoom();
    room->isShowSignIn = 2; // anything but 1 is off
    auto screen = open(room);
    EXPECT_FALSE(screen->switches.at(Management::kTagSignIn)->isOn());
    EXPECT_FALSE(screen->rows.count("ZPGroupManage_SignInRecords"));
    // Both observers write to this one list, which is what makes their relative order testable.
    std::vector<std::string> order;
    auto signIn = platform::observe(zpstore::kGroupSignInNotification, [&] { order.push_back("sign-in state"); });
    auto remind = platform::observe(zpgroups::kRoomNotification, [&](const std::shared_ptr<QV_ZPRoomRemind>& r) {
        if (r) order.push_back(std::to_string(r->type.value_or(0)) + ":" + r->content.value_or(""));
    });
    for (const int state : {1, 0}) {
        SCOPED_TRACE(state);
        order.clear();
        // The reply for the room read must be in place before the tap, because the screen asks for
        // the room once its change is accepted. It carries the same state as the change, as a
        // server that had stored it would.
        http.reply("POST", "/room/get",
                   ok({{"id", kRoomId}, {"jid", kGroupJid}, {"name", "Team"}, {"userId", 10050}, {"isShowSignIn", state}}));
        const size_t reads = http.requestsTo("/room/get").size();
        ASSERT_TRUE(flip(*screen, Management::kTagSignIn));
        ASSERT_TRUE(answeredAll(*screen));
        // answeredAll() covers only the change itself; the room read finishes later, so the switch
        // and the records row are waited for separately.
        ASSERT_TRUE(runUntil([&] { return screen->switches.at(Management::kTagSignIn)->isOn() == (state == 1) &&
                                          screen->rows.count("ZPGroupManage_SignInRecords") == (state == 1 ? 1u : 0u); }));
        EXPECT_EQ(http.requestsTo("/room/get").size(), reads + 1);
        EXPECT_EQ(http.requestsTo("/room/update").back().formValue("isShowSignIn"), std::to_string(state));
        // For state 1 the list must be "sign-in state" followed by "934:1", and nothing else.
        // Swapping the two notifications breaks this check.
        EXPECT_EQ(order, (std::vector<std::string>{"sign-in state", "934:" + std::to_string(state)}));
        EXPECT_EQ(screen->rows.count("ZPGroupManage_SignInRecords"), state == 1 ? 1u : 0u);
        EXPECT_EQ(screen->switches.at(Management::kTagSignIn)->isOn(), state == 1);
    }
    // Every later accepted change reads the room again.
    const size_t reads = http.requestsTo("/room/get").size();
    ASSERT_TRUE(flip(*screen, Management::kTagAllowInvite));
    ASSERT_TRUE(answeredAll(*screen));
    EXPECT_TRUE(runUntil([&] { return http.requestsTo("/room/get").size() == reads + 1; }));
}

TEST_F(GroupManagementTest, TheRecordsRowOpensTheSignInRecordsOfTheRoom) {
    auto room = myRoom();
    // Set before the screen opens, so the records row is there from the start and needs no round
    // trip to the server.
    room->isShowSignIn = 1;
    auto screen = open(room);
    ASSERT_TRUE(screen->rows.count("ZPGroupManage_SignInRecords"));
    ASSERT_TRUE(driver->tap(*screen->rows.at("ZPGroupManage_SignInRecords")));
    settle();
    auto records = top<QV_SignInRecord_QVViewController>();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->roomId, kRoomId);
}

TEST_F(GroupManagementTest, AnAdministratorChangeReachesTheMemberTableOnlyOnceTheServerAgreed) {
    auto room = myRoom();
    auto screen = open(room);
    // The steps build on each other. The refused one leaves the member at role 3, so the next
    // again sends type "2"; once that is accepted the role is 2, and the same tap on the same
    // member now sends "3" and takes the role back to 3.
    struct Step {
        TestReply reply;
        const char* type;
        int storedRole;
        const char* message;
    };
    const Step steps[] = {
        {refused(), "2", 3, nullptr},
        {ok(), "2", 2, "Quvo_ZPRoomMember_QuvoVC_SetAdministratorSuccess"},
        {ok(), "3", 3, "Quvo_ZPRoomMember_QuvoVC_CancelAdministratorSuccess"},
    };
    size_t sent = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.type + std::to_string(s.storedRole));
        // Both toast lists are emptied before the tap because told() is satisfied by any entry,
        // and one left from the step before would end the wait too early.
        toasts.clear();
        shell.toasts.clear();
        http.reply("POST", "/room/set/admin", s.reply);
        ASSERT_TRUE(driver->tap(*screen->rows.at("Quvo_ZPRoomMember_QuvoVC_SetAdministrator")));
        settle();
        auto picker = top<QV_ZPSelFriend_QVVC>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->type, QV_ZPSelFriend_QVVC::kTypeAdministrator);
        ASSERT_TRUE(tapPicked(10061));
        ASSERT_TRUE(runUntil(told)) << "an answer, told";
        ASSERT_EQ(http.requestsTo("/room/set/admin").size(), ++sent);
        const auto request = http.requestsTo("/room/set/admin").back();
        EXPECT_EQ(request.formValue("touserId"), "10061");
        EXPECT_EQ(request.formValue("type"), s.type);
        const auto stored = memberData::fetchAllMembers(kRoomId).value_or(memberData::MemberList{});
        // Me and the three others: a role change must neither drop nor duplicate a member row. A
        // failed fetch becomes an empty list and fails here as well.
        EXPECT_EQ(stored.size(), 4u);
        for (const auto& m : stored) {
            if (m->userId == 10061) {
                EXPECT_EQ(m->role, s.storedRole);
            }
        }
        // The role lives in two places, the member table and the room record held in memory, and
        // both must agree after every step, the refused one included.
        EXPECT_EQ(room->getMember("10061")->role, s.storedRole) << "the information page's record follows";
        // The refused step has no fixed wording to compare; for it, told() has already shown that
        // some message appeared.
        if (s.message) {
            EXPECT_NE(std::find(toasts.begin(), toasts.end(), text(s.message)), toasts.end());
        }
        settle();
        EXPECT_EQ(top<Management>(), screen);
    }
}

TEST_F(GroupManagementTest, ATransferRecordsTheNewCreatorOnlyWhenAcceptedAndGoesBackToTheFirstScreen) {
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        http.reply("POST", "/room/transfer", accepted ? ok() : refused());
        auto room = myRoom();
        auto row = storedRoomRow();
        // Gives the stored row a known creator first, so that "10050" after the refusal means
        // unchanged and "10061" after the acceptance means written by the transfer.
        row->createUserId = std::string("10050");
        ASSERT_TRUE(row->updateCreateUser());
        auto screen = open(room);
        ASSERT_TRUE(driver->tap(*screen->rows.at("ZP_ManagerAreTransferred")));
        settle();
        auto picker = top<QV_ZPSelFriend_QVVC>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->type, QV_ZPSelFriend_QVVC::kTypeNewOwner);
        ASSERT_TRUE(tapPicked(10061));
        settle();
        ASSERT_TRUE(picker->transferDialog);
        // Cleared right before the confirming button, so that told() waits for the outcome of the
        // transfer and not for an earlier message.
        toasts.clear();
        shell.toasts.clear();
        ASSERT_TRUE(driver->tap(picker->transferDialog->button(1)));
        ASSERT_TRUE(runUntil(told)) << "an answer, told";
        settle();
        ASSERT_EQ(http.requestsTo("/room/transfer").size(), 1u);
        EXPECT_EQ(http.requestsTo("/room/transfer").back().formValue("toUserId"), "10061");
        EXPECT_EQ(storedRoomRow()->createUserId.value_or(""), accepted ? "10061" : "10050");
        if (accepted) {
            EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back at the first screen";
            EXPECT_EQ(room->getMember("10061")->role, 1);
        } else {
            EXPECT_EQ(top<Management>(), screen) << "a refused transfer stays";
        }
        // Needed after the refused round, where the management screen is still on the stack. The
        // request log is emptied too, because each round expects exactly one transfer.
        navigation->popToRootViewController(false);
        settle();
        http.clearRequests();
    }
}

TEST_F(GroupManagementTest, TheInformationPagesRowOpensManagementOnTheSameRoomRecord) {
    auto room = myRoom();
    auto page = openPage(room);
    page->onGroupManagement();
    settle();
    auto screen = top<Management>();
    ASSERT_TRUE(screen);
    // Compares pointers, not contents: the page and the management screen must share one record,
    // or a switch changed here would not reach the page.
    EXPECT_EQ(screen->room, room);
    EXPECT_EQ(screen->title(), text("ZP_GroupManagement"));
}

// The title label of the row that holds the switch (the row button's own
// title stays empty).
std::shared_ptr<platform::Label> manageRowTitle(Management& screen, int tag) {
    // Labels without text are passed over, and the result is null when none has any, so callers
    // check it before use.
    for (const auto& child : screen.switches.at(tag)->superview()->subviews())
        if (auto label = std::dynamic_pointer_cast<platform::Label>(child); label && !label->text().empty()) return label;
    return nullptr;
}

// The text in lower case (ASCII letters only).
std::string manageLowered(std::string text) {
    // The characters are taken as unsigned because tolower() is undefined for negative values,
    // which the bytes of UTF-8 Chinese text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

TEST_F(GroupManagementTest, TheJoinApprovalRowCarriesTheSettingsNameAndTheSignInTextsOneTerm) {
    struct Case {
        const char* language;
        const char* title;
    };
    for (const Case c : {Case{"en", "Join approval"}, Case{"zh", "进群验证"}}) {
        SCOPED_TRACE(c.language);
        // Has to exist before the screen is opened, as the row titles are read in the language
        // then in force. It lasts for one round of the loop.
        GroupsLanguageScope language(c.language);
        auto screen = open(myRoom());
        auto title = manageRowTitle(*screen, Management::kTagNeedVerify);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_NE(title->text(), text("ZP_GroupInvitationConfirmation")) << "the request notice has its own text";
        EXPECT_EQ(title->font().pointSize(), 15);
        // Measures the height the title needs at its present width. A wrapped title would need
        // about two line heights; the extra 1 only absorbs rounding.
        EXPECT_LE(title->sizeThatFits({title->frame().width(), 0}).height, title->font().lineHeight() + 1)
            << "one line at the row's own size";
        // The notices of the switch and the reason dialog's title say the same.
        for (const char* key : {"ZP_GroupOwnersOpenValidation", "ZP_GroupOwnersCloseValidation", "ZPGroupInfo_JoinVerify"})
            EXPECT_NE(manageLowered(text(key)).find(manageLowered(c.title)), std::string::npos) << key << ": " << text(key);
        driver->writeSnapshot(std::string("group-management-approval-") + c.language);
        navigation->popViewController(false);
        settle();
    }
    // The sign-in row, its records and its notices say one word for it.
    for (const char* key : {"ZPGroupInfo_SignIn", "ZPGroupManage_SignInRecords", "ZP_YouOpenedSignIn",
                            "ZP_OwnerOpenedSignIn", "ZP_YouClosedSignIn", "ZP_OwnerClosedSignIn"}) {
        // This part runs outside the language scope and looks for English words, so it depends on
        // the default language being English again.
        const std::string shown = manageLowered(text(key));
        EXPECT_NE(shown.find("sign-in"), std::string::npos) << key << ": " << shown;
        EXPECT_EQ(shown.find("check-in"), std::string::npos) << key << ": " << shown;
    }
}

TEST_F(GroupManagementTest, SnapshotOfTheManagementScreen) {
    auto room = myRoom();
    // Fixes the states the pixel checks rely on: the sign-in records row is shown and
    // allowInviteFriend is on. allowUploadFile stays as myRoom() gives it, which is off.
    room->isShowSignIn = 1;
    room->allowInviteFriend = true;
    room->allowForceNotice = false;
    auto screen = open(room);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("group-management");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // The page is light grey between the cards, the cards white.
    const auto first = driver->visibleFrame(*screen->cards.front());
    // Samples 6 above the first card's top edge and 5 below it, so the two points straddle the
    // border. Changing the gap or the card's padding can move them onto something else.
    EXPECT_TRUE(PixelProbe::near(probe.at({first.midX(), first.y() - 6}), Management::pageColor(), 0.04));
    EXPECT_TRUE(PixelProbe::near(probe.at({first.midX(), first.y() + 5}), platform::Color::whiteColor(), 0.04));
    // A row's title is dark ink at its left.
    const auto transfer = driver->visibleFrame(*screen->rows.at("ZP_ManagerAreTransferred"));
    const auto ink = probe.inkBounds(transfer, platform::Color::whiteColor(), 0.3);
    EXPECT_LT(ink.x(), transfer.x() + 30);
    // An on switch shows the theme colour, an off one does not.
    const auto on = driver->visibleFrame(*screen->switches.at(Management::kTagAllowInvite));
    const auto off = driver->visibleFrame(*screen->switches.at(Management::kTagAllowUpload));
    // Counts strongly red pixels. White does not qualify although its red is high, because its
    // green and blue are far above 0.45.
    const auto tinted = [&](const platform::Rect& r) {
        return probe.count(r, [](platform::Color c) { return c.red > 0.8 && c.green < 0.45 && c.blue < 0.45; });
    };
    // The margin of 50 pixels keeps a few stray reddish pixels on the off switch from deciding the
    // result.
    EXPECT_GT(tinted(on), tinted(off) + 50);
    // A caption's grey text sits under its card.
    const auto caption = driver->visibleFrame(*screen->captions.front());
    EXPECT_GT(probe.count(caption, [](platform::Color c) { return c.red < 0.8; }), 10);
}

} // namespace
