// @-mentions in a group's input: the typed "@" and the picker's debounce on
// the manual clock, the picker's all-members entry, the mention texts and
// list, whole-mention deletion (the right one of two with one name), the
// objectId that goes out through a real room on Prosody, the head images'
// long press and tap; a snapshot of the input with emoji and a mention.

#include "ChatInputTestSupport.h"

#include "Button.h"
#include "NotificationCenter.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "ZPChatCellNotifications.h"
#include "ZPEmoticonNotifications.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <any>

namespace {

class ChatMentionTest : public ChatInputTest {
protected:
    // The member pickers on the navigation stack.
    std::vector<std::shared_ptr<QV_ZPSelFriend_QVVC>> pickers() const {
        std::vector<std::shared_ptr<QV_ZPSelFriend_QVVC>> found;
        for (const auto& screen : navigation->viewControllers())
            if (auto picker = std::dynamic_pointer_cast<QV_ZPSelFriend_QVVC>(screen)) found.push_back(picker);
        return found;
    }
    // Picks the listed member of that name in the open picker.
    void pick(const std::string& name) {
        // The push is over.
        settle(0.5);
        auto list = pickers();
        ASSERT_EQ(list.size(), 1u);
        auto& picker = *list.back();
        for (const auto& member : picker.array) {
            if (QV_ZPSelFriend_QVVC::shownName(*member) != name) continue;
            // The sections come from the grouping on the worker pool.
            ASSERT_TRUE(runUntil([&] { return picker.indexPathOfMember(member->userId).has_value(); }));
            const auto path = picker.indexPathOfMember(member->userId);
            auto cell = picker.tableView->cellForRowAtIndexPath(*path);
            ASSERT_TRUE(cell);
            ASSERT_TRUE(driver->tap(*cell));
            settle(0.8);
            return;
        }
        FAIL() << "no row " << name;
    }
    // Types "@" at the end and picks the member.
    void mention(Chat& chat, const std::string& name) {
        ASSERT_TRUE(input(chat).becomeFirstResponder());
        input(chat).setSelectedRange({input(chat).attributedText().length(), 0});
        ASSERT_TRUE(driver->typeText("@"));
        settle(0.5);
        pick(name);
    }
    static MsgRef message(const std::string& from) {
        auto m = std::make_shared<Msg>();
        m->messageId = "h1";
        m->type = Msg::kTypeText;
        m->fromUserId = from;
        m->toUserId = kRoomJid;
        return m;
    }
};

const std::vector<ChatInputTest::Member> kZPMentionTeam = {{10011, "Bo", 3}, {10012, "Cy", 3}};

TEST_F(ChatMentionTest, TwoAtsWithinTheDebounceOpenThePickerOnce) {
    auto chat = openGroupWith(kZPMentionTeam);
    auto& in = input(*chat);
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("@"));
    clock->advance(0.2);
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("@"));
    settle(0.1);
    EXPECT_TRUE(pickers().empty()) << "opened before its delay";
    settle(0.5);
    EXPECT_EQ(pickers().size(), 1u);
    // The typed "@"s stay until a member is chosen.
    EXPECT_EQ(in.text(), "@@");
    // With the picker back, an "@" after the debounce opens it again.
    navigation->popViewController(false);
    settle(0.5);
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("@"));
    settle(0.6);
    EXPECT_EQ(pickers().size(), 1u);
}

TEST_F(ChatMentionTest, AnAtOpensThePickerOnlyAtTheEnd) {
    struct Case {
        const char* name;
        size_t cursor;
        bool opens;
    };
    for (const Case c : {Case{"the middle", 2, false}, Case{"before the last character", 4, true},
                         Case{"the end", 5, true}}) {
        SCOPED_TRACE(c.name);
        auto chat = openGroupWith(kZPMentionTeam);
        auto& in = input(*chat);
        ASSERT_TRUE(in.becomeFirstResponder());
        in.setText("hello");
        in.setSelectedRange({c.cursor, 0});
        ASSERT_TRUE(driver->typeText("@"));
        settle(0.8);
        EXPECT_EQ(pickers().size(), c.opens ? 1u : 0u);
        navigation->popToRootViewController(false);
        settle(0.5);
    }
}

