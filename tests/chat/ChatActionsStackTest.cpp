// A recall from the chat screen against the whole local server stack: the
// development API server answers "vornel/deleteMsg" for the archived
// message, the recall message goes through its Prosody to the partner (a
// raw client), and the receipt turns my copy into the notice that I
// recalled it. A course recorded from the long-press menu: the messages
// from its start to its end, saved under the name asked for, in the course
// list and opened again from it.

#include "ChatStackTestSupport.h"

#include "AlertController.h"
#include "EditMenu.h"
#include "PresentationList.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCourseList_QVCell.h"
#include "QV_ZPCourseList_QVVC.h"
#include "TextField.h"
#include "TextView.h"
#include "UserDefaults.h"
#include "TestRun.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPChatComposer.h"

#include <gtest/gtest.h>

// Drives the chat screen and a running server stack side by side, so each step that crosses the
// network is followed by client->runUntil on its visible result. Both tests sign up Pat first and
// then Mia, sign in as Mia, send messages and open the chat once those are delivered. The recall
// test then plays Pat's side by hand through a raw stream, while the recording test needs Pat's
// account alone. Results are read from the chat's array, the local database, the partner's stanzas
// and the course list.
ZPCHAT_TEST_TIME_LIMIT("ChatActionsStackTest", 120);

namespace {

class ChatActionsStackTest : public ChatStackTest {
protected:
    // The stream's onMessage callback captures this and appends to partnerGot. That vector is
    // declared after partner and so would be destroyed before it; dropping the stream here means
    // no callback can outlive the vector. The recording test creates no partner, hence the null
    // check.
    void TearDown() override {
        if (partner) partner->disconnect();
        partner.reset();
        ChatStackTest::TearDown();
    }

    // The long-press menu of a row's bubble: its titles, and a tap on the
    // one titled so.
    std::vector<std::string> menuOf(Chat& chat, int row) {
        // Titles keep the menu's order, which lets callers look at the last one. The press is held
        // 0.2 seconds past the cell's threshold, and the menu is left open so that choose() can
        // tap in it.
        std::vector<std::string> titles;
        auto cell = cellAt(chat, row);
        if (!cell) return titles;
        driver->longPress(*cell->bubbleBg, QV_ZPBaseChat_QVCell::kLongPressSeconds + 0.2);
        if (auto menu = platform::EditMenu::current())
            for (const auto& item : menu->menuItems()) titles.push_back(item.title);
        return titles;
    }
    bool choose(const std::string& title) {
        // The text may be found on the button itself or on a view directly inside it, so the
        // superview is tried as well. A match that cannot be tapped does not end the search.
        for (const auto& v : driver->findAllByText(title)) {
            auto button = std::dynamic_pointer_cast<platform::Button>(v);
            if (!button && v->superview()) button = std::dynamic_pointer_cast<platform::Button>(v->superview());
            if (button && driver->tap(button)) return true;
        }
        return false;
    }
    // The stop item's title is padded with three spaces on both sides, while the start item is
    // compared with its bare localized text.
    static std::string itemTitle(const char* key) { return "   " + localized(key) + "   "; }
    void typeAndSend(Chat& chat, const std::string& text) {
        // The text goes in through the keyboard and the return key, so the composer's own send
        // path runs. A failed ASSERT here leaves this helper, not the calling test.
        ASSERT_TRUE(chat.composer().messageText->becomeFirstResponder());
        ASSERT_TRUE(driver->typeText(text));
        driver->pressReturn();
        settle(0.2);
    }
    // Pat's conversation row, stored, and its chat opened.
    std::shared_ptr<Chat> openChatWithPat(const std::string& patId) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = patId;
        row->userNickname = "Pat";
        row->status = 2;
        if (!row->insert()) return nullptr;
        return openChat(row);
    }
    bool delivered(const std::string& peer, const MsgRef& m) {
        // A message that is not there yet, or has no id, counts as undelivered, so this can be
        // polled inside runUntil. Delivery needs both signs: isSend 1 in my database and the id in
        // the server's archive.
        if (!m || !m->messageId) return false;
        const auto got = StackClient::storedValue(StackClient::myDbFile(), peer, *m->messageId, "isSend");
        return got && *got == 1 && stack->archived(*m->messageId);
    }

    std::unique_ptr<platform::XmppStream> partner;
    std::vector<platform::XmlElement> partnerGot;
};

