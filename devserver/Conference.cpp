/*
 * Runs an HTTP server of its own for conference rooms: a client joins with its login token, gets a
 * participant id and key, opens an event stream, and posts audio, pictures and mute changes that
 * are relayed to the others in its room. Events are queued as ready-made text on the receivers'
 * streams and written by the worker that serves each stream. Participants, rooms, invitations and
 * queues are guarded by mutex_, and changed_ wakes joins, the sweeper and a stop. Chat messages
 * feed the invitations that let a user into someone else's room. A sweeper thread drops
 * participants left without a stream.
 */
#include "Conference.h"

#include "Base64.h"
#include "Database.h"
#include "ListenAlone.h"
#include "Log.h"
#include "Model.h"
#include "Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <vector>

namespace devserver {

// (Named: the unity build puts these next to other files' helpers.)
namespace conf {
namespace {

// Streams and joins look at the clock this often while they wait.
constexpr auto kPollPeriod = std::chrono::milliseconds(200);
// How long a stop waits for the open streams to write their end.
constexpr auto kStreamsEndPatience = std::chrono::seconds(3);
// Every open stream holds a worker; so does a join waiting for its invitation.
constexpr std::size_t kWorkers = 32;
constexpr std::size_t kKeepAliveRequests = 1000;
constexpr std::size_t kMaxRoomLength = 256;
constexpr std::size_t kMaxNameLength = 256;
// Bounds the avatar field, which serveJoin takes as text and hands on to the room.
constexpr std::size_t kMaxAddressLength = 2048;

// Compact output on one line, which an event's single data line relies on: a newline inside a
// string comes out escaped. Names arrive from clients as raw bytes, so invalid UTF-8 is replaced;
// the default handler would throw instead.
std::string dumped(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(dumped(body), "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& reason) {
    replyJson(res, status, {{"error", reason}});
}

// Builds one server-sent event; the empty line at the end is what makes the reader dispatch it.
// The text is shared and constant, so one copy can wait in the queues of a whole room.
std::shared_ptr<const std::string> eventText(const char* name, const nlohmann::json& data) {
    return std::make_shared<const std::string>(std::string("event: ") + name + "\ndata: " + dumped(data) + "\n\n");
}

// A prefix test on the address text: it accepts 127.x.x.x, the IPv6 loopback, and IPv4 loopback as
// a dual-stack socket reports it, such as ::ffff:127.0.0.1.
bool loopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// Rejects control characters only. Bytes from 0x80 up pass, so UTF-8 room names are accepted, and
// so does an empty text, which callers check for themselves.
bool printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A field of the query or of the form, URL-encoded or multipart.
std::string fieldOf(const httplib::Request& req, const char* name) {
    // Parameters win over a multipart part of the same name. A missing field comes back as an
    // empty string, the same as one sent empty.
    if (req.has_param(name)) return req.get_param_value(name);
    return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

// A form flag: 0/1 or false/true; nullopt for anything else.
std::optional<bool> flagOf(const httplib::Request& req, const char* name) {
    const std::string value = fieldOf(req, name);
    // A flag left out counts as false, so a client may omit it; "yes" gives nullopt, which the
    // handlers turn into a 400.
    if (value.empty() || value == "0" || value == "false") return false;
    if (value == "1" || value == "true") return true;
    return std::nullopt;
}

// Reads a positive decimal id, with 0 standing for "not an id". Eighteen digits always fit in
// int64_t, so stoll cannot overflow; a sign, a space or a letter gives 0, as in "12a".
int64_t userIdOf(const std::string& text) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stoll(text);
}

// Accepts the type as a number or as digits in a string, so 100 and "100" are the same type.
// Anything else gives 0, which noteChatMessage ignores.
int64_t messageTypeOf(const nlohmann::json& body) {
    const auto type = body.find("type");
    if (type == body.end()) return 0;
    if (type->is_number_integer()) return type->get<int64_t>();
    if (type->is_string()) return userIdOf(type->get<std::string>());
    return 0;
}

} // namespace
} // namespace conf

// The outgoing queue of one open event response. It is shared between the participant and the
// content provider in serveEvents, so it outlives the participant's removal until the last events
// are written. Its fields are touched only under mutex_.
struct ConferenceService::Stream {
    std::deque<std::shared_ptr<const std::string>> waiting;
    // The total size of the texts in waiting. It has to change together with the queue, because
    // sendToOthers judges by it whether media still fit.
    std::size_t waitingBytes = 0;
    // Write what is waiting, then end (after "terminated").
    bool ending = false;
    // End at once (replaced by a newer stream, or gone).
    bool ended = false;
    // The server's clock at the last write, for the heartbeats.
    double lastWrite = 0;
    // Waited on with mutex_. Whoever queues an event or sets a flag here notifies it; otherwise
    // the worker notices only at its next poll.
    std::condition_variable wake;
};

// One joined client. Each is listed both in participants_ by id and in rooms_ under its room, and
// the two must agree, since members are looked up with at(), which throws for an unknown id.
struct ConferenceService::Participant {
    std::string id;
    // The random secret handed out in the join reply; participantFor demands it with the id on
    // later requests.
    std::string key;
    std::string room;
    int64_t userId = 0;
    std::string displayName;
    std::string email;
    std::string avatar;
    bool audioMuted = false;
    bool videoMuted = false;
    // Null before the first events request, after the stream was detached, and after terminate.
    // While it is null, sendToOthers skips this participant and sweep counts the time from
    // aloneSince.
    std::shared_ptr<Stream> stream;
    // The server's clock when it joined or its last stream ended.
    double aloneSince = 0;

