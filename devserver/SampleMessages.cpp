// `zpchat-devserver send-samples`: chat messages from one user of the stack
// to another, sent through the XMPP server as that user (logged in with the
// password the client would use), in the message body the app itself sends.

#include "DevServer.h"

#include "Model.h"
#include "RunLoop.h"
#include "Service.h"
#include "XmlElement.h"
#include "XmppStream.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

namespace devserver {

namespace {

constexpr double kSamplePatience = 30.0;

// The message types the samples use.
constexpr int kSampleText = 1;
constexpr int kSampleImage = 2;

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
        {kSampleText, "A page to look at: https://www.example.com/news?id=42", 0},
        {kSampleText, "Call me on 13800138000 this evening", 0},
        {kSampleText, "This text burns once read [哈哈]", 1},
        {kSampleImage, stickerUrl, 0},
    };
    std::vector<nlohmann::json> bodies;
    int n = 0;
    for (const auto& s : samples) {
        nlohmann::json body = {{"messageId", model::randomHex(16)},
                               {"fromUserName", fromName},
                               {"toUserName", toName},
                               {"timeSend", now + 0.001 * n++},
                               {"deleteTime", 0},
                               {"type", s.type},
                               {"fromUserId", std::to_string(fromUserId)},
                               {"toUserId", std::to_string(toUserId)},
                               {"content", s.content}};
        if (s.isReadDel != 0) body["isReadDel"] = s.isReadDel;
        bodies.push_back(std::move(body));
    }
    return bodies;
}

bool sendSampleMessages(const Options& options, const SampleMessages& samples, const std::string& password,
                        std::string* error) {
    std::string salt, fromName, toName;
    {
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
        const bool right = known && model::sameSecret(model::passwordCheck(rs.stringForColumn(0), model::md5(password)),
                                                      rs.stringForColumn(1));
        if (known) {
            salt = rs.stringForColumn(0);
            fromName = rs.stringForColumn(2);
        }
        rs.close();
        if (!right) {
            *error = "no user " + std::to_string(samples.fromUserId) + " with that password";
            return false;
        }
        if (!model::userExists(db, samples.toUserId) || samples.toUserId == samples.fromUserId) {
            *error = "no other user " + std::to_string(samples.toUserId) + " to send to";
            return false;
        }
        toName = model::nicknameOf(db, samples.toUserId);
        service.close();
    }

    platform::XmppStream::Config c;
    c.host = options.xmppHost;
    c.port = options.xmppPort;
    c.domain = options.xmppDomain;
    c.jid = std::to_string(samples.fromUserId) + "@" + options.xmppDomain + "/samples";
    c.caFile = samples.xmppCaFile;
    c.connectTimeout = kSamplePatience;
    c.reconnectDelays = {};
    c.password = model::xmppPassword(model::md5(password), salt);
    platform::XmppStream stream(c);
    bool connected = false;
    bool lost = false;
    std::string lostWhy;
    stream.onConnected = [&] { connected = true; };
    stream.onDisconnected = [&](platform::XmppStream::DisconnectReason reason, const std::string& message) {
        lost = true;
        lostWhy = std::string(platform::XmppStream::reasonName(reason)) + (message.empty() ? "" : ": " + message);
    };
    auto& loop = platform::RunLoop::main();
    stream.connect();
    if (!loop.runUntil([&] { return connected || lost; }, kSamplePatience) || !connected) {
        *error = "cannot log in to the XMPP server as user " + std::to_string(samples.fromUserId) +
                 (lostWhy.empty() ? "" : " (" + lostWhy + ")");
        stream.disconnect();
        return false;
    }
    const std::string to = std::to_string(samples.toUserId) + "@" + options.xmppDomain;
    const std::string sticker = "http://" + options.host + ":" + std::to_string(options.port) +
                                "/files/stickers/1/1.gif";
    for (const auto& body : sampleMessageBodies(samples.fromUserId, fromName, samples.toUserId, toName,
                                                sampleNow(options),
                                                sticker)) {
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
