// Read receipts: sending one, the read state on acknowledgement, counting
// and listing the readers of a group message, and storing server history.

#include "StoreTestSupport.h"

#include "NetworkReachability.h"
#include "XmlElement.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <regex>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;

namespace {

constexpr const char* kAuthor = "20001";
const std::string kRoom = "0123456789abcdef0123456789abcdef";

bool isNewMessageId(const std::optional<std::string>& id) {
    static const std::regex hex32("[0-9a-f]{32}");
    return id && std::regex_match(*id, hex32);
}

} // namespace

class ReadReceiptsTest : public StoreTest {
protected:
    ReadReceiptsTest() : StoreTest(kMe) {}

    void SetUp() override {
        StoreTest::SetUp();
        // The API client reads the signed-in id from the defaults when it
        // starts.
        platform::UserDefaults::standard().set("myUserId", kMe);
        ASSERT_EQ(Msg::myUserId(), kMe);
        me()->userNickname = "Me";
    }
    void TearDown() override {
        platform::NetworkReachability::setStateForTesting(std::nullopt);
        StoreTest::TearDown();
    }

    // A received text of the author (or, in a group, of a member), stored.
    std::shared_ptr<Msg> received(const std::string& id, const std::string& from = kAuthor,
                                  bool inRoom = false) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = "hello";
        m->fromUserId = from;
        m->fromUserName = "Ann";
        m->toUserId = inRoom ? kRoom : kMe;
        m->isGroup = inRoom;
        m->showRead = inRoom;
        m->isSend = 1;
        m->isRead = 0;
        m->setTimeSend(clock->wallNow() - 60);
        EXPECT_TRUE(m->insert());
        return m;
    }

    // A group message of mine in the room, stored.
    std::shared_ptr<Msg> myRoomMessage(const std::string& id) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = "lunch?";
        m->fromUserId = kMe;
        m->toUserId = kRoom;
        m->isGroup = true;
        m->isRead = 0;
        m->setTimeSend(clock->wallNow());
        EXPECT_TRUE(m->insert(kRoom));
        return m;
    }

    // A member's receipt for `readId` arriving from the room, as the session
    // handles it: stored, then counted when it was new.
    bool memberReads(const std::string& member, const std::string& name, const std::string& readId,
                     double at) {
        auto r = std::make_shared<Msg>();
        r->setMsgId();
        r->type = Msg::kTypeReadReceipt;
        r->content = readId;
        r->fromUserId = member;
        r->fromUserName = name;
        r->toUserId = kRoom;
        r->isGroup = true;
        r->timeSend = at;
        r->isTimeSendCorrected = true;
        if (!r->insert(kRoom)) return false;
        return r->updateIsReadWithContent();
    }

    SqlValue column(const std::string& peer, const std::string& msgId, const std::string& name) {
        auto rs = db()->executeQuery("SELECT " + platform::Database::quoteIdentifier(name) + " FROM " +
                                         Msg::quotedMsgTableName(peer) + " WHERE messageId=?",
                                     msgId);
        return rs.next() ? rs.valueForColumn(0) : SqlValue("<no row>");
    }
    std::int64_t count(const std::string& peer, const std::string& where = "1") {
        if (!Msg::checkMsgTableCreated(peer, false)) return 0;
        auto rs = db()->executeQuery("SELECT count(*) FROM " + Msg::quotedMsgTableName(peer) + " WHERE " + where);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    // The read receipts the session holds until their receipt comes (with no
    // stream here they wait for a login).
    static const std::vector<std::shared_ptr<Msg>>& sent() { return ZPXMPP::sharedInstance().poolSendRead; }
    // A delivery receipt stanza from `peer`'s phone to me.
    static platform::XmlElement receiptStanza(const std::string& peer) {
        auto stanza = platform::XmlElement::message("chat", ZPXMPP::myJid(), "");
        stanza.setAttribute("from", peer + "@" + ZPXMPP::xmppDomain() + "/phone");
        return stanza;
    }
};

