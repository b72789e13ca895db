// The chat settings screen over the chat it was opened from: deleting for
// both sides through a real Prosody (the partner's own client, this same
// session signed in as the partner afterwards, clears its copy), the local
// wipe, muting only once the server accepted it, read-once and its
// countdown, pinning, the remark card and the remark's announcement.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPSearchChatLog_QVVC.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "memberData.h"
#include "ScrollView.h"
#include "Slider.h"
#include "Switch.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "ZPChatNotifications.h"
#include "ZPContactsNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What the partner's account stores for its sign-in on this device in the
// second half of the two-sided test.
constexpr const char* kFriendPasswordValue = "5f933566e6a228758725650790720349";
// The same value and salt go into the password the server is configured with and into signIn()
// later. If one side changes alone, the partner's sign-in fails.
constexpr const char* kFriendSalt = "9c1e77";

// Fixture for all the tests here. It adds to the chat screen fixture the HTTP replies the settings
// screen needs, and it records toasts and alerts so that a test can read a message or press an
// alert's button itself.
class ChatSettingsTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        // Sends the app's API requests to the test's own HTTP server, where requestsTo() can count
        // them and read their form fields.
        server().config->apiUrl = http.url("/");
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& a) { alerts.push_back(a); };
        // These are default acceptances. A test that needs a refusal registers another reply for
        // the same path, as the mute test does.
        for (const char* path : {"/vornel/emptyMyMsg", "/friends/remark", "/friends/update/OfflineNoPushMsg"})
            http.reply("POST", path, ok());
    }
    void configureServer(ProsodyServer::Options& options) override {
        // This must come first, because the loop below looks for kFriend among the users already
        // in options.
        ChatScreenTest::configureServer(options);
        // The partner signs in with the client's own password derivation.
        for (auto& user : options.users)
            if (user.name == kFriend) user.password = ZPXMPP::getXMPPLoginPwsWith(kFriendPasswordValue, kFriendSalt);
    }

    // A resultCode of 1 is what the screen takes as acceptance; the mute test answers 0 to refuse.
    static TestReply ok() { return TestReply::json(R"({"resultCode":1,"data":{}})"); }
    static std::string text(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

    // Pushes a settings screen for the partner and returns it ready for taps. The user and an
    // empty room are set before init(). The screen keeps the very object passed in, so tests can
    // compare pointers with it later.
    std::shared_ptr<QV_ZPChatSetting_QVVC> openSettings(const std::shared_ptr<QV_ZPUserObject>& partner) {
        auto screen = std::make_shared<QV_ZPChatSetting_QVVC>();
        screen->user = partner;
        screen->room = std::make_shared<QV_RoomData>();
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        // The profile request on opening holds the progress indicator over
        // the screen until its reply.
        EXPECT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }));
        return screen;
    }
    // Taps the row of that key and confirms its alert.
    void tapRowAndConfirm(QV_ZPChatSetting_QVVC& screen, const std::string& key) {
        // Checked before rows[key] is dereferenced, since a missing key has no view to tap. A
        // failing ASSERT here leaves this helper but not the calling test, so the test's own
        // expectations still run.
        ASSERT_TRUE(screen.rows.count(key)) << key;
        // Earlier alerts stay in the vector, so the new one is recognised by growth: with one
        // alert already recorded, the size must become 2.
        const std::size_t before = alerts.size();
        ASSERT_TRUE(driver->tap(*screen.rows[key])) << key;
        // The app shell shows its alerts half a second later.
        settle(0.6);
        ASSERT_EQ(alerts.size(), before + 1);
        // Button index 1 is the confirming one; nothing is deleted until it is pressed.
        alerts.back()->tap(1);
    }
    // Returns false for a switch that was not built, as happens with read-once when the server
    // does not offer it, and for a tap that did not land. Callers wrap it in ASSERT_TRUE.
    bool tapSwitch(const std::shared_ptr<platform::Switch>& toggle) {
        if (!toggle || !driver->tap(*toggle)) return false;
        settle(0.1);
        return true;
    }
    // Fetches the record by id instead of reading the screen's object, so an expectation on it
    // concerns what was saved and not what the screen shows.
    static std::shared_ptr<QV_ZPUserObject> stored(const std::string& id = kFriend) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(id);
    }
    // The clearing messages the session holds for sending.
    int pooledClearings() {
        // Walks the session's send pool and counts entries by message type, skipping null ones.
        // Ordinary messages waiting there do not affect the result.
        int n = 0;
        for (const auto& [id, m] : session().poolSend)
            if (m && m->typeValue() == Msg::kTypeClearChatHistory) ++n;
        return n;
    }

    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
};

