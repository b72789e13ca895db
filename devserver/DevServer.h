#pragma once

#include "LiveStreams.h"
#include "ProsodyConfig.h"
#include "RtmpConfig.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

inline constexpr const char* kObjectStorageBucket = "zpchat-local";
inline constexpr const char* kObjectStorageRegion = "local";
// Where the stand-in of the object storage takes and serves objects.
inline constexpr const char* kObjectStoragePath = "cos/";
// The first kind's endpoint host as the configuration names it.
inline constexpr const char* kObjectStorageEndpoint = "obs.local";
inline constexpr const char* kUploadServletPath = "upload/UploadServlet";
// Where the stack's own commands are posted (Service::runStackCommand,
// sendStackCommand in LiveRooms.h), with the stack's secret.
inline constexpr const char* kStackCommandPath = "internal/command";

// Sign-up and sign-in switches, as the configuration reply names them.
struct SignUpSwitches {
    // SMS codes required for a phone registration ("isOpenSMSCode").
    bool smsCodes = false;
    // Invitation codes ("registerInviteCode"): 0 none, 1 required, 2 (or any
    // other value) optional; a given code must be one of inviteCodes, a
    // user's own invitation code or a valid pass card (Invites.cpp).
    int registerInviteCode = 0;
    std::vector<std::string> inviteCodes;
    // The client locates itself ("isOpenPositionService" 0).
    bool locating = false;
    // Security questions offered at registration ("isQestionOpen").
    int questionsOpen = 0;
    // Registration by phone (0), by account name (1) or both (2).
    int regeditPhoneOrName = 2;
};

// The wallet's switches and limits, as the configuration reply names them
// (a switch is sent as 1 or 0). Each is off unless asked for; the stack
// serves the recharges of the switches it has (Recharges.h) and no
// withdrawal.
struct WalletSwitches {
    bool aliPay = false;         // "aliPayStatus": recharge by Alipay
    bool weChatPay = false;      // "wechatPayStatus": recharge by WeChat Pay
    bool yunPay = false;         // "yunPayStatus": by bank transfer and the web gateway
    bool hmPay = false;          // "hmPayStatus": the wallet's web-payment recharge
    bool hmWithdraw = false;     // "hmWithdrawStatus": and its withdrawal
    bool aliWithdraw = false;    // "aliWithdrawStatus"
    bool weChatWithdraw = false; // "wechatWithdrawStatus"
    bool withdrawToAdmin = false; // "isWithdrawToAdmin": withdrawals reviewed by the operator
    // "transferRate": the withdrawal fee in percent.
    double transferRatePercent = 0.6;
    // "minWithdrawToAdmin" and "maxSendRedPagesAmount": yuan, as texts.
    std::string minWithdrawToAdmin = "1";
    std::string maxSendRedPacketAmount = "200";
    // Seeds the split of lucky red packets, so that a run repeats.
    uint64_t luckySeed = 20260101;
};

// A withdrawal way the operator offers ("user/getWithdrawWay",
// WithdrawAccounts.h): sort 1 is Alipay, 5 the bank card, any other number
// a way of the operator's own whose accounts hold the values of its fields
// (the first five of them).
struct WithdrawWay {
    struct Field {
        std::string name;
        bool required = false;
    };
    std::string keyId;
    std::string name;
    int64_t sort = 0;
    bool offered = true;
    std::vector<Field> fields;
};
// The stack's ways: Alipay (1), the bank card (5) and a way of six fields
// (7).
std::vector<WithdrawWay> defaultWithdrawWays();

// An acceptor of the coin portal (CoinPortal.h): the pay type "zfid" /
// "zfmc" a buyer picks and the account he pays the coins' price to. Orders
// keep these values as they were when placed.
struct CoinAcceptor {
    std::string zfid;     // the pay type's id
    std::string zfmc;     // its name; the orders' "types"
    std::string zhmc;     // the account's name
    std::string zhanghao; // the account, or the card number
    std::string khyh;     // a card's bank
    std::string khdz;     // and branch
    std::string mobile;   // the acceptor's phone: digits, perhaps after a "+"
    std::string nickname;
    std::string des;
    // What the account's payment QR picture encodes; empty: no picture (a
    // bank card).
    std::string qrText;
};
// The stack's acceptors: Alipay (1), WeChat Pay (2) and a bank card (3).
std::vector<CoinAcceptor> defaultCoinAcceptors();

