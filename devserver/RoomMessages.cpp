/*
 * Turns room messages into one JSON array and posts it to the XMPP server over HTTP. A caller
 * builds a record with roomMessageBody, puts it in a RoomMessage with its recipients and room
 * changes, and hands the list to sendRoomMessages, which serialises it with roomMessageBatch and
 * makes one blocking POST. Nothing is kept between calls and nothing is sent again: a failed post
 * ends in a log line, and the caller is not told.
 */
#include "RoomMessages.h"

#include "DevServer.h"
#include "Log.h"
#include "Model.h"

#include <httplib.h>

namespace devserver {

namespace {

// The XMPP server answers at once; a server that hangs holds the request
// that made the change no longer than this.
constexpr int kPatienceSeconds = 3;

std::string userJid(int64_t userId, const std::string& domain) { return std::to_string(userId) + "@" + domain; }

} // namespace

nlohmann::json roomMessageBody(int type, const RoomMessageParties& parties, const std::string& content, double now) {
    // User ids travel as strings in the record. A toUserId of 0 leaves both target fields empty,
    // even when parties.toName is set.
    return {{"messageId", model::randomHex(16)},
            {"type", type},
            {"fromUserId", std::to_string(parties.fromUserId)},
            {"fromUserName", parties.fromName},
            {"toUserId", parties.toUserId ? std::to_string(parties.toUserId) : std::string()},
            {"toUserName", parties.toUserId ? parties.toName : std::string()},
            {"objectId", parties.roomJid},
            {"fileName", parties.roomId},
            {"content", content},
            {"timeSend", now},
            {"deleteTime", 0}};
}

nlohmann::json roomMessageBatch(const std::vector<RoomMessage>& messages, const std::string& xmppDomain) {
    nlohmann::json batch = nlohmann::json::array();
    for (const auto& message : messages) {
        nlohmann::json entry = {{"destroy", message.destroy}};
        // The record goes in as a string, so it is serialised here and escaped again when the
        // whole batch is dumped for the POST.
        if (!message.body.is_null()) entry["body"] = message.body.dump();
        // "occupants" and "create" are written only when they differ from their defaults, while
        // "destroy" is in every entry.
        if (!message.toOccupants) entry["occupants"] = false;
        if (message.create) entry["create"] = true;
        if (!message.affiliations.empty()) {
            nlohmann::json affiliations = nlohmann::json::object();
            for (const auto& [id, affiliation] : message.affiliations)
                affiliations[userJid(id, xmppDomain)] = affiliation;
            entry["affiliations"] = std::move(affiliations);
        }
        if (!message.kick.empty()) {
            nlohmann::json kick = nlohmann::json::array();
            for (int64_t id : message.kick) kick.push_back(userJid(id, xmppDomain));
            entry["kick"] = std::move(kick);
        }
        if (!message.ban.empty()) {
            nlohmann::json ban = nlohmann::json::array();
            for (int64_t id : message.ban) ban.push_back(userJid(id, xmppDomain));
            entry["ban"] = std::move(ban);
        }
        if (!message.voice.empty()) {
            nlohmann::json voice = nlohmann::json::object();
            for (const auto& [id, on] : message.voice) voice[userJid(id, xmppDomain)] = on;
            entry["voice"] = std::move(voice);
        }
        if (!message.roomJid.empty()) entry["room"] = message.roomJid + "@muc." + xmppDomain;
        else if (message.fromUserId != 0) entry["from"] = userJid(message.fromUserId, xmppDomain);
        nlohmann::json to = nlohmann::json::array();
        for (int64_t id : message.alsoTo) to.push_back(userJid(id, xmppDomain));
        entry["to"] = std::move(to);
        batch.push_back(std::move(entry));
    }
    return batch;
}

void sendRoomMessages(const Options& options, const std::vector<RoomMessage>& messages) {
    const std::string& url = options.roomMessagesUrl;
    if (url.empty() || messages.empty()) return;
    // "http://host:port/path": the client takes the first part, the request the path.
    const auto pathStart = url.find('/', url.find("//") == std::string::npos ? 0 : url.find("//") + 2);
    const std::string origin = url.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    httplib::Client client(origin);
    client.set_connection_timeout(kPatienceSeconds);
    client.set_read_timeout(kPatienceSeconds);
    client.set_write_timeout(kPatienceSeconds);
    // The Host header names the multi-user-chat domain, whatever host the address itself has.
    const httplib::Headers headers = {{"X-Zin-Feed-Secret", options.archiveFeedSecret},
                                      {"Host", "muc." + options.xmppDomain}};
    const auto result =
        client.Post(path, headers, roomMessageBatch(messages, options.xmppDomain).dump(), "application/json");
    // No HTTP answer at all and an answer other than 200 are logged apart, and neither throws.
    if (!result)
        ZPLOG_WARN("devserver: {} room messages not sent, the XMPP server did not answer ({})", messages.size(),
                   httplib::to_string(result.error()));
    else if (result->status != 200)
        ZPLOG_WARN("devserver: {} room messages refused by the XMPP server (HTTP {})", messages.size(),
                   result->status);
}

} // namespace devserver