    // What the others in the room may see. The key stays out because its holder can act as this
    // participant; the e-mail address is not passed on either.
    nlohmann::json info() const {
        return {{"participant", id},         {"userId", std::to_string(userId)},
                {"displayName", displayName}, {"avatar", avatar},
                {"audioMuted", audioMuted ? 1 : 0}, {"videoMuted", videoMuted ? 1 : 0}};
    }
};

ConferenceService::ConferenceService(Service& service) : service_(service) {}

ConferenceService::~ConferenceService() { stop(); }

// Does nothing when already running. Binding comes before any member is changed, so a failure
// throws with http_ still empty and start can be tried again.
void ConferenceService::start(const std::string& host, int port) {
    if (http_) return;
    auto http = std::make_unique<httplib::Server>();
    http->new_task_queue = [] { return new httplib::ThreadPool(conf::kWorkers); };
    // Leaves 64 KB beyond the largest picture, so a picture slightly too large still reaches
    // serveMedia and gets its specific answer; bodies past this limit are turned away by the
    // library with 413.
    http->set_payload_max_length(kMaxPictureBytes + 64 * 1024);
    http->set_read_timeout(30);
    http->set_write_timeout(30);
    // An idle kept-alive connection occupies a worker, so it is let go after two seconds.
    http->set_keep_alive_timeout(2);
    // Media go in small posts, several a second from each participant, and
    // events out as they come: no waiting for more to send, and one
    // connection for many posts.
    http->set_tcp_nodelay(true);
    http->set_keep_alive_max_count(conf::kKeepAliveRequests);
    const auto at = [](const char* path) { return std::string("/") + path; };
    http->Post(at(kJoinPath), [this](const httplib::Request& q, httplib::Response& r) { serveJoin(q, r); });
    http->Get(at(kEventsPath), [this](const httplib::Request& q, httplib::Response& r) { serveEvents(q, r); });
    http->Post(at(kMediaPath), [this](const httplib::Request& q, httplib::Response& r) { serveMedia(q, r); });
    http->Post(at(kMutePath), [this](const httplib::Request& q, httplib::Response& r) { serveMute(q, r); });
    http->Post(at(kLeavePath), [this](const httplib::Request& q, httplib::Response& r) { serveLeave(q, r); });
    http->Post(at(kEndPath), [this](const httplib::Request& q, httplib::Response& r) { serveEnd(q, r); });
    http->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // The library calls this for error statuses, including those set by the handlers. A
            // body already written by refuse is kept; only bare errors get a text here.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            conf::refuse(res, res.status,
                   res.status == 404   ? "no such address"
                   : res.status == 413 ? "the body is too large"
                                       : "the request could not be read");
            return httplib::Server::HandlerResponse::Handled;
        }));
    const int bound = devserver::bindAlone(*http, host, port);
    if (bound <= 0) throw std::runtime_error("conference: cannot listen on " + host + ":" + std::to_string(port));
    port_ = bound;
    {
        // A previous stop leaves closing_ set, which would make new streams and the sweeper end at
        // once.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = false;
    }
    // The listener thread reads http_, so it has to be in place before that thread starts.
    http_ = std::move(http);
    listenerDone_ = false;
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
    // The library's stop() does nothing before the accept loop runs.
    while (!http_->is_running() && !listenerDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sweeper_ = std::thread([this] { sweep(); });
    ZPLOG_INFO("devserver conference: listening on {}:{}", host, port_);
}

