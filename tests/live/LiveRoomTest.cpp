// The live room screen against scripted live-room replies: the opening
// requests filling the catalogue, the strip and the balance; the room's
// events (arrivals once, never the anchor; departures; mutes; the admin
// type from the content; bullets and hearts; another room's events
// ignored); leaving on the anchor's stop and on being removed; chat lines
// shown once with the system's label only for system senders; the bullet's
// balance check; the card's admin and mute replies setting what was sent;
// the room edit; leaving with the quit request and the jid's release;
// the gift banners (another viewer's, not my own announcement, my own from
// the give reply) and the welcome line.

#include "LiveRoomTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "Image.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "DMHeartFlyView.h"
#include "Label.h"
#include "QV_BulletGroupView.h"
#include "QV_ZPLiveMemDetail_QVView.h"
#include "TextLayout.h"
#include "TextView.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using Viewer = QV_ZPPlayer_QVViewController;
using Mem = QV_ZPLiveMem_QVObject;

// Follows the three scripted opening replies to where they land: the gift list into giftArray and
// giftNameDict, the member list into the strip, the id set and the count, and the balance into the
// app-wide money that money() reads.
TEST_F(LiveRoomTest, OpeningAsksCatalogueMembersAndBalanceAndFillsTheStripWithoutTheAnchor) {
    auto room = openLoaded<Viewer>();
    // Not signed in to chat: the offline alert, no join; the requests go out all the same.
    EXPECT_EQ(room->chatRoom, nullptr);
    // gifts() scripts three entries and the third has a name and a price but no giftId, so two of
    // the three survive.
    ASSERT_EQ(room->giftArray.size(), 2u) << "an item without a gift id is left out";
    EXPECT_EQ(*room->giftArray[0]->qv_giftId, "g1");
    EXPECT_EQ(room->giftNameDict.count("g2"), 1u);
    EXPECT_EQ(stripIds(*room), (std::vector<std::string>{"10050", "1000070"}));
    ASSERT_TRUE(room->anchorMember && room->myMember);
    EXPECT_EQ(room->anchorMember->userId, kAnchor);
    EXPECT_EQ(room->myMember->userId, kMe);
    // The set holds the anchor's id although the strip does not, so the two differ by one entry:
    // three ids here against two in the strip.
    EXPECT_EQ(room->membersSet, (std::set<std::string>{"10050", "10060", "1000070"}));
    // open() filled in a count of 7, as the list would; the member reply replaces it with the
    // number in the strip, three members less the anchor.
    EXPECT_EQ(room->count, 2);
    EXPECT_EQ(room->countLabel->text(), "2" + localized("ZPLiveVC_countPeople"));
    // The reply says a balance of 5 and money() answers in fen, so 5 becomes 500.
    EXPECT_EQ(money(), 500);
    EXPECT_EQ(http.requestsTo("/liveRoom/giftlist").at(0).formValue("roomId"), kLiveRoomId);
    EXPECT_EQ(http.requestsTo("/liveRoom/giftlist").at(0).formValue("pageSize"), "50");
    EXPECT_EQ(http.requestsTo("/liveRoom/memberList").at(0).formValue("roomId"), kLiveRoomId);
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid(kLiveJid)) << "setting the jid registers it";
}

TEST_F(LiveRoomTest, AnEmptyRoomShowsACountOfNought) {
    // Replaces the fixture's member list with one that names the anchor alone; this has to happen
    // before the screen opens and sends its request.
    http.reply("POST", "/liveRoom/memberList", ok(Json::array({{{"userId", 10060}, {"type", 1}}})));
    auto room = open<Viewer>();
    ASSERT_TRUE(answered("/liveRoom/memberList"));
    // The strip is empty before the reply as well as after it, so the wait is on anchorMember,
    // which shows that the reply has been taken in.
    ASSERT_TRUE(runUntil([&] { return room->anchorMember != nullptr; }));
    EXPECT_TRUE(room->membersArray.empty());
    EXPECT_EQ(room->countLabel->text(), "0" + localized("ZPLiveVC_countPeople"));
}

