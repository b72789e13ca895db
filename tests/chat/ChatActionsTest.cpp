// The message actions of the chat screen on the real window with a real
// per-user database and loopback HTTP: the mute-all guard, reply,
// favourites, check boxes, the multi-select bar's delete, the merged
// forward, the save sheet and the failed message's sheet.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "Button.h"
#include "Image.h"
#include "PhotoLibrary.h"
#include "QCheckBox.h"
#include "QV_SkinManage.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "TextsShownCut.h"
#include "VideoClips.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// Checks the chat screen's action handlers by what they leave behind: requests recorded by the
// loopback server, database rows, caught toasts and alerts, and the chat's own array. Messages are
// stored before the chat is opened, because the screen loads them on opening. An action is then
// started by calling a delegate operation with a cell and row, or by tapping a check box, bar key
// or sheet item. In multi-select, ticks fill selectMoreArr and the bar's keys, found by tags 0 to
// 3, act on it. Loops that reopen the chat clear recorded requests between cases.
class ChatActionsTest : public ChatScreenTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the server and the loopback HTTP used below belong to
        // it.
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        // Both hooks record what would be shown, so a test can compare the texts and answer an
        // alert by button index.
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& a) { alerts.push_back(a); };
        // Success is the default answer for both endpoints; a test that needs other paths adds its
        // own replies.
        http.reply("POST", "/vornel/deleteMsg", ok());
        http.reply("POST", "/user/emoji/add", ok());
        // The photo library is shared by the process, and the save test counts its assets exactly,
        // so pictures left by an earlier test must go.
        platform::PhotoLibrary::resetForTesting();
    }

    static TestReply ok() { return TestReply::json(R"({"resultCode":1,"data":{}})"); }

    // The group "Team" stored with its two messages, once.
    void storeTeam() {
        // The room is inserted before its messages. "first" is 90 seconds old and from the friend,
        // "second" 60 seconds old and mine; the expected order and previews rest on that.
        ASSERT_TRUE(teamRow()->insertRoom());
        storeRoomText("g1", "first", kFriend, 90);
        storeRoomText("g2", "second", kMe, 60);
    }
    // Me in that role (0: no member row stored).
    static void storeMyRole(int role) {
        // The role numbers follow the cases below: 1 owner, 2 administrator, 3 member. Zero writes
        // nothing, which gives the case of a missing member row.
        if (role == 0) return;
        auto member = std::make_shared<memberData>();
        member->roomId = std::string(kRoomId);
        // Member rows hold the user id as an integer, while messages hold it as text.
        member->userId = ZPIntegerOfText(kMe);
        member->role = role;
        EXPECT_TRUE(memberData::storeRoomMembers(kRoomId, {member}));
    }
    // Its chat, the mute-all ending at `talkTime` (0: none).
    std::shared_ptr<Chat> openTeam(int64_t talkTime = 0) { return openGroupChat(teamRow(talkTime)); }
    MsgRef storeRoomText(const std::string& id, const std::string& content, const std::string& from, double ago) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = content;
        m->fromUserId = from;
        m->fromUserName = from == kMe ? "Me" : kFriendName;
        // In a group the receiver is the room's JID, and the sender is known from fromUserId and
        // fromUserName.
        m->toUserId = kRoomJid;
        m->isGroup = true;
        // `ago` is in seconds before the test clock's now, so a larger value means an older
        // message.
        m->timeSend = clock->wallNow() - ago;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->doInsertRoomMsg(std::string(kRoomJid))) << id;
        m->updateLastSend(0);
        return m;
    }
    // A message of that type in the friend's chat, `shape` applied before
    // it is stored (again: storeText wrote the text first).
    MsgRef storeKind(const std::string& id, int type, const std::string& content, bool mine, double ago,
                     const std::function<void(Msg&)>& shape = {}) {
        // The text row is deleted and a new one inserted under the same id. The type is set before
        // `shape` runs, so `shape` sees the final type and has the last word on each field.
        auto m = storeText(id, content, mine, ago);
        EXPECT_TRUE(m->deleteRow());
        m->type = type;
        if (shape) shape(*m);
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    bool answered(const std::string& path, size_t n = 1) {
        // The result comes from the wait for the n-th request. The extra 0.3 seconds let the app
        // handle the answer before the caller looks at its effects.
        const bool got = runUntil([&] { return http.requestsTo(path).size() >= n; });
        SessionTest::settle(0.3);
        return got;
    }
    // The row's cell, which the delegate operations name (the test stops
    // without one).
    QV_ZPBaseChat_QVCell& cell(Chat& chat, int row) {
        auto c = cellAt(chat, row);
        // ASSERT cannot be used in a function that returns a reference; the exception fails the
        // test instead.
        if (!c) throw std::runtime_error("no cell at row " + std::to_string(row));
        return *c;
    }
    std::shared_ptr<platform::Button> barKey(Chat& chat, int tag) {
        // The bar may not have been built yet, and a tag may match no button; both give null,
        // which callers check or pass to a tap that must succeed.
        if (!chat.selectMoreView) return nullptr;
        for (const auto& v : chat.selectMoreView->subviews())
            if (v->tag() == tag) return std::dynamic_pointer_cast<platform::Button>(v);
        return nullptr;
    }
    void tick(Chat& chat, int row) {
        auto c = cellAt(chat, row);
        ASSERT_TRUE(c && c->checkBox) << "row " << row;
        // A tap toggles the box, so a second tick on the same row takes it out again. The row
        // needs a cell on screen; further rows are ticked through the delegate operation.
        ASSERT_TRUE(driver->tap(c->checkBox)) << "row " << row;
    }
    // The conversation row's preview, as the messages tab reads it.
    static std::string preview(const std::string& peer) {
        // The recent chats are searched first and the stored conversation row is the fallback.
        // "<no row>" keeps a missing conversation apart from one with an empty preview.
        const auto recent = Msg::sharedInstance()->fetchRecentChat();
        if (recent)
            for (const auto& e : *recent)
                if (e && e->user && e->user->userId == peer && e->message) return e->message->content.value_or("");
        const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(peer);
        return row ? row->content.value_or("") : "<no row>";
    }
    std::string lastToast() const { return toasts.empty() ? std::string() : toasts.back(); }

    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
};

