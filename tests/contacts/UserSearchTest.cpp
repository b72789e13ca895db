// Adding friends by search: the add-friend page (opened from the contacts
// tab's add button, its rows, the account header and the QR card), the
// people its search row finds ("nearby/user" once, the fromAddType each
// result hands the profile), the public-account form and its paged grid,
// and the profile's request over the real chat server; with the pictures.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_AddFriend_QVController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_SearchData.h"
#include "QV_SearchFriendResult_QVController.h"
#include "QV_SkinManage.h"
#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "QV_ZPNear_QVCell.h"
#include "QV_ZPSearchUserList_QVVC.h"
#include "QV_ZPSearchUser_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "RefreshControl.h"
#include "LoadMoreControl.h"
#include "TextField.h"
#include "QV_ZP_QVCell.h"
#include "UIFactory.h"
#include "ZPStoreNotifications.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using AddFriend = QV_AddFriend_QVController;
using Results = QV_SearchFriendResult_QVController;
using Grid = QV_ZPSearchUserList_QVVC;

// Runs the search screens in a test window against canned HTTP replies and, in the last fixture, a
// chat server. SetUp collects toasts and answers profile requests; a test then registers its
// search replies before it opens a screen, since the screens ask as they appear. On the friend
// path openFromTab, searchFor and resultsShown are called in that order, each relying on the
// screen the one before left on top. PublicSearchTest replaces that path with the form and its
// grid and counts requests to follow the paging. UserSearchRequestTest carries a result on to the
// friend request and the greeting a connected peer receives.
class UserSearchTest : public ContactsTest {
protected:
    // The base SetUp runs first, because the lines after it use the server configuration and the
    // HTTP stub. A test that needs another setting or reply overrides it later, before opening its
    // page.
    void SetUp() override {
        ContactsTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        server().config->hideSearchByFriends = 1;
        server().config->isCommonFindFriends = 0;
        // My own profile, and anyone else's by the asked id.
        http.on("POST", "/user/get", [](const RecordedRequest& request, TestReply& reply) {
            const std::string id = request.formValue("userId");
            // The leading "0" keeps std::stoll from throwing when the request has no userId: ""
            // becomes "0" and reads as 0, while "300001" becomes "0300001" and still reads as
            // 300001.
            nlohmann::json user = {{"userId", std::stoll("0" + id)}, {"nickname", id == kMe ? "Me" : "Person " + id}};
            // Only my own profile has an account name; the add-friend page's header shows it as
            // "My account: zp_me".
            if (id == kMe) user["account"] = "zp_me";
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", user}}.dump());
        });
    }

    // "nearby/user" answers these people whatever is asked.
    void servePeople(const nlohmann::json& people) {
        http.reply("POST", "/nearby/user",
                   TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", people}}.dump()));
    }
    // These people carry userType 1, while the accounts served by servePublicAccounts carry 2.
    static nlohmann::json person(int64_t id, const std::string& nickname) {
        return {{"userId", id}, {"nickname", nickname}, {"userType", 1}};
    }

    // The page as the contacts tab's add button opens it, its profile in.
    std::shared_ptr<AddFriend> openFromTab() {
        auto tab = openTab();
        // The checks here are EXPECT, not ASSERT, because a gtest ASSERT returns without a value
        // and so cannot stand in a function that returns a page.
        EXPECT_TRUE(driver->tap(tab->addButton));
        settle();
        auto page = std::dynamic_pointer_cast<AddFriend>(navigation->topViewController());
        EXPECT_TRUE(page);
        if (page) {
            // Waits until the page holds my profile. A test that delays the "/user/get" reply
            // therefore cannot use this helper and has to push the page itself.
            EXPECT_TRUE(runUntil([&] { return page->user != nullptr; }));
        }
        settle();
        return page;
    }
    // Gives null when there is no cell at that place or it is of another class, so callers check
    // the result before using it.
    static std::shared_ptr<QV_AddFriend_QVCell> rowOf(AddFriend& page, int section, int row) {
        return std::dynamic_pointer_cast<QV_AddFriend_QVCell>(page.tableView->cellForRowAtIndexPath({section, row}));
    }
    // Types the keyword into the search row and presses its return key.
    void searchFor(AddFriend& page, const std::string& keyword) {
        // The search row is the first row of the first section. A failed ASSERT in this helper
        // leaves only the helper; the caller goes on and is stopped by resultsShown, which returns
        // null when no results screen is on top.
        auto row = rowOf(page, 0, 0);
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver->tap(row->textField));
        // An empty keyword types nothing, but the return key is still pressed below, so the search
        // starts with an untouched field.
        if (!keyword.empty()) {
            ASSERT_TRUE(driver->typeText(keyword));
        }
        ASSERT_TRUE(driver->pressReturn());
        settle();
    }
    // Null when the top screen is of another class, so a call also tests which screen the
    // navigation has reached.
    template <class Screen>
    std::shared_ptr<Screen> topAs() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // The results after their one request came back.
    std::shared_ptr<Results> resultsShown() {
        auto results = topAs<Results>();
        EXPECT_TRUE(results);
        if (!results) return nullptr;
        // Waits for exactly one request since the test began and for the progress indicator to go.
        // A screen that asked twice would never meet the condition, and a second search in the
        // same test could not use this helper.
        EXPECT_TRUE(runUntil([&] { return http.requestsTo("/nearby/user").size() == 1 && !wait(); }));
        settle();
        return results;
    }
    bool wait() const { return QV_ZPProgressIndicator::sharedInstance()->isShowing(); }