TEST_F(ChatMentionTest, WithoutLoadedMembersAToastInsteadOfThePicker) {
    auto chat = openGroupWith({});
    chat->room->setMembers(std::vector<std::shared_ptr<memberData>>{});
    ASSERT_TRUE(input(*chat).becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("@"));
    settle(0.8);
    EXPECT_TRUE(pickers().empty());
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_NoGetMemberList")});
}

TEST_F(ChatMentionTest, OnlyOwnersAndAdministratorsAreOfferedEveryone) {
    for (const int role : {1, 2, 3}) {
        SCOPED_TRACE(role);
        auto chat = openGroupWith(kZPMentionTeam, role);
        chat->QV_showAtSelectMemberView();
        settle(0.5);
        ASSERT_EQ(pickers().size(), 1u);
        std::vector<std::string> names;
        for (const auto& m : pickers().back()->array) names.push_back(QV_ZPSelFriend_QVVC::shownName(*m));
        std::vector<std::string> expected = {"Bo", "Cy"};
        if (role != 3) expected.insert(expected.begin(), localized("ZP_AtALL"));
        EXPECT_EQ(names, expected);
        if (role != 3) {
            const auto& everyone = *pickers().back()->array.front();
            EXPECT_EQ(everyone.userId, 0);
            EXPECT_EQ(everyone.idStr, kRoomJid);
            EXPECT_EQ(everyone.role, 10);
        }
        navigation->popToRootViewController(false);
        settle(0.5);
    }
}

TEST_F(ChatMentionTest, MentionsAreWrittenAndEveryoneReplacesThem) {
    auto chat = openGroupWith(kZPMentionTeam, 1);
    mention(*chat, "Bo");
    mention(*chat, "Cy");
    EXPECT_EQ(input(*chat).text(), "@Bo @Cy ");
    EXPECT_EQ(mentioned(*chat), (std::vector<int64_t>{10011, 10012}));
    EXPECT_TRUE(input(*chat).isFirstResponder());
    // Someone already mentioned only takes the typed "@" away.
    mention(*chat, "Bo");
    EXPECT_EQ(input(*chat).text(), "@Bo @Cy ");
    // Everyone: both mention texts go (their spaces stay).
    const std::string everyone = localized("ZP_AtALL");
    mention(*chat, everyone);
    EXPECT_EQ(input(*chat).text(), "  @" + everyone + " ");
    EXPECT_EQ(mentioned(*chat), std::vector<int64_t>{0});
    // A member after everyone: everyone goes first.
    mention(*chat, "Cy");
    EXPECT_EQ(input(*chat).text(), "   @Cy ");
    EXPECT_EQ(mentioned(*chat), std::vector<int64_t>{10012});
    // Emptying the text empties the list.
    input(*chat).setSelectedRange({0, input(*chat).attributedText().length()});
    input(*chat).deleteBackward();
    EXPECT_TRUE(chat->atMemberArray.empty());
}

