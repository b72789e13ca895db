// The feed screens against the whole local stack (the development API
// server with its posts, and its Prosody), one stack for the suite: what a
// post's visibility lets each reader's screen show, one user's feed of 60 a
// page with his cover, a friend's mention reminded through Prosody while
// the feed is open, what a friend's like, comment and mention leave in the
// reminder table, the counts and the list of the running client, and a video
// meeting from the discover tab that the stack's conference service admits
// the invited friends to, and a friend's post in a client process of his
// own liked, commented and answered in the open feed, then deleted by him.

#include "FeedScreenTestSupport.h"

#include "groups/GroupsTestSupport.h"

#include "Button.h"
#include "ClientProcess.h"
#include "StackPeerProcess.h"
#include "NotificationCenter.h"
#include "ReplyCell.h"
#include "Window.h"
#include "TestPaths.h"
#include "Circle.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "Database.h"
#include "HttpClient.h"
#include "LiveRooms.h"
#include "LocalStack.h"
#include "Label.h"
#include "QV_FindViewController.h"
#include "QV_WeiboCell.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "ProgressHud.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPTabMenuView.h"
#include "StackClientSetup.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "WeiboData.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPAVCallViewController.h"
#include "ZPBlogRemind.h"
#include "ZPBlogRemindVC.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Blog.h"
#include "ZPServer+User.h"
#include "ZPSessionNotifications.h"
#include "ZPTabButton.h"
#include "userWeiboVC.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <set>
#include <utility>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("FeedStackTest", 150);

namespace {

// The stack takes this as its API key and startPeer hands the same value to the peer process, so
// both uses must stay in step or the peer would come with a key the stack was not given.
constexpr const char* kFeedStackKey = "feed-stack-key";

// Works on one stack that outlives the tests, while the client, the peer process and the raw XMPP
// clients belong to a single test. Accounts and posts therefore pile up on the server, and what
// keeps the tests apart is that each one takes phone numbers of its own in SetUp. A test switches
// the signed-in person with signInAs, opens screens with open or openFind, and waits through pump,
// which runs the client's loop until the screen's requests are answered.
class FeedStackTest : public ChatScreenTest {
protected:
    using Person = StackPerson;

    // Runs once, before the first test. The conference service is switched on for the whole suite
    // although only the video meeting test joins a room, since the stack is shared and takes its
    // options when it is built.
    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kFeedStackKey;
        options.xmppLogLevel = "info";
        options.conference = true;
        stack = std::make_unique<LocalStack>(options);
    }
    // Ends the stack with the suite instead of leaving it to the destruction of static objects at
    // process exit.
    static void TearDownTestSuite() { stack.reset(); }

    // The base fixture comes first because the client is built with its clock. Nobody is signed in
    // on the client when this returns: each test starts with signInAs for the person it needs.
    void SetUp() override {
        ChatScreenTest::SetUp();
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        // Four numbers a test: Ann, her friends Bob and Cy, and one a case
        // may add (nextPhone).
        static int accounts = 0;
        // The counter is static, so it goes on from test to test within the process. With a step
        // of 4 the first test gets the endings 5100 (Ann), 5101 (Bob), 5102 (Cy) and 5103 (spare),
        // and the second starts at 5104.
        const std::string base = "1390000" + std::to_string(5100 + kPhonesPerTest * accounts++);
        spare = std::stoll(base) + 3;
        // Ann has to exist before the other two, because her numeric id is what makeFriend ties
        // them to. Bob and Cy are both made friends of Ann here and not of each other.
        const auto annUser = stack->signedInUser(base, "Ann");
        ann = {base, annUser.password, std::to_string(annUser.userId)};
        bob = makeFriend(std::to_string(std::stoll(base) + 1), "Bob", annUser.userId);
        cy = makeFriend(std::to_string(std::stoll(base) + 2), "Cy", annUser.userId);
    }
    // Goes from the users of the shared services down to the services: the meeting quits while its
    // client is still there, the XMPP streams and the peer end, the screens leave the window, and
    // then the singletons are reset. The client goes before the base fixture whose clock it was
    // given. googletest calls this even when SetUp failed halfway, hence the checks for null.
    void TearDown() override {
        if (auto& meeting = AppDelegate::shared().meetingObject; meeting && meeting->meetingScreen())
            meeting->meetingScreen()->actionQuit();
        AppDelegate::shared().meetingObject.reset();
        AppDelegate::shared().mainVc.reset();
        for (auto& raw : rawClients)
            if (raw->stream) raw->stream->disconnect();
        rawClients.clear();
        // The peer's log is printed only for a failed test, and before the reset, as it is read
        // through the peer object. HasFailure also counts failures noted by EXPECT and those from
        // SetUp.
        if (peer) {
            if (HasFailure()) std::fprintf(stderr, "--- log of %s ---\n%s\n", peer->home().c_str(), peer->logText().c_str());
            peer->quit();
            peer.reset();
        }
        // Takes the navigation stack out of the window before the XMPP, login and HTTP singletons
        // that the screens work with are reset.
        if (window) window->setRootViewController(nullptr);
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        client.reset();
        ChatScreenTest::TearDown();
    }