// Runs in two halves against one server. First this session, as kMe, clears the chat while the
// partner is offline; then the same process signs in as kFriend and must receive that clearing.
// The server has to stay up between the halves, because it holds the message meanwhile.
TEST_F(ChatSettingsTest, DeletingForBothSidesClearsThePartnersCopyThenMine) {
    startServer();
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    auto row = friendRow();
    storeText("m1", "hello", true);
    storeText("m2", "hi there", false);
    auto chat = openChat(row);
    // Shows that the chat really held both messages, so the empty array checked after the deletion
    // means something.
    ASSERT_EQ(chat->array.size(), 2u);
    auto screen = openSettings(chat->chatPerson());

    // When the preview is blanked the clearing is already with the session.
    int clearingsWhenWiped = -1;
    // Samples the send pool at the moment the preview notification is posted. The starting value
    // of -1 would mean it never came, and 0 would mean the local wipe ran before the clearing was
    // handed to the session. The expected 1 proves the order.
    auto watch = platform::observe(
        zpstore::kMyLastSendNotification, [&](const auto&) { clearingsWhenWiped = pooledClearings(); });
    NotificationRecorder reloads(zpsession::kRefreshChatLogNotification);
    tapRowAndConfirm(*screen, "ZP_DelMsgTwoSides");
    EXPECT_EQ(clearingsWhenWiped, 1);
    EXPECT_EQ(pooledClearings(), 1);
    EXPECT_EQ(reloads.count, 1);
    // The request leaves asynchronously, so the test waits for it before reading its fields.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/vornel/emptyMyMsg").size() == 1; }));
    const auto asked = http.requestsTo("/vornel/emptyMyMsg")[0];
    EXPECT_EQ(asked.formValue("toUserId"), kFriend);
    EXPECT_EQ(asked.formValue("type"), "0");
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back(), text("ZPAlert_DeleteOK"));
    EXPECT_FALSE(storedRow(kFriend, "m1"));
    EXPECT_FALSE(storedRow(kFriend, "m2"));
    // A wiped conversation keeps its row in the list, with a single space as the preview text.
    EXPECT_EQ(stored()->content.value_or(""), " ");
    // The chat screen still lies under the settings screen and has emptied its own array in
    // response to the wipe.
    EXPECT_TRUE(chat->array.empty());
    // Clearing only mine sends nothing to the partner.
    storeText("m3", "again", true);
    // The first clearing is still in the pool, so a count that stays at 1 means this row added
    // none. The local wipe and the server request happen all the same, which makes the second
    // request to emptyMyMsg.
    tapRowAndConfirm(*screen, "ZP_EmptyChatRecords");
    EXPECT_EQ(pooledClearings(), 1);
    EXPECT_FALSE(storedRow(kFriend, "m3"));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/vornel/emptyMyMsg").size() == 2; }));
    // The observer writes to a local variable and reads the session's pool, so it is ended before
    // the session is replaced.
    watch.reset();
    // Both the navigation stack and the local pointers own the screens. Both let go here, so that
    // no screen of the first account is kept alive by them when the partner signs in.
    navigation->popToRootViewController(false);
    chat.reset();
    screen.reset();

    // The partner's own client signs in on its account and finds its copy
    // of the conversation cleared by the one message the server kept.
    ZPXMPP::resetForTesting();
    signIn(kFriend, std::string(kFriendPasswordValue), std::string(kFriendSalt));
    // The partner has a database of its own, without the first account's rows. The contact and the
    // message to be cleared are therefore inserted by hand below.
    ASSERT_TRUE(session().openUserDb(kFriend));
    auto mine = std::make_shared<QV_ZPUserObject>();
    mine->userId = kMe;
    mine->userNickname = "Me";
    mine->status = 2;
    ASSERT_TRUE(mine->insert());
    auto copy = std::make_shared<Msg>();
    // The id differs from m1 and m2 on purpose: the clearing applies to the whole conversation,
    // not to messages matched by id.
    copy->messageId = std::string("p1");
    copy->type = Msg::kTypeText;
    copy->content = std::string("hello");
    copy->fromUserId = std::string(kMe);
    copy->toUserId = std::string(kFriend);
    copy->timeSend = clock->wallNow() - 60;
    copy->isTimeSendCorrected = true;
    ASSERT_TRUE(copy->insert());
    ASSERT_TRUE(storedRow(kMe, "p1"));
    // Drops the two emptyMyMsg requests of the first half; otherwise the wait for exactly one
    // request below could not succeed.
    http.clearRequests();
    // Has to exist before the login, because the kept message may arrive as soon as the partner is
    // connected.
    NotificationRecorder partnerReloads(zpsession::kRefreshChatLogNotification);
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(runUntil([&] { return !storedRow(kMe, "p1"); })) << "the partner's copy stayed";
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/vornel/emptyMyMsg").size() == 1; }));
    // Seen from the partner's account the other side is kMe, so the ids are reversed compared with
    // the first half.
    EXPECT_EQ(http.requestsTo("/vornel/emptyMyMsg")[0].formValue("toUserId"), kMe);
    // Leaves time for a second clearing to show itself. Counts still at 1 afterwards mean the
    // message was handled once and not answered with a further wipe.
    settle(0.5);
    EXPECT_EQ(partnerReloads.count, 1);
    EXPECT_EQ(http.requestsTo("/vornel/emptyMyMsg").size(), 1u);
}

