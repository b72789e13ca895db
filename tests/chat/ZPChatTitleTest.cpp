// The chat screen's title and screen-wide notices: typing notices out to a
// raw peer on Prosody (at most one every 10 s, none in a group or with the
// setting off) and in from it ("ZP_Entering" until 10 s later), the footer
// and the list on the keyboard, the home-indicator rule on any move of the
// footer, member counts, remarks, closing, deleted rows, course messages
// and the background.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Canvas.h"
#include "ImageView.h"
#include "NotificationCenter.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatNotifications.h"
#include "ZPChatTitle.h"
#include "ZPContactsNotifications.h"
#include "ZPLabel.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>

namespace {

// Sets up a user with typing notices on and gives the tests short ways to post notices, open a
// group and read the title. Most of these tests need no server: they post the notification that
// the chat listens for and then move the manual clock.
class ZPChatTitleTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        // The switch for outgoing typing notices. It is on by default here; a test that wants it
        // off sets it to 0 before typing.
        me()->profile().isTyping = 1;
        ZPServer::sharedServer().myself = me();
    }

    // The payload type is deduced from the name alone, as type_identity_t keeps the second
    // argument out of deduction. Thus a nullptr, a plain int or a pointer to a derived row
    // converts to what the name expects instead of causing a deduction conflict.
    template <class Payload>
    static void post(const platform::Name<Payload>& name, std::type_identity_t<Payload> object) {
        platform::post(name, std::move(object));
    }
    static void post(const platform::Name<>& name) { platform::post(name); }
    // A typing notice as the chat receives it after parsing. Its isGroup is left alone; a test
    // that needs a group notice sets it afterwards.
    static MsgRef typingFrom(const std::string& from) {
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeTyping;
        m->fromUserId = from;
        m->toUserId = kMe;
        return m;
    }
    // Builds the room's row and inserts it into the store. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<QV_ZPUserObject> roomRow() {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kRoomJid;
        row->roomId = kRoomId;
        row->userNickname = "Friends";
        row->roomFlag = 1;
        EXPECT_TRUE(row->insertRoom());
        return row;
    }
    // Without a row it makes and inserts a new one, so a test that opens the same room repeatedly
    // should pass the row it already has.
    std::shared_ptr<Chat> openGroup(std::shared_ptr<QV_ZPUserObject> row = nullptr) {
        return openGroupChat(row ? row : roomRow());
    }
    // Gives an empty string while the chat has no title label, so a comparison fails instead of
    // crashing.
    static std::string titleOf(Chat& chat) { return chat.qv_headerTitle ? chat.qv_headerTitle->text() : ""; }
    bool isOpen(const std::shared_ptr<Chat>& chat) const { return navigation->topViewController() == chat; }
    // A keyboard notice as a text input posts it.
    static void postKeyboard(const platform::Rect& begin, const platform::Rect& end) {
        auto rect = [](const platform::Rect& r) {
            return nlohmann::json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
        };
        platform::NotificationCenter::defaultCenter().post(
            platform::kKeyboardWillShowNotification, std::any(),
            nlohmann::json{{"frameBegin", rect(begin)}, {"frameEnd", rect(end)}, {"duration", 0.25}});
    }
};

// The same tests' tools on a screen 667 points high with a 20 point status bar, where the footer
// needs no gap below it.
class ZPChatTitleShortTest : public ZPChatTitleTest {
protected:
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

// Typing for 25 s with the peer online: what reaches the peer.
class ZPChatTitleOnlineTest : public ZPChatTitleTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void TearDown() override {
        // Released here because the member would otherwise live until the fixture's destructor,
        // after the base tear-down has run.
        peer.reset();
        ZPChatTitleTest::TearDown();
    }
    // Logs me in first, then the friend. The presence makes the friend's connection available, so
    // that messages to it are delivered, and the sync waits until the server has handled that
    // presence.
    void connectFriend() {
        ASSERT_TRUE(loginAndWait());
        peer = connectPeer(kFriend, "phone");
        peer->send(platform::XmlElement::presence());
        ASSERT_TRUE(peer->sync());
    }
    // One change of the input every half second, on the manual clock.
    void typeFor(Chat& chat, double seconds) {
        auto& input = *chat.composer().messageText;
        for (double t = 0; t < seconds; t += 0.5) {
            input.setText(input.text() + "a");
            chat.composer().textViewDidChange(input);
            settle(0.5);
        }
    }
    // Counts the received messages whose body parses and is a typing notice; others are passed
    // over. It also checks sender and receiver, and as it serves as a wait condition those checks
    // run again on every poll.
    int typingNoticesAtPeer() const {
        int n = 0;
        for (const auto& s : peer->messages) {
            Msg body;
            if (body.fromBodyText(s.body()) && body.typeValue() == Msg::kTypeTyping) {
                EXPECT_EQ(body.fromUserId, kMe);
                EXPECT_EQ(body.toUserId, kFriend);
                ++n;
            }
        }
        return n;
    }
    std::unique_ptr<SessionPeer> peer;
};

