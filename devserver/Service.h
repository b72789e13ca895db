#pragma once

#include "ApiCall.h"
#include "DevServer.h"
#include "ObjectStorage.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

// The server's state behind the HTTP front: the database, the endpoint
// table and the services handlers share. Every method runs under the lock
// taken by DevServer for the request (one request at a time).
class Service {
public:
    explicit Service(Options options);
    ~Service();

    // Opens the database and creates the tables. Throws std::runtime_error.
    void open();
    void close();

    const Options& options() const { return options_; }
    platform::Database& db() const { return *db_; }
    double now() const;

    // Addresses the configuration reply names (filled once the port is known).
    void setBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    const std::string& baseUrl() const { return baseUrl_; }
    // The conference service's address ("jitsiServer"); empty: none runs.
    void setConferenceUrl(std::string url) { conferenceUrl_ = std::move(url); }
    // The conference service's address; empty while none runs.
    const std::string& conferenceUrl() const { return conferenceUrl_; }
    const std::string& uploadFolder() const { return uploadFolder_; }
    // The object-storage stand-in's key pair (made once, at construction).
    const ObjectStorageKeys& objectStorageKeys() const { return objectStorageKeys_; }

    // The data of the "config" reply.
    nlohmann::json configData() const;

    // Whether `path` is a page a browser opens (Access::Page): its answer
    // to `handle` is {"html", "status" when not 200}.
    bool servesPage(const std::string& path) const;
    // Runs one API request: signature, token, handler in a transaction.
    // Returns the reply JSON (never throws).
    nlohmann::json handle(const std::string& path, ApiCall::Fields fields,
                          std::vector<UploadedFile> files);
    // A reply as it goes on the wire: {"resultCode", "resultMsg", "data",
    // "currentTime" (milliseconds)}.
    nlohmann::json reply(int64_t resultCode, const std::string& message,
                         const nlohmann::json& data) const;

    // A command of the stack itself (scripts/run-server set-balance, ...;
    // posted to kStackCommandPath with the stack's secret): a JSON object
    // of "command" and the command's fields, run as an endpoint of its own
    // table without signature or token, its reply as an API reply. Takes
    // the lock itself.
    nlohmann::json runStackCommand(const std::string& body);

    // The live streams of the stack's RTMP server; null without one. Set
    // by DevServer while it runs.
    LiveStreams* liveStreams = nullptr;

    // The archive feed (see DevServer::recordChatMessage).
    bool recordChatMessage(const ChatRecord& record);
    // One batch of the XMPP server's archive feed: a JSON array of the
    // messages it routed, each {"id", "type": "chat" | "groupchat",
    // "from", "to" (JIDs as the server stamped them), "body" (the JSON body
    // as text), "stanza" (optional XML text)}. Stored in one transaction;
    // entries that name no user of this stack's domain, no room of its
    // multi-user-chat host, or carry no JSON object body are skipped. The
    // reply counts both; a batch that is no JSON array changes nothing and
    // fails. Takes the lock itself.
    nlohmann::json recordFeed(const std::string& batch);

    // "getImgCode?telephone=<area code digits><number>": a new image
    // captcha for that number (Verification.cpp), replacing its last one.
    struct Image {
        int status = 200;
        std::string contentType;
        std::string body;
    };
    Image captchaImage(const std::string& telephone);

    // Registers an XMPP account for a new user; throws ApiFailure when
    // Prosody refuses. Does nothing without a Prosody configuration.
    void createXmppAccount(int64_t userId, const std::string& xmppPassword);
    // Changes the XMPP password of an existing user's account; throws
    // ApiFailure when Prosody refuses. Does nothing without a Prosody
    // configuration.
    void changeXmppPassword(int64_t userId, const std::string& xmppPassword);

    // The token's user id, or the failure code (1030101 / 1030102).
    std::pair<int64_t, int64_t> checkToken(const std::string& token) const;

    // DevServer::setPayPassword (Passwords.cpp). Takes the lock itself.
    bool setPayPassword(int64_t userId, const std::string& payPasswordDigest);
    // DevServer::issueQrLoginToken and qrLoginConfirmedBy (QrLogins.cpp).
    // Take the lock themselves.
    std::string issueQrLoginToken(QrLoginKind kind);
    int64_t qrLoginConfirmedBy(const std::string& token);

    std::mutex mutex;
    // Called with the lock held for each chat message the archive stores,
    // with its parsed body (the conference service notes invitations).
    std::function<void(const ChatRecord&, const nlohmann::json& body)> onChatStored;

private:
    // recordChatMessage without taking the lock.
    bool storeChatRecord(const ChatRecord& record);
    bool signatureMatches(const ApiCall& call, std::string_view tokenField) const;
    // Runs a handler in one transaction: the reply, a refusal's reply, or
    // the internal failure's.
    nlohmann::json runHandler(const std::string& path, const Endpoint& endpoint, ApiCall& call);
    // Gives the transfers nobody received within a day back to their payers
    // (Wallet.h), in a transaction of its own, before a request is served.
    void returnOverdueTransfers();
    // Runs the writes a refused request keeps (ApiCall::keepEvenIfRefused)
    // in a transaction of their own.
    void keepRefusedWrites(const ApiCall& call);

    Options options_;
    std::shared_ptr<platform::Database> db_;
    EndpointTable endpoints_;
    EndpointTable stackCommands_;
    std::string baseUrl_;
    std::string conferenceUrl_;
    std::string uploadFolder_;
    ObjectStorageKeys objectStorageKeys_;
};

} // namespace devserver
