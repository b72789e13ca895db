// `zpchat-devserver send-samples`: chat messages from one user of the stack
// to another, sent through the XMPP server as that user (logged in with the
// password the client would use), in the message body the app itself sends:
// texts and a sticker, then one message of every other kind, whose media
// (SampleMedia.cpp) are made in the upload folder first. With --room, room
// commands and a strong notice instead, which the room itself sends: the
// user hands them to the XMPP server's room control, which lets only the
// room's owner or an administrator do so.

#include "DevServer.h"
#include "RoomMessages.h"

#include "Database.h"
#include "Model.h"
#include "SampleMedia.h"
#include "WebPages.h"
#include "RunLoop.h"
#include "Service.h"
#include "XmlElement.h"
#include "XmppStream.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devserver {

namespace {

// Sends sample chat messages from one user to another, or sample commands to a room, over a short
// XMPP session. sendSampleMessages runs the steps in order: it checks password and parties in the
// database, closes it, makes the media for a chat run, logs in, then builds and sends the JSON
// bodies. For a chat, sampleMessageBodies and sampleMediaBodies build them and a ping at the end
// serves as confirmation; for a room, roomSampleCommandBody builds them and sendAsRoom waits for
// an answer to each. Message ids and timestamps tie the steps together: ids match answers to
// commands, and rising times keep the messages in order.
constexpr double kSamplePatience = 30.0;

// The message types the samples use.
constexpr int kSampleText = 1;
constexpr int kSampleImage = 2;
constexpr int kSampleVoice = 3;
constexpr int kSampleLocation = 4;
constexpr int kSampleGif = 5;
constexpr int kSampleVideo = 6;
constexpr int kSampleCard = 8;
constexpr int kSampleFile = 9;
constexpr int kSampleTip = 10;
constexpr int kSampleRedPacket = 28;
constexpr int kSampleTransfer = 29;
constexpr int kSampleArticle = 80;
constexpr int kSampleLink = 82;
constexpr int kSampleShake = 84;
constexpr int kSampleMergedRecord = 85;
constexpr int kSampleReply = 94;
constexpr int kSampleVideoCallCancelled = 113;
constexpr int kSampleReadDelSetting = 365;
// The room commands.
constexpr int kSampleRoomMemberMute = 906;
constexpr int kSampleRoomAdmin = 913;
constexpr int kSampleRoomMuteAll = 920;
// Both mute lengths are in seconds and are added to the current time, since the command carries
// the moment the mute ends and not how long it lasts.
constexpr double kSampleMuteAllSeconds = 600;
constexpr double kSampleMemberMuteSeconds = 300;
// Compared with the role column of room_members; sampleRoomParties accepts just these two roles as
// senders of room commands.
constexpr int64_t kSampleRoleOwner = 1;
constexpr int64_t kSampleRoleAdmin = 2;
// The XMPP server's room control (prosody-modules/mod_zin_room_control.lua).
constexpr const char* kSampleRoomControlNs = "urn:zin:test:room-control";

// The bundle sticker the GIF sample names.
constexpr const char* kSampleGifSticker = "gif_01.gif";

// A clock set in the options takes the place of the system's, which makes the timestamps
// repeatable. Otherwise the time is in seconds with a fraction, fine enough for the thousandth
// steps between messages.
double sampleNow(const Options& options) {
    if (options.clock) return options.clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::vector<nlohmann::json> sampleMessageBodies(int64_t fromUserId, const std::string& fromName, int64_t toUserId,
                                                const std::string& toName, double now, const std::string& stickerUrl) {
    struct Sample {
        int type;
        std::string content;
        int isReadDel;
    };
    const Sample samples[] = {
        {kSampleText, "Hello [grinning face] and in Chinese [嘿嘿][哈哈]", 0},
        // The server's own sample page (its address leads the sticker's).
        {kSampleText, "A page to look at: " + stickerUrl.substr(0, stickerUrl.find("files/")) + kWebSamplePrefix +
                          "article.html", 0},
        {kSampleText, "Call me on 13800138000 this evening", 0},
        {kSampleText, "This text burns once read [哈哈]", 1},
        {kSampleImage, stickerUrl, 0},
    };
    std::vector<nlohmann::json> bodies;
    int n = 0;
    for (const auto& s : samples) {
        // The counter rises once per body, so the five times run from now to now + 0.004. User ids
        // are written as strings while type and times stay numbers.
        nlohmann::json body = {{"messageId", model::randomHex(16)},
                               {"fromUserName", fromName},
                               {"toUserName", toName},
                               {"timeSend", now + 0.001 * n++},
                               {"deleteTime", 0},
                               {"type", s.type},
                               {"fromUserId", std::to_string(fromUserId)},
                               {"toUserId", std::to_string(toUserId)},
                               {"content", s.content}};
        // The key is left out of ordinary messages altogether instead of being sent as 0.
        if (s.isReadDel != 0) body["isReadDel"] = s.isReadDel;
        bodies.push_back(std::move(body));
    }
    return bodies;
}

std::vector<nlohmann::json> sampleMediaBodies(int64_t fromUserId, const std::string& fromName, int64_t toUserId,
                                              const std::string& toName, double now, const SampleMediaFiles& media,
                                              const std::string& gifSticker) {
    std::vector<nlohmann::json> bodies;
    const std::string from = std::to_string(fromUserId);
    const std::string to = std::to_string(toUserId);
    // Appends a message with the common fields and returns a reference to it, so the caller can
    // add what its kind needs. The next call may move the vector's storage, so a reference must
    // not be used after it; each block below finishes its message first.
    const auto body = [&](int type, const std::string& content) -> nlohmann::json& {
        // The size before the append is the message's index, so the first gets now and the
        // seventeenth now + 0.016.
        const double at = now + 0.001 * static_cast<double>(bodies.size());
        bodies.push_back({{"messageId", model::randomHex(16)},
                          {"fromUserName", fromName},
                          {"toUserName", toName},
                          {"timeSend", at},
                          {"deleteTime", 0},
                          {"type", type},
                          {"fromUserId", from},
                          {"toUserId", to},
                          {"content", content}});
        return bodies.back();
    };
    // A text between the two, as a forwarded or quoted message carries it.
    const auto textOf = [&](const std::string& text, bool fromSender, double at) {
        // Builds a message without adding it to bodies. With fromSender false, names and ids swap
        // sides together, so the text reads as written by the recipient.
        return nlohmann::json{{"messageId", model::randomHex(16)},
                              {"fromUserName", fromSender ? fromName : toName},
                              {"toUserName", fromSender ? toName : fromName},
                              {"fromUserId", fromSender ? from : to},
                              {"toUserId", fromSender ? to : from},
                              {"timeSend", at},
                              {"deleteTime", 0},
                              {"type", kSampleText},
                              {"content", text}};
    };

    // For pictures and video, location_x and location_y carry width and height in pixels. The
    // location message further down uses the same two keys for coordinates.
    auto& picture = body(kSampleImage, media.picture.url);
    picture["location_x"] = media.picture.width;
    picture["location_y"] = media.picture.height;
    picture["fileSize"] = media.picture.size;

    // The content here is the name of a bundled sticker, not an address as in the other media
    // messages.
    body(kSampleGif, gifSticker);

    auto& voice = body(kSampleVoice, media.voice.url);
    voice["timeLen"] = media.voice.seconds;
    voice["fileSize"] = media.voice.size;

    auto& video = body(kSampleVideo, media.video.url);
    video["location_x"] = media.video.width;
    video["location_y"] = media.video.height;
    video["timeLen"] = media.video.seconds;
    video["fileSize"] = media.video.size;

    // The document also carries its file name, as the address alone is in content.
    auto& file = body(kSampleFile, media.document.url);
    file["fileName"] = media.document.fileName;
    file["fileSize"] = media.document.size;

    // Here the two keys hold latitude and longitude, the place's name goes into objectId, and
    // content is the address of the map picture.
    auto& location = body(kSampleLocation, media.map.url);
    location["location_x"] = 22.5431;
    location["location_y"] = 114.0579;
    location["objectId"] = "深圳市福田区市民中心 (Civic Centre, Futian, Shenzhen)";

    nlohmann::json merged = nlohmann::json::array();
    const char* lines[] = {"Are we still on for lunch?", "Yes, 12:30 at the usual place [哈哈]",
                           "Shall I book a table?", "Please do, for three", "Done, see you there"};
    // Each text is turned into a JSON string before it enters the array, and the array is turned
    // into a string again for content, so a reader has to parse twice. Even indexes come from the
    // sender, odd ones from the recipient. The times start an hour ago and go up by a minute: the
    // fifth is now - 3360.
    for (int i = 0; i < 5; ++i) merged.push_back(textOf(lines[i], i % 2 == 0, now - 3600 + 60 * i).dump());
    body(kSampleMergedRecord, merged.dump())["objectId"] = fromName + "和" + toName + "的聊天记录";

    // The new text is the content, while the quoted message travels whole in objectId as a JSON
    // string. It is dated ten minutes earlier and comes from the recipient, so the sample answers
    // the other person.
    body(kSampleReply, "Replying to this: sounds good!")["objectId"] =
        textOf("Shall we meet at the station?", false, now - 600).dump();

    // The card shows the name in content and names the user by id in objectId.
    body(kSampleCard, fromName)["objectId"] = from;

    // The greeting is the content. The id is random, made up on the spot, and fileName holds a
    // string while fileSize holds a number.
    auto& packet = body(kSampleRedPacket, "恭喜发财，大吉大利");
    packet["objectId"] = model::randomHex(12);
    packet["fileName"] = "1";
    packet["fileSize"] = 1;

    // The amount is sent as text in content, and fileName carries the note that goes with the
    // transfer.
    auto& transfer = body(kSampleTransfer, "88.88");
    transfer["objectId"] = model::randomHex(12);
    transfer["fileName"] = "Lunch money";

    // The content is plain text here, whereas the room notice in roomSampleCommandBody uses the
    // same type with a JSON string as content.
    body(kSampleTip, fromName + "申请加入群聊，待确认 (" + fromName + " asked to join the group, waiting for approval)");

    // The setting's value travels in isReadDel and the content stays empty. The same key on a
    // text, as in sampleMessageBodies, marks that one message.
    body(kSampleReadDelSetting, "")["isReadDel"] = 7;

    body(kSampleVideoCallCancelled, "")["timeLen"] = 0;

    body(kSampleShake, "");

    // Article and link put a JSON object into content as a string, so a reader parses content a
    // second time. Both reuse pictures already made for earlier messages; the link has no "sub"
    // line.
    body(kSampleArticle, nlohmann::json{{"title", "The local stack's weekly news"},
                                        {"sub", "What changed on the development server this week"},
                                        {"img", media.picture.url},
                                        {"url", media.baseUrl + kWebSamplePrefix + "article.html"}}
                             .dump());

    body(kSampleLink, nlohmann::json{{"title", "An example page to open"},
                                     {"img", media.map.url},
                                     {"url", media.baseUrl + kWebSamplePrefix + "notes.txt"}}
                          .dump());
    return bodies;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. A name added here also needs a branch in roomSampleCommandBody, which otherwise
// answers with nothing for it.
const std::vector<std::string>& roomSampleCommandNames() {
    static const std::vector<std::string> names = {"mute-all", "mute",       "admin", "no-admin",
                                                   "unmute",   "unmute-all", "notice"};
    return names;
}

// These four act on one member. The remaining names concern the whole room, and
// roomSampleCommandBody clears the member for them.
bool roomSampleCommandNamesMember(const std::string& name) {
    return name == "mute" || name == "admin" || name == "no-admin" || name == "unmute";
}

std::optional<nlohmann::json> roomSampleCommandBody(const std::string& name, const RoomSampleParties& parties,
                                                    double now) {
    // Gives the end of a mute as text in whole seconds, with the fraction cut off: at now = 1000.7
    // a mute of 600 seconds ends at "1600". A content of "0" lifts the mute instead.
    const auto endIn = [now](double seconds) { return std::to_string(static_cast<int64_t>(now + seconds)); };
    int type = 0;
    std::string content;
    // The comma lets one branch set type and content together without braces. Muting and unmuting
    // share a type, so content alone tells them apart, and the same holds for making and unmaking
    // an administrator.
    if (name == "mute-all") type = kSampleRoomMuteAll, content = endIn(kSampleMuteAllSeconds);
    else if (name == "unmute-all") type = kSampleRoomMuteAll, content = "0";
    else if (name == "mute") type = kSampleRoomMemberMute, content = endIn(kSampleMemberMuteSeconds);
    else if (name == "unmute") type = kSampleRoomMemberMute, content = "0";
    else if (name == "admin") type = kSampleRoomAdmin, content = "1";
    else if (name == "no-admin") type = kSampleRoomAdmin, content = "0";
    else if (name == "notice") {
        type = kSampleTip;
        // The notice's fields travel as a JSON string inside content, with the time in whole
        // seconds and the user id as a string.
        content = nlohmann::json{{"noticeType", 1},
                                 {"text", "A notice of the local stack's room: everybody please read it."},
                                 {"time", static_cast<int64_t>(now)},
                                 {"nickname", parties.fromName},
                                 {"userId", std::to_string(parties.fromUserId)}}
                      .dump();
    } else {
        return std::nullopt;
    }
    // Works on a copy, so that clearing the member for a command to the whole room leaves the
    // caller's parties intact for the next command.
    RoomMessageParties named = parties;
    if (!roomSampleCommandNamesMember(name)) named.toUserId = 0;
    return roomMessageBody(type, named, content, now);
}

namespace {

// The room, the sender's right to command it and the member named, from
// the server's data; false with the reason.
bool sampleRoomParties(platform::Database& db, const SampleMessages& samples, RoomSampleParties* parties,
                       std::string* error) {
    parties->roomJid = samples.roomJid;
    auto rs = db.executeQuery("SELECT id FROM rooms WHERE jid = ?", samples.roomJid);
    if (!rs || !rs.next()) {
        *error = "no room " + samples.roomJid;
        return false;
    }
    parties->roomId = rs.stringForColumn(0);
    rs.close();
    // Looks up a user's role, with nullopt for someone who is not in the room. On the way it
    // stores the nickname if the user is the member the commands name.
    const auto roleOf = [&](int64_t userId) -> std::optional<int64_t> {
        auto r = db.executeQuery("SELECT role, nickname FROM room_members WHERE roomId = ? AND userId = ?",
                                 parties->roomId, userId);
        if (!r || !r.next()) return std::nullopt;
        if (userId == samples.toUserId) parties->toName = r.stringForColumn(1);
        return r.int64ForColumn(0);
    };
    // This check reads the stack's own database and gives a clear reason before any connection is
    // made. The XMPP server still decides for itself and may refuse later, which sendAsRoom
    // reports.
    const auto role = roleOf(samples.fromUserId);
    if (!role || (*role != kSampleRoleOwner && *role != kSampleRoleAdmin)) {
        *error = "user " + std::to_string(samples.fromUserId) + " is not an owner or administrator of room " +
                 samples.roomJid;
        return false;
    }
    // Zero means that no member is named, so the lookup is skipped. Otherwise the call does two
    // jobs: it proves membership and fills toName.
    if (samples.toUserId != 0 && !roleOf(samples.toUserId)) {
        *error = "user " + std::to_string(samples.toUserId) + " is not a member of room " + samples.roomJid;
        return false;
    }
    parties->toUserId = samples.toUserId;
    return true;
}

// Hands each body to the XMPP server's room control and waits until it
// said each is on its way; false with the reason (a refusal too).
bool sendAsRoom(platform::XmppStream& stream, const std::string& mucDomain, const std::string& roomJid,
                const std::vector<nlohmann::json>& bodies, std::string* error) {
    // Ids of commands sent but not yet confirmed. An empty set at the end means success, which
    // also covers an empty list of bodies.
    std::set<std::string> waiting;
    std::string refused;
    // A "sent" element takes its id off the list. An error counts only if its id belongs to a
    // waiting command, so errors about other stanzas do not end the run.
    stream.onMessage = [&](const platform::XmlElement& m) {
        if (auto sent = m.child("sent", kSampleRoomControlNs)) waiting.erase(sent->attribute("id"));
        else if (m.type() == "error" && waiting.count(m.id())) refused = m.id();
    };
    for (const auto& body : bodies) {
        const std::string id = body.value("messageId", std::string());
        // The command goes to the room service's domain and not to the room; the room is named in
        // an attribute. The body's messageId serves as stanza id, as the id attribute and as the
        // key in waiting, which is what lets both kinds of answer be matched.
        auto command = platform::XmlElement::message("normal", mucDomain, id);
        auto send = command.addChild("send", kSampleRoomControlNs);
        send.setAttribute("room", roomJid);
        send.setAttribute("id", id);
        send.setText(body.dump());
        // Entered before sending, so that an answer finds the id in the list.
        waiting.insert(id);
        if (!stream.send(command)) {
            *error = "the XMPP connection was lost while sending";
            return false;
        }
    }
    // Ends when all commands are confirmed, at the first refusal, or after 30 seconds.
    platform::RunLoop::main().runUntil([&] { return waiting.empty() || !refused.empty(); }, kSamplePatience);
    stream.onMessage = nullptr;
    // Checked before the waiting list, because a refused command is still in that list and would
    // otherwise be reported as merely unconfirmed.
    if (!refused.empty()) {
        *error = "the XMPP server refused to let room " + roomJid +
                 " speak (only its owner or an administrator on the XMPP server may)";
        return false;
    }
    if (!waiting.empty()) {
        *error = "the XMPP server did not confirm the room commands";
        return false;
    }
    return true;
}

} // namespace

bool sendSampleMessages(const Options& options, const SampleMessages& samples, const std::string& password,
                        std::string* error) {
    // A room address alone selects the room run; it decides which checks, bodies and kind of
    // confirmation are used.
    const bool asRoom = !samples.roomJid.empty();
    std::string salt, fromName, toName, uploadFolder;
    RoomSampleParties parties;
    {
        // The service lives only within this block. What the later steps need from it (salt,
        // names, upload folder) is copied into the variables above, so the database is closed
        // before media are drawn and the network is used.
        Service service(options);
        try {
            service.open();
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
        auto& db = service.db();
        auto rs = db.executeQuery("SELECT salt, passwordCheck, nickname FROM users WHERE userId = ?", samples.fromUserId);
        const bool known = rs && rs.next();
        // The check is recomputed from the stored salt and the MD5 of the password, then compared
        // with the stored one. Testing known first avoids reading columns when no row was found.
        const bool right = known && model::sameSecret(model::passwordCheck(rs.stringForColumn(0), model::md5(password)),
                                                      rs.stringForColumn(1));
        if (known) {
            salt = rs.stringForColumn(0);
            fromName = rs.stringForColumn(2);
        }
        rs.close();
        // An unknown user and a wrong password give the same message.
        if (!right) {
            *error = "no user " + std::to_string(samples.fromUserId) + " with that password";
            return false;
        }
        if (asRoom) {
            parties.fromUserId = samples.fromUserId;
            parties.fromName = fromName;
            if (!sampleRoomParties(db, samples, &parties, error)) return false;
        } else {
            // The recipient must exist and be someone other than the sender.
            if (!model::userExists(db, samples.toUserId) || samples.toUserId == samples.fromUserId) {
                *error = "no other user " + std::to_string(samples.toUserId) + " to send to";
                return false;
            }
            toName = model::nicknameOf(db, samples.toUserId);
        }
        uploadFolder = service.uploadFolder();
        service.close();
    }

    // The media first: the messages carry their addresses.
    const std::string base = "http://" + options.host + ":" + std::to_string(options.port) + "/";
    SampleMediaFiles media;
    // A room run sends no media, so it leaves the upload folder untouched.
    if (!asRoom && !makeSampleMedia(uploadFolder, base, &media, error)) return false;
    platform::XmppStream::Config c;
    c.host = options.xmppHost;
    c.port = options.xmppPort;
    c.domain = options.xmppDomain;
    c.jid = std::to_string(samples.fromUserId) + "@" + options.xmppDomain + "/samples";
    c.caFile = samples.xmppCaFile;
    c.connectTimeout = kSamplePatience;
    c.reconnectDelays = {};
    // The XMPP password is derived from the password's MD5 and the user's salt, which is why the
    // salt was kept from the database.
    c.password = model::xmppPassword(model::md5(password), salt);
    platform::XmppStream stream(c);
    bool connected = false;
    bool lost = false;
    std::string lostWhy;
    // Both handlers are set before connect, so neither outcome can be missed. They only set flags,
    // which the waits on the run loop read.
    stream.onConnected = [&] { connected = true; };
    stream.onDisconnected = [&](platform::XmppStream::DisconnectReason reason, const std::string& message) {
        lost = true;
        lostWhy = std::string(platform::XmppStream::reasonName(reason)) + (message.empty() ? "" : ": " + message);
    };
    auto& loop = platform::RunLoop::main();
    stream.connect();
    // Three outcomes end here: no answer in time, a refused login and a lost connection. After a
    // timeout lostWhy is empty, and the message then carries no reason in brackets.
    if (!loop.runUntil([&] { return connected || lost; }, kSamplePatience) || !connected) {
        *error = "cannot log in to the XMPP server as user " + std::to_string(samples.fromUserId) +
                 (lostWhy.empty() ? "" : " (" + lostWhy + ")");
        stream.disconnect();
        return false;
    }
    if (asRoom) {
        std::vector<nlohmann::json> commands;
        const double now = sampleNow(options);
        // Names that give no body are passed over. The offset counts the commands kept so far, so
        // a skipped name leaves no gap in the times.
        for (const auto& name : samples.roomCommands)
            if (auto body = roomSampleCommandBody(name, parties, now + 0.001 * static_cast<double>(commands.size())))
                commands.push_back(std::move(*body));
        const bool sent = sendAsRoom(stream, "muc." + options.xmppDomain, samples.roomJid, commands, error);
        stream.disconnect();
        return sent;
    }
    const std::string to = std::to_string(samples.toUserId) + "@" + options.xmppDomain;
    const std::string sticker = base + "files/stickers/1/1.gif";
    const double now = sampleNow(options);
    auto bodies = sampleMessageBodies(samples.fromUserId, fromName, samples.toUserId, toName, now, sticker);
    // The second batch starts where the first ends: five texts take now to now + 0.004, so the
    // media messages run from now + 0.005 to now + 0.021 and sort after them.
    for (auto& body : sampleMediaBodies(samples.fromUserId, fromName, samples.toUserId, toName,
                                        now + 0.001 * static_cast<double>(bodies.size()), media, kSampleGifSticker))
        bodies.push_back(std::move(body));
    for (const auto& body : bodies) {
        // The stanza carries the same id as the JSON body inside it, so a delivery receipt, asked
        // for by the "request" element, can be matched to the message.
        auto stanza = platform::XmlElement::message("chat", to, body.value("messageId", std::string()));
        stanza.addChild("request", "urn:xmpp:receipts");
        stanza.setBody(body.dump());
        if (!stream.send(stanza)) {
            *error = "the XMPP connection was lost while sending";
            return false;
        }
    }
    // The server answers a ping after the messages sent before it.
    auto ping = platform::XmlElement::iq("get", "");
    ping.addChild("ping", "urn:xmpp:ping");
    bool answered = false;
    stream.sendIq(ping, kSamplePatience, [&](const std::optional<platform::XmlElement>&) { answered = true; });
    loop.runUntil([&] { return answered || lost; }, kSamplePatience + 1);
    stream.disconnect();
    if (!answered || lost) {
        *error = "the XMPP server did not confirm the messages";
        return false;
    }
    return true;
}

} // namespace devserver