TEST_F(ZPChatTitleOnlineTest, TypingFor25SecondsSendsThreeNoticesThePeerSees) {
    connectFriend();
    auto chat = openChat(friendRow());
    // Notices are due at 0, 10 and 20 s. A fourth would be due at 30 s, after the typing has
    // ended.
    typeFor(*chat, 25);
    ASSERT_TRUE(peer->waitFor([&] { return typingNoticesAtPeer() >= 3; })) << typingNoticesAtPeer();
    // Nothing more comes once the typing stops, and nothing was stored.
    ASSERT_TRUE(peer->sync());
    // Longer than one 10 s period, so a notice still held back by a timer would go out now; the
    // sync after it brings that notice to the peer before the exact count. The wait above only
    // proved at least three.
    settle(11);
    ASSERT_TRUE(peer->sync());
    EXPECT_EQ(typingNoticesAtPeer(), 3);
    EXPECT_FALSE(chat->isSendEntering);
    auto stored = Msg::sharedInstance()->fetchAllMessageListWithUser(kFriend);
    // No list and an empty list both mean that nothing was stored.
    EXPECT_TRUE(!stored || stored->empty());
}

TEST_F(ZPChatTitleOnlineTest, NoNoticeInAGroupNorWithTheSettingOff) {
    connectFriend();
    struct Case {
        const char* what;
        bool group;
        int isTyping;
    };
    // Each case has one reason to stay silent: the group keeps the setting on, and the one-to-one
    // chat has it off.
    for (const Case c : {Case{"a group", true, 1}, Case{"isTyping 0", false, 0}}) {
        SCOPED_TRACE(c.what);
        me()->profile().isTyping = c.isTyping;
        auto chat = c.group ? openGroup() : openChat(friendRow());
        typeFor(*chat, 3);
        EXPECT_FALSE(chat->isSendEntering);
        // Neither flag nor timer may be set: the typing must be turned away before a period
        // starts, not just before sending.
        EXPECT_FALSE(chat->enteringTimer);
        chat->actionQuit();
        settle();
    }
    ASSERT_TRUE(peer->sync());
    // Gives a late notice the time to arrive; without it a count of 0 could merely mean too early.
    settle(1);
    EXPECT_EQ(typingNoticesAtPeer(), 0);
}

TEST_F(ZPChatTitleOnlineTest, ThePeersTypingShowsInTheTitleFor10Seconds) {
    connectFriend();
    // The friend's id (10060) is one of the system accounts': its title
    // comes back as its nickname whatever its remark.
    auto row = friendRow();
    row->remarkName = "Annie";
    auto chat = openChat(row);
    // A marker title, unlike any name. When the friend's name stands there at the end, the title
    // was worked out anew and not simply put back as it was before the notice.
    chat->setTitle("Opened");
    const std::string normal = titleOf(*chat);
    // Written by hand rather than with Msg, so the test fixes the field names and the number 201
    // that a peer puts on the wire.
    const std::string body = nlohmann::json{{"type", 201}, {"fromUserId", kFriend}, {"toUserId", kMe},
                                            {"timeSend", clock->wallNow()}}
                                 .dump();
    peer->sendChat(prosody().jid(kMe), body);
    ASSERT_TRUE(runUntil([&] { return titleOf(*chat) == localized("ZP_Entering"); })) << titleOf(*chat);
    EXPECT_NE(localized("ZP_Entering"), normal);
    // 8 s stay inside the period, and the further 2.5 s make 10.5 and pass its end.
    settle(8);
    EXPECT_EQ(titleOf(*chat), localized("ZP_Entering"));
    settle(2.5);
    EXPECT_EQ(titleOf(*chat), kFriendName);
    // Never stored.
    auto stored = Msg::sharedInstance()->fetchAllMessageListWithUser(kFriend);
    EXPECT_TRUE(!stored || stored->empty());
}