// ---- the mute-all guard ------------------------------------------------------------------------

TEST_F(ChatActionsTest, TheMuteAllGuardLetsOwnerAndAdminThroughAndStopsMembers) {
    // The same text serves both ways: it must be the first toast where the guard refuses, and must
    // not appear where it lets through.
    const std::string refusal = localized("ZPChatRoom_MutedNoAction");
    struct Case {
        const char* name;
        int role;
        bool muteAll;
        bool refused;
    };
    // In this order: my member row is stored from the second case on.
    const Case cases[] = {
        {"no row", 0, true, true},        {"member", 3, true, true}, {"owner", 1, true, false},
        {"administrator", 2, true, false}, {"member, no mute-all", 3, false, false},
    };
    storeTeam();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeMyRole(c.role);
        // A mute-all ends one hour ahead of the test clock, or is absent at 0. The last case keeps
        // role 3 but drops the mute-all, so it shows that the role alone does not refuse.
        auto chat = openTeam(c.muteAll ? static_cast<int64_t>(clock->wallNow()) + 3600 : 0);
        ASSERT_EQ(chat->array.size(), 2u);
        // Cleared after opening, so that toasts.front() belongs to the guard and not to the
        // opening of the chat.
        toasts.clear();
        EXPECT_EQ(chat->isNoAllowedOpearitionOnJinYanStatus(), c.refused);
        chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
        EXPECT_EQ(chat->isSelectMore, !c.refused);
        // Selection mode is switched off by hand, so that the favourite is tried from the plain
        // chat in each case.
        chat->isSelectMore = false;
        chat->chatCellFavoritIndexNumType(cell(*chat, 0), 0, 5);
        // In a refused case there is no request to wait for. This pause gives an unwanted one time
        // to show up before the list is checked as empty.
        SessionTest::settle(0.3);
        if (c.refused) {
            ASSERT_FALSE(toasts.empty());
            EXPECT_EQ(toasts.front(), refusal);
            EXPECT_TRUE(http.requestsTo("/user/emoji/add").empty());
        } else {
            EXPECT_TRUE(std::find(toasts.begin(), toasts.end(), refusal) == toasts.end());
            ASSERT_TRUE(answered("/user/emoji/add"));
            // The form value is an array even for one favourite, hence the [0]. A group entry also
            // names the room.
            const Json entry = Json::parse(http.requestsTo("/user/emoji/add")[0].formValue("emoji"))[0];
            EXPECT_EQ(entry.value("roomJid", ""), kRoomJid);
            EXPECT_EQ(entry.value("msgId", ""), "g1");
        }
        // The next case reads request [0] again, so this one's requests must be gone. Popping the
        // chat lets that case open a new one with its own mute-all state.
        http.clearRequests();
        navigation->popToRootViewController(false);
        settle(0.1);
    }
}

