// The friend list of the contacts tab: pinyin sections with "#" last and the
// letter index, the header rows and the new-friend badge, search that finds
// what is typed literally, the swipe delete that waits for the 505's receipt
// (and the time-out toast for that send only), remarks, and the picture.

#include "ContactsTestSupport.h"

#include "Button.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_AddressbookSwitch_QVController.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZP_QVCell.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPContactsNotifications.h"
#include "ZPStoreNotifications.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the friend list inside a real contacts tab and checks what it holds and draws. A test
// stores contact rows in the database first, then openFriends pushes the tab and waits for the
// grouping, after which the test reads the list's arrays and views or calls its handlers. Grouped
// rows are read from letterResultArr and indexArray, matches of a search from searchArray.
// FriendDeleteTest below adds a running chat server, because a delete finishes on a message
// receipt.
class FriendListTest : public ContactsTest {
protected:
    // The list counts the sorts it starts and the sorts it has shown; equal counts mean that no
    // grouping is still on its way. Rows stored after this call need a refresh() and the same wait
    // before a test may look for them.
    std::shared_ptr<Friends> openFriends(std::shared_ptr<QV_Addressbook_QVController>* tabOut = nullptr) {
        auto tab = openTab();
        if (tabOut) *tabOut = tab;
        auto friends = tab->friendVC();
        EXPECT_TRUE(runUntil([&] { return friends->sortsShown() == friends->sortsStarted(); }));
        settle();
        return friends;
    }
    // Calls the change handler directly, so a search runs without focus or keyboard. What depends
    // on the keyboard needs driver->typeText instead, as in the letter-by-letter test.
    void type(Friends& friends, const std::string& text) {
        friends.seekTextField->setText(text);
        friends.textFieldDidChange(*friends.seekTextField);
        settle();
    }
    // Ids in list order, for checks that must not depend on a nickname or remark.
    static std::vector<std::string> idsOf(const std::vector<Friends::UserRef>& rows) {
        std::vector<std::string> ids;
        for (const auto& row : rows) ids.push_back(row->userId);
        return ids;
    }
};

TEST_F(FriendListTest, PinyinSectionsWithHashLastAndTheIndexBar) {
    storeRow("200001", "张三");
    storeRow("200002", "Tom");
    storeRow("200003", "alice");
    storeRow("200004", "3D Studio");
    storeRow("200005", "😀 Smile");
    storeRow("200006", "李四");
    storeRow("200007", "Zed");
    storeRow("200008", ""); // no name at all: not listed
    auto remarked = std::make_shared<QV_ZPUserObject>();
    storeRow("200009", "zz nickname");
    remarked = me()->getFriendWithUserId("200009");
    // The remark decides the section: by the nickname "zz nickname" this friend would fall under
    // Z, as "Bob" he is the one row under B.
    remarked->remarkName = "Bob";
    ASSERT_TRUE(remarked->updateRemarkName());
    // Fixed rows, rooms, devices and public accounts are no friends here.
    storeRow("10001", "New friends", 8);
    storeRow("10000", "System", 8);
    storeRow("1100", "Payments", 8, 0, 0, 2);
    // Status 2 is the same as a friend's, so it is the room flag that must keep this row out.
    storeRow("200010", "Room", 2, 1);
    storeRow("200011", "Tablet", 10, 0, 1);
    // Here too the status is a friend's 2; userType 2 alone sets the row apart.
    storeRow("200012", "News", 2, 0, 0, 2);

    auto friends = openFriends();
    // A comes from "alice" in lower case, L from 李四 (Li), Z from 张三 (Zhang) and Zed. Letters
    // without a friend get no section, so eight listed friends make six sections.
    EXPECT_EQ(friends->indexArray, (std::vector<std::string>{"A", "B", "L", "T", "Z", "#"}));
    ASSERT_EQ(friends->letterResultArr.size(), 6u);
    EXPECT_EQ(namesIn(friends->letterResultArr[1]), std::vector<std::string>{"Bob"});
    EXPECT_EQ(namesIn(friends->letterResultArr[2]), std::vector<std::string>{"李四"});
    EXPECT_EQ(idsOf(friends->letterResultArr[4]).size(), 2u); // 张三 and Zed
    std::vector<std::string> hash = namesIn(friends->letterResultArr[5]);
    // Sorted here because the order of rows within "#" is not what this test fixes.
    std::sort(hash.begin(), hash.end());
    EXPECT_EQ(hash, (std::vector<std::string>{"3D Studio", "😀 Smile"}));
    EXPECT_EQ(friends->letterIndexView->keys(), friends->indexArray);
    EXPECT_EQ(friends->tableView->numberOfSections(), 6);

    // The index's k-th entry scrolls to section k.
    friends->LetterIndexNavigationView(*friends->letterIndexView, 4);
    // The offset is read after a layout pass; entry 4 is Z, with four sections above it.
    window->layoutIfNeeded();
    EXPECT_GT(friends->tableView->contentOffset().y, 0);

    // A remark shows at once; the nickname stays the friend's own.
    auto changed = me()->getFriendWithUserId("200002");
    // This object is read afresh from the database, and the new remark is not written back. The
    // list can therefore learn "Thomas" from the notification alone.
    changed->remarkName = "Thomas";
    platform::post(zpcontacts::kFriendRemarkNotification, changed);
    bool shown = false;
    // The flag stays false if the row has vanished from the list, so a lost row fails as well as a
    // stale name.
    for (const auto& row : friends->array)
        if (row->userId == "200002") shown = Friends::displayName(*row) == "Thomas" && row->userNickname == "Tom";
    EXPECT_TRUE(shown);
}

