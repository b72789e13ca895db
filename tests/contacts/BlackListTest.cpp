// The black list opened from the privacy settings: the users I blocked under
// their pinyin letters, search that also shows those who blocked me (status
// -2) and finds the typed text literally, no swipe while searching, the
// removal over the chat server (request, then 509, then on its receipt the
// session's black list drops the id and the "now friends" tip is stored), a
// refused removal that changes nothing, and the picture.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_BlackList_QVController.h"
#include "QV_MineViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSettings_QVCell.h"
#include "QV_ZPSettings_QVViewController.h"
#include "Switch.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the black list screen through its controller and checks the grouped rows, the stored
// friend table and the chat session separately. Grouping finishes some time after it is started,
// so a test waits until sortsShown() equals sortsStarted() before it reads letterResultArr or
// indexArray; reading earlier could see the previous groups.
class BlackListTest : public ContactsTest {
protected:
    using BlackList = QV_BlackList_QVController;
    static constexpr const char* kZoe = "200001";
    static constexpr const char* kYan = "200002";

    // The black list as the privacy settings' row 2 opens it, grouped.
    std::shared_ptr<BlackList> openBlackList() {
        // Problems are reported with EXPECT because the fatal ASSERT macros cannot be used in a
        // function that returns a value. Callers therefore have to check the result for null
        // before they use it.
        auto settings = std::make_shared<QV_ZPSettings_QVViewController>();
        navigation->pushViewController(settings, false);
        settle();
        // The rows above the black list are tapped first, to show that they leave the settings on
        // top. The pause after each one also lets the tap on the black list row through, which
        // would otherwise fall within the guard time of the tap before it.
        for (int row = 0; row < QV_ZPSettings_QVViewController::kBlackListRow; ++row) {
            settings->didSelectRow(*settings->myTableView, {0, row});
            settle(1.2); // past the list's tap guard
            EXPECT_EQ(navigation->topViewController(), settings) << "row " << row << " opens nothing";
        }
        settings->didSelectRow(*settings->myTableView, {0, QV_ZPSettings_QVViewController::kBlackListRow});
        settle();
        // The cast gives null when some other screen is on top, so a wrong push ends here and not
        // in the later checks.
        auto list = std::dynamic_pointer_cast<BlackList>(navigation->topViewController());
        EXPECT_TRUE(list);
        if (!list) return nullptr;
        // Equal counters mean that no started sort is still waiting to be shown.
        EXPECT_TRUE(runUntil([&] { return list->sortsShown() == list->sortsStarted(); }));
        settle();
        return list;
    }
    void type(BlackList& list, const std::string& text) {
        // The text is replaced, not appended, and the change handler is then called by hand. An
        // empty string ends the search and brings the groups back.
        list.seekTextField->setText(text);
        list.textFieldDidChange(*list.seekTextField);
        settle();
    }
    static std::vector<std::string> idsOf(const std::vector<BlackList::UserRef>& rows) {
        std::vector<std::string> ids;
        for (const auto& row : rows) ids.push_back(row->userId);
        // Sorting makes the comparison independent of the order of the results, so expected ids
        // must be written in ascending order. Duplicates stay, so a user found twice fails the
        // check.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static platform::IndexPath pathOf(const BlackList& list, const std::string& id) {
        // Looks only in the grouped rows, not in searchArray, so the path fits the table only
        // while no search is on. A user who is not listed gives {-1, -1}, and tests read a
        // negative section as "gone".
        for (size_t s = 0; s < list.letterResultArr.size(); ++s)
            for (size_t r = 0; r < list.letterResultArr[s].size(); ++r)
                if (list.letterResultArr[s][r]->userId == id) return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    static bool blockedInSession(const std::string& id) {
        // This is the session's list in memory. The status in the friend table is a separate
        // record, so the removal test checks both.
        const auto& black = ZPXMPP::sharedInstance().blackList;
        return std::find(black.begin(), black.end(), id) != black.end();
    }
    int64_t tipsWith(const std::string& id) {
        // Counts the stored tips in the conversation with this user whose text is exactly the
        // localized one. Other message types are passed over, a message without content compares
        // as empty, and no history at all gives 0.
        auto all = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(id);
        int64_t tips = 0;
        if (all)
            for (const auto& m : *all)
                if (m->typeValue() == QV_ZPMessageObject::kTypeTip &&
                    m->content.value_or("") == localized("Quvo_ZPMessageObject_BeFriendAndChat"))
                    ++tips;
        return tips;
    }
};

TEST_F(BlackListTest, LettersSearchWithThoseWhoBlockedMeAndNoSwipeWhileSearching) {
    storeRow("200001", "Zoe", -1);
    storeRow("200002", "Yan", -2);   // blocked me: only search finds her
    storeRow("200003", "", -1);      // no name: not listed
    storeRow("200004", "李四", -1);
    storeRow("200005", "50% off", -1);
    storeRow("200006", "Fifty off", -1);
    storeRow("200007", "Ann", 2);    // a friend, not blocked
    storeRow("200008", "Zed Room", -1, 1);
    auto remarked = std::make_shared<QV_ZPUserObject>();
    storeRow("200009", "zz nickname", -1);
    // The remark is written onto the stored row in a second step, so this user has a name under B
    // and a nickname under Z. Grouping and search can then be seen to use different fields.
    remarked = me()->getFriendWithUserId("200009");
    remarked->remarkName = "Bob";
    ASSERT_TRUE(remarked->updateRemarkName());

    auto list = openBlackList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), localized("ZP_BlackList"));
    EXPECT_EQ(list->seekTextField->placeholder(), localized("ZP_EnterKeyword"));
    // B is Bob, grouped by remark and not by "zz nickname"; F is "Fifty off"; L is 李四 by its
    // pinyin; Z is Zoe; "50% off" starts with no letter and goes under "#", which comes last. "Zed
    // Room", stored with the extra argument 1, must not join Zoe under Z.
    EXPECT_EQ(list->indexArray, (std::vector<std::string>{"B", "F", "L", "Z", "#"}));
    ASSERT_EQ(list->letterResultArr.size(), 5u);
    EXPECT_EQ(namesIn(list->letterResultArr[0]), std::vector<std::string>{"Bob"});
    EXPECT_EQ(namesIn(list->letterResultArr[2]), std::vector<std::string>{"李四"});
    EXPECT_EQ(namesIn(list->letterResultArr[3]), std::vector<std::string>{"Zoe"});
    // The table's sections, its index titles and the separate letter view must all agree with
    // indexArray, or a tapped letter would lead to the wrong section.
    EXPECT_EQ(list->tableView->numberOfSections(), 5);
    EXPECT_EQ(list->tableView->sectionIndexTitles(), list->indexArray);
    EXPECT_EQ(list->letterIndexView->keys(), list->indexArray);
    // A blocked user can be swiped; the one action is the removal.
    const auto actions = list->tableView->actionsForRow(pathOf(*list, kZoe));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, localized("REMOVE"));

    // Search takes in those who blocked me and reads "%" literally.
    type(*list, "Ya");
    // Yan has status -2 and was in none of the groups above, so finding her shows that search
    // covers more rows than the list does.
    EXPECT_EQ(idsOf(list->searchArray), std::vector<std::string>{kYan});
    EXPECT_EQ(list->tableView->numberOfSections(), 1);
    EXPECT_TRUE(list->tableView->sectionIndexTitles().empty());
    EXPECT_TRUE(list->letterIndexView->keys().empty());
    EXPECT_TRUE(list->tableView->actionsForRow({0, 0}).empty()) << "no swipe while searching";
    type(*list, "%");
    // Taken as an SQL wildcard, "%" would match the other names too. Read literally, it is only in
    // "50% off".
    EXPECT_EQ(idsOf(list->searchArray), std::vector<std::string>{"200005"});
    type(*list, "off");
    EXPECT_EQ(idsOf(list->searchArray), (std::vector<std::string>{"200005", "200006"}));
    // Nicknames only: the remark is not searched, the nickname is.
    type(*list, "Bob");
    EXPECT_TRUE(list->searchArray.empty());
    type(*list, "zz");
    EXPECT_EQ(idsOf(list->searchArray), std::vector<std::string>{"200009"});

    // A tap opens the profile as found from a contact list.
    type(*list, "");
    // pathOf below reads the grouped rows, so any sort begun by clearing the text has to be shown
    // first.
    ASSERT_TRUE(runUntil([&] { return list->sortsShown() == list->sortsStarted(); }));
    EXPECT_EQ(list->tableView->numberOfSections(), 5);
    EXPECT_EQ(list->letterIndexView->keys(), list->indexArray);
    settle(1.2);
    list->didSelectRow(*list->tableView, pathOf(*list, kZoe));
    settle();
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, kZoe);
    EXPECT_EQ(profile->qv_fromAddType, 6);
    // The tapped row is kept as currentUser. The next test relies on this to decide which user's
    // receipt counts.
    EXPECT_EQ(list->currentUser->userId, kZoe);
}