    // Filled by the hook in the order shown. Some tests compare the whole list, so one unexpected
    // toast is enough to fail them.
    std::vector<std::string> toasts;
};

TEST_F(UserSearchTest, TheSearchRowsPlaceholderFollowsHowAccountsAreNamed) {
    struct Case {
        // Held as JSON because the setting may come as a number, a string or null.
        nlohmann::json regeditPhoneOrName;
        std::string placeholder;
    };
    const std::string name = localized("Quvo_UserName_Quvo"), phone = localized("ZPBinding_PhoneRow");
    // Only 1 asks for a user name, and the string "1" counts as the number. 0, 2 and null all fall
    // back to the phone placeholder.
    for (const Case& c : {Case{1, name}, Case{0, phone}, Case{2, phone}, Case{"1", name}, Case{nullptr, phone}}) {
        SCOPED_TRACE(c.regeditPhoneOrName.dump());
        server().config->regeditPhoneOrName = c.regeditPhoneOrName;
        // The rows are built from the configuration at the time of the call, so each case sets its
        // value first and needs no page.
        const nlohmann::json items = AddFriend::itemsForConfiguration();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0][0]["title"], c.placeholder);
        EXPECT_EQ(items[0][0]["type"], QV_AddFriend_QVCell::kSearchRow);
    }
}

TEST_F(UserSearchTest, TheFormRowLaysOutEachTypeAndLeavesTheCurrentOneAlone) {
    auto cell = QV_AddFriend_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "row");
    cell->setFrame(platform::Rect(0, 0, 375, 56));
    // The row gets an icon because the icon's frame is checked below along with the texts.
    cell->iconImageView->setImage(QV_SkinManage::imageNamed("icon_search"));
    struct Case {
        uint64_t type;
        bool title, detail, field, arrow;
        double titleHeight, detailHeight;
    };
    // The height left between the two vertical edges. A link row gives half of it to the title and
    // half to the detail; the other types give it all to the title and leave the detail a height
    // of 0.
    const double room = 56 - 2 * QV_AddFriend_QVCell::kDefaultVerticalEdge;
    for (const Case& c : {Case{QV_AddFriend_QVCell::kLinkRow, true, true, false, true, room / 2, room / 2},
                          Case{QV_AddFriend_QVCell::kTitleRow, true, false, false, true, room, 0},
                          Case{QV_AddFriend_QVCell::kSearchRow, false, false, true, false, room, 0}}) {
        SCOPED_TRACE(c.type);
        cell->setType(c.type);
        // Forces the layout now, since the frames read below would otherwise still be those of the
        // previous type.
        cell->layoutIfNeeded();
        EXPECT_EQ(!cell->titleLabel->isHidden(), c.title);
        EXPECT_EQ(!cell->contentLabel->isHidden(), c.detail);
        EXPECT_EQ(!cell->textField->isHidden(), c.field);
        EXPECT_EQ(!cell->accessoryImageView->isHidden(), c.arrow);
        // Checked even for the search row, whose title is hidden: its frame is still laid out, and
        // the text field takes its x from the same place.
        EXPECT_DOUBLE_EQ(cell->titleLabel->frame().height(), c.titleHeight);
        EXPECT_DOUBLE_EQ(cell->contentLabel->frame().height(), c.detailHeight);
        // The text field spans the row where title and detail would be.
        EXPECT_DOUBLE_EQ(cell->textField->frame().height(), 56);
        EXPECT_DOUBLE_EQ(cell->textField->frame().x(), cell->titleLabel->frame().x());
        EXPECT_DOUBLE_EQ(cell->iconImageView->frame().x(), QV_AddFriend_QVCell::kFormIconInset);
        EXPECT_DOUBLE_EQ(cell->iconImageView->frame().midY(), 28);
    }
    // The same type again changes nothing: the owner's arrow stays shown.
    cell->accessoryImageView->setHidden(false);
    // The loop ended with the search type, so this call sets the type the cell already has.
    // Applied afresh, that type would hide the arrow again.
    cell->setType(QV_AddFriend_QVCell::kSearchRow);
    EXPECT_FALSE(cell->accessoryImageView->isHidden());
    // The return key reaches the callback with the field, and goes through.
    std::string typed;
    cell->onTextFieldReturnKeyPress = [&](QV_AddFriend_QVCell&, platform::TextField& field) { typed = field.text(); };
    cell->textField->setText("ann");
    // Asks the field's delegate directly, as the return key would. True lets the key go through,
    // and the callback has run by the time the call returns.
    EXPECT_TRUE(cell->textField->delegate().shouldReturn(*cell->textField));
    EXPECT_EQ(typed, "ann");
}

