/*
 * Issues device tokens, holds a long-lived HTTP reply per token and turns offline chat messages
 * into notification payloads. deliver() puts a payload in the queue of the token's open stream, or
 * in the push_kept table when there is none; attach() later moves the stored rows into the next
 * stream's queue, and detach() moves unsent ones back. Open streams, their queues and the closing
 * flag are shared between request threads under the service's mutex, which attach, detach, deliver
 * and keep expect their caller to hold.
 */
#include "PushGateway.h"

#include "Database.h"
#include "Log.h"
#include "Model.h"
#include "Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <optional>
#include <utility>

namespace devserver {

namespace {

// Counted in bytes: 32 random bytes give the 64 hex digits of a token.
constexpr std::size_t kDeviceTokenBytes = 32;

void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    // By default dump() throws on text that is not valid UTF-8; the replace handler substitutes
    // such bytes instead, so a reply always goes out.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// The first field of that name wins if it is repeated. An absent field gives nullopt, while one
// sent empty gives an empty string.
std::optional<std::string> fieldOf(const ApiCall::Fields& fields, const char* name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return std::nullopt;
}

// Takes the type as a number or as text, so 26 and "26" are the same. A missing type, another JSON
// kind or text without leading digits gives 0, which pushedTextOf() does not push.
int64_t messageTypeOf(const nlohmann::json& body) {
    const auto type = body.find("type");
    if (type == body.end()) return 0;
    if (type->is_number_integer()) return type->get<int64_t>();
    if (type->is_string()) return std::strtoll(type->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

// Reads a flag sent as a boolean, a number or text: true, 1, "1" and "true" all count as set. The
// text match is exact, so "TRUE" counts as unset.
bool flagIn(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return it->is_string() && (*it == "1" || *it == "true");
}

// What the notification of a message says; nullopt for the messages that
// are not pushed (receipts, typing, recalls, call and room control ...).
std::optional<std::string> pushedTextOf(const nlohmann::json& body) {
    const int64_t type = messageTypeOf(body);
    switch (type) {
    case 1:
    case 10: {
        const std::string content = model::textIn(body, "content");
        // Encrypted content would show as unreadable text in the notification, so a placeholder
        // stands in for it, as it does for empty content.
        if (flagIn(body, "isEncrypt") || content.empty()) return std::string("[Message]");
        return content;
    }
    case 2: return std::string("[Image]");
    case 3: return std::string("[Voice]");
    case 4: return std::string("[Location]");
    case 5: return std::string("[Sticker]");
    case 6: return std::string("[Video]");
    case 8: return std::string("[Contact card]");
    case 9: return std::string("[File]");
    case 27:
    case 28: return std::string("[Red packet]");
    case 29: return std::string("[Transfer]");
    case 26: // read receipt
    case 96: // history cleared
        return std::nullopt;
    case 100:
    case 120: return std::string("[Voice call]");
    case 110:
    case 115: return std::string("[Video call]");
    case 301: return std::string("Liked your post");
    case 302: return std::string("Commented on your post");
    case 304: return std::string("Mentioned you");
    case 500: return std::string("[Friend request]");
    case 501: return std::string("[Friend request accepted]");
    default: break;
    }
    // Other types from 1 to 99 still announce that something arrived: 7 gives "[Message]". Types
    // 26 and 96 lie in this range too, which is why they need their own return above.
    if (type >= 1 && type <= 99) return std::string("[Message]");
    return std::nullopt;
}

} // namespace

// One open stream: the payloads waiting to be written, each with whether
// it was kept for the stream (a launch payload).
struct PushGateway::Stream {
    std::deque<std::pair<bool, std::string>> waiting;
    // Set once the stream is taken over or detached; its provider sees it under the lock and
    // finishes the reply.
    bool ended = false;
};

PushGateway::PushGateway(Service& service) : service_(service) {}
// close() only signals the streams and does not wait for them. Their callbacks hold a pointer to
// this gateway, so they must have finished before it is destroyed.
PushGateway::~PushGateway() { close(); }

void PushGateway::serveRegister(const ApiCall::Fields& fields, httplib::Response& res) {
    const std::string install = fieldOf(fields, "installId").value_or("");
    const std::string app = fieldOf(fields, "appId").value_or("");
    if (install.empty() || install.size() > 128 || app.empty() || app.size() > 256)
        return replyJson(res, 400, {{"error", "send installId and appId"}});
    std::lock_guard<std::mutex> lock(service_.mutex);
    auto& db = service_.db();
    try {
        // Lookup and insert happen under one hold of the lock, so two simultaneous registrations
        // of the same pair cannot each create a token.
        auto rs = model::query(db, "SELECT token FROM push_devices WHERE installId = ? AND appId = ?", install, app);
        std::string token = rs.next() ? rs.stringForColumn(0) : std::string();
        rs.close();
        if (token.empty()) {
            token = model::randomHex(kDeviceTokenBytes);
            model::exec(db, "INSERT INTO push_devices (token, installId, appId, createTime) VALUES (?, ?, ?, ?)", token,
                        install, app, static_cast<int64_t>(service_.now()));
        }
        replyJson(res, 200, {{"token", token}});
    } catch (const ApiFailure& failure) {
        replyJson(res, 500, {{"error", failure.message}});
    }
}

// Checks the token, then hands httplib a provider that it calls again and again while it returns
// true. Each call waits for events and writes one batch or one empty line. The shared Stream lives
// as long as the callbacks or open_ refer to it.
void PushGateway::serveStream(const std::string& token, httplib::Response& res) {
    {
        std::lock_guard<std::mutex> lock(service_.mutex);
        auto rs = service_.db().executeQuery("SELECT 1 FROM push_devices WHERE token = ?", token);
        if (!rs || !rs.next()) return replyJson(res, 404, {{"error", "no such device token"}});
    }
    auto stream = std::make_shared<Stream>();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "application/x-ndjson",
        [this, token, stream, attached = false](std::size_t, httplib::DataSink& sink) mutable {
            std::deque<std::pair<bool, std::string>> out;
            {
                std::unique_lock<std::mutex> lock(service_.mutex);
                // The stream is registered on the first provider call, not in serveStream itself,
                // so stored payloads are not taken out of the database before the reply's body is
                // being sent.
                if (!attached) {
                    attach(token, stream);
                    attached = true;
                }
                // A client that went away is noticed within a second, so
                // that what comes next for it is kept.
                const auto heartbeat = std::chrono::steady_clock::now() + std::chrono::seconds(kHeartbeatSeconds);
                const auto due = [&] { return !stream->waiting.empty() || stream->ended || closing_; };
                // Waits in slices of one second until something is due or the ten heartbeat
                // seconds are over; in the latter case the queue is still empty and an empty line
                // is sent.
                while (!changed_.wait_for(lock, std::chrono::seconds(1), due) &&
                       std::chrono::steady_clock::now() < heartbeat) {
                    // The socket is probed without the lock so that other requests can proceed. An
                    // event that arrives meanwhile is not missed, because wait_for tests the
                    // condition before it sleeps.
                    lock.unlock();
                    const bool alive = sink.is_writable();
                    lock.lock();
                    if (!alive) {
                        detach(token, stream);
                        return false;
                    }
                }
                // On closing, detach() stores what is still queued. For a stream that was taken
                // over it stores nothing, since attach() has already moved the queue to the
                // successor.
                if (stream->ended || closing_) {
                    detach(token, stream);
                    lock.unlock();
                    sink.done();
                    return true;
                }
                // Taking the whole queue at once lets the slow network write below run without the
                // lock.
                out.swap(stream->waiting);
            }
            std::string lines;
            // The payload is already JSON text and is spliced in unquoted, giving lines such as
            // {"kind":"push","payload":{...}}.
            for (const auto& [kept, payload] : out)
                lines += "{\"kind\":\"" + std::string(kept ? "launch" : "push") + "\",\"payload\":" + payload + "}\n";
            if (lines.empty()) lines = "\n";
            if (sink.is_writable() && sink.write(lines.data(), lines.size())) return true;
            // Not written: kept for the next stream.
            std::lock_guard<std::mutex> lock(service_.mutex);
            // The batch goes in front of whatever was queued during the write, which keeps the
            // order of arrival.
            stream->waiting.insert(stream->waiting.begin(), out.begin(), out.end());
            detach(token, stream);
            return false;
        },
        [this, token, stream](bool) {
            // Runs when httplib is finished with the reply, however it ended. After an earlier
            // detach() it finds no entry for this stream and changes nothing.
            std::lock_guard<std::mutex> lock(service_.mutex);
            detach(token, stream);
        });
}

// Makes the stream the one open stream of its token. The earlier one hands over its unsent
// payloads and loses its entry, so its own detach() can no longer store them a second time.
void PushGateway::attach(const std::string& token, const std::shared_ptr<Stream>& stream) {
    if (auto earlier = open_.find(token); earlier != open_.end()) {
        earlier->second->ended = true;
        stream->waiting.swap(earlier->second->waiting);
        open_.erase(earlier);
        changed_.notify_all();
    }
    auto& db = service_.db();
    std::deque<std::pair<bool, std::string>> kept;
    auto rs = db.executeQuery("SELECT payload FROM push_kept WHERE token = ? ORDER BY seq", token);
    while (rs && rs.next()) kept.emplace_back(true, rs.stringForColumn(0));
    rs.close();
    // Deleted as soon as they are read, so that they are not sent twice; from here until a
    // detach() they exist in the queue alone.
    db.executeUpdate("DELETE FROM push_kept WHERE token = ?", token);
    stream->waiting.insert(stream->waiting.begin(), kept.begin(), kept.end());
    open_[token] = stream;
}

void PushGateway::detach(const std::string& token, const std::shared_ptr<Stream>& stream) {
    stream->ended = true;
    auto found = open_.find(token);
    // Compares the stream itself, not just the token: a replaced stream that ends late must not
    // remove its successor.
    if (found == open_.end() || found->second != stream) return;
    open_.erase(found);
    // The push or launch mark is not stored, so a payload first queued as "push" comes back as
    // "launch" on the next stream.
    for (const auto& waiting : stream->waiting) keep(token, waiting.second);
    stream->waiting.clear();
}

void PushGateway::deliver(const std::string& token, const std::string& payload) {
    if (auto open = open_.find(token); open != open_.end()) {
        open->second->waiting.emplace_back(false, payload);
        // All streams wait on one condition variable, so all are woken and each checks its own
        // queue.
        changed_.notify_all();
        return;
    }
    keep(token, payload);
}

// Inserts first and trims afterwards: with 50 rows kept, a new one makes 51 and the row with the
// lowest seq is deleted. A database error is logged and not reported to the caller.
void PushGateway::keep(const std::string& token, const std::string& payload) {
    auto& db = service_.db();
    if (!db.executeUpdate("INSERT INTO push_kept (token, payload, createTime) VALUES (?, ?, ?)", token, payload,
                          static_cast<int64_t>(service_.now())) ||
        !db.executeUpdate("DELETE FROM push_kept WHERE token = ? AND seq NOT IN "
                          "(SELECT seq FROM push_kept WHERE token = ? ORDER BY seq DESC LIMIT ?)",
                          token, token, static_cast<int64_t>(kKeptPerToken)))
        ZPLOG_WARN("devserver push: a payload could not be kept: {}", db.lastErrorMessage());
}

nlohmann::json PushGateway::pushOfflineMessage(const std::string& text) {
    const auto message = parseOutsideJson(text, "an offline message");
    if (!message.is_object()) return service_.reply(code::kBadRequest, "Send the message as a JSON object", nullptr);
    std::lock_guard<std::mutex> lock(service_.mutex);
    const std::string& domain = service_.options().xmppDomain;
    const int64_t from = model::userOfJid(model::textIn(message, "from"), domain);
    const int64_t to = model::userOfJid(model::textIn(message, "to"), domain);
    // The body is JSON text inside the JSON message, so it needs a parse of its own.
    const auto body = parseOutsideJson(model::textIn(message, "body"), "an offline message's body");
    const auto shown = body.is_object() ? pushedTextOf(body) : std::nullopt;
    // Messages that need no notification are answered as a success with 0 pushed, not as an error;
    // user id 0 means that the address gave no user.
    if (from == 0 || to == 0 || from == to || !shown)
        return service_.reply(code::kSuccess, "", {{"pushed", 0}});
    auto& db = service_.db();
    try {
        if (model::blacklisted(db, to, from)) return service_.reply(code::kSuccess, "", {{"pushed", 0}});
        std::string title;
        // Reads the recipient's row about the sender, not the reverse: the remark and the mute
        // setting are those of the person being notified.
        auto friendRow =
            model::query(db, "SELECT remarkName, offlineNoPushMsg FROM friends WHERE userId = ? AND toUserId = ?", to, from);
        if (friendRow.next()) {
            if (friendRow.int64ForColumn(1) != 0) return service_.reply(code::kSuccess, "", {{"pushed", 0}});
            title = friendRow.stringForColumn(0);
        }
        friendRow.close();
        // Without a remark the title falls back to the nickname, then to the name sent in the
        // body, and at last to the sender's id in digits, so it is never empty.
        if (title.empty()) title = model::nicknameOf(db, from);
        if (title.empty()) title = model::textIn(body, "fromUserName");
        if (title.empty()) title = std::to_string(from);
        std::string messageId = model::textIn(message, "id");
        if (messageId.empty()) messageId = model::textIn(body, "messageId");
        const nlohmann::json payload = {
            {"aps", {{"alert", {{"title", title}, {"body", *shown}}}, {"sound", "default"}}},
            {"messageType", std::to_string(messageTypeOf(body))},
            {"from", std::to_string(from)},
            {"messageId", messageId},
        };
        // Without indentation dump() writes no line breaks, and those inside strings are escaped,
        // so a payload stays on one line of the stream.
        const std::string payloadText = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // DISTINCT matters because a user may have bound one token under several device kinds;
        // without it that device would be notified more than once.
        auto tokens = model::query(db,
                                   "SELECT DISTINCT t.token FROM push_tokens t JOIN push_devices d ON d.token = t.token "
                                   "WHERE t.userId = ? AND t.isVoip = 0",
                                   to);
        // The tokens are collected and the query closed first, since deliver() may write to the
        // same database.
        std::vector<std::string> reached;
        while (tokens.next()) reached.push_back(tokens.stringForColumn(0));
        tokens.close();
        for (const auto& token : reached) deliver(token, payloadText);
        return service_.reply(code::kSuccess, "", {{"pushed", static_cast<int64_t>(reached.size())}});
    } catch (const ApiFailure& failure) {
        return service_.reply(failure.code, failure.message, nullptr);
    }
}

// The flag is set under the lock, so a stream cannot miss it between its check and its wait. It is
// never cleared: a stream opened afterwards attaches, puts its payloads back and ends on its first
// call.
void PushGateway::close() {
    std::lock_guard<std::mutex> lock(service_.mutex);
    closing_ = true;
    changed_.notify_all();
}

} // namespace devserver