TEST_F(ChatMentionTest, BackspaceTakesAWholeMentionAndItsOwnEntry) {
    struct Case {
        const char* name;
        std::vector<Member> members;
        // Members by their place in the room's list; the second is
        // written at the start of the text when `secondFirst`.
        std::vector<size_t> picks;
        bool secondFirst;
        size_t cursor; // backspace here
        std::string text;
        std::vector<int64_t> left;
    };
    const std::vector<Member> anns = {{10011, "Ann", 3}, {10012, "Ann", 3}};
    const std::vector<Case> cases = {
        {"one mention", {{10011, "Bo", 3}}, {0}, false, 4, "", {}},
        {"the second of two Anns", anns, {0, 1}, false, 10, "@Ann ", {10011}},
        // 10012's mention stands first in the text but second in the list:
        // its own entry goes, neither the first entry nor the first Ann.
        {"an Ann written before the other", anns, {0, 1}, true, 5, "@Ann ", {10011}},
        {"an Ann written after the other", anns, {0, 1}, true, 10, "@Ann ", {10012}},
        // A nickname the pattern does not take: one character only.
        {"a dotted name", {{10011, "A.B", 3}}, {0}, false, 5, "@A.B", {10011}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chat = openGroupWith(c.members);
        auto& in = input(*chat);
        for (size_t i = 0; i < c.picks.size(); ++i) {
            in.setSelectedRange({i == 1 && c.secondFirst ? 0 : in.attributedText().length(), 0});
            // After the signed-in user, the room's first member.
            chat->atSelectMemberDelegate(chat->room->members.at(1 + c.picks[i]));
        }
        in.setSelectedRange({c.cursor, 0});
        in.deleteBackward();
        EXPECT_EQ(in.text(), c.text);
        EXPECT_EQ(mentioned(*chat), c.left);
        navigation->popToRootViewController(false);
        settle(0.5);
    }
    // Picked through the picker, a single mention goes as a whole too.
    auto chat = openGroupWith(kZPMentionTeam);
    mention(*chat, "Bo");
    input(*chat).deleteBackward();
    EXPECT_EQ(input(*chat).text(), "");
    EXPECT_TRUE(chat->atMemberArray.empty());
}

TEST_F(ChatMentionTest, AMentionAddedBeforeAnotherIsDeletedWithItsOwnEntry) {
    auto chat = openGroupWith(kZPMentionTeam);
    chat->atSelectMemberDelegate(chat->room->members.at(1)); // Bo
    input(*chat).setSelectedRange({0, 0});
    chat->atSelectMemberDelegate(chat->room->members.at(2)); // Cy, written first
    EXPECT_EQ(input(*chat).text(), "@Cy @Bo ");
    input(*chat).setSelectedRange({4, 0});
    input(*chat).deleteBackward();
    EXPECT_EQ(input(*chat).text(), "@Bo ");
    EXPECT_EQ(mentioned(*chat), std::vector<int64_t>{10011});
}

TEST_F(ChatMentionTest, ALongPressedHeadIsMentionedUnlessTheGroupIsMuted) {
    auto chat = openGroupWith(kZPMentionTeam);
    platform::post(zpchatcells::kLongGesHeadImageNotification, message("10012"));
    EXPECT_EQ(input(*chat).text(), "@Cy ");
    // Already mentioned: nothing more.
    platform::post(zpchatcells::kLongGesHeadImageNotification, message("10012"));
    EXPECT_EQ(input(*chat).text(), "@Cy ");
    EXPECT_EQ(mentioned(*chat), std::vector<int64_t>{10012});
    navigation->popToRootViewController(false);
    settle(0.5);

    // The group's mute-all ends in an hour.
    auto muted = openGroupWith(kZPMentionTeam, 3, static_cast<int64_t>(clock->wallNow()) + 3600);
    platform::post(zpchatcells::kLongGesHeadImageNotification, message("10011"));
    EXPECT_EQ(input(*muted).text(), "");
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPChatMention_MutedNoMention")});
}

TEST_F(ChatMentionTest, ATappedHeadOpensTheProfileOutsideGroups) {
    auto group = openGroupWith(kZPMentionTeam);
    platform::post(zpchatcells::kHeadImageNotification, message("10011"));
    settle(0.5);
    EXPECT_EQ(navigation->topViewController(), group);
    navigation->popToRootViewController(false);
    settle(0.5);

    auto chat = openChat(friendRow());
    for (const char* system : {"10000", "10005"}) {
        platform::post(zpchatcells::kHeadImageNotification, message(system));
        settle(0.5);
        EXPECT_EQ(navigation->topViewController(), chat) << system;
    }
    platform::post(zpchatcells::kHeadImageNotification, message(kFriend));
    settle(0.5);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, kFriend);
    EXPECT_EQ(profile->qv_fromAddType, 3);
    EXPECT_FALSE(profile->qv_isJustShow);
}