TEST_F(FriendListTest, SearchFindsTheTypedTextLiterallyAndRowsOpenTheirScreens) {
    // Each special character has a row that tells a literal search from an SQL pattern: a quote
    // ends an SQL string, "%" as a wildcard would match all names, and "_" would let "a_b" match
    // "axb" too.
    storeRow("200001", "O'Brien");
    storeRow("200002", "50% off");
    storeRow("200003", "Fifty off");
    storeRow("200004", "a_b");
    storeRow("200005", "axb");
    storeRow("10001", "New friends", 8);
    auto friends = openFriends();
    EXPECT_FALSE(friends->menuView->isHidden());

    type(*friends, "'");
    EXPECT_EQ(idsOf(friends->searchArray), std::vector<std::string>{"200001"});
    // A search replaces the whole layout: the header rows go, the header shrinks, and the matches
    // stand in one section without a letter index.
    EXPECT_TRUE(friends->menuView->isHidden());
    EXPECT_EQ(friends->backView->frame().height(), Friends::kSearchBackViewHeight);
    EXPECT_EQ(friends->tableView->numberOfSections(), 1);
    EXPECT_TRUE(friends->letterIndexView->keys().empty());
    type(*friends, "%");
    EXPECT_EQ(idsOf(friends->searchArray), std::vector<std::string>{"200002"});
    type(*friends, "a_b");
    EXPECT_EQ(idsOf(friends->searchArray), std::vector<std::string>{"200004"});
    // No swipes while searching.
    EXPECT_TRUE(friends->tableView->actionsForRow({0, 0}).empty());
    // The first match is marked in the title.
    auto title = Friends::highlightedTitle("50% OFF", "off", platform::Font::systemFont(15));
    // "50% OFF" has its match at offset 4, after "50% " (offsets 0 to 3), and "off" finds it
    // despite the capitals. A title without a match keeps the plain colour from its start.
    EXPECT_EQ(title.attributesAt(0).foregroundColor, Friends::searchTitleColor());
    EXPECT_EQ(title.attributesAt(4).foregroundColor, Friends::searchMarkColor());
    EXPECT_EQ(Friends::highlightedTitle("Bob", "zz", platform::Font::systemFont(15)).attributesAt(0).foregroundColor,
              Friends::searchTitleColor());

    // "10001" found by search opens the new-friend list.
    type(*friends, "New");
    // Search also covers the fixed rows, which the grouped list leaves out.
    ASSERT_EQ(idsOf(friends->searchArray), std::vector<std::string>{"10001"});
    friends->didSelectRow(*friends->tableView, {0, 0});
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPNewFriend_QVViewController>(navigation->topViewController()));
    navigation->popViewController(false);
    settle();

    // Text gone: the header rows and the grouped list are back; a row opens
    // its chat under the display name.
    type(*friends, "");
    EXPECT_FALSE(friends->menuView->isHidden());
    EXPECT_EQ(friends->backView->frame().height(), Friends::kBackViewHeight);
    ASSERT_FALSE(friends->indexArray.empty());
    friends->tableView->setUserInteractionEnabled(true);
    friends->didSelectRow(*friends->tableView, {0, 0});
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    // Compared with the list's own first row, not a fixed id, since "a_b" and "axb" both belong
    // under A and the test does not settle which comes first.
    EXPECT_EQ(chat->chatPerson()->userId, friends->letterResultArr[0][0]->userId);
}