TEST_F(ChatActionsStackTest, ARecallTheStackServesReachesThePartnerAndTheReceiptEndsIt) {
    // The partner signs up here and talks over a raw client.
    const auto up = client->signUp("13900000451", "pat-pw", "Pat");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    // The server gives the id as a number; from here on it is text, used as the peer's key and in
    // the JID.
    const std::string patId = std::to_string(up.dict.value("userId", int64_t{0}));
    // The XMPP login does not take the sign-up password itself. It is derived from that password's
    // MD5 string and the salt returned at sign-up, so the raw client has to repeat the derivation.
    const std::string patPassword =
        ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr(std::string("pat-pw")), up.dict.value("salt", ""));
    ASSERT_TRUE(client->signUp("13900000452", "me-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000452", "me-pw").ok());
    ASSERT_TRUE(client->loginXmpp());

    platform::XmppStream::Config c;
    c.host = stack->xmpp().host();
    c.port = stack->xmpp().port();
    c.domain = stack->xmpp().domain();
    c.jid = stack->xmpp().jid(patId) + "/phone";
    c.password = patPassword;
    c.caFile = stack->caFile();
    c.connectTimeout = 20.0;
    c.reconnectDelays = {};
    partner = std::make_unique<platform::XmppStream>(std::move(c));
    // Set before connect(), so that no stanza can arrive without a handler.
    partner->onMessage = [this](const platform::XmlElement& e) { partnerGot.push_back(e); };
    partner->connect();
    ASSERT_TRUE(client->runUntil([&] { return partner->isConnected(); }));
    // An XMPP server routes chat messages to resources that have announced presence; without this
    // the recall might not reach this connection.
    partner->send(platform::XmlElement::presence());

    // My message, delivered and in the archive.
    const auto sent = client->sendText(patId, "sent too soon");
    // The recall is served for an archived message, so both the local send state and the archive
    // must be settled before the chat is opened.
    ASSERT_TRUE(client->runUntil([&] {
        const auto got = StackClient::storedValue(StackClient::myDbFile(), patId, *sent->messageId, "isSend");
        return got && *got == 1 && stack->archived(*sent->messageId);
    }));
    auto chat = openChatWithPat(patId);
    ASSERT_TRUE(chat);
    ASSERT_EQ(shownIds(*chat), (std::vector<std::string>{*sent->messageId}));
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);

    chat->chatCellWithdrawIndexNum(*cell, 0);
    std::optional<platform::XmlElement> recall;
    ASSERT_TRUE(client->runUntil([&] {
        for (const auto& s : partnerGot) {
            // Each poll goes through all stanzas so far. The original "sent too soon" text also
            // arrives here and is passed over, since its type is not the recall type.
            Msg m;
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == Msg::kTypeRecall) recall = s;
        }
        return recall.has_value();
    })) << "no recall reached the partner";
    Msg body;
    ASSERT_TRUE(body.fromBodyText(recall->body()));
    // A recall carries the id of the withdrawn message as its content.
    EXPECT_EQ(body.content.value_or(""), *sent->messageId);
    EXPECT_EQ(body.fromUserId.value_or(""), StackClient::myUserId());

    // The raw client answers the receipt request by hand. Until then my message has only been
    // asked back; the receipt is what the wait below depends on.
    partner->send(generateReceiptResponse(*recall));
    ASSERT_TRUE(client->runUntil([&] { return chat->array[0]->typeValue() == Msg::kTypeTip; }));
    const std::string notice = localized("ZP_YouRecalledAMessage");
    EXPECT_EQ(chat->array[0]->content.value_or(""), notice);
    // The notice replaces the content under the same message id, so the row is looked up by the id
    // of the withdrawn text.
    const auto stored = StackClient::storedValue(StackClient::myDbFile(), patId, *sent->messageId, "content");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, notice);
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
}

