// The information page's switches and history clearing, and the actions
// behind its rows: quitting, dissolving, the owner's rename, the group
// avatar's cache address; and the photo sheet and the shared-file record.

#include "GroupInfoTestSupport.h"
#include "GroupsTestSupport.h"

#include "Button.h"
#include "Clock.h"
#include "Image.h"
#include "NotificationCenter.h"
#include "QV_ContentModification_QVView.h"
#include "QV_CustomActionSheetView.h"
#include "QV_DeleteRoomMembers_ViewController.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPShareFileObject.h"
#include "Switch.h"
#include "TextLayout.h"
#include "TextsShownCut.h"
#include "Utf16.h"
#include "ZPGroupNotifications.h"
#include "ZPSessionNotifications.h"

#include <cmath>

namespace {

// Drives a group's information page against a real local database and a loopback HTTP server, then
// compares what was sent with what was stored and what the person was told. A page test usually
// picks its role through teamWithMe, which stores the room row and members, and passes the
// returned record to openPage, so the page and the test share one room object. Server replies are
// registered before the action that needs them. Handlers are called directly instead of through
// taps, and runUntil or settle lets the answers arrive before anything is checked. The avatar
// address, the photo sheet and the shared-file record are tested without a page.
class GroupInfoSettingsTest : public GroupInfoTest {
protected:
    // Taps a switch as a person does: it flips and sends its events.
    void flip(platform::Switch& toggle) { ASSERT_TRUE(driver->tap(toggle)); settle(); }
};

TEST_F(GroupInfoSettingsTest, MuteAllSendsFifteenDaysAndTheAcceptedChangePostsA920WithTheSameTime) {
    // One registration answers both changes below, the mute and the unmute; the test tells the two
    // requests apart by taking the latest with back().
    http.reply("POST", "/room/update", ok());
    std::vector<std::string> reminds;
    // Keeps only type 920, so other reminders posted for the room do not disturb the counts.
    auto token = platform::observe(zpgroups::kRoomNotification, [&](const std::shared_ptr<QV_ZPRoomRemind>& r) {
        if (r && r->type == 920) reminds.push_back(r->content.value_or(""));
    });
    auto page = openPage(teamWithMe(2));
    ASSERT_TRUE(page->muteAllSwitch);
    // Floored to whole seconds because the request carries whole seconds; read before the action,
    // so the page's own reading can fall one second later.
    const int64_t now = static_cast<int64_t>(std::floor(platform::wallNow()));
    page->muteAllSwitch->setOn(true);
    page->switchAction(*page->muteAllSwitch);
    ASSERT_TRUE(runUntil([&] { return reminds.size() == 1; }));
    const auto sent = http.requestsTo("/room/update").back().formValue("talkTime");
    // Fifteen days are 15 * 86400 = 1296000 seconds. The tolerance of 1 covers a second boundary
    // passing between the two clock readings.
    EXPECT_NEAR(std::stoll(sent), now + 1296000, 1);
    ASSERT_EQ(reminds.size(), 1u);
    // Compared as text with the value sent: the reminder must carry the very time the server
    // accepted, not one worked out anew after the answer.
    EXPECT_EQ(reminds[0], sent);
    EXPECT_EQ(ZPInteger(storedRoomRow()->talkTime), std::stoll(sent));

    page->muteAllSwitch->setOn(false);
    page->switchAction(*page->muteAllSwitch);
    ASSERT_TRUE(runUntil([&] { return reminds.size() == 2; }));
    // Switching off sends 0 in place of a time, and the reminder repeats that 0.
    EXPECT_EQ(http.requestsTo("/room/update").back().formValue("talkTime"), "0");
    EXPECT_EQ(reminds.back(), "0");
    // A rename afterwards posts no 920.
    page->saveRoomName("New name");
    ASSERT_TRUE(runUntil([&] { return page->roomNameLabel->text() == "New name"; }));
    EXPECT_EQ(reminds.size(), 2u);
    EXPECT_EQ(page->roomNameLabel->text(), "New name");
}

TEST_F(GroupInfoSettingsTest, TheStrongReminderOptOutIsStoredUnderTheUserAndRoom) {
    // The key joins user id, fixed middle part and room JID, so two accounts on one device, or two
    // rooms of one account, keep separate settings.
    EXPECT_EQ(Page::strongReminderKey("10001", "abc"), "10001_group_strong_reminder_abc");
    auto page = openPage(teamWithMe(3));
    page->strongReminderSwitch->setOn(true);
    page->switchAction(*page->strongReminderSwitch);
    EXPECT_TRUE(platform::UserDefaults::standard().boolValue(Page::strongReminderKey(kMe, kGroupJid)));
    // The choice is local to the device: neither opening the page nor flipping this switch may
    // reach the server.
    EXPECT_TRUE(http.requests().empty());
}

// The coupling goes one way. Blocking sets status -1 and also asks the server for do-not-disturb;
// unblocking puts status back to 2 and leaves do-not-disturb as it is.
TEST_F(GroupInfoSettingsTest, BlockingTurnsDoNotDisturbOnAndUnblockingLeavesIt) {
    http.reply("POST", "/room/member/setOfflineNoPushMsg", ok());
    auto page = openPage(teamWithMe(3));
    // The test never sets the switch's position itself: two identical calls have to give status -1
    // and then 2.
    page->switchAction(*page->blockSwitch);
    // Waits on the stored row and not on the request, since the row is what the later checks read.
    ASSERT_TRUE(runUntil([&] { return ZPInteger(storedRoomRow()->offlineNoPushMsg) == 1; }));
    EXPECT_EQ(http.requestsTo("/room/member/setOfflineNoPushMsg")[0].formValue("offlineNoPushMsg"), "1");
    EXPECT_EQ(ZPInteger(storedRoomRow()->status), -1);
    EXPECT_EQ(ZPInteger(storedRoomRow()->offlineNoPushMsg), 1);
    page->switchAction(*page->blockSwitch);
    // Gives a wrongly sent second request time to arrive before the count below is taken.
    settle();
    EXPECT_EQ(ZPInteger(storedRoomRow()->status), 2);
    // Still the single request from blocking, so unblocking sent none.
    EXPECT_EQ(http.requestsTo("/room/member/setOfflineNoPushMsg").size(), 1u);
}

TEST_F(GroupInfoSettingsTest, PinningWritesTheRowAndSendsNothing) {
    auto page = openPage(teamWithMe(3));
    page->topSwitch->setOn(true);
    page->topSwitchAction(*page->topSwitch);
    // Pinned means that topTime holds a value, and unpinned that it is empty; the row is looked up
    // again for each check.
    EXPECT_TRUE(storedRoomRow()->topTime.has_value());
    page->topSwitch->setOn(false);
    page->topSwitchAction(*page->topSwitch);
    EXPECT_FALSE(storedRoomRow()->topTime.has_value());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(GroupInfoSettingsTest, ClearingEmptiesTheGroupsMessagesAndTellsTheServer) {
    http.reply("POST", "/vornel/emptyMyMsg", ok());
    auto page = openPage(teamWithMe(3));
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->messageId = std::string("m-1");
    msg->fromUserId = std::string("10060");
    msg->toUserId = std::string(kGroupJid);
    msg->isGroup = true;
    msg->type = QV_ZPMessageObject::kTypeText;
    msg->content = std::string("hello");
    msg->setTimeSend(platform::wallNow());
    // Stored under the group's JID, the same key the fetch below uses; under another key the list
    // would be empty even before the clearing.
    ASSERT_TRUE(msg->insert(std::string(kGroupJid)));
    int refreshed = 0;
    auto token = platform::observe(zpsession::kRefreshChatLogNotification, [&] { ++refreshed; });
    // Enters behind the confirmation question, as if the person had already agreed.
    page->clearHistoryConfirmed();
    ASSERT_TRUE(answered("/vornel/emptyMyMsg"));
    // Runs on past the answer so that the local deletion is finished and a surplus refresh
    // notification would be counted too.
    settle(0.5);
    const auto sent = http.requestsTo("/vornel/emptyMyMsg")[0];
    EXPECT_EQ(sent.formValue("roomId"), kRoomId);
    EXPECT_EQ(sent.formValue("type"), "3");
    auto left = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(kGroupJid);
    // A missing list and an empty one both count as cleared.
    EXPECT_TRUE(!left || left->empty());
    EXPECT_EQ(refreshed, 1);
}

// Adds nothing to the fixture; it gives the row actions a suite name of their own, by which they
// can be filtered and reported.
class GroupInfoActionsTest : public GroupInfoTest {};

// The same page is used for both attempts, so this also shows that a refusal leaves it able to
// quit again.
TEST_F(GroupInfoActionsTest, ARefusedQuitKeepsTheConversationAnAcceptedOneClosesThePage) {
    http.reply("POST", "/room/member/delete", refused());
    auto page = openPage(teamWithMe(3));
    page->quitConfirmed();
    // The page holds quitting while its request is out; once it falls the refusal has been dealt
    // with, and the row and the screen can be judged.
    ASSERT_TRUE(runUntil([&] { return !page->quitting; }));
    EXPECT_TRUE(storedRoomRow()) << "kept on a refusal";
    EXPECT_EQ(top<Page>(), page);

    // Takes the place of the refusal for the same path, so the second attempt is accepted.
    http.reply("POST", "/room/member/delete", ok());
    int quits = 0;
    auto token = platform::observe(zpsession::kQuitRoomNotification, [&](const std::shared_ptr<QV_ZPRoomObject>&) { ++quits; });
    page->quitConfirmed();
    ASSERT_TRUE(runUntil([&] { return quits == 1; }));
    // Lets the page leave the stack, and lets a second quit notification show up if there were
    // one.
    settle();
    EXPECT_FALSE(storedRoomRow());
    EXPECT_EQ(quits, 1);
    EXPECT_NE(top<Page>(), page);
}

TEST_F(GroupInfoActionsTest, AQuitWhose904ComesFirstEndsTheSameWayOnce) {
    // Holds the server's answer back for half a second, so the reminder posted below is handled
    // while the quit is still waiting.
    http.reply("POST", "/room/member/delete", TestReply::delayed(0.5, Json{{"resultCode", 1}}.dump()));
    auto page = openPage(teamWithMe(3));
    int quits = 0;
    auto token = platform::observe(zpsession::kQuitRoomNotification, [&](const std::shared_ptr<QV_ZPRoomObject>&) { ++quits; });
    page->quitConfirmed();
    // The 904 names this group and the signed-in user as the one who left, which is the same news
    // the delayed answer will bring.
    auto remind = std::make_shared<QV_ZPRoomRemind>();
    remind->type = 904;
    remind->objectId = std::string(kGroupJid);
    remind->toUserId = std::string(kMe);
    remind->notify();
    // One second outlasts the 0.5 second delay, so both the reminder and the answer have been
    // handled when the notifications are counted. A count of 2 would mean that each had ended the
    // conversation.
    settle(1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(storedRoomRow());
    EXPECT_NE(top<Page>(), page);
}

TEST_F(GroupInfoActionsTest, AnAcceptedDissolveClosesThePageAndRemovesTheRoom) {
    http.reply("POST", "/room/delete", ok());
    // Role 1 makes teamWithMe store user 10050 as the owner and lower Ann to role 3, so isMyRoom
    // has to hold before the dissolve.
    auto page = openPage(teamWithMe(1));
    ASSERT_TRUE(page->isMyRoom);
    int quits = 0;
    auto token = platform::observe(zpsession::kQuitRoomNotification, [&](const std::shared_ptr<QV_ZPRoomObject>&) { ++quits; });
    page->dissolveConfirmed();
    ASSERT_TRUE(runUntil([&] { return quits == 1; }));
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(storedRoomRow());
    EXPECT_NE(top<Page>(), page);
}

TEST_F(GroupInfoActionsTest, TheOwnersRenameOfAnotherMemberChangesOnlyHisRemark) {
    http.reply("POST", "/room/member/update", ok());
    auto page = openPage(teamWithMe(1));
    page->renameMember(10061, "Bobby");
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    // Read from the stored members, not from the page's room, so the check covers what was saved.
    const auto bob = memberData::fetchAllMembers(kRoomId);
    ASSERT_TRUE(bob);
    for (const auto& m : *bob)
        if (m->userId == 10061) {
            // The owner's name for Bob goes into lordRemarkName, while the name Bob gave himself
            // stays "Bob".
            EXPECT_EQ(m->lordRemarkName.value_or(""), "Bobby");
            EXPECT_EQ(m->userNickName.value_or(m->userName.value_or("")), "Bob");
        }
    EXPECT_EQ(http.requestsTo("/room/member/update")[0].formValue("remarkName"), "Bobby");
    // Searched for among all toasts, because the wait above ends at the first toast, whichever it
    // is.
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), text("ZPAlert_SetOK")), toasts.end());
}

