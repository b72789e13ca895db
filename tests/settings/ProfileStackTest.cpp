// The profile page's relation road over the whole local stack (the
// development API server and a real Prosody): Ann, signed in here, opens
// Bob's profile (Bob, in a client process of his own, asked her first, so
// her add makes them friends: a 508 whose receipt toasts); the black list
// (the request and 507, as the person's settings page sends them) takes
// effect on the receipt and Bob's next message is dropped; the action
// button takes him off again (509), after which his messages arrive. The
// conversation's unread count and last message survive every step. A
// greeting whose receipt never comes (Prosody's receipts silenced) ends,
// after the resends on the manual clock, in the send-failed tip.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TestRun.h"
#include "ZPFriendRelation.h"
#include "ZPServer+Friend.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("ProfileStackTest", 150);

namespace {

class ProfileStackTest : public GroupStackTest {
protected:
    void TearDown() override {
        if (bob) bob->quit();
        bob.reset();
        GroupStackTest::TearDown();
    }
    static bool inBlackList(const std::string& id) {
        const auto& black = ZPXMPP::sharedInstance().blackList;
        return std::find(black.begin(), black.end(), id) != black.end();
    }
    static size_t textsFrom(const std::string& id, const std::string& text) {
        auto all = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(id);
        size_t n = 0;
        if (all)
            for (const auto& m : *all)
                if (m->content.value_or("") == text && m->fromUserId.value_or("") == id) ++n;
        return n;
    }
    bool toastSeen(const std::string& key) const {
        return std::find(shell.toasts.begin(), shell.toasts.end(), localized(key)) != shell.toasts.end();
    }
    std::unique_ptr<ClientProcess> bob;
};

TEST_F(ProfileStackTest, AddBlockAndUnblockActOnTheReceiptsAndTheBlackListDropsMessages) {
    const std::string annPhone = "13900000771";
    const std::string bobPhone = "13900000772";
    const std::string annId = makeUser(annPhone, "Ann", false);
    const std::string bobId = makeUser(bobPhone, "Bob", false);
    bob = startMember(bobPhone, "Bob");
    ASSERT_TRUE(does(*bob, {{"op", "addFriend"}, {"userId", annId}, {"fromAddType", 6}}));
    signInAsAnn(annPhone);
    // The main screen copies the account's add-friend permission at start.
    QV_ZPConstant::sharedConstant().setIsAddFriend(1);

    auto page = std::make_shared<QV_ZPUserInfo_QVVC>();
    page->qv_userId = bobId;
    page->qv_fromAddType = 6;
    page->init();
    navigation->pushViewController(page, false);
    ASSERT_TRUE(client->runUntil([&] { return page->qv_user && page->qv_user->hasProfile(); }));
    settle();
    ASSERT_TRUE(page->_btn);
    EXPECT_EQ(page->_btn->title(), localized("ZP_AddFriend"));

    // Bob asked first: Ann's add makes them friends (reply type 4), a 508.
    ASSERT_TRUE(tapWhenFree(*page->_btn));
    ASSERT_TRUE(client->runUntil([&] { return toastSeen("ZP_AddSuccess"); }));
    EXPECT_EQ(page->friendStatus, zpfriend::kFriend);
    EXPECT_EQ(page->_btn->title(), localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage"));

    // A message from Bob gives the conversation a summary to keep.
    ASSERT_TRUE(does(*bob, {{"op", "sendText"}, {"to", annId}, {"text", "hello Ann"}}));
    ASSERT_TRUE(client->runUntil([&] { return textsFrom(bobId, "hello Ann") == 1; }));
    auto row = me()->getUserById(bobId);
    ASSERT_TRUE(row);
    const auto unread = row->msgsNew.value_or(0);

    // On the black list: the request, then 507; the page acts on its receipt.
    const auto added = client->request(
        [&](ZPServer& s, const auto& to) { s.friends().QV_addBlacklistWithToUserId(bobId, to); });
    ASSERT_TRUE(added.ok()) << added.dict.dump();
    page->qv_user->doSendMsg(QV_ZPMessageObject::kTypeFriendBlack, "");
    ASSERT_TRUE(client->runUntil([&] { return page->friendStatus == zpfriend::kBlockedByMe; }));
    EXPECT_TRUE(inBlackList(bobId));
    EXPECT_EQ(page->_btn->title(), localized("Quvo_ZPUserInfo_QuvoVC_CancelBlackList"));
    EXPECT_TRUE(toastSeen("ZPAlert_AddBlackList"));
    ASSERT_TRUE(does(*bob, {{"op", "sendText"}, {"to", annId}, {"text", "are you there"}}));
    EXPECT_FALSE(client->runUntil([&] { return textsFrom(bobId, "are you there") > 0; }, 3));

    // Off again by the action button: 509, and Bob's messages come through.
    ASSERT_TRUE(tapWhenFree(*page->_btn));
    ASSERT_TRUE(client->runUntil([&] { return page->friendStatus == zpfriend::kFriend; }));
    EXPECT_FALSE(inBlackList(bobId));
    EXPECT_TRUE(toastSeen("ZPAlert_MoveBlackList"));
    EXPECT_EQ(page->_btn->title(), localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage"));
    ASSERT_TRUE(does(*bob, {{"op", "sendText"}, {"to", annId}, {"text", "back again"}}));
    ASSERT_TRUE(client->runUntil([&] { return textsFrom(bobId, "back again") == 1; }));

    // Send message: the chat opens; the row still has its summary.
    auto before = me()->getUserById(bobId);
    ASSERT_TRUE(before);
    ASSERT_TRUE(tapWhenFree(*page->_btn));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPChat_QVViewController>(navigation->topViewController()));
    auto after = me()->getUserById(bobId);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->content.value_or("").empty());
    // Nothing cleared the summary (a notice line the chat adds may be newer).
    EXPECT_GE(after->timeSend.value_or(0), before->timeSend.value_or(0));
    EXPECT_GE(after->msgsNew.value_or(0), unread);
    EXPECT_EQ(ZPInteger(after->status), zpfriend::kFriend);
}

TEST_F(ProfileStackTest, AGreetingWithoutItsReceiptEndsInTheSendFailedTip) {
    const std::string annPhone = "13900000773";
    const std::string bobPhone = "13900000774";
    makeUser(annPhone, "Ann", false);
    const std::string bobId = makeUser(bobPhone, "Bob", false);
    bob = startMember(bobPhone, "Bob");
    signInAsAnn(annPhone);
    QV_ZPConstant::sharedConstant().setIsAddFriend(1);
    const std::string flag = stack->xmpp().dataFolder() + "/zin_receipts.off";
    std::ofstream(flag) << "off\n";

    auto page = std::make_shared<QV_ZPUserInfo_QVVC>();
    page->qv_userId = bobId;
    page->qv_fromAddType = 4;
    page->init();
    navigation->pushViewController(page, false);
    ASSERT_TRUE(client->runUntil([&] { return page->qv_user && page->qv_user->hasProfile(); }));
    settle();
    ASSERT_TRUE(page->_btn);
    // Bob verifies requests: the greeting goes out and its receipt never comes.
    ASSERT_TRUE(tapWhenFree(*page->_btn));
    ASSERT_TRUE(client->runUntil([&] { return !page->_xmppMsgId.empty(); }));
    bool tip = false;
    for (int i = 0; i < 10 && !tip; ++i) {
        clock->advance(20);
        settle(0.2);
        window->layoutIfNeeded();
        tip = driver->findByText(localized("ZPAlert_SendFilad")) != nullptr;
    }
    std::remove(flag.c_str());
    EXPECT_TRUE(tip);
    EXPECT_FALSE(toastSeen("ZPAlert_SayHiOK"));
    EXPECT_EQ(page->friendStatus, zpfriend::kNoRelation);
}

} // namespace