TEST_F(ReadReceiptsTest, AOneToOneReceiptGoesToTheAuthorAndTheTextIsReadOnceAcknowledged) {
    auto text = received("m1");
    text->QV_sendAlreadyRead_QVMsg();

    ASSERT_EQ(sent().size(), 1u);
    const auto receipt = sent()[0];
    EXPECT_EQ(receipt->typeValue(), Msg::kTypeReadReceipt);
    EXPECT_EQ(receipt->content, "m1");
    EXPECT_EQ(receipt->fromUserId, kMe);
    EXPECT_EQ(receipt->fromUserName, "Me");
    EXPECT_EQ(receipt->toUserId, kAuthor);
    EXPECT_FALSE(receipt->getIsGroup());
    EXPECT_EQ(receipt->isRead, 1);
    EXPECT_EQ(receipt->sendCount, 10);
    EXPECT_TRUE(isNewMessageId(receipt->messageId));
    // Stored in the author's table, and the text is not read yet.
    EXPECT_EQ(column(kAuthor, *receipt->messageId, "type"), SqlValue(26));
    EXPECT_EQ(column(kAuthor, "m1", "isRead"), SqlValue(0));

    // Drawn again before the acknowledgement, as the same record or as a
    // copy read back from the store: the receipt is on its way, none more.
    text->QV_sendAlreadyRead_QVMsg();
    auto reloaded = Msg::sharedInstance()->getMsgWithMsgIdToUserId("m1", kAuthor);
    ASSERT_NE(reloaded, nullptr);
    reloaded->QV_sendAlreadyRead_QVMsg();
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(count(kAuthor, "type=26"), 1);
    // Another unread message of the author still gets its own.
    received("m2")->QV_sendAlreadyRead_QVMsg();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1]->content, "m2");

    // The author's client acknowledges the first receipt, as the session
    // handles it.
    ZPXMPP::sharedInstance().handleReceipt(receiptStanza(kAuthor), *receipt->messageId);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(column(kAuthor, "m1", "isRead"), SqlValue(1));
    EXPECT_EQ(column(kAuthor, "m1", "isSend"), SqlValue(1));
    auto stored = Msg::sharedInstance()->getMsgWithMsgIdToUserId("m1", kAuthor);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->readTime, receipt->timeSend);
    // Read now: drawing it again sends nothing.
    stored->QV_sendAlreadyRead_QVMsg();
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(count(kAuthor, "type=26"), 2);
}

TEST_F(ReadReceiptsTest, AReceiptThatFailedMayBeSentAgainAndTheReaderCountsOnce) {
    auto text = received("g4", "20001", /*inRoom=*/true);
    // No network: the receipt fails at once.
    platform::NetworkReachability::setStateForTesting(0);
    text->QV_sendAlreadyRead_QVMsg();
    ASSERT_EQ(sent().size(), 1u);
    const auto failed = sent()[0];
    EXPECT_EQ(failed->isSend, -2);
    EXPECT_EQ(column(kRoom, *failed->messageId, "isSend"), SqlValue(-2));

    // Back online, drawn again: a new receipt goes, and only one.
    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    text->QV_sendAlreadyRead_QVMsg();
    text->QV_sendAlreadyRead_QVMsg();
    ASSERT_EQ(sent().size(), 2u);
    const auto retry = sent()[1];
    EXPECT_EQ(retry->content, "g4");
    EXPECT_NE(retry->messageId, failed->messageId);
    EXPECT_NE(retry->isSend, -2);

    // My two receipts for the message are one reader in its read list.
    const auto readers = text->fetchReadList();
    ASSERT_TRUE(readers);
    ASSERT_EQ(readers->size(), 1u);
    EXPECT_EQ((*readers)[0]->userId, kMe);
    EXPECT_EQ((*readers)[0]->userNickname, "Me");
}

