// The feed screen's actions, headless, against scripted replies on loopback
// HTTP: like and unlike, comment and reply, collect and undo, report,
// delete, the cover change, the links, and the pop-over's items (with a
// pixel-checked snapshot of it open over a row).

#include "FeedScreenTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "FileSystem.h"
#include "HZZanButton.h"
#include "Image.h"
#include "ImagePicker.h"
#include "PixelProbe.h"
#include "PopoverView.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_SkinManage.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPReportUser_QVVC.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "QV_webpage_QVVC.h"
#include "WeiboReplyData.h"
#include "addMsgVC.h"
#include "Window.h"
#include "ZPBlogRemind.h"
#include "ZPBlogRemindVC.h"
#include "ZPTextView.h"

namespace {

// Most tests here take one path: script the replies, open the feed with feedWith, trigger an
// action with tap or a direct call inside sends, then compare the recorded request with what the
// feed's own data has become. The two vectors at the end of the fixture stand in for messages on
// the screen; they are filled through hooks on a shared object, so SetUp and TearDown have to stay
// a pair.
class FeedActionsTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        auto& hooks = AppDelegateHooks::shared();
        hooks.showMessageOverlay = [this](const std::string& text, double seconds) {
            overlays.emplace_back(text, seconds);
        };
        hooks.toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    // The hooks hold this and sit in a shared object that outlives the fixture. Left in place, a
    // message raised by a later test would write into vectors that no longer exist. They are
    // cleared before the base class takes the screen down, so nothing raised during that step is
    // recorded either.
    void TearDown() override {
        auto& hooks = AppDelegateHooks::shared();
        hooks.showMessageOverlay = nullptr;
        hooks.toast = nullptr;
        FeedScreenTest::TearDown();
    }
    // The captions shown over the window (text, seconds) and the toasts.
    std::vector<std::pair<std::string, double>> overlays;
    std::vector<std::string> toasts;

    // The envelope the client reads as success: resultCode 1 beside the data. Without an argument
    // the data is an empty object, not null, which lets a test answer with a success that names no
    // field, as the end of the cover test does.
    static TestReply ok(const nlohmann::json& data = nlohmann::json::object()) {
        return TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
    }
    // This reply arrives and parses, but carries resultCode 0. A test that uses it exercises the
    // client's reading of the result code, not a broken connection.
    static TestReply refused() { return TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"); }

    // The feed with these posts, on my feed.
    std::shared_ptr<QV_WeiboViewControlle> feedWith(const nlohmann::json& list) {
        // The list has to be scripted before the screen opens, because opening it already asks for
        // the first page.
        script(kListPath, {list});
        auto feed = openFeed(me(), kListPath);
        // The first page may be asked for again as the screen appears.
        settle();
        pump(*feed);
        return feed;
    }
    // Taps the action bar button of `kind` on that row.
    void tap(QV_WeiboViewControlle& feed, int row, int kind) {
        // The cell comes from the feed's own cellForRow and not from the table's visible rows, so
        // a row further down the list can be tapped without scrolling to it.
        auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed.cellForRow(*feed.tableView, {0, row}));
        // A failed ASSERT leaves this helper and not the test that called it. The action is then
        // never made, and inside sends that shows up as a request that did not come.
        ASSERT_TRUE(cell);
        platform::Button button;
        // The tag packs the row and the kind into one number: row 0 gives 1000 + kind and row 2
        // gives 3000 + kind. This holds as long as a kind stays below 1000.
        button.setTag(1000 * (row + 1) + kind);
        feed.btnReplyActionWithCell(button, *cell);
    }
    // Runs `action`; true when it sent a request of the path (then waited
    // for its reply).
    bool sends(QV_WeiboViewControlle& feed, const std::string& path, const std::function<void()>& action) {
        // The server keeps the requests of the whole test, and several tests use the same path
        // more than once. Counting before the action makes sure that an earlier request is not
        // taken for the new one.
        const size_t before = http.requestsTo(path).size();
        action();
        // The clock is the test's own and moves 0.01 with each pass of the loop, so work that the
        // screen has put off comes due while we wait. The wait gives up after one second, and that
        // is how an action that sends nothing ends in false.
        const bool sent = platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return http.requestsTo(path).size() > before;
            },
            1.0);
        // The loop above stops once the server has the request, which is before the screen need
        // have handled the answer. Pumping lets the reply through, so callers can check the feed's
        // data straight away.
        pump(feed);
        return sent;
    }
    // A like as it comes inside a post, with the names derived from the id: user 5 becomes
    // nickname "N5" and praiseId "l5".
    static nlohmann::json like(const std::string& id) {
        return {{"userId", id}, {"nickname", "N" + id}, {"praiseId", "l" + id}, {"time", 1700000000}};
    }
};

