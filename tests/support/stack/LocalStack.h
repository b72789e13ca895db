#pragma once

#include "DevServer.h"
#include "ProsodyServer.h"
#include "RtmpServer.h"
#include "TestPaths.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The local server stack as a fixture of end-to-end tests and benchmarks:
// what scripts/run-server starts, on free loopback ports with its data in
// temporary folders.
//
//  - The development API server (devserver::DevServer, in this process):
//    every new account is registered with the Prosody below, and the
//    configuration reply names that Prosody.
//  - A real Prosody (ProsodyServer) with the project's modules: the batched
//    acknowledgement, the server's receipts, the redelivery of kept
//    messages, message archiving (mod_mam, mod_muc_mam), the
//    multi-user-chat component with the rooms' identity rules
//    (mod_zin_room_identity), and the archive feed (mod_zin_archive_feed)
//    that posts every routed chat message to the API server's archive with
//    the stack's shared secret (a random value in a 0600 file of the data
//    folder, never logged), and the offline pushes (mod_zin_offline_push)
//    that hand it, with the same secret, each chat message to a user who
//    is not online, for the API server's push service (PushGateway); and
//    the rooms' messages (mod_zin_room_messages) that the API server hands
//    it, with the same secret, after each room change it accepts.
//  - With Options::conference, the API server's conference service
//    (devserver::ConferenceService) on a free loopback port of its own:
//    conferenceUrl() is its address, which the configuration reply names
//    as "jitsiServer" (the same after restart()); its invitations come
//    through the archive feed.
//
// With Options::rtmp, the stack's RTMP server too (RtmpServer: nginx with
// the RTMP module), whose publish callback the API server answers with the
// same secret in its address; api().createLiveStream() makes streams there.
//
// The API server's port is picked free before Prosody is told it; when
// another process takes it before the API server binds it, the first start
// begins again on another port (a few times at most).
//
// restart() stops both and starts them again on the same ports and data,
// the way the stack comes back after a reboot. The destructor stops both
// and removes the data, except when the current test has failed: then it is
// kept and its place printed.
class LocalStack {
public:
    struct Options {
        // The key requests are signed with (the client's "apiKey" setting).
        std::string apiKey;
        // Seconds a login token stays valid.
        double tokenLifetime = 30.0 * 24 * 3600;
        // The API server's clock (seconds since 1970); the system clock
        // when empty.
        std::function<double()> clock;
        std::size_t maxBodyBytes = 48u * 1024 * 1024;
        // Prosody's log level: "debug" logs every stanza, "info" is quiet.
        std::string xmppLogLevel = "debug";
        // One log line per API request.
        bool logRequests = false;
        // The sign-up switches of the configuration reply.
        devserver::SignUpSwitches signUp;
        // The wallet's switches: the channels the stack serves.
        devserver::WalletSwitches wallet;
        // The app's registrations at the vendors the stack plays (WeChat
        // app id and secret, QQ app id); empty: that external login is off.
        std::string weChatAppId;
        std::string weChatAppSecret;
        std::string qqAppId;
        // The partner apps of the open authorisation (app id, secret, name,
        // callback address, certified).
        std::vector<devserver::OpenApp> openApps;
        // The object storage stand-in (devserver::Options::objectStorage):
        // api().objectStorageUrl() is its address, and
        // api().setObjectStorageFailing() makes it refuse objects.
        bool objectStorage = false;
        // The RTMP server (off: most tests need no live stream and do not
        // pay for an nginx).
        bool rtmp = false;
        // The conference service (off by default: its workers are threads).
        bool conference = false;
        bool startNow = true;
    };

    explicit LocalStack(Options options);
    ~LocalStack();
    LocalStack(const LocalStack&) = delete;
    LocalStack& operator=(const LocalStack&) = delete;

    // Prosody first (the feed waits for the API server), then the API
    // server, then the RTMP server when there is one. Throws std::runtime_error when either does not come up.
    void start();
    // The RTMP server, the API server, so no request of the feed is cut
    // off, then Prosody.
    void stop();
    void restart();
    bool running() const;