TEST_F(ReadReceiptsTest, TheReadListIsLookedUpThroughTheReceiptIndex) {
    const auto mine = myRoomMessage("g5");
    const double t0 = clock->wallNow();
    EXPECT_TRUE(memberReads("20002", "Bob", "g5", t0 + 2));
    EXPECT_TRUE(memberReads("20001", "Ann", "g5", t0 + 1));
    EXPECT_TRUE(memberReads("20003", "Cy", "g6", t0 + 3)); // another message's reader

    // The statements the read list runs, as SQLite sees them.
    std::vector<std::string> statements;
    sqlite3_trace_v2(
        db()->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            return 0;
        },
        &statements);
    const auto readers = mine->fetchReadList();
    sqlite3_trace_v2(db()->handle(), 0, nullptr, nullptr);

    // Unchanged answer: the readers in the order their receipts came.
    ASSERT_TRUE(readers);
    ASSERT_EQ(readers->size(), 2u);
    EXPECT_EQ((*readers)[0]->userId, "20002");
    EXPECT_EQ((*readers)[1]->userId, "20001");
    EXPECT_EQ((*readers)[1]->timeSend, t0 + 1);

    const auto lookup = std::find_if(statements.begin(), statements.end(), [](const std::string& sql) {
        return sql.find("SELECT fromUserId") != std::string::npos;
    });
    ASSERT_NE(lookup, statements.end());
    std::string plan;
    auto rs = db()->executeQuery("EXPLAIN QUERY PLAN " + *lookup, std::string("g5"));
    while (rs.next()) plan += rs.stringForColumn(3) + "\n";
    EXPECT_NE(plan.find("USING INDEX idx_msg_" + kRoom + "_receipt"), std::string::npos) << plan;
}

TEST_F(ReadReceiptsTest, MessagesThatGetNoReceipt) {
    struct Case {
        const char* name;
        std::function<void(Msg&)> change;
    };
    const Case cases[] = {
        {"mine", [](Msg& m) { m.fromUserId = kMe; m.toUserId = kAuthor; }},
        {"already read", [](Msg& m) { m.isRead = 1; }},
        {"a typing notice", [](Msg& m) { m.type = Msg::kTypeTyping; }},
        {"a receipt", [](Msg& m) { m.type = Msg::kTypeReadReceipt; }},
        {"not delivered", [](Msg& m) { m.isSend = 0; }},
        {"a room with receipts off", [](Msg& m) { m.isGroup = true; m.toUserId = kRoom; m.showRead = false; }},
        {"no author", [](Msg& m) { m.fromUserId.reset(); }},
    };
    int i = 0;
    for (const auto& c : cases) {
        auto m = received("n" + std::to_string(i++));
        c.change(*m);
        m->QV_sendAlreadyRead_QVMsg();
        EXPECT_TRUE(sent().empty()) << c.name;
    }
    EXPECT_EQ(count(kAuthor, "type=26"), 0);
    EXPECT_EQ(count(kRoom), 0);
}

TEST_F(ReadReceiptsTest, ThreeMembersReadMyGroupMessage) {
    const auto mine = myRoomMessage("g1");
    const double t0 = clock->wallNow();
    EXPECT_TRUE(memberReads("20001", "Ann", "g1", t0 + 1));
    EXPECT_TRUE(memberReads("20002", "Bob", "g1", t0 + 2));
    EXPECT_TRUE(memberReads("20003", "Cy", "g1", t0 + 3));
    // The same member again: refused when stored, so counted once.
    EXPECT_FALSE(memberReads("20001", "Ann", "g1", t0 + 4));
    // A text that happens to hold the id is no receipt.
    Msg text;
    text.messageId = "t1";
    text.type = Msg::kTypeText;
    text.content = "g1";
    text.fromUserId = "20004";
    text.toUserId = kRoom;
    ASSERT_TRUE(text.insert(kRoom));

    EXPECT_EQ(column(kRoom, "g1", "readPersons"), SqlValue(3));
    EXPECT_EQ(column(kRoom, "g1", "isSend"), SqlValue(1));
    EXPECT_EQ(column(kRoom, "g1", "isRead"), SqlValue(0)); // only my own receipts mark read

    const auto readers = mine->fetchReadList();
    ASSERT_TRUE(readers);
    struct Reader {
        std::string id, name;
        double at;
    };
    const Reader expected[] = {{"20001", "Ann", t0 + 1}, {"20002", "Bob", t0 + 2}, {"20003", "Cy", t0 + 3}};
    ASSERT_EQ(readers->size(), std::size(expected));
    for (std::size_t i = 0; i < readers->size(); ++i) {
        EXPECT_EQ((*readers)[i]->userId, expected[i].id);
        EXPECT_EQ((*readers)[i]->userNickname, expected[i].name);
        EXPECT_EQ((*readers)[i]->timeSend, expected[i].at);
    }

    // Nobody read this one; an id that is not stored counts nothing.
    EXPECT_EQ(myRoomMessage("g2")->fetchReadList()->size(), 0u);
    auto stray = std::make_shared<Msg>();
    stray->toUserId = kRoom;
    stray->isGroup = true;
    EXPECT_TRUE(stray->updateReadPersons("missing"));
    EXPECT_EQ(column(kRoom, "g2", "readPersons"), SqlValue());
}