TEST_F(UserSearchTest, TheTabsAddButtonOpensThePageWithItsRowsAccountAndPicture) {
    // Set before the page opens, so that its search row asks for a user name; the placeholder
    // check below depends on it.
    server().config->regeditPhoneOrName = 1;
    auto page = openFromTab();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), localized("Quvo_ZPNear_QuvoVC_AddFriends"));
    auto search = rowOf(*page, 0, 0);
    auto phone = rowOf(*page, 1, 0);
    auto invite = rowOf(*page, 1, 1);
    ASSERT_TRUE(search && phone && invite);
    EXPECT_EQ(search->textField->placeholder(), localized("Quvo_UserName_Quvo"));
    EXPECT_EQ(search->textField->returnKeyType(), platform::ReturnKeyType::Search);
    EXPECT_FALSE(search->textField->isHidden());
    EXPECT_TRUE(search->titleLabel->isHidden());
    EXPECT_TRUE(search->accessoryImageView->isHidden());
    EXPECT_EQ(phone->titleLabel->text(), localized("ZPUserSearch_PhoneContacts"));
    EXPECT_EQ(phone->contentLabel->text(), localized("ZPUserSearch_PhoneContactsDetail"));
    EXPECT_EQ(invite->titleLabel->text(), localized("ZPUserSearch_InviteFriends"));
    // The link row: the title over the detail, each half of the room inside
    // the vertical edges, both starting 15 pt after the icon.
    const auto title = phone->titleLabel->frame(), detail = phone->contentLabel->frame();
    EXPECT_DOUBLE_EQ(title.y(), phone->verticalEdge);
    EXPECT_DOUBLE_EQ(title.maxY(), detail.y());
    EXPECT_DOUBLE_EQ(title.height(), detail.height());
    // With the two checks before it, this closes the sum: the title starts at the top edge, the
    // detail follows without a gap and at equal height, and it ends one edge above the card's
    // bottom.
    EXPECT_DOUBLE_EQ(detail.maxY(), phone->bgView->bounds().height() - phone->verticalEdge);
    EXPECT_DOUBLE_EQ(title.x(), phone->iconImageView->frame().maxX() + QV_AddFriend_QVCell::kFormTextGap);
    EXPECT_DOUBLE_EQ(phone->iconImageView->frame().x(), QV_AddFriend_QVCell::kFormIconInset);
    // The account header, filled by the profile.
    ASSERT_TRUE(page->accountLabel && page->qrImageView);
    EXPECT_EQ(page->accountLabel->text(), "My account: zp_me");

    EXPECT_FALSE(driver->writeSnapshot("usersearch-add-friend").empty());
    const PixelProbe probe(window->snapshot());
    // The QR icon's grey ink beside the account text, the white cards.
    const platform::Rect qr = page->qrImageView->frameInWindow();
    EXPECT_GT(probe.count(qr, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x8C9AB8), 0.12); }),
              10);
    // The tolerance is wider than for the icon because thin letter strokes blend with what lies
    // behind them and few pixels reach the full grey.
    EXPECT_GT(probe.count(page->accountLabel->frameInWindow(),
                          [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x8C9AB8), 0.2); }),
              10);
    const platform::Rect card = search->bgView->frameInWindow();
    // The point lies 30 points in from the card's right edge at mid-height, over the card's own
    // fill.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 30, card.y() + card.height() / 2}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({card.maxX() - 30, card.y() + card.height() / 2}));
    const platform::Rect gap = search->frameInWindow();
    // Measured from the row and not from its card: 4 points in from the row's left edge is still
    // outside the card, where the page's background shows.
    EXPECT_TRUE(PixelProbe::near(probe.at({gap.x() + 4, gap.y() + gap.height() / 2}),
                                 UIFactory::sharedUIFactory().globalBgColor));

    // The QR icon opens my card; the phone rows open their screens.
    ASSERT_TRUE(driver->tap(page->qrImageView));
    settle();
    auto card_ = std::dynamic_pointer_cast<QV_QRCode_QVViewController>(navigation->presentedViewController());
    ASSERT_TRUE(card_);
    EXPECT_EQ(card_->type, QV_QRCode_QVViewController::kTypeUser);
    EXPECT_EQ(card_->qv_userId, kMe);
    EXPECT_EQ(card_->qv_nickName, "Me");
    // The card is presented over the page, not pushed, so closing it clears
    // presentedViewController and the add-friend page is on top for the next tap.
    ASSERT_TRUE(driver->tap(card_->closeButton));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    ASSERT_TRUE(driver->tap(phone));
    settle();
    EXPECT_TRUE(topAs<QV_ZPAddressBook_QVVC>());
    navigation->popViewController(false);
    settle();
    // The row is looked up again here, so the tap does not rely on the cell fetched before the
    // other screen was pushed and popped.
    ASSERT_TRUE(driver->tap(rowOf(*page, 1, 1)));
    settle();
    EXPECT_TRUE(topAs<QV_ZPInviteAddressBook_QVVC>());
}