    // The step between the first numbers of two tests. It must cover every number a test can use:
    // Ann, Bob, Cy and the one spare. Raise it before letting a test ask for more.
    static constexpr int kPhonesPerTest = 4;
    // Gives out the spare number and counts on. One call a test stays inside its block; a second
    // would return the number that the next test takes for its Ann (5103, then 5104).
    std::string nextPhone() { return std::to_string(spare++); }

    using RawClient = StackRawClient;
    // A raw XMPP client of that account, online, keeping the bodies that
    // reach it.
    RawClient& rawClient(const LocalStack::SignedInUser& user) {
        // The list holds pointers, so a reference returned earlier stays valid when more clients
        // are added. The meeting test relies on this, keeping three of them at once. They live
        // until TearDown clears the list.
        rawClients.push_back(StackRawClient::connect(*stack, *client, user));
        return *rawClients.back();
    }
    // A friend of the signed-in user in her store, as the friend sync
    // leaves him.
    static void storeFriend(const Person& p, const std::string& name) {
        auto row = person(p, name);
        row->status = 2;
        // ASSERT returns from this helper only and not from the test, which is why the callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(row->insert()) << name;
    }
    // Waits for the requests the screen starts on opening, so that a test begins with a discover
    // tab at rest and later changes to its count come from the test's own steps.
    std::shared_ptr<QV_FindViewController> openFind() {
        auto find = std::make_shared<QV_FindViewController>();
        find->init();
        navigation->pushViewController(find, false);
        EXPECT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(find->weak_from_this()); }));
        settle();
        return find;
    }

    static Person makeFriend(const std::string& phone, const std::string& name, int64_t friendOf) {
        return makeStackFriend(*stack, phone, name, friendOf);
    }

    // Switches this process's one client to another account. Screens opened afterwards with the
    // shared server's `myself` get that person, and requests go out in his name, also those of a
    // screen that was opened earlier.
    void signInAs(const Person& person) { ASSERT_TRUE(client->signIn(person.phone, person.password).ok()); }

    // A text post of the signed-in user; its id.
    std::string postText(const std::string& text, int visible = WeiboData::kVisiblePublic,
                         const std::vector<std::string>& listed = {}) {
        // Goes through the client's own ZPServer, unlike requestAs, which talks to the stack
        // directly and leaves this client untouched. `listed` holds user ids and matters for the
        // two visibilities that name people: only those listed, or all but those listed. If the
        // reply is no object the id comes back empty, with the failure already noted.
        const auto r = client->request([&](ZPServer& s, const auto& to) {
            s.blog().QV_addMessage(text, WeiboData::kTypeText, nlohmann::json::object(), 3, visible, listed, {},
                                   std::nullopt, {}, nlohmann::json(), 0, to);
        });
        EXPECT_TRUE(r.ok()) << r.dict.dump();
        return r.dict.is_object() ? r.dict.value("msgId", "") : "";
    }

    // The fields are set before init and the push, because these start the loading and the first
    // request depends on whose feed it is and on whether a single post is wanted. Returns once the
    // first page is in. Pass userWeiboVC as the type for one person's feed.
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
    // Three steps: wait for the replies to this screen's requests, give the work that follows a
    // reply a moment, then lay out so that rows exist for the new data. The wait is checked with
    // EXPECT, so a test goes on after a timeout and fails at its own checks as well.
    void pump(QV_WeiboViewControlle& feed) {
        EXPECT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(feed.weak_from_this()); }));
        client->settle(0.2);
        window->layoutIfNeeded();
    }
    // A null entry becomes an empty string, so positions in the result match the rows of the feed.
    static std::vector<std::string> ids(const QV_WeiboViewControlle& feed) {
        std::vector<std::string> list;
        for (const auto& p : feed.datas) list.push_back(p ? p->messageId : "");
        return list;
    }
    // Looks in the loaded data and not at visible cells: a post scrolled out of sight counts as
    // shown, one on a page not yet loaded does not.
    static bool shows(const QV_WeiboViewControlle& feed, const std::string& id) {
        const auto list = ids(feed);
        return std::find(list.begin(), list.end(), id) != list.end();
    }
    // Carries just the id and the nickname, enough to open that person's feed. Nothing is stored
    // until a caller inserts the row, as storeFriend does.
    static std::shared_ptr<QV_ZPUserObject> person(const Person& p, const std::string& name) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = p.id;
        row->userNickname = name;
        return row;
    }
    // Leaves through the screen's own quit action and lets it finish, so the next screen is not
    // opened on top of one still closing.
    void close(const std::shared_ptr<QV_WeiboViewControlle>& feed) {
        feed->actionQuit();
        settle();
    }

    // The person in a client process of his own, signed in and online.
    std::unique_ptr<ClientProcess> startPeer(const Person& p, const std::string& name) {
        // Bob needs a process of his own because ZPServer and the XMPP client are shared objects,
        // one a process, and here they belong to the person signed in by the test.
        return startStackPeer(*stack, kFeedStackKey, p.phone, p.password, AppHomeTest::home(), name, runLoop());
    }
    // Handed to the peer helpers as their way to wait. While they wait for the other process, this
    // client's loop keeps turning, so messages and replies for the signed-in user are still
    // handled. It captures the fixture and must not outlive the test.
    std::function<bool(const std::function<bool()>&)> runLoop() {
        return [this](const std::function<bool()>& done) { return client->runUntil(done); };
    }

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<ClientProcess> peer;
    std::unique_ptr<StackClient> client;
    Person ann, bob, cy;
    int64_t spare = 0;
    std::vector<std::unique_ptr<RawClient>> rawClients;
};

