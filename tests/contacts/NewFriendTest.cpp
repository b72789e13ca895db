// The new-friend list: the row's button by the last event and its pending
// marks (kept beside the stored relation), greeting and passing over the
// real chat server (the 501 only when this pass's reply says so, the
// friendship and the first chat line on its receipt), and the picture.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPNewFriend_QVViewController.h"
#include "TextField.h"
#include "ZPStoreNotifications.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Requests = QV_ZPNewFriend_QVViewController;
using RequestRow = QV_ZPFriend_QVCell;

class NewFriendTest : public ContactsTest {
protected:
    static constexpr const char* kZoe = "200001";
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        ContactsTest::configureServer(options);
        options.users.push_back({kZoe, std::string(kZoe) + "-secret"});
    }
    void SetUp() override {
        ContactsTest::SetUp();
        Requests::resetForTesting();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    std::vector<std::string> toasts;

    static void storeRequest(const std::string& id, const std::string& name, int type, bool mine, int status,
                             double age = 0) {
        auto row = std::make_shared<QV_ZPFriendObject>();
        row->userId = id;
        row->userNickname = name;
        row->type = type;
        row->isMySend = mine ? 1 : 0;
        row->status = status;
        row->content = "hello";
        row->timeCreate = 1700000000 - age;
        ASSERT_TRUE(row->insert()) << id;
    }
    static int64_t storedStatus(const std::string& id) {
        return count("SELECT status FROM newFriend WHERE userId='" + id + "'");
    }
    std::shared_ptr<Requests> openRequests() {
        auto screen = std::make_shared<Requests>();
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    static std::shared_ptr<RequestRow> rowOf(Requests& screen, const std::string& id) {
        for (size_t i = 0; i < screen.array.size(); ++i)
            if (screen.array[i]->userId == id)
                return std::dynamic_pointer_cast<RequestRow>(
                    screen.tableView->cellForRowAtIndexPath({0, static_cast<int>(i)}));
        return nullptr;
    }
    // The button's text, or "" when the status label shows instead.
    static std::string buttonOf(Requests& screen, const std::string& id) {
        auto row = rowOf(screen, id);
        if (!row) return "<no row>";
        EXPECT_NE(row->actionButton->isHidden(), row->statusLabel->isHidden()) << id;
        return row->actionButton->isHidden() ? "" : row->actionButton->title();
    }
    // A friend-protocol message from Zoe to me over the chat server.
    void fromZoe(SessionPeer& zoe, int type, const std::string& content = {}) {
        nlohmann::json body = {{"type", type},          {"fromUserId", kZoe}, {"fromUserName", "Zoe"},
                               {"toUserId", kMe},       {"timeSend", platform::wallNow()}, {"deleteTime", 0}};
        if (!content.empty()) body["content"] = content;
        zoe.sendChat(session().myJid(), body.dump(), platform::xmppstanza::newId());
    }
    // The bodies of type `type` that Zoe's client has received.
    static std::vector<nlohmann::json> receivedBy(SessionPeer& zoe, int type) {
        std::vector<nlohmann::json> bodies;
        for (const auto& message : zoe.messages) {
            auto body = nlohmann::json::parse(message.body(), nullptr, false);
            if (body.is_object() && body.value("type", 0) == type) bodies.push_back(body);
        }
        return bodies;
    }
};

TEST_F(NewFriendTest, TheButtonFollowsTheLastEventAndThePendingMarksAndThePicture) {
    ASSERT_TRUE(loginAndWait());
    struct Case {
        const char* id;
        const char* name;
        int type;
        bool mine;
        int status;
        const char* key; // "" for the status label
    };
    const std::vector<Case> cases = {
        {"200011", "Ann", 500, false, 0, "ZP_Pass"},   {"200012", "Bob", 500, true, 0, ""},
        {"200013", "Cid", 504, false, 0, "ZP_Attion"}, {"200014", "Dan", 504, false, 1, "ZP_SayHi"},
        {"200015", "Eve", 504, false, 2, ""},          {"200016", "Fay", 503, true, 0, "ZP_SayHi"},
        {"200017", "Gus", 503, false, 0, "ZP_AddFriend"}, {"200018", "Hal", 501, false, 2, ""},
        {"200019", "Ivy", 502, false, 0, ""},
    };
    double age = 0;
    for (const auto& c : cases) storeRequest(c.id, c.name, c.type, c.mine, c.status, age++);
    auto screen = openRequests();
    ASSERT_EQ(screen->array.size(), cases.size());
    for (const auto& c : cases) {
        EXPECT_EQ(buttonOf(*screen, c.id), c.key[0] ? localized(c.key) : "") << c.name;
        // Showing a row leaves the stored relation alone.
        EXPECT_EQ(storedStatus(c.id), c.status) << c.name;
    }
    EXPECT_EQ(Requests::pendingMark("200011"), RequestRow::kMarkRequestReceived);
    EXPECT_EQ(Requests::pendingMark("200012"), RequestRow::kMarkRequestSent);
    EXPECT_EQ(rowOf(*screen, "200012")->statusLabel->text(), localized("ZPNewFriend_Passed"));

    settle();
    EXPECT_FALSE(driver->writeSnapshot("contacts-new-friends").empty());
    const PixelProbe probe(window->snapshot());
    // Ann's pending request: the red button; Hal's pass: the grey status
    // text in its place and no red.
    auto ann = rowOf(*screen, "200011");
    const platform::Point inButton = ann->actionButton->convertPointTo({4, 14}, window.get());
    EXPECT_TRUE(PixelProbe::near(probe.at(inButton), RequestRow::buttonColor())) << PixelProbe::describe(probe.at(inButton));
    auto hal = rowOf(*screen, "200018");
    const platform::Rect label = hal->statusLabel->convertRectTo(hal->statusLabel->bounds(), window.get());
    EXPECT_EQ(probe.count(label, [](platform::Color c) { return PixelProbe::near(c, RequestRow::buttonColor()); }), 0);
    EXPECT_GT(probe.count(label, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x666666), 0.2); }),
              4);

    // The filter keeps names containing the text as typed; while it has
    // text no row can be swiped. A swipe deletes the stored row.
    auto type = [&](const std::string& text) {
        screen->seekTextField->setText(text);
        screen->textFieldDidChange(*screen->seekTextField);
        settle();
    };
    type("Ann");
    EXPECT_EQ(screen->tableView->numberOfRows(0), 1);
    EXPECT_TRUE(screen->tableView->actionsForRow({0, 0}).empty());
    type("ann");
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
    type("");
    ASSERT_EQ(screen->tableView->numberOfRows(0), static_cast<int>(cases.size()));
    ASSERT_TRUE(screen->tableView->performRowAction({0, static_cast<int>(cases.size()) - 1}, localized("ZP_Delete")));
    EXPECT_EQ(screen->array.size(), cases.size() - 1);
    EXPECT_EQ(count("SELECT count(*) FROM newFriend WHERE userId='200019'"), 0);
}

