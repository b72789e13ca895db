// The forward picker over a real store and real HTTP to the loopback test
// server: its lists and their order, the group checks of "room/get", the
// friend-circle row of content shared in (and a shared file outside the
// app's folders refused), and the prompt back to the sharing app with the
// exact address it opens. The picture of the lists is checked at a row and
// a separator.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Label.h"
#include "LoadMoreControl.h"
#include "PercentEncoding.h"
#include "QV_ZPConstant.h"
#include "ZPFriendRelation.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "TableViewCell.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ScrollView.h"
#include "addMsgVC.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Puts conversations straight into the store, opens the picker by pushing it or presenting it over
// the home screen, and taps rows to see which list, refusal, delegate call or chat follows. SetUp
// scripts the group list, and both ways of opening wait for it before a row is touched. Rows are
// addressed by section and index, so the ages given to the stored conversations decide what a tap
// hits. Effects are read back from the shell's toasts and alerts, the navigation stack, the store
// and the recorded requests. One test leaves the picker out and hands messages directly to a chat
// to follow the way back to the sharing app.
class ChatRelayPickerTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    using Picker = QV_ZPRelay_QVVC;

    void SetUp() override {
        // The base comes first, since the lines after it already use its server and its HTTP
        // loopback.
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        http.reply("POST", "/room/list/his",
                   ok(Json::array({{{"name", "Hikers"}, {"jid", "hk01"}, {"desc", "weekends"}, {"id", "room-hk"}},
                                   {{"name", "Choir"}, {"jid", "ch02"}, {"id", "room-ch"}}})));
    }

    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    // A stored conversation with a preview `sentAgo` seconds old.
    std::shared_ptr<QV_ZPUserObject> conversation(const std::string& id, const std::string& name, double sentAgo,
                                                  int unread = 0, bool pinned = false, int status = zpfriend::kFriend) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = status;
        row->content = "hello from " + name;
        row->type = Msg::kTypeText;
        // Ages count back from the test clock, so a larger `sentAgo` means an older conversation
        // and a lower place in the list.
        row->timeSend = clock->wallNow() - sentAgo;
        row->msgsNew = unread;
        if (pinned) row->topTime = clock->wallNow() - 10;
        EXPECT_TRUE(row->insert()) << id;
        // The pin time is also written by its own update once the row exists, because that update
        // needs a stored row to work on.
        if (pinned) {
            EXPECT_TRUE(row->QV_updateTopTime());
        }
        return row;
    }
    // The group's stored row with a preview.
    std::shared_ptr<QV_ZPUserObject> groupConversation(double sentAgo, int unread) {
        auto row = teamRow();
        row->content = "meeting at six";
        row->type = Msg::kTypeText;
        row->timeSend = clock->wallNow() - sentAgo;
        row->msgsNew = unread;
        // Groups go in through insertRoom, unlike the friends above.
        EXPECT_TRUE(row->insertRoom());
        return row;
    }
    static MsgRef record(int type, const std::string& content) {
        auto m = std::make_shared<Msg>();
        // The id depends on the type alone, so records of one type share it; the texts "one" and
        // "two" of the way-back test differ only in content.
        m->messageId = "src-" + std::to_string(type);
        m->type = type;
        m->content = content;
        m->fromUserId = "10099";
        m->toUserId = kMe;
        return m;
    }

    std::shared_ptr<Picker> openPicker(std::vector<MsgRef> messages, bool course = false) {
        auto picker = std::make_shared<Picker>();
        picker->relayMsgArray = std::move(messages);
        picker->isCourse = course;
        navigation->pushViewController(picker, false);
        (void)picker->view();
        // If the groups do not arrive, the ASSERT inside waitUntil records the failure and returns
        // from there only, so the caller still gets its picker.
        waitUntil([&] { return !picker->myGroupArray.empty(); });
        return picker;
    }
    // Waits (real time) until the answer's effect shows, then lets the
    // table's tap guard pass.
    void waitUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(runUntil(done));
        settle(1.1);
    }
    std::vector<std::string> names(const std::vector<Picker::Item>& items) const {
        std::vector<std::string> out;
        // An entry without a user becomes an empty name instead of being skipped, which keeps the
        // positions comparable with the expected list.
        for (const auto& item : items) out.push_back(item && item->user ? item->user->userNickname : "");
        return out;
    }
    // Taps the row as a person does.
    void tapRow(Picker& picker, int section, int row) {
        // The first layout lets the table know its rows, the scroll brings the wanted one into
        // view, and the second layout creates its cell. Without these steps a row further down
        // might have no cell to tap.
        window->layoutIfNeeded();
        picker.tableView->scrollToRow({section, row}, platform::TableViewScrollPosition::None, false);
        window->layoutIfNeeded();
        auto cell = picker.tableView->cellForRowAtIndexPath({section, row});
        ASSERT_TRUE(cell) << section << "/" << row;
        ASSERT_TRUE(driver->tap(cell));
        settle(1.1);
    }
    std::string rowText(Picker& picker, int section, int row) {
        window->layoutIfNeeded();
        auto cell = picker.tableView->cellForRowAtIndexPath({section, row});
        // Conversations and groups use the contact cell with its own title, the fixed entries a
        // plain cell with a text label. When there is no cell the result is empty, so the
        // comparison fails instead of the test crashing.
        if (auto contact = std::dynamic_pointer_cast<QV_ZP_QVCell>(cell)) return contact->title();
        return cell ? cell->textLabel()->text() : std::string();
    }
    static int storedUnread(const std::string& id) {
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(id);
        // -1 stands for a row that is not stored, to keep it apart from 0, a stored conversation
        // with nothing unread.
        return row ? static_cast<int>(ZPInteger(row->msgsNew)) : -1;
    }
    bool onStack(const platform::ViewControllerRef& screen) const {
        for (const auto& s : navigation->subViews())
            if (s == screen) return true;
        return false;
    }
    std::string shareLink(const Json& body, const std::string& sharer = "partnerapp") const {
        // The whole JSON body becomes one percent-encoded path element. The sharer sits in the
        // host's place, and the way-back test expects it again as the scheme of the address that
        // is opened.
        return "zpchat://" + sharer + "/RVL/" + platform::PercentEncoding::encode(body.dump());
    }
};