// One viewer is one person; a bullet's price names the wallet's unit, in
// every language, on one line of the comment bar.
TEST_F(LiveRoomTest, TheCountAndTheBulletHintSayWhatTheyCount) {
    // The anchor and one other member leave a strip of one, the case that takes the singular
    // wording instead of the plural used at 0, 2 and 3.
    http.reply("POST", "/liveRoom/memberList",
               ok(Json::array({{{"userId", 10060}, {"type", 1}}, {{"userId", 10050}, {"type", 3}}})));
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", std::string(language));
        // The reset comes after the language is stored and before the screen is built, so that the
        // screen's texts and the localized() calls below agree on the language of this round.
        QV_ZPConstant::resetForTesting();
        auto room = open<Viewer>();
        ASSERT_TRUE(runUntil([&] { return room->membersArray.size() == 1; }));
        EXPECT_EQ(room->countLabel->text(), "1" + localized("ZPLiveVC_countOnePerson"));
        room->commentButtonAction();
        // Sends the button's own touch event instead of calling setSelected, because the event is
        // what runs the toggle's handler and turns the placeholder to the bullet hint.
        room->barrageButton->sendActions(platform::ControlEvent::TouchUpInside);
        const std::string hint = room->placeholderLabel->text();
        std::string unit = localized("ZP_ChinaMoney");
        EXPECT_NE(hint.find(unit), std::string::npos) << hint;
        EXPECT_LE(platform::TextLayout::measure(hint, room->placeholderLabel->font(), 0).width,
                  room->placeholderLabel->bounds().width())
            << hint;
        room->commentTextView->resignFirstResponder();
        room->quitLiveRoom();
        ASSERT_TRUE(answered("/liveRoom/quit"));
        // answered() counts the requests recorded so far, so a quit left over from this round
        // would satisfy the next round's wait at once.
        http.clearRequests();
    }
    // Undoes the stored language and resets once more, so that the last language of the loop does
    // not carry over into later tests.
    platform::UserDefaults::standard().remove("kLocalLanguage");
    QV_ZPConstant::resetForTesting();
}

// Drives the strip with enter and left events alone, after a loaded opening of 10050 and 1000070.
// The strip, the id set, the count label and the collection view have to move together.
TEST_F(LiveRoomTest, ArrivalsAndDeparturesKeepTheStripAndTheCount) {
    auto room = openLoaded<Viewer>();
    remind(Msg::kTypeLiveEnter, "10080");
    remind(Msg::kTypeLiveEnter, "10080");
    remind(Msg::kTypeLiveEnter, kAnchor);
    remind(Msg::kTypeLiveEnter, kMe);
    settle(0.1);
    EXPECT_EQ(stripIds(*room), (std::vector<std::string>{"10050", "1000070", "10080"}))
        << "an arrival once; never the anchor; not me again";
    EXPECT_EQ(room->countLabel->text(), "3" + localized("ZPLiveVC_countPeople"));
    remind(Msg::kTypeLiveLeft, "1000070");
    settle(0.1);
    EXPECT_EQ(stripIds(*room), (std::vector<std::string>{"10050", "10080"}));
    // A departure has to clear the id from the set as well as from the strip; both are checked
    // because they are separate containers.
    EXPECT_EQ(room->membersSet.count("1000070"), 0u);
    EXPECT_EQ(room->countLabel->text(), "2" + localized("ZPLiveVC_countPeople"));
    // Another room's events change nothing here.
    remind(Msg::kTypeLiveEnter, "10090", {}, "10000", "ffffffffffffffffffffffffffffffff");
    // 10080 is in this strip at the moment, so an event let through by mistake would remove it;
    // 10090 above is absent and would be added.
    remind(Msg::kTypeLiveLeft, "10080", {}, "10000", "ffffffffffffffffffffffffffffffff");
    settle(0.1);
    EXPECT_EQ(stripIds(*room), (std::vector<std::string>{"10050", "10080"}));
    // The view's item count must equal the array's size after the inserts and removals, or the
    // view would ask for rows the array does not have.
    EXPECT_EQ(room->membersArray.size(), static_cast<size_t>(room->memberCollectionView->numberOfItems(0)));
}