TEST_F(BlackListTest, OnlyAFriendReceiptAboutTheChosenRowActsAndA505ToastsTheDelete) {
    storeRow(kZoe, "Zoe", -1);
    storeRow(kYan, "Yan", -1);
    auto list = openBlackList();
    ASSERT_TRUE(list);
    // The sections are Y and Z, so [1][0] is Zoe, which the next line confirms. The any holds its
    // own copy of the row reference, not the vector element.
    std::any zoe = list->letterResultArr[1][0];
    ASSERT_EQ(list->letterResultArr[1][0]->userId, kZoe);
    list->QV_on_QVHeadImage(zoe);
    settle();
    navigation->popViewController(false);
    settle();
    // The toast hook shares ownership of the vector, so a toast that comes after the test body has
    // ended still has somewhere to go.
    auto toasts = std::make_shared<std::vector<std::string>>();
    AppDelegateHooks::shared().toast = [toasts](const std::string& text) { toasts->push_back(text); };
    auto receipt = [&](int type, const std::string& to) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = std::string(kMe);
        m->toUserId = to;
        platform::post(zpstore::kReceiptNotification, m);
    };
    // The store already says the friendship is gone when the receipt comes.
    ASSERT_TRUE(db()->executeUpdate("DELETE FROM friend WHERE userId=?", {std::string(kZoe)}));
    // The first receipt has the right user but the wrong type, the second the right type but the
    // wrong user. Neither may show a toast or clear the chosen row.
    receipt(QV_ZPMessageObject::kTypeText, kZoe);
    receipt(QV_ZPMessageObject::kTypeFriendDelete, kYan);
    EXPECT_TRUE(toasts->empty());
    EXPECT_EQ(list->currentUser->userId, kZoe);
    receipt(QV_ZPMessageObject::kTypeFriendDelete, kZoe);
    // The hook is cleared straight after the post, so the expected toast must be raised while the
    // receipt is being delivered; one put off until later would not be recorded.
    AppDelegateHooks::shared().toast = nullptr;
    EXPECT_EQ(*toasts, std::vector<std::string>{localized("ZPAlert_DeleteFirend")});
    ASSERT_TRUE(runUntil([&] { return list->sortsShown() == list->sortsStarted(); }));
    // Zoe's row was already deleted from the store, so the new grouping leaves only Yan under Y,
    // and the chosen row is released.
    EXPECT_FALSE(list->currentUser);
    EXPECT_EQ(list->indexArray, std::vector<std::string>{"Y"});
}