// Ends in a fixed order: flag and wake everybody, let the streams finish, stop the listener, join
// the threads, then drop the state. The threads are joined without mutex_, which the sweeper needs
// to finish.
void ConferenceService::stop() {
    if (!http_) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        closing_ = true;
        for (auto& [id, participant] : participants_)
            if (participant->stream) participant->stream->wake.notify_all();
        changed_.notify_all();
        // Each open stream ends with its closing chunk before the sockets shut,
        // so a reader sees an orderly end rather than a cut connection. A
        // stream whose reader stopped reading is not waited for long.
        const auto openStreams = [this] {
            // A stream counts as open until detach clears the pointer; detach also notifies
            // changed_, so the wait below usually ends before its poll period. Waiting releases
            // mutex_, which the workers need to see closing_ and to detach.
            return std::any_of(participants_.begin(), participants_.end(),
                               [](const auto& entry) { return entry.second->stream != nullptr; });
        };
        const auto deadline = std::chrono::steady_clock::now() + conf::kStreamsEndPatience;
        while (openStreams() && std::chrono::steady_clock::now() < deadline) changed_.wait_for(lock, conf::kPollPeriod);
    }
    http_->stop();
    if (listener_.joinable()) listener_.join();
    if (sweeper_.joinable()) sweeper_.join();
    // Only after the listener is joined, because its thread runs inside this object.
    http_.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    participants_.clear();
    rooms_.clear();
}

// ---- admission ------------------------------------------------------------------