// Sends mute and admin events to one open room and checks both members after each. The new state
// follows from the event's content, not from flipping the old one, so a repeated event changes
// nothing.
TEST_F(LiveRoomTest, MutesFollowTheContentAndTheAdminTypeFollowsItToo) {
    auto room = openLoaded<Viewer>();
    struct Case {
        int type;
        const char* member;
        const char* content;
        std::int64_t wantMyType, wantMyState, wantCyState;
    };
    // The rows run in order on the same room and each starts from what the last one left. The
    // third row expects Cy unmuted because the second sent "0", and the seventh takes me from type
    // 2, set by the rows before it, back to 3.
    const Case cases[] = {
        {Msg::kTypeLiveMute, kViewer, "1900000000", 3, 0, 1},
        {Msg::kTypeLiveMute, kViewer, "0", 3, 0, 0},
        {Msg::kTypeLiveMute, kMe, "1900000000", 3, 1, 0},
        {Msg::kTypeLiveMute, kMe, "0", 3, 0, 0},
        {Msg::kTypeLiveAdmin, kMe, "1", 2, 0, 0},
        // A repeat keeps it (it no longer flips back).
        {Msg::kTypeLiveAdmin, kMe, "1", 2, 0, 0},
        {Msg::kTypeLiveAdmin, kMe, "0", 3, 0, 0},
        // Somebody else's admin change leaves the strip alone.
        {Msg::kTypeLiveAdmin, kViewer, "1", 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.member + " " + c.content);
        remind(c.type, c.member, c.content);
        settle(0.05);
        // Type and state are optional, and value_or(0) lets an unset one count as 0. The scripted
        // members carry no state, so an untouched member reads as not muted.
        EXPECT_EQ(room->myMember->type.value_or(0), c.wantMyType);
        EXPECT_EQ(room->myMember->state.value_or(0), c.wantMyState);
        EXPECT_EQ(room->memArrayObjectWithUserId(kViewer)->state.value_or(0), c.wantCyState);
        EXPECT_EQ(room->memArrayObjectWithUserId(kViewer)->type.value_or(0), 3);
    }
}

TEST_F(LiveRoomTest, BulletsAndLikesComeOnlyWithTheirAnnouncements) {
    auto room = openLoaded<Viewer>();
    remind(Msg::kTypeLiveBarrage, {}, "hello all");
    remind(Msg::kTypeLiveLike, {});
    remind(Msg::kTypeLiveBarrage, {}, "elsewhere", "10000", "ffffffffffffffffffffffffffffffff");
    settle(0.1);
    // A bullet may already be flying or still be queued in the view, so the texts of all three
    // containers are added up. The check then holds whatever stage the bullet has reached, and a
    // duplicate in another container would show.
    std::vector<std::string> texts;
    for (const auto& b : room->bulletView->bulletArray()) texts.push_back(b->commentLabel()->text());
    for (const auto& t : room->bulletView->tmpLoadDataArray()) texts.push_back(t);
    for (const auto& t : room->bulletView->wholeDataArray()) texts.push_back(t);
    EXPECT_EQ(texts, std::vector<std::string>{"hello all"});
    // The one like gives one heart, and neither bullet adds any.
    EXPECT_EQ(room->heartView->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DMHeartFlyView>(room->heartView->subviews().at(0)));
}

// The same left event has three outcomes by whom it names: another viewer drops out of the strip,
// the anchor brings up an alert whose button leaves, and my own id shows a toast and leaves by
// itself after a delay.
TEST_F(LiveRoomTest, TheAnchorStoppingAsksToLeaveAndBeingRemovedLeavesAfterTheToast) {
    {
        auto room = openLoaded<Viewer>();
        remind(Msg::kTypeLiveLeft, kAnchor);
        auto alert = lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag, Room::kAlertLeave);
        EXPECT_EQ(alert->message, localized("ZP_TheAnchorHasStoppedBroadcasting"));
        EXPECT_EQ(alert->buttons.size(), 1u);
        alert->tap(0);
        EXPECT_TRUE(answered("/liveRoom/quit"));
    }
    // The first half has already sent a quit; without this the emptiness check and the at(0) below
    // would see that one.
    http.clearRequests();
    auto room = openLoaded<Viewer>();
    remind(Msg::kTypeLiveLeft, kMe);
    settle(0.1);
    ASSERT_FALSE(shell.toasts.empty());
    EXPECT_EQ(shell.toasts.back(), localized("ZPLiveVC_AlreadyKickOutRoom"));
    // Together with the 0.1 s above this makes 1.3 s since the event, short of the 1.5 s delay;
    // the 0.4 s further down brings it to 1.7 s, past it.
    settle(1.2);
    EXPECT_TRUE(http.requestsTo("/liveRoom/quit").empty()) << "not before 1.5 s";
    settle(0.4);
    EXPECT_TRUE(answered("/liveRoom/quit"));
    EXPECT_EQ(http.requestsTo("/liveRoom/quit").at(0).formValue("userId"), kMe);
}