TEST_F(BlackListTest, NothingBlockedGivesAnEmptyList) {
    // Status 2 is a friend, so the only stored user does not belong here. The empty list must have
    // no sections at all, not one section without rows.
    storeRow("200001", "Ann", 2);
    auto list = openBlackList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->sortsShown(), list->sortsStarted());
    EXPECT_TRUE(list->indexArray.empty());
    EXPECT_EQ(list->tableView->numberOfSections(), 0);
}

TEST_F(BlackListTest, TheMeTabOpensThePrivacySettings) {
    // The settings record comes first; a refusal opens nothing and shows
    // nothing.
    auto toasts = std::make_shared<std::vector<std::string>>();
    AppDelegateHooks::shared().toast = [toasts](const std::string& text) { toasts->push_back(text); };
    // The handler holds this flag by reference, so changing it later changes the next answer. It
    // is flipped only once the first request has been dealt with.
    bool refuse = true;
    http.on("POST", "/user/settings", [&refuse](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::json(refuse ? nlohmann::json{{"resultCode", 0}, {"resultMsg", "no"}}.dump()
                                       : nlohmann::json{{"resultCode", 1}, {"data", {{"isEncrypt", 1}}}}.dump());
    });
    auto mine = std::make_shared<QV_MineViewController>();
    mine->init();
    navigation->pushViewController(mine, false);
    settle();
    // The tag depends on whether red packets are on, so it is worked out from the controller's own
    // flag after init and not written as a fixed number.
    const auto row = mine->buttonWithTag(QV_MineViewController::tagForRow(2, 1, mine->qv_redPacketOn));
    ASSERT_TRUE(row);
    // The header's profile fetch holds the wait indicator, which takes
    // every touch, until it is answered.
    ASSERT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }));
    settle();
    ASSERT_TRUE(driver->tap(row));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/settings").size() == 1; }));
    // A recorded request only shows that the server has it. The wait for the indicator and the
    // pause after it give the refusal time to be handled, so a wrongly opened screen or a toast
    // would show up in the checks below.
    ASSERT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }));
    settle(0.5);
    EXPECT_EQ(navigation->topViewController(), mine);
    EXPECT_TRUE(toasts->empty());
    refuse = false;
    ASSERT_TRUE(driver->tap(row));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != mine; }));
    settle();
    auto settings = std::dynamic_pointer_cast<QV_ZPSettings_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(settings);
    // The settings screen gets only the "data" object, without the resultCode around it.
    EXPECT_EQ(settings->dataSorce, (nlohmann::json{{"isEncrypt", 1}}));
    EXPECT_EQ(settings->myTableView->numberOfRows(0), QV_ZPSettings_QVViewController::kRowCount);
    auto encrypt = std::dynamic_pointer_cast<QV_ZPSettings_QVCell>(
        settings->myTableView->cellForRowAtIndexPath({0, QV_ZPSettings_QVViewController::kEncryptRow}));
    ASSERT_TRUE(encrypt);
    EXPECT_TRUE(encrypt->mySwitch->isOn()) << "the switch shows the fetched record";
    const auto asked = http.requestsTo("/user/settings");
    // One request for the refused tap and one for the accepted tap: each tap asks the server
    // again.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back().formValue("userId"), ZPServer::sharedServer().myself->userId);
}