std::unique_ptr<LocalStack> FeedStackTest::stack;

TEST_F(FeedStackTest, eachReaderSeesWhatThePostsVisibilityLetsHim) {
    signInAs(ann);
    // One post for each kind of restriction, and a public one that is deleted below. They are made
    // while Ann is signed in; the readers come later, so each opens a feed in which all of this
    // has already happened.
    const std::string forBob = postText("for Bob", WeiboData::kVisibleOnlyListed, {bob.id});
    const std::string mine = postText("only mine", WeiboData::kVisiblePrivate);
    const std::string notCy = postText("not for Cy", WeiboData::kVisibleAllButListed, {cy.id});
    const std::string gone = postText("gone");
    auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite");
    ASSERT_TRUE(opened.database);
    // Deletes in the server's database file, past the API client, so no screen or client is told
    // and only the server's answer can hide the post. Post ids are decimal strings, hence the
    // conversion.
    devserver::deleteCirclePost(*opened.database, std::stoll(gone));
    // Closes this second connection to the database before the server is asked for feeds again.
    opened.database.reset();

    // The expected view of each reader. Ann sees all three, being the author, even where the list
    // names only Bob. Bob is on the first list, barred by the private post, and not on the list of
    // those excluded. Cy is missing from the first list, barred by the second post and named in
    // the third, so he sees none.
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
    // Three different reasons for the same empty answer: Cy is excluded by name, Cy is not among
    // those listed, and the post is deleted.
    for (const auto& id : {notCy, forBob, gone}) {
        auto detail = open(ZPServer::sharedServer().myself, true, id);
        EXPECT_TRUE(detail->datas.empty()) << id;
        close(detail);
    }
    signInAs(bob);
    // The counterpart of the loop above: the same call for a reader who is allowed gives exactly
    // that post. Without it, a detail mode that never loads anything would pass too.
    auto detail = open(ZPServer::sharedServer().myself, true, forBob);
    EXPECT_EQ(ids(*detail), std::vector<std::string>{forBob});
}

TEST_F(FeedStackTest, anotherUsersFeedListsSixtyOfHisPostsWithHisCoverAndMyPostsHaveTheCamera) {
    const std::string cover = "https://127.0.0.1:1/covers/ann.jpg";
    signInAs(ann);
    // Only the cover is filled in. The test compares its address as text and does not need an
    // image to arrive.
    QV_ZPUserObject update;
    update.profile().msgBackGroundUrl = cover;
    ASSERT_TRUE(client->request([&](ZPServer& s, const auto& to) { s.users().QV_updateUser(update, to); }).ok());
    std::vector<std::string> annPosts;
    // One post more than a page of 60, so that a second page exists and holds a single post.
    for (int i = 0; i < 61; ++i) annPosts.push_back(postText("Ann " + std::to_string(i)));
    signInAs(bob);
    const std::string bobPost = postText("Bob's own");

    auto annFeed = open<userWeiboVC>(person(ann, "Ann"));
    // Stops the test on a wrong size, as the checks below take the front of the list. Newest
    // first, the page runs from "Ann 60" to "Ann 1", and "Ann 0" is left for the next page.
    ASSERT_EQ(annFeed->datas.size(), 60u);
    for (const auto& p : annFeed->datas) EXPECT_EQ(p->userId, ann.id);
    EXPECT_EQ(annFeed->datas.front()->messageId, annPosts.back());
    // A full page leaves the pull for more in place. The sample posts test has the opposite case,
    // six posts and no footer.
    EXPECT_TRUE(annFeed->qv_isShowFooterPull());
    EXPECT_FALSE(annFeed->bar_rightBtn);
    EXPECT_EQ(annFeed->topImageUrl, cover);
    EXPECT_EQ(annFeed->title(), "Ann");
    // His cover is not stored as mine.
    EXPECT_NE(platform::UserDefaults::standard().string(zpblog::kFeedCoverDefaultsKey).value_or(""), cover);
    // The next page: the one left.
    annFeed->QV_scrollToPageDown();
    pump(*annFeed);
    // The second page is added below the first, 60 + 1, where a pull-down replaces the list.
    EXPECT_EQ(annFeed->datas.size(), 61u);
    close(annFeed);

    // The same screen class with the signed-in user: now the camera button is there, and the list
    // holds Bob's post alone although his friend Ann has 61.
    auto mine = open<userWeiboVC>(ZPServer::sharedServer().myself);
    EXPECT_TRUE(mine->bar_rightBtn);
    EXPECT_EQ(ids(*mine), std::vector<std::string>{bobPost});
}