std::pair<ConferenceService::RoomKind, bool> ConferenceService::admissionOf(const std::string& room,
                                                                           int64_t userId) const {
    // Tries the room as a user id first, then as a group, and otherwise treats it as open to
    // everyone. The flag tells whether this user is admitted right away: the owner in a user's
    // room, members in a group.
    auto& db = service_.db();
    if (const int64_t owner = conf::userIdOf(room); owner > 0 && model::userExists(db, owner))
        return {RoomKind::User, owner == userId};
    std::string jid = room;
    const std::string mucHost = "@muc." + service_.options().xmppDomain;
    if (jid.size() > mucHost.size() && jid.compare(jid.size() - mucHost.size(), mucHost.size(), mucHost) == 0)
        jid.resize(jid.size() - mucHost.size());
    auto rs = model::query(db, "SELECT id FROM rooms WHERE jid = ?", jid);
    if (rs.next()) {
        const std::string roomId = rs.stringForColumn(0);
        rs.close();
        auto member = model::query(db, "SELECT 1 FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
        return {RoomKind::Group, member.next()};
    }
    return {RoomKind::Open, true};
}

// Needs mutex_ held by the caller. An invitation exactly kInvitationMinutes old still counts,
// which matches sweep, where only older ones are erased.
bool ConferenceService::invited(const std::string& room, int64_t userId, double now) const {
    const auto found = invitations_.find({room, userId});
    return found != invitations_.end() && now - found->second <= kInvitationMinutes * 60.0;
}

// Turns a one-to-one chat message into an invitation for its recipient. Messages in a group,
// without a recipient or to oneself are passed over.
void ConferenceService::noteChatMessage(const ChatRecord& record, const nlohmann::json& body) {
    if (!record.roomJid.empty() || record.toUserId <= 0 || record.toUserId == record.fromUserId) return;
    const int64_t type = conf::messageTypeOf(body);
    std::string room;
    if (type == 100 || type == 110) {
        // These types invite into the sender's own room, while 115 and 120 name the room in
        // objectId, given as a string or a number: both "42" and 42 lead to room "42".
        room = std::to_string(record.fromUserId);
    } else if (type == 115 || type == 120) {
        const auto objectId = body.find("objectId");
        if (objectId == body.end()) return;
        room = objectId->is_string() ? objectId->get<std::string>() : objectId->dump();
    } else {
        return;
    }
    // Only a user's room takes invitations: a group's admits its members,
    // any other any signed-in user.
    const int64_t owner = conf::userIdOf(room);
    if (owner <= 0 || !model::userExists(service_.db(), owner)) return;
    const double now = service_.now();
    std::lock_guard<std::mutex> lock(mutex_);
    // The owner may invite, and so may a guest whose own invitation still holds. If 7 invited 9
    // into room "7", then 9 may bring in 12; without an invitation, a message from 9 changes
    // nothing.
    if (record.fromUserId != owner && !invited(room, record.fromUserId, now)) {
        ZPLOG_INFO("devserver conference: an invitation into {} from {}, who is not admitted there, is ignored", room,
                   record.fromUserId);
        return;
    }
    // A repeated invitation overwrites the time and so starts the period anew.
    invitations_[{room, record.toUserId}] = now;
    changed_.notify_all();
}

int ConferenceService::joinsWaiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return joinsWaiting_;
}

// ---- the endpoints ---------------------------------------------------------------

