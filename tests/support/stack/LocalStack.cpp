/*
 * Runs the API server in this process beside a Prosody child and, on request, an RTMP server, then
 * talks to them as a client would. The constructor settles the ports and the secret first, because
 * makeServers() copies them into each server's options, and only then calls start(). Test queries
 * open the API server's SQLite file read-only instead of asking the server. logIn() gets the token
 * that requestAs() signs with, and both read the time from now(), which follows the same clock the
 * API server is given.
 */
#include "LocalStack.h"

#include "Database.h"
#include "LiveRooms.h"
#include "Md5.h"
#include "RtmpConfig.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <openssl/rand.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

// Turns 24 random bytes into 48 lowercase hex digits, high half first: the byte 0xa7 becomes "a7".
// Hex digits need no escaping, and the secret has to fit in the address built by
// rtmpPublishCheckUrl().
std::string randomSecret() {
    unsigned char bytes[24];
    // RAND_bytes fills the buffer with usable bytes only when it returns 1.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("local stack: no random bytes");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Written readable by the owner only, before any byte of the secret is in it.
void writePrivateFile(const std::string& path, const std::string& text) {
    // The mode given here counts only when open() creates the file, and O_CLOEXEC keeps the
    // descriptor out of the servers started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("local stack: cannot write " + path);
    // fchmod() covers a file that was already there with wider permissions, and && makes it run
    // before the write. A short write counts as a failure, so a truncated secret is never
    // accepted.
    const bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("local stack: cannot write " + path);
}

// Whether another socket holds the loopback port now.
bool loopbackPortTaken(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without a socket nothing is known about the port. Answering false makes the constructor pass
    // on the original error instead of trying again.
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Only EADDRINUSE means another holder; a bind that fails for other reasons is not taken as
    // one. errno is read here because close() may change it.
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

// As many descriptors as the hard limit allows, for this process and the
// Prosody it starts: a thousand clients and their connections go past the
// usual soft limit of 1024.
void localStackRaiseDescriptorLimit() {
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. Children inherit
    // the limit, so the constructor calls this before it starts a server.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Counts the first try too: failures 1 and 2 lead to new ports, failure 3 is thrown to the caller.
constexpr int kStartAttempts = 3;

} // namespace

LocalStack::LocalStack(Options options) : options_(std::move(options)), data_("zpchat-stack") {
    if (options_.apiKey.empty()) throw std::invalid_argument("local stack: no API key");
    localStackRaiseDescriptorLimit();
    secretFile_ = data_.pathOf("archive-feed.secret");
    secret_ = randomSecret();
    // The file has to exist before Prosody starts, since its configuration gets the path and not
    // the secret itself.
    writePrivateFile(secretFile_, secret_ + "\n");
    apiPort_ = ProsodyServer::freeLoopbackPort();
    xmppHttpPort_ = ProsodyServer::freeLoopbackPort();
    // Stays 0 without the conference service; the retry below reads 0 as no port to probe.
    if (options_.conference) conferencePort_ = ProsodyServer::freeLoopbackPort();
    makeServers();
    // With startNow false the body never runs: the servers are made but wait for start().
    for (int attempt = 1; options_.startNow; ++attempt) {
        try {
            start();
            break;
        } catch (const std::runtime_error& e) {
            // Prosody and the RTMP server report a lost port by an exception type of their own.
            // For the API and conference ports the cause is found by probing, which has to happen
            // before stop() frees what this stack holds.
            const bool taken = dynamic_cast<const ProsodyServer::PortTaken*>(&e) ||
                               dynamic_cast<const RtmpServer::PortTaken*>(&e) || loopbackPortTaken(apiPort_) ||
                               (conferencePort_ != 0 && loopbackPortTaken(conferencePort_));
            // A bare throw keeps the exception's type, so callers can still catch PortTaken.
            if (attempt == kStartAttempts || !taken) throw;
            // Nobody knows these ports yet: both servers move to others.
            stop();
            // The ports are replaced together and all servers made anew, because each side's
            // options name the other's port. The secret and its file stay as they are.
            apiPort_ = ProsodyServer::freeLoopbackPort();
            xmppHttpPort_ = ProsodyServer::freeLoopbackPort();
            if (options_.conference) conferencePort_ = ProsodyServer::freeLoopbackPort();
            makeServers();
        }
    }
}

// Drops the old servers before it makes new ones from the current ports. The API server comes
// last, since apiOptions() asks the new xmpp_ and rtmp_ for their addresses.
void LocalStack::makeServers() {
    api_.reset();
    rtmp_.reset();
    xmpp_.reset();
    ProsodyServer::Options x;
    x.logLevel = options_.xmppLogLevel;
    // Prosody gets the API server's addresses before that server exists, so apiPort_ must already
    // be picked.
    x.stack = devserver::ProsodyConfig::Stack{devserver::archiveFeedUrl("127.0.0.1", apiPort_), secretFile_,
                                              devserver::offlinePushUrl("127.0.0.1", apiPort_), xmppHttpPort_};
    // Construction must not launch anything: start() decides the order.
    x.startNow = false;
    xmpp_ = std::make_unique<ProsodyServer>(std::move(x));
    if (options_.rtmp)
        rtmp_ = std::make_unique<RtmpServer>(RtmpServer::Options{
            devserver::rtmpPublishCheckUrl("127.0.0.1", apiPort_, secret_), /*startNow=*/false});
    api_ = std::make_unique<devserver::DevServer>(apiOptions());
}

// stop() can throw, and an exception leaving a destructor would end the test program, so it is
// swallowed. The servers are destroyed before the folder's fate is decided, so none of them still
// writes to it.
LocalStack::~LocalStack() {
    try {
        stop();
    } catch (...) {
    }
    api_.reset();
    rtmp_.reset();
    xmpp_.reset();
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "Local stack data kept for the failed test: %s\n", dataFolder().c_str());
        data_.keep();
    }
}

