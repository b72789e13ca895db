// The stack's conference service over real HTTP on loopback, with the real
// Prosody of the local stack carrying the invitations to the archive feed:
// who is admitted to which room, the events stream with the others' joins,
// pictures and audio byte for byte, leaving, a gone participant and the
// end command. The server's clock is the test's, so the waits for an
// invitation and for a gone participant pass when the test says so.

#include "Base64.h"
#include "Conference.h"
#include "ConferenceMedia.h"
#include "DevServerProsodySupport.h"
#include "LocalStack.h"
#include "Md5.h"
#include "RunLoop.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <tuple>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using User = LocalStack::SignedInUser;

// Status stays 0 and body null when no HTTP answer came at all, so a failed connection cannot pass
// for any status the tests expect.
struct Reply {
    int status = 0;
    nlohmann::json body;
};

// One participant's events stream, read on a thread of its own.
class EventReader {
public:
    // The name stays empty and the data null when a block has no such line.
    struct Event {
        std::string name;
        nlohmann::json data;
    };

    // The thread starts in the body, not in the initializer list, because its function uses
    // members declared after thread_, which must be constructed first. Participant and key are
    // captured by value, since the constructor's references may be gone while the thread runs.
    EventReader(int port, const std::string& participant, const std::string& key) : client_("127.0.0.1", port) {
        // Bounds each wait for more bytes, in real time, so a stream may stay quiet for up to a
        // minute.
        client_.set_read_timeout(60);
        thread_ = std::thread([this, participant, key] {
            // Blocks this thread until the server ends the stream, the connection breaks, or the
            // receiver returns false.
            const auto result = client_.Get(("/conference/events?participant=" + participant + "&key=" + key).c_str(),
                                            [this](const char* data, std::size_t length) {
                                                take(std::string_view(data, length));
                                                return !stopping_;
                                            });
            // A stream cut off by the destructor has no complete result, so the status counts only
            // when the reader was not told to stop.
            if (!stopping_) {
                EXPECT_TRUE(result && result->status == 200) << "the events stream was refused";
            }
            // The flag changes under the mutex, so a waiter cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
    }
    ~EventReader() {
        // The order matters: the flag first, so that the aborted request is not reported as
        // refused, then stop() to free a thread blocked in a read, then the join, before the
        // members the thread uses are destroyed.
        stopping_ = true;
        client_.stop();
        thread_.join();
    }

    // Waits until `done` holds for the events read so far (or the stream ended).
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& done) {
        // The predicate runs with the mutex held, so it must not call events() or another method
        // of this reader that locks it. The result is false when the time runs out with the
        // predicate still false.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds),
                                 [&] { return done(events_); });
    }
    // The first event of that name (waiting for it), or null data.
    nlohmann::json first(const std::string& name) {
        // The search covers everything read since the stream opened, so an event that came before
        // the call is found at once, and a second event of the same name is never returned. On
        // null data value() throws, which fails the test, while size() gives 0.
        nlohmann::json found;
        waitFor([&](const std::vector<Event>& events) {
            for (const auto& e : events)
                if (e.name == name) {
                    found = e.data;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Returns a copy, so that the caller can go through it while the reading thread appends.
    std::vector<Event> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    bool waitForEnd() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return ended_; });
    }
    // Waits for a heartbeat comment.
    bool waitForHeartbeat() {
        // The counter is never reset, so a heartbeat from before the call satisfies the wait too.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds),
                                 [&] { return heartbeats_ > 0; });
    }

private:
    // Runs on the reading thread for each chunk. Chunks may split an event anywhere, so the rest
    // waits in pending_ until its blank line comes: "event: left\nda" followed by "ta: {}\n\n"
    // gives one event, not two.
    void take(std::string_view bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ += bytes;
        for (std::size_t end; (end = pending_.find("\n\n")) != std::string::npos;) {
            const std::string block = pending_.substr(0, end);
            pending_.erase(0, end + 2);
            // A lone colon is a comment in the event stream format. It is counted but not stored,
            // so the last entry of events() is still a real event.
            if (block == ":") {
                ++heartbeats_;
                continue;
            }
            Event event;
            for (std::size_t start = 0; start < block.size();) {
                // The block's last line has no newline, as the separator was cut off, so find()
                // gives npos and min() turns that into the block's size. For "event: muted\ndata:
                // {}" (21 characters) the lines end at 12 and 21, and start goes 0, 13, 22, which
                // ends the loop.
                const std::size_t lineEnd = std::min(block.find('\n', start), block.size());
                const std::string line = block.substr(start, lineEnd - start);
                if (line.rfind("event: ", 0) == 0) event.name = line.substr(7);
                // Parsing without exceptions turns bad JSON into a discarded value. An exception
                // leaving this thread's function would end the whole test program.
                if (line.rfind("data: ", 0) == 0) event.data = nlohmann::json::parse(line.substr(6), nullptr, false);
                start = lineEnd + 1;
            }
            events_.push_back(std::move(event));
        }
        // Wakes the waiters once per chunk, after all its blocks are stored; they test their
        // conditions again themselves.
        changed_.notify_all();
    }

