// The session's message feed and sync entry points: the feed's address, the
// feed's event handler (answers ignored, JSON objects to the dictionary
// dispatch, anything else read as an XML message stanza with no entity ever
// expanded), the hand-off to the main loop, and the "messages/sync" reply.
// Messages land in the signed-in user's real file; the feed and the API are
// the loopback test server. No XMPP server is needed: nothing here goes over
// the stream.

#include "SessionTestSupport.h"

#include "HttpClient.h"
#include "Log.h"
#include "QVL_EventSource.h"
#include "QV_ZPMessageObject.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// SetUp puts this into the server configuration and feedJid() builds addresses from it, so the
// configured domain and the addresses in the stanzas change together.
constexpr const char* kFeedDomain = "localhost";
constexpr const char* kFeedPath = "/messages/feed";

std::string feedJid(const std::string& user) { return user + "@" + kFeedDomain; }

// The result is JSON as text, since a chat body carries its record as a string. Inside
// messageDict() that string is encoded again, so the body is JSON within JSON. The fixed sender id
// has to be the user stored() searches under, or a message that was kept would look lost.
std::string textBody(const std::string& text, double timeSend = 1700000000) {
    return nlohmann::json{{"type", 1},
                          {"fromUserId", "10060"},
                          {"toUserId", "10050"},
                          {"content", text},
                          {"fromUserName", "Peer One"},
                          {"timeSend", timeSend}}
        .dump();
}

// A message in the dictionary form of the feed and the sync reply.
nlohmann::json messageDict(const std::string& id, const std::string& body, const std::string& type = "chat",
                           const std::string& from = feedJid("10060") + "/peer") {
    // The braces matter here: json::array() takes the outermost pair as its list, and the next
    // pair becomes an object because each of its entries is a pair starting with a string. The
    // result is one child, {"name":"body","cData":...}, in an array.
    return nlohmann::json{
        {"attributes", {{"type", type}, {"id", id}, {"from", from}, {"to", feedJid("10050")}}},
        {"children", nlohmann::json::array({{{"name", "body"}, {"cData", body}}})},
    };
}

// Replaces each double quote and nothing else, so {"type":1} becomes {&quot;type&quot;:1}. An "&"
// already in the text is left as it is; the entity test relies on this to get "&boom;" into the
// XML as a live reference.
std::string withQuotEntities(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out;
}

// Each chunk should hold whole "data:" events ending in a blank line. The content type is set
// after chunked() has built the reply, because it marks the body as an event stream; the same
// bytes under another type are not to be dispatched.
TestReply heldEventStream(std::vector<std::string> chunks, int status = 200, bool holdOpen = true) {
    TestReply reply = TestReply::chunked(std::move(chunks), 0.01, holdOpen);
    reply.status = status;
    reply.contentType = "text/event-stream";
    return reply;
}

} // namespace

// Fixture for events that reach the session in one of three ways: passed straight to
// onEventSourceMessage(), given to the feed's callback, or read from the loopback HTTP server. The
// outcome is then judged from stored rows, notification counts and the captured log.
class SessionFeedTest : public SessionTest {
protected:
    bool startServerInSetUp() const override { return false; }

    void SetUp() override {
        SessionTest::SetUp();
        server().config->XMPPDomain = kFeedDomain;
        // logHas() searches what is captured from here on. Checks that something is absent from
        // the log, such as the token, would prove nothing without it.
        platform::setLogCapture(true);
    }

    // Looks only in the conversation with kPeer and gives null when the id is not there. Each call
    // is a fresh lookup, so a test that changes a row has to call it again to see the change.
    std::shared_ptr<QV_ZPMessageObject> stored(const std::string& id) {
        return session().findMessageWithUserId(kPeer, id);
    }
    // Covers everything since the last clearCapturedLog(), so a loop that judges its cases one by
    // one has to clear the log at the start of each round.
    static bool logHas(const std::string& text) {
        return platform::capturedLog().find(text) != std::string::npos;
    }
    // Points the session's feed at the loopback server (the address made
    // from the API address names the feed port, which no test server has)
    // and opens it.
    void openFeedAtTestServer() {
        // The first call makes the event source and only connect() opens it, so the reply for
        // kFeedPath has to be registered before this method is called.
        auto& feed = session().eventSource();
        feed.creatEventSourceWithHostUid(http.baseUrl(), kToken);
        feed.connect();
    }
};