TEST_F(UserSearchTest, TheQrCardBeforeTheProfileCameHasNoUser) {
    // Replaces the reply from SetUp with a late one, so that the page is up and can be tapped
    // while it still has no user.
    http.reply("POST", "/user/get", TestReply::delayed(5));
    auto page = std::make_shared<AddFriend>();
    page->init();
    navigation->pushViewController(page, false);
    settle();
    ASSERT_FALSE(page->user);
    // A missing label reads as "" and fails the comparison instead of crashing the test. The
    // prefix is shown even before the account is known.
    EXPECT_EQ(page->accountLabel ? page->accountLabel->text() : "", "My account: ");
    page->clickQrImage();
    settle();
    auto card = std::dynamic_pointer_cast<QV_QRCode_QVViewController>(navigation->presentedViewController());
    ASSERT_TRUE(card);
    // Without a user the card still opens, with an empty id and name; the handler must not read
    // through the null user.
    EXPECT_EQ(card->qv_userId, "");
    EXPECT_EQ(card->qv_nickName, "");
}

TEST_F(UserSearchTest, ResultsTellTheProfileHowEachPersonWasFound) {
    servePeople(nlohmann::json::array({person(300001, "Joanna"), person(300002, "Anne")}));
    auto page = openFromTab();
    ASSERT_TRUE(page);
    searchFor(*page, "ann");
    auto results = resultsShown();
    ASSERT_TRUE(results);
    const auto request = http.requestsTo("/nearby/user").front();
    EXPECT_EQ(request.formValue("nickname"), "ann");
    // formValue gives "" both for a field that is absent and for one that is empty, so this line
    // cannot tell the two apart by itself.
    EXPECT_EQ(request.formValue("sex"), "") << "any sex is not sent";
    EXPECT_EQ(request.formValue("latitude"), "");
    // The paging travels in the query string while the search terms travel in the form, hence the
    // two different readers.
    EXPECT_EQ(request.queryValue("pageSize"), "12");
    EXPECT_EQ(request.queryValue("pageIndex"), "0");
    ASSERT_EQ(results->array.size(), 2u);

    // The rows, and the picture of the results.
    auto first = std::dynamic_pointer_cast<QV_ZP_QVCell>(results->tableView->cellForRowAtIndexPath({0, 0}));
    auto second = std::dynamic_pointer_cast<QV_ZP_QVCell>(results->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title(), "Joanna");
    EXPECT_EQ(second->title(), "Anne");
    // Only the first row draws a line above itself.
    EXPECT_FALSE(first->topLine->isHidden());
    EXPECT_TRUE(second->topLine->isHidden());
    EXPECT_FALSE(driver->writeSnapshot("usersearch-results").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Rect row = first->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({row.maxX() - 20, row.y() + row.height() / 2}), platform::Color::whiteColor()));
    EXPECT_GT(probe.count(first->lbTitle->frameInWindow(),
                          [](platform::Color c) { return PixelProbe::near(c, QV_ZP_QVCell::titleColor(), 0.2); }),
              10);
    const platform::Rect below = results->tableView->frameInWindow();
    // The point is 10 points above the table's bottom, well below two rows, so it shows the
    // background behind the table.
    EXPECT_TRUE(PixelProbe::near(probe.at({below.x() + 10, below.maxY() - 10}), UIFactory::sharedUIFactory().globalBgColor));

    // The nickname test is case-sensitive: Joanna holds "ann", Anne not.
    struct Case {
        int row;
        const char* id;
        int fromAddType;
    };
    // The profile gets 5 when the nickname holds the keyword and 4 when it does not, as for a
    // person matched by something other than the name.
    for (const Case& c : {Case{0, "300001", 5}, Case{1, "300002", 4}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(driver->tap(results->tableView->cellForRowAtIndexPath({0, c.row})));
        settle();
        auto profile = topAs<QV_ZPUserInfo_QVVC>();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->qv_userId, c.id);
        EXPECT_EQ(profile->qv_fromAddType, c.fromAddType);
        // Back to the results, since the next case taps a row of that table.
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(UserSearchTest, AnEmptyKeywordIsSentAsItIsAndFindsNobodyByNickname) {
    servePeople(nlohmann::json::array({person(300001, "Joanna"), person(300002, "Anne")}));
    auto page = openFromTab();
    ASSERT_TRUE(page);
    searchFor(*page, "");
    auto results = resultsShown();
    ASSERT_TRUE(results);
    // The name is optional: an empty keyword must be stored as a present, empty value and not left
    // unset, or the field would not be sent.
    ASSERT_TRUE(results->search && results->search->name);
    EXPECT_EQ(*results->search->name, "");
    EXPECT_EQ(results->search->sex, QV_SearchData::kAnySex);
    const auto request = http.requestsTo("/nearby/user").front();
    // Searches the raw form fields, because formValue would return "" for a missing nickname as
    // well.
    EXPECT_TRUE(std::any_of(request.form.begin(), request.form.end(),
                            [](const auto& field) { return field.first == "nickname"; }))
        << "sent, empty";
    EXPECT_EQ(request.formValue("nickname"), "");
    // An empty string is found in any string, so a plain substring test would give 5 for everyone;
    // the empty keyword has to be ruled out first to get 4.
    for (const auto& result : results->array) EXPECT_EQ(QV_fromAddTypeForResult(result, results->keyword()), 4);
}

TEST_F(UserSearchTest, NothingFoundShowsTheEmptyPictureAndHidesTheTable) {
    servePeople(nlohmann::json::array());
    auto page = openFromTab();
    ASSERT_TRUE(page);
    searchFor(*page, "nobody");
    auto results = resultsShown();
    ASSERT_TRUE(results);
    ASSERT_TRUE(results->emptyView);
    EXPECT_TRUE(results->tableView->isHidden());
    EXPECT_FALSE(driver->writeSnapshot("usersearch-results-empty").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Rect area = results->emptyView->frameInWindow();
    // Counts pixels that are clearly not white. More than 200 of them mean a picture was drawn and
    // not just an empty view placed.
    EXPECT_GT(probe.count(area, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.05); }), 200)
        << "the empty picture is drawn";
}