TEST_F(BlackListTest, ThePicture) {
    storeRow("200001", "Zoe", -1);
    storeRow("200004", "李四", -1);
    storeRow("200005", "Ann", -1);
    auto list = openBlackList();
    ASSERT_TRUE(list);
    // Layout has to be done before the snapshot and the rectangles are taken, or the probes would
    // look in the wrong places.
    window->layoutIfNeeded();
    EXPECT_FALSE(driver->writeSnapshot("black-list").empty());
    const PixelProbe probe(window->snapshot());
    // The first section's letter ("A") in the section colour, on the page
    // background, under the search area.
    const platform::Rect header = list->tableView->rectForHeaderInSection(0);
    const platform::Rect inWindow = list->tableView->convertRectTo(header, window.get());
    // The allowance of 1 is for rounding in the conversion to window coordinates.
    EXPECT_GE(inWindow.y(), list->qv_heightHeader + BlackList::kSearchAreaHeight - 1);
    const platform::Rect letter(inWindow.x() + 10, inWindow.y() + 5, 14, inWindow.height() - 10);
    // Smoothed glyph edges blend with the background, so the colour is matched loosely and a
    // handful of pixels is enough.
    EXPECT_GT(probe.count(letter, [](platform::Color c) { return PixelProbe::near(c, BlackList::sectionTitleColor(), 0.15); }),
              4);
    // Sampled in the middle of the header's width, well away from the letter at its left end.
    EXPECT_TRUE(PixelProbe::near(probe.at({inWindow.x() + inWindow.width() / 2, inWindow.y() + 2}),
                                 UIFactory::sharedUIFactory().globalBgColor));
    // The search area is white between the field and the right edge.
    const platform::Rect field = list->seekTextField->convertRectTo(list->seekTextField->bounds(), window.get());
    EXPECT_TRUE(PixelProbe::near(probe.at({field.x() + field.width() + 4, field.y() + 2}), platform::Color::whiteColor()));
    // The index letters are drawn at the right edge, below the search area.
    const platform::Rect index = driver->frameInWindow(*list->letterIndexView);
    EXPECT_GE(index.y(), list->qv_heightHeader + BlackList::kSearchAreaHeight - 1);
    EXPECT_NEAR(index.maxX(), window->bounds().width(), 1);
    // A, L and Z are stacked here, so the ink must span some height; a blank strip would give
    // none.
    EXPECT_GT(probe.inkBounds(index, UIFactory::sharedUIFactory().globalBgColor).height(), 20);
}

