// The phone contacts screen: the registered contacts whose number is in the
// phone book, the latest contacts on top, a single add and a batch add over
// "friends/attention/batchAdd" that store the friend rows only once the
// server agrees, friends and black-listed contacts that can be neither
// added nor picked, the phone-contact group offer, a long section, the
// add-friend page that opens the screen and clears the unread mark, and
// the picture in select mode.

#include "PhoneContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QCheckBox.h"
#include "QV_AddFriend_QVController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPNewRoom_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextField.h"
#include "ZPContactsNotifications.h"
#include "ZPTabButton.h"

#include <atomic>

namespace {

using Screen = QV_ZPAddressBook_QVVC;

// Drives the phone contacts screen through taps and handler calls while a scripted reply to
// "friends/attention/batchAdd" agrees, refuses or drops the connection. Most tests write a phone
// book and store registered contacts, some of them unread. They then open the screen with the
// unread rows handed over, and compare its lists, the requests sent, and the stored friend and
// message rows. The book, the contacts, the friend rows and the black list have to be in place
// before the screen opens, because the tests check what it builds from them. The request log grows
// over a whole test, so waits take the total number of adds and not the number since the last
// step.
class PhoneContactsScreenTest : public PhoneContactsTest {
protected:
    void SetUp() override {
        PhoneContactsTest::SetUp();
        // The handler reads both flags on each request, so a test can change the answer between
        // two taps on the same screen. dropAdds is looked at first: while it is set, the value of
        // agree makes no difference.
        http.on("POST", "/friends/attention/batchAdd", [this](const RecordedRequest&, TestReply& reply) {
            if (dropAdds)
                reply = TestReply::dropConnection();
            else
                reply = TestReply::json(agree ? R"({"resultCode":1,"data":[]})" : R"({"resultCode":0,"resultMsg":"busy"})");
        });
    }
    // The ids each add asked for, in order.
    std::vector<std::string> adds() const {
        // One entry per request, not per contact: a batch of two picks gives the single entry
        // "200021,200025". The ids are read from the form body, or from the query when the body
        // has none.
        std::vector<std::string> ids;
        for (const auto& r : http.requestsTo("/friends/attention/batchAdd")) {
            const std::string form = r.formValue("toUserIds");
            ids.push_back(form.empty() ? r.queryValue("toUserIds") : form);
        }
        return ids;
    }
    // n is the total since the test began, so a second add waits for 2. Seeing the request is not
    // enough: the reply must also be handled, or a check that nothing was stored could pass just
    // because it ran too early. That is why the connection list has to empty and the window
    // settle. A failed ASSERT here leaves only this helper, and the test body goes on.
    void waitAdds(size_t n) {
        ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/attention/batchAdd").size() >= n; }));
        ASSERT_TRUE(runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }));
        settle();
    }
    // The screen as the add-friend page opens it: the unread rows handed
    // over.
    std::shared_ptr<Screen> openScreen() {
        return open<Screen>([](Screen& s) { s.abUreadArr = unread(); });
    }
    // Gives null when the store has no row for the id, which the tests use as the sign that an add
    // was not stored.
    static std::shared_ptr<QV_ZPUserObject> friendRowOf(const std::string& id) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(id);
    }
    // A fetch that gives no list counts as 0, so callers need not tell it apart from an empty
    // list.
    static size_t messagesWith(const std::string& id) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(id);
        return list ? list->size() : 0;
    }

    // Atomic because the test body writes these while the server's handler may be reading them on
    // another thread. The defaults let an add succeed.
    std::atomic<bool> agree{true};
    std::atomic<bool> dropAdds{false};
};