TEST_F(ReadReceiptsTest, MyGroupReceiptAcknowledgedMarksTheMessageReadAndCounted) {
    auto text = received("g3", "20001", /*inRoom=*/true);
    text->QV_sendAlreadyRead_QVMsg();
    ASSERT_EQ(sent().size(), 1u);
    const auto receipt = sent()[0];
    EXPECT_TRUE(receipt->getIsGroup());
    EXPECT_EQ(receipt->toUserId, kRoom);
    EXPECT_EQ(count(kRoom, "type=26"), 1);

    ASSERT_TRUE(receipt->updateIsReadWithContent());
    EXPECT_EQ(column(kRoom, "g3", "isRead"), SqlValue(1));
    EXPECT_EQ(column(kRoom, "g3", "readPersons"), SqlValue(1));
    EXPECT_EQ(receipt->isRead, 1);
    EXPECT_EQ(receipt->isSend, 1);
}

class ReadListWithoutUserTest : public StoreTest {
protected:
    ReadListWithoutUserTest() : StoreTest("") {}
};

TEST_F(ReadListWithoutUserTest, NothingWithoutASignedInUser) {
    Msg m;
    m.messageId = "g1";
    m.toUserId = kRoom;
    m.isGroup = true;
    EXPECT_EQ(m.fetchReadList(), std::nullopt);
    EXPECT_FALSE(m.updateReadPersons("g1"));
    m.fromUserId = "20001";
    m.isRead = 0;
    m.QV_sendAlreadyRead_QVMsg();
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());
}

// ---- history -------------------------------------------------------------------------------

class HistoryImportTest : public ReadReceiptsTest {
protected:
    static constexpr double kSent = 1699990000.25;

    // An entry of the history reply: the body as text with its quotes
    // written as &quot;, and the stanza.
    static nlohmann::json entry(const nlohmann::json& body, const std::string& from, const std::string& to) {
        std::string text = body.dump();
        std::string escaped;
        for (const char c : text) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
        return {{"body", escaped},
                {"message", "<message from=\"" + from + "@chat.local/phone\" to=\"" + to +
                                "@chat.local\" type=\"chat\"><body>x</body></message>"},
                {"messageId", body.value("messageId", "")}};
    }
    static nlohmann::json body(const std::string& id, const std::string& from, const std::string& to,
                               double deleteTime = 0) {
        return {{"messageId", id}, {"type", 1},          {"content", "text " + id},
                {"fromUserId", from}, {"toUserId", to}, {"timeSend", kSent},
                {"deleteTime", deleteTime}, {"fromUserName", "N"}};
    }
};