TEST_F(FeedStackTest, aFriendsMentionRemindedThroughProsodyRebuildsTheHeaderAndReloadsTheFirstPage) {
    signInAs(ann);
    const std::string first = postText("first");
    signInAs(bob);
    // The reminder travels over XMPP, so Bob must be online there before Ann's second post is
    // made.
    ASSERT_TRUE(client->loginXmpp());
    // Ann is among Bob's stored friends, as the friend sync leaves her.
    ASSERT_NO_FATAL_FAILURE(storeFriend(ann, "Ann"));
    auto feed = open(ZPServer::sharedServer().myself);
    ASSERT_TRUE(shows(*feed, first));
    // Makes sure there is no reminder yet, so the button that appears later can only come from the
    // mention.
    ASSERT_FALSE(feed->qv_remindButton);

    // Ann posts again (from her own device, while Bob's is signed in),
    // mentioning Bob: the stack's system account brings him the reminder.
    const auto reply = stack->requestAs(stack->logIn(ann.phone, ann.password), "b/circle/msg/add",
                                        {{"type", "1"}, {"flag", "3"}, {"visible", "1"}, {"cityId", "1"},
                                         {"isAllowComment", "0"}, {"text", "second"}, {"userRemindLook", bob.id}});
    // The value lookup of nlohmann::json throws on anything but an object, so the type is checked
    // first and a broken reply fails here with its text.
    ASSERT_EQ(reply.is_object() ? reply.value("resultCode", 0) : 0, 1) << reply.dump();
    const std::string second = reply["data"].value("msgId", "");

    // Waits for both effects together: the header's button and the reloaded page do not have to
    // arrive in the same turn of the loop.
    ASSERT_TRUE(client->runUntil([&] { return feed->qv_remindButton && shows(*feed, second); }))
        << "no reminder button or no reload";
    pump(*feed);
    EXPECT_EQ(feed->remindArray.size(), 1u);
    EXPECT_EQ(feed->qv_remindLabel->text(), "1" + localized("ZP_PieceNewMessage"));
    EXPECT_EQ(ids(*feed).front(), second);
}

TEST_F(FeedStackTest, theOpenFeedFollowsAReplyADeletionAndAPostMadeOnAnotherScreen) {
    signInAs(ann);
    const std::string walk = postText("Ann's walk");
    // Logs Bob in on the stack only. The client of this process stays Ann's, which is what lets
    // him comment while her screens are open.
    const auto bobUser = stack->logIn(bob.phone, bob.password);
    const auto said = stack->requestAs(bobUser, "b/circle/msg/comment/add", {{"messageId", walk}, {"body", "Lovely"}});
    ASSERT_EQ(said.value("resultCode", 0), 1) << said.dump();
    auto feed = open(ZPServer::sharedServer().myself);
    ASSERT_TRUE(shows(*feed, walk));
    // Reads the feed's data afresh on every call, since a reload may put new objects in the list.
    // It looks at the feed beneath, even while the detail screen is on top, and gives the bodies
    // in the order the feed keeps them, newest first.
    const auto replies = [&] {
        std::vector<std::string> bodies;
        for (const auto& p : feed->datas)
            if (p && p->messageId == walk)
                for (const auto& r : p->replys) bodies.push_back(r ? r->body.value_or("") : "");
        return bodies;
    };
    ASSERT_EQ(replies(), std::vector<std::string>{"Lovely"});

    // The post opened alone on top, as the reminder list opens it; Ann
    // answers there, and the feed beneath shows the answer.
    auto detail = open(ZPServer::sharedServer().myself, true, walk);
    ASSERT_EQ(ids(*detail), std::vector<std::string>{walk});
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(detail->cellForRow(*detail->tableView, {0, 0}));
    ASSERT_TRUE(cell);
    platform::Button comment;
    // Stands in for the comment button of the post's pop-over: the tag carries the action as 1000
    // plus its number. The handler is called directly with it, and the text is then passed in as
    // the input bar would.
    comment.setTag(1000 + QV_WeiboCell::kActionComment);
    detail->btnReplyActionWithCell(comment, *cell);
    detail->onInputText("Thanks Bob");
    EXPECT_TRUE(client->runUntil([&] { return replies() == std::vector<std::string>{"Thanks Bob", "Lovely"}; }))
        << ::testing::PrintToString(replies());

    // She deletes it there: it leaves the feed beneath too.
    pump(*detail);
    // This only raises the question whether to delete. The alert needs its transition before it
    // can be answered, and the post goes after the confirmation.
    detail->delBtnAction(detail->datas[0]);
    settle(platform::ViewController::kTransitionDuration);
    ASSERT_TRUE(driver->answerAlert(localized("ZP_Confirm")));
    EXPECT_TRUE(client->runUntil([&] { return !shows(*feed, walk); })) << "the deleted post stays in the feed";
    close(detail);

    // A post published from another screen (a shared page, a forwarded
    // message) goes through the same API client: the feed shows it.
    const std::string news = postText("News from a shared page");
    EXPECT_TRUE(client->runUntil([&] { return shows(*feed, news); })) << "the new post is missing";
}

