// zpchat-e2e-client: the second user of an end-to-end test, in a process
// of its own (the API client and the XMPP session are one per process).
// It runs the app's own classes through StackClient, with its app home in
// $ZPCHAT_HOME, and takes one JSON command per line on standard input,
// answering each with one JSON line on standard output once it is done;
// between commands it keeps the session running. Logging goes to standard
// error.
//
//   {"op":"fetchConfig","url":U}              the configuration, applied
//   {"op":"signUp","phone":P,"password":W,"nickname":N}
//   {"op":"signIn","phone":P,"password":W}    -> "userId"
//   {"op":"addFriend","userId":U,"fromAddType":T}
//   {"op":"loginXmpp"}
//   {"op":"sendText","to":U,"text":T[,"room":true][,"mentions":IDS]}  -> "messageId"
//   {"op":"friendMessage","to":U,"type":T[,"content":C]}  a message of the
//                                              friend-request protocol (500
//                                              to 599), as the new-friend
//                                              list sends it -> "messageId"
//   {"op":"joinRoom","room":J,"title":T}       the rooms the API lists for me
//                                              ("rooms"), then J joined
//   {"op":"waitStored","peer":U,"messageId":M,"column":C,"value":V,"seconds":S}
//                                              until that row's column holds V
//   {"op":"waitRoom","room":J[,"name":N][,"groupStatus":G],"seconds":S}
//                                              until the room's row is stored
//                                              (named N), its chat room joined
//                                              (with G other than 0: its row
//                                              has that status and the chat
//                                              room is left) -> "name" and
//                                              "groupStatus" of the row
//   {"op":"locate","latitude":A,"longitude":O,"geocoder":U}  placed there by
//                                              the location stand-in, the
//                                              stack's geocoder at U
//   {"op":"faceQuery","isQuery":Q,"password":C}  "room/location/query" with
//                                              my position
//   {"op":"faceJoin","jid":J}                  "room/location/join"
//   {"op":"waitRemind","room":J,"type":T[,"content":C],"seconds":S}
//                                              until a room remind of J of
//                                              that type (and content) was
//                                              posted since the start
//                                              -> "content"
//   {"op":"dissolveRoom","room":J}             "room/delete" of the stored
//                                              room J, then its chat room
//                                              destroyed from the pool
//   {"op":"askToJoin","roomName":N,"reason":R[,"userIds":I,"isInvite":B]}
//                                              the first room "room/list"
//                                              finds under that name asked
//                                              for, as the group search asks:
//                                              a 916 to its owner ("isInvite"
//                                              true, my id, unless given)
//                                              -> "room" (its JID), "messageId"
//   {"op":"makeRoom","room":J,"title":T}       the chat room J made on the XMPP
//                                              server and joined
//   {"op":"roomCall","path":P,"fields":{...}}  one room endpoint ("room/add",
//                                              "room/update",
//                                              "room/member/delete",
//                                              "room/member/update") with
//                                              those fields, as the group
//                                              screens send them
//   {"op":"liveCall","path":P,"fields":{...}}  one live-room endpoint
//                                              ("liveRoom/..."), with those
//                                              fields, as the live screens
//                                              send them
//   {"op":"circleCall","path":P,"fields":{...}}  one friend-circle write
//                                              ("b/circle/msg/add",
//                                              ".../praise/add",
//                                              ".../comment/add",
//                                              ".../delete") with those
//                                              fields, as the feed sends them
//   {"op":"sendFile","to":U,"name":N,"bytes":B}  B uploaded to the API's own
//                                              upload service and sent as a
//                                              file message named N (taken
//                                              as it is given)
//                                              -> "messageId", "url"
//   {"op":"dbFile"}                            -> "path" of my database file
//   {"op":"quit"}
// Every answer has "ok"; API answers add "kind", "code" and "data".
//
// Usage: zpchat-e2e-client --api-key KEY --ca-file FILE

#include "StackClient.h"

#include "BuildSettings.h"
#include "Clock.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "ZPMultipleLogin.h"
#include "ZPSensitiveLogFields.h"
#include "ZPEndpoints.h"
#include "ZPServer+Room.h"
#include "ZPServer+Upload.h"
#include "ZPXMPP.h"

#include "AppPaths.h"
#include "FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