TEST_F(GroupInfoActionsTest, APlainMemberIsRefusedWhereOnlyManagersMayAct) {
    auto room = teamWithMe(3);
    // With both permissions off a plain member has neither inviting nor viewing others left.
    // Adding meets the first flag, the member rows the second.
    room->allowInviteFriend = false;
    room->allowSendCard = false;
    auto page = openPage(room);
    page->onShowAdd();
    page->onShowDel();
    page->onRoomName();
    page->onUser(0);
    page->onShowMembers();
    // Comparing the whole list fixes the order and the count: five calls give five toasts, one
    // each. Removing and renaming share a text, as do opening a member and opening the list.
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZP_DisabledInviteFriends"),
                                                text("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis"),
                                                text("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis"),
                                                text("ZP_NotAllowMembersSeeInfo"), text("ZP_NotAllowMembersSeeInfo")}));
    toasts.clear();
    // Lifts the invitation ban first, so that role 4 is the only thing left to refuse the
    // invitation.
    page->qv_room->allowInviteFriend = true;
    page->getCurrentLoginMerber()->role = 4;
    page->onShowAdd();
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZP_InvisibleCan'tInviteMembers")}));
}

TEST_F(GroupInfoActionsTest, TheMembersRowsOpenTheMemberListAndTheRemovalScreenOnTheRoom) {
    auto page = openPage(teamWithMe(1));
    struct Case {
        void (Page::*row)();
        uint64_t type;
        const char* title;
    };
    // One table for two rows that open the same screen class: only the type and the title tell
    // browsing from muting.
    for (const Case c : {Case{&Page::onShowMembers, QV_ZPRoomMemberList_QVVC::kTypeBrowse, "ZP_GroupMembers"},
                         Case{&Page::onSilenceMembers, QV_ZPRoomMemberList_QVVC::kTypeMute, "ZP_SilenceOfGroupMembers"}}) {
        SCOPED_TRACE(c.title);
        (page.get()->*c.row)();
        settle();
        auto list = top<QV_ZPRoomMemberList_QVVC>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->type, c.type);
        // Compares the pointers: the list works on the page's own room object, so changes made
        // there show on the page.
        EXPECT_EQ(list->room, page->qv_room);
        EXPECT_EQ(list->title(), text(c.title));
        // Returns to the information page, so the next row is opened from there and not from on
        // top of the previous list.
        navigation->popViewController(false);
        settle();
    }
    page->onShowDel();
    settle();
    auto removal = top<QV_DeleteRoomMembers_ViewController>();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->room, page->qv_room);
    // The removal screen holds its delegate weakly. Expired would mean that none was set or that
    // its owner is already gone, and then nobody would hear of the removal.
    EXPECT_FALSE(removal->delegate.expired());
}