bool LocalStack::stackCommand(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                              std::string* error) const {
    nlohmann::json data;
    // The command's reply data is dropped; the caller gets the verdict and the text in error.
    return devserver::sendStackCommand(apiOptions(), {name, fields}, &data, error);
}

// Needs xmpp_ to be set, as it reads Prosody's address from it. Besides makeServers(),
// stackCommand() uses it, so a command is sent with the same port, key and secret the server was
// made with.
devserver::Options LocalStack::apiOptions() const {
    devserver::Options o;
    o.dataFolder = dataFolder();
    o.host = "127.0.0.1";
    o.port = apiPort_;
    o.apiKey = options_.apiKey;
    o.xmppDomain = xmpp_->domain();
    o.xmppHost = xmpp_->host();
    o.xmppPort = xmpp_->port();
    o.prosodyConfig = xmpp_->configFile();
    o.tokenLifetime = options_.tokenLifetime;
    o.maxBodyBytes = options_.maxBodyBytes;
    // May be empty; now() falls back to the system clock in that case.
    o.clock = options_.clock;
    o.logRequests = options_.logRequests;
    o.archiveFeedSecret = secret_;
    o.roomMessagesUrl = devserver::roomMessagesUrl("127.0.0.1", xmppHttpPort_);
    o.signUp = options_.signUp;
    o.wallet = options_.wallet;
    o.objectStorage = options_.objectStorage;
    // Without these services the fields keep their defaults.
    if (rtmp_) o.rtmpUrl = rtmp_->applicationUrl();
    if (options_.conference) o.conferencePort = conferencePort_;
    o.weChatAppId = options_.weChatAppId;
    o.weChatAppSecret = options_.weChatAppSecret;
    o.qqAppId = options_.qqAppId;
    o.openApps = options_.openApps;
    // Tests read the codes through lastSmsCode() instead.
    o.printSmsCodes = false;
    return o;
}

// When a later server throws, the earlier ones stay up. The constructor's retry calls stop() for
// them; any other caller has to do the same or destroy the stack.
void LocalStack::start() {
    xmpp_->start();
    api_->start();
    if (rtmp_) rtmp_->start();
}

void LocalStack::stop() {
    if (rtmp_) rtmp_->stop();
    if (api_) api_->stop();
    if (xmpp_) xmpp_->stop();
}

void LocalStack::restart() {
    stop();
    start();
}

// A stack made without an RTMP server must still count as running, so a null rtmp_ passes.
bool LocalStack::running() const { return api_->running() && xmpp_->running() && (!rtmp_ || rtmp_->running()); }

RtmpServer& LocalStack::rtmp() {
    if (!rtmp_) throw std::logic_error("local stack: started without Options::rtmp");
    return *rtmp_;
}

// Returns -1 when the database cannot be opened, which keeps that case apart from an archive
// holding 0 messages.
int64_t LocalStack::archivedCount() const {
    auto opened = platform::Database::open(data_.pathOf("devserver.sqlite"), platform::OpenMode::ReadOnly);
    if (!opened) return -1;
    auto rs = opened.database->executeQuery("SELECT count(*) FROM history");
    return rs.next() ? rs.int64ForColumn(0) : -1;
}

// False also when the database cannot be opened, so a false answer alone does not prove the
// message is missing.
bool LocalStack::archived(const std::string& messageId) const {
    auto opened = platform::Database::open(data_.pathOf("devserver.sqlite"), platform::OpenMode::ReadOnly);
    if (!opened) return false;
    auto rs = opened.database->executeQuery("SELECT 1 FROM history WHERE messageId = ?", messageId);
    return rs.next();
}