    httplib::Client client_;
    std::thread thread_;
    // Atomic because the destructor sets it while the reading thread checks it without the mutex.
    std::atomic<bool> stopping_{false};
    // Guards pending_, events_, heartbeats_ and ended_, which the reading thread writes and the
    // test's thread waits on.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    std::vector<Event> events_;
    int heartbeats_ = 0;
    bool ended_ = false;
};

// Built from the range, not from a C string, so that zero bytes in pictures and audio survive into
// the comparison.
std::string bytesOf(const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }


// Each test gets a stack of its own with three signed-in users. The server's time stands still
// until the test moves `clock`, while the main run loop keeps to real time. A join that the server
// holds back must therefore run on another thread, so that the test's thread can send the
// invitation or move the clock.
class DevServerConferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
        LocalStack::Options options;
        options.apiKey = "conference-test-key";
        options.conference = true;
        options.xmppLogLevel = "info";
        // Reads the member at each call, so a later change of `clock` reaches the server at once.
        options.clock = [this] { return clock.load(); };
        stack = std::make_unique<LocalStack>(options);
        ann = stack->signedInUser("13900000301", "Ann");
        bob = stack->signedInUser("13900000302", "Bob");
        carol = stack->signedInUser("13900000303", "Carol");
    }
    void TearDown() override {
        // The streams end with the service.
        xmpp.reset();
        // Closes the streams from the server's side, so the readers' threads are already finishing
        // when clear() joins them.
        stack.reset();
        readers.clear();
    }

    // Makes a new client per call, so a join held back on one thread does not block requests from
    // another. The port is asked for each time, and the long timeout leaves room for a join that
    // waits.
    httplib::Client conference() const {
        httplib::Client c("127.0.0.1", stack->api().conferencePort());
        c.set_read_timeout(60);
        return c;
    }
    // An empty body, as a 204 has, gives null JSON, and a body that is not JSON gives a discarded
    // value; neither throws here.
    static Reply replyOf(const httplib::Result& r) {
        if (!r) return {};
        return {r->status, r->body.empty() ? nlohmann::json() : nlohmann::json::parse(r->body, nullptr, false)};
    }

    // An empty token stands for the user's own; the tests pass another to see it refused. Blocks
    // until the server has decided.
    Reply join(const User& who, const std::string& room, const std::string& token = {}) const {
        return replyOf(conference().Post("/conference/join",
                                         httplib::Params{{"userId", std::to_string(who.userId)},
                                                         {"token", token.empty() ? who.token : token},
                                                         {"room", room},
                                                         {"displayName", "name of " + std::to_string(who.userId)},
                                                         {"email", ""},
                                                         {"avatar", "http://127.0.0.1/avatar.jpg"},
                                                         {"audioMuted", "0"},
                                                         {"videoMuted", "0"}}));
    }
    // A join that has to wait for its invitation, refused once the server's
    // clock passed the wait.
    Reply joinRefusedAfterTheWait(const User& who, const std::string& room) {
        // The clock may move only after the server counts this join as waiting. It stands still
        // otherwise, so a join arriving after the move would have nothing to end its wait.
        auto pending = std::async(std::launch::async, [&] { return join(who, room); });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return stack->api().conferenceJoinsWaiting() == 1; },
                                                       kPatienceSeconds));
        // One second more than the wait, to be past the limit and not at it. The clock stays
        // there, so whatever the test does next happens at the later time.
        clock = clock.load() + devserver::ConferenceService::kInvitationWaitSeconds + 1;
        return pending.get();
    }

    // The reference stays valid when more readers are added, because the vector holds pointers.
    // The reply must come from a successful join: value() throws when its body is null.
    EventReader& events(const Reply& joined) {
        readers.push_back(std::make_unique<EventReader>(stack->api().conferencePort(),
                                                        joined.body.value("participant", std::string()),
                                                        joined.body.value("key", std::string())));
        return *readers.back();
    }

    // With a kind, the body goes out raw and the participant, key and kind go in the query.
    // Without one, a form is posted and the body is ignored. The result is 0 when no answer came.
    int post(const Reply& joined, const std::string& path, const std::string& body = {},
             const std::string& kind = {}) const {
        const std::string participant = joined.body.value("participant", std::string());
        const std::string key = joined.body.value("key", std::string());
        if (!kind.empty())
            return replyOf(conference().Post(("/" + path + "?participant=" + participant + "&key=" + key +
                                              "&kind=" + kind)
                                                 .c_str(),
                                             body, "application/octet-stream"))
                .status;
        httplib::Params form{{"participant", participant}, {"key", key}};
        // The one mute state the tests send: microphone on, camera off.
        if (path == "conference/mute") form.insert({{"audioMuted", "0"}, {"videoMuted", "1"}});
        return replyOf(conference().Post(("/" + path).c_str(), form)).status;
    }

    // A chat message from `from` to `to` through the stack's XMPP server,
    // once the archive feed brought it to the API server.
    void sendChat(const User& from, const User& to, nlohmann::json body) {
        // The connection is kept while the same user sends and replaced when another one does.
        if (!xmpp || xmppUser != from.userId) {
            xmpp = std::make_unique<platform::XmppStream>(
                xmppClientConfig(stack->xmpp(), from.userId, from.xmppPassword));
            xmppUser = from.userId;
            bool connected = false;
            xmpp->onConnected = [&] { connected = true; };
            xmpp->connect();
            ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected; }, kPatienceSeconds));
            // The handler refers to a local variable of this block, so it must be gone before the
            // block ends; a later reconnect would otherwise write to a dead variable.
            xmpp->onConnected = nullptr;
        }
        // A new id for each message, so the wait below cannot be satisfied by an earlier one.
        const std::string id = "conference-" + std::to_string(++sent);
        body["messageId"] = id;
        body["fromUserId"] = std::to_string(from.userId);
        body["toUserId"] = std::to_string(to.userId);
        // The server's time and not the real one, since a test may have moved the two apart by
        // minutes.
        body["timeSend"] = clock.load();
        const std::string jid = std::to_string(to.userId) + "@" + stack->xmpp().domain();
        auto stanza = platform::XmlElement::message("chat", jid, id);
        stanza.setBody(body.dump());
        ASSERT_TRUE(xmpp->send(stanza));
        // Once this returns the invitation is archived, so a join that follows can rely on it. A
        // failed ASSERT in this function leaves only sendChat, not the test that called it.
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return stack->archived(id); }, kPatienceSeconds));
    }

    // Starts at the real time in whole seconds. Declared before `stack`, so it is destroyed after
    // it; the stack's clock function reads it.
    std::atomic<double> clock{std::floor(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count())};
    std::unique_ptr<LocalStack> stack;
    User ann, bob, carol;
    std::unique_ptr<platform::XmppStream> xmpp;
    // The user `xmpp` is connected as, 0 before the first message.
    int64_t xmppUser = 0;
    int sent = 0;
    std::vector<std::unique_ptr<EventReader>> readers;
};