// Each case opens its own feed with one post, taps the like button once and checks three things
// that must move together: the counter, the list of likes and the flag. The flag decides which of
// the two requests the tap sends. In the refused case all three must stay as they were, so the
// change has to wait for the reply.
TEST_F(FeedActionsTest, likeAndUnlikeMoveTheCountersOnlyWhenTheServerAgrees) {
    struct Case {
        const char* name;
        bool liked;
        int count;
        bool mineListed; // my like already came with the post (another device)
        bool refuse;
        const char* sent;
        const char* notSent;
        // The counter moves by one from the number the server gave, whatever the list holds: 3
        // becomes 4 although my like was already listed. It stops at zero, so unliking a post that
        // claims 0 leaves 0 and not -1.
        int countAfter;
        // The friend's like is in the list from the start, so it begins at 1, or at 2 when mine
        // came along. Liking with mine already there keeps 2, as one user must not appear twice;
        // unliking takes mine out and leaves the friend's.
        size_t likesAfter;
        bool likedAfter;
    } cases[] = {
        {"like", false, 0, false, false, "/b/circle/msg/praise/add", "/b/circle/msg/praise/delete", 1, 2, true},
        {"like already listed", false, 3, true, false, "/b/circle/msg/praise/add", "/b/circle/msg/praise/delete", 4, 2,
         true},
        {"unlike", true, 2, true, false, "/b/circle/msg/praise/delete", "/b/circle/msg/praise/add", 1, 1, false},
        {"unlike at 0", true, 0, false, false, "/b/circle/msg/praise/delete", "/b/circle/msg/praise/add", 0, 1, false},
        {"like refused", false, 5, false, true, "/b/circle/msg/praise/add", "/b/circle/msg/praise/delete", 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.reply("POST", "/b/circle/msg/praise/add", c.refuse ? refused() : ok());
        // Both requests get an answer, whichever one the case expects. A tap that went to the
        // wrong path would thus be served and then noticed by the count of the other path below.
        http.reply("POST", "/b/circle/msg/praise/delete", ok());
        auto p = post(7, kFriend);
        p["isPraise"] = c.liked ? 1 : 0;
        p["count"]["praise"] = c.count;
        p["praises"] = nlohmann::json::array({like(kFriend)});
        if (c.mineListed) p["praises"].push_back(like(kMe));
        auto feed = feedWith(nlohmann::json::array({p}));
        ASSERT_EQ(feed->datas.size(), 1u);
        // Requests pile up over the cases, since the server is shared by the loop. The other path
        // may therefore already have some, and what matters is that their number does not change.
        const size_t otherBefore = http.requestsTo(c.notSent).size();
        ASSERT_TRUE(sends(*feed, c.sent, [&] { tap(*feed, 0, QV_WeiboCell::kActionLike); }));
        EXPECT_EQ(http.requestsTo(c.sent).back().formValue("messageId"), "p7");
        EXPECT_EQ(http.requestsTo(c.notSent).size(), otherBefore);
        const auto& liked = *feed->datas[0];
        EXPECT_EQ(liked.praiseCount, c.countAfter);
        EXPECT_EQ(liked.isPraise, c.likedAfter);
        ASSERT_EQ(liked.praises.size(), c.likesAfter);
        // A newly made like goes to the front of the list. When mine came with the post it was
        // appended after the friend's, so the front says nothing in that case and is left
        // unchecked.
        if (c.likedAfter && !c.mineListed) {
            EXPECT_EQ(liked.praises.front()->userId.value_or(""), kMe);
            EXPECT_EQ(liked.praises.front()->type, WeiboReplyData::kTypePraise);
        }
        if (!c.likedAfter && !c.refuse) {
            for (const auto& l : liked.praises) EXPECT_NE(l->userId.value_or(""), kMe);
        }
        // The height of the likes and comments is stored on the post. After the list has changed
        // it must equal a fresh calculation, or the row would be laid out for the old likes line.
        EXPECT_EQ(liked.replyHeight, static_cast<float>(feed->datas[0]->heightForReply()));
        // The feed is closed before the next case scripts another list, so that one case's screen
        // does not ask for the next one's page.
        feed->actionQuit();
        settle();
    }
}

// A sent comment is put at the front and the list is then cut to twenty. With 25 old ones this
// leaves the new one followed by "old 0" to "old 18". The counter does not follow the length of
// the list: it goes from the server's 25 to 26.
TEST_F(FeedActionsTest, aCommentKeepsTwentyWithTheNewOneFirstAndAReplyNamesItsTarget) {
    struct Case {
        const char* name;
        bool reply;
        // Typed and sent with the bar's button rather than the return key.
        bool button;
    } cases[] = {{"comment", false, false}, {"reply", true, false}, {"send button", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id in this reply has to end up as the replyId of the comment that the screen adds by
        // itself, since the list is not loaded again to learn it.
        http.reply("POST", "/b/circle/msg/comment/add", ok({{"commentId", "c-new"}}));
        auto p = post(9, kFriend);
        p["count"]["comment"] = 25;
        p["comments"] = nlohmann::json::array();
        // The bodies are numbered in the order of the list, so the checks at index 1 and 19 tell
        // exactly which of the old comments were kept.
        for (int i = 0; i < 25; ++i)
            p["comments"].push_back({{"commentId", "c" + std::to_string(i)}, {"userId", kFriend}, {"nickname", "Ann"},
                                     {"body", "old " + std::to_string(i)}, {"time", 1700000000 + i}});
        auto feed = feedWith(nlohmann::json::array({p}));
        ASSERT_EQ(feed->datas.size(), 1u);
        ASSERT_EQ(feed->datas[0]->replys.size(), 25u);
        // Moved off its first page by hand, so that the 0 expected after sending shows a real
        // reset and not a value that never changed.
        feed->datas[0]->page = 2;
        tap(*feed, 0, QV_WeiboCell::kActionComment);
        settle(0.1);
        EXPECT_FALSE(feed->qv_inputBar->isHidden());
        if (c.reply) {
            // The target is written straight into the record that the bar is about to send, in
            // place of a tap on somebody's comment. It is done after the comment button has opened
            // the bar, and the record has to be a fresh one again after sending.
            feed->qv_replyDataTemp->toUserId = kFriend;
            feed->qv_replyDataTemp->toNickName = "Ann";
        }
        ASSERT_TRUE(sends(*feed, "/b/circle/msg/comment/add", [&] {
            // The first two cases hand the text to onInputText, where the return key ends up. The
            // third types into the field and taps the button, and must lead to the same request
            // and the same list.
            if (!c.button) return feed->onInputText("hello [微笑]");
            feed->qv_inputView->setText("hello [微笑]");
            // The driver taps the button where it stands in the window, so the layout has to be
            // brought up to date after the text has changed.
            window->layoutIfNeeded();
            EXPECT_TRUE(driver->tap(*feed->qv_sendButton));
        }));
        const auto sent = http.requestsTo("/b/circle/msg/comment/add").back();
        EXPECT_EQ(sent.formValue("messageId"), "p9");
        EXPECT_EQ(sent.formValue("body"), "hello [微笑]");
        EXPECT_EQ(sent.formValue("toUserId"), c.reply ? kFriend : "");
        EXPECT_EQ(sent.formValue("toNickname"), c.reply ? "Ann" : "");
        const auto& commented = *feed->datas[0];
        ASSERT_EQ(commented.replys.size(), 20u);
        EXPECT_EQ(commented.replys[0]->body.value_or(""), "hello [微笑]");
        EXPECT_EQ(commented.replys[0]->userId.value_or(""), kMe);
        EXPECT_EQ(commented.replys[0]->replyId.value_or(""), "c-new");
        EXPECT_EQ(commented.replys[1]->body.value_or(""), "old 0");
        EXPECT_EQ(commented.replys[19]->body.value_or(""), "old 18");
        EXPECT_EQ(commented.commentCount, 26);
        EXPECT_EQ(commented.page, 0);
        EXPECT_TRUE(feed->qv_inputBar->isHidden());
        // A fresh record for the next comment.
        EXPECT_FALSE(feed->qv_replyDataTemp->toUserId.has_value());
        EXPECT_FALSE(feed->qv_replyDataTemp->body.has_value());
        feed->actionQuit();
        settle();
    }
}

// One post of each of five kinds goes through the same two taps. The first tap sends a favourite
// built from the post, the second takes it back by the post's id. The isCollect flag, set by the
// first reply, is what turns the same button into its opposite.
TEST_F(FeedActionsTest, collectingSendsTheFavouriteOfEachKindAndUndoSendsTheId) {
    const std::string base = "http://127.0.0.1:1/m/";
    // Two pictures, each with a thumbnail. The favourite joins the two oUrl addresses with a
    // comma, in the order of the post, and leaves the thumbnails out.
    auto pictures = post(1, kFriend, WeiboData::kTypeImages);
    pictures["body"]["images"] = {{{"oUrl", base + "a.jpg"}, {"tUrl", base + "ta.jpg"}},
                                  {{"oUrl", base + "b.jpg"}, {"tUrl", base + "tb.jpg"}}};
    auto video = post(2, kFriend, WeiboData::kTypeVideo);
    video["body"]["videos"] = {{{"oUrl", base + "v.mp4"}, {"size", 10}, {"length", 3}}};
    auto voice = post(3, kFriend, WeiboData::kTypeVoice);
    voice["body"]["audios"] = {{{"oUrl", base + "a.amr"}, {"size", 5}, {"length", 12}}};
    auto file = post(4, kFriend, WeiboData::kTypeFile);
    auto text = post(5, kFriend);
    // The favourite holds just the fields that depend on the kind; the common ones are added in
    // the loop. Its type has a numbering of its own: 1 for pictures, 2 for video, 3 for a file, 4
    // for voice and 5 for text. For a text post the message is the text itself.
    struct Case {
        nlohmann::json post;
        nlohmann::json favourite;
    } cases[] = {
        {pictures, {{"msg", base + "a.jpg," + base + "b.jpg"}, {"type", 1}}},
        {video, {{"msg", base + "v.mp4"}, {"type", 2}, {"fileSize", 10}, {"fileLength", 3}}},
        {voice, {{"msg", base + "a.amr"}, {"type", 4}, {"fileSize", 5}, {"fileLength", 12}}},
        {file, {{"msg", "http://127.0.0.1:1/f/plan.pdf"}, {"type", 3}, {"fileName", "plan.pdf"}, {"fileSize", 9}}},
        {text, {{"msg", "post 5"}, {"type", 5}}},
    };
    http.reply("POST", "/user/emoji/add", ok());
    http.reply("POST", "/b/circle/msg/deleteCollect", ok());
    nlohmann::json list = nlohmann::json::array();
    // The list is built in the order of the cases, so the row number is also the index of the
    // case.
    for (const auto& c : cases) list.push_back(c.post);
    auto feed = feedWith(list);
    ASSERT_EQ(feed->datas.size(), std::size(cases));
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        const std::string id = c.post["msgId"];
        SCOPED_TRACE(id);
        ASSERT_TRUE(sends(*feed, "/user/emoji/add", [&] { tap(*feed, static_cast<int>(row), QV_WeiboCell::kActionCollect); }));
        // Whatever the kind, the favourite also carries the post's text, its id and collectType 1.
        auto expected = c.favourite;
        expected["collectContent"] = c.post["body"]["text"];
        expected["collectMsgId"] = id;
        expected["collectType"] = 1;
        // Parsed with exceptions turned off, so a malformed value fails the comparison below
        // instead of throwing out of the test. Comparing JSON values also makes the order of the
        // keys irrelevant. The form field holds an array, even for a single favourite.
        const auto sent = nlohmann::json::parse(http.requestsTo("/user/emoji/add").back().formValue("emoji"), nullptr, false);
        EXPECT_EQ(sent, nlohmann::json::array({expected}));
        EXPECT_TRUE(feed->datas[row]->isCollect);
        // The kind goes to the favourite only.
        EXPECT_EQ(feed->datas[row]->type, c.post["body"]["type"].get<int>());

        // Undo: the post's id, and the post is no longer collected.
        ASSERT_TRUE(sends(*feed, "/b/circle/msg/deleteCollect",
                          [&] { tap(*feed, static_cast<int>(row), QV_WeiboCell::kActionCollect); }));
        // The second tap takes the undo path because the first one left the post collected; it
        // sends the plain id and no favourite.
        EXPECT_EQ(http.requestsTo("/b/circle/msg/deleteCollect").back().formValue("messageId"), id);
        EXPECT_FALSE(feed->datas[row]->isCollect);
        const std::vector<std::pair<std::string, double>> shown = {
            {localized("ZP_CollectionSuccess"), QV_WeiboViewControlle::kCollectToastSeconds},
            {localized("ZP_weiboCancelCollect"), QV_WeiboViewControlle::kCollectToastSeconds}};
        // The whole list is compared, so a message too many, or the two in the wrong order, fails
        // as well. It is then emptied for the next row.
        EXPECT_EQ(overlays, shown);
        overlays.clear();
    }
}

TEST_F(FeedActionsTest, reportingPushesTheReportScreenAndSendsTheAuthorWithTheReason) {
    http.reply("POST", "/user/report", ok());
    auto feed = feedWith(nlohmann::json::array({post(3, kFriend)}));
    ASSERT_EQ(feed->datas.size(), 1u);
    tap(*feed, 0, QV_WeiboCell::kActionReport);
    settle();
    auto screen = std::dynamic_pointer_cast<QV_ZPReportUser_QVVC>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // The report screen is given the user of the feed, while the request further down must name
    // the author of the post. The two are different people here, so mixing them up would be seen.
    EXPECT_EQ(screen->user, feed->user);
    ASSERT_TRUE(sends(*feed, "/user/report", [&] {
        // Choosing a row sends nothing yet, it brings up a sheet to confirm. The request goes out
        // with the sheet's OK button, and row 2 is sent as reason 102.
        screen->didSelectRow(*screen->tableView, {0, 2});
        ASSERT_TRUE(screen->confirmSheet);
        screen->confirmSheet->okBtnAction();
    }));
    const auto sent = http.requestsTo("/user/report").back();
    EXPECT_EQ(sent.formValue("toUserId"), kFriend);
    EXPECT_EQ(sent.formValue("reason"), "102");
    // The same request has fields for a room and a web page; for a post they must stay empty.
    EXPECT_EQ(sent.formValue("roomId"), "");
    EXPECT_EQ(sent.formValue("webUrl"), "");
    EXPECT_EQ(toasts, std::vector<std::string>{localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess")});
}

TEST_F(FeedActionsTest, deletingOnesOwnPostAsksFirstAndRemovesTheRowOnlyWhenConfirmed) {
    http.reply("POST", "/b/circle/msg/delete", ok());
    auto feed = feedWith(nlohmann::json::array({post(2, kMe), post(1, kMe)}));
    ASSERT_EQ(feed->datas.size(), 2u);
    // Both answers are given on the same feed, so their order matters: the cancelled one has to
    // come first and leave two rows for the confirmed one to delete from.
    struct Case {
        const char* answer;
        bool sent;
        std::vector<std::string> left;
    } cases[] = {{"ZP_Cencal", false, {"p2", "p1"}}, {"ZP_Confirm", true, {"p1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const size_t before = http.requestsTo("/b/circle/msg/delete").size();
        feed->delBtnAction(feed->datas[0]);
        // The alert comes in with a transition, so the test lets that time pass before it asks for
        // the one on top.
        settle(platform::ViewController::kTransitionDuration);
        auto alert = driver->topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("ZP_IsDeletionConfirmed"));
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{localized("ZP_Cencal"), localized("ZP_Confirm")}));
        // The server's list after the answer: a reload of the first page
        // (the list base pages up again as its first rows show) gets it.
        if (c.sent) script(kListPath, {nlohmann::json::array({post(1, kMe)})});
        ASSERT_TRUE(driver->answerAlert(localized(c.answer)));
        settle();
        pump(*feed);
        // The reply reaches the screen through the run loop: wait for the
        // rows it leaves (the cancelled case has them already).
        platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return ids(*feed) == c.left;
            },
            kPatienceSeconds);
        // Requests are counted from before the question was asked. Cancelling must add none and
        // confirming exactly one, so a request sent too early, with the alert still open, is
        // caught too.
        EXPECT_EQ(http.requestsTo("/b/circle/msg/delete").size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(http.requestsTo("/b/circle/msg/delete").back().formValue("messageId"), "p2");
        }
        EXPECT_EQ(ids(*feed), c.left);
        // The table is asked as well as the data, because a post removed from the list without a
        // reload would leave the two disagreeing.
        EXPECT_EQ(feed->tableView->numberOfRows(0), static_cast<int>(c.left.size()));
    }
}