// Posts six lines of which three are kept: the second m1 repeats an id, n3 has empty content and
// v1 is a voice message. The sender's id decides the label: the tip from 10001 gets the system's
// name, while the tip from 10100 keeps "Dee".
TEST_F(LiveRoomTest, ALineIsShownOnceAndOnlySystemSendersGetTheSystemLabel) {
    auto room = openLoaded<Viewer>();
    const size_t before = room->chatMsgArray.size();
    line("m1", Msg::kTypeText, kViewer, "Cy", "hi");
    line("m1", Msg::kTypeText, kViewer, "Cy", "hi");
    line("n1", Msg::kTypeTip, "10001", "Robot", "Cy entered");
    line("n2", Msg::kTypeTip, "10100", "Dee", "Dee was muted");
    line("n3", Msg::kTypeTip, "10002", "Robot", "");
    line("v1", Msg::kTypeVoice, kViewer, "Cy", "voice.amr");
    settle(0.1);
    ASSERT_EQ(room->chatMsgArray.size(), before + 3);
    EXPECT_EQ(room->chatMsgArray[before]->content, "hi");
    EXPECT_EQ(room->chatMsgArray[before + 1]->fromUserName, localized("ZPLiveVC_SystemMessage"));
    EXPECT_EQ(room->chatMsgArray[before + 2]->fromUserName, "Dee");
    EXPECT_EQ(room->chatTableView->numberOfRows(0), static_cast<int>(room->chatMsgArray.size()));
    // My own line shows when sent, not again when the room echoes it.
    ASSERT_TRUE(room->sendIt("mine"));
    const auto mine = room->chatMsgArray.back();
    EXPECT_EQ(mine->fromUserId, kMe);
    auto echo = mine->copy();
    platform::post(zpstore::kNewMsgNotification, echo);
    settle(0.1);
    // The three lines kept above and my own one make four; the echo adds no fifth.
    EXPECT_EQ(room->chatMsgArray.size(), before + 4);
}

// sendIt() returns false when the text should stay in the field, as for a muted viewer, and true
// when it has been dealt with. A bullet refused for lack of money also returns true.
TEST_F(LiveRoomTest, AMutedViewerKeepsTheTextAndBulletsNeedABalanceOfOne) {
    auto room = openLoaded<Viewer>();
    // The mute stays on for the rest of the test, so the loop also shows that it holds back chat
    // lines but not bullets.
    room->myMember->state = Mem::kStateMuted;
    EXPECT_FALSE(room->sendIt("quiet"));
    EXPECT_EQ(shell.toasts.empty() ? std::string() : shell.toasts.back(), localized("ZPLiveVC_GagToBarrage"));
    struct Case {
        int64_t balanceFen;
        bool sent;
    };
    // The two sides of the limit: 100 fen is exactly one unit and pays for the bullet, 99 fen
    // falls one short and brings up the recharge alert with no request sent.
    for (const Case c : {Case{100, true}, Case{99, false}}) {
        SCOPED_TRACE(c.balanceFen);
        http.clearRequests();
        shell.alerts.clear();
        AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(c.balanceFen));
        room->commentButtonAction();
        room->barrageButton->setSelected(true);
        EXPECT_TRUE(room->sendIt("fly"));
        if (c.sent) {
            ASSERT_TRUE(answered("/liveRoom/barrage"));
            const auto sent = http.requestsTo("/liveRoom/barrage").at(0);
            EXPECT_EQ(sent.formValue("text"), "fly");
            EXPECT_EQ(sent.formValue("roomId"), kLiveRoomId);
            EXPECT_EQ(sent.formValue("userId"), kMe);
            // The charge is taken once the reply has been handled, hence the wait; 100 fen less
            // the bullet's 100 leaves 0.
            ASSERT_TRUE(runUntil([] { return money() < 100; }));
            EXPECT_EQ(money(), 0);
        } else {
            auto alert = lastAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->tag, Room::kAlertRecharge);
            EXPECT_EQ(alert->message, localized("ZP_NotEnough"));
            EXPECT_TRUE(http.requestsTo("/liveRoom/barrage").empty());
        }
        room->barrageButton->setSelected(false);
    }
}