// A partner app of the open authorisation: another app or a web page that
// lets its users sign in with their account here.
struct OpenApp {
    std::string appId;
    // What the app proves itself with. Never logged.
    std::string appSecret;
    // The name the app is shown with.
    std::string name;
    // The web page an authorisation code may be sent back to; empty: none
    // (this server's own "code/oauth" address is always allowed).
    std::string callbackUrl;
    // Certified apps are told so ("flag" 1 of "open/authInterface").
    bool certified = false;
};

// Everything the development API server is started with. The command line
// (parseCommandLine) fills it for the executable; tests fill it directly.
struct Options {
    // Holds devserver.sqlite; created when missing.
    std::string dataFolder;
    std::string host = "127.0.0.1";
    // 0: any free port (tests); port() tells which one was taken.
    int port = 8092;
    // The key every request signature starts with (the client's "apiKey").
    std::string apiKey;
    // Uploaded files and avatars; empty: <dataFolder>/uploads.
    std::string uploadFolder;
    // What the configuration reply names for XMPP.
    std::string xmppDomain = "localhost";
    std::string xmppHost = "127.0.0.1";
    int xmppPort = 5222;
    // The configuration of the stack's Prosody (writeProsodyConfig): when
    // set, every new account and password is written into that Prosody's
    // data, beside the file (writeProsodyAccount). Empty: accounts exist for
    // the API only.
    std::string prosodyConfig;
    // How long a login token stays valid, in seconds (0: expired at once).
    double tokenLifetime = 30.0 * 24 * 3600;
    // The largest request body accepted, forms and uploads alike.
    std::size_t maxBodyBytes = 48u * 1024 * 1024;
    // Seconds since 1970; the system clock when empty. Token expiry and
    // every time stamp read it.
    std::function<double()> clock;
    // Log one line per request (path, user id, result code; never fields).
    bool logRequests = true;
    // The secret the XMPP server's archive feed sends with every batch
    // (POST /internal/archive, header X-Zin-Feed-Secret). Empty: the feed
    // is refused. Never logged.
    std::string archiveFeedSecret;
    // Where the XMPP server takes the rooms' messages this server sends
    // after a change (RoomMessages.h; mod_zin_room_messages), posted with
    // archiveFeedSecret. Empty: none are sent.
    std::string roomMessagesUrl;
    // The app's registrations at the vendors whose servers the stack plays
    // (Vendors.h): its WeChat app id and secret, its QQ app id. Empty: that
    // external login is off. The secret is never logged.
    std::string weChatAppId;
    std::string weChatAppSecret;
    std::string qqAppId;
    // The app's merchant at WeChat Pay and the key its orders are signed
    // with (Recharges.h), and the same at the payment gateway ("pid"). Test
    // values; never logged.
    std::string weChatMerchantId = "1900000109";
    std::string weChatPayKey = "devserver-wechat-pay-test-key-01";
    std::string gatewayMerchantId = "1001";
    std::string gatewayKey = "devserver-gateway-test-key-00001";
    // The merchant app id and API key the gateway's order page
    // ("business/api/h5Order") must be opened with. Test values.
    std::string h5OrderAppId = "1000000000000000068";
    std::string h5OrderApiKey = "0123456789abcdef0123456789abcdef";
    // The partner apps of the open authorisation ("open/..."); none by default.
    std::vector<OpenApp> openApps;