std::string LocalStack::lastSmsCode(const std::string& telephone) const {
    auto opened = platform::Database::open(data_.pathOf("devserver.sqlite"), platform::OpenMode::ReadOnly);
    if (!opened) return {};
    // A number can have several rows in the outbox; the highest seq is the latest one.
    auto rs = opened.database->executeQuery(
        "SELECT code FROM sms_outbox WHERE telephone = ? ORDER BY seq DESC LIMIT 1", telephone);
    return rs.next() ? rs.stringForColumn(0) : std::string();
}

std::string LocalStack::captchaText(const std::string& telephone) const {
    auto opened = platform::Database::open(data_.pathOf("devserver.sqlite"), platform::OpenMode::ReadOnly);
    if (!opened) return {};
    auto rs = opened.database->executeQuery("SELECT text FROM captchas WHERE telephone = ?", telephone);
    return rs.next() ? rs.stringForColumn(0) : std::string();
}

bool LocalStack::tokenValid(const std::string& token) const {
    auto opened = platform::Database::open(data_.pathOf("devserver.sqlite"), platform::OpenMode::ReadOnly);
    if (!opened) return false;
    // The table is keyed by the token's MD5 digest, so the plain token has to be hashed for the
    // lookup.
    auto rs = opened.database->executeQuery("SELECT expireTime FROM tokens WHERE tokenDigest = ?",
                                            platform::md5Hex(token));
    if (!rs.next()) return false;
    // The comparison is strict: with an expireTime of 1000, a token is valid at 999.9 and no
    // longer at 1000. A test that moves Options::clock forward therefore sees tokens expire here.
    return now() < rs.doubleForColumn(0);
}

// Creates the account directly with the API server's options, then logs in over HTTP, so the
// server must be running. The login takes the area code from the same NewUser, so the two cannot
// disagree.
LocalStack::SignedInUser LocalStack::signedInUser(const std::string& phone, const std::string& nickname) {
    devserver::NewUser person;
    person.phone = phone;
    person.nickname = nickname;
    std::string error;
    const std::string password = "pw-" + phone;
    if (!devserver::createUser(api_->options(), person, password, &error))
        throw std::runtime_error("local stack: cannot create " + phone + ": " + error);
    return logIn(phone, password, person.areaCode);
}

double LocalStack::now() const {
    return options_.clock ? options_.clock()
                          : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalStack::SignedInUser LocalStack::logIn(const std::string& phone, const std::string& password,
                                           const std::string& areaCode) {
    SignedInUser user;
    user.password = password;
    // Signed as the app signs a request before login.
    const std::string time = std::to_string(static_cast<int64_t>(now()));
    httplib::Client client("127.0.0.1", api_->port());
    client.set_read_timeout(30);
    const httplib::Params login{{"telephone", platform::md5Hex(phone)},
                                {"password", platform::md5Hex(user.password)},
                                {"areaCode", areaCode},
                                {"registerType", "0"},
                                {"time", time},
                                {"secret", platform::md5Hex(options_.apiKey + time)}};
    const auto reply = client.Post("/user/login", login);
    // No reply, a body that is not JSON and a refusal all end up without an access_token, so the
    // one check below covers them; parsing with exceptions off makes that possible.
    const auto answer = reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    const auto data = answer.is_object() ? answer.value("data", nlohmann::json()) : nlohmann::json();
    if (!data.is_object() || !data.contains("access_token"))
        throw std::runtime_error("local stack: the login of " + phone + " failed: " + (reply ? reply->body : ""));
    user.userId = data.value("userId", int64_t{0});
    user.token = data.value("access_token", std::string());
    // The salt comes only with the login reply, so the XMPP password cannot be worked out earlier.
    // With h for md5Hex it is h(h(salt + h(h(h(password) + salt)))).
    const std::string salt = data.value("salt", std::string());
    user.xmppPassword =
        platform::md5Hex(platform::md5Hex(salt + platform::md5Hex(platform::md5Hex(user.password) + salt)));
    return user;
}

// Signs with key, time, user id and token joined in that order, where a login has only key and
// time.
nlohmann::json LocalStack::requestAs(const SignedInUser& user, const std::string& path,
                                     const std::vector<std::pair<std::string, std::string>>& fields) const {
    const std::string time = std::to_string(static_cast<int64_t>(now()));
    const std::string userId = std::to_string(user.userId);
    httplib::Params form(fields.begin(), fields.end());
    // Params is a multimap: a caller's field with one of these names is sent as well, not
    // replaced.
    form.insert({{"access_token", user.token},
                 {"time", time},
                 {"secret", platform::md5Hex(options_.apiKey + time + userId + user.token)}});
    httplib::Client client("127.0.0.1", api_->port());
    client.set_read_timeout(30);
    const auto reply = client.Post(("/" + path).c_str(), form);
    // A body that is not JSON gives a discarded value, which is_discarded() tells from the null of
    // a missing reply.
    return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
}