// ---- reply, favourites, check boxes ------------------------------------------------------------

TEST_F(ChatActionsTest, AReplyQuotesTheMessageAndTheNextTextGoesOutAsType94) {
    auto row = friendRow();
    auto quoted = storeText("q1", "lunch at noon?", false, 60);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 1u);
    chat->chatCellReplyIndexNum(cell(*chat, 0), 0);
    // The line shows the quoted message's type name, not its text.
    EXPECT_EQ(chat->hisReplyMsg, localized("ZP_Reply") + kFriendName + ":" + quoted->getTypeName());
    // The whole quoted message is kept as JSON; this string later travels in the reply's objectId.
    const Json quote = Json::parse(chat->objToMsg);
    EXPECT_EQ(quote.value("messageId", ""), "q1");
    EXPECT_EQ(quote.value("content", ""), "lunch at noon?");
    EXPECT_EQ(quote.value("fromUserId", ""), kFriend);
    EXPECT_TRUE(chat->composer().isShowingQuote());
    EXPECT_EQ(chat->composer().recordBtnLeft->backgroundImage(), QV_SkinManage::imageNamed("chat_back_reply"));

    // Copied now because sending empties objToMsg. clearQuote() takes the quote out of the
    // composer but leaves objToMsg alone, so the next text still goes out as a reply.
    const std::string quoteText = chat->objToMsg;
    chat->composer().clearQuote();
    ASSERT_EQ(chat->sendPipeline().sendIt("yes"), ZPChatSendPipeline::TextOutcome::Sent);
    ASSERT_EQ(chat->array.size(), 2u);
    const auto& reply = chat->array.back();
    EXPECT_EQ(reply->typeValue(), Msg::kTypeReply);
    EXPECT_EQ(reply->objectId.value_or(""), quoteText);
    // Read back from the database, so the reply type is known to be stored and not just set on the
    // record in memory.
    const auto stored = storedRow(kFriend, *reply->messageId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->typeValue(), Msg::kTypeReply);
    EXPECT_TRUE(chat->objToMsg.empty()) << "the reply was used once";
}

