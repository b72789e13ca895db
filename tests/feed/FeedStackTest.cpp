// The feed screens against the whole local stack (the development API
// server with its posts, and its Prosody), one stack for the suite: what a
// post's visibility lets each reader's screen show, one user's feed of 60 a
// page with his cover, and a reminder from a friend through Prosody while
// the feed is open.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Circle.h"
#include "Database.h"
#include "HttpClient.h"
#include "LiveRooms.h"
#include "LocalStack.h"
#include "QV_FindViewController.h"
#include "QV_WeiboViewControlle.h"
#include "StackClientSetup.h"
#include "TestRun.h"
#include "WeiboData.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Blog.h"
#include "ZPServer+User.h"
#include "userWeiboVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("FeedStackTest", 150);

namespace {

constexpr const char* kFeedStackKey = "feed-stack-key";

class FeedStackTest : public ChatScreenTest {
protected:
    struct Person {
        std::string phone;
        std::string password;
        std::string id;
    };

    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kFeedStackKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        ChatScreenTest::SetUp();
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        // Three new accounts a test: Ann, and her friends Bob and Cy.
        static int accounts = 0;
        const std::string base = "1390000" + std::to_string(5100 + 3 * accounts++);
        const auto annUser = stack->signedInUser(base, "Ann");
        ann = {base, annUser.password, std::to_string(annUser.userId)};
        annXmppPassword = annUser.xmppPassword;
        bob = makeFriend(std::to_string(std::stoll(base) + 1), "Bob", annUser.userId);
        cy = makeFriend(std::to_string(std::stoll(base) + 2), "Cy", annUser.userId);
    }
    void TearDown() override {
        if (annStream) annStream->disconnect();
        annStream.reset();
        if (window) window->setRootViewController(nullptr);
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        ChatScreenTest::TearDown();
    }

    static Person makeFriend(const std::string& phone, const std::string& name, int64_t friendOf) {
        devserver::NewUser person;
        person.phone = phone;
        person.nickname = name;
        person.friendOf = friendOf;
        std::string error;
        const auto id = devserver::createUser(stack->api().options(), person, name + "-pw", &error);
        EXPECT_TRUE(id) << error;
        return {phone, name + "-pw", id ? std::to_string(*id) : ""};
    }

    void signInAs(const Person& person) { ASSERT_TRUE(client->signIn(person.phone, person.password).ok()); }

    // A text post of the signed-in user; its id.
    std::string postText(const std::string& text, int visible = WeiboData::kVisiblePublic,
                         const std::vector<std::string>& listed = {}) {
        const auto r = client->request([&](ZPServer& s, const auto& to) {
            s.blog().QV_addMessage(text, WeiboData::kTypeText, nlohmann::json::object(), 3, visible, listed, {},
                                   std::nullopt, {}, nlohmann::json(), 0, to);
        });
        EXPECT_TRUE(r.ok()) << r.dict.dump();
        return r.dict.is_object() ? r.dict.value("msgId", "") : "";
    }

    template <class Screen = QV_WeiboViewControlle>
    std::shared_ptr<Screen> open(const std::shared_ptr<QV_ZPUserObject>& user, bool detail = false,
                                 const std::string& detailId = {}) {
        auto feed = std::make_shared<Screen>();
        feed->user = user;
        feed->isDetail = detail;
        feed->qv_detailMsgId = detailId;
        feed->init();
        navigation->pushViewController(feed, false);
        pump(*feed);
        return feed;
    }
    void pump(QV_WeiboViewControlle& feed) {
        EXPECT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(feed.weak_from_this()); }));
        client->settle(0.2);
        window->layoutIfNeeded();
    }
    static std::vector<std::string> ids(const QV_WeiboViewControlle& feed) {
        std::vector<std::string> list;
        for (const auto& p : feed.datas) list.push_back(p ? p->messageId : "");
        return list;
    }
    static bool shows(const QV_WeiboViewControlle& feed, const std::string& id) {
        const auto list = ids(feed);
        return std::find(list.begin(), list.end(), id) != list.end();
    }
    static std::shared_ptr<QV_ZPUserObject> person(const Person& p, const std::string& name) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = p.id;
        row->userNickname = name;
        return row;
    }
    void close(const std::shared_ptr<QV_WeiboViewControlle>& feed) {
        feed->actionQuit();
        settle();
    }

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    Person ann, bob, cy;
    std::string annXmppPassword;
    std::unique_ptr<platform::XmppStream> annStream;
};