TEST_F(ChatSettingsTest, MuteIsStoredOnlyAfterTheServerAccepted) {
    // Registered before the screen opens, since opening sends the profile request. It reports mute
    // as on while the local row still says 0, so the two sources can be told apart.
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":1,"data":{"userId":10060,"friends":{"offlineNoPushMsg":1}}})"));
    auto row = friendRow();
    auto screen = openSettings(row);
    // The server's state shows; the stored row is left alone.
    ASSERT_TRUE(runUntil([&] { return screen->messageFreeSwitch->isOn(); }));
    EXPECT_EQ(ZPInteger(stored()->offlineNoPushMsg), 0);

    http.reply("POST", "/friends/update/OfflineNoPushMsg",
               TestReply::json(R"({"resultCode":0,"resultMsg":"refused"})"));
    // The switch starts on, from the server's 1, so this tap turns it off and sends "0". After the
    // refusal the switch stays where the tap left it, and the row keeps its 0.
    ASSERT_TRUE(tapSwitch(screen->messageFreeSwitch));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/update/OfflineNoPushMsg").size() == 1; }));
    settle(0.3);
    EXPECT_FALSE(screen->messageFreeSwitch->isOn());
    EXPECT_EQ(ZPInteger(stored()->offlineNoPushMsg), 0);
    const auto asked = http.requestsTo("/friends/update/OfflineNoPushMsg")[0];
    EXPECT_EQ(asked.formValue("userId"), kMe);
    EXPECT_EQ(asked.formValue("toUserId"), kFriend);
    EXPECT_EQ(asked.formValue("offlineNoPushMsg"), "0");

    // The refusal's message is on screen; the user switches again.
    http.reply("POST", "/friends/update/OfflineNoPushMsg", ok());
    // The switch is set and its action called directly, without a tap through the message. This
    // sends "1", and once that is accepted the stored 0 becomes 1.
    screen->messageFreeSwitch->setOn(true);
    screen->messageFreeAction(*screen->messageFreeSwitch);
    ASSERT_TRUE(runUntil([&] { return ZPInteger(stored()->offlineNoPushMsg) == 1; }));
    EXPECT_EQ(http.requestsTo("/friends/update/OfflineNoPushMsg")[1].formValue("offlineNoPushMsg"), "1");
}