// Who may change the title with a typing notice, and what comes back.
TEST_F(ZPChatTitleTest, TheTitleAfterTheTypingNotice) {
    struct Case {
        const char* what;
        std::string partner;
        std::optional<std::string> remark;
        std::string from;
        bool groupNotice;
        bool shows;
        std::string after;
    };
    // The ids probe where a nickname wins over a remark: 10002 and 10099 come back as "Ann", while
    // 9999 and 10100, outside the range, come back as the remark. The last two cases are notices
    // the chat must ignore, one for its sender and one for being a group message.
    const Case cases[] = {
        {"a friend with a remark", "10161", "Annie", "10161", false, true, "Annie"},
        {"a friend without one", "10162", std::nullopt, "10162", false, true, "Ann"},
        {"a system account keeps its nickname", "10002", "Helper", "10002", false, true, "Ann"},
        {"the top system id", "10099", "Helper", "10099", false, true, "Ann"},
        {"just past the system ids", "10100", "Helper", "10100", false, true, "Helper"},
        {"below them", "9999", "Helper", "9999", false, true, "Helper"},
        {"someone else", "10163", std::nullopt, "10170", false, false, ""},
        {"a group message", "10164", std::nullopt, "10164", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = friendRow(c.partner, "Ann");
        row->remarkName = c.remark;
        auto chat = openChat(row);
        chat->setTitle("Opened");
        auto notice = typingFrom(c.from);
        notice->isGroup = c.groupNotice;
        post(zpsession::kTypingNotification, notice);
        EXPECT_EQ(titleOf(*chat), c.shows ? localized("ZP_Entering") : "Opened");
        settle(10.1);
        // An ignored notice must not start the period either: if it did, "Opened" would be
        // replaced by the name after 10 s.
        EXPECT_EQ(titleOf(*chat), c.shows ? c.after : "Opened");
        chat->actionQuit();
        settle();
    }
}

TEST_F(ZPChatTitleTest, AGroupIgnoresTypingAndACourseKeepsItsTitle) {
    auto group = openGroup();
    const std::string groupTitle = titleOf(*group);
    // The sender is the room's own id and so matches the open chat; being a group is what makes it
    // ignore the notice.
    post(zpsession::kTypingNotification, typingFrom(kRoomJid));
    EXPECT_EQ(titleOf(*group), groupTitle);
    group->actionQuit();
    settle();

    auto chat = openChat(friendRow());
    // Set after opening, so the title code must look at courseId when a notice comes. With a
    // courseId the typing title appears but is not replaced after 10 s, nor by a changed remark.
    chat->courseId = "course-1";
    chat->setTitle("Course");
    post(zpsession::kTypingNotification, typingFrom(kFriend));
    EXPECT_EQ(titleOf(*chat), localized("ZP_Entering"));
    settle(10.1);
    EXPECT_EQ(titleOf(*chat), localized("ZP_Entering"));
    // A remark change leaves a course's title alone too.
    auto renamed = friendRow(kFriend, "Ann");
    renamed->remarkName = "Annie";
    post(zpcontacts::kFriendRemarkNotification, renamed);
    EXPECT_EQ(titleOf(*chat), localized("ZP_Entering"));
}

// A second notice keeps the title a full period after it.
TEST_F(ZPChatTitleTest, ANewNoticeKeepsTheTitleTenSecondsAfterIt) {
    auto chat = openChat(friendRow());
    post(zpsession::kTypingNotification, typingFrom(kFriend));
    settle(6);
    post(zpsession::kTypingNotification, typingFrom(kFriend));
    // 12 s after the first notice but 6 s after the second: the typing title is still there, so
    // the second one restarted the period. Another 4.2 s make 10.2 since the second and end it.
    settle(6);
    EXPECT_EQ(titleOf(*chat), localized("ZP_Entering"));
    settle(4.2);
    EXPECT_EQ(titleOf(*chat), kFriendName);
}

TEST_F(ZPChatTitleTest, RemarksAndMemberCounts) {
    auto chat = openChat(friendRow());
    auto other = std::make_shared<QV_ZPUserObject>();
    // Another user's id: the record must be matched against the open chat's partner before its
    // remark is used.
    other->userId = "10070";
    other->remarkName = "Bob";
    post(zpcontacts::kFriendRemarkNotification, other);
    EXPECT_EQ(titleOf(*chat), kFriendName);
    // A new record, not the row the chat was opened with, so the name has to come from the notice.
    // A changed remark is shown even for this friend, whose title after a typing notice goes back
    // to the nickname.
    auto renamed = std::make_shared<QV_ZPUserObject>();
    renamed->userId = kFriend;
    renamed->userNickname = "Ann B";
    renamed->remarkName = "Annie";
    post(zpcontacts::kFriendRemarkNotification, renamed);
    EXPECT_EQ(titleOf(*chat), "Annie");
    // An empty remark counts as none, and the title falls back to the nickname in the notice.
    renamed->remarkName = "";
    post(zpcontacts::kFriendRemarkNotification, renamed);
    EXPECT_EQ(titleOf(*chat), "Ann B");
    // Not a record: ignored.
    platform::NotificationCenter::defaultCenter().post(zpcontacts::kFriendRemarkNotification, std::string("10060"));
    EXPECT_EQ(titleOf(*chat), "Ann B");
    chat->actionQuit();
    settle();

    auto group = openGroup();
    post(zpchat::kRoomMembersRefreshNotification, 25);
    EXPECT_EQ(titleOf(*group), "Friends(25)");
    // The count may come as a plain int or as a JSON number. The text after it is no number and
    // leaves the last title, "Friends(26)", in place.
    post(zpchat::kRoomMembersRefreshNotification, nlohmann::json(26));
    EXPECT_EQ(titleOf(*group), "Friends(26)");
    post(zpchat::kRoomMembersRefreshNotification, std::string("many"));
    EXPECT_EQ(titleOf(*group), "Friends(26)");
}

TEST_F(ZPChatTitleTest, ClosingAfterAForwardAndOnADeletedRow) {
    using RowNotice = platform::Name<std::shared_ptr<QV_ZPUserBaseObj>>;
    struct Case {
        const char* what;
        // The deleted row's notice; none: asked to close.
        const RowNotice* notice;
        std::string rowId;
        bool group;
        bool closes;
    };
    // Each deletion comes once with the open chat's id and once with another, so closing must
    // depend on the id and not on the notice alone.
    const Case cases[] = {
        {"asked to close", nullptr, "", false, true},
        {"this partner deleted", &zpstore::kDeleteUserNotification, kFriend, false, true},
        {"another friend deleted", &zpstore::kDeleteUserNotification, "10070", false, false},
        {"this room deleted", &zpstore::kDeleteRoomNotification, kRoomJid, true, true},
        {"another room deleted", &zpstore::kDeleteRoomNotification, "other-room", true, false},
    };
    // Both rows are made once and shared by the cases, since making the room's row inserts it into
    // the store.
    const auto person = friendRow();
    const auto room = roomRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto chat = c.group ? openGroup(room) : openChat(person);
        // Multi-select is on in each case, and there a single back action only leaves that mode. A
        // chat that has to close must therefore get past it at once.
        chat->isSelectMore = true;
        if (!c.notice) {
            post(zpchat::kActionRelayQuitNotification);
        } else {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = c.rowId;
            post(*c.notice, row);
        }
        settle();
        EXPECT_EQ(isOpen(chat), !c.closes);
        if (c.closes) {
            // The cleared mode is required just when the chat was asked to close, the one case
            // with an empty rowId. For a deleted row the condition holds either way.
            EXPECT_FALSE(chat->isSelectMore && c.rowId.empty());
            EXPECT_EQ(ZPOpenChat::openChatUserId(), "");
        } else {
            // The first back action leaves multi-select mode, the second closes.
            chat->actionQuit();
            EXPECT_FALSE(chat->isSelectMore);
            EXPECT_TRUE(isOpen(chat));
            chat->actionQuit();
            settle();
        }
        // An ASSERT, because a chat left open would be on top when the next case starts and spoil
        // its result.
        ASSERT_EQ(navigation->topViewController(), home);
    }
}