TEST_F(FeedStackTest, theFindTabsFriendCircleShowsAFriendsSamplePostsAndPullingDownReloads) {
    // The command must reach the server that is already running, so the copied options get the
    // port it listens on.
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
    // The tab itself creates and pushes the feed, so the test picks it up from the top of the
    // navigation stack instead of building one.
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
    // Six posts and six different kinds: each kind occurs exactly once.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // The long text carries its newest 20 of 25 comments.
    const auto& text = feed->datas.back();
    EXPECT_EQ(text->type, WeiboData::kTypeText);
    EXPECT_EQ(text->replys.size(), 20u);
    EXPECT_EQ(text->commentCount, 25);
    // Six posts do not fill a page, so there is nothing more to pull from below.
    EXPECT_FALSE(feed->qv_isShowFooterPull());

    // A newer post of Ann's comes with the pull-down, the list replaced.
    signInAs(ann);
    const std::string newer = postText("newer");
    // Bob must be signed in again before the pull-down, because the request goes out as whoever is
    // signed in, and with Ann this would be her view of the feed.
    signInAs(bob);
    feed->QV_scrollToPageUp();
    pump(*feed);
    // Seven is the six samples and the new post. Had the reload been added to the old list, there
    // would be 13.
    ASSERT_EQ(feed->datas.size(), 7u);
    EXPECT_EQ(feed->datas.front()->messageId, newer);
}

TEST_F(FeedStackTest, aFriendsLikeCommentAndMentionBecomeThreeRemindersThatCountAndOpenThePost) {
    signInAs(ann);
    const std::string walk = postText("Ann's walk");
    ASSERT_TRUE(client->loginXmpp());
    ASSERT_NO_FATAL_FAILURE(storeFriend(bob, "Bob"));
    // Installed before the first reminder arrives, because the badge is set on the app delegate's
    // main screen. The delegate keeps that screen alive; the test holds on to its tab menu.
    auto tabs = installFeedMainTabMenu()->tb;
    auto find = openFind();
    // Listens from before the first like, so that the count below covers every reminder handled in
    // this test.
    NotificationRecorder<std::shared_ptr<QV_ZPMessageObject>> handled(zpsession::kBlogRemindNotification);

    // Ann's own like of her post tells her nothing; Bob likes it, comments
    // on it, mentions her in a post of his, then takes his like back and
    // gives it again.
    ASSERT_TRUE(client->request([&](ZPServer& s, const auto& to) { s.blog().QV_addPraiseWithMsgId(walk, to); }).ok());
    const auto bobUser = stack->logIn(bob.phone, bob.password);
    // Sends a request in Bob's name past this client, checks that it succeeded and returns the
    // reply's data, which is needed only for the id of his new post.
    const auto bobSays = [&](const std::string& path, const std::vector<std::pair<std::string, std::string>>& form) {
        const auto reply = stack->requestAs(bobUser, path, form);
        EXPECT_EQ(reply.is_object() ? reply.value("resultCode", 0) : 0, 1) << path << " " << reply.dump();
        return reply.is_object() ? reply.value("data", nlohmann::json()) : nlohmann::json();
    };
    bobSays("b/circle/msg/praise/add", {{"messageId", walk}});
    bobSays("b/circle/msg/comment/add", {{"messageId", walk}, {"body", "Lovely"}});
    const std::string withAnn = bobSays("b/circle/msg/add", {{"type", "1"}, {"flag", "3"}, {"visible", "1"},
                                                             {"cityId", "1"}, {"isAllowComment", "0"},
                                                             {"text", "With Ann"}, {"userRemindLook", ann.id}})
                                    .value("msgId", "");
    // The second like reminds Ann again but is not to leave a second row: like, comment, mention
    // and like make four reminders, and the table ends with three.
    bobSays("b/circle/msg/praise/delete", {{"messageId", walk}});
    bobSays("b/circle/msg/praise/add", {{"messageId", walk}});

    // Four reminders come (the second like too), three rows stay.
    ASSERT_TRUE(client->runUntil([&] { return handled.count >= 4; }, 60)) << handled.count << " reminders handled";
    // The wait above ends at four or more. This pause gives a fifth, such as one for Ann's own
    // like, time to show up before the exact count is checked.
    client->settle(0.5);
    EXPECT_EQ(handled.count, 4);
    for (const auto& m : handled.objects) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->fromUserId, bob.id) << "none of Ann's own like";
    }
    // Sorted by type alone, which settles the order because each type is expected once; equality
    // compares all fields. The expected list must therefore be written in rising order of type.
    struct Row {
        int type;
        std::string post;
        std::string preview;
        std::string content;
        bool operator<(const Row& o) const { return type < o.type; }
        bool operator==(const Row& o) const = default;
    };
    std::vector<Row> rows;
    for (const auto& r : ZPBlogRemind::sharedInstance().doFetch()) {
        EXPECT_EQ(r->fromUserId, bob.id);
        EXPECT_EQ(r->fromUserName, "Bob");
        EXPECT_FALSE(r->isRead);
        const int type = r->type.value_or(0);
        // The content is compared for the comment only and left blank for the like and the
        // mention, so the test makes no claim about theirs.
        rows.push_back({type, r->objectId.value_or(""), r->url.value_or(""),
                        type == QV_ZPMessageObject::kTypeBlogComment ? r->content.value_or("") : ""});
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<Row>{{QV_ZPMessageObject::kTypeBlogLike, walk, "Ann's walk", ""},
                                      {QV_ZPMessageObject::kTypeBlogComment, walk, "Ann's walk", "Lovely"},
                                      {QV_ZPMessageObject::kTypeBlogMention, withAnn, "With Ann", ""}}));

    // The discover entry and the tab badge count them.
    window->layoutIfNeeded();
    ASSERT_TRUE(find->qv_numMarkLabel);
    EXPECT_FALSE(find->qv_numMarkLabel->isHidden());
    EXPECT_EQ(find->qv_numMarkLabel->text(), "3");
    EXPECT_EQ(tabs->arrayBtns[2]->qv_bage(), "3");

    // The friend circle shows them in its header; its button opens the
    // list of the three and marks them read.
    ASSERT_TRUE(driver->tap(find->entryButton(QV_FindViewController::kLifeCircleTag)));
    auto feed = std::dynamic_pointer_cast<QV_WeiboViewControlle>(navigation->topViewController());
    ASSERT_TRUE(feed);
    pump(*feed);
    ASSERT_TRUE(feed->qv_remindButton);
    EXPECT_EQ(feed->qv_remindLabel->text(), "3" + localized("ZP_PieceNewMessage"));
    // Showing its first row reloads the first page once more: the screen
    // is ready when that reply is in and its wait indicator has gone.
    ASSERT_TRUE(client->runUntil([&] {
        const auto& hud = QV_ZPProgressIndicator::sharedInstance()->hud();
        return !ZPServer::sharedServer().hasRequestsOf(feed->weak_from_this()) && !(hud && hud->isShown());
    }));
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(feed->qv_remindButton));
    settle();
    auto list = std::dynamic_pointer_cast<ZPBlogRemindVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->qv_remindArray.size(), 3u);
    // Opening the list marks the reminders read without removing them: three rows are still listed
    // while the unread count, the tab's badge and the button in the feed's header are gone.
    EXPECT_EQ(ZPBlogRemind::sharedInstance().countUnread(), 0);
    EXPECT_EQ(tabs->arrayBtns[2]->qv_bage(), "");
    EXPECT_FALSE(feed->qv_remindButton);

    // A tap on the mention opens Bob's post in detail mode from the stack.
    int mention = -1;
    // Found by type, so the test does not depend on the order in which the list shows the
    // reminders.
    for (size_t i = 0; i < list->qv_remindArray.size(); ++i)
        if (list->qv_remindArray[i]->type == QV_ZPMessageObject::kTypeBlogMention) mention = static_cast<int>(i);
    ASSERT_GE(mention, 0);
    list->didSelectRow(*list->tableView, {0, mention});
    std::shared_ptr<QV_WeiboViewControlle> detail;
    // While the list is still on top the cast gives null, and the feed beneath must not be taken
    // for the new screen. The wait also asks for a loaded post, so the front of the data can be
    // read below.
    ASSERT_TRUE(client->runUntil([&] {
        detail = std::dynamic_pointer_cast<QV_WeiboViewControlle>(navigation->topViewController());
        return detail && detail != feed && !ZPServer::sharedServer().hasRequestsOf(detail->weak_from_this()) &&
               !detail->datas.empty();
    })) << "no detail of the post";
    EXPECT_TRUE(detail->isDetail);
    EXPECT_EQ(ids(*detail), std::vector<std::string>{withAnn});
    EXPECT_EQ(detail->datas.front()->userId, bob.id);

    // Back on the discover tab the entry shows no count.
    navigation->popToViewController<QV_FindViewController>(false);
    settle();
    EXPECT_TRUE(find->qv_numMarkLabel->isHidden());
}

