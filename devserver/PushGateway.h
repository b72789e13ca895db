#pragma once

#include "ApiCall.h"

#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <string>

namespace httplib {
struct Response;
}

namespace devserver {

class Service;

// The stack's push service, in the place of the vendors' push servers: it
// issues device tokens, holds each running client's stream and sends the
// payloads of chat messages to users who are not connected to XMPP.
//
//  - POST push/register {installId, appId}: {"token": 64 hex digits}, the
//    same for every registration of one install of one app.
//  - GET push/stream?token=...: a long-lived reply of one JSON event a
//    line, {"kind": "push" | "launch", "payload": {...}}, and an empty line
//    when nothing happened for kHeartbeatSeconds. A token it never issued
//    gets 404. A second stream of one token takes over from the first.
//    Payloads for a token without an open stream are kept (the latest
//    kKeptPerToken, in the database) and come first on its next stream, as
//    "launch" events; so do those a failed write left undelivered.
//  - POST internal/push (mod_zin_offline_push, with the stack's secret): a
//    chat message {"id", "from", "to", "body"} to a user of the domain with
//    no online resource. A visible message is pushed to every device token
//    the user bound with "user/apns/setToken" that this service issued
//    (VoIP tokens are for calls and take none), unless the user blacklisted
//    the sender or muted them (the friend's "offlineNoPushMsg"). The
//    payload: {"aps": {"alert": {"title", "body"}, "sound": "default"},
//    "messageType" (text), "from" (the sender's user id), "messageId"}; the
//    title is the user's remark for the sender, else the sender's nickname.
//
// Everything runs under the service's lock; a stream waits on it between
// events. close() ends every stream (before the HTTP server stops).
class PushGateway {
public:
    static constexpr int kHeartbeatSeconds = 10;
    static constexpr int kKeptPerToken = 50;

    explicit PushGateway(Service& service);
    ~PushGateway();
    PushGateway(const PushGateway&) = delete;
    PushGateway& operator=(const PushGateway&) = delete;

    static constexpr const char* kRegisterPath = "push/register";
    static constexpr const char* kStreamPath = "push/stream";

    void serveRegister(const ApiCall::Fields& fields, httplib::Response& res);
    void serveStream(const std::string& token, httplib::Response& res);
    // The reply to internal/push (takes the lock itself).
    nlohmann::json pushOfflineMessage(const std::string& body);

    void close();

    struct Stream;

private:
    // With the lock held.
    void attach(const std::string& token, const std::shared_ptr<Stream>& stream);
    void detach(const std::string& token, const std::shared_ptr<Stream>& stream);
    void deliver(const std::string& token, const std::string& payload);
    void keep(const std::string& token, const std::string& payload);

    Service& service_;
    std::map<std::string, std::shared_ptr<Stream>> open_;
    std::condition_variable changed_;
    bool closing_ = false;
};

} // namespace devserver