TEST_F(DevServerConferenceTest, AnnAndBobMeetInAnnsRoomAndSeeAndHearEachOther) {
    // A room named by a user's id is that user's own: Ann is let in without an invitation, and Bob
    // has to wait for one.
    const std::string room = std::to_string(ann.userId);
    const auto annJoined = join(ann, room);
    ASSERT_EQ(annJoined.status, 200) << annJoined.body.dump();
    EXPECT_EQ(annJoined.body.value("key", std::string()).size(), 32u);
    // The list names the others in the room, not the one who joins, so the first to come gets an
    // empty array.
    EXPECT_EQ(annJoined.body["participants"], nlohmann::json::array());
    auto& annEvents = events(annJoined);
    EXPECT_EQ(annEvents.first("joined").value("participants", nlohmann::json()), nlohmann::json::array());

    // Bob's join comes before Ann's call invitation reached the archive: it
    // waits for it.
    auto bobJoining = std::async(std::launch::async, [&] { return join(bob, room); });
    // Makes sure that Bob's join is already being held when the invitation goes out; without this
    // the test might take the path where the invitation comes first.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return stack->api().conferenceJoinsWaiting() == 1; },
                                                   kPatienceSeconds));
    // This invitation carries the service's address but no room. Bob's admission to Ann's room
    // therefore rests on who sent it.
    sendChat(ann, bob, {{"type", 100}, {"fileName", stack->conferenceUrl()}, {"content", ""}});
    const auto bobJoined = bobJoining.get();
    ASSERT_EQ(bobJoined.status, 200) << bobJoined.body.dump();
    ASSERT_EQ(bobJoined.body["participants"].size(), 1u);
    EXPECT_EQ(bobJoined.body["participants"][0],
              (nlohmann::json{{"participant", annJoined.body["participant"]},
                              {"userId", std::to_string(ann.userId)},
                              {"displayName", "name of " + std::to_string(ann.userId)},
                              {"avatar", "http://127.0.0.1/avatar.jpg"},
                              {"audioMuted", 0},
                              {"videoMuted", 0}}));
    EXPECT_EQ(annEvents.first("participantJoined").value("participant", std::string()),
              bobJoined.body.value("participant", std::string()));
    auto& bobEvents = events(bobJoined);
    ASSERT_EQ(bobEvents.first("joined")["participants"].size(), 1u);

    // Each one's pictures and audio reach the other byte for byte, never
    // the sender.
    const std::string annId = annJoined.body.value("participant", std::string());
    const std::string bobId = bobJoined.body.value("participant", std::string());
    // Each sender gets a number of its own, 1 for Ann and 2 for Bob, so that content delivered to
    // the wrong side would not compare equal.
    for (const auto& [from, kind, bytes] : {std::tuple{&annJoined, "picture", conferencePictureBytes(1)},
                                            std::tuple{&annJoined, "audio", conferenceAudioBytes(1)},
                                            std::tuple{&bobJoined, "picture", conferencePictureBytes(2)},
                                            std::tuple{&bobJoined, "audio", conferenceAudioBytes(2)}}) {
        EXPECT_EQ(post(*from, "conference/media", bytes, kind), 204);
    }
    // Who sent it and what, decoded.
    const auto mediaOf = [](EventReader& reader, const std::string& kind) {
        const auto data = reader.first(kind);
        const std::string encoded = data.value(kind == "picture" ? "jpeg" : "pcm", std::string());
        return std::pair{data.value("participant", std::string()), bytesOf(platform::base64Decode(encoded))};
    };
    EXPECT_EQ(mediaOf(bobEvents, "picture"), std::pair(annId, conferencePictureBytes(1)));
    EXPECT_EQ(mediaOf(bobEvents, "audio"), std::pair(annId, conferenceAudioBytes(1)));
    EXPECT_EQ(mediaOf(annEvents, "picture"), std::pair(bobId, conferencePictureBytes(2)));
    EXPECT_EQ(mediaOf(annEvents, "audio"), std::pair(bobId, conferenceAudioBytes(2)));
    EXPECT_EQ(bobEvents.first("audio").value("rate", 0), 16000);
    EXPECT_EQ(bobEvents.first("audio").value("channels", 0), 1);
    // Ann posted her media before Bob posted his, and both of his events have arrived by now, so
    // an echo of hers relayed in order would be in this list.
    for (const auto& e : annEvents.events()) {
        if (e.name == "picture" || e.name == "audio") {
            EXPECT_EQ(e.data.value("participant", std::string()), bobId);
        }
    }

    // What is no JPEG or PCM, or comes with a wrong key, is not relayed.
    EXPECT_EQ(post(annJoined, "conference/media", "GIF89a", "picture"), 400);
    EXPECT_EQ(post(annJoined, "conference/media", "odd", "audio"), 400);
    // Same participant and a valid picture, so the key alone is what gets it refused. The answer
    // is 404, as for a participant who has left.
    Reply wrongKey = annJoined;
    wrongKey.body["key"] = std::string(32, '0');
    EXPECT_EQ(post(wrongKey, "conference/media", conferencePictureBytes(3), "picture"), 404);

    // Bob turns his camera off, then hangs up.
    EXPECT_EQ(post(bobJoined, "conference/mute"), 204);
    // The default of -1 keeps a missing field apart from a real 0.
    const auto muted = annEvents.first("muted");
    EXPECT_EQ(muted.value("videoMuted", -1), 1);
    EXPECT_EQ(muted.value("audioMuted", -1), 0);
    EXPECT_EQ(post(bobJoined, "conference/leave"), 204);
    EXPECT_EQ(bobEvents.first("terminated").value("reason", std::string()), "left");
    // The last event is looked at only after the stream has ended, when nothing more can follow
    // it.
    EXPECT_TRUE(bobEvents.waitForEnd());
    EXPECT_EQ(bobEvents.events().back().name, "terminated");
    EXPECT_EQ(annEvents.first("participantLeft").value("participant", std::string()),
              bobJoined.body.value("participant", std::string()));
}