TEST_F(ChatSettingsTest, ReadOnceCountdownPinAndTheirNotices) {
    auto row = friendRow();
    auto screen = openSettings(row);
    ASSERT_TRUE(screen->readDelSwitch);
    ASSERT_TRUE(screen->insertView->isHidden());
    // The card's position with the countdown hidden is the baseline for both layout checks: shown,
    // the card moves down by kInsertHeight; hidden again, it returns exactly here.
    const double backgroundTop = UIView_Frame::top(*screen->backgroundCard);
    EXPECT_EQ(screen->sliderTitle->text(), "Messages disappear after 5 seconds");

    NotificationRecorder readDel(zpchat::kOpenReadDelNotification);
    ASSERT_TRUE(tapSwitch(screen->readDelSwitch));
    EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), 1);
    ASSERT_EQ(readDel.count, 1);
    // The notice carries the new step as its object: 1 when the switch goes on, 0 when read-once
    // is turned off.
    EXPECT_EQ(readDel.objects[0], 1);
    EXPECT_FALSE(screen->insertView->isHidden());
    EXPECT_EQ(UIView_Frame::height(*screen->insertView), QV_ZPChatSetting_QVVC::kInsertHeight);
    EXPECT_EQ(UIView_Frame::top(*screen->backgroundCard), backgroundTop + QV_ZPChatSetting_QVVC::kInsertHeight);

    // The slider: a move shows the step, the release stores it rounded down.
    struct Case {
        // The raw slider position, which the release cuts down to a whole step: 2.7 gives 2 and
        // 10.99 gives 10, where rounding to nearest would give 3 and 11. Position 11 is already
        // whole.
        double value;
        int step;
        const char* shown;
    };
    for (const auto& c : {Case{2.7, 2, "10 seconds"}, Case{10.99, 10, "1 day"}, Case{11, 11, "one week"}}) {
        SCOPED_TRACE(c.value);
        // Read again in each round, since the previous release changed it: 1, then 2, then 10. The
        // move must leave that value alone.
        const auto before = ZPInteger(stored()->isOpenReadDel);
        screen->slider->setValue(c.value);
        screen->sliderValurChangedForEvent(*screen->slider, QV_ZPChatSetting_QVVC::SliderPhase::Moved);
        EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), before);
        EXPECT_EQ(screen->sliderTitle->text(), std::string("Messages disappear after ") + c.shown);
        screen->sliderValurChangedForEvent(*screen->slider, QV_ZPChatSetting_QVVC::SliderPhase::Ended);
        EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), c.step);
        EXPECT_EQ(screen->selectedIndex, c.step);
    }
    // A finger dragging the thumb to 4.6 and lifting there stores step 4.
    auto& s = *screen->slider;
    // Searches in quarter-point steps for the first x whose value reaches 4.6, so the test does
    // not depend on the slider's width or thumb size. The bound on the width ends the search in
    // any case.
    double x = 0;
    while (x < s.bounds().width() && s.valueForX(x) < 4.6) x += 0.25;
    const auto frame = s.frameInWindow();
    const auto thumb = s.thumbRect();
    // The thumb rectangle and x are in the slider's own coordinates, so the frame's origin is
    // added for window positions. The drag starts on the thumb, which the last case left at step
    // 11.
    driver->drag({frame.x() + thumb.midX(), frame.y() + thumb.midY()}, {frame.x() + x, frame.y() + thumb.midY()});
    settle(0.1);
    EXPECT_NEAR(s.value(), 4.6, 0.05);
    EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), 4);
    EXPECT_EQ(screen->sliderTitle->text(), "Messages disappear after 1 minute");
    // Still the one notice from switching on: choosing another step saves it without posting. The
    // off and on below bring the count to 3.
    EXPECT_EQ(readDel.count, 1);

    // Off again, then on: back at the first step.
    ASSERT_TRUE(tapSwitch(screen->readDelSwitch));
    EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), 0);
    EXPECT_TRUE(screen->insertView->isHidden());
    EXPECT_EQ(UIView_Frame::top(*screen->backgroundCard), backgroundTop);
    ASSERT_TRUE(tapSwitch(screen->readDelSwitch));
    // The earlier step 4 is not remembered; switching on starts from 1 again.
    EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), 1);
    EXPECT_EQ(readDel.count, 3);

    // Pinning is local: the row's time and the list's refresh.
    NotificationRecorder refresh(zpcontacts::kFriendListReloadNotification);
    ASSERT_TRUE(tapSwitch(screen->topSwitch));
    EXPECT_TRUE(stored()->topTime.has_value());
    ASSERT_TRUE(tapSwitch(screen->topSwitch));
    EXPECT_FALSE(stored()->topTime.has_value());
    EXPECT_EQ(refresh.count, 2);
    EXPECT_TRUE(http.requestsTo("/friends/update").empty());
}