TEST_F(HistoryImportTest, AOneToOnePageIsStoredOnceWithReadStatesAndArchivedTimes) {
    const std::string peer = "10023";
    // A period of one day for the conversation.
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = peer;
    row->userNickname = "Peer";
    row->status = 2;
    row->chatRecordTimeOut = "1";
    ASSERT_TRUE(row->insert());
    ZPServer::sharedServer().timeDifference = 1500;

    auto withIsRead = [](nlohmann::json e, const nlohmann::json& v) {
        e["isRead"] = v;
        return e;
    };
    nlohmann::json noSender = body("h7", "", "");
    noSender.erase("fromUserId");
    noSender.erase("toUserId");
    const nlohmann::json page = nlohmann::json::array({
        entry(body("h1", peer, kMe), peer, kMe),                                  // from the peer
        withIsRead(entry(body("h2", peer, kMe), peer, kMe), 0),                   // from the peer, says unread
        withIsRead(entry(body("h3", kMe, peer), kMe, peer), 0),                   // mine, unread by the peer
        entry(body("h4", kMe, peer), kMe, peer),                                  // mine, no "isRead"
        withIsRead(entry(body("h5", kMe, peer, kSent + 500), kMe, peer), true),   // mine, own expiry
        withIsRead(entry(body("h6", kMe, peer), kMe, peer), "garbage"),           // mine, unusable "isRead"
        entry(noSender, peer, kMe),                                               // ids from the stanza
        "not an entry",
        {{"body", "{not json"}, {"message", ""}},
        entry(body("", peer, kMe), peer, kMe),                                    // no message id
    });
    auto& store = *Msg::sharedInstance();
    store.getHistory(page, peer);
    store.getHistory(page, peer); // the next import of the same page

    EXPECT_EQ(count(peer), 7);
    struct Expect {
        const char* id;
        int isRead;
        SqlValue deleteTime;
    };
    const Expect expected[] = {
        {"h1", 1, 0}, // the peer's bodies say 0: never
        {"h2", 1, 0},
        {"h3", 0, kSent + 86400},
        {"h4", 1, kSent + 86400},
        {"h5", 1, kSent + 500},
        {"h6", 1, kSent + 86400},
        {"h7", 1, 0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(column(peer, e.id, "isRead"), SqlValue(e.isRead)) << e.id;
        EXPECT_EQ(column(peer, e.id, "deleteTime"), e.deleteTime) << e.id;
        // No clock offset on archived times, mine included.
        EXPECT_EQ(column(peer, e.id, "timeSend"), SqlValue(kSent)) << e.id;
    }
    EXPECT_EQ(column(peer, "h7", "fromUserId"), SqlValue(peer));
    // The conversation row is not touched.
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(peer)->content, std::nullopt);
}

TEST_F(HistoryImportTest, MyArchivedMessageWithoutAPeriodDoesNotExpire) {
    const std::string peer = "10024";
    Msg::sharedInstance()->getHistory(nlohmann::json::array({entry(body("k1", kMe, peer), kMe, peer)}), peer);
    EXPECT_EQ(column(peer, "k1", "deleteTime"), SqlValue());
    // A peer's message keeps the expiry its body gives.
    Msg::sharedInstance()->getHistory(
        nlohmann::json::array({entry(body("k2", peer, kMe, kSent + 9), peer, kMe)}), peer);
    EXPECT_EQ(column(peer, "k2", "deleteTime"), SqlValue(kSent + 9));
}

TEST_F(HistoryImportTest, ARoomPageUsesTheGroupFormAndStoresNoticesAsTips) {
    // The room, where 20002 is an administrator.
    storeRoomWithMember(kRoom, "rid-history", 20002, 2);
    // The body and the stanza its sender sent the room.
    auto groupEntry = [](const nlohmann::json& b) {
        return nlohmann::json{{"body", b.dump()},
                              {"message", "<message from=\"" + b.value("fromUserId", "") + "@chat.local/phone\" to=\"" +
                                              kRoom + "@muc.chat.local\" type=\"groupchat\"><body>x</body></message>"}};
    };
    nlohmann::json text = body("r1", "20001", kRoom);
    nlohmann::json notice = body("r2", "20002", kRoom);
    notice["type"] = Msg::kTypeRoomNotice;
    notice["content"] = nlohmann::json({{"text", "Meeting at five"}}).dump();
    notice["fromUserName"] = "Bob";
    notice["objectId"] = kRoom;
    Msg::sharedInstance()->getHistory(nlohmann::json::array({groupEntry(text), groupEntry(notice)}), kRoom);

    EXPECT_EQ(count(kRoom), 2);
    EXPECT_EQ(column(kRoom, "r1", "content"), SqlValue("text r1"));
    EXPECT_EQ(column(kRoom, "r1", "toUserId"), SqlValue(kRoom));
    EXPECT_EQ(column(kRoom, "r2", "type"), SqlValue(Msg::kTypeTip));
    const auto tip = column(kRoom, "r2", "content");
    ASSERT_TRUE(tip.isText());
    const auto& words = std::get<std::string>(tip);
    EXPECT_EQ(words.rfind("Bob", 0), 0u);
    EXPECT_NE(words.find("Meeting at five"), std::string::npos);
}

TEST_F(HistoryImportTest, APageThatIsNoListStoresNothing) {
    Msg::sharedInstance()->getHistory(nlohmann::json::object({{"body", "{}"}}), "10023");
    Msg::sharedInstance()->getHistory(nlohmann::json::array({entry(body("x1", "10023", kMe), "10023", kMe)}), "");
    EXPECT_EQ(count("10023"), 0);
}