TEST_F(LiveRoomTest, ARefusedBulletFetchesTheBalanceAgain) {
    http.reply("POST", "/liveRoom/barrage", refused());
    // The opening's balance comes late, as on a busy machine.
    TestReply balance = ok({{"balance", 5}});
    // openLoaded() waits for the client's open connections to finish, not for a fixed time, so the
    // slow first balance is in before the bullet is sent and cannot be mistaken for the second
    // fetch.
    balance.delaySeconds = 0.6;
    http.reply("POST", "/user/getUserMoeny", balance);
    auto room = openLoaded<Viewer>();
    room->commentButtonAction();
    room->barrageButton->setSelected(true);
    ASSERT_TRUE(room->sendIt("fly"));
    // The first of the two requests is the opening's and the second is set off by the refusal.
    // Both replies say 5, so the balance ends at 500 with nothing charged.
    EXPECT_TRUE(answered("/user/getUserMoeny", 2));
    EXPECT_EQ(money(), 500);
}

// Calls the card's delegate method directly for admin, mute and kick, and checks the value sent
// and the member afterwards. The member takes the value that was requested, so the room's own
// event for the same change can arrive before or after the reply without undoing it.
TEST_F(LiveRoomTest, TheCardsAdminAndMuteRepliesSetWhatWasSent) {
    auto room = openLoaded<Viewer>();
    room->myMember->type = Mem::kTypeAnchor;
    auto cy = room->memArrayObjectWithUserId(kViewer);
    room->showMemDetail(cy);
    ASSERT_TRUE(room->memDetailView);
    room->memDetailViewDelegate(cy, QV_ZPLiveMemDetail_QVView::kActionAdmin);
    ASSERT_TRUE(answered("/liveRoom/setmanage"));
    // Cy has type 3 in the scripted list, so the action asks for 2, the admin type; for the same
    // reason the mute below sends state 1.
    EXPECT_EQ(http.requestsTo("/liveRoom/setmanage").at(0).formValue("type"), "2");
    EXPECT_EQ(http.requestsTo("/liveRoom/setmanage").at(0).formValue("userId"), kViewer);
    ASSERT_TRUE(runUntil([&] { return cy->type == Mem::kTypeAdmin; }));
    // The room's 929 meanwhile does not flip it back.
    remind(Msg::kTypeLiveAdmin, kViewer, "1");
    settle(0.1);
    EXPECT_EQ(cy->type.value_or(0), Mem::kTypeAdmin);
    room->memDetailViewDelegate(cy, QV_ZPLiveMemDetail_QVView::kActionGag);
    ASSERT_TRUE(answered("/liveRoom/shutup"));
    EXPECT_EQ(http.requestsTo("/liveRoom/shutup").at(0).formValue("state"), "1");
    ASSERT_TRUE(runUntil([&] { return cy->isMuted(); }));
    room->memDetailViewDelegate(cy, QV_ZPLiveMemDetail_QVView::kActionKick);
    ASSERT_TRUE(answered("/liveRoom/kick"));
    // The kick's reply closes the card and does no more; Cy leaves the strip when the room's left
    // event arrives.
    ASSERT_TRUE(runUntil([&] { return room->memDetailView == nullptr; }));
    EXPECT_EQ(stripIds(*room), (std::vector<std::string>{"10050", "1000070"})) << "the strip waits for the 927";
}