TEST_F(ZPChatTitleTest, ACourseMessageForThisChatIsShown) {
    auto chat = openChat(friendRow());
    auto mine = std::make_shared<Msg>();
    mine->messageId = "course-a";
    mine->type = Msg::kTypeText;
    mine->content = "lesson one";
    mine->fromUserId = kMe;
    mine->toUserId = kFriend;
    mine->timeSend = clock->wallNow();
    // Copied before either is posted, so the two differ in id and receiver. Both are sent by me,
    // which leaves the receiver to decide whether a message belongs to this chat.
    auto elsewhere = mine->copy();
    elsewhere->messageId = "course-b";
    elsewhere->toUserId = "10070";
    post(zpchat::kSendCourseMsgNotification, elsewhere);
    post(zpchat::kSendCourseMsgNotification, mine);
    settle();
    EXPECT_EQ(shownIds(*chat), std::vector<std::string>{"course-a"});
}

// The list's ground: a picture, then none (the grey of 208).
TEST_F(ZPChatTitleTest, TheBackgroundPictureAndTheGreyWithout) {
    auto chat = openChat(friendRow());
    platform::Canvas canvas(platform::Size(20, 20), 1);
    canvas.fillRect(platform::Rect(0, 0, 20, 20), platform::Color::rgba(1, 0, 0));
    const platform::ImageRef red = canvas.makeImage();
    // A point over the list of a chat without messages, so no bubble can cover the ground there.
    const platform::Point inList{180, 400};

    post(zpchat::kSetBackGroundImageViewNotification, red);
    settle();
    EXPECT_EQ(chat->backGroundImageView->image(), red);
    {
        const PixelProbe probe(window->snapshot());
        EXPECT_TRUE(PixelProbe::near(probe.at(inList), platform::Color::rgba(1, 0, 0)))
            << PixelProbe::describe(probe.at(inList));
    }
    driver->writeSnapshot("picture");

    // Converted by the helper to an empty image reference, which is how the picture is taken away.
    post(zpchat::kSetBackGroundImageViewNotification, nullptr);
    settle();
    EXPECT_FALSE(chat->backGroundImageView->image());
    const PixelProbe probe(window->snapshot());
    // The tolerance of 0.01 is about two and a half steps of 1/255, tight enough to tell this grey
    // from its close neighbours.
    EXPECT_TRUE(PixelProbe::near(probe.at(inList), platform::Color::white(208 / 255.0), 0.01))
        << PixelProbe::describe(probe.at(inList));
    driver->writeSnapshot("grey");
}