void ConferenceService::serveJoin(const httplib::Request& req, httplib::Response& res) {
    // Checks the form, then the token and the admission under the service's mutex, then waits for
    // an invitation if one is needed, and only then creates the participant.
    const int64_t userId = conf::userIdOf(conf::fieldOf(req, "userId"));
    const std::string token = conf::fieldOf(req, "token");
    const std::string room = conf::fieldOf(req, "room");
    const std::string displayName = conf::fieldOf(req, "displayName");
    const std::string email = conf::fieldOf(req, "email");
    const std::string avatar = conf::fieldOf(req, "avatar");
    const auto audioMuted = conf::flagOf(req, "audioMuted");
    const auto videoMuted = conf::flagOf(req, "videoMuted");
    if (userId == 0 || room.empty() || room.size() > conf::kMaxRoomLength || !conf::printable(room) ||
        displayName.size() > conf::kMaxNameLength || email.size() > conf::kMaxNameLength ||
        avatar.size() > conf::kMaxAddressLength || !audioMuted || !videoMuted)
        return conf::refuse(res, 400, "send userId, token, room, displayName, email, avatar, audioMuted, videoMuted");

    std::pair<RoomKind, bool> admission;
    {
        // Held for the token and database checks alone. It is released before mutex_ is taken, so
        // a join waiting for its invitation does not hold up the rest of the service.
        std::lock_guard<std::mutex> lock(service_.mutex);
        const auto [tokenUser, failure] = service_.checkToken(token);
        // A valid token is not enough: it must belong to the userId in the form, or one user could
        // join under another's id.
        if (failure != 0 || tokenUser != userId) {
            const bool expired = failure == code::kTokenExpired;
            if (service_.options().logRequests)
                ZPLOG_INFO("devserver {}: refused, token of {} {}", kJoinPath, userId,
                           expired ? "expired" : "not valid");
            return conf::refuse(res, 401, expired ? "the login has expired" : "the token is not valid");
        }
        try {
            admission = admissionOf(room, userId);
        } catch (const ApiFailure& failure) {
            return conf::refuse(res, 500, failure.message);
        }
    }

    std::unique_lock<std::mutex> lock(mutex_);
    // Only a user's room is worth waiting for. A group's non-member is refused at once, as no
    // invitation would help.
    if (!admission.second && admission.first == RoomKind::User) {
        // The invitation may still be on its way through the feed.
        const double deadline = service_.now() + kInvitationWaitSeconds;
        ++joinsWaiting_;
        // Waiting releases mutex_, so noteChatMessage can store the invitation and wake this loop.
        // The poll period bounds the delay before the deadline is looked at again.
        while (!closing_ && !invited(room, userId, service_.now()) && service_.now() < deadline)
            changed_.wait_for(lock, conf::kPollPeriod);
        --joinsWaiting_;
        // Asked once more after the loop, which may have ended by the deadline or by a stop as
        // well as by an invitation.
        admission.second = invited(room, userId, service_.now());
    }
    if (closing_) return conf::refuse(res, 503, "the server is stopping");
    if (!admission.second) {
        if (service_.options().logRequests)
            ZPLOG_INFO("devserver {}: {} is not admitted to {}", kJoinPath, userId, room);
        return conf::refuse(res, 403, "not admitted to this room");
    }

    auto participant = std::make_shared<Participant>();
    do {
        participant->id = model::randomHex(8);
    } while (participants_.count(participant->id) != 0);
    participant->key = model::randomHex(16);
    participant->room = room;
    participant->userId = userId;
    participant->displayName = displayName;
    participant->email = email;
    participant->avatar = avatar;
    participant->audioMuted = *audioMuted;
    participant->videoMuted = *videoMuted;
    // Starts the grace period: the client has kGoneSeconds to open its event stream before sweep
    // removes it.
    participant->aloneSince = service_.now();
    // Collected before the newcomer is entered, so the list in the reply holds only the others.
    nlohmann::json others = nlohmann::json::array();
    for (const auto& id : rooms_[room]) others.push_back(participants_.at(id)->info());
    participants_[participant->id] = participant;
    rooms_[room].insert(participant->id);
    sendToOthers(*participant, conf::eventText("participantJoined", participant->info()), false);
    if (service_.options().logRequests)
        ZPLOG_INFO("devserver {}: {} joined {} as {}", kJoinPath, userId, room, participant->id);
    conf::replyJson(res, 200,
              {{"participant", participant->id}, {"key", participant->key}, {"room", room}, {"participants", others}});
}

// Finds the participant by id and checks its key. An unknown id and a wrong key get the same 404.
// On null the refusal is already in the response and the caller just returns; mutex_ must be held.
std::shared_ptr<ConferenceService::Participant> ConferenceService::participantFor(const httplib::Request& req,
                                                                                  httplib::Response& res) {
    const auto found = participants_.find(conf::fieldOf(req, "participant"));
    if (found == participants_.end() || !model::sameSecret(conf::fieldOf(req, "key"), found->second->key)) {
        conf::refuse(res, 404, "no such participant");
        return nullptr;
    }
    return found->second;
}