TEST_F(SessionFeedTest, TheFeedAddressIsTheApiHostOnTheFeedPort) {
    struct Case {
        const char* apiUrl;
        const char* backUrl;
        // The feed's address, or null when that is no URL (no event source).
        const char* scheme;
        const char* host;
    };
    const Case cases[] = {
        {"http://api.example.com:8092/", "http://api.example.com", "http", "api.example.com"},
        {"http://api.example.com", "http://api.example.com", "http", "api.example.com"},
        {"api.example.com:8092", "api.example.com", nullptr, nullptr},
        {"api.example.com", "api.example.com", nullptr, nullptr},
        {"https://api.example.com:8443/", "https://api.example.com", "https", "api.example.com"},
        {"HTTPS://Api.Example.com:8092", "HTTPS://Api.Example.com", "https", "Api.Example.com"},
        {"http://10.0.0.5:8092/", "http://10.0.0.5", "http", "10.0.0.5"},
        {"http://10.0.0.5:8092//", "http://10.0.0.5", "http", "10.0.0.5"}, // one "/" goes, the port with the rest
        {"127.0.0.1:8092/", "127.0.0.1", nullptr, nullptr},
        {"", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apiUrl);
        // The session makes its feed once, so a changed apiUrl takes effect only in a new session.
        // The reset has to come before the address is set and read, and no reference to the old
        // feed may be used after it.
        ZPXMPP::resetForTesting();
        server().config->apiUrl = c.apiUrl;
        EXPECT_EQ(ZPXMPP::backUrl(), c.backUrl);
        QVL_EventSource& feed = session().eventSource();
        EXPECT_EQ(&session().eventSource(), &feed) << "made once";
        if (!c.scheme) {
            // The wrapper exists even when the address is no URL; only the source inside it is
            // null. The loop moves on here because the checks below go through that pointer.
            EXPECT_FALSE(feed.eventSource());
            continue;
        }
        ASSERT_TRUE(feed.eventSource());
        const platform::Url& url = feed.eventSource()->url();
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.port(), 8095);
        EXPECT_EQ(url.path(), kFeedPath);
        EXPECT_EQ(url.queryValue("device"), "tolmar");
        EXPECT_EQ(url.queryValue("token"), kToken);
        EXPECT_EQ(feed.eventSource()->readyState(), EventSourceState::closed) << "made, not connected";
    }
    EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u);
    // The token is part of the feed's query string, so a log line with the full address would give
    // it away.
    EXPECT_FALSE(logHas(kToken));
}

TEST_F(SessionFeedTest, TheServersAnswersAreIgnoredAndOtherTextIsTriedAsAStanza) {
    for (const char* answer : {"ok", "fail"}) {
        platform::clearCapturedLog();
        session().onEventSourceMessage(answer);
        EXPECT_FALSE(logHas("XmlElement::parse")) << answer << " is never read as XML";
        EXPECT_FALSE(logHas("message feed")) << answer;
    }
    // Anything else that is no JSON object goes to the XML reader, which
    // drops it with a log line; so do JSON values that are no object.
    for (const char* other : {"okay", "OK", "", "[1,2]", "{}", "42", "{\"broken\":"}) {
        SCOPED_TRACE(other);
        platform::clearCapturedLog();
        session().onEventSourceMessage(other);
        // "{}" ends here too: an object without entries is handled like text that is no object.
        // "okay" and "OK" show that the two answers are matched whole and by case.
        EXPECT_TRUE(logHas("neither a JSON object nor an XML element; dropped"));
    }
}