std::unique_ptr<LocalStack> FeedStackTest::stack;

TEST_F(FeedStackTest, eachReaderSeesWhatThePostsVisibilityLetsHim) {
    signInAs(ann);
    const std::string forBob = postText("for Bob", WeiboData::kVisibleOnlyListed, {bob.id});
    const std::string mine = postText("only mine", WeiboData::kVisiblePrivate);
    const std::string notCy = postText("not for Cy", WeiboData::kVisibleAllButListed, {cy.id});
    const std::string gone = postText("gone");
    auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite");
    ASSERT_TRUE(opened.database);
    devserver::deleteCirclePost(*opened.database, std::stoll(gone));
    opened.database.reset();

    struct Case {
        const Person* reader;
        bool forBob, mine, notCy;
    } cases[] = {{&ann, true, true, true}, {&bob, true, false, true}, {&cy, false, false, false}};
    for (const auto& c : cases) {
        signInAs(*c.reader);
        auto feed = open(ZPServer::sharedServer().myself);
        EXPECT_EQ(shows(*feed, forBob), c.forBob) << c.reader->phone;
        EXPECT_EQ(shows(*feed, mine), c.mine) << c.reader->phone;
        EXPECT_EQ(shows(*feed, notCy), c.notCy) << c.reader->phone;
        EXPECT_FALSE(shows(*feed, gone)) << c.reader->phone;
        close(feed);
    }

    // A post the reader may not see, or a deleted one, comes back as an
    // empty success: detail mode shows nothing.
    signInAs(cy);
    for (const auto& id : {notCy, forBob, gone}) {
        auto detail = open(ZPServer::sharedServer().myself, true, id);
        EXPECT_TRUE(detail->datas.empty()) << id;
        close(detail);
    }
    signInAs(bob);
    auto detail = open(ZPServer::sharedServer().myself, true, forBob);
    EXPECT_EQ(ids(*detail), std::vector<std::string>{forBob});
}

TEST_F(FeedStackTest, anotherUsersFeedListsSixtyOfHisPostsWithHisCoverAndMyPostsHaveTheCamera) {
    const std::string cover = "https://127.0.0.1:1/covers/ann.jpg";
    signInAs(ann);
    QV_ZPUserObject update;
    update.profile().msgBackGroundUrl = cover;
    ASSERT_TRUE(client->request([&](ZPServer& s, const auto& to) { s.users().QV_updateUser(update, to); }).ok());
    std::vector<std::string> annPosts;
    for (int i = 0; i < 61; ++i) annPosts.push_back(postText("Ann " + std::to_string(i)));
    signInAs(bob);
    const std::string bobPost = postText("Bob's own");

    auto annFeed = open<userWeiboVC>(person(ann, "Ann"));
    ASSERT_EQ(annFeed->datas.size(), 60u);
    for (const auto& p : annFeed->datas) EXPECT_EQ(p->userId, ann.id);
    EXPECT_EQ(annFeed->datas.front()->messageId, annPosts.back());
    EXPECT_TRUE(annFeed->qv_isShowFooterPull());
    EXPECT_FALSE(annFeed->bar_rightBtn);
    EXPECT_EQ(annFeed->topImageUrl, cover);
    EXPECT_EQ(annFeed->title(), "Ann");
    // His cover is not stored as mine.
    EXPECT_NE(platform::UserDefaults::standard().string(zpblog::kFeedCoverDefaultsKey).value_or(""), cover);
    // The next page: the one left.
    annFeed->QV_scrollToPageDown();
    pump(*annFeed);
    EXPECT_EQ(annFeed->datas.size(), 61u);
    close(annFeed);

    auto mine = open<userWeiboVC>(ZPServer::sharedServer().myself);
    EXPECT_TRUE(mine->bar_rightBtn);
    EXPECT_EQ(ids(*mine), std::vector<std::string>{bobPost});
}