// The same header button is tapped under a refusal and then under an agreement, so the stored rows
// can only come from the server's answer. The list row's button follows as the third request.
TEST_F(PhoneContactsScreenTest, ASingleAddStoresTheFriendAndItsLineOnlyWhenTheServerAgrees) {
    // The book and the stored contacts overlap only in part: 13900000003 is in the book but not
    // registered, and 200013 is registered but not in the book. Only the two contacts found on
    // both sides may be listed.
    writeBook("13900000001\tBob\tLee\n13900000002\tCid\n13900000003\tGone\n");
    storeContact("200010", "13900000001", "Bobby", false);
    storeContact("200012", "13900000002", "Cidney", true);
    // A stored contact whose number left the phone book is not listed.
    storeContact("200013", "13900000099", "Left", true);
    auto screen = openScreen();
    EXPECT_EQ(idsOf(screen->abUreadArr), std::vector<std::string>{"200010"});
    // The latest contact is not listed again below the header.
    EXPECT_EQ(idsOf(screen->array), std::vector<std::string>{"200012"});
    EXPECT_EQ(idsOf(screen->allAbArr), (std::vector<std::string>{"200010", "200012"}));
    ASSERT_EQ(screen->headerAddBtns.size(), 1u);
    // With one latest contact, the header is its fixed top part plus exactly one row.
    EXPECT_EQ(screen->headerView->frame().height(), Screen::kHeaderTop + Screen::kRowHeight);

    // Refused: nothing stored.
    agree = false;
    ASSERT_TRUE(driver->tap(screen->headerAddBtns[0]));
    waitAdds(1);
    EXPECT_EQ(adds(), std::vector<std::string>{"200010"});
    EXPECT_FALSE(friendRowOf("200010"));
    EXPECT_EQ(messagesWith("200010"), 0u);
    // The button has to stay usable after a refusal, as the next step taps it again.
    EXPECT_TRUE(screen->headerAddBtns[0]->isEnabled());

    // Agreed: the friend row and its local line, and the button is done.
    agree = true;
    // Cleared so that the exact comparison further down sees only what the agreed add shows.
    shell.toasts.clear();
    ASSERT_TRUE(driver->tap(screen->headerAddBtns[0]));
    waitAdds(2);
    waitGrouped(*screen);
    auto bob = friendRowOf("200010");
    ASSERT_TRUE(bob);
    EXPECT_EQ(ZPInteger(bob->status), 2);
    EXPECT_EQ(bob->userNickname, "Bobby");
    EXPECT_EQ(bob->content.value_or(""), localized("ZP_AddYouByPhone"));
    auto lines = Msg::sharedInstance()->fetchAllMessageListWithUser("200010");
    ASSERT_TRUE(lines && lines->size() == 1u);
    EXPECT_EQ(lines->front()->content, localized("ZP_AddYouByPhone"));
    EXPECT_EQ(lines->front()->fromUserId.value_or(""), kMe);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_AddSuccess")});
    ASSERT_EQ(screen->headerAddBtns.size(), 1u);
    EXPECT_FALSE(screen->headerAddBtns[0]->isEnabled());

    // A list row's button does the same for its contact.
    auto cid = cellOf(*screen, "200012");
    ASSERT_TRUE(cid);
    // A contact with no last name ends in a space, as the phone book's
    // names are read.
    EXPECT_EQ(cid->nickName->text(), "Cid ");
    EXPECT_TRUE(cid->addBtn->isEnabled());
    ASSERT_TRUE(driver->tap(cid->addBtn));
    waitAdds(3);
    waitGrouped(*screen);
    EXPECT_EQ(adds().back(), "200012");
    ASSERT_TRUE(friendRowOf("200012"));
    EXPECT_EQ(messagesWith("200012"), 1u);
    // The cell is looked up again after the add, since the one held from before need not be the
    // one that shows the contact now.
    cid = cellOf(*screen, "200012");
    ASSERT_TRUE(cid);
    EXPECT_FALSE(cid->addBtn->isEnabled());
    EXPECT_EQ(cid->addBtn->title(platform::ControlState::Disabled), localized("ZP_AlreadyAdded"));
}