TEST_F(UserSearchTest, BadRepliesAreReadAsWhatTheyHold) {
    nlohmann::json list = nlohmann::json::array();
    // Entries that are not objects are dropped: of the four here, 7 and "text" go and two people
    // remain.
    QV_mergeSearchResults(list, nlohmann::json::array({person(1, "A"), 7, "text", person(2, "B")}), 0);
    EXPECT_EQ(list.size(), 2u);
    // An object where a list is expected counts as no results. On a later page that must leave the
    // people already found in place.
    QV_mergeSearchResults(list, nlohmann::json::object(), 1);
    EXPECT_EQ(list.size(), 2u) << "a later page without a list adds nothing";
    QV_mergeSearchResults(list, nlohmann::json::array(), 1);
    EXPECT_EQ(list.size(), 2u);
    // A later page is appended: 2 people plus 1 make 3.
    QV_mergeSearchResults(list, nlohmann::json::array({person(3, "C")}), 2);
    EXPECT_EQ(list.size(), 3u);
    // Page 0 clears the list even when the reply holds no list, so old results do not survive a
    // new search.
    QV_mergeSearchResults(list, nullptr, 0);
    EXPECT_TRUE(list.empty()) << "page 0 replaces";
    EXPECT_EQ(QV_fromAddTypeForResult(nlohmann::json::object(), "ann"), 4);
    // A nickname of the wrong type counts as no match. Reading it with json's value() and a string
    // default would throw, so the type has to be checked first.
    EXPECT_EQ(QV_fromAddTypeForResult({{"nickname", 5}}, "ann"), 4);
}

// ---- the public-account search ---------------------------------------------------------------