// The picture goes through a chain: it is scaled and written to a file, the file is uploaded, the
// address in the upload's reply is sent to the profile, and the address in the profile's reply
// becomes the cover and is stored in the user defaults. On another person's feed the chain must
// not even start.
TEST_F(FeedActionsTest, theCoverIsScaledSavedUploadedAndKeptForTheOwnFeedOnly) {
    const std::string stored = "http://files.test/cover-1.jpg";
    server().config->uploadUrl = http.url("/");
    http.reply("POST", "/upload/UploadServlet", ok({{"images", {{{"oUrl", stored}, {"oFileName", "c.jpg"}}}}}));
    http.reply("POST", "/user/update", ok({{"msgBackGroundUrl", stored}}));
    // Twice as wide as it is high, so the 640 square found further down has to come from the
    // scaling and cannot be the shape of the source.
    const auto picture = platform::Image::solidColor(platform::Color::fromRgb(0x3366CC), {1000, 500});

    // Another person's feed: neither the sheet nor an upload.
    script(kUserPath, {posts(5, 1)});
    auto other = std::make_shared<userWeiboVC>();
    // The user is set before init, so the screen knows from the start that it does not show the
    // signed-in user's own feed.
    other->user = person(kFriend, "Ann");
    other->init();
    navigation->pushViewController(other, false);
    pump(*other);
    other->coverTapped();
    other->coverImageChosen(picture);
    pump(*other);
    EXPECT_FALSE(other->actionVC);
    EXPECT_TRUE(http.requestsTo("/upload/UploadServlet").empty());
    other->actionQuit();
    settle();

    auto feed = feedWith(posts(5, 1));
    feed->coverTapped();
    ASSERT_TRUE(feed->actionVC);
    EXPECT_EQ(feed->actionVC->qv_tag, QV_WeiboViewControlle::kCoverSheetTag);
    EXPECT_EQ(feed->actionVC->names(), (std::vector<std::string>{localized("ZP_ChoosePhoto"), localized("ZP_TakePhoto")}));
    // Its rows: the photo library's picker with editing, the camera in
    // photo mode.
    std::vector<std::shared_ptr<platform::ImagePicker>> pickers;
    // The presenter is shared by all pickers. Replacing it records the picker instead of opening
    // one; it is set back to null right after, because the lambda refers to a vector that lives no
    // longer than this test.
    platform::ImagePicker::setPresenter([&](const std::shared_ptr<platform::ImagePicker>& p) { pickers.push_back(p); });
    // A pointer of our own keeps the sheet alive until it is dismissed, whatever the feed does
    // with its member while it handles the row.
    auto sheet = feed->actionVC;
    feed->actionSheet(*sheet, 0);
    sheet->dismissViewController();
    platform::ImagePicker::setPresenter(nullptr);
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_TRUE(pickers[0]->options().allowsEditing);
    feed->coverTapped();
    sheet = feed->actionVC;
    ASSERT_TRUE(sheet);
    feed->actionSheet(*sheet, 1);
    sheet->dismissViewController();
    settle();
    auto camera = std::dynamic_pointer_cast<QV_ZPCamera_QVVC>(navigation->topViewController());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isPhoto);
    EXPECT_EQ(camera->cameraDelegate.lock(), std::dynamic_pointer_cast<QV_ZPCamera_QVVCDelegate>(feed));
    camera->actionQuit();
    settle();

    // Waiting for the profile request covers the whole chain, since it carries the address that
    // the upload has returned.
    ASSERT_TRUE(sends(*feed, "/user/update", [&] { feed->coverImageChosen(picture); }));
    // A real JPEG, 640 square, under a new .jpg name of the temporary folder.
    ASSERT_FALSE(feed->qv_coverFile.empty());
    EXPECT_EQ(feed->qv_coverFile.substr(feed->qv_coverFile.size() - 4), ".jpg");
    // Read back at scale 1, and checked in pixels, so the result does not depend on the scale of a
    // screen.
    const auto written = platform::Image::fromFile(feed->qv_coverFile, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pixelWidth(), 640);
    EXPECT_EQ(written->pixelHeight(), 640);
    const auto upload = http.requestsTo("/upload/UploadServlet");
    ASSERT_EQ(upload.size(), 1u);
    // A field may travel as a part of a multipart body or as a plain form value. This looks for
    // the part first and accepts either.
    const auto field = [&](const char* name) {
        const auto* part = upload.back().part(name);
        return part ? part->data : upload.back().formValue(name);
    };
    EXPECT_EQ(field("validTime"), "-1");
    EXPECT_EQ(field("userId"), kMe);
    bool jpegPart = false;
    // JPEG data starts with the bytes FF D8 FF. One part that begins with them is enough, whatever
    // its name or place in the body.
    for (const auto& part : upload.back().parts) jpegPart = jpegPart || part.data.rfind("\xFF\xD8\xFF", 0) == 0;
    EXPECT_TRUE(jpegPart);
    EXPECT_EQ(lastFormValue("/user/update", "msgBackGroundUrl"), stored);
    EXPECT_EQ(feed->topImageUrl, stored);
    EXPECT_EQ(platform::UserDefaults::standard().string(zpblog::kFeedCoverDefaultsKey).value_or(""), stored);

    // A saved profile that names no cover: the avatar, and no address kept.
    http.reply("POST", "/user/update", ok());
    // The upload still answers with the stored address and only the profile's reply has lost it.
    // The cover must follow the profile, so the earlier address has to go from the screen and from
    // the defaults.
    ASSERT_TRUE(sends(*feed, "/user/update", [&] { feed->coverImageChosen(picture); }));
    EXPECT_EQ(feed->topImageUrl, "");
    // The fallback differs from the expected value on purpose: the key must exist and hold an
    // empty string, and a key that was removed would fail here.
    EXPECT_EQ(platform::UserDefaults::standard().string(zpblog::kFeedCoverDefaultsKey).value_or("<none>"), "");
}