TEST_F(ChatRelayPickerTest, RecentConversationsNewestFirstThenFriendsThenTheServersGroups) {
    conversation("10061", "Bea", 300);
    conversation("10062", "Cal", 30);
    // Pinned, but older: it takes its place by time.
    conversation("10063", "Dot", 900, 0, true);
    // Only 5 seconds old and with the ordinary friend status, this row would head the list if it
    // were offered. The same goes for the fixed rows at 2 seconds, so their absence below cannot
    // be a matter of age or order.
    conversation("10001", "New friends", 5);
    // The fixed rows take nothing forwarded: the system and payment
    // notices, the business messages.
    for (const auto& [id, status] : {std::pair{"10000", zpfriend::kSystemRow}, std::pair{"1100", zpfriend::kSystemRow},
                                     std::pair{"10002", zpfriend::kBusinessRow}}) {
        conversation(id, std::string("fixed ") + id, 2, 0, false, status);
    }
    auto picker = openPicker({record(Msg::kTypeText, "hi")});

    // Ages of 30, 300 and 900 seconds give Cal, Bea, Dot; a pin that counted here would have put
    // Dot first.
    EXPECT_EQ(names(picker->msgArray), (std::vector<std::string>{"Cal", "Bea", "Dot"}));
    EXPECT_EQ(picker->tableView->numberOfSections(), 2);
    EXPECT_EQ(rowText(*picker, 0, 0), localized("ZPRelay_CreateNewChat"));
    EXPECT_EQ(rowText(*picker, 1, 0), "Cal");
    EXPECT_EQ(rowText(*picker, 1, 2), "Dot");
    EXPECT_TRUE(picker->footer == nullptr || picker->footer->isHidden()) << "fewer than 20: no pull-up";
    // The groups were asked for once, as the whole first page.
    const auto asked = http.requestsTo("/room/list/his");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryValue("pageSize"), "1000");
    EXPECT_EQ(asked[0].queryValue("pageIndex"), "0");
    EXPECT_EQ(asked[0].formValue("type"), "0");

    tapRow(*picker, 0, 0);
    EXPECT_EQ(picker->type, Picker::kTypeFriends);
    EXPECT_EQ(rowText(*picker, 0, 0), localized("ZPRelay_chooseGroup"));
    EXPECT_EQ(picker->tableView->numberOfRows(1), static_cast<int>(picker->myFriendArray.size()));
    // These checks would pass on an empty list as well; the count of three after the loop rules
    // that out.
    for (const auto& item : picker->myFriendArray) {
        EXPECT_NE(item->user->userId, "10001");
        EXPECT_FALSE(item->message);
    }
    EXPECT_EQ(picker->myFriendArray.size(), 3u);

    tapRow(*picker, 0, 0);
    EXPECT_EQ(picker->type, Picker::kTypeGroups);
    EXPECT_EQ(picker->tableView->numberOfSections(), 1);
    // The server's order is kept: sorting by name would have put Choir first.
    EXPECT_EQ(names(picker->myGroupArray), (std::vector<std::string>{"Hikers", "Choir"}));
    // For a group the user id holds the room's jid, while the id the server gave the room goes
    // into roomId.
    EXPECT_EQ(picker->myGroupArray[0]->user->userId, "hk01");
    EXPECT_EQ(picker->myGroupArray[0]->user->roomId.value_or(""), "room-hk");
    EXPECT_EQ(picker->myGroupArray[0]->user->userDescription.value_or(""), "weekends");
    EXPECT_EQ(rowText(*picker, 0, 1), "Choir");

    // With 20 stored conversations the pull-up shows (and loads nothing).
    for (int i = 0; i < 17; ++i) conversation(std::to_string(10200 + i), "P" + std::to_string(i), 1000 + i);
    // Three conversations from before and 17 new ones make exactly 20. The "New friends" row and
    // the three fixed rows are stored too but are not among them.
    auto many = openPicker({record(Msg::kTypeText, "hi")});
    ASSERT_TRUE(many->footer);
    EXPECT_FALSE(many->footer->isHidden());
    EXPECT_EQ(many->msgArray.size(), 20u);
    // Counted just before the pull-up, so that the requests made while the picker opened do not
    // blur the comparison.
    const size_t requests = http.requests().size();
    many->QV_scrollToPageDown();
    settle();
    EXPECT_FALSE(many->footer->isRefreshing());
    EXPECT_EQ(http.requests().size(), requests) << "nothing further is asked for";
}