TEST_F(GroupInfoActionsTest, TheAvatarIsCachedUnderTheJidsHash) {
    // The hash multiplies by 31 and adds the next character: 97 * 31 * 31 + 98 * 31 + 99 = 96354.
    EXPECT_EQ(Page::gethashCode("abc"), 96354);
    // The folders are remainders of the hash: 96354 % 10000 = 6354 and 96354 % 20000 = 16354.
    EXPECT_EQ(Page::avatarCacheAddress("http://d/", "abc"), "http://d/avatar/o/6354/16354/abc.jpg");
    // A hash that wraps negative still gives non-negative folders.
    const std::string jid = "5f0c1d2e3a4b5f0c1d2e3a4b5f0c1d2e";
    const int32_t h = Page::gethashCode(jid);
    const auto address = Page::avatarCacheAddress("", jid);
    // In C++ a remainder keeps the sign of the hash, so -96354 would give -6354 and -16354; abs
    // turns them into 6354 and 16354. It is applied after the remainder because the smallest
    // int32_t has no positive counterpart.
    EXPECT_EQ(address, "avatar/o/" + std::to_string(std::abs(h % 10000)) + "/" + std::to_string(std::abs(h % 20000)) +
                           "/" + jid + ".jpg");
}

TEST_F(GroupInfoActionsTest, TheAvatarReachesTheServerAsA640SquareJpeg) {
    // Uploads have a base address of their own; SetUp points only apiUrl at the loopback server.
    server().config->uploadUrl = http.url("/");
    http.reply("POST", "/upload/GroupAvatarServlet", ok());
    auto page = openPage(teamWithMe(2));
    // Neither square nor 640 wide, so a 640 by 640 result proves that the page reshaped the
    // picture before sending it.
    page->uploadRoomHead(platform::Image::solidColor(platform::Color::fromRgb(0x3366CC), platform::Size(300, 200)));
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back(), text("ZP_GroupAvatarUpdatedSuccessfully"));
    const auto sent = http.requestsTo("/upload/GroupAvatarServlet");
    ASSERT_EQ(sent.size(), 1u);
    // Points into sent, so it may be used only as long as that list lives.
    const RecordedPart* file = nullptr;
    for (const auto& part : sent[0].parts)
        if (part.name == "file.jpg" || part.fileName == "file.jpg") file = &part;
    ASSERT_TRUE(file);
    // FF D8 is the marker that opens a JPEG stream; the decoding below would accept other formats
    // as well.
    EXPECT_EQ(file->data.substr(0, 2), std::string("\xFF\xD8")) << "a JPEG";
    const auto decoded = platform::Image::decode(file->data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 640);
    EXPECT_EQ(decoded->pixelHeight(), 640);
    bool jid = false;
    for (const auto& part : sent[0].parts)
        if (part.name == "jid") jid = part.data == kGroupJid;
    // The JID may travel as a multipart part, a form field or a query value; the test asks only
    // that it arrives with the picture.
    if (!jid) jid = sent[0].formValue("jid") == kGroupJid || sent[0].queryValue("jid") == kGroupJid;
    EXPECT_TRUE(jid);
}