TEST_F(DevServerConferenceTest, StrangersWrongTokensAndInvitationsFromStrangersAreRefused) {
    const std::string room = std::to_string(ann.userId);
    EXPECT_EQ(joinRefusedAfterTheWait(carol, room).status, 403)
        << "a stranger waits for an invitation that does not come";
    // Bad tokens are refused at once, before any wait for an invitation. The clock does not move
    // here, so a join held back would run into the client's timeout and give status 0.
    EXPECT_EQ(join(ann, room, "0123456789abcdef0123456789abcdef").status, 401);
    EXPECT_EQ(join(ann, room, carol.token).status, 401) << "another user's token";

    // Carol, not admitted to Ann's room, invites Bob into it: that counts
    // for nothing. Ann's own meeting invitation does.
    sendChat(carol, bob, {{"type", 115}, {"objectId", room}, {"fileName", "0"}});
    EXPECT_EQ(joinRefusedAfterTheWait(bob, room).status, 403);
    sendChat(ann, bob, {{"type", 120}, {"objectId", room}, {"fileName", "0"}});
    // The invitation is already archived, so this join needs neither a second thread nor a move of
    // the clock.
    EXPECT_EQ(join(bob, room).status, 200);
    // Bob, admitted now, may invite Carol; minutes later that has run out.
    sendChat(bob, carol, {{"type", 115}, {"objectId", room}, {"fileName", "0"}});
    EXPECT_EQ(join(carol, room).status, 200);
    // One second past the invitation's life. Carol was let in just before and is refused now, so
    // an earlier admission gives no lasting right to come back.
    clock = clock.load() + devserver::ConferenceService::kInvitationMinutes * 60 + 1;
    EXPECT_EQ(joinRefusedAfterTheWait(carol, room).status, 403);
}