TEST_F(ChatActionsStackTest, ACourseRecordedFromTheMenuHoldsTheMessagesFromItsStartToItsEnd) {
    const auto up = client->signUp("13900000453", "pat-pw", "Pat");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    const std::string patId = std::to_string(up.dict.value("userId", int64_t{0}));
    ASSERT_TRUE(client->signUp("13900000454", "me-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000454", "me-pw").ok());
    ASSERT_TRUE(client->loginXmpp());
    const auto before = client->sendText(patId, "before the lesson");
    const auto first = client->sendText(patId, "lesson one");
    ASSERT_TRUE(client->runUntil([&] { return delivered(patId, before) && delivered(patId, first); }));
    auto chat = openChatWithPat(patId);
    ASSERT_TRUE(chat);
    ASSERT_EQ(shownIds(*chat), (std::vector<std::string>{*before->messageId, *first->messageId}));

    // Started on "lesson one"; the row above it then offers neither item.
    ASSERT_EQ(menuOf(*chat, 1).back(), localized("ZP_StartRecording"));
    // The menu opened by menuOf is still up, for the snapshot and for the tap after it.
    driver->writeSnapshot("course-recording-start-en");
    ASSERT_TRUE(choose(localized("ZP_StartRecording")));
    EXPECT_TRUE(chat->getRecording());
    const auto above = menuOf(*chat, 0);
    EXPECT_EQ(std::count(above.begin(), above.end(), itemTitle("ZP_StopRecording")), 0);
    EXPECT_EQ(std::count(above.begin(), above.end(), localized("ZP_StartRecording")), 0);
    // Nothing was chosen from this menu, so it is closed before typing starts.
    if (auto menu = platform::EditMenu::current()) menu->dismiss();

    typeAndSend(*chat, "lesson two");
    typeAndSend(*chat, "lesson three");
    // The size is checked first, which keeps the two indexes valid while the typed messages are
    // still being added.
    ASSERT_TRUE(client->runUntil([&] {
        return chat->array.size() == 4 && delivered(patId, chat->array[2]) && delivered(patId, chat->array[3]);
    }));
    // Rows 1 to 3 of four: "before the lesson" at row 0 lies ahead of the start and must stay out.
    const std::vector<std::string> lesson = {*first->messageId, *chat->array[2]->messageId, *chat->array[3]->messageId};

    // The end and its name, in Chinese.
    struct Language {
        Language() { use("zh"); }
        // Runs on an early return from a failed ASSERT too, so the Chinese setting does not leak
        // into later tests.
        ~Language() { use(nullptr); }
        static void use(const char* language) {
            platform::UserDefaults::standard().set("kLocalLanguage", language);
            QV_ZPConstant::resetForTesting();
        }
    } chinese;
    ASSERT_EQ(menuOf(*chat, 3).back(), itemTitle("ZP_StopRecording"));
    driver->writeSnapshot("course-recording-stop-zh");
    ASSERT_TRUE(choose(itemTitle("ZP_StopRecording")));
    EXPECT_FALSE(chat->getRecording());
    const auto nameIt = [&](const std::string& name) {
        // The course name prompt is checked by its title before it is filled in and confirmed.
        auto alert = std::dynamic_pointer_cast<platform::AlertController>(
            platform::PresentationList::shared().topAnswerableItem());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("ZP_CourseName"));
        alert->textFields().at(0)->setText(name);
        ASSERT_TRUE(alert->answer(localized("ZP_Confirm")));
        settle(0.2);
    };
    driver->writeSnapshot("course-recording-name-zh");
    // No name: asked again.
    nameIt("");
    // This call finds the prompt again only if the empty name was turned down, so it also checks
    // the refusal.
    nameIt("Lesson");
    ASSERT_TRUE(client->runUntil([&] { return driver->findByText(localized("ZP_SaveSuessed")) != nullptr; }));

    // In the course list, and opened from it: those three, in order.
    auto courses = std::make_shared<QV_ZPCourseList_QVVC>();
    courses->init();
    navigation->pushViewController(courses, false);
    ASSERT_TRUE(client->runUntil([&] { return courses->array.size() == 1; }));
    EXPECT_EQ(courses->array[0].value("courseName", ""), "Lesson");
    EXPECT_EQ(courses->array[0]["messageIds"], nlohmann::json(lesson));
    window->layoutIfNeeded();
    auto courseRow = courses->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(courseRow);
    ASSERT_TRUE(driver->tap(courseRow));
    // The tap guard is passed by moving the test clock, not by waiting.
    clock->advance(QV_ZPCourseList_QVVC::kTapGuardSeconds);
    ASSERT_TRUE(client->runUntil([&] {
        auto shown = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
        // The recording chat is a Chat as well, so it is ruled out by identity before the three
        // messages are counted.
        return shown && shown != chat && shown->array.size() == 3;
    }));
    auto replay = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    std::vector<std::string> contents;
    for (const auto& m : replay->array) contents.push_back(m->content.value_or(""));
    EXPECT_EQ(contents, (std::vector<std::string>{"lesson one", "lesson two", "lesson three"}));
}

} // namespace