TEST_F(ChatActionsTest, AFavouriteGoesToEmojiAddAndAStickerAlreadyMineOnlyShowsTheTip) {
    auto row = friendRow();
    storeText("t1", "keep this", false, 90);
    const std::string cat = http.url("/p/cat.png");
    storeKind("i1", Msg::kTypeImage, cat, false, 60);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 2u);

    chat->chatCellFavoritIndexNumType(cell(*chat, 0), 0, 5);
    ASSERT_TRUE(answered("/user/emoji/add"));
    const Json sent = Json::parse(http.requestsTo("/user/emoji/add")[0].formValue("emoji"));
    // For a text the content fills both msg and url, and the 5 passed in arrives as the string
    // "5". There is no roomJid in a one-to-one chat.
    EXPECT_EQ(sent, (Json::array({{{"msgId", "t1"}, {"msg", "keep this"}, {"type", "5"}, {"collectType", 0},
                                  {"url", "keep this"}}})));

    // Added to my stickers once: the second time only the tip.
    auto& me = ZPServer::sharedServer().myself;
    ASSERT_TRUE(me);
    // The favourite shares its url with the stored picture, though its emojiId has nothing to do
    // with the message id.
    me->profile().favorites = Json::array({{{"url", cat}, {"emojiId", "e1"}}});
    chat->chatCellFavoritIndexNumType(cell(*chat, 1), 1, 6);
    SessionTest::settle(0.3);
    EXPECT_TRUE(driver->findByText(localized("ZP_ExpressionAdded")));
    // Still one request, the one for the text above; the sticker already in the favourites sent
    // none.
    EXPECT_EQ(http.requestsTo("/user/emoji/add").size(), 1u);
    // Another picture goes as a sticker entry without its message id.
    me->profile().favorites = Json::array();
    chat->chatCellFavoritIndexNumType(cell(*chat, 1), 1, 6);
    ASSERT_TRUE(answered("/user/emoji/add", 2));
    // The same picture, no longer among the favourites, is the second request, hence index 1.
    const Json sticker = Json::parse(http.requestsTo("/user/emoji/add")[1].formValue("emoji"));
    EXPECT_EQ(sticker, (Json::array({{{"msg", cat}, {"type", "6"}, {"collectType", 0}, {"url", cat}}})));
}

TEST_F(ChatActionsTest, ABurnMessageCannotBeTicked) {
    auto row = friendRow();
    storeText("p1", "plain", false, 90);
    // isReadDel 1 is what turns this text into a burn message; its type stays plain text.
    storeKind("b1", Msg::kTypeText, "read once", false, 60, [](Msg& m) { m.isReadDel = 1; });
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 2u);
    // This enters the mode through row 0 but does not tick it. If it did, the first tick below
    // would take p1 out again.
    chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
    settle(0.2);
    ASSERT_TRUE(chat->isSelectMore);
    EXPECT_EQ(chat->qv_gotoBackBtn->title(), localized("ZP_Cencal"));
    tick(*chat, 0);
    tick(*chat, 1);
    // Two boxes were tapped and one message was taken: the burn row's tap ends in a toast, with
    // its box left unchecked.
    ASSERT_EQ(chat->selectMoreArr.size(), 1u);
    EXPECT_EQ(chat->selectMoreArr[0]->messageId, std::optional<std::string>("p1"));
    EXPECT_FALSE(cellAt(*chat, 1)->checkBox->checked());
    EXPECT_EQ(lastToast(), localized("ZP_MessageBurningNo"));
    // Unticking takes it out; the back action leaves the mode, the chat stays.
    tick(*chat, 0);
    EXPECT_TRUE(chat->selectMoreArr.empty());
    // The quit action is spent on leaving selection mode, so the chat is still on top of the
    // navigation.
    chat->actionQuit();
    EXPECT_FALSE(chat->isSelectMore);
    EXPECT_TRUE(chat->selectMoreView->isHidden());
    EXPECT_EQ(navigation->topViewController(), chat);
}

// ---- the multi-select bar ----------------------------------------------------------------------