TEST_F(FeedStackTest, aVideoMeetingFromTheDiscoverTabInvitesThreeFriendsWhomTheConferenceAdmits) {
    // Takes the test's one spare number.
    Person dan = makeFriend(nextPhone(), "Dan", std::stoll(ann.id));
    std::vector<RawClient*> friends;
    std::vector<LocalStack::SignedInUser> friendUsers;
    // The friends are online before Ann starts the meeting, so that their clients can record the
    // invitations. Their sign-ins are kept, because the tokens are needed to join the conference
    // later.
    for (Person* p : {&bob, &cy, &dan}) {
        friendUsers.push_back(stack->logIn(p->phone, p->password));
        friends.push_back(&rawClient(friendUsers.back()));
    }
    // The helpers above note failures without being able to end the test, so it is ended here.
    ASSERT_FALSE(HasFailure());
    signInAs(ann);
    ASSERT_TRUE(client->loginXmpp());
    for (const auto& [p, name] : {std::pair{&bob, "Bob"}, {&cy, "Cy"}, {&dan, "Dan"}})
        ASSERT_NO_FATAL_FAILURE(storeFriend(*p, name));
    // The reference below is to the app delegate's own pointer, the one TearDown uses to quit a
    // meeting that is still running.
    AppDelegate::shared().meetingObject = std::make_shared<QV_ZPMeetingObject>();
    const auto& meeting = AppDelegate::shared().meetingObject;

    // The meeting entry, a video meeting, the three picked.
    auto find = openFind();
    ASSERT_TRUE(driver->tap(find->entryButton(QV_FindViewController::kVideoMeetingTag)));
    auto sheet = std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    settle();
    auto videoRow = std::dynamic_pointer_cast<platform::Button>(sheet->view()->viewWithTag(1));
    ASSERT_TRUE(videoRow);
    sheet->QV_didButton(*videoRow);
    settle(1.0);
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // The rows can be tapped by user id only after the picker has sorted its friends into groups.
    ASSERT_TRUE(client->runUntil([&] { return pickerIsGrouped(*picker); }));
    settle();
    for (Person* p : {&bob, &cy, &dan}) ASSERT_TRUE(tapPickerRow(*picker, p->id)) << p->id;
    picker->onAdd();

    // One meeting screen, half a second later on the run loop's clock.
    clock->advance(QV_FindViewController::kMeetingScreenDelay - 0.05);
    platform::RunLoop::main().runOnce(0);
    EXPECT_FALSE(meeting->meetingScreen());
    // The two steps sit on either side of the delay. With half a second, the clock stood at 0.45
    // for the first check, when no screen may exist, and stands at 0.55 now.
    clock->advance(0.1);
    platform::RunLoop::main().runOnce(0);
    ASSERT_TRUE(meeting->meetingScreen());
    const auto screen = meeting->meetingScreen();
    // The room carries the id of the user who starts the meeting, and the invitations checked
    // below must name the same room.
    EXPECT_EQ(screen->roomNum, ann.id);
    EXPECT_FALSE(screen->isAudio);
    EXPECT_TRUE(screen->isGroup);
    EXPECT_EQ(screen->toUserName, "Ann");
    ASSERT_TRUE(client->runUntil([&] {
        return screen->conferenceView()->client()->state() == platform::ConferenceClient::State::Joined;
    })) << "Ann is not in her room";

    // Each friend got one video invitation into Ann's room through Prosody;
    // the conference admits the three.
    for (size_t i = 0; i < friends.size(); ++i) {
        SCOPED_TRACE(friendUsers[i].userId);
        ASSERT_TRUE(client->runUntil([&] { return !friends[i]->ofType(QV_ZPMeetingObject::kVideoMeetingInvite).empty(); }));
    }
    // The loop above is content with one invitation or more. This pause lets a duplicate arrive,
    // so that the check for exactly one means something.
    client->settle(0.5);
    // Joins as the friend's own client would, with his id and token, straight at the conference
    // service. Gives the HTTP status, or 0 if no reply came, which fails the comparison with 200.
    const auto joinAs = [&](const LocalStack::SignedInUser& who) {
        httplib::Client http("127.0.0.1", stack->api().conferencePort());
        http.set_read_timeout(30);
        const auto reply = http.Post("/conference/join", httplib::Params{{"userId", std::to_string(who.userId)},
                                                                         {"token", who.token},
                                                                         {"room", ann.id},
                                                                         {"displayName", "friend"},
                                                                         {"email", ""},
                                                                         {"avatar", ""},
                                                                         {"audioMuted", "1"},
                                                                         {"videoMuted", "1"}});
        return reply ? reply->status : 0;
    };
    for (size_t i = 0; i < friends.size(); ++i) {
        SCOPED_TRACE(friendUsers[i].userId);
        const auto got = friends[i]->ofType(QV_ZPMeetingObject::kVideoMeetingInvite);
        ASSERT_EQ(got.size(), 1u) << "one invitation each";
        EXPECT_EQ(got[0].value("objectId", ""), ann.id);
        EXPECT_EQ(got[0].value("fromUserId", ""), ann.id);
        EXPECT_EQ(joinAs(friendUsers[i]), 200);
    }
    // Ann's own tile and one for each of the three friends.
    ASSERT_TRUE(client->runUntil([&] { return screen->conferenceView()->tiles().size() == 4; }))
        << screen->conferenceView()->tiles().size() << " tiles";
    // Still the screen from the start: the friends' arrival has not opened another one.
    EXPECT_EQ(meeting->meetingScreen(), screen);
}