class PublicSearchTest : public UserSearchTest {
protected:
    // `total` accounts "Service 0" ... paged by the asked limit and page.
    void servePublicAccounts(int total) {
        // The total is captured by value because the handler runs long after this function has
        // returned.
        http.on("POST", "/public/search/list", [total](const RecordedRequest& request, TestReply& reply) {
            const int limit = std::stoi("0" + request.formValue("limit"));
            const int page = std::stoi("0" + request.formValue("page"));
            nlohmann::json data = nlohmann::json::array();
            // With 25 accounts and a limit of 20, page 0 gives 0 to 19, page 1 gives 20 to 24, and
            // page 2 would start at 40, so the loop does not run and the list is empty.
            for (int i = page * limit; i < std::min(total, (page + 1) * limit); ++i)
                data.push_back({{"userId", 100100 + i}, {"nickname", "Service " + std::to_string(i)}, {"userType", 2},
                                {"createTime", 1700000000}});
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
        });
    }
    std::shared_ptr<Grid> searchPublic(const std::string& keyword) {
        auto form = std::make_shared<QV_ZPSearchUser_QVVC>();
        // The type is set before init(), so the form is built for public accounts from the start.
        form->type = QV_ZPSearchUser_QVVC::kTypePublicAccounts;
        form->init();
        navigation->pushViewController(form, false);
        settle();
        // The form focuses its field by itself; the typing below names no field and depends on
        // that focus.
        EXPECT_EQ(driver->focusedInput(), form->name.get()) << "the field takes the keyboard";
        if (!keyword.empty()) {
            EXPECT_TRUE(driver->typeText(keyword));
        }
        EXPECT_TRUE(driver->tap(form->searchButton));
        settle();
        auto grid = topAs<Grid>();
        // The grid is null when the form did not lead to it. Waiting for a request would then only
        // run into the time limit, so the wait is skipped and the caller's ASSERT reports it.
        if (grid) {
            EXPECT_TRUE(runUntil([&] { return !wait() && !http.requestsTo("/public/search/list").empty(); }));
        }
        settle();
        return grid;
    }
    size_t asked() { return http.requestsTo("/public/search/list").size(); }
    void waitForReply(size_t requests) {
        // The count is the total since the test began, including the first search, so successive
        // waits in a test use 2, 3, 4 and so on. An extra request makes the equality fail.
        EXPECT_TRUE(runUntil([&] { return asked() == requests && !wait(); }));
        settle();
    }
};

TEST_F(PublicSearchTest, AnEmptyKeywordStaysOnTheFormWithAToast) {
    auto form = std::make_shared<QV_ZPSearchUser_QVVC>();
    form->type = QV_ZPSearchUser_QVVC::kTypePublicAccounts;
    form->init();
    navigation->pushViewController(form, false);
    settle();
    EXPECT_EQ(form->title(), localized("ZP_SearchPublicNumber"));
    EXPECT_EQ(form->name->placeholder(), localized("ZP_PleaseEnterThe") + localized("ZP_PublicNumber"));
    // The field, its text and its clear button stay on the screen.
    EXPECT_LE(driver->frameInWindow(*form->name).maxX(), window->bounds().width() - 20);
    EXPECT_EQ(form->name->placeholderCut(), platform::TextCut::None) << "the placeholder takes a smaller font where it needs one";
    EXPECT_TRUE(driver->pressReturn()) << "the return key only ends editing";
    EXPECT_EQ(topAs<QV_ZPSearchUser_QVVC>(), form);
    form->onSearch();
    // Exactly one toast: the return key pressed earlier added none, and only onSearch complained
    // about the empty field.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_PleaseEnterTheServerNo.")});
    EXPECT_EQ(topAs<QV_ZPSearchUser_QVVC>(), form);
    EXPECT_TRUE(http.requestsTo("/public/search/list").empty());
}