TEST_F(ChatRelayPickerTest, AGroupRefusesOnlyWhatItsSwitchesForbidAndNothingChangesBeforeTheChecksPass) {
    // `refusal` is the key of a localized text, not the text itself. The roles follow the case
    // names: 1 the owner, 2 an administrator, 3 a member.
    struct Case {
        const char* what;
        int role;
        int64_t talkTime; // 0 none, else seconds from now
        bool allowCard, allowCourse, course;
        int type;
        const char* refusal; // nullptr: the checks pass
    };
    // Read together, the cases show that the mute-all stops a member's message and also a course
    // from the owner, but not an administrator's card. The card and course switches each stop only
    // their own kind of content and only from a member; an administrator gets past both.
    const std::vector<Case> cases{
        {"a member under the mute-all", 3, 3600, true, true, false, Msg::kTypeText, "HAS_BEEN_BANNED"},
        {"a member after the mute-all ended", 3, -60, true, true, false, Msg::kTypeText, nullptr},
        {"a member's text where cards are not allowed", 3, 0, false, true, false, Msg::kTypeText, nullptr},
        {"a member's card where cards are not allowed", 3, 0, false, true, false, Msg::kTypeCard,
         "ZP_DisabledShowCard"},
        {"a member's text where courses are not allowed", 3, 0, true, false, false, Msg::kTypeText, nullptr},
        {"a member's course where courses are not allowed", 3, 0, true, false, true, Msg::kTypeText,
         "ZP_SendLecture"},
        {"an administrator's card under the mute-all", 2, 3600, false, false, false, Msg::kTypeCard, nullptr},
        {"the owner's course under the mute-all", 1, 3600, true, true, true, Msg::kTypeText, "HAS_BEEN_BANNED"},
        {"an administrator's course where courses are not allowed", 2, 0, true, false, true, Msg::kTypeText, nullptr},
    };
    auto source = openChat(friendRow("10099", "Source"));
    // The four unread messages serve as a marker: each case that looks at the count expects to
    // find it untouched.
    groupConversation(20, 4);
    Json reply;
    // The handler refers to `reply` itself, so giving it a new value in the loop changes the next
    // answer without registering again.
    http.on("POST", "/room/get", [&](const RecordedRequest&, TestReply& answer) { answer = ok(reply); });
    class CourseTaker : public QV_ZPRelay_QVVCDelegate {
    public:
        void relayMsgAndUserObject(QV_ZPRelay_QVVC&, const std::shared_ptr<QV_ZPMsgAndUserObject>& t) override {
            picked.push_back(t->user->userId);
        }
        std::vector<std::string> picked;
    };
    // One taker serves all the cases and keeps its picks, which is why every case compares with
    // the count it started from.
    auto taker = std::make_shared<CourseTaker>();
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Toasts and alerts pile up in the shell; left in place, those of the previous case would
        // end the wait below at once.
        shell.toasts.clear();
        shell.alerts.clear();
        // 0 has to stay 0, as it means no mute-all; adding the clock to it would turn it into a
        // time. With -60 the end lies a minute in the past and the group is open again.
        const int64_t end = c.talkTime == 0 ? 0 : static_cast<int64_t>(clock->wallNow()) + c.talkTime;
        reply = {{"jid", kRoomJid},
                 {"id", kRoomId},
                 {"name", "Team"},
                 {"talkTime", end},
                 {"allowSendCard", c.allowCard ? 1 : 0},
                 {"allowSpeakCourse", c.allowCourse ? 1 : 0},
                 {"members", Json::array({{{"userId", std::stoll(kMe)}, {"nickname", "Me"}, {"role", c.role}}})}};
        auto picker = openPicker({record(c.type, "forward me")}, c.course);
        picker->relayDelegate = taker;
        const size_t picks = taker->picked.size();
        tapRow(*picker, 1, 0); // the group
        // Every case ends in one of three ways: a toast for a refusal, an alert when the delivery
        // finds no session, or a pick for a course. Waiting for whichever comes first lets one
        // loop serve them all.
        waitUntil([&] { return !shell.toasts.empty() || !shell.alerts.empty() || taker->picked.size() > picks; });
        // One more request per case, refused or not: the picker asks the server each time instead
        // of relying on an earlier answer.
        EXPECT_EQ(http.requestsTo("/room/get").size(), ++asked);
        const auto toasts = shell.toasts;
        if (c.refusal) {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_EQ(toasts[0], localized(c.refusal));
            EXPECT_TRUE(onStack(picker)) << "the picker stays open";
            EXPECT_TRUE(onStack(source)) << "the chat the forward came from stays open";
            EXPECT_EQ(storedUnread(kRoomJid), 4) << "nothing read before the checks pass";
            EXPECT_EQ(taker->picked.size(), picks);
            // Closes the picker the refusal left open, so the next case starts from the source
            // chat again.
            picker->actionQuit();
            settle();
            continue;
        }
        EXPECT_TRUE(toasts.empty());
        if (c.course) {
            ASSERT_EQ(taker->picked.size(), picks + 1);
            EXPECT_EQ(taker->picked.back(), kRoomJid);
        } else {
            // Through the checks to the delivery, which needs the session
            // online: its alert, and still nothing changed.
            ASSERT_EQ(shell.alerts.size(), 1u);
            EXPECT_EQ(shell.alerts[0]->message, localized("ZP_Reconnect"));
            EXPECT_TRUE(onStack(source));
            EXPECT_EQ(storedUnread(kRoomJid), 4);
            picker->actionQuit();
        }
        settle();
    }
}