TEST_F(FeedStackTest, aFriendsPostFromHisOwnClientIsLikedCommentedAnsweredAndDeletedInTheOpenFeed) {
    peer = startPeer(bob, "Bob");
    // Stops here if Bob's process did not come up, as every later step needs it.
    ASSERT_FALSE(HasFailure());
    signInAs(ann);
    ASSERT_TRUE(client->loginXmpp());
    ASSERT_NO_FATAL_FAILURE(storeFriend(bob, "Bob"));
    auto feed = open(ZPServer::sharedServer().myself);
    ASSERT_TRUE(feed->datas.empty());
    EXPECT_TRUE(feed->tableView->saysItIsEmpty());
    // Ann comes back to her window, the feed still open.
    const auto annReturns = [&] {
        // The open feed reloads when its window becomes the key window, so posting that
        // notification stands for her return.
        platform::NotificationCenter::defaultCenter().post(platform::kWindowDidBecomeKeyNotification);
        pump(*feed);
    };
    // Asks the table for the cell each time, because a reload can replace it, and lays out first
    // so that rows exist. Gives null if the post is not in the feed or its row has no cell of that
    // class.
    const auto cellOf = [&](const std::string& id) -> std::shared_ptr<QV_WeiboCell> {
        window->layoutIfNeeded();
        for (size_t row = 0; row < feed->datas.size(); ++row)
            if (feed->datas[row] && feed->datas[row]->messageId == id)
                return std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, int(row)}));
        return nullptr;
    };
    // The comment lines the row shows, top down.
    const auto linesOf = [&](const std::string& id) {
        // The comments are a table of their own inside the post's cell. Empty if the post has no
        // cell, so it can be polled while the feed is reloading.
        std::vector<std::string> lines;
        if (auto cell = cellOf(id))
            for (int i = 0; i < cell->qv_tableReply->numberOfRows(0); ++i)
                if (auto row = std::dynamic_pointer_cast<ReplyCell>(cell->qv_tableReply->cellForRowAtIndexPath({0, i})))
                    lines.push_back(row->label()->text());
        return lines;
    };

    // Bob posts from his own client.
    const auto posted = askStackPeer(*peer, {{"op", "circleCall"},
                                    {"path", "b/circle/msg/add"},
                                    {"fields", {{"type", "1"}, {"flag", "3"}, {"visible", "1"}, {"cityId", "1"},
                                                {"isAllowComment", "0"}, {"text", "Bob's hike"}}}},
                                     runLoop());
    ASSERT_TRUE(posted.value("ok", false)) << posted.dump();
    const std::string hike = posted["data"].value("msgId", "");
    ASSERT_FALSE(hike.empty());
    // The post mentions nobody, so no reminder is counted on: Ann returns to her window over and
    // over until the reload brings it.
    ASSERT_TRUE(client->runUntil([&] {
        annReturns();
        return shows(*feed, hike);
    })) << "Bob's post is missing";
    EXPECT_FALSE(feed->tableView->saysItIsEmpty());

    // Ann likes it through the post's pop-over: her name heads the likes.
    auto cell = cellOf(hike);
    ASSERT_TRUE(cell);
    // Taps wait for the wait indicator to go.
    const auto idle = [&] {
        return client->runUntil([&] {
            const auto& hud = QV_ZPProgressIndicator::sharedInstance()->hud();
            return !ZPServer::sharedServer().hasRequestsOf(feed->weak_from_this()) && !(hud && hud->isShown());
        });
    };
    // Fetches the cell only after the waiting, taps its menu button and gives the bar that opened.
    // Callers check for null, since a failed tap is only noted here.
    const auto popover = [&] {
        EXPECT_TRUE(idle());
        auto shown = cellOf(hike);
        EXPECT_TRUE(shown && driver->tap(shown->qv_moreMenu));
        settle(0.3);
        return feed->qv_popupView;
    };
    auto bar = popover();
    ASSERT_TRUE(bar);
    // The buttons are taken by position, so the title is checked before the tap: the like comes
    // first, the comment second.
    ASSERT_EQ(bar->buttons().front()->title(), localized("ZPBlogPopup_Like"));
    ASSERT_TRUE(driver->tap(bar->buttons().front()));
    ASSERT_TRUE(client->runUntil([&] { return feed->datas.front()->isPraise; }));
    pump(*feed);
    // Fetched again, because the cell found before the like may no longer be the one the table
    // shows.
    cell = cellOf(hike);
    ASSERT_TRUE(cell && cell->praiseLabel);
    EXPECT_EQ(cell->praiseLabel->text(), "Ann");

    // Ann comments through the pop-over, sent with the bar's button.
    bar = popover();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->buttons()[1]->title(), localized("ZPBlogPopup_Comment"));
    ASSERT_TRUE(driver->tap(bar->buttons()[1]));
    settle(0.3);
    ASSERT_FALSE(feed->qv_inputBar->isHidden());
    feed->qv_inputView->setText("Nice hike");
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(feed->qv_sendButton));
    ASSERT_TRUE(client->runUntil([&] { return linesOf(hike) == std::vector<std::string>{"Ann: Nice hike"}; }))
        << ::testing::PrintToString(linesOf(hike));

    // Bob answers her from his client: the reminder brings the answer into
    // the open feed, newest first.
    ASSERT_TRUE(stackPeerDoes(*peer, {{"op", "circleCall"},
                             {"path", "b/circle/msg/comment/add"},
                             {"fields", {{"messageId", hike}, {"body", "Thanks Ann"}, {"toUserId", ann.id},
                                         {"toNickname", "Ann"}, {"toBody", "Nice hike"}}}},
                              runLoop()));
    // An answer names both people, the writer and the one answered, whose name comes from the
    // `toNickname` sent by Bob. A plain comment names just its writer.
    const std::vector<std::string> answered = {"Bob reply Ann: Thanks Ann", "Ann: Nice hike"};
    EXPECT_TRUE(client->runUntil([&] { return linesOf(hike) == answered; }))
        << ::testing::PrintToString(linesOf(hike));
    {
        // The path is empty when no picture was written; the snapshot is for looking at and
        // decides nothing in the test.
        const std::string path = driver->writeSnapshot("feed_stack_answered");
        if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
    }

    // Bob deletes his post: gone from Ann's feed when she comes back to it.
    ASSERT_TRUE(stackPeerDoes(
        *peer, {{"op", "circleCall"}, {"path", "b/circle/msg/delete"}, {"fields", {{"messageId", hike}}}}, runLoop()));
    // Polls in the same way as for the new post: each round reloads the feed, until the deleted
    // post is no longer in the server's answer.
    ASSERT_TRUE(client->runUntil([&] {
        annReturns();
        return !shows(*feed, hike);
    })) << "the deleted post stays";
    // With its only post gone the feed shows its empty state again, as it did when it was opened.
    EXPECT_TRUE(feed->tableView->saysItIsEmpty());
}

} // namespace