    // Sign-up and sign-in switches of the configuration reply.
    SignUpSwitches signUp;
    // The wallet's switches and limits of the configuration reply.
    WalletSwitches wallet;
    // The withdrawal ways "user/getWithdrawWay" gives, in this order.
    std::vector<WithdrawWay> withdrawWays = defaultWithdrawWays();
    // The coin portal's pay types and their acceptors, in this order.
    std::vector<CoinAcceptor> coinAcceptors = defaultCoinAcceptors();
    // The zone whose local days the sign-ins count in (SignIns.cpp): a
    // sign-in belongs to the day of that zone on which it was made, and
    // consecutive days are days of that calendar.
    std::string signInTimeZone = "Asia/Shanghai";
    // A stand-in of the object storage: the configuration reply turns
    // object storage on (bucket kObjectStorageBucket, region
    // kObjectStorageRegion) and hands out a key pair (ObjectStorage.h); a
    // PUT to "cos/<key>" signed with it, within the signature's time, is
    // kept in the upload folder and served back by GET at the same address,
    // which the client's "objectStorageEndpoint" names (<base>cos). A
    // missing, wrong or expired signature is refused with 403. A picture
    // uploaded with a "Pic-Operations" header gets the thumbnails it asks
    // for (ObjectStorage.h), named in the reply's XML.
    bool objectStorage = false;
    // The stand-in refuses every object (HTTP 503) from the start
    // (DevServer::setObjectStorageFailing changes it while running).
    bool objectStorageFails = false;
    // Which kind of object storage the configuration names ("osType"): 2,
    // the kind signed as ObjectStorage.h checks; 1, the kind of
    // platform::ObsClient (ObsServices.h), with "endPoint"
    // kObjectStorageEndpoint. The stand-in takes both kinds of signed PUT
    // at "cos/<key>" with the same key pair, and records each object's
    // access control ("x-obs-acl" or "x-cos-acl").
    int objectStorageKind = 2;
    // The stack's RTMP server's application, "rtmp://127.0.0.1:PORT/live"
    // (rtmpApplicationUrl): live streams are made with addresses there
    // (LiveStreams.h), and its publish callback is answered (with
    // archiveFeedSecret in its query). Empty: no live streams.
    std::string rtmpUrl;
    // The conference service (Conference.h) on a port of its own on
    // `host`: nullopt none, 0 any free port (tests; conferencePort() tells
    // which). The configuration reply names it as "jitsiServer".
    std::optional<int> conferencePort;
    // The configuration's "isOpenCluster": 1 gives each one-to-one call its
    // meeting server through "user/openMeet" (Meetings.cpp), which answers
    // only then.
    bool openCluster = false;
    // The stand-in SMS gateway prints each sent code on standard output,
    // for the person running the stack ("SMS to +86 138...: 123456"); the
    // codes are kept in the table sms_outbox either way.
    bool printSmsCodes = true;
};

// An account made from the command line (`create-user`), for signing in
// before any registration screen exists. Exactly one of phone and account
// is set.
struct NewUser {
    std::string phone;    // a phone account: the number as typed
    std::string areaCode = "86";
    std::string account;  // a named account
    std::string nickname; // empty: the number or the name
    // Where the password is read from (its first line); empty: standard input.
    std::string passwordFile;
    // An existing user the new one is made friends with, both ways, as an
    // accepted friend request leaves them; 0: none.
    int64_t friendOf = 0;
};

// Sample chat messages from one user to another (`send-samples`), sent
// through the XMPP server as the sender.
struct SampleMessages {
    int64_t fromUserId = 0;
    // The receiver; with roomJid the member the member commands name
    // (optional when none of them is asked for).
    int64_t toUserId = 0;
    // Where the sender's password is read from (its first line); empty:
    // standard input.
    std::string passwordFile;
    // The XMPP server's certificate authority; empty: the system's.
    std::string xmppCaFile;
    // Non-empty: room commands instead, sent by the room itself through
    // the XMPP server's room control (only its owner or an administrator
    // may ask): roomCommands, by name, in order (roomSampleCommandNames()).
    std::string roomJid;
    std::vector<std::string> roomCommands;
};

// A command of the stack that the running server runs
// (Service::runStackCommand): its name and its fields, as texts.
struct StackCommand {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
};

// What the command line of zpchat-devserver asks for: the server started
// with `options`; with --write-prosody-config, the stack's Prosody
// configuration written to options.prosodyConfig for those options; with
// --write-rtmp-config DIR, the stack's RTMP server's configuration written
// to DIR/nginx.conf (either or both, and nothing started); with
// `create-user`, one account added to the server's data (and its Prosody).
struct CommandLine {
    Options options;
    std::optional<ProsodyConfig> prosodyConfig;
    std::optional<NewUser> createUser;
    std::optional<SampleMessages> sendSamples;
    std::optional<RtmpConfig> rtmpConfig;
    // `end-conference --room R`: the room whose conference the running
    // stack's conference service ends (endConferenceOf, Conference.h).
    std::optional<std::string> endConference;
    // `set-balance --user ID --yuan N`, `money --who WHO [--change ±N]` and
    // `disable-live-room --room ID`: the command the running server runs
    // (sendStackCommand, LiveRooms.h).
    std::optional<StackCommand> stackCommand;
};