TEST_F(PublicSearchTest, TheGridPagesUpAndDownAndTheFormGivesWayToIt) {
    // 25 accounts make one full page of 20 and a short one of 5, which gives both an appended page
    // and an end to run past.
    servePublicAccounts(25);
    auto grid = searchPublic("Service");
    ASSERT_TRUE(grid);
    // The form closed itself: back from the grid is the screen that opened it.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(grid->keyWorld, "Service");
    EXPECT_FALSE(grid->isUserSearch);
    ASSERT_TRUE(grid->search && grid->search->name);
    EXPECT_EQ(*grid->search->name, "Service");
    auto first = http.requestsTo("/public/search/list").front();
    EXPECT_EQ(first.formValue("keyWorld"), "Service");
    EXPECT_EQ(first.formValue("limit"), "20");
    EXPECT_EQ(first.formValue("page"), "0");
    ASSERT_EQ(grid->array.size(), 20u);

    // Two columns of (W - 30) / 2, 65 pt higher than wide.
    const double w = platform::Screen::width();
    auto cell = std::dynamic_pointer_cast<QV_ZPNear_QVCell>(grid->collectionView->cellForItem({0, 0}));
    auto next = std::dynamic_pointer_cast<QV_ZPNear_QVCell>(grid->collectionView->cellForItem({0, 1}));
    ASSERT_TRUE(cell && next);
    EXPECT_DOUBLE_EQ(cell->frame().width(), (w - 30) / 2);
    EXPECT_DOUBLE_EQ(cell->frame().height(), (w - 30) / 2 + 65);
    EXPECT_DOUBLE_EQ(cell->frame().x(), 10);
    // The row is 10 + item + 10 + item + 10 wide, so the second item starts one item and two gaps
    // in. On a 375-point screen items are 172.5 wide and 237.5 high, and the second starts at
    // 192.5.
    EXPECT_DOUBLE_EQ(next->frame().x(), 20 + (w - 30) / 2);
    EXPECT_EQ(cell->skillName->text(), "Service 0");
    EXPECT_FALSE(driver->writeSnapshot("usersearch-public-grid").empty());
    const PixelProbe probe(window->snapshot());
    const platform::Rect item = cell->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({item.maxX() - 6, item.maxY() - 6}), platform::Color::whiteColor()));
    // 5 points right of the item is the middle of the 10-point gap between the columns, where the
    // grid's own background shows.
    EXPECT_TRUE(PixelProbe::near(probe.at({item.maxX() + 5, item.y() + 20}), platform::Color::fromRgb(0xE0EEEE)))
        << PixelProbe::describe(probe.at({item.maxX() + 5, item.y() + 20}));

    // Up: the next page, added (a second pull-up while it is on its way asks
    // for nothing); past the last one: nothing added, no toast.
    grid->QV_scrollToPageDown();
    grid->QV_scrollToPageDown();
    // Two requests in all, the search and one pull-up: that is how the ignored second call is
    // noticed.
    waitForReply(2);
    EXPECT_EQ(grid->page, 1);
    EXPECT_EQ(http.requestsTo("/public/search/list").back().formValue("page"), "1");
    EXPECT_EQ(grid->array.size(), 25u);
    grid->QV_scrollToPageDown();
    waitForReply(3);
    // An empty page still counts as loaded and moves the page on, so the next pull-up asks for
    // page 3 and not for page 2 again.
    EXPECT_EQ(grid->page, 2);
    EXPECT_EQ(grid->array.size(), 25u);
    EXPECT_TRUE(toasts.empty());
    // A page that fails is the one the next pull-up asks for again.
    http.reply("POST", "/public/search/list", TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})"));
    grid->QV_scrollToPageDown();
    waitForReply(4);
    // The toast is the server's own message from the failed reply.
    EXPECT_EQ(toasts, std::vector<std::string>{"busy"});
    toasts.clear();
    servePublicAccounts(25);
    grid->QV_scrollToPageDown();
    waitForReply(5);
    // Page 3 was asked for and failed; asking for it again shows that the failure did not move the
    // page on to 4.
    EXPECT_EQ(http.requestsTo("/public/search/list").back().formValue("page"), "3");
    EXPECT_EQ(grid->array.size(), 25u);
    // Down: page 0 again, replacing what was there; the pulls end 1 s later.
    grid->refreshHeader->beginRefreshing();
    waitForReply(6);
    EXPECT_EQ(grid->page, 0);
    EXPECT_EQ(http.requestsTo("/public/search/list").back().formValue("page"), "0");
    // 20 and not 25 or 45: the refreshed first page takes the place of all the loaded ones.
    EXPECT_EQ(grid->array.size(), 20u);
    // Runs just past the second after which a pull ends, with a small margin.
    runFor(1.1);
    EXPECT_FALSE(grid->refreshHeader->isRefreshing());

    // A tap opens the profile with the search's fromAddType.
    ASSERT_TRUE(driver->tap(grid->collectionView->cellForItem({0, 1})));
    settle();
    auto profile = topAs<QV_ZPUserInfo_QVVC>();
    ASSERT_TRUE(profile);
    // The second item has index 1, and the served ids start at 100100.
    EXPECT_EQ(profile->qv_userId, "100101");
    EXPECT_EQ(profile->qv_fromAddType, 5);
    // The tap leaves its index in selectNum, which later tells the grid which item to redraw on
    // the dialled notification.
    EXPECT_EQ(grid->selectNum, 1);
}

TEST_F(PublicSearchTest, NothingFoundSaysSo) {
    servePublicAccounts(0);
    auto grid = searchPublic("Nothing");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->array.empty());
    // An empty first page does raise a toast, unlike an empty page reached by pulling up.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_NoSuchServerNo.IsAvailable")});
}