TEST_F(FeedActionsTest, onlyWebAddressesOpenFromLinksFilesAndLinkCards) {
    struct Case {
        const char* text;
        const char* opens;
    } cases[] = {
        {"http://a.test/x", "http://a.test/x"},
        {"HTTPS://a.test/x", "HTTPS://a.test/x"},
        {"www.a.test/p?q=1", "http://www.a.test/p?q=1"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"javascript:alert('http://a.test')", ""},
        {"file:///etc/passwd", ""},
        {"mailto:ann@a.test", ""},
        {"ftp://a.test/x", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QV_WeiboViewControlle::webAddressFor(c.text), c.opens) << c.text;

    auto card = post(2, kFriend, WeiboData::kTypeLink);
    auto file = post(1, kFriend, WeiboData::kTypeFile);
    // The file's address is replaced while the rest of the post stays as it is, so the address
    // alone decides that nothing opens.
    file["body"]["files"][0]["oUrl"] = "javascript:alert('http://x')";
    auto feed = feedWith(nlohmann::json::array({card, file}));
    const auto top = [&] { return navigation->topViewController(); };

    // A tapped link with a scheme other than http(s) shows no sheet; one
    // without a scheme opens as http after the sheet's row.
    feed->cellTouchUrl("javascript:void(location='http://a.test')");
    settle();
    EXPECT_FALSE(feed->actionVC);
    feed->cellTouchUrl("www.a.test");
    ASSERT_TRUE(feed->actionVC);
    EXPECT_EQ(feed->actionVC->qv_tag, QV_WeiboViewControlle::kLinkSheetTag);
    feed->actionSheet(*feed->actionVC, 0);
    // The page opens some time after the sheet's row was chosen, so the wait has to be a little
    // longer than that delay.
    settle(QV_WeiboViewControlle::kOpenLinkDelay + 0.2);
    auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://www.a.test");
    EXPECT_EQ(page->titleString, localized("ZPEmoji_OpenUrl"));
    page->actionQuit();
    settle();

    // A file and a link card off http(s) open nothing.
    feed->fileAction(feed->datas[1]);
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->cellForRow(*feed->tableView, {0, 0}));
    ASSERT_TRUE(cell);
    feed->QV_WeiboCellShareUrlActionWithUrl(*cell, "data:text/html,http://x", "x");
    settle();
    EXPECT_EQ(top(), feed);
}