nlohmann::json answerOf(const StackClient::Result& r) {
    return {{"ok", r.ok()},
            {"kind", r.kind},
            {"code", r.code()},
            {"data", r.dict.is_object() && r.dict.contains("data") ? r.dict["data"] : r.dict},
            {"error", r.error}};
}

// One endpoint with the command's "fields", as a screen sends them.
nlohmann::json callWithFields(StackClient& client, const std::string& path, const nlohmann::json& given) {
    std::vector<std::string> keys;
    for (auto it = given.begin(); it != given.end(); ++it) keys.push_back(it.key());
    std::vector<ZPServer::Field> fields;
    for (const auto& key : keys) fields.emplace_back(key.c_str(), given[key]);
    return answerOf(client.request([&](ZPServer& s, const auto& to) { s.call(path, fields, to); }));
}

std::string text(const nlohmann::json& command, const char* key) {
    const auto it = command.find(key);
    if (it == command.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The room reminds posted since the start: room JID, type, content.
struct SeenRemind {
    std::string room;
    int type;
    std::string content;
};
std::vector<SeenRemind>& seenReminds() {
    static std::vector<SeenRemind> seen;
    return seen;
}

nlohmann::json run(StackClient& client, const nlohmann::json& c, bool* quit) {
    const std::string op = text(c, "op");
    if (op == "fetchConfig") return answerOf(client.fetchConfig(text(c, "url")));
    if (op == "signUp") return answerOf(client.signUp(text(c, "phone"), text(c, "password"), text(c, "nickname")));
    if (op == "signIn") {
        auto answer = answerOf(client.signIn(text(c, "phone"), text(c, "password")));
        answer["userId"] = StackClient::myUserId();
        return answer;
    }
    if (op == "addFriend")
        return answerOf(client.addFriend(text(c, "userId"), c.value("fromAddType", 0)));
    if (op == "loginXmpp") return {{"ok", client.loginXmpp()}};
    if (op == "sendText") {
        auto m = client.sendText(text(c, "to"), text(c, "text"), c.value("room", false), text(c, "mentions"));
        return {{"ok", m->messageId.has_value()}, {"messageId", m->messageId.value_or("")}};
    }
    if (op == "friendMessage") {
        QV_ZPUserObject partner;
        partner.userId = text(c, "to");
        const std::string id = partner.doSendMsg(c.value("type", 0), text(c, "content"));
        return {{"ok", !id.empty()}, {"messageId", id}};
    }
    if (op == "joinRoom") {
        const auto listed =
            client.request([](ZPServer& s, const auto& to) { s.rooms().QV_listHisRoomWithPage(0, 100, to); });
        nlohmann::json rooms = nlohmann::json::array();
        if (listed.array.is_array())
            for (const auto& r : listed.array) rooms.push_back(r.value("jid", ""));
        const bool joined = listed.ok() && client.enterRoom(text(c, "room"), text(c, "title"), false);
        return {{"ok", joined}, {"rooms", rooms}};
    }
    if (op == "waitStored") {
        const auto want = c.value("value", nlohmann::json());
        std::optional<nlohmann::json> got;
        const bool ok = client.runUntil(
            [&] {
                got = StackClient::storedValue(StackClient::myDbFile(), text(c, "peer"), text(c, "messageId"),
                                               text(c, "column"));
                return got && *got == want;
            },
            c.value("seconds", StackClient::kPatienceSeconds));
        return {{"ok", ok}, {"value", got.value_or(nullptr)}};
    }
    if (op == "waitRoom") {
        const std::string jid = text(c, "room");
        const std::string wantedName = text(c, "name");
        const int64_t wantedStatus = c.value("groupStatus", int64_t{0});
        std::string name;
        int64_t status = -1;
        const bool ok = client.runUntil(
            [&] {
                auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
                if (!row) return false;
                name = row->userNickname;
                status = ZPInteger(row->groupStatus);
                auto room = ZPXMPP::sharedInstance().roomPool().getRoom(jid);
                const bool inRoom = room && room->isConnected;
                return (wantedName.empty() || name == wantedName) && status == wantedStatus &&
                       inRoom == (wantedStatus == 0);
            },
            c.value("seconds", StackClient::kPatienceSeconds));
        return {{"ok", ok}, {"name", name}, {"groupStatus", status}};
    }
    if (op == "locate")
        return {{"ok", client.locate(c.value("latitude", 0.0), c.value("longitude", 0.0), text(c, "geocoder"))}};
    if (op == "faceQuery")
        return answerOf(client.request([&](ZPServer& s, const auto& to) {
            s.rooms().QV_roomLocationQueryWithIsQuery(c.value("isQuery", 0), text(c, "password"), to);
        }));
    if (op == "faceJoin")
        return answerOf(client.request(
            [&](ZPServer& s, const auto& to) { s.rooms().QV_roomLocationJoinWithJid(text(c, "jid"), to); }));
    if (op == "waitRemind") {
        const std::string room = text(c, "room");
        const int type = c.value("type", 0);
        const auto content = c.find("content");
        std::string got;
        const bool ok = client.runUntil(
            [&] {
                for (const auto& r : seenReminds())
                    if (r.room == room && r.type == type &&
                        (content == c.end() || (content->is_string() && *content == r.content))) {
                        got = r.content;
                        return true;
                    }
                return false;
            },
            c.value("seconds", StackClient::kPatienceSeconds));
        return {{"ok", ok}, {"content", got}};
    }
    if (op == "dissolveRoom") {
        const std::string jid = text(c, "room");
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
        if (!row || !row->roomId) return {{"ok", false}, {"error", "no stored room"}};
        const auto deleted = client.request([&](ZPServer& s, const auto& to) { s.rooms().delRoom(*row->roomId, to); });
        if (deleted.ok())
            if (auto room = ZPXMPP::sharedInstance().roomPool().getRoom(jid); room && room->xmppRoom())
                room->xmppRoom()->destroyRoom();
        return answerOf(deleted);
    }
    if (op == "askToJoin") {
        const std::string name = text(c, "roomName");
        const auto listed = client.request([&](ZPServer& s, const auto& to) { s.rooms().listRoom(0, name, to); });
        nlohmann::json room;
        if (listed.array.is_array())
            for (const auto& r : listed.array)
                if (r.is_object() && r.value("name", "") == name) {
                    room = r;
                    break;
                }
        if (!listed.ok() || !room.is_object()) return {{"ok", false}, {"data", listed.array}};
        const auto& me = ZPServer::sharedServer().myself;
        auto request = std::make_shared<QV_ZPMessageObject>();
        request->fromUserId = StackClient::myUserId();
        request->fromUserName = me ? me->userNickname : std::string();
        request->toUserId = text(room, "userId");
        request->toUserName = text(room, "nickname");
        request->type = QV_ZPMessageObject::kTypeRoomJoinVerify;
        request->setTimeSend(platform::wallNow());
        const std::string ids = c.contains("userIds") ? text(c, "userIds") : StackClient::myUserId();
        request->objectId = nlohmann::json{{"userIds", ids},
                                           {"userNames", request->fromUserName.value_or("")},
                                           {"roomJid", text(room, "jid")},
                                           {"reason", text(c, "reason")},
                                           {"isInvite", c.value("isInvite", true)}}
                                .dump(2);
        request->setMsgId();
        ZPXMPP::sharedInstance().sendMessage(request, std::nullopt);
        return {{"ok", true}, {"room", text(room, "jid")}, {"messageId", request->messageId.value_or("")}};
    }
    if (op == "makeRoom") return {{"ok", client.enterRoom(text(c, "room"), text(c, "title"), true)}};
    if (op == "roomCall" || op == "circleCall") {
        const std::string path = text(c, "path");
        const bool room = path == zpendpoints::kRoomAdd || path == zpendpoints::kRoomUpdate ||
                          path == zpendpoints::kRoomMemberDelete || path == zpendpoints::kRoomMemberUpdate;
        const bool circle = path == zpendpoints::kBCircleMsgAdd || path == zpendpoints::kBCircleMsgPraiseAdd ||
                            path == zpendpoints::kBCircleMsgCommentAdd || path == zpendpoints::kBCircleMsgDelete;
        if (op == "roomCall" ? !room : !circle) return {{"ok", false}, {"error", "no " + op + ": " + path}};
        return callWithFields(client, path, c.value("fields", nlohmann::json::object()));
    }
    if (op == "liveCall") {
        const std::string path = text(c, "path");
        if (path.rfind("liveRoom/", 0) != 0) return {{"ok", false}, {"error", "no live-room call: " + path}};
        return callWithFields(client, path, c.value("fields", nlohmann::json::object()));
    }
    if (op == "sendFile") {
        // The bytes are uploaded from a file of the outgoing folder; the
        // message names the file N as given, which may be anything a
        // client of another make sends.
        const std::string name = text(c, "name");
        const std::string folder = platform::AppPaths::home() + "/outgoing";
        platform::FileSystem::createDirectories(folder);
        const std::string path = folder + "/file.bin";
        const std::string bytes = text(c, "bytes");
        if (!platform::FileSystem::writeAtomically(path, bytes)) return {{"ok", false}, {"error", "not written"}};
        auto file = std::make_shared<QV_ZPMessageObject>();
        file->setMsgId();
        const auto stored = client.request([&](ZPServer& s, const auto& to) {
            s.uploads().uploadFileValidTimeMessageIdToView(path, std::nullopt, file->messageId.value_or(""), to);
        });
        std::string url;
        const auto& uploaded = stored.dict.is_object() && stored.dict.contains("data") ? stored.dict["data"] : stored.dict;
        if (uploaded.is_object() && uploaded.contains("others") && uploaded["others"].is_array())
            for (const auto& e : uploaded["others"])
                if (e.is_object() && e.contains("oUrl") && e["oUrl"].is_string()) url = e["oUrl"];
        if (url.empty()) {
            auto answer = answerOf(stored);
            answer["ok"] = false;
            return answer;
        }
        file->fromUserId = StackClient::myUserId();
        file->toUserId = text(c, "to");
        file->type = QV_ZPMessageObject::kTypeFile;
        file->content = url;
        file->setFileName(name);
        file->fileSize = static_cast<int64_t>(bytes.size());
        file->isUpload = 1;
        file->setTimeSend(platform::wallNow());
        file->insert(std::nullopt);
        ZPXMPP::sharedInstance().sendMessage(file, std::nullopt);
        return {{"ok", true}, {"messageId", file->messageId.value_or("")}, {"url", url}};
    }
    if (op == "dbFile") return {{"ok", true}, {"path", StackClient::myDbFile()}};
    if (op == "quit") {
        *quit = true;
        return {{"ok", true}};
    }
    return {{"ok", false}, {"error", "unknown command"}};
}

} // namespace

int main(int argc, char** argv) {
    std::string apiKey, caFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--api-key") apiKey = argv[i + 1];
        else if (arg == "--ca-file") caFile = argv[i + 1];
    }
    if (apiKey.empty() || caFile.empty()) {
        std::fputs("usage: zpchat-e2e-client --api-key KEY --ca-file FILE\n", stderr);
        return 2;
    }

    registerSensitiveLogFields();
    auto clock = platform::RunLoop::main().useManualClock();
    platform::UserDefaults::standard().set("kLocalLanguage", "en");
    QV_ZPConstant::sharedConstant().resetlocalized();
    auto& settings = BuildSettings::shared();
    settings.set("apiKey", apiKey);
    settings.set("xmppCaFile", caFile);
    settings.set("reachabilityProbeHost", "127.0.0.1");

    StackClient client(clock);
    auto remindToken = platform::observe(zpgroups::kRoomNotification, [](const std::shared_ptr<QV_ZPRoomRemind>& r) {
        if (r) seenReminds().push_back({r->objectId.value_or(""), r->type.value_or(0), r->content.value_or("")});
    });
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    std::string input;
    bool quit = false;
    while (!quit) {
        client.runUntil([] { return true; }, 0.05);
        platform::RunLoop::main().runOnce(0.05);
        char buffer[4096];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n == 0) break; // the test has gone
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (n > 0) input.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; !quit && (end = input.find('\n')) != std::string::npos;) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            const auto command = nlohmann::json::parse(line, nullptr, false);
            const auto answer = command.is_object() ? run(client, command, &quit)
                                                    : nlohmann::json{{"ok", false}, {"error", "not JSON"}};
            const std::string out = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            if (::write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size())) quit = true;
        }
    }

    // As a signed-in app ends: the session first, then the shared objects.
    ZPXMPP::resetForTesting();
    ZPMultipleLogin::resetForTesting();
    ZPServer::resetForTesting();
    platform::RunLoop::main().resetForTesting();
    return 0;
}