TEST_F(GroupInfoActionsTest, ADirectAddRefetchesTheRoomAndAVerifiedGroupsMemberIsAskedForAReason) {
    http.reply("POST", "/room/get", ok({{"id", kRoomId}, {"jid", kGroupJid}, {"name", "Team"}}));
    auto page = openPage(teamWithMe(3));
    // Verification is not switched on here, so adding goes straight on to fetching the room again,
    // and no reason is asked.
    page->onAfterAddMember({"10080"}, {"Dan"});
    ASSERT_TRUE(answered("/room/get"));
    EXPECT_FALSE(page->reasonEditor);
    page->qv_room->isNeedVerify = true;
    page->onAfterAddMember({"10080", "10081"}, {"Dan", "Eve"});
    settle();
    EXPECT_TRUE(page->reasonEditor) << "the reason is asked before anything is sent";
    // The picks are kept on the page until the reason is entered; onInputHello then builds the
    // request from them.
    EXPECT_EQ(page->selFriendUserIds, (std::vector<std::string>{"10080", "10081"}));
    // Still the one fetch from the direct add: with verification on, nothing is fetched before the
    // reason is given.
    EXPECT_EQ(http.requestsTo("/room/get").size(), 1u);
}

TEST_F(GroupInfoActionsTest, TheJoinRequestNamesBothPicksAndLeavesAWaitingNoticeInTheGroup) {
    // Stands in for the chat screen and keeps the notice the page hands over, so its content can
    // be checked.
    struct Told : QV_ZPRoomMember_QVVCDelegate {
        std::shared_ptr<QV_ZPMessageObject> notice;
        void needVerify(const std::shared_ptr<QV_ZPMessageObject>& msg) override { notice = msg; }
    };
    auto told = std::make_shared<Told>();
    auto room = teamWithMe(3);
    room->isNeedVerify = true;
    auto page = openPage(room);
    page->delegate = told;
    // Set by hand as onAfterAddMember would leave them, with ids and names in the same order.
    page->selFriendUserIds = {"10080", "10081"};
    page->selFriendUserNames = {"Dan", "Eve"};
    page->onInputHello("please");
    ASSERT_TRUE(told->notice);
    EXPECT_EQ(told->notice->type, QV_ZPMessageObject::kTypeTip);
    EXPECT_EQ(told->notice->content.value_or(""), text("ZP_WaitGroupConfirm"));
    // A missing objectId is parsed as an empty object, so the comparisons below fail with readable
    // values instead of a parse error.
    const auto body = Json::parse(told->notice->objectId.value_or("{}"));
    EXPECT_EQ(body.value("userIds", ""), "10080,10081");
    EXPECT_EQ(body.value("userNames", ""), "Dan,Eve");
    EXPECT_EQ(body.value("roomJid", ""), kGroupJid);
    EXPECT_EQ(body.value("reason", ""), "please");
    // The default is the opposite of the expected value, so a missing isInvite fails the test
    // instead of passing unnoticed.
    EXPECT_EQ(body.value("isInvite", true), false);
    auto stored = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(kGroupJid);
    ASSERT_TRUE(stored);
    // The notice is handed to the delegate and also stored under the group, exactly once.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0]->content.value_or(""), text("ZP_WaitGroupConfirm"));
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZPGroupInfo_InviteSentToOwner")}));

    // Opened from the conversation list, with no chat to tell: the person
    // is told all the same.
    page->actionQuit();
    settle();
    // No delegate is set on this second page; the room record is the same one, still with
    // verification on.
    auto alone = openPage(room);
    alone->selFriendUserIds = {"10082"};
    alone->selFriendUserNames = {"Fay"};
    // Drops the first request's toast, so the exact comparison below sees only this page's.
    toasts.clear();
    alone->onInputHello("me too");
    EXPECT_EQ(toasts, (std::vector<std::string>{text("ZPGroupInfo_InviteSentToOwner")}));
}