TEST_F(ChatSettingsTest, ReadOnceTheServerDoesNotOfferIsSwitchedOffOnOpening) {
    server().config->isDelAfterReading = "1";
    auto row = friendRow();
    row->isOpenReadDel = 4;
    // Saved before opening, so the screen finds read-once active although the server's setting
    // rules it out.
    ASSERT_TRUE(row->QV_updateIsOpenReadDel());
    // Created before the screen, because the notice is posted while it opens.
    NotificationRecorder readDel(zpchat::kOpenReadDelNotification);
    auto screen = openSettings(row);
    EXPECT_FALSE(screen->readDelSwitch);
    EXPECT_FALSE(screen->rows.count("ZP_ReadDelete"));
    EXPECT_EQ(ZPInteger(stored()->isOpenReadDel), 0);
    ASSERT_EQ(readDel.count, 1);
    EXPECT_EQ(readDel.objects[0], 0);
    // Pin and mute follow the delete row directly.
    EXPECT_EQ(UIView_Frame::top(*screen->topRow), QV_ZPChatSetting_QVVC::kRowHeight);
}

// The ids sit on both sides of each limit: 10000 and 10100 are still without the card, while 9999
// and 10101 have it, so both ends belong to the excluded range.
TEST_F(ChatSettingsTest, TheRemarkCardIsLeftOutForTheSystemAccountsOnly) {
    struct Case {
        const char* id;
        bool card;
    };
    for (const auto& c : {Case{"9999", true}, Case{"10000", false}, Case{"10050", false}, Case{"10100", false},
                          Case{"10101", true}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(QV_ZPChatSetting_QVVC::showsRemarkCard(c.id), c.card);
        auto partner = std::make_shared<QV_ZPUserObject>();
        partner->userId = c.id;
        partner->userNickname = "N";
        auto screen = openSettings(partner);
        EXPECT_EQ(screen->remarkCard != nullptr, c.card);
        // Without the remark card the search card moves up by 122, from 248 to 126, leaving no gap
        // in its place.
        EXPECT_EQ(UIView_Frame::top(*screen->searchCard), c.card ? 248 : 126);
        navigation->popToRootViewController(false);
        settle(0.1);
    }
}

TEST_F(ChatSettingsTest, ANewRemarkIsSentShownAndAnnounced) {
    // A person, not one of the system accounts, gets the remark card.
    constexpr const char* kPerson = "10234";
    auto row = friendRow(kPerson, kFriendName);
    auto label = std::make_shared<QV_ZPLabelObject>();
    label->groupId = "g-1";
    label->groupName = "Work";
    // The label names its members in a comma-separated list; the person's presence there is what
    // makes "Work" appear on the card.
    label->userIdList = std::string(kPerson) + ",10070";
    ASSERT_TRUE(label->insert());
    auto screen = openSettings(row);
    EXPECT_EQ(screen->describe->text(), text("ZP_MemoName"));
    EXPECT_EQ(screen->labelLabel->text(), "Work");
    EXPECT_EQ(screen->nameLabel->text(), kFriendName);

    // Either row of the card opens the remark screen on the partner's record.
    for (const auto& value : {screen->remarkLabel, screen->labelLabel}) {
        driver->tap(value);
        settle(0.5);
        auto remarkScreen = std::dynamic_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(navigation->topViewController());
        ASSERT_TRUE(remarkScreen);
        EXPECT_EQ(remarkScreen->title(), text("ZP_SetNotesAndLabels"));
        EXPECT_EQ(remarkScreen->user, screen->user);
        navigation->popViewController(false);
        settle(0.1);
    }

    NotificationRecorder remark(zpcontacts::kFriendRemarkNotification);
    // A copy, so that editing it does not touch the record the screen holds. The new name can
    // reach the screen and the stored row only through the refresh call below.
    auto edited = std::make_shared<QV_ZPUserObject>(*row);
    edited->remarkName = std::string("Annie");
    edited->describe = std::string("");
    screen->NoVek_refreshLabel(edited);
    EXPECT_EQ(screen->remarkLabel->text(), "Annie");
    ASSERT_TRUE(runUntil([&] { return remark.count == 1; }));
    const auto asked = http.requestsTo("/friends/remark")[0];
    EXPECT_EQ(asked.formValue("toUserId"), kPerson);
    EXPECT_EQ(asked.formValue("remarkName"), "Annie");
    // An empty description is left out of the request.
    EXPECT_EQ(asked.body.find("describe"), std::string::npos) << asked.body;
    auto announced = remark.objects[0];
    EXPECT_EQ(announced->remarkName.value_or(""), "Annie");
    EXPECT_EQ(stored(kPerson)->remarkName.value_or(""), "Annie");
    EXPECT_EQ(screen->nameLabel->text(), "Annie");

    // A description takes the first row.
    edited->describe = std::string("from school");
    // The same record is sent again with its remark name kept. The description now displaces
    // "Annie" in the first row, and the row's caption changes with it.
    screen->NoVek_refreshLabel(edited);
    EXPECT_EQ(screen->describe->text(), text("ZP_UserInfoDescribe"));
    EXPECT_EQ(screen->remarkLabel->text(), "from school");
    ASSERT_TRUE(runUntil([&] { return remark.count == 2; }));
    EXPECT_EQ(http.requestsTo("/friends/remark")[1].formValue("describe"), "from school");
}

TEST_F(ChatSettingsTest, TheAddButtonStartsAGroupWithThePartnerUnlessTheServerForbidsIt) {
    auto row = friendRow();
    auto screen = openSettings(row);
    // Set after the screen has opened: the permission is read when the button is tapped, which
    // also lets the second half lift it on the same screen.
    server().config->isCommonCreateGroup = 1;
    ASSERT_TRUE(driver->tap(*screen->addButton));
    settle(0.1);
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZP_NotCreateNewRoom")}));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(screen->room->members.empty());

    server().config->isCommonCreateGroup = 0;
    // Two rounds with the same room object. If opening the picker added the owner unconditionally,
    // the room would end with two members instead of one.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(driver->tap(*screen->addButton)) << round;
        settle(0.1);
        auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->isNewRoom);
        EXPECT_EQ(picker->forRoomUser, row);
        EXPECT_EQ(picker->room, screen->room);
        navigation->popViewController(true);
        settle();
    }
    // Me, as the owner, once.
    ASSERT_EQ(screen->room->members.size(), 1u);
    EXPECT_EQ(screen->room->members[0]->userId, ZPIntegerOfText(kMe));
    EXPECT_EQ(screen->room->members[0]->role, 1);
}