TEST_F(ChatMentionTest, SnapshotOfTheInputWithTwoEmojiAndAMention) {
    auto chat = openGroupWith(kZPMentionTeam);
    auto& in = input(*chat);
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("Hi "));
    chat->selectImageNameString(kSmileImage, "[smile]", false);
    chat->selectImageNameString(kSmileImage, "[smile]", false);
    ASSERT_TRUE(driver->typeText(" "));
    chat->atSelectMemberDelegate(chat->room->members.at(1));
    settle(0.8);
    EXPECT_EQ(plain(*chat), "Hi [smile][smile] @Bo ");
    const std::string path = driver->writeSnapshot("chat_input_emoji_mention");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    // The yellow face where each picture stands; none over the mention.
    auto yellow = [](platform::Color c) { return c.red > 0.8 && c.green > 0.6 && c.blue < 0.4; };
    const auto origin = in.frameInWindow().origin - in.contentOffset();
    for (size_t at : {3u, 4u}) {
        SCOPED_TRACE(at);
        const auto rects = in.rectsForRange({at, 1});
        ASSERT_FALSE(rects.empty());
        const platform::Rect face(origin.x + rects[0].x(), origin.y + rects[0].y(), rects[0].width(),
                                  rects[0].height());
        EXPECT_GT(probe.count(face, yellow), 40) << "no face at " << face.x() << "," << face.y();
    }
    const auto mentionRects = in.rectsForRange({6, 4});
    ASSERT_FALSE(mentionRects.empty());
    const platform::Rect name(origin.x + mentionRects[0].x(), origin.y + mentionRects[0].y(),
                              mentionRects[0].width(), mentionRects[0].height());
    EXPECT_EQ(probe.count(name, yellow), 0);
    EXPECT_GT(probe.count(name, [](platform::Color c) { return c.red < 0.4 && c.green < 0.4 && c.blue < 0.4; }), 10);
}

// ---- the objectId through a real room

class ChatMentionSendTest : public ChatMentionTest {
protected:
    bool startServerInSetUp() const override { return true; }
};

TEST_F(ChatMentionSendTest, MembersAndEveryoneBecomeTheObjectId) {
    ASSERT_TRUE(loginAndWait());
    auto room = ZPXMPP::sharedInstance().roomPool().createRoom(kRoomJid, "Team");
    ASSERT_TRUE(room);
    ASSERT_TRUE(runUntil([&] { return room->isConnected; })) << prosody().logText();
    auto chat = openGroupWith(kZPMentionTeam, 2);
    chat->chatRoom = room;
    auto send = [&] {
        platform::post(zpemoticon::kSendInputNotification);
        EXPECT_FALSE(chat->array.empty());
        return chat->array.empty() ? MsgRef() : chat->array.back();
    };
    mention(*chat, "Bo");
    mention(*chat, "Cy");
    auto both = send();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->content, "@Bo @Cy ");
    EXPECT_EQ(both->objectId, "10011 10012");
    EXPECT_EQ(storedRow(kRoomJid, *both->messageId)->objectId, "10011 10012");
    EXPECT_TRUE(chat->atMemberArray.empty());

    mention(*chat, "Bo");
    mention(*chat, localized("ZP_AtALL"));
    auto everyone = send();
    ASSERT_TRUE(everyone);
    EXPECT_EQ(everyone->objectId, kRoomJid);
    EXPECT_EQ(storedRow(kRoomJid, *everyone->messageId)->objectId, kRoomJid);
}

} // namespace