TEST_F(FeedStackTest, aFriendsReminderThroughProsodyRebuildsTheHeaderAndReloadsTheFirstPage) {
    signInAs(ann);
    const std::string first = postText("first");
    signInAs(bob);
    ASSERT_TRUE(client->loginXmpp());
    // Ann is among Bob's stored friends, as the friend sync leaves her.
    auto annRow = person(ann, "Ann");
    annRow->status = 2;
    ASSERT_TRUE(annRow->insert());
    auto feed = open(ZPServer::sharedServer().myself);
    ASSERT_TRUE(shows(*feed, first));
    ASSERT_FALSE(feed->qv_remindButton);

    // Ann posts again, then her comment reaches Bob as a reminder.
    signInAs(ann);
    const std::string second = postText("second");
    signInAs(bob);
    platform::XmppStream::Config c;
    c.host = stack->xmpp().host();
    c.port = stack->xmpp().port();
    c.domain = stack->xmpp().domain();
    c.jid = stack->xmpp().jid(ann.id) + "/phone";
    c.password = annXmppPassword;
    c.caFile = stack->caFile();
    c.connectTimeout = 20.0;
    c.reconnectDelays = {};
    annStream = std::make_unique<platform::XmppStream>(std::move(c));
    annStream->connect();
    ASSERT_TRUE(client->runUntil([&] { return annStream->isConnected(); }));

    QV_ZPMessageObject remind;
    remind.setMsgId();
    remind.type = QV_ZPMessageObject::kTypeBlogLike;
    remind.fromUserId = ann.id;
    remind.fromUserName = "Ann";
    remind.toUserId = bob.id;
    remind.toUserName = "Bob";
    remind.objectId = first + ",1,first";
    remind.content = "";
    remind.timeSend = platform::wallNow() + ZPServer::sharedServer().timeDifference / 1000.0;
    auto stanza = platform::XmlElement::message("chat", stack->xmpp().jid(bob.id), *remind.messageId);
    platform::xmppstanza::addReceiptRequest(stanza);
    stanza.setBody(remind.toBodyText());
    annStream->send(stanza);

    ASSERT_TRUE(client->runUntil([&] { return feed->qv_remindButton && shows(*feed, second); }))
        << "no reminder button or no reload";
    pump(*feed);
    EXPECT_EQ(feed->remindArray.size(), 1u);
    EXPECT_EQ(feed->qv_remindLabel->text(), "1" + localized("ZP_PieceNewMessage"));
    EXPECT_EQ(ids(*feed).front(), second);
}

TEST_F(FeedStackTest, theFindTabsFriendCircleShowsAFriendsSamplePostsAndPullingDownReloads) {
    auto options = stack->api().options();
    options.port = stack->api().port();
    nlohmann::json made;
    std::string error;
    ASSERT_TRUE(devserver::sendStackCommand(options, {"post-samples", {{"userId", ann.id}}}, &made, &error)) << error;
    ASSERT_EQ(made["msgIds"].size(), 6u);

    signInAs(bob);
    auto find = std::make_shared<QV_FindViewController>();
    find->init();
    navigation->pushViewController(find, false);
    settle();
    find->buttonClick(QV_FindViewController::kLifeCircleTag);
    auto feed = std::dynamic_pointer_cast<QV_WeiboViewControlle>(navigation->topViewController());
    ASSERT_TRUE(feed);
    pump(*feed);
    ASSERT_EQ(feed->datas.size(), 6u);
    std::set<int> kinds;
    for (const auto& p : feed->datas) {
        EXPECT_EQ(p->userId, ann.id);
        kinds.insert(p->type);
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // The long text carries its newest 20 of 25 comments.
    const auto& text = feed->datas.back();
    EXPECT_EQ(text->type, WeiboData::kTypeText);
    EXPECT_EQ(text->replys.size(), 20u);
    EXPECT_EQ(text->commentCount, 25);
    EXPECT_FALSE(feed->qv_isShowFooterPull());

    // A newer post of Ann's comes with the pull-down, the list replaced.
    signInAs(ann);
    const std::string newer = postText("newer");
    signInAs(bob);
    feed->QV_scrollToPageUp();
    pump(*feed);
    ASSERT_EQ(feed->datas.size(), 7u);
    EXPECT_EQ(feed->datas.front()->messageId, newer);
}

} // namespace