TEST_F(NewFriendTest, GreetThenPassSends501OnlyWhenThisPassSaysFriends) {
    ASSERT_TRUE(loginAndWait());
    auto zoe = connectPeer(kZoe, "phone");
    zoe->send(platform::XmlElement::presence());
    ASSERT_TRUE(zoe->sync());
    serveFriendList(nlohmann::json::array({item("200009", "Yan")}));
    auto tab = openTab();
    // The tab's hidden request page does not hold the requests' conversation open.
    EXPECT_FALSE(ZPOpenChat::isOpen("10001"));

    // My follow was sent: the row greets, and the greeting goes out as a 500.
    storeRequest(kZoe, "Zoe", 503, true, 0);
    auto screen = openRequests();
    EXPECT_TRUE(ZPOpenChat::isOpen("10001"));
    ASSERT_EQ(buttonOf(*screen, kZoe), localized("ZP_SayHi"));
    ASSERT_TRUE(driver->tap(rowOf(*screen, kZoe)->actionButton));
    settle();
    ASSERT_TRUE(driver->typeText("Me"));
    ASSERT_TRUE(driver->pressReturn());
    ASSERT_TRUE(zoe->waitFor([&] { return !receivedBy(*zoe, 500).empty(); }));
    EXPECT_EQ(receivedBy(*zoe, 500)[0].value("content", ""), localized("ZPNewFriendVC_Iam") + "Me");
    // On its receipt: the toast, and the row leaves the pool.
    EXPECT_TRUE(runUntil([&] { return screen->poolCell.empty(); }));
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPAlert_SendOK")});

    // Zoe asks, then replies: the row still passes.
    fromZoe(*zoe, 500, "let me in");
    ASSERT_TRUE(runUntil([&] { return buttonOf(*screen, kZoe) == localized("ZP_Pass"); }));
    fromZoe(*zoe, 502, "please");
    ASSERT_TRUE(runUntil([&] { return screen->array.size() == 1 && ZPInteger(screen->array[0]->type) == 502; }));
    settle();
    EXPECT_EQ(buttonOf(*screen, kZoe), localized("ZP_Pass"));

    std::vector<std::string> order;
    auto passToken = platform::observe(zpstore::kFriendPassNotification, [&](const auto&) { order.push_back("pass"); });
    using Message = std::shared_ptr<QV_ZPMessageObject>;
    auto receiptToken = platform::observe(zpstore::kReceiptNotification, [&](const Message& m) {
        if (m && m->typeValue() == QV_ZPMessageObject::kTypeFriendAccepted) order.push_back("receipt");
    });
    EXPECT_FALSE(me()->getFriendWithUserId(kZoe) && ZPInteger(me()->getFriendWithUserId(kZoe)->status) == 2);
    serveFriendList(nlohmann::json::array({item("200009", "Yan"), item(kZoe, "Zoe")}));
    const size_t listFetches = http.requestsTo("/friends/attention/list").size();
    http.reply("POST", "/friends/attention/add", TestReply::json(R"({"resultCode":1,"data":{"type":2}})"));
    // The friend list's own refresh may still have its wait indicator over
    // the window for a moment.
    ASSERT_TRUE(runUntil([&] { return driver->tap(rowOf(*screen, kZoe)->actionButton); }));
    ASSERT_TRUE(runUntil([&] {
        auto f = me()->getFriendWithUserId(kZoe);
        return f && ZPInteger(f->status) == 2 && screen->poolCell.empty() &&
               http.requestsTo("/friends/attention/add").size() == 1;
    })) << prosody().logText();
    const auto adds = http.requestsTo("/friends/attention/add");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].formValue("toUserId"), kZoe);
    EXPECT_EQ(adds[0].formValue("fromAddType"), "0");
    ASSERT_TRUE(zoe->waitFor([&] { return receivedBy(*zoe, 501).size() == 1; }));
    EXPECT_EQ(order, (std::vector<std::string>{"pass", "receipt"}));
    int startLines = 0;
    for (const auto& m : QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(kZoe).value_or(
             std::vector<std::shared_ptr<QV_ZPMessageObject>>{}))
        startLines += m->content == localized("Quvo_ZPFriendObject_StartChat");
    EXPECT_EQ(startLines, 1);
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/attention/list").size() > listFetches; }));
    EXPECT_EQ(buttonOf(*screen, kZoe), "");
    EXPECT_EQ(toasts.size(), 2u);

    // Another pass that the server answers with 3 (waiting): no 501.
    http.reply("POST", "/friends/attention/add", TestReply::json(R"({"resultCode":1,"data":{"type":3}})"));
    screen->QV_clickAddFriend(*rowOf(*screen, kZoe));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/attention/add").size() == 2; }));
    settle();
    ASSERT_TRUE(zoe->sync(session().myJid()));
    EXPECT_EQ(receivedBy(*zoe, 501).size(), 1u);
    EXPECT_TRUE(screen->poolCell.empty());
    screen->actionQuit();
    settle();
    EXPECT_FALSE(ZPOpenChat::isOpen("10001"));
    (void)tab;
}

} // namespace