    devserver::DevServer& api() { return *api_; }
    ProsodyServer& xmpp() { return *xmpp_; }
    // Only with Options::rtmp (std::logic_error otherwise).
    RtmpServer& rtmp();

    // Where the client starts: the configuration address.
    std::string configUrl() const { return api_->configUrl(); }
    // The conference service's base address ("http://127.0.0.1:<port>/"),
    // "" without Options::conference.
    std::string conferenceUrl() const { return api_->conferenceUrl(); }

    // A new phone account (its XMPP account too, as the app's registration
    // makes it), signed in through the API's own login: its user id, its
    // API login token (the "access_token" the app sends, which the
    // conference service's joins take) and the password it logs in to XMPP
    // with. Throws std::runtime_error when the stack refuses.
    struct SignedInUser {
        int64_t userId = 0;
        std::string token;
        std::string password; // as typed: "pw-<phone>"
        std::string xmppPassword;
    };
    SignedInUser signedInUser(const std::string& phone, const std::string& nickname);
    // An existing phone account (one made with devserver::createUser, say)
    // signed in the same way, with its password as typed.
    SignedInUser logIn(const std::string& phone, const std::string& password, const std::string& areaCode = "86");
    // One API request of that user as the app signs it, over HTTP on a
    // connection of its own: the reply's JSON, null when none came.
    nlohmann::json requestAs(const SignedInUser& user, const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& fields) const;
    // The certificate authority the client trusts for XMPP.
    const std::string& caFile() const { return xmpp_->caFile(); }
    // The API server's data folder (devserver.sqlite, uploads).
    const std::string& dataFolder() const { return data_.path(); }

    // Messages the archive holds now (read on a connection of its own).
    int64_t archivedCount() const;
    // Whether the archive holds a message with that id.
    bool archived(const std::string& messageId) const;

    // What the stand-in SMS gateway last sent to a number (area code and
    // number, digits only), or "" when it sent nothing; and the text of the
    // number's image captcha now waiting, or "" when there is none.
    std::string lastSmsCode(const std::string& telephone) const;
    std::string captchaText(const std::string& telephone) const;

    // Whether the API server still takes the login token (a password
    // change or reset ends every token of the account; so does a logout).
    bool tokenValid(const std::string& token) const;
    // Gives the user a pay password (as typed), as the wallet would; false
    // for a user the server does not have.
    bool setPayPassword(int64_t userId, const std::string& payPassword) {
        return api_->setPayPassword(userId, payPassword);
    }
    // A new login QR code of that kind, as a console or the desktop client
    // would show it (five minutes, one confirmation), and the user who
    // confirmed it (0 while nobody has).
    std::string issueQrLoginToken(devserver::QrLoginKind kind) { return api_->issueQrLoginToken(kind); }
    int64_t qrLoginConfirmedBy(const std::string& token) const { return api_->qrLoginConfirmedBy(token); }
    // One of the stack's operator commands ("confirm-bank-order", ...), as
    // scripts/run-server sends it: false with the refusal in `error`.
    bool stackCommand(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string* error) const;

private:
    devserver::Options apiOptions() const;
    // The API server's clock.
    double now() const;
    // Prosody and the RTMP server (told the API server's port) and the API
    // server, not started.
    void makeServers();

    Options options_;
    zpchat::testing::ScratchFolder data_;
    std::string secretFile_;
    std::string secret_;
    int apiPort_ = 0;
    // Prosody's HTTP port, where the API server's room messages go.
    int xmppHttpPort_ = 0;
    // The conference service's port (Options::conference), kept by restart().
    int conferencePort_ = 0;
    std::unique_ptr<ProsodyServer> xmpp_;
    std::unique_ptr<RtmpServer> rtmp_;
    std::unique_ptr<devserver::DevServer> api_;
};