// The keyboard lifts the footer by its height; a long list shrinks to end
// at the footer; hiding it brings the footer back above the home indicator.
TEST_F(ZPChatTitleTest, TheFooterRidesOnTheKeyboard) {
    // Enough rows to make the list longer than the screen, the case in which the list has to
    // shrink with the keyboard.
    for (int i = 0; i < 30; ++i) storeText("k" + std::to_string(i), "line " + std::to_string(i), i % 2 == 0, 600 - i);
    auto chat = openChat(friendRow());
    settle(1.2);
    auto& input = *chat->composer().messageText;
    const double footer = chat->qv_heightFooter;
    // At rest the footer ends 35 points above the bottom of the 812 point screen.
    ASSERT_EQ(chat->qv_tableFooter->frame().y(), 812 - footer - 35);

    ASSERT_TRUE(input.becomeFirstResponder());
    const auto& profile = platform::Screen::current();
    // The footer moves by the keyboard's full height, bottom inset included. The 35 point gap is
    // dropped meanwhile, as the footer then stands directly on the keyboard.
    const double keyboard = profile.keyboardHeight + profile.safeAreaInsets.bottom;
    settle(0.5);
    EXPECT_EQ(chat->deltaHeight, -keyboard);
    EXPECT_EQ(chat->deltaY, -keyboard);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - keyboard - footer);
    // The top stays below the header while the bottom follows the footer: the list gets shorter
    // and is not pushed up under the header.
    EXPECT_EQ(chat->tableView->frame().y(), chat->qv_heightHeader);
    EXPECT_EQ(chat->tableView->frame().maxY(), chat->qv_tableFooter->frame().y());
    EXPECT_EQ(chat->screenShotView->frame().maxY(), chat->qv_tableFooter->frame().y() - 10);
    driver->writeSnapshot("keyboard");
    // Typing keeps the footer on the keyboard.
    ASSERT_TRUE(driver->typeText("hi"));
    // The footer's height is read again here, as it may change with the text; its lower edge must
    // stay on the keyboard.
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - keyboard - chat->qv_heightFooter);

    chat->composer().hideKeyboard(true);
    settle(0.5);
    EXPECT_EQ(chat->deltaHeight, 0);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - chat->qv_heightFooter - 35);
    EXPECT_EQ(chat->tableView->frame().maxY(), 812 - chat->qv_heightFooter - 35);
}