// The command line of zpchat-devserver, or nullopt with a message in *error
// ("" for --help, which prints the usage itself).
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string* error);
std::string usageText();

// The archive feed's secret (or another secret, such as the WeChat app
// secret) in a file (surrounding white space dropped), or nullopt when the
// file cannot be read or holds no usable secret (16 to 256 printable
// characters without spaces).
std::optional<std::string> readFeedSecret(const std::string& path);

// The partner apps listed in a JSON file: an array of {"appId",
// "appSecret", "name", "callbackUrl" (optional), "certified" (optional
// boolean)}. Nullopt, with the reason in *error, when the file cannot be
// read or an entry is incomplete or names an app id twice.
std::optional<std::vector<OpenApp>> readOpenApps(const std::string& path, std::string* error);

// The "apiKey" of a client settings file (Resources/settings.json), or
// nullopt when the file cannot be read or has no text "apiKey".
std::optional<std::string> readApiKeyFromSettings(const std::string& path);

// The password of a new account: the first line of `text` (the line break
// dropped), or nullopt when that line is empty.
std::optional<std::string> passwordFromText(const std::string& text);

// Registers `user` with the server's data folder exactly as the client's
// registration does (the XMPP account included when options name a Prosody
// configuration), with `password`. Works while a server runs on the same
// data. Returns the new user id, or nullopt with the reason in *error.
std::optional<int64_t> createUser(const Options& options, const NewUser& user, const std::string& password,
                                  std::string* error);

// The bodies of the sample messages, as the app's own session writes them:
// texts with emoji codes in English and Chinese, a link, a mobile number,
// a read-and-burn text, and a picture message of a sticker at `stickerUrl`.
std::vector<nlohmann::json> sampleMessageBodies(int64_t fromUserId, const std::string& fromName, int64_t toUserId,
                                                const std::string& toName, double now, const std::string& stickerUrl);
// Logs in to the XMPP server of `options` as samples.fromUserId with
// `password` and sends the sample messages to samples.toUserId, those of
// sampleMessageBodies() and then sampleMediaBodies() (SampleMedia.h), whose
// media it makes first in the upload folder; with samples.roomJid the room
// commands instead (roomSampleCommandBody), once the server's data shows
// the sender is the room's owner or an administrator; false with the
// reason in *error.
bool sendSampleMessages(const Options& options, const SampleMessages& samples, const std::string& password,
                        std::string* error);

// The room commands send-samples --room knows, in their default order:
// "mute-all" (920, all members muted for 10 minutes), "mute" (906, the
// member muted for 5 minutes), "admin" and "no-admin" (913, the member made
// an administrator and back), "unmute" (906 with 0), "unmute-all" (920
// with 0) and "notice" (10, a room notice of "noticeType" 1, the strong
// reminder).
const std::vector<std::string>& roomSampleCommandNames();
// Whether that command names the member (--to).
bool roomSampleCommandNamesMember(const std::string& name);
// Who and what a room control message names (RoomMessages.h): the room's
// JID and id, the acting user and the member it concerns (0: the whole
// room), with their names.
struct RoomMessageParties {
    std::string roomJid;
    std::string roomId;
    int64_t fromUserId = 0;
    std::string fromName;
    int64_t toUserId = 0;
    std::string toName;
};
using RoomSampleParties = RoomMessageParties;
// The body of one room command, as the room sends it: "objectId" the room
// JID, "fileName" the room id, "fromUserId" the acting manager and
// "toUserId" the member (empty for the room-wide ones); nullopt for a name
// roomSampleCommandNames() does not hold.
std::optional<nlohmann::json> roomSampleCommandBody(const std::string& name, const RoomSampleParties& parties,
                                                    double now);

// What a login QR code logs in; the app's scanner tells the kinds apart by
// the code's text.
enum class QrLoginKind {
    PublicAccount, // the public-account console: 26 characters holding "pub&acc" ("mp/loginPublicAcc")
    OpenPlatform,  // the open platform's console: holding "pub&open&acc" ("open/loginPublicOpenAcc")
    Client,        // the desktop or web client: 30 characters holding "user&login" ("user/login/scan")
};

// One archived chat message, as the history endpoints return it.
struct ChatRecord {
    std::string messageId;
    int64_t fromUserId = 0;
    // A one-to-one message names its receiver; a group message its room JID.
    int64_t toUserId = 0;
    std::string roomJid;
    // The message's JSON body as text (type, content, timeSend, ...).
    std::string body;
    // The stanza's XML text; made from the other fields when empty.
    std::string stanza;
};