TEST_F(FeedActionsTest, aNumberOffersTheCallRowWhichDoesNothingHere) {
    auto feed = feedWith(nlohmann::json::array({post(1, kFriend)}));
    // Requests of every path are counted here, so the last check covers whatever the row might
    // have sent.
    const size_t before = http.requests().size();
    feed->cellTouchPhone("13800000000");
    ASSERT_TRUE(feed->actionVC);
    EXPECT_EQ(feed->actionVC->qv_tag, QV_WeiboViewControlle::kPhoneSheetTag);
    EXPECT_EQ(feed->actionVC->names(), std::vector<std::string>{localized("ZPEmoji_CallPhone")});
    feed->actionSheet(*feed->actionVC, 0);
    settle();
    // The desktop has no dialler: nothing opens and nothing is sent.
    EXPECT_EQ(navigation->topViewController(), feed);
    EXPECT_EQ(http.requests().size(), before);
}

// Rows 0 to 3 of the menu each push the composer with a different data type. The fifth row belongs
// to the reminders and is covered by the next test. The menu's callback is called by hand and the
// menu then hidden, in place of a tap on the row.
TEST_F(FeedActionsTest, theComposeMenuOpensTheComposerOfEachKindWhichReloadsTheFirstPage) {
    auto feed = feedWith(posts(5, 2));
    struct Case {
        int row;
        int dataType;
    } cases[] = {{0, addMsgVC::kDataText}, {1, addMsgVC::kDataAudio}, {2, addMsgVC::kDataVideo}, {3, addMsgVC::kDataFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        feed->composeMenu();
        ASSERT_TRUE(feed->qv_menuView);
        EXPECT_EQ(feed->qv_menuView->rows().size(), 5u);
        for (const char* key : {"ZP_SendImage", "ZP_SendVoice", "ZP_SendVideo", "ZP_SendFile", "ZP_NewCommentAndPraise"})
            EXPECT_TRUE(driver->findByText(localized(key))) << key;
        auto menu = feed->qv_menuView;
        feed->didMenuView(*menu, c.row);
        menu->hide();
        settle();
        auto composer = std::dynamic_pointer_cast<addMsgVC>(navigation->topViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->dataType, c.dataType);
        // A post made there reloads the newest page.
        ASSERT_TRUE(composer->block);
        // The composer's block is what it calls once a post has been made. Calling it directly
        // checks the feed's side without writing a post.
        ASSERT_TRUE(sends(*feed, kListPath, [&] { composer->block(); }));
        // An empty messageId asks for the newest page; with the id of a post the request would
        // continue from there.
        EXPECT_EQ(http.requestsTo(kListPath).back().formValue("messageId"), "");
        composer->actionQuit();
        settle();
        // Shown again, the feed reads its first page once more.
        pump(*feed);
    }
}

TEST_F(FeedActionsTest, theReminderButtonMarksTheRemindersReadAndGoes) {
    ZPBlogRemind remind;
    remind.objectId = "p1";
    remind.fromUserId = kFriend;
    remind.fromUserName = "Ann";
    remind.messageId = "r1";
    remind.type = QV_ZPMessageObject::kTypeBlogLike;
    remind.msgType = 1;
    remind.timeSend = 1700000000;
    // Stored before the feed opens, because the button and the array are expected to be filled by
    // the time the screen appears.
    ASSERT_TRUE(remind.insertObj());
    auto feed = feedWith(posts(5, 1));
    ASSERT_EQ(feed->remindArray.size(), 1u);
    ASSERT_TRUE(feed->qv_remindButton);
    feed->reminderButtonTapped();
    settle();
    EXPECT_TRUE(feed->remindArray.empty());
    EXPECT_TRUE(ZPBlogRemind::sharedInstance().doFetchUnread().empty());
    EXPECT_FALSE(feed->qv_remindButton);
    // The list opened with the reminders that were unread.
    auto list = std::dynamic_pointer_cast<ZPBlogRemindVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    // The reminder is already marked as read in the store at this point, so the list must have
    // been handed the unread ones and cannot have fetched them after that.
    ASSERT_EQ(list->qv_remindArray.size(), 1u);
    EXPECT_EQ(list->qv_remindArray[0]->messageId, "r1");
    EXPECT_FALSE(list->qv_isShowAll);
    list->actionQuit();
    settle();

    // The compose menu's last row opens the whole list.
    feed->composeMenu();
    ASSERT_TRUE(feed->qv_menuView);
    auto menu = feed->qv_menuView;
    feed->didMenuView(*menu, 4);
    menu->hide();
    settle();
    list = std::dynamic_pointer_cast<ZPBlogRemindVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->qv_isShowAll);
    list->actionQuit();
    settle();
}