TEST_F(ChatActionsTest, DeletingThreeSendsOneCommaListOldestFirst) {
    struct Case {
        const char* name;
        bool group;
    };
    // Both rounds use the ids g1 to g4 from oldest to newest, so one set of expectations serves
    // them; they differ in type, roomJid and preview.
    for (const auto& c : {Case{"one-to-one", false}, Case{"group", true}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Chat> chat;
        const std::string peer = c.group ? kRoomJid : kFriend;
        if (c.group) {
            storeTeam();
            storeMyRole(1);
            storeRoomText("g3", "third", kFriend, 30);
            storeRoomText("g4", "fourth", kMe, 20);
            chat = openTeam();
        } else {
            // The ages run 90, 80, 70 and 60 seconds for i from 1 to 4, and the even ones are
            // mine. Each becomes the conversation's last message in turn, ending with the newest.
            auto row = friendRow();
            for (int i = 1; i <= 4; ++i)
                storeText("g" + std::to_string(i), "text " + std::to_string(i), i % 2 == 0, 100 - i * 10)->updateLastSend(0);
            chat = openChat(row);
        }
        ASSERT_EQ(chat->array.size(), 4u);
        chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
        settle(1.1);
        ASSERT_FALSE(chat->selectMoreView->isHidden());
        // The four keys share the width: on 375 points at 43, 126, 209 and 292.
        for (int tag = 0; tag < 4; ++tag) {
            auto key = barKey(*chat, tag);
            ASSERT_TRUE(key);
            // Four keys of 40 leave 375 - 160 = 215 points, shared by five gaps of 43. The step
            // from key to key is therefore 40 + 43 = 83, and the last key ends at 332, 43 short of
            // the edge.
            EXPECT_DOUBLE_EQ(key->frame().x(), 43 + tag * 83.0);
            EXPECT_DOUBLE_EQ(key->frame().y(), 5);
            EXPECT_DOUBLE_EQ(key->frame().width(), 40);
        }
        // Ticked newest first: rows 3, 1, 2.
        for (int row : {3, 1, 2}) tick(*chat, row);
        ASSERT_TRUE(driver->tap(barKey(*chat, 2)));
        ASSERT_TRUE(answered("/vornel/deleteMsg"));
        const auto sent = http.requestsTo("/vornel/deleteMsg");
        ASSERT_EQ(sent.size(), 1u);
        // The ticks came as g4, g2, g3, so the list follows the messages' age and not the order of
        // the taps. One request covers all three.
        EXPECT_EQ(sent[0].formValue("messageId"), "g2,g3,g4");
        // Type 2 stands for the group and 1 for the one-to-one chat, whose roomJid stays empty.
        EXPECT_EQ(sent[0].formValue("type"), c.group ? "2" : "1");
        EXPECT_EQ(sent[0].formValue("delete"), "1");
        EXPECT_EQ(sent[0].formValue("roomJid"), c.group ? kRoomJid : "");
        // No row is left marked for a recall, although recall and delete share this endpoint.
        EXPECT_EQ(chat->withdrawIndex, -1);
        EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"g1"}));
        // Gone from the database as well as the screen, so reopening the chat would not bring it
        // back.
        EXPECT_EQ(storedRow(peer, "g3"), nullptr);
        EXPECT_NE(storedRow(peer, "g1"), nullptr);
        EXPECT_FALSE(chat->isSelectMore);
        EXPECT_TRUE(chat->selectMoreView->isHidden());
        // The conversation shows the message before them.
        EXPECT_EQ(preview(peer), c.group ? std::string(kFriendName) + ":first" : "text 1");
        EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing()) << "a delete's answer sends no recall";
        // Without this the group round would find two requests where exactly one is expected.
        http.clearRequests();
        navigation->popToRootViewController(false);
        settle(0.1);
    }
}

TEST_F(ChatActionsTest, DeletingTheOnlyMessageLeavesAnEmptyPreview) {
    auto row = friendRow();
    // updateLastSend puts the text in the conversation's preview; the check before the delete
    // confirms there is something to clear.
    storeText("o1", "only one", true, 60)->updateLastSend(0);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 1u);
    ASSERT_EQ(preview(kFriend), "only one");
    // The single delete from a cell goes to the same endpoint as the bar, with one id in place of
    // a list.
    chat->chatCellDeleteIndexNum(cell(*chat, 0), 0);
    ASSERT_TRUE(answered("/vornel/deleteMsg"));
    EXPECT_EQ(http.requestsTo("/vornel/deleteMsg")[0].formValue("messageId"), "o1");
    EXPECT_TRUE(chat->array.empty());
    EXPECT_EQ(storedRow(kFriend, "o1"), nullptr);
    // An empty string and not "<no row>": the conversation itself outlives its last message.
    EXPECT_EQ(preview(kFriend), "");
}