TEST_F(DevServerConferenceTest, AGroupsRoomAdmitsItsMembersAndAMeetingLinkAnySignedInUser) {
    // Ann's group with Bob, as the app makes it.
    const std::string time = std::to_string(static_cast<int64_t>(clock.load()));
    httplib::Client api("127.0.0.1", stack->api().port());
    const auto made = replyOf(api.Post(
        "/room/add",
        httplib::Params{{"jid", "c0ffee00c0ffee00c0ffee00c0ffee00"},
                        {"name", "Team"},
                        {"text", nlohmann::json::array({bob.userId}).dump()},
                        {"access_token", ann.token},
                        {"time", time},
                        {"secret", platform::md5Hex("conference-test-key" + time + std::to_string(ann.userId) +
                                                    ann.token)}}));
    ASSERT_EQ(made.body.value("resultCode", 0), 1) << made.body.dump();

    const std::string group = "c0ffee00c0ffee00c0ffee00c0ffee00";
    struct Case {
        std::string room;
        const User* who;
        int status;
    };
    // The third case names the group by its full chat address and reaches the same members. The
    // last two use a name that is neither a user's id nor a group, which lets in Carol although
    // nobody invited her.
    for (const auto& c : {Case{group, &ann, 200}, Case{group, &bob, 200},
                          Case{group + "@muc." + stack->xmpp().domain(), &bob, 200}, Case{group, &carol, 403},
                          Case{"standup-7f3a", &carol, 200}, Case{"standup-7f3a", &bob, 200}}) {
        EXPECT_EQ(join(*c.who, c.room).status, c.status) << c.room << " " << c.who->userId;
    }
    // Carol's 403 for the group came without a wait, unlike the refusal for a user's own room.
    EXPECT_EQ(stack->api().conferenceJoinsWaiting(), 0);
    // The form may come multipart too.
    httplib::MultipartFormDataItems form;
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"userId", std::to_string(carol.userId)}, {"token", carol.token}, {"room", "standup-7f3a"},
             {"displayName", "Carol"}, {"email", ""}, {"avatar", ""}, {"audioMuted", "1"}, {"videoMuted", "0"}})
        form.push_back({name, value, "", ""});
    const auto multipart = replyOf(conference().Post("/conference/join", form));
    ASSERT_EQ(multipart.status, 200) << multipart.body.dump();
    // The two others are Bob and Carol's own earlier join from the table above: each join is a
    // participant of its own, even for the same user. Neither has timed out, as the clock has not
    // moved.
    EXPECT_EQ(multipart.body["participants"].size(), 2u);
    EXPECT_EQ(post(multipart, "conference/leave"), 204);

    // The configuration names the service for the conference component and
    // turns calls on.
    const auto config = replyOf(api.Get("/config"));
    EXPECT_EQ(config.body["data"].value("jitsiServer", std::string()), stack->conferenceUrl());
    EXPECT_EQ(config.body["data"].value("isAudioStatus", -1), 1);
    EXPECT_EQ(stack->conferenceUrl(), "http://127.0.0.1:" + std::to_string(stack->api().conferencePort()) + "/");

    // A stopped service ends the streams; it comes back at the same address
    // without the conferences it had.
    const auto joined = join(carol, "standup-7f3a");
    auto& carolEvents = events(joined);
    // Again Bob and Carol's first join; the multipart one has left. Waiting for this event also
    // shows that the stream is open before the restart.
    ASSERT_EQ(carolEvents.first("joined")["participants"].size(), 2u);
    const std::string before = stack->conferenceUrl();
    stack->restart();
    EXPECT_TRUE(carolEvents.waitForEnd());
    EXPECT_EQ(stack->conferenceUrl(), before);
    // The restarted service does not know the old participant, even with its right key.
    EXPECT_EQ(post(joined, "conference/leave"), 404);
    EXPECT_EQ(join(carol, "standup-7f3a").body["participants"], nlohmann::json::array());
}