TEST_F(FriendListTest, TypingASearchLetterByLetterKeepsTheFieldsKeyboard) {
    storeRow("200001", "Carol");
    storeRow("200002", "Dave");
    auto friends = openFriends();
    // A real tap and real key input are needed here, because type() would set the text even if the
    // field had lost its focus.
    ASSERT_TRUE(driver->tap(*friends->seekTextField));
    settle();
    ASSERT_TRUE(friends->seekTextField->isFirstResponder());
    // The first letter hides the header rows, which puts the header back.
    ASSERT_TRUE(driver->typeText("car"));
    settle();
    EXPECT_TRUE(friends->seekTextField->isFirstResponder());
    // If hiding the header rows took the focus away after "c", the later letters would not arrive
    // and the text would fall short of "car".
    EXPECT_EQ(friends->seekTextField->text(), "car");
    EXPECT_EQ(idsOf(friends->searchArray), std::vector<std::string>{"200001"});
}

TEST_F(FriendListTest, TheCoverShowsOnceFadesWhileTypingAndCancelKeepsTheText) {
    storeRow("200001", "Ann");
    auto friends = openFriends();
    EXPECT_EQ(friends->coverView->alpha(), 0);
    EXPECT_TRUE(friends->textFieldShouldBeginEditing(*friends->seekTextField));
    settle();
    EXPECT_EQ(friends->coverView->alpha(), 1);
    // On a screen 390 wide the field is 308 while editing and 370 again after cancel. Typing
    // changes the cover but not this width.
    EXPECT_EQ(friends->seekTextField->frame().width(), platform::Screen::width() - 82);
    type(*friends, "A");
    EXPECT_EQ(friends->coverView->alpha(), 0);
    EXPECT_EQ(friends->seekTextField->frame().width(), platform::Screen::width() - 82);
    type(*friends, "");
    // The cover depends on the text as well as on editing: emptying the field brings it back while
    // the edit goes on.
    EXPECT_EQ(friends->coverView->alpha(), 1);
    type(*friends, "An");
    friends->clickCancelBtn();
    settle();
    EXPECT_EQ(friends->seekTextField->text(), "An");
    EXPECT_EQ(friends->seekTextField->frame().width(), platform::Screen::width() - 20);
}

// The delete goes over the chat server.
class FriendDeleteTest : public FriendListTest {
protected:
    static constexpr const char* kZoe = "200001";
    bool startServerInSetUp() const override { return true; }
    // Zoe needs an account of her own so that she can connect as a peer. The base call must stay:
    // it adds the receipts module, without which no delete would complete.
    void configureServer(ProsodyServer::Options& options) override {
        FriendListTest::configureServer(options);
        options.users.push_back({kZoe, std::string(kZoe) + "-secret"});
    }
};