// The keyboard moves nothing while the input is not edited or another
// screen is on top.
TEST_F(ZPChatTitleTest, TheKeyboardOfAnotherInputOrScreenMovesNothing) {
    auto chat = openChat(friendRow());
    const auto resting = chat->qv_tableFooter->frame();
    // The end frame covers 487 to 812, so a chat that obeyed it would lift its footer by 325
    // points.
    postKeyboard(platform::Rect(0, 812, 375, 325), platform::Rect(0, 487, 375, 325));
    EXPECT_EQ(chat->qv_tableFooter->frame(), resting);
    EXPECT_EQ(chat->deltaHeight, 0);

    // The input has had the focus once before the other screen covers the chat, so this second
    // part is not a mere repeat of the first.
    ASSERT_TRUE(chat->composer().messageText->becomeFirstResponder());
    chat->composer().hideKeyboard(false);
    auto over = std::make_shared<TGBaseViewController>();
    over->createHeadAndFoot();
    navigation->pushViewController(over, false);
    settle();
    postKeyboard(platform::Rect(0, 812, 375, 325), platform::Rect(0, 487, 375, 325));
    EXPECT_EQ(chat->qv_tableFooter->frame(), resting);
    EXPECT_EQ(chat->deltaHeight, 0);
}

// Wherever the footer is put, at the very bottom it keeps 35 pt clear
// with a 44 pt status bar.
TEST_F(ZPChatTitleTest, AFooterPutAtTheBottomIsLiftedAboveTheHomeIndicator) {
    auto chat = openChat(friendRow());
    const double footer = chat->qv_heightFooter;
    // The frame is set directly, past the chat's own layout code: the rule has to act on the
    // change of frame itself, and the list has to follow to the corrected position.
    chat->qv_tableFooter->setFrame(platform::Rect(0, 812 - footer, 375, footer));
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 812 - footer - 35);
    EXPECT_EQ(chat->tableView->frame().maxY(), 812 - footer - 35);
    // Anywhere else it stays.
    chat->qv_tableFooter->setFrame(platform::Rect(0, 500, 375, footer));
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 500);
}

TEST_F(ZPChatTitleShortTest, WithA20PointStatusBarTheFooterStaysAtTheBottom) {
    auto chat = openChat(friendRow());
    const double footer = chat->qv_heightFooter;
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - footer);
    // Moved away first, so that putting it at the bottom is a real change of frame and would
    // trigger a lift if there were one.
    chat->qv_tableFooter->setFrame(platform::Rect(0, 600, 375, footer));
    chat->qv_tableFooter->setFrame(platform::Rect(0, 667 - footer, 375, footer));
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - footer);

    ASSERT_TRUE(chat->composer().messageText->becomeFirstResponder());
    settle(0.5);
    // This screen's keyboard is 216 points high with nothing added below, so the footer's lower
    // edge stands at 451.
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - 216 - footer);
    chat->composer().hideKeyboard(true);
    settle(0.5);
    EXPECT_EQ(chat->qv_tableFooter->frame().y(), 667 - footer);
}

} // namespace