void ConferenceService::serveEvents(const httplib::Request& req, httplib::Response& res) {
    auto stream = std::make_shared<Stream>();
    std::shared_ptr<Participant> participant;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        participant = participantFor(req, res);
        if (!participant) return;
        // One stream per participant: a reconnecting client takes over, and the earlier response
        // ends at its worker's next look.
        if (auto earlier = participant->stream) {
            earlier->ended = true;
            earlier->wake.notify_all();
        }
        // Attached under the same lock that takes the list below, so a change in the room is
        // either in the "joined" event or queued after it, never lost in between.
        participant->stream = stream;
        nlohmann::json others = nlohmann::json::array();
        for (const auto& id : rooms_[participant->room])
            if (id != participant->id) others.push_back(participants_.at(id)->info());
        const auto joined = conf::eventText("joined", {{"participant", participant->id}, {"participants", others}});
        stream->waiting.push_back(joined);
        stream->waitingBytes = joined->size();
        stream->lastWrite = service_.now();
    }
    res.set_header("Cache-Control", "no-store");
    // The provider runs after this handler has returned, and again after each round of writing, so
    // it captures the shared stream by value. The last callback runs when the response is over,
    // however it ended, and detaches the stream.
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream](std::size_t, httplib::DataSink& sink) {
            std::deque<std::shared_ptr<const std::string>> out;
            bool finish = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const auto due = [&] {
                    return !stream->waiting.empty() || stream->ending || stream->ended || closing_ ||
                           service_.now() >= stream->lastWrite + kHeartbeatSeconds;
                };
                // wait_for gives false when a poll period passed with nothing due. The socket is
                // then checked without mutex_, so the room is not held up, and the condition is
                // tested afresh.
                while (!stream->wake.wait_for(lock, conf::kPollPeriod, due)) {
                    // A reader that went away is noticed while nothing happens.
                    lock.unlock();
                    const bool alive = sink.is_writable();
                    lock.lock();
                    if (!alive) return false;
                }
                // A replaced stream or a stopping server drops what is still queued; a terminated
                // one writes its queue first, so the reader gets the "terminated" event before the
                // end.
                if (stream->ended || closing_) {
                    finish = true;
                } else {
                    // Takes the whole queue at once, so the writing happens outside the lock and a
                    // slow reader delays nobody else.
                    out.swap(stream->waiting);
                    stream->waitingBytes = 0;
                    finish = stream->ending;
                    stream->lastWrite = service_.now();
                }
            }
            // Nothing queued and no end means the heartbeat is due. A line starting with a colon
            // is a comment in the event stream format, which readers ignore.
            if (out.empty() && !finish) out.push_back(std::make_shared<const std::string>(":\n\n"));
            for (const auto& text : out)
                if (!sink.is_writable() || !sink.write(text->data(), text->size())) return false;
            if (finish) sink.done();
            return true;
        },
        [this, participant, stream](bool) {
            std::lock_guard<std::mutex> lock(mutex_);
            detach(*participant, stream);
        });
}

// Called with mutex_ held when a response is over. If the participant has a newer stream, or none
// after terminate, only the old stream is marked; otherwise the time without a stream starts
// counting for sweep.
void ConferenceService::detach(Participant& participant, const std::shared_ptr<Stream>& stream) {
    stream->ended = true;
    if (participant.stream != stream) return;
    participant.stream.reset();
    participant.aloneSince = service_.now();
    changed_.notify_all();
}