TEST_F(FriendDeleteTest, ASwipeDeletesOnTheReceiptAndOnlyItsOwnTimeOutShowsTheToast) {
    ASSERT_TRUE(loginAndWait());
    auto zoe = connectPeer(kZoe, "phone");
    zoe->send(platform::XmlElement::presence());
    // Waits until the server has handled her presence, so she is online before the delete is sent.
    ASSERT_TRUE(zoe->sync());
    storeRow(kZoe, "Zoe");
    storeRow("10000", "System", 8);
    http.reply("POST", "/friends/delete", TestReply::json(R"({"resultCode":1})"));
    auto friends = openFriends();
    // Fixed rows cannot be swiped; a friend can.
    auto zoeRow = [&]() -> platform::IndexPath {
        // Searches the current sections on every call, so it can serve as a wait condition while
        // the list regroups. Section -1 means that she is not listed.
        for (size_t s = 0; s < friends->letterResultArr.size(); ++s)
            for (size_t r = 0; r < friends->letterResultArr[s].size(); ++r)
                if (friends->letterResultArr[s][r]->userId == "200001")
                    return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    };
    ASSERT_GE(zoeRow().section, 0);
    // Takes the swipe action by its localized title, whereas the second half of the test calls
    // deleteFriend directly.
    ASSERT_TRUE(friends->tableView->performRowAction(zoeRow(), localized("ZP_Delete")));
    // The receipt of the 505 removes the row.
    ASSERT_TRUE(runUntil([&] { return zoeRow().section < 0; }));
    const auto requests = http.requestsTo("/friends/delete");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formValue("toUserId"), kZoe);
    // Once the receipt is in, the list no longer waits for a message, and the friend is gone from
    // the database as well as from the screen.
    EXPECT_TRUE(friends->pendingDeleteMessageId().empty());
    EXPECT_FALSE(hasRow(kZoe));
    EXPECT_TRUE(driver->toastTexts().empty());

    // Without receipts the row stays and the toast shows once the 505 has
    // timed out; another message's time-out shows nothing here.
    storeRow("200002", "Yan");
    // Yan was stored behind the open list's back, so it has to read the database again and finish
    // sorting before she counts as listed.
    friends->refresh();
    ASSERT_TRUE(runUntil([&] { return friends->sortsShown() == friends->sortsStarted(); }));
    silenceReceipts(true);
    auto other = storeText("other-1", "hello", true, 0, kFriend);
    platform::post(zpstore::kSendTimeOutNotification, other);
    EXPECT_TRUE(driver->toastTexts().empty());
    auto yan = me()->getFriendWithUserId("200002");
    friends->deleteFriend(yan);
    // A pending id shows that the 505 is under way. The clock may move only after that, or the
    // time would pass before there is a message to time out.
    ASSERT_TRUE(runUntil([&] { return !friends->pendingDeleteMessageId().empty(); }));
    // Advances the manual clock by at most 7 x 20 = 140 seconds and stops at the first toast; the
    // short settle lets the app act on each step.
    for (int i = 0; i < 7 && driver->toastTexts().empty(); ++i) {
        clock->advance(20);
        settle(0.2);
    }
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{localized("ZPAlert_SendFilad")});
    // A delete without a receipt must leave the friend both in the database and on the list.
    EXPECT_TRUE(hasRow("200002"));
    bool listed = false;
    for (const auto& row : friends->array) listed = listed || row->userId == "200002";
    EXPECT_TRUE(listed);
    silenceReceipts(false);
}