// A contact can be blocked by its stored friend row (status -1 or 2) or by the session's black
// list. 200024 and 200026 have no friend row, so only the session's list can block them; 200022 is
// blocked by its row alone.
TEST_F(PhoneContactsScreenTest, FriendsAndBlackListedContactsCanBeNeitherAddedNorPicked) {
    writeBook("13900000011\tAl\n13900000012\tBea\n13900000013\tFay\n13900000014\tKen\n"
              "13900000015\tAmy\n13900000016\tKim\n");
    storeContact("200021", "13900000011", "al", true);
    storeContact("200022", "13900000012", "bea", true);
    storeContact("200023", "13900000013", "fay", true);
    storeContact("200024", "13900000014", "ken", true);
    storeContact("200025", "13900000015", "amy", false);
    storeContact("200026", "13900000016", "kim", false);
    storeRow("200022", "bea", -1);            // black-listed in the store
    storeRow("200023", "fay", 2);             // a friend
    // A reference to the shared instance's own list, so the assignment below changes what the
    // screen reads. It is set before the screen opens, so that the first build of the rows already
    // takes it into account.
    auto& blackList = ZPXMPP::sharedInstance().blackList;
    blackList = {"200024", "200026"};         // the session's black list
    auto screen = openScreen();
    ASSERT_EQ(idsOf(screen->abUreadArr), (std::vector<std::string>{"200025", "200026"}));

    struct Case {
        const char* id;
        bool addable;
    };
    // The registered contacts that are not unread, one for each reason: no obstacle, black-listed
    // in the store, already a friend, black-listed in the session. The same table serves the add
    // buttons here and the boxes in select mode.
    const std::vector<Case> listed = {{"200021", true}, {"200022", false}, {"200023", false}, {"200024", false}};
    for (const auto& c : listed) {
        SCOPED_TRACE(c.id);
        auto cell = cellOf(*screen, c.id);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->addBtn->isEnabled(), c.addable);
    }
    EXPECT_TRUE(screen->headerAddBtns[0]->isEnabled());
    EXPECT_FALSE(screen->headerAddBtns[1]->isEnabled());

    // The buttons of those that cannot be added send nothing.
    screen->addressBookCellAddBtnAction(nullptr, screen->letterResultArr[1][0]);
    // The handlers are called directly because a disabled button would stop a tap before the
    // handler's own check. Index 1 is 200026 in the header; with the sections in letter order,
    // [1][0] in the call above is Bea, 200022.
    screen->addBtnAction(1);
    settle();
    EXPECT_TRUE(adds().empty());

    // Select mode: only the addable ones get a box, and only they are picked
    // by a tap on their row, in the list or the header alike.
    ASSERT_TRUE(driver->tap(screen->selectBtn));
    settle();
    ASSERT_TRUE(screen->isShowSelect);
    ASSERT_EQ(screen->headerCheckBoxs.size(), 2u);
    EXPECT_FALSE(screen->headerCheckBoxs[0]->isHidden());
    EXPECT_TRUE(screen->headerCheckBoxs[1]->isHidden());
    for (const auto& c : listed) {
        SCOPED_TRACE(c.id);
        auto cell = cellOf(*screen, c.id);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->checkBox->isHidden(), !c.addable);
        EXPECT_TRUE(cell->addBtn->isHidden());
        ASSERT_TRUE(driver->tap(cell));
        settle(1.2); // past the list's tap guard
    }
    // Row 1 is the black-listed 200026, tried once through the handler and once by a real tap, and
    // neither may pick it. Row 0 adds 200025 after 200021, which was picked in the loop above, and
    // this gives the order expected below.
    screen->headerBtnAction(1);
    screen->headerBtnAction(0);
    ASSERT_TRUE(driver->tap(screen->headerRows[1]));
    EXPECT_EQ(idsOf(screen->selectABs), (std::vector<std::string>{"200021", "200025"}));
    EXPECT_TRUE(screen->headerCheckBoxs[0]->checked());
    EXPECT_FALSE(screen->headerCheckBoxs[1]->checked());

    ASSERT_TRUE(driver->tap(screen->doneButton));
    waitAdds(1);
    // All picks travel in one request, joined by a comma in picking order.
    EXPECT_EQ(adds(), std::vector<std::string>{"200021,200025"});
    EXPECT_TRUE(friendRowOf("200021"));
    EXPECT_TRUE(friendRowOf("200025"));
    EXPECT_EQ(ZPInteger(friendRowOf("200022")->status), -1) << "the black-listed row stays as it was";
    EXPECT_FALSE(friendRowOf("200024"));
    EXPECT_FALSE(friendRowOf("200026"));
}