TEST_F(ChatRelayPickerTest, SharedInContentOffersTheFriendCircleAndAFileOutsideTheAppIsRefused) {
    conversation("10061", "Bea", 300);
    conversation("10062", "Cal", 30);
    const std::string inside = platform::AppPaths::documents() + "/clip.mp4";
    // The file has to exist, since the composer takes it up further down; a single byte is enough
    // for that.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(inside, std::string("x")));
    // Presents the picker over the home screen rather than pushing it, as the check that it has
    // closed looks at its presenting controller. The link describes the shared content, while the
    // record "shared" is the message a chosen chat receives.
    auto shared = [&](const Json& body) {
        auto picker = std::make_shared<Picker>();
        picker->isShare = true;
        picker->isSDKShare = true;
        picker->shareUrl = shareLink(body);
        picker->relayMsgArray = {record(Msg::kTypeText, "shared")};
        home->presentViewController(picker, false);
        (void)picker->view();
        waitUntil([&] { return !picker->myGroupArray.empty(); });
        return picker;
    };
    // A file: no friend-circle row.
    {
        // Without the friend-circle row the conversations start at row 0, so Cal is the first;
        // with it they all move down by one.
        auto picker = shared({{"type", 7}, {"content", inside}});
        EXPECT_FALSE(picker->showsLifeCircleRow());
        EXPECT_EQ(picker->tableView->numberOfRows(1), 2);
        EXPECT_EQ(rowText(*picker, 1, 0), "Cal");
        picker->actionQuit();
        settle();
    }
    // A sound outside the app's folders: refused at the friend-circle row.
    {
        // The row is offered even for this path; the refusal comes when it is tapped, not when the
        // picker opens.
        auto picker = shared({{"type", 5}, {"content", "/etc/passwd"}});
        ASSERT_TRUE(picker->showsLifeCircleRow());
        EXPECT_EQ(rowText(*picker, 1, 0), localized("ZP_ShareLifeCircle"));
        tapRow(*picker, 1, 0);
        // Comparing the whole list also shows that there was just one toast and that nothing
        // before it had raised another.
        EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPUrls_ShareRefused")});
        EXPECT_FALSE(std::dynamic_pointer_cast<addMsgVC>(navigation->topViewController()));
        picker->actionQuit();
        settle();
    }
    // A video inside them goes to the composer.
    {
        auto picker = shared({{"type", 6}, {"content", inside}});
        tapRow(*picker, 1, 0);
        auto composer = std::dynamic_pointer_cast<addMsgVC>(navigation->topViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->qv_shareUr, inside);
        EXPECT_EQ(composer->dataType, addMsgVC::kDataVideo);
        EXPECT_TRUE(composer->delegate.lock());
        // It took the video: its slot shows the thumbnail with the play
        // button instead of the add button.
        EXPECT_EQ(composer->qv_videoFile, inside);
        ASSERT_TRUE(composer->mediaStrip);
        EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kVideoThumbTag));
        // The picker goes away over some time, so its presenter can be checked only after this
        // pause.
        settle();
        EXPECT_FALSE(picker->presentingViewController()) << "the picker closed";
        composer->actionQuit();
        settle();
    }
    // A link: the third row (the second conversation) is delivered to.
    {
        auto picker = shared({{"type", 4}, {"content", R"({"url":"https://a.example/x","title":"X"})"}});
        // Row 0 is the friend circle, row 1 Cal at 30 seconds and row 2 Bea at 300, which makes
        // 10061 the expected partner.
        tapRow(*picker, 1, 2);
        auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->chatPerson()->userId, "10061");
        EXPECT_TRUE(chat->isShare);
        // The link travels on with the message because the chat needs it later to find the way
        // back to the sharing app.
        EXPECT_EQ(chat->shareUrl, picker->shareUrl);
        ASSERT_FALSE(chat->array.empty());
        EXPECT_EQ(chat->array.back()->content.value_or(""), "shared");
        EXPECT_EQ(storedUnread("10061"), 0);
    }
}

TEST_F(ChatRelayPickerTest, TheWayBackOpensOnlyTheSchemeThatCameWithTheShare) {
    auto& app = platform::Application::shared();
    for (const char* scheme : {"partner", "partnerapp", "evil"})
        app.registerUrlHandler(scheme, [](const std::string&) { return true; });
    auto row = friendRow();
    struct Case {
        const char* what;
        std::string schemes, url, opened; // opened empty: nothing
    };
    // Without a link the stored scheme gets a fixed ending. With one, the link's own sharer wins,
    // so "partner" gives way to "partnerapp", and the type is passed back only if the link had
    // one. The last entry is more than a bare scheme and must open nothing, although a handler for
    // "evil" is registered.
    const std::vector<Case> cases{
        {"a plain scheme", "partner", "", "partner://type=Share"},
        {"the link's form", "partner",
         shareLink({{"type", 2}, {"content", "hi there"}}),
         "partnerapp://ravolin/"
         "%7B%22info%22:%7B%22resultMsg%22:%22%E5%88%86%E4%BA%AB%E6%88%90%E5%8A%9F%22%7D,%22result%22:true,"
         "%22type%22:2%7D"},
        {"the link's form without a type", "",
         shareLink(Json{{"content", "hi"}}),
         "partnerapp://ravolin/%7B%22info%22:%7B%22resultMsg%22:%22%E5%88%86%E4%BA%AB%E6%88%90%E5%8A%9F%22%7D,"
         "%22result%22:true%7D"},
        {"not a scheme", "evil://x?", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its opened addresses from zero, and the handlers are registered afresh
        // after the reset.
        app.resetForTesting();
        for (const char* scheme : {"partner", "partnerapp", "evil"})
            app.registerUrlHandler(scheme, [](const std::string&) { return true; });
        // Built by hand because the share's fields are to be in place before init runs.
        auto chat = std::make_shared<Chat>();
        chat->title = row->userNickname;
        chat->setChatPerson(row);
        chat->isShare = true;
        chat->shareSchemes = c.schemes;
        chat->shareUrl = c.url;
        chat->init();
        push(chat);
        // Taken before the messages go in, so that exactly one more view on the window means a
        // single prompt for both of them.
        const size_t onWindow = window->subviews().size();
        chat->composer().messageText->setText("a draft");
        const size_t shown = chat->array.size();
        // An empty message is not sent; the input empties all the same.
        chat->setRelayMsgArray({record(Msg::kTypeText, "one"), record(Msg::kTypeText, ""),
                                record(Msg::kTypeText, "two")});
        // Three records go in and two come out, the empty one being dropped.
        ASSERT_EQ(chat->array.size(), shown + 2);
        EXPECT_EQ(chat->array.back()->content.value_or(""), "two");
        EXPECT_TRUE(chat->composer().messageText->text().empty());
        EXPECT_FALSE(chat->shareView) << "the prompt waits a second";
        // A scheme a chat message names later changes nothing.
        chat->shareSchemes = "evil";
        // With the link cleared and "evil" set, an address worked out only at the tap would differ
        // from the expected one. It therefore has to be settled when the messages are taken,
        // before the prompt appears.
        chat->shareUrl.clear();
        // Just longer than the second the prompt waits.
        settle(1.1);
        ASSERT_TRUE(chat->shareView);
        EXPECT_EQ(window->subviews().size(), onWindow + 1) << "one prompt for the whole share";
        if (c.opened == "partner://type=Share") {
            ASSERT_FALSE(driver->writeSnapshot("share_prompt").empty());
        }
        ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_Return"))));
        settle();
        EXPECT_FALSE(chat->shareView);
        EXPECT_FALSE(driver->findByText(localized("ZP_Return")));
        // Even with nothing to open, the prompt has appeared and its button has closed it; only
        // the call to the other app is left out.
        if (c.opened.empty()) {
            EXPECT_TRUE(app.openedURLs().empty());
        } else {
            ASSERT_EQ(app.openedURLs().size(), 1u);
            EXPECT_EQ(app.openedURLs()[0].url, c.opened);
        }
        // Without its prompt the return opens nothing.
        chat->shareBackBtnAction();
        // The bound fits both kinds of case: 0 where nothing was opened and 1 where the tap opened
        // an address. A second opening would make it 2.
        EXPECT_LE(app.openedURLs().size(), 1u);
        chat->actionQuit();
        settle();
    }
}

TEST_F(ChatRelayPickerTest, SnapshotOfTheRecentConversationsAndTheFriends) {
    // Avatars: none on the server, so each row draws its default.
    server().config->downloadAvatarUrl = http.url("/");
    // Kept until the end of the test, so the friends list drawn after the tap is loaded under it
    // too.
    const ScopedDesktopImageLoader loader;
    conversation("10061", "Bea", 300);
    conversation("10062", "Cal", 30);
    conversation("10063", "Dot", 900);
    auto picker = openPicker({record(Msg::kTypeText, "hi")});
    SessionTest::settle(0.3);
    settle(0.5);
    ASSERT_FALSE(driver->writeSnapshot("relay_picker_recent").empty());
    window->layoutIfNeeded();
    auto top = picker->tableView->cellForRowAtIndexPath({0, 0});
    auto first = std::dynamic_pointer_cast<QV_ZP_QVCell>(picker->tableView->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(top && first);
    {
        // The probe works on a picture of this moment; the inner block ends its use before the tap
        // changes the list.
        const PixelProbe probe(window->snapshot());
        const auto row = driver->visibleFrame(*top);
        EXPECT_DOUBLE_EQ(row.height(), Picker::kRowHeight);
        // The separator under the create-new-chat row: (240, 240, 240).
        const platform::Color line = probe.at({row.midX(), row.maxY() - 0.25});
        // A tolerance of 0.03 is under 8 of 255 steps, tight enough to tell the line's grey from a
        // white background at 255.
        EXPECT_TRUE(PixelProbe::near(line, platform::Color::rgba(240 / 255.0, 240 / 255.0, 240 / 255.0), 0.03))
            << line.red << " " << line.green << " " << line.blue;
        // Dark ink of the row's text and of the conversation's name.
        const auto dark = [](platform::Color c) { return c.red < 0.4 && c.green < 0.4 && c.blue < 0.4; };
        // Looks only at the left half and leaves out 10 points at the top and the bottom, so the
        // ink counted is that of the text and not of the row's edges.
        EXPECT_GT(probe.count(platform::Rect(row.x(), row.y() + 10, row.width() / 2, row.height() - 20), dark), 20);
        EXPECT_GT(probe.count(driver->visibleFrame(*first->lbTitle), dark), 10);
        const auto avatar = driver->visibleFrame(*first->headImageView);
        EXPECT_NEAR(avatar.width(), QV_ZP_QVCell::smallAvatarFrame().width(), 0.5);
        // The default avatar: a red tile with the name.
        const int red = probe.count(avatar, [](platform::Color c) { return c.red > 0.8 && c.green < 0.4; });
        // More than half of the tile has to be red, which leaves room for the name drawn on it.
        EXPECT_GT(red, static_cast<int>(avatar.width() * avatar.height() / 2));
    }
    tapRow(*picker, 0, 0);
    ASSERT_FALSE(driver->writeSnapshot("relay_picker_friends").empty());
    // Needs a new picture, as the earlier one shows the recent conversations. The first row is now
    // the one for choosing a group, and it carries the same separator.
    const PixelProbe probe(window->snapshot());
    const auto row = driver->visibleFrame(*picker->tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(driver->findByText(localized("ZPRelay_chooseGroup")));
    const platform::Color line = probe.at({row.midX(), row.maxY() - 0.25});
    EXPECT_TRUE(PixelProbe::near(line, platform::Color::rgba(240 / 255.0, 240 / 255.0, 240 / 255.0), 0.03));
}

} // namespace