void ConferenceService::serveMedia(const httplib::Request& req, httplib::Response& res) {
    const std::string kind = conf::fieldOf(req, "kind");
    // The body is the raw picture or sound itself, so kind, participant and key have to come as
    // parameters.
    const std::string& bytes = req.body;
    if (kind == "picture") {
        // Only the two bytes that open a JPEG are checked; the picture is not decoded.
        if (bytes.size() < 3 || bytes.size() > kMaxPictureBytes || static_cast<unsigned char>(bytes[0]) != 0xff ||
            static_cast<unsigned char>(bytes[1]) != 0xd8)
            return conf::refuse(res, 400, "send a JPEG of at most 256 KB");
    } else if (kind == "audio") {
        // Samples take two bytes, so an odd length would cut one in half: 640 bytes are 320
        // samples, 641 are refused.
        if (bytes.empty() || bytes.size() > kMaxAudioBytes || bytes.size() % 2 != 0)
            return conf::refuse(res, 400, "send 16-bit PCM of at most 64 KB");
    } else {
        return conf::refuse(res, 400, "kind is picture or audio");
    }
    // Encoded once for every stream, outside the lock.
    const std::string encoded = platform::base64Encode(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto participant = participantFor(req, res);
    if (!participant) return;
    // The JSON is put together by hand without escaping, which works because the id is random hex,
    // the payload is base64 and kind is one of two fixed words.
    std::string text = "event: " + kind + "\ndata: {\"participant\":\"" + participant->id + "\",";
    if (kind == "picture")
        text += "\"jpeg\":\"" + encoded + "\"}\n\n";
    else
        text += "\"rate\":" + std::to_string(kAudioRate) + ",\"channels\":1,\"pcm\":\"" + encoded + "\"}\n\n";
    sendToOthers(*participant, std::make_shared<const std::string>(std::move(text)), true);
    res.status = 204;
}

void ConferenceService::serveMute(const httplib::Request& req, httplib::Response& res) {
    const auto audioMuted = conf::flagOf(req, "audioMuted");
    const auto videoMuted = conf::flagOf(req, "videoMuted");
    // Both flags are set together, and flagOf reads a missing one as false, so a client must send
    // its full state: audioMuted=1 alone also unmutes the video.
    if (!audioMuted || !videoMuted) return conf::refuse(res, 400, "audioMuted and videoMuted are 0 or 1");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto participant = participantFor(req, res);
    if (!participant) return;
    participant->audioMuted = *audioMuted;
    participant->videoMuted = *videoMuted;
    sendToOthers(*participant,
                 conf::eventText("muted", {{"participant", participant->id},
                                     {"audioMuted", *audioMuted ? 1 : 0},
                                     {"videoMuted", *videoMuted ? 1 : 0}}),
                 false);
    res.status = 204;
}

void ConferenceService::serveLeave(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto participant = participantFor(req, res);
    if (!participant) return;
    // The leaver's stream gets its last event first; remove then tells the others and drops the
    // participant from the maps.
    terminate(*participant, "left");
    remove(participant->id);
    res.status = 204;
}

void ConferenceService::serveEnd(const httplib::Request& req, httplib::Response& res) {
    // With no secret configured, every request is refused here, even one that sends an empty
    // header.
    const std::string& secret = service_.options().archiveFeedSecret;
    if (secret.empty() || !conf::loopbackPeer(req.remote_addr) ||
        !model::sameSecret(req.get_header_value("X-Zin-Feed-Secret"), secret)) {
        ZPLOG_WARN("devserver {}: refused, not the stack's secret", kEndPath);
        return conf::refuse(res, 403, "only the stack may end a conference");
    }
    const std::string room = conf::fieldOf(req, "room");
    if (room.empty() || room.size() > conf::kMaxRoomLength) return conf::refuse(res, 400, "send the room");
    // Called without mutex_, since end takes it itself and the mutex is not recursive.
    conf::replyJson(res, 200, {{"ended", end(room)}});
}

// ---- the rooms --------------------------------------------------------------------

void ConferenceService::sendToOthers(const Participant& from, const std::shared_ptr<const std::string>& event,
                                     bool media) {
    // Needs mutex_ held. Queues the event for the room's other members that have an open stream;
    // someone without one learns the state from the "joined" event on connecting.
    const auto room = rooms_.find(from.room);
    if (room == rooms_.end()) return;
    for (const auto& id : room->second) {
        if (id == from.id) continue;
        const auto& stream = participants_.at(id)->stream;
        if (!stream || stream->ending || stream->ended) continue;
        // Media are dropped for a reader that lags behind, which keeps its queue bounded, while
        // joins, leaves and mutes are queued regardless, since a missed one would leave a wrong
        // picture of the room.
        if (media && stream->waitingBytes + event->size() > kMaxBacklogBytes) continue;
        stream->waiting.push_back(event);
        stream->waitingBytes += event->size();
        stream->wake.notify_all();
    }
}

// Queues a last event and marks the stream to end after it. The participant lets go of the stream
// at once, but the content provider still holds it and writes the rest.
void ConferenceService::terminate(Participant& participant, const char* reason) {
    if (const auto stream = participant.stream) {
        const auto text = conf::eventText("terminated", {{"reason", reason}});
        stream->waiting.push_back(text);
        stream->waitingBytes += text->size();
        stream->ending = true;
        stream->wake.notify_all();
    }
    participant.stream.reset();
}

void ConferenceService::remove(const std::string& participantId) {
    const auto found = participants_.find(participantId);
    if (found == participants_.end()) return;
    // A copy of the pointer keeps the participant alive past the erase below, where its room is
    // still needed.
    const auto participant = found->second;
    sendToOthers(*participant, conf::eventText("participantLeft", {{"participant", participantId}}), false);
    participants_.erase(found);
    if (auto room = rooms_.find(participant->room); room != rooms_.end()) {
        room->second.erase(participantId);
        // Empty rooms are not kept, so a room exists exactly as long as it has participants.
        if (room->second.empty()) rooms_.erase(room);
    }
}

int ConferenceService::end(const std::string& room) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = rooms_.find(room);
    if (found == rooms_.end()) return 0;
    // Copied because erasing the room destroys its set, while the ids are still needed. Nobody is
    // sent "participantLeft" here: every member gets "terminated" instead.
    const std::set<std::string> ids = found->second;
    rooms_.erase(found);
    for (const auto& id : ids) {
        terminate(*participants_.at(id), "ended");
        participants_.erase(id);
    }
    if (service_.options().logRequests)
        ZPLOG_INFO("devserver conference: {} ended, {} participants", room, ids.size());
    return static_cast<int>(ids.size());
}