TEST_F(GroupInfoActionsTest, ThePhotoSheetReportsItsChoiceAndNothingWithoutACallback) {
    auto sheet = QV_SetGroupHeads_QVView::initWithFrame(platform::Rect(0, 0, 375, 191));
    ASSERT_EQ(sheet->buttons.size(), 3u);
    EXPECT_TRUE(sheet->buttons[0]->title() == text("ZP_TakePhoto"));
    sheet->buttonClickMethod(*sheet->buttons[1]); // no callback: nothing
    std::vector<int> chosen;
    sheet->qv_selectActionBlock = [&](int i) { chosen.push_back(i); };
    // The buttons report their position, so the order of the buttons is part of what the
    // callback's receiver relies on.
    for (const auto& b : sheet->buttons) sheet->buttonClickMethod(*b);
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2}));
    // Three buttons share the height: 191 / 3 = 63.67.
    EXPECT_NEAR(QV_SetGroupHeads_QVView::buttonHeight(191, false), 63.67, 0.01);
    // With the second argument true, 34 points are taken off before the division: (215 - 34) / 3 =
    // 60.33.
    EXPECT_NEAR(QV_SetGroupHeads_QVView::buttonHeight(215, true), 60.33, 0.01);
}

TEST(QV_ZPShareFileObjectTest, ItemsFillOnlyTheFieldsTheyHave) {
    using Json = nlohmann::json;
    auto file = QV_ZPShareFileObject::shareFileWithDict(Json{{"name", "a.pdf"}, {"url", "http://f/a.pdf"}});
    EXPECT_EQ(file->fileName, "a.pdf");
    EXPECT_EQ(file->url, "http://f/a.pdf");
    EXPECT_TRUE(file->userId.empty());
    // Time is optional, so an item without one stays distinguishable from an item with time 0.
    EXPECT_FALSE(file->time);
    struct Case {
        Json item;
        std::string userId, size;
        std::optional<int64_t> type;
    };
    // Text fields take a number or a string, so 10050 becomes "10050" and 2048 becomes "2048". A
    // type that is an array is passed over, and an item that is not an object leaves the record
    // empty.
    const std::vector<Case> cases = {
        {Json{{"userId", 10050}}, "10050", "", std::nullopt},
        {Json{{"userId", "10051"}, {"size", 2048}}, "10051", "2048", std::nullopt},
        {Json{{"type", 3}, {"size", "12"}}, "", "12", 3},
        {Json{{"type", Json::array()}}, "", "", std::nullopt},
        {Json::array(), "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new record for each case, because filling keeps what an item does not mention and
        // values would carry over.
        QV_ZPShareFileObject record;
        record.QV_getDataFromDict(c.item);
        EXPECT_EQ(record.userId, c.userId) << c.item.dump();
        EXPECT_EQ(record.size, c.size) << c.item.dump();
        EXPECT_EQ(record.type, c.type) << c.item.dump();
    }
    // A second fill on the same record adds the new fields; the name is absent from this item and
    // so must survive.
    file->QV_getDataFromDict(Json{{"time", 1700000000}, {"nickname", "Ann"}});
    EXPECT_EQ(file->fileName, "a.pdf") << "kept";
    EXPECT_EQ(file->createUserName, "Ann");
    EXPECT_EQ(file->time, 1700000000.0);
}

} // namespace