// The removal goes over the chat server.
class BlackListRemoveTest : public BlackListTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        // The base class fills in its own options first; the two accounts are then added so that
        // connectPeer can sign in as Zoe and Yan.
        BlackListTest::configureServer(options);
        options.users.push_back({kZoe, std::string(kZoe) + "-secret"});
        options.users.push_back({kYan, std::string(kYan) + "-secret"});
    }
    static size_t unblocksIn(const SessionPeer& peer) {
        size_t n = 0;
        for (const auto& m : peer.messages) {
            // Parsing without exceptions turns a body that is not JSON into a discarded value,
            // which is not an object and is skipped. A body without a type counts as 0.
            const auto body = nlohmann::json::parse(m.body(), nullptr, false);
            if (body.is_object() && body.value("type", 0) == QV_ZPMessageObject::kTypeFriendUnblack) ++n;
        }
        return n;
    }
};

TEST_F(BlackListRemoveTest, RequestThen509ThenTheReceiptUnblocksAndARefusalChangesNothing) {
    ASSERT_TRUE(loginAndWait());
    auto zoe = connectPeer(kZoe, "phone");
    // A peer must be available before the server delivers chat messages sent to its bare address.
    // The sync makes sure that the presence has been processed before anything is sent.
    zoe->send(platform::XmlElement::presence());
    ASSERT_TRUE(zoe->sync());
    auto yan = connectPeer(kYan, "phone");
    yan->send(platform::XmlElement::presence());
    ASSERT_TRUE(yan->sync());
    storeRow(kZoe, "Zoe", -1);
    storeRow(kYan, "Yan", -1);
    auto& black = ZPXMPP::sharedInstance().blackList;
    // This is a reference to the session's own list, so the assignment puts both users in it.
    // Together with status -1 in the store, they are now blocked in both places.
    black = {kZoe, kYan};
    // Yan's removal is refused; Zoe's goes through.
    http.on("POST", "/friends/blacklist/delete", [](const RecordedRequest& request, TestReply& reply) {
        reply = request.formValue("toUserId") == kYan
                    ? TestReply::json(R"({"resultCode":0,"resultMsg":"refused"})")
                    : TestReply::json(R"({"resultCode":1})");
    });
    auto list = openBlackList();
    ASSERT_TRUE(list);

    ASSERT_TRUE(list->tableView->performRowAction(pathOf(*list, kYan), localized("REMOVE")));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/blacklist/delete").size() == 1; }));
    // Proving that nothing was sent takes time: the pause lets a wrong 509 go out, and the sync
    // then brings in whatever the server had for Yan before the count is read.
    settle(1);
    ASSERT_TRUE(yan->sync());
    EXPECT_EQ(unblocksIn(*yan), 0u) << "no 509 without the server's agreement";
    // A refusal must leave all the records as they were: the row, the session's list, the stored
    // status and the conversation.
    EXPECT_GE(pathOf(*list, kYan).section, 0);
    EXPECT_TRUE(blockedInSession(kYan));
    EXPECT_EQ(count("SELECT status FROM friend WHERE userId='200002'"), -1);
    EXPECT_EQ(tipsWith(kYan), 0);

    ASSERT_TRUE(list->tableView->performRowAction(pathOf(*list, kZoe), localized("REMOVE")));
    // The receipt of the 509 takes the row away.
    ASSERT_TRUE(runUntil([&] { return pathOf(*list, kZoe).section < 0 && list->sortsShown() == list->sortsStarted(); }));
    const auto requests = http.requestsTo("/friends/blacklist/delete");
    ASSERT_EQ(requests.size(), 2u);
    // Yan's refused request is [0], so Zoe's is [1].
    EXPECT_EQ(requests[1].formValue("toUserId"), kZoe);
    EXPECT_FALSE(requests[1].formValue("access_token").empty());
    // The receipt that changed the list and the message reaching Zoe's client are separate events,
    // so her side is waited for as well.
    ASSERT_TRUE(zoe->waitFor([&] { return unblocksIn(*zoe) == 1; }));
    EXPECT_FALSE(blockedInSession(kZoe));
    EXPECT_TRUE(blockedInSession(kYan));
    EXPECT_EQ(tipsWith(kZoe), 1);
    EXPECT_EQ(count("SELECT status FROM friend WHERE userId='200001'"), 2) << "the session stored the friendship";
    bool listed = false;
    // The ungrouped rows are checked too, because a user left there could come back the next time
    // the list is grouped.
    for (const auto& row : list->array) listed = listed || row->userId == kZoe;
    EXPECT_FALSE(listed);
    EXPECT_GE(pathOf(*list, kYan).section, 0);
}

} // namespace