TEST_F(SessionFeedTest, AStanzaThatIsNoJsonGoesThroughTheStanzaDispatch) {
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    // Predefined entities are plain XML and read as their characters.
    const std::string stanza = "<message type='chat' from='" + feedJid(kPeer) + "/peer' to='" + feedJid(kMe) +
                               "' id='x-1'><body>" + withQuotEntities(textBody("a stanza on the feed")) +
                               "</body></message>";
    // Called directly, the handler does its work before it returns, so the row can be read on the
    // next line without running the loop.
    session().onEventSourceMessage(stanza);
    auto row = stored("x-1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, "a stanza on the feed");
    EXPECT_EQ(newMessages.count, 1);
    // The stanza rules hold: a stanza for somebody else is not mine to keep.
    session().onEventSourceMessage("<message type='chat' from='" + feedJid(kPeer) + "/peer' to='" + feedJid(kThird) +
                                   "' id='x-2'><body>" + withQuotEntities(textBody("not for me")) +
                                   "</body></message>");
    // Sender and domain are the same as in the first stanza; only the user in "to" differs, so
    // that alone decides.
    EXPECT_FALSE(stored("x-2"));
}

TEST_F(SessionFeedTest, AStanzaThatDeclaresEntitiesIsDroppedWithoutExpandingThem) {
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    const std::string head = "<message type='chat' from='" + feedJid(kPeer) + "/peer' to='" + feedJid(kMe) + "' id='";
    const std::string body = withQuotEntities(textBody("&boom;"));
    // The five texts cover an entity declared inline, one entity built from eight references to
    // another, an external document type, an external entity, and a reference with no declaration.
    // Apart from the declarations they are ordinary chat stanzas from the peer, so a parser that
    // accepted one could lead to a stored row.
    const std::vector<std::string> hostile = {
        "<!DOCTYPE message [<!ENTITY boom 'EXPANDED-ENTITY'>]>" + head + "e-1'><body>" + body + "</body></message>",
        "<!DOCTYPE message [<!ENTITY a 'EXPANDED-ENTITY'><!ENTITY boom '&a;&a;&a;&a;&a;&a;&a;&a;'>]>" + head +
            "e-2'><body>" + body + "</body></message>",
        "<!DOCTYPE message SYSTEM 'file:///etc/hostname'>" + head + "e-3'><body>" + body + "</body></message>",
        "<?xml version='1.0'?><!DOCTYPE message [<!ENTITY boom SYSTEM 'file:///etc/hostname'>]>" + head +
            "e-4'><body>" + body + "</body></message>",
        // No declaration at all: the reference names nothing.
        head + "e-5'><body>" + body + "</body></message>",
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(text);
        session().onEventSourceMessage(text);
    }
    for (const char* id : {"e-1", "e-2", "e-3", "e-4", "e-5"}) EXPECT_FALSE(stored(id)) << id;
    EXPECT_EQ(newMessages.count, 0);
    EXPECT_TRUE(logHas("declarations are refused"));
    // The marker stands in the first two inputs themselves, so this catches both an expanded
    // entity and raw input copied into the log.
    EXPECT_FALSE(logHas("EXPANDED-ENTITY")) << "the XML is never written to the log";
}

TEST_F(SessionFeedTest, EventsAreHandedToTheMainLoopBeforeTheyAreDispatched) {
    const std::string stanza = "<message type='chat' from='" + feedJid(kPeer) + "/peer' to='" + feedJid(kMe) +
                               "' id='loop-1'><body>" + withQuotEntities(textBody("later")) + "</body></message>";
    auto handler = session().eventSource().onMessageCallback();
    ASSERT_TRUE(handler);
    // Calls the callback as the event source would, with the event's id, its name and its data; id
    // and data are optional.
    handler(std::string("7"), std::string("message"), stanza);
    EXPECT_FALSE(stored("loop-1")) << "not inside the feed's callback";
    ASSERT_TRUE(runUntil([&] { return stored("loop-1") != nullptr; }, kPatienceSeconds, 0.0));

    // An event still on its way when the session goes finds nobody.
    auto late = session().eventSource().onMessageCallback();
    late(std::nullopt, std::string("message"),
         "<message type='chat' from='" + feedJid(kPeer) + "/peer' to='" + feedJid(kMe) + "' id='loop-2'><body>" +
             withQuotEntities(textBody("too late")) + "</body></message>");
    // The event has been handed over but the loop has not run since, so the session is gone before
    // its turn comes. The queued work has to cope with that.
    ZPXMPP::resetForTesting();
    settle(0.1, 0.0);
    EXPECT_FALSE(stored("loop-2"));
    // An event without data has nothing to dispatch.
    session().eventSource().onMessageCallback()(std::nullopt, std::string("message"), std::nullopt);
    settle(0.1, 0.0);
    // This also gives weight to the check on "loop-2": the new session does find rows in the
    // user's file, so the late event is missing because it was dropped and not because the lookup
    // failed.
    EXPECT_TRUE(stored("loop-1"));
}

TEST_F(SessionFeedTest, AReplyThatIsNoEventStreamDispatchesNothing) {
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    const std::string message = messageDict("n-1", textBody("hidden in a reply")).dump();
    struct Case {
        const char* what;
        TestReply reply;
    };
    // The message inside is a valid one that would be stored if it were dispatched, and the blank
    // lines are where an event stream ends an event. This reply has status 404, while the JSON one
    // has 200, which shows that a good status alone is not enough.
    TestReply html = TestReply::text("<html>\n\n<body>" + message + "</body>\n\n</html>\n\n", 404);
    html.contentType = "text/html";
    TestReply json = TestReply::json(message + "\n\n" + message + "\n\n", 200);
    const Case cases[] = {{"an HTML error page", html}, {"a JSON reply", json}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second round would find the first round's "ended" line and stop waiting
        // before its own reply had arrived.
        platform::clearCapturedLog();
        http.reply("GET", kFeedPath, c.reply);
        openFeedAtTestServer();
        ASSERT_TRUE(runUntil([&] { return logHas("event feed: ended: statusCode:"); }, kPatienceSeconds, 0.0));
        // Events are dispatched from the main loop, later than the feed's callback, so a wrongly
        // accepted one needs some turns to show up.
        settle(0.1, 0.0);
    }
    EXPECT_FALSE(stored("n-1"));
    EXPECT_EQ(newMessages.count, 0);
}

// ---- through the dictionary dispatch ------------------------------------------

TEST_F(SessionFeedTest, JsonEventsOnTheFeedAreStoredAndTheirBodiesNeverLogged) {
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    const std::string body = textBody("hush-feed-text");
    // dump() without an indent writes a single line, so each message fits in one "data:" field and
    // the blank line after it ends the event.
    http.reply("GET", kFeedPath,
               heldEventStream({"data: ok\n\n", "data: fail\n\n",
                            "id: 1\ndata: " + messageDict("j-1", body).dump() + "\n\n",
                            "id: 2\ndata: " + messageDict("j-2", withQuotEntities(body)).dump() + "\n\n"}));
    openFeedAtTestServer();
    ASSERT_TRUE(runUntil([&] { return stored("j-1") && stored("j-2"); }, kPatienceSeconds, 0.0)) << platform::capturedLog();

    const auto request = http.requestsTo(kFeedPath).at(0);
    EXPECT_EQ(request.queryValue("token"), kToken);
    EXPECT_EQ(request.header("Authorization"), "Bearer plain-skel-label");

    // "&quot;" in the body reads as the same record as the plain JSON.
    auto plain = stored("j-1");
    auto quoted = stored("j-2");
    EXPECT_EQ(plain->content, "hush-feed-text");
    nlohmann::json a = plain->toDictionary();
    nlohmann::json b = quoted->toDictionary();
    // The id is the one field meant to differ between the two rows, so it is removed before the
    // records are compared as a whole.
    a.erase("messageId");
    b.erase("messageId");
    EXPECT_EQ(a, b);
    EXPECT_EQ(newMessages.count, 2);

    const std::string log = platform::capturedLog();
    EXPECT_EQ(log.find("hush-feed-text"), std::string::npos) << log;
    EXPECT_EQ(log.find(kToken), std::string::npos) << log;
}

TEST_F(SessionFeedTest, ASyncReplyDispatchesEachMessageAndAFailureNothing) {
    NotificationRecorder newMessages(QV_ZPMessageObject::kNewMsgNotification);
    // Only elements that are texts holding a JSON object count. Between the two good ones stand a
    // text that is no JSON, a number and a bare object; "s-2" comes last so that its arrival shows
    // the bad elements did not end the walk through the list.
    const nlohmann::json reply = {
        {"resultCode", 1},
        {"data", nlohmann::json::array({messageDict("s-1", textBody("synced one")).dump(), "no JSON at all", 42,
                                        messageDict("s-3", textBody("as an object")),
                                        messageDict("s-2", withQuotEntities(textBody("synced two", 1700000001)))
                                            .dump()})},
    };
    http.reply("POST", "/messages/sync", TestReply::json(reply.dump()));
    server().call("messages/sync", {}, session().apiResultReceiver());
    ASSERT_TRUE(runUntil([&] { return stored("s-1") && stored("s-2"); }, kPatienceSeconds, 0.0)) << platform::capturedLog();
    EXPECT_EQ(stored("s-1")->content, "synced one");
    EXPECT_EQ(stored("s-2")->content, "synced two");
    EXPECT_FALSE(stored("s-3")) << "the elements are texts of JSON";
    EXPECT_EQ(newMessages.count, 2);
    // "no JSON at all" is 14 bytes long; the log line gives the length of the element and not its
    // text.
    EXPECT_TRUE(logHas("messages/sync: an element of 14 bytes is no JSON object; dropped"));

    // A failure, and a success without a list, change nothing and show
    // nothing.
    for (const char* other : {R"({"resultCode":0,"resultMsg":"sync refused"})",
                              R"({"resultCode":1,"data":{"list":[]}})"}) {
        SCOPED_TRACE(other);
        // The wait below is for exactly one request. The request from the earlier call would
        // satisfy it at once if it were still counted.
        http.clearRequests();
        http.reply("POST", "/messages/sync", TestReply::json(other));
        server().call("messages/sync", {}, session().apiResultReceiver());
        ASSERT_TRUE(runUntil([&] { return http.requestsTo("/messages/sync").size() == 1; }, kPatienceSeconds, 0.0));
        // The request reaching the server does not mean the session has handled the reply, and no
        // visible result is expected that could be waited for.
        settle(0.2, 0.0);
    }
    // Still the two from the first reply; the recorder has been counting since the start of the
    // test.
    EXPECT_EQ(newMessages.count, 2);
    EXPECT_TRUE(shell.toasts.empty());
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(SessionFeedTest, ARecallThroughTheFeedLeavesANoticeRowWithTheSameId) {
    NotificationRecorder recalls(zpsession::kWithdrawNotification);
    session().onEventSourceMessage(messageDict("t-1", textBody("to be recalled")).dump());
    ASSERT_TRUE(stored("t-1"));
    ASSERT_EQ(stored("t-1")->typeValue(), QV_ZPMessageObject::kTypeText);

    // A recall is a message of its own, "r-1" in the envelope, and names its target in the
    // content, here "t-1".
    const std::string recall = nlohmann::json{{"type", QV_ZPMessageObject::kTypeRecall},
                                              {"fromUserId", kPeer},
                                              {"toUserId", kMe},
                                              {"content", "t-1"},
                                              {"timeSend", 1700000100}}
                                   .dump();
    session().onEventSourceMessage(messageDict("r-1", recall).dump());
    // Read again after the recall, under the id of the recalled text: the row keeps its place and
    // id while its type and content change.
    auto row = stored("t-1");
    ASSERT_TRUE(row) << "replaced, not deleted";
    EXPECT_EQ(row->typeValue(), QV_ZPMessageObject::kTypeTip);
    EXPECT_NE(row->content, "to be recalled");
    EXPECT_EQ(recalls.count, 1);
}