namespace {

// Whether every word of the label's text lies on one line of it.
bool actionsLabelKeepsWordsWhole(const platform::Label& label) {
    // Lays the text out again with the label's own width, font and break mode, so that the line
    // breaks match those on screen.
    platform::TextLayout::Options options;
    options.maxWidth = label.frame().width();
    options.font = label.font();
    options.lineBreakMode = label.lineBreakMode();
    const std::string text = label.text();
    const platform::TextLayout layout(platform::AttributedString(text), options);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // The search counts UTF-8 bytes while the layout counts UTF-16 units, so both ends are
        // converted. In "é a" the last letter starts at byte 3 but at unit 2.
        const auto from = platform::utf16Length(std::string_view(text).substr(0, start));
        const auto length = platform::utf16Length(std::string_view(text).substr(start, end - start));
        // A word on one line gives one rectangle, and a word split over two lines gives more. Two
        // spaces in a row give a length of 0, which is skipped.
        if (length > 0 && layout.rectsForRange({from, length}).size() != 1) return false;
        // Steps over the space; after the last word this is one past the text's size, which ends
        // the loop.
        start = end + 1;
    }
    return true;
}

TEST_F(GroupInfoActionsTest, TheQuitAndDissolveQuestionsShowWholeWithTheirWordsWhole) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        // Set before the page is opened, so the page and the expected texts are both in this
        // language.
        GroupsLanguageScope shown(language);
        for (int role : {3, 1}) {
            auto page = openPage(teamWithMe(role));
            // One button serves both roles: the owner is asked about dissolving, a plain member
            // about quitting.
            page->onExit();
            settle(1);
            ASSERT_TRUE(page->confirmSheet);
            const auto& message = *page->confirmSheet->messageLabel();
            EXPECT_EQ(message.text(), text(role == 1 ? "ZPGroupInfo_ConfirmDissolve" : "ZPGroupInfo_ConfirmQuit"));
            // A Chinese line may break between any two characters.
            if (std::string(language) == "en") {
                EXPECT_TRUE(actionsLabelKeepsWordsWhole(message)) << message.text();
            }
            // The helper returns the texts it finds cut off, so a failure prints which ones they
            // are.
            EXPECT_EQ(textsShownCut(*driver), "");
            driver->writeSnapshot(std::string(role == 1 ? "dissolve-question-" : "quit-question-") + language);
            // The question is cancelled and not confirmed, so no request goes out, and the test
            // registers no reply.
            page->confirmSheet->cancelBtnAction();
            settle(1);
            page->actionQuit();
            settle();
        }
    }
}

TEST_F(GroupInfoActionsTest, SnapshotOfTheJoinReasonEditor) {
    auto room = teamWithMe(3);
    room->isNeedVerify = true;
    auto page = openPage(room);
    // Verification is on, so this opens the reason editor and sends nothing yet; no server reply
    // is needed.
    page->onAfterAddMember({"10080"}, {"Dan"});
    settle(1);
    ASSERT_TRUE(page->reasonEditor);
    EXPECT_EQ(textsShownCut(*driver), "");
    driver->writeSnapshot("join-reason");
}

} // namespace