// Three posts cover the states that change the pop-over. My own post has no report item, closed
// comments take the comment item away, and a post already liked or collected shows the opposite
// word and the selected icon.
TEST_F(FeedActionsTest, thePopoverOffersItsItemsByTheStateOfThePost) {
    using Item = QV_WeiboViewControlle::PopupItem;
    auto mine = post(3, kMe);
    auto closed = post(2, kFriend);
    // Despite the name of the field, 1 means that comments are closed: this post loses its comment
    // item below and answers the comment button with a message.
    closed["isAllowComment"] = 1;
    closed["isPraise"] = 1;
    auto open = post(1, kFriend);
    open["isCollect"] = 1;
    auto feed = feedWith(nlohmann::json::array({mine, closed, open}));
    ASSERT_EQ(feed->datas.size(), 3u);
    const std::string like = localized("ZPBlogPopup_Like"), unlike = localized("ZPBlogPopup_Unlike"),
                      comment = localized("ZPBlogPopup_Comment"), collect = localized("ZP_Collection"),
                      uncollect = localized("ZPBlogPopup_Uncollect"),
                      report = localized("Quvo_ZPUserInfo_QuvoVC_Report");
    struct Case {
        int row;
        std::vector<Item> items;
        std::vector<std::string> icons;
        // Each icon with its word.
        std::vector<std::string> titles;
    } cases[] = {
        {0, {Item::Praise, Item::Comment, Item::Collect},
         {"newicon_friendCircle_praise", "newicon_friendCircle_comment", "newicon_friendCircle_collection_nor"},
         {like, comment, collect}},
        {1, {Item::Praise, Item::Collect, Item::Report},
         {"newicon_friendCircle_praise_sel", "newicon_friendCircle_collection_nor", "newicon_friendCircle_jubao"},
         {unlike, collect, report}},
        {2, {Item::Praise, Item::Comment, Item::Collect, Item::Report},
         {"newicon_friendCircle_praise", "newicon_friendCircle_comment", "newicon_friendCircle_collection_sel",
          "newicon_friendCircle_jubao"},
         {like, comment, uncollect, report}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(feed->popupItemsFor(*feed->datas[static_cast<size_t>(c.row)]), c.items);
        tap(*feed, c.row, QV_WeiboCell::kActionMore);
        settle(0.1);
        ASSERT_TRUE(feed->qv_popupView);
        EXPECT_EQ(feed->qv_popupView->tag(), QV_WeiboViewControlle::kPopupTag);
        // The buttons actually built must match the list that popupItemsFor returns, both in
        // number and, through their icons and titles, in order.
        ASSERT_EQ(feed->qv_popupView->buttons().size(), c.icons.size());
        for (size_t i = 0; i < c.icons.size(); ++i) {
            const auto shown = feed->qv_popupView->buttons()[i]->image();
            const auto expected = QV_SkinManage::imageNamed(c.icons[i]);
            ASSERT_TRUE(shown && expected) << c.icons[i];
            // Comparing the pixels tells icons of the same size apart; no difference at all is
            // accepted.
            EXPECT_EQ(PixelProbe::differingPixels(*shown, *expected), 0) << c.icons[i];
            EXPECT_EQ(feed->qv_popupView->buttons()[i]->title(), c.titles[i]);
        }
        feed->qv_popupView->dismiss();
    }

    // On closed comments the comment button opens nothing and the
    // pop-over's second item collects.
    const std::pair<std::string, double> closedToast = {localized("ZP_NotComments"),
                                                        QV_WeiboViewControlle::kClosedCommentsToastSeconds};
    // Opening the pop-over on the row with closed comments has already shown its message in the
    // loop above, so the record is emptied before the next count.
    overlays.clear();
    tap(*feed, 1, QV_WeiboCell::kActionComment);
    settle(0.1);
    EXPECT_TRUE(feed->qv_inputBar->isHidden());
    EXPECT_EQ(overlays, (std::vector<std::pair<std::string, double>>{closedToast}));
    http.reply("POST", "/user/emoji/add", ok());
    tap(*feed, 1, QV_WeiboCell::kActionMore);
    settle(0.1);
    ASSERT_TRUE(feed->qv_popupView);
    EXPECT_EQ(overlays, (std::vector<std::pair<std::string, double>>{closedToast, closedToast}));
    // Without the comment item, Collect moves up to index 1. A handler that took the position for
    // a fixed kind would try to comment here, so the request that follows shows that the button is
    // matched to its item.
    auto& second = *feed->qv_popupView->buttons()[1];
    ASSERT_TRUE(sends(*feed, "/user/emoji/add", [&] { feed->qv_popupView->buttonAction(second); }));
    EXPECT_NE(http.requestsTo("/user/emoji/add").back().formValue("emoji").find("\"collectMsgId\":\"p2\""),
              std::string::npos);
    // The bar has gone with the tap.
    settle();
    EXPECT_FALSE(feed->qv_popupView);
}

TEST_F(FeedActionsTest, snapshotOfThePopoverOpenOverARow) {
    auto feed = feedWith(nlohmann::json::array({post(2, kFriend), post(1, kFriend)}));
    // The row's own more button, so that the bubble points at it; in
    // English, in the longest words (Malay) and in Chinese.
    for (const char* language : {"en", "malay", "zh"}) {
        SCOPED_TRACE(language);
        // The setting alone does not change strings that are already loaded; resetlocalized has to
        // follow it.
        platform::UserDefaults::standard().set("kLocalLanguage", std::string(language));
        QV_ZPConstant::sharedConstant().resetlocalized();
        // This time the cell is taken from the table itself, since its more button needs a real
        // place in the window for the bubble to point at.
        auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(feed->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell && cell->qv_moreMenu);
        feed->btnReplyActionWithCell(*cell->qv_moreMenu, *cell);
        settle(0.3);
        ASSERT_TRUE(feed->qv_popupView);
        window->layoutIfNeeded();
        const std::string path = driver->writeSnapshot(std::string("feed_popover_") + language);
        // The path is empty when no picture was written, and then there is nothing to report. The
        // checks below use a snapshot of their own and do not depend on that file.
        if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
        const PixelProbe probe(window->snapshot());
        // The dark bubble with its light icons, where the screen put it.
        const auto bubble = feed->qv_popupView->popView->frameInWindow();
        ASSERT_GT(bubble.width(), 0);
        // The channels run from 0 to 1, so their sum goes up to 3. Dark means below 1.1 in total
        // and more than half opaque, light means above 2.4, an average of 0.8. The gap between
        // them keeps the blurred edges of the letters out of both counts.
        const auto dark = [](platform::Color c) { return c.red + c.green + c.blue < 1.1 && c.alpha > 0.5; };
        const auto light = [](platform::Color c) { return c.red + c.green + c.blue > 2.4; };
        // A third of the area is enough, as icons, words and rounded corners take their share: a
        // bubble of 300 by 40 needs more than 4000 dark pixels.
        EXPECT_GT(probe.count(bubble, dark), static_cast<int>(bubble.width() * bubble.height() / 3));
        EXPECT_GT(probe.count(bubble, light), 20);
        // Every item's word is written whole under its icon, inside the
        // window.
        EXPECT_GE(bubble.x(), 0);
        for (const auto& button : feed->qv_popupView->buttons()) {
            SCOPED_TRACE(button->title());
            ASSERT_FALSE(button->title().empty());
            const auto label = button->titleLabel();
            ASSERT_TRUE(label);
            const auto words = label->frameInWindow();
            // The label is asked how wide its text would be with ample room, and its real frame
            // must not be narrower. Half a unit is allowed for rounding.
            EXPECT_GE(words.width() + 0.5, label->sizeThatFits({1000, 1000}).width) << "cut";
            EXPECT_GE(words.y(), button->imageView()->frameInWindow().maxY()) << "over the icon";
            EXPECT_LE(words.maxY(), bubble.maxY());
            EXPECT_GT(probe.count(words, light), 10) << "not drawn";
        }
        // It sits left of the more button, at its height.
        const auto more = cell->qv_moreMenu->frameInWindow();
        EXPECT_LE(bubble.x() + bubble.width(), more.x() + 1);
        // Compares the centres. The bubble is expected to start 10 above the more button: with the
        // button at 200 its top is 190 and its centre 190 plus half of kPopupHeight. A difference
        // below 2 is accepted.
        EXPECT_LT(std::abs(bubble.y() + bubble.height() / 2 - (more.y() - 10 + QV_WeiboViewControlle::kPopupHeight / 2)),
                  2);
        feed->qv_popupView->dismiss();
        settle(0.3);
    }
    // The language lives in the shared defaults and would carry over into later tests, so English
    // is put back and the strings are loaded again.
    platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
    QV_ZPConstant::sharedConstant().resetlocalized();
}

} // namespace