TEST_F(DevServerConferenceTest, TheEndCommandTerminatesEveryoneAndAGoneParticipantLeaves) {
    const std::string link = "all-hands";
    const auto annJoined = join(ann, link);
    const auto bobJoined = join(bob, link);
    const auto carolJoined = join(carol, link);
    auto& annEvents = events(annJoined);
    auto& bobEvents = events(bobJoined);
    // Waiting for both streams to open before moving the clock keeps Ann and Bob from being taken
    // for gone along with Carol. Each sees two others, so Carol counts although she has no stream.
    ASSERT_EQ(annEvents.first("joined")["participants"].size(), 2u);
    ASSERT_EQ(bobEvents.first("joined")["participants"].size(), 2u);

    // Carol never opens her stream: once the server's clock passed the
    // time-out she is gone for the others. A quiet stream then gets a
    // heartbeat.
    clock = clock.load() + devserver::ConferenceService::kGoneSeconds;
    EXPECT_EQ(annEvents.first("participantLeft").value("participant", std::string()),
              carolJoined.body.value("participant", std::string()));
    clock = clock.load() + devserver::ConferenceService::kHeartbeatSeconds;
    EXPECT_TRUE(annEvents.waitForHeartbeat());
    EXPECT_EQ(post(carolJoined, "conference/leave"), 404);

    // Ann's second stream (another connection of hers) takes over: the
    // first ends without a word.
    auto& annAgain = events(annJoined);
    // One other is left, Bob, since Carol has timed out. The takeover uses Ann's first participant
    // and key, so she does not appear as a second participant.
    ASSERT_EQ(annAgain.first("joined")["participants"].size(), 1u);
    EXPECT_TRUE(annEvents.waitForEnd());
    EXPECT_NE(annEvents.events().back().name, "terminated");

    // Only the stack, with its secret, ends a conference.
    httplib::Client c = conference();
    EXPECT_EQ(replyOf(c.Post("/internal/conference/end", httplib::Headers{{"X-Zin-Feed-Secret", "wrong"}},
                             httplib::Params{{"room", link}}))
                  .status,
              403);
    // The secret is read from the stack's data folder, as the test has no fixed value for it;
    // getline drops a line end.
    std::string secret;
    {
        std::ifstream file(stack->dataFolder() + "/archive-feed.secret");
        std::getline(file, secret);
    }
    const auto ended = replyOf(c.Post("/internal/conference/end", httplib::Headers{{"X-Zin-Feed-Secret", secret}},
                                      httplib::Params{{"room", link}}));
    EXPECT_EQ(ended.status, 200);
    // Counts participants, not streams: Ann once, despite her two connections, and Bob.
    EXPECT_EQ(ended.body.value("ended", 0), 2);
    // Ann's first reader is left out, because its stream already ended at the takeover without
    // this event.
    for (auto* reader : {&annAgain, &bobEvents}) {
        EXPECT_EQ(reader->first("terminated").value("reason", std::string()), "ended");
        EXPECT_TRUE(reader->waitForEnd());
        EXPECT_EQ(reader->events().back().name, "terminated");
    }
    // Valid audio with a key that worked before is now refused, since the participant ended with
    // the conference.
    EXPECT_EQ(post(annJoined, "conference/media", conferenceAudioBytes(1), "audio"), 404);
    // DevServer::endConference does the same for a room with nobody left.
    EXPECT_EQ(stack->api().endConference(link), 0);
}

} // namespace