// Runs on its own thread until closing_ is set, holding mutex_ except while it waits.
void ConferenceService::sweep() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_) {
        changed_.wait_for(lock, conf::kPollPeriod);
        const double now = service_.now();
        // Ids are gathered first, because remove erases from participants_ and would break the
        // loop over it.
        std::vector<std::string> gone;
        for (const auto& [id, participant] : participants_)
            if (!participant->stream && now - participant->aloneSince >= kGoneSeconds) gone.push_back(id);
        for (const auto& id : gone) {
            if (service_.options().logRequests)
                ZPLOG_INFO("devserver conference: {} is gone (no events stream)", id);
            remove(id);
        }
        std::erase_if(invitations_,
                      [&](const auto& invitation) { return now - invitation.second > kInvitationMinutes * 60.0; });
    }
}

// ---- the end command ------------------------------------------------------------------

bool endConferenceOf(const Options& options, const std::string& room, int* ended, std::string* error) {
    // Asks a running server to end a room, going through serveEnd. On false, error holds the
    // reason and ended is untouched; on true, ended is the number of participants removed, 0 when
    // the room had none.
    if (!options.conferencePort || *options.conferencePort <= 0) {
        *error = "no conference port (--conference-port)";
        return false;
    }
    if (options.archiveFeedSecret.empty()) {
        *error = "no stack secret (--feed-secret-file)";
        return false;
    }
    httplib::Client client(options.host, *options.conferencePort);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const httplib::Headers headers{{"X-Zin-Feed-Secret", options.archiveFeedSecret}};
    const auto reply = client.Post((std::string("/") + ConferenceService::kEndPath).c_str(), headers,
                                   httplib::Params{{"room", room}});
    if (!reply) {
        *error = "the conference service at " + options.host + ":" + std::to_string(*options.conferencePort) +
                 " does not answer";
        return false;
    }
    // Parsing without exceptions: a body that is not JSON yields a discarded value, fails
    // is_object and is quoted as it came in the error.
    const auto answer = nlohmann::json::parse(reply->body, nullptr, false);
    if (reply->status != 200 || !answer.is_object()) {
        *error = "refused (HTTP " + std::to_string(reply->status) + "): " +
                 (answer.is_object() ? answer.value("error", std::string()) : reply->body);
        return false;
    }
    *ended = answer.value("ended", 0);
    return true;
}

} // namespace devserver