TEST_F(ChatActionsTest, WithNothingTickedTheBarOnlyAsks) {
    auto row = friendRow();
    storeText("n1", "hello", false, 60);
    auto chat = openChat(row);
    // Entering the mode ticks nothing, so selectMoreArr is empty for all four keys.
    chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
    for (int tag = 0; tag < 4; ++tag) {
        // Cleared in each round, so a key that stays silent cannot pass on the toast of the key
        // before it.
        toasts.clear();
        ASSERT_TRUE(driver->tap(barKey(*chat, tag)));
        EXPECT_EQ(lastToast(), localized("ZP_PleaseSelectTheMessageRecord"));
    }
    // The check for an empty selection comes before any sheet or alert is made.
    EXPECT_EQ(chat->actionSheetVC, nullptr);
    EXPECT_TRUE(alerts.empty());
}

// ---- the sheets --------------------------------------------------------------------------------

TEST_F(ChatActionsTest, AMergedForwardBuildsAChatRecordThatRoundTrips) {
    auto row = friendRow();
    storeKind("m1", Msg::kTypeVoice, "https://cdn.example/v.amr", false, 90);
    auto card = storeKind("m2", Msg::kTypeCard, "Bob", false, 80);
    storeText("m3", "and a text", true, 70);
    // Only the path matters here, no file is written: it must stay on my own record and be missing
    // from the forwarded one.
    const std::string localPath = platform::AppPaths::documents() + "/p.jpg";
    storeKind("m4", Msg::kTypeImage, "https://cdn.example/p.jpg", true, 60,
              [&](Msg& m) { m.setFileName(localPath); });
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 4u);
    EXPECT_EQ(textsShownCut(*driver), "") << "a voice's length inside its bubble";
    chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
    // Ticked out of order on purpose; the record must still run from m1 to m4.
    for (int r : {2, 0, 1, 3}) tick(*chat, r);
    ASSERT_TRUE(driver->tap(barKey(*chat, 0)));
    ASSERT_NE(chat->actionSheetVC, nullptr);
    EXPECT_EQ(chat->actionSheetVC->qv_tag, Chat::kForwardSheetTag);
    EXPECT_EQ(chat->actionSheetVC->names(),
              (std::vector<std::string>{localized("ZP_OneByOneForward"), localized("ZP_MergeAndForward")}));

    // Index 1 is the second name on the sheet, the merged forward.
    chat->actionSheet(*chat->actionSheetVC, 1);
    settle(0.5);
    auto picker = std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->relayMsgArray.size(), 1u);
    const auto record = picker->relayMsgArray[0];
    EXPECT_EQ(record->typeValue(), Msg::kTypeChatRecord);
    // The title has two "%@" places, filled here by cutting around them. With "A%@B%@C" the first
    // is at 1 and the last at 4, so the middle part starts at 3 and has 4 - 1 - 2 = 1 character,
    // "B". The friend's name goes in first, then "Me".
    const std::string title = localized("ZP_GroupChat%@And%@");
    EXPECT_EQ(record->objectId.value_or(""), title.substr(0, title.find("%@")) + kFriendName +
                                                 title.substr(title.find("%@") + 2, title.rfind("%@") - title.find("%@") - 2) +
                                                 "Me" + title.substr(title.rfind("%@") + 2));
    // Round trip: the record as a body, read back.
    Msg back;
    ASSERT_TRUE(back.fromDictionary(Json::parse(record->toBodyText())));
    EXPECT_EQ(back.typeValue(), Msg::kTypeChatRecord);
    EXPECT_EQ(back.content, record->content);
    // The JSON is nested: the record's content is an array in text form, and each element is a
    // string that holds a whole message as JSON. Both levels have to be parsed.
    const Json inner = Json::parse(back.content.value_or(""));
    ASSERT_TRUE(inner.is_array());
    ASSERT_EQ(inner.size(), 4u);
    std::vector<Msg> read(4);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(inner[i].is_string());
        ASSERT_TRUE(read[i].fromDictionary(Json::parse(inner[i].get<std::string>())));
    }
    // Oldest first; the voice and the card as texts of their previews, the
    // text unchanged, the picture without its path on this device.
    EXPECT_EQ(read[0].messageId, std::optional<std::string>("m1"));
    EXPECT_EQ(read[0].typeValue(), Msg::kTypeText);
    // The expected text comes from the chat's own voice record, which still has its type, so the
    // preview is compared with its source.
    EXPECT_EQ(read[0].content.value_or(""), chat->array[0]->getLastContent());
    EXPECT_EQ(read[0].fileName().value_or(""), "");
    EXPECT_EQ(read[1].typeValue(), Msg::kTypeText);
    EXPECT_EQ(read[1].content.value_or(""), card->getLastContent());
    EXPECT_EQ(read[2].typeValue(), Msg::kTypeText);
    EXPECT_EQ(read[2].content.value_or(""), "and a text");
    EXPECT_EQ(read[3].typeValue(), Msg::kTypeImage);
    EXPECT_EQ(read[3].content.value_or(""), "https://cdn.example/p.jpg");
    // The picture keeps its type and url, but the local path means nothing on another device.
    EXPECT_EQ(read[3].fileName().value_or(""), "");
    // The chat's own records are untouched.
    EXPECT_EQ(chat->array[0]->typeValue(), Msg::kTypeVoice);
    // The change to text was made on copies; the card on screen is still a card, and the picture
    // below still has its path.
    EXPECT_EQ(chat->array[1]->typeValue(), Msg::kTypeCard);
    EXPECT_EQ(chat->array[3]->fileName().value_or(""), localPath);

    // One by one: the ticked messages themselves, oldest first.
    navigation->popViewController(false);
    settle(0.1);
    // The merged forward left the selection in place, so the same four messages can be forwarded
    // again without ticking. Index 0 is the sheet's first name.
    chat->forwardSheetChoice(0);
    settle(0.5);
    picker = std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    std::vector<std::string> ids;
    for (const auto& m : picker->relayMsgArray) ids.push_back(m->messageId.value_or(""));
    EXPECT_EQ(ids, (std::vector<std::string>{"m1", "m2", "m3", "m4"}));
}