TEST_F(ChatSettingsTest, TheSearchRowOpensTheConversationsHistorySearch) {
    auto row = friendRow();
    auto screen = openSettings(row);
    ASSERT_TRUE(screen->rows.count("ZP_LookupChatRecords"));
    ASSERT_TRUE(driver->tap(*screen->rows["ZP_LookupChatRecords"]));
    settle();
    auto search = std::dynamic_pointer_cast<QV_ZPSearchChatLog_QVVC>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->user, row);
}

TEST_F(ChatSettingsTest, Snapshot) {
    // This id lies outside the system accounts, so the remark card is present and the probe
    // heights below fit the layout.
    auto row = friendRow("10234", kFriendName);
    // Step 3 opens the screen with the countdown visible and gives the "30 seconds" checked at the
    // end.
    row->isOpenReadDel = 3;
    ASSERT_TRUE(row->QV_updateIsOpenReadDel());
    auto screen = openSettings(row);
    settle();
    const std::string path = driver->writeSnapshot("chat-settings");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    const double body = TGBaseViewController::standardHeaderHeight();
    const auto& factory = UIFactory::sharedUIFactory();
    // White cards with the page background in the gaps between them.
    EXPECT_TRUE(PixelProbe::near(probe.at({200, body + 40}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({200, body + 40}));
    EXPECT_TRUE(PixelProbe::near(probe.at({200, body + 108}), factory.globalBgColor))
        << PixelProbe::describe(probe.at({200, body + 108}));
    // With the remark card present the search card starts at 248, so 240 falls in the gap just
    // above it.
    EXPECT_TRUE(PixelProbe::near(probe.at({200, body + 240}), factory.globalBgColor))
        << PixelProbe::describe(probe.at({200, body + 240}));
    // The read-once switch is on in the skin's colour; the countdown shows.
    const auto sw = screen->readDelSwitch->frameInWindow();
    // Samples near the left edge, on the coloured track and clear of the thumb of a switch that is
    // on. The wider tolerance allows for small differences in the drawn colour.
    EXPECT_TRUE(PixelProbe::near(probe.at({sw.x() + 12, sw.midY()}), QV_SkinManage::sharedInstance().themeColor(), 0.15))
        << PixelProbe::describe(probe.at({sw.x() + 12, sw.midY()}));
    EXPECT_EQ(screen->sliderTitle->text(), "Messages disappear after 30 seconds");
    const auto title = screen->sliderTitle->frameInWindow();
    // The text check above passes even if nothing is drawn. Finding non-white pixels inside the
    // title's frame shows that it was really rendered.
    EXPECT_FALSE(probe.inkBounds(title, platform::Color::whiteColor()).isEmpty());
}

} // namespace