TEST_F(LiveRoomTest, TheRoomEditTakesTheNewNameOnlyWhenTheServerAgreed) {
    auto room = openLoaded<Viewer>();
    http.reply("POST", "/liveRoom/update", refused());
    room->memDetailViewUpdateRoom("Late songs", "From nine");
    ASSERT_TRUE(answered("/liveRoom/update"));
    // The new name and notice wait in this block until the reply comes. If a refusal left it set,
    // a later successful request could apply the refused change.
    ASSERT_TRUE(runUntil([&] { return !room->actionAfterRequestBlock; })) << "a refusal drops the pending change";
    EXPECT_EQ(room->name, "Evening songs");
    http.reply("POST", "/liveRoom/update", ok());
    room->memDetailViewUpdateRoom("Late songs", "From nine");
    // The refused update is still among the recorded requests, so the accepted one is the second,
    // and back() below picks it.
    ASSERT_TRUE(answered("/liveRoom/update", 2));
    ASSERT_TRUE(runUntil([&] { return room->name == "Late songs"; }));
    EXPECT_EQ(room->notice, "From nine");
    EXPECT_EQ(room->titleLabel->text(), "Late songs");
    const auto sent = http.requestsTo("/liveRoom/update").back();
    EXPECT_EQ(sent.formValue("name"), "Late songs");
    EXPECT_EQ(sent.formValue("notice"), "From nine");
    EXPECT_EQ(sent.formValue("roomId"), kLiveRoomId);
}

TEST_F(LiveRoomTest, LeavingAsksToQuitTellsTheListAndReleasesTheJidThirtySecondsLater) {
    int refreshes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        zplive::kLiveListRefreshNotification, [&](const platform::Notification&) { ++refreshes; });
    auto room = openLoaded<Viewer>();
    ASSERT_TRUE(driver->tap(*room->closeButton));
    ASSERT_TRUE(answered("/liveRoom/quit"));
    EXPECT_EQ(http.requestsTo("/liveRoom/quit").at(0).formValue("roomId"), kLiveRoomId);
    ASSERT_TRUE(runUntil([&] { return refreshes == 1; })) << "posted although the screen has gone";
    EXPECT_NE(navigation->topViewController(), room);
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid(kLiveJid));
    // answered() has already let 0.2 s pass after the quit, so this reaches about 29.2 s with the
    // jid still held; the next 1.2 s go past thirty.
    settle(29);
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid(kLiveJid));
    settle(1.2);
    EXPECT_FALSE(QV_ZPLiveJid_QVManager::containsJid(kLiveJid));
}

} // namespace

namespace {

// Adds what a gift banner needs to the room fixture: a real image loader and gift pictures served
// by the loopback server. Banners are looked up by the sender's id and the gift's id joined with
// an underscore, such as 1000070_g1.
class LiveRoomBannerTest : public LiveRoomTest {
protected:
    void SetUp() override {
        // The base goes first because it scripts the plain gift list and give replies, which the
        // ones below then replace.
        LiveRoomTest::SetUp();
        server().config->downloadAvatarUrl = http.url("/");
        server().imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/ZPImageCache");
        TestReply png = TestReply::text(platform::Image::solidColor(platform::Color::redColor(), {20, 20})->pngData());
        png.contentType = "image/png";
        http.reply("GET", "/gift/rose.png", png);
        Json list = gifts();
        // gifts() gives the photos as bare paths, which are turned into full addresses on the test
        // server. The entry without a photo has to be skipped, since indexing it would insert a
        // null and reading that as a string would throw.
        for (auto& g : list)
            if (g.contains("photo")) g["photo"] = http.url(g["photo"].get<std::string>());
        http.reply("POST", "/liveRoom/giftlist", ok(list));
        http.reply("POST", "/liveRoom/give", ok({{"giftId", "g1"}}));
    }
    void TearDown() override {
        // The loader is dropped and the pool drained before the base takes its fixture down, so no
        // picture work is still running by then.
        ZPServer::sharedServer().imageLoader.reset();
        platform::WorkerPool::shared().waitIdle();
        LiveRoomTest::TearDown();
    }
    static bool bannerFor(const std::string& key) {
        return QV_AnimOperationManager::sharedManager().operationForKey(key) != nullptr;
    }
};

TEST_F(LiveRoomBannerTest, AnotherViewersGiftAndMyOwnGiveShowBannersButMyOwnAnnouncementDoesNot) {
    auto room = openLoaded<QV_ZPPlayer_QVViewController>();
    // A gift event carries the gift's id as its content and the giver as its sender; the receiver
    // is left empty.
    remind(Msg::kTypeLiveGift, {}, "g1", kViewer);
    ASSERT_TRUE(runUntil([&] { return bannerFor(std::string(kViewer) + "_g1"); }));
    remind(Msg::kTypeLiveGift, {}, "g1", kMe);
    remind(Msg::kTypeLiveGift, {}, "g9", "1000080");
    // A banner that should not appear can only be checked after giving it time to, so both events
    // get half a second.
    settle(0.5);
    EXPECT_FALSE(bannerFor(std::string(kMe) + "_g1")) << "my own gift's banner comes with the give reply";
    EXPECT_FALSE(bannerFor("1000080_g9")) << "a gift not in the catalogue";
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(500));
    room->giveGift(room->giftNameDict.at("g1"));
    ASSERT_TRUE(runUntil([&] { return bannerFor(std::string(kMe) + "_g1"); }));
    // The rose costs 2, which is 200 fen, and 500 less 200 leaves 300.
    EXPECT_EQ(money(), 300);
}