// Cy is picked before Ada, against the order of their names and ids, so the expected
// "200033,200031" can only come from the picking order. Ben is left unpicked and must not be
// stored.
TEST_F(PhoneContactsScreenTest, ABatchAddStoresEveryPickInPickingOrderOnlyAfterTheServerAgrees) {
    writeBook("13900000031\tAda\n13900000032\tBen\n13900000033\tCy\n");
    storeContact("200031", "13900000031", "ada", true);
    storeContact("200032", "13900000032", "ben", true);
    storeContact("200033", "13900000033", "cy", false);
    auto screen = openScreen();
    // Created once the screen is open, so it counts the reloads caused by the adds below: 0 after
    // each fault and 1 after the agreed batch.
    NotificationRecorder reloads(zpcontacts::kFriendListReloadNotification);

    // Nothing picked.
    screen->QV_select_QVBtnAction();
    settle();
    EXPECT_EQ(screen->selectBtn->title(), localized("ZP_Cencal"));
    EXPECT_FALSE(screen->doneBtn->isHidden());
    EXPECT_EQ(screen->tableView->frame().maxY(), screen->doneBtn->frame().y());
    // The add is confirmed with nothing picked: the screen has to answer with a toast alone and
    // send no request.
    ASSERT_TRUE(driver->tap(screen->doneButton));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_PleaseSelectContacts")});
    EXPECT_TRUE(adds().empty());

    // Cy (a latest contact, by its box), then Ada (a list row's box).
    ASSERT_TRUE(driver->tap(screen->headerCheckBoxs[0]));
    auto ada = cellOf(*screen, "200031");
    ASSERT_TRUE(ada && driver->tap(ada->checkBox));
    EXPECT_EQ(idsOf(screen->selectABs), (std::vector<std::string>{"200033", "200031"}));

    // Refused, or the connection dropped: nothing stored, select mode and
    // the picks stay.
    struct Fault {
        const char* name;
        bool drop;
    };
    // Running total for waitAdds: the refused add waits for 1 request and the dropped one for 2.
    // The picks are never made again, so each round also proves that the one before it kept them.
    size_t sent = 0;
    for (const Fault& f : {Fault{"refused", false}, Fault{"dropped", true}}) {
        SCOPED_TRACE(f.name);
        agree = false;
        dropAdds = f.drop;
        ASSERT_TRUE(driver->tap(screen->doneButton));
        waitAdds(++sent);
        EXPECT_FALSE(friendRowOf("200033"));
        EXPECT_FALSE(friendRowOf("200031"));
        EXPECT_TRUE(screen->isShowSelect);
        EXPECT_EQ(screen->selectABs.size(), 2u);
        EXPECT_EQ(reloads.count, 0);
    }

    agree = true;
    dropAdds = false;
    sent = adds().size(); // the API client may try a dropped request again
    ASSERT_TRUE(driver->tap(screen->doneButton));
    waitAdds(sent + 1);
    // Every attempt must have carried the same ids, repeated ones included. If the dropped request
    // was sent twice, sent is 3 here, the agreed add makes 4, and four equal entries are expected.
    EXPECT_EQ(adds(), std::vector<std::string>(sent + 1, "200033,200031"));
    for (const char* id : {"200033", "200031"}) {
        auto row = friendRowOf(id);
        ASSERT_TRUE(row) << id;
        EXPECT_EQ(ZPInteger(row->status), 2);
        EXPECT_FALSE(row->content) << "a batch add stores no line";
        EXPECT_EQ(messagesWith(id), 0u);
    }
    // Ben was listed but never picked, so the batch must leave him out of the store.
    EXPECT_FALSE(friendRowOf("200032"));
    EXPECT_EQ(reloads.count, 1);
    EXPECT_FALSE(screen->isShowSelect);
    EXPECT_TRUE(screen->selectABs.empty());
    EXPECT_TRUE(screen->doneBtn->isHidden());
    EXPECT_EQ(screen->selectBtn->title(), localized("ZP_BatchAddition"));
    EXPECT_TRUE(screen->headerCheckBoxs.empty());
}