TEST_F(ChatActionsTest, TheSaveSheetSavesOnlyPicturesAndVideos) {
    const std::string folder = platform::AppPaths::documents();
    const std::string picturePath = folder + "/mine.png";
    // The stream is a temporary that closes at the end of the statement, so the picture is
    // complete on disk before the chat uses it.
    std::ofstream(picturePath, std::ios::binary) << platform::Image::solidColor(platform::Color::blueColor(), {8, 8})->pngData();
    const std::string clipPath = folder + "/clip.mp4";
    // A real clip is written and its bytes are served over loopback, because the library is later
    // asked for an asset of video kind. The same file also serves as the local path named by s4.
    ASSERT_TRUE(mediatest::writeVideoClip(clipPath, {}));
    std::ifstream clipFile(clipPath, std::ios::binary);
    std::stringstream clipBytes;
    clipBytes << clipFile.rdbuf();
    TestReply clip;
    clip.body = clipBytes.str();
    clip.contentType = "video/mp4";
    http.reply("GET", "/v/clip.mp4", clip);
    // The 404 stands for a video that can no longer be fetched; it must not stop the others from
    // being saved.
    http.reply("GET", "/v/gone.mp4", TestReply::text("no", 404));

    auto row = friendRow();
    storeKind("s1", Msg::kTypeImage, "https://cdn.example/none.png", true, 90,
              [&](Msg& m) { m.setFileName(picturePath); });
    storeKind("s2", Msg::kTypeVideo, http.url("/v/clip.mp4"), false, 80);
    storeKind("s3", Msg::kTypeVideo, http.url("/v/gone.mp4"), false, 70);
    // A received video naming a file here is not read.
    storeKind("s4", Msg::kTypeVideo, clipPath, false, 60);
    storeText("s5", "words", true, 50);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 5u);
    chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
    // The rows below the screen are ticked as their cells would tick them.
    for (int r = 0; r < 5; ++r) chat->chatCellCheckBoxSelectIndexNumIsSelect(cell(*chat, 0), r, true);
    // All five are accepted, the text included; sorting out what can be saved happens later.
    ASSERT_EQ(chat->selectMoreArr.size(), 5u);

    ASSERT_TRUE(driver->tap(barKey(*chat, 3)));
    ASSERT_NE(chat->actionSheetVC, nullptr);
    EXPECT_EQ(chat->actionSheetVC->qv_tag, Chat::kSaveSheetTag);
    chat->actionSheet(*chat->actionSheetVC, 0);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message, localized("ZP_SaveOnlyPictureMessages"));
    // The order matters for the taps below: button 0 cancels and button 1 saves.
    EXPECT_EQ(alerts[0]->buttons, (std::vector<std::string>{localized("ZP_Cencal"), localized("ZP_Save")}));
    // Cancelled: nothing saved, still selecting.
    alerts[0]->tap(0);
    settle(0.2);
    EXPECT_TRUE(platform::PhotoLibrary::assets().empty());
    EXPECT_TRUE(chat->isSelectMore);

    // The sheet's choice is made again after the cancel, which raises a second alert over the same
    // five messages.
    chat->actionSheet(*chat->actionSheetVC, 0);
    ASSERT_EQ(alerts.size(), 2u);
    alerts[1]->tap(1);
    // The chat may already have asked for these clips while showing their rows, so the wait
    // compares with the counts at this point and not with zero.
    const size_t clipAsked = http.requestsTo("/v/clip.mp4").size();
    const size_t goneAsked = http.requestsTo("/v/gone.mp4").size();
    // Waits for the failing clip to be asked for and the good one to be saved, in whichever order
    // they come, for at most 5 seconds.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/v/gone.mp4").size() > goneAsked &&
                                      platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).size() == 1; },
                         5))
        << "videos saved: " << platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).size()
        << ", clip asked " << http.requestsTo("/v/clip.mp4").size() - clipAsked;
    SessionTest::settle(0.3);
    // Of the five, s1 gives the one photo and s2 the one video. The missing clip s3, the local
    // path s4 and the text s5 add nothing.
    EXPECT_EQ(platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Photos).size(), 1u);
    EXPECT_EQ(platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).size(), 1u);
    EXPECT_TRUE(driver->findByText(localized("ZP_SaveSuessed")));
    // Saving ends selection mode even though one download failed; cancelling had kept it.
    EXPECT_FALSE(chat->isSelectMore);
}