TEST_F(LiveRoomTest, TheReturnKeySendsTheCommentAndNeverInsertsALineBreak) {
    auto room = openLoaded<QV_ZPPlayer_QVViewController>();
    room->commentButtonAction();
    auto& text = *room->commentTextView;
    // Asks the text view's delegate what a typed line break would ask it. An answer of false tells
    // the view not to insert the character, whether or not a comment was sent.
    const auto returnKey = [&] { return text.delegate().shouldChangeTextInRange(text, text.selectedRange(), "\n"); };
    const size_t before = room->chatMsgArray.size();
    EXPECT_FALSE(returnKey());
    EXPECT_EQ(room->chatMsgArray.size(), before) << "an empty comment sends nothing";
    EXPECT_EQ(text.text(), "");
    text.setText("good evening");
    EXPECT_FALSE(returnKey());
    ASSERT_EQ(room->chatMsgArray.size(), before + 1);
    EXPECT_EQ(room->chatMsgArray.back()->content, "good evening");
    EXPECT_EQ(text.text(), "") << "emptied once sent";
    // The bullet toggle turns the placeholder.
    EXPECT_EQ(room->placeholderLabel->text(), localized("ZPLiveVC_ChatPlaceHolder"));
    room->barrageButton->sendActions(platform::ControlEvent::TouchUpInside);
    EXPECT_TRUE(room->barrageButton->isSelected());
    EXPECT_EQ(room->placeholderLabel->text(), localized("ZPLiveVC_BarragePlaceHolder"));
}

TEST_F(LiveRoomTest, EveryCompletedJoinShowsTheWelcomeLine) {
    auto room = openLoaded<QV_ZPPlayer_QVViewController>();
    QV_ZPRoomObject chat;
    // Reports the join by hand, since this fixture has no chat login to complete one. The line is
    // added on each call and is not filtered as a duplicate, so two joins give two lines.
    room->roomDidJoin(chat);
    room->roomDidJoin(chat);
    ASSERT_EQ(room->chatMsgArray.size(), 2u);
    EXPECT_EQ(room->chatMsgArray[0]->content, localized("ZPLiveVC_Welcome"));
    EXPECT_EQ(room->chatMsgArray[0]->fromUserName, localized("ZPLiveVC_SystemMessage"));
    // The welcome line is made locally and has no sender id, so there is no member for a tap to
    // open a card on.
    EXPECT_FALSE(room->chatMsgArray[0]->fromUserId);
    // Tapping it opens no card.
    room->didSelectRow(*room->chatTableView, platform::IndexPath(0, 0));
    EXPECT_EQ(room->memDetailView, nullptr);
}

} // namespace