TEST_F(PhoneContactsScreenTest, TheGroupOfferAsksToCreateOrToInviteByWhetherIOwnAPhoneContactGroup) {
    writeBook("13900000041\tAda\n13900000042\tBen\n");
    storeContact("200041", "13900000041", "ada", false);
    storeContact("200042", "13900000042", "ben", true);
    // Stores a group row, then sets its category, creator and room id with an update. The room id
    // is made from the jid, so "g3" gets "id-g3".
    const auto group = [](const std::string& jid, const std::string& creator, int category) {
        storeRow(jid, "Group " + jid, 2, 1);
        EXPECT_TRUE(db()->executeUpdate("UPDATE friend SET category=?, createUserId=?, roomId=? WHERE userId=?",
                                        {category, creator, "id-" + jid, jid}));
    };
    struct Case {
        const char* name;
        std::function<void()> rooms;
        long tag;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"no group", [] {}, Screen::kCreateGroupTag, "ZP_CreateMobileContactGroup"},
        {"somebody else's", [&] { group("g1", "200099", 510); }, Screen::kCreateGroupTag, "ZP_CreateMobileContactGroup"},
        {"mine of another category", [&] { group("g2", kMe, 7); }, Screen::kCreateGroupTag, "ZP_CreateMobileContactGroup"},
        {"mine", [&] { group("g3", kMe, 510); }, Screen::kInviteToGroupTag, "ZP_InviteJoinMobileContactGroup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.rooms();
        shell.alerts.clear();
        auto screen = openScreen();
        ASSERT_EQ(shell.alerts.size(), 1u);
        EXPECT_EQ(shell.alerts[0]->tag, c.tag);
        EXPECT_EQ(shell.alerts[0]->message, localized(c.text));
        EXPECT_EQ(screen->addressBookUser != nullptr, c.tag == Screen::kInviteToGroupTag);
        // The screen is closed before the next case, so each one builds a new screen from the
        // groups stored by then. Opening it through openScreen leaves the contact unread, which
        // keeps the header and the offer coming.
        navigation->popViewController(false);
        settle();
    }

    // Without latest contacts: no header, no offer.
    ASSERT_TRUE(ZPAddressBook::sharedInstance()->updateUnread());
    shell.alerts.clear();
    auto quiet = openScreen();
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_FALSE(quiet->headerView);
    navigation->popViewController(false);
    settle();
}

TEST_F(PhoneContactsScreenTest, ConfirmingTheOfferOpensTheGroupFormOrInvitesIntoMyGroup) {
    writeBook("13900000051\tAda\n13900000052\tBen\n");
    storeContact("200051", "13900000051", "ada", false);
    storeContact("200052", "13900000052", "ben", true);

    // No group yet: while the server lets nobody make groups, a toast.
    auto screen = openScreen();
    ASSERT_EQ(shell.alerts.size(), 1u);
    // Here 1 forbids making groups and 0 allows it. The flag is changed while the same alert is
    // kept, so confirming has to read it at the time of the tap: the first confirmation gives the
    // toast, the second opens the form.
    server().config->isCommonCreateGroup = 1;
    shell.alerts[0]->tap(0); // cancel does nothing
    EXPECT_EQ(navigation->topViewController(), screen);
    shell.alerts[0]->tap(1);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_NotCreateNewRoom")});
    server().config->isCommonCreateGroup = 0;
    shell.alerts[0]->tap(1);
    settle();
    auto form = std::dynamic_pointer_cast<QV_ZPNewRoom_QVVC>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isAddressBook);
    EXPECT_EQ(form->roomName->text(), localized("ZP_MyCellPhoneContactGroup"));
    // The new group is offered both contacts, the latest one and the one already seen, while the
    // picker for an existing group further down gets only the latest.
    EXPECT_EQ(idsOf(form->addressBookArr), (std::vector<std::string>{"200051", "200052"}));
    // Two pops: the form first, then the contacts screen under it, so that the second half starts
    // with a new screen.
    navigation->popViewController(false);
    navigation->popViewController(false);
    settle();

    // My group: the member picker over the latest contacts, all ticked;
    // the tip once the server added them.
    storeRow("room-jid-1", "My phone group", 2, 1);
    // The jid and the room id differ on purpose: the picker has to carry "room-1", and a mix-up
    // with "room-jid-1" would show.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET category=510, createUserId=?, roomId='room-1' WHERE userId=?",
                                    {kMe, "room-jid-1"}));
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1})"));
    shell.alerts.clear();
    screen = openScreen();
    ASSERT_EQ(shell.alerts.size(), 1u);
    shell.alerts[0]->tap(1);
    settle();
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isNewRoom);
    ASSERT_TRUE(picker->room);
    EXPECT_EQ(picker->room->roomId.value_or(""), "room-1");
    EXPECT_EQ(picker->existSet, std::set<std::string>{"200051"});
    ASSERT_EQ(picker->addressBookArr.size(), 1u);
    EXPECT_EQ(picker->addressBookArr[0]->userNickname, "ada");
    EXPECT_EQ(picker->userIds, std::vector<std::string>{"200051"});
    picker->onAdd();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/room/member/update").size() == 1; }));
    // The picker closes and the tip shows only after the reply, so the test waits for the
    // connection to finish as well as for the request.
    ASSERT_TRUE(runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }));
    settle();
    const auto invited = http.requestsTo("/room/member/update")[0];
    const std::string text = invited.formValue("text").empty() ? invited.queryValue("text") : invited.formValue("text");
    // Parsed without exceptions, so text that is not JSON fails the comparison instead of ending
    // the test with a throw.
    EXPECT_EQ(nlohmann::json::parse(text, nullptr, false), nlohmann::json::array({"200051"}));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(windowShows(localized("ZP_InvitingSuccess")));
}