TEST_F(ChatActionsTest, TheFailedMessagesSheetResendsOrDeletes) {
    auto row = friendRow();
    // isSend -2 is the failed state that both messages start from; a resend must move it away from
    // there.
    storeText("f1", "lost one", true, 90)->updateIsSend(-2);
    storeText("f2", "lost two", true, 80)->updateIsSend(-2);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 2u);
    chat->chatCellResendIndexNum(cell(*chat, 1), 1);
    settle(0.6);
    ASSERT_NE(chat->actionSheetVC, nullptr);
    EXPECT_EQ(chat->actionSheetVC->qv_tag, Chat::kResendSheetTag);
    // The sheet is answered by tapping its visible item, so the way from the tap to the handler is
    // tested too. The pauses around it give the sheet time to come and go.
    ASSERT_TRUE(driver->tap(driver->findByText(localized("QV_ZPBaseChat_QVCell_SendAngin"))));
    settle(0.8);
    // The fallback -9 keeps a row without a value from passing as 0.
    EXPECT_EQ(storedRow(kFriend, "f2")->isSend.value_or(-9), 0) << "sending again";

    // The other row gets a sheet of its own, and the delete must act on that row: f1 goes, and f2,
    // just resent, stays.
    chat->chatCellResendIndexNum(cell(*chat, 0), 0);
    settle(0.6);
    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_Delete"))));
    settle(0.8);
    EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"f2"}));
    // The failed message is removed from the database too, not just from the list on screen.
    EXPECT_EQ(storedRow(kFriend, "f1"), nullptr);
}

} // namespace