TEST_F(FriendListTest, HeaderRowsBadgeAndThePicture) {
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
             {"200001", "Ann"}, {"200002", "安娜"}, {"200003", "Bob"}, {"200004", "Carl"}, {"200005", "9 Lives"}})
        storeRow(id, name);
    std::shared_ptr<QV_Addressbook_QVController> tab;
    auto friends = openFriends(&tab);
    ASSERT_EQ(friends->headerRowButtons.size(), 4u);
    EXPECT_TRUE(friends->friendNewNumberButton->isHidden());
    // One call sets the badge on the header row and the dot on the tab above it.
    friends->showNewMsgCount(3);
    EXPECT_FALSE(friends->friendNewNumberButton->isHidden());
    EXPECT_EQ(friends->friendNewNumberButton->title(), "3");
    EXPECT_TRUE(tab->isNewFriendDotShown());
    settle();

    EXPECT_FALSE(driver->writeSnapshot("contacts-friend-list").empty());
    // The picture is taken once and the colour checks below read from it, so the badge has to be
    // set and settled before this point.
    const PixelProbe probe(window->snapshot());
    const auto& badge = *friends->friendNewNumberButton;
    // The picture covers the window, so the point inside the badge must be converted to window
    // coordinates.
    const platform::Point inBadge = badge.convertPointTo({4, 10}, window.get());
    EXPECT_TRUE(PixelProbe::near(probe.at(inBadge), Friends::badgeColor())) << PixelProbe::describe(probe.at(inBadge));
    // The first section header ("A") below the header rows, its letter in
    // the section colour.
    window->layoutIfNeeded();
    const platform::Rect header = friends->tableView->rectForHeaderInSection(0);
    const platform::Rect inWindow = friends->tableView->convertRectTo(header, window.get());
    // A box around the letter: 10 points in from the left, 14 wide, and 5 points clear of the
    // header's top and bottom edges. More than four pixels near the title colour are enough, as
    // smoothed glyph edges blend into the background.
    const platform::Rect letter(inWindow.x() + 10, inWindow.y() + 5, 14, inWindow.height() - 10);
    EXPECT_GT(probe.count(letter, [](platform::Color c) { return PixelProbe::near(c, Friends::sectionTitleColor(), 0.15); }),
              4);
    // Halfway across and 2 points down lies outside the letter's box, so this reads the header's
    // background.
    EXPECT_TRUE(PixelProbe::near(probe.at({inWindow.x() + inWindow.width() / 2, inWindow.y() + 2}),
                                 UIFactory::sharedUIFactory().globalBgColor));

    // The new-friends row clears the counts and opens the requests.
    ASSERT_TRUE(driver->tap(friends->headerRowButtons[0]));
    settle();
    EXPECT_TRUE(friends->friendNewNumberButton->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPNewFriend_QVViewController>(navigation->topViewController()));
    navigation->popViewController(false);
    settle();
    ASSERT_TRUE(driver->tap(friends->headerRowButtons[1]));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPGroup_QVViewController>(navigation->topViewController()));
}

TEST_F(FriendListTest, ThePagerKeepsItsThreePagesLoaded) {
    auto tab = openTab();
    ASSERT_TRUE(tab->switchVC);
    ASSERT_EQ(tab->switchVC->viewControllers.size(), 3u);
    for (const auto& page : tab->switchVC->viewControllers) EXPECT_TRUE(page->isViewLoaded());
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPGroup_QVViewController>(tab->switchVC->viewControllers[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPNewFriend_QVViewController>(tab->switchVC->viewControllers[2]));
    // Pages lie side by side, so page 1 starts one page width to the right.
    EXPECT_EQ(tab->switchVC->viewControllers[1]->view()->frame().x(), tab->switchVC->view()->bounds().width());
    EXPECT_FALSE(tab->switchVC->bgScrollView->isScrollEnabled());
    // On page 2 the scroll view refuses touches that land on a table cell's content but still
    // takes those on a label; going back to page 1 lifts the refusal.
    tab->switchVC->setCurrentPageIndex(2);
    EXPECT_TRUE(tab->switchVC->bgScrollView->isFilterCellGest);
    EXPECT_FALSE(tab->switchVC->bgScrollView->gestureRecognizerShouldReceiveTouch("UITableViewCellContentView"));
    EXPECT_TRUE(tab->switchVC->bgScrollView->gestureRecognizerShouldReceiveTouch("UILabel"));
    tab->switchVC->setCurrentPageIndex(1);
    EXPECT_TRUE(tab->switchVC->bgScrollView->gestureRecognizerShouldReceiveTouch("UITableViewCellContentView"));
}

} // namespace