// The position in the section, the cell shown and the contact acted on must agree far down a list,
// both for a tap on the row and for a tap on its box.
TEST_F(PhoneContactsScreenTest, ARowOfALongSectionIsTheContactItShows) {
    // 1,200 contacts under one letter.
    std::string book;
    for (int i = 0; i < 1200; ++i) {
        char line[64];
        // One index ties everything together: 1100 gives the number 13900011100, the name "Anna
        // 1100", the id 211100 and row 1100. The zeros in front keep name order equal to number
        // order; without them "Anna 1100" would sort before "Anna 2".
        std::snprintf(line, sizeof line, "1390001%04d\tAnna %04d\n", i, i);
        book += line;
    }
    writeBook(book);
    {
        auto db_ = db();
        // One transaction holds all 1,200 inserts, which spares a commit for each. db_ is declared
        // first so that it outlives the transaction that refers to it, and the block ends both
        // before the screen reads the store.
        platform::Transaction transaction(*db_);
        for (int i = 0; i < 1200; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "1390001%04d", i);
            storeContact(std::to_string(210000 + i), number, "anna" + std::to_string(i), true);
        }
        ASSERT_TRUE(transaction.commit());
    }
    auto screen = openScreen();
    ASSERT_EQ(screen->letterResultArr.size(), 1u);
    ASSERT_EQ(screen->letterResultArr[0].size(), 1200u);

    // A tap on row 1,100 opens that contact's profile.
    auto cell = cellOf(*screen, "211100");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->index, (platform::IndexPath{0, 1100}));
    EXPECT_EQ(cell->nickName->text(), "Anna 1100 ");
    ASSERT_TRUE(driver->tap(cell));
    settle();
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, "211100");
    EXPECT_EQ(profile->qv_fromAddType, 6);
    navigation->popViewController(false);
    settle(1.2);

    // Its box picks that very contact.
    screen->QV_select_QVBtnAction();
    settle();
    // Another row than the one tapped before, so the pick cannot be left over from the profile
    // step.
    cell = cellOf(*screen, "211050");
    ASSERT_TRUE(cell && driver->tap(cell->checkBox));
    EXPECT_EQ(idsOf(screen->selectABs), std::vector<std::string>{"211050"});
}

// Here the add-friend page hands over the unread rows itself, where the other tests use
// openScreen. That makes it the place to check that opening the screen this way also marks them as
// read.
TEST_F(PhoneContactsScreenTest, TheAddFriendPageOpensItWithTheUnreadRowsAndTheBadgeKeepsOnlyNewFriends) {
    installTabBar();
    writeBook("13900000061\tAda\n13900000062\tBen\n");
    storeContact("200061", "13900000061", "ada", false);
    storeContact("200062", "13900000062", "ben", false);
    // One friend request not yet seen.
    storeRow("10001", "New friends", 2);
    // Gives the new-friend row one unread message, the part of the badge that must outlast the
    // visit to the contacts.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET newMsgs=1 WHERE userId='10001'"));
    auto tab = openTab();
    platform::post(zpcontacts::kRefreshAddressBookNotification);
    settle();
    // Two unread phone contacts plus one new-friend message. Once the screen has been opened the
    // two are gone and 1 is left.
    EXPECT_EQ(tabBadge(), "3");

    auto page = std::make_shared<QV_AddFriend_QVController>();
    page->init();
    navigation->pushViewController(page, false);
    settle();
    page->addressBookAction();
    settle();
    auto screen = std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(idsOf(screen->abUreadArr), (std::vector<std::string>{"200061", "200062"}));
    EXPECT_TRUE(unread().empty());
    EXPECT_EQ(tabBadge(), "1");
}