// The development API server: the HTTP API the client signs its requests
// for, with real state in one SQLite file, uploads on disk and, when a
// Prosody configuration is given, the XMPP account of every new user.
//
// Requests are served on cpp-httplib's own threads, one at a time (one
// database connection behind a mutex).
class DevServer {
public:
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database and listens. Throws std::runtime_error when the
    // database cannot be opened or the port cannot be bound.
    void start();
    // Stops listening and closes the database; start() may follow.
    void stop();
    bool running() const;

    int port() const;
    // "http://<host>:<port>/": the API, upload and download base.
    std::string baseUrl() const;
    // The configuration address the client starts from.
    std::string configUrl() const;
    const Options& options() const;

    // Adds one message to the chat archive (the feed from the XMPP server
    // calls this). False when the record is incomplete or already stored.
    bool recordChatMessage(const ChatRecord& record);

    // The address the XMPP server's archive feed posts to.
    std::string archiveFeedUrl() const;

    // The conference service's port and base address ("http://<host>:<port>/",
    // the configuration's "jitsiServer"); 0 and "" when it does not run.
    int conferencePort() const;
    std::string conferenceUrl() const;
    // Terminates every participant of the conference in that room, as the
    // end command does; how many there were.
    int endConference(const std::string& room);
    // Joins of the conference service now waiting for their invitation to
    // come through the archive feed.
    int conferenceJoinsWaiting() const;

    // The object storage's address ("<base>cos"), for the client's
    // "objectStorageEndpoint".
    std::string objectStorageUrl() const;
    // Makes the object storage refuse every object (HTTP 503), or take
    // them again.
    void setObjectStorageFailing(bool failing);
    // Makes the object storage refuse (HTTP 403) the objects whose key
    // starts with `keyPrefix`, and take the others; empty: none refused.
    void setObjectStorageRefusing(const std::string& keyPrefix);
    // Makes the object storage drop the connection of every upload: the
    // reply's head goes out, then the connection closes before its body.
    void setObjectStorageDropping(bool dropping);
    // Makes the object storage hold every upload unanswered until it is
    // told to answer again (then the held ones go on as usual) or stops.
    void setObjectStorageSilent(bool silent);
    // Uploads the silent store holds now.
    int objectStorageHeld() const;
    // Makes "upload/UploadServlet" refuse every upload (the API's failure
    // reply), or take them again; and how many it was sent since the start.
    void setUploadServletRefusing(bool refusing);
    int uploadServletRequests() const;
    // How many reverse geocodings ("geocoder/reverse") it answered since the
    // start.
    int reverseGeocodeRequests() const;
    // The object storage's key pair as the client unwraps it (id, secret),
    // and the server's time its signatures are checked against.
    std::pair<std::string, std::string> objectStorageCredential() const;
    // The access control the last PUT of that object asked for ("" when
    // none), nullopt when no PUT of it was stored.
    std::optional<std::string> objectAccessControl(const std::string& key) const;
    double now() const;

    // A new live stream of that user on the RTMP server of options().rtmpUrl:
    // its name, the play address every viewer may be given, and the publish
    // address with its key, for the user alone. Throws std::logic_error
    // without an RTMP server.
    LiveStream createLiveStream(int64_t userId);

    // Gives the user a pay password (as typed; the client sends its MD5),
    // as the wallet's pay-password screens would. False when the server
    // is not running or has no such user.
    bool setPayPassword(int64_t userId, const std::string& payPassword);
    // Books a change of the user's balance in fen (positive in, negative
    // out; 0 only reads it), as the stack's money command does: the balance
    // after it, or nullopt when the server is not running, has no such user
    // or the balance does not cover a debit.
    std::optional<int64_t> changeBalance(int64_t userId, int64_t fen);

    // The text of a new login QR code of that kind, as the console or
    // client showing it would get it: it waits five minutes for one
    // signed-in user of the app to confirm it. Empty when the server is not
    // running.
    std::string issueQrLoginToken(QrLoginKind kind);
    // The user who confirmed the code; 0 while nobody has, and for a text
    // the server did not issue.
    int64_t qrLoginConfirmedBy(const std::string& token) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace devserver