TEST_F(PublicSearchTest, TheDialledNotificationRedrawsOnlyTheItemTappedLast) {
    servePublicAccounts(3);
    auto grid = searchPublic("Service");
    ASSERT_TRUE(grid);
    // Set by hand in place of a tap, so the grid stays on top and no profile is opened.
    grid->selectNum = 2;
    grid->array[2]["nickname"] = "Renamed";
    // Both entries change behind the grid's back. A full reload would show both new names, so the
    // unchanged first item proves that just one was redrawn.
    grid->array[0]["nickname"] = "Also renamed";
    platform::post(Grid::kNearRefreshCallPhoneNotification);
    settle();
    auto cell = [&](int i) { return std::dynamic_pointer_cast<QV_ZPNear_QVCell>(grid->collectionView->cellForItem({0, i})); };
    EXPECT_EQ(cell(2)->skillName->text(), "Renamed");
    EXPECT_EQ(cell(0)->skillName->text(), "Service 0");
    // The grid has three items, 0 to 2, so the index has to be checked against the list before
    // anything is redrawn.
    grid->selectNum = 7;
    platform::post(Grid::kNearRefreshCallPhoneNotification);
    settle();
    EXPECT_EQ(cell(0)->skillName->text(), "Service 0") << "no item 7: nothing redrawn";
}

// ---- the profile's request over the chat server --------------------------------------------

class UserSearchRequestTest : public UserSearchTest {
protected:
    // The base SetUp consults this; the tests of this fixture need the chat server up before they
    // log in.
    bool startServerInSetUp() const override { return true; }
};

TEST_F(UserSearchRequestTest, TheProfileAsksWithHowThePersonWasFoundAndGreets) {
    ASSERT_TRUE(loginAndWait());
    auto joanna = connectPeer(kPeer, "phone");
    // An XMPP server delivers messages for a user to resources that have announced themselves, so
    // the peer sends its presence, and sync waits until the server has handled it, before any
    // greeting is sent.
    joanna->send(platform::XmlElement::presence());
    ASSERT_TRUE(joanna->sync());
    // The person found has the id of the connected peer, so the greeting from the profile arrives
    // where the test can read it.
    servePeople(nlohmann::json::array({person(std::stoll(kPeer), "Joanna")}));
    http.reply("POST", "/friends/attention/add",
               TestReply::json(R"({"resultCode":1,"data":{"type":1,"toUserId":10060}})"));
    auto page = openFromTab();
    ASSERT_TRUE(page);
    searchFor(*page, "ann");
    auto results = resultsShown();
    ASSERT_TRUE(results);
    ASSERT_TRUE(driver->tap(results->tableView->cellForRowAtIndexPath({0, 0})));
    settle();
    auto profile = topAs<QV_ZPUserInfo_QVVC>();
    ASSERT_TRUE(profile);
    // The first "/user/get" was for my own profile on the add-friend page, so the second is the
    // one that fills this profile, and the button is checked after it.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/get").size() >= 2; }));
    settle();
    ASSERT_FALSE(profile->_btn->isHidden());
    EXPECT_EQ(profile->_btn->title(), localized("ZP_AddFriend"));
    ASSERT_TRUE(driver->tap(profile->_btn));
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/friends/attention/add").empty(); }));
    const auto add = http.requestsTo("/friends/attention/add").front();
    EXPECT_EQ(add.formValue("toUserId"), kPeer);
    // "Joanna" holds the typed "ann", so the 5 given to the profile by the results arrives
    // unchanged in the request.
    EXPECT_EQ(add.formValue("fromAddType"), "5");
    // The greeting goes out; its receipt says the request was sent.
    const auto greetings = [&] {
        std::vector<nlohmann::json> bodies;
        for (const auto& message : joanna->messages) {
            // Parsing without exceptions turns a body that is not JSON into a discarded value,
            // which is_object rejects. Other messages the peer receives are thus skipped instead
            // of ending the test.
            auto body = nlohmann::json::parse(message.body(), nullptr, false);
            if (body.is_object() && body.value("type", 0) == 500) bodies.push_back(body);
        }
        return bodies;
    };
    ASSERT_TRUE(joanna->waitFor([&] { return !greetings().empty(); }));
    // The greeting carries the localized hello as its content and, on the next line, my id as its
    // sender.
    EXPECT_EQ(greetings()[0].value("content", ""), localized("Quvo_ZPUserInfo_QuvoVC_Hello"));
    EXPECT_EQ(greetings()[0].value("fromUserId", ""), kMe);
    ASSERT_TRUE(runUntil([&] {
        // Looks through all the toasts and not just the last one, so another toast around the same
        // time does not matter.
        return std::find(toasts.begin(), toasts.end(), localized("ZPAlert_SayHiOK")) != toasts.end();
    }));
}

} // namespace