// Each state is set up once: Ada is ticked in the header, Ben is a friend with no box, Cy is
// ticked in the list and Dee is left unticked for contrast.
TEST_F(PhoneContactsScreenTest, ThePictureInSelectModeWithTheLatestContactsTicked) {
    writeBook("13900000071\tAda\tLove\n13900000072\tBen\tOkri\n13900000073\tCy\tTwombly\n13900000074\tDee\n");
    storeContact("200071", "13900000071", "ada", false);
    storeContact("200072", "13900000072", "ben", false);
    storeContact("200073", "13900000073", "cy", true);
    storeContact("200074", "13900000074", "dee", true);
    storeRow("200072", "ben", 2); // already a friend
    auto screen = openScreen();
    screen->QV_select_QVBtnAction();
    settle();
    ASSERT_EQ(screen->headerCheckBoxs.size(), 2u);
    ASSERT_TRUE(driver->tap(screen->headerCheckBoxs[0]));
    auto cy = cellOf(*screen, "200073");
    ASSERT_TRUE(cy && driver->tap(cy->checkBox));
    // Back to the top, so that the header is in the picture again after the work on the list rows.
    screen->tableView->setContentOffset({0, 0});
    settle();
    EXPECT_FALSE(driver->writeSnapshot("phone-contacts-select").empty());
    // The probe keeps the pixels of this moment, while the frames below are read from the live
    // views. Nothing may scroll or change the layout in between, or the points would miss their
    // targets.
    const PixelProbe probe(window->snapshot());

    // The ticked boxes are green, the unticked one white inside.
    const auto green = platform::Color::fromRgb(0x1AAD19);
    const platform::Rect headerBox = screen->headerCheckBoxs[0]->frameInWindow();
    // A lower bound with a colour tolerance, not an exact count, so that smoothed edges and the
    // tick itself do not matter.
    EXPECT_GT(probe.count(headerBox, [&](platform::Color c) { return PixelProbe::near(c, green, 0.12); }), 60);
    cy = cellOf(*screen, "200073");
    ASSERT_TRUE(cy);
    EXPECT_GT(probe.count(cy->checkBox->frameInWindow(),
                          [&](platform::Color c) { return PixelProbe::near(c, green, 0.12); }), 60);
    auto dee = cellOf(*screen, "200074");
    ASSERT_TRUE(dee);
    EXPECT_EQ(probe.count(dee->checkBox->frameInWindow(),
                          [&](platform::Color c) { return PixelProbe::near(c, green, 0.12); }), 0);
    // The friend's row has no box and a clear "added" button.
    EXPECT_TRUE(screen->headerCheckBoxs[1]->isHidden());
    EXPECT_FALSE(screen->headerAddBtns[1]->isEnabled());

    // The header: the white invitation row, the grey title strip, the
    // latest contacts' rows with their green add button.
    const platform::Rect invite = screen->inviteRow->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({invite.maxX() - 20, invite.y() + 10}), platform::Color::whiteColor()));
    EXPECT_GT(probe.count(platform::Rect(invite.x() + 15, invite.y() + 15, 25, 25),
                          [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x4FC557), 0.12); }),
              100);
    // Ten points above the end of the header's fixed part, which is below the invitation row and
    // just over the first contact.
    EXPECT_TRUE(PixelProbe::near(probe.at({invite.maxX() - 20, invite.y() + Screen::kHeaderTop - 10}),
                                 platform::Color::rgba(0.941, 0.937, 0.957)));
    const platform::Rect add = screen->headerAddBtns[0]->frameInWindow();
    // Three points in from the left edge at half height, to read the button's fill and not its
    // title.
    EXPECT_TRUE(PixelProbe::near(probe.at({add.x() + 3, add.y() + add.height() / 2}),
                                 platform::Color::rgba(0.310, 0.773, 0.341), 0.08));
}

} // namespace
