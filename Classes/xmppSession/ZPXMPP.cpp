// The chat connection: the stream to the XMPP server with its keep-alive
// ping, reconnect schedule and roster; the login with the JID and password
// derived from the stored sign-in values; the login state and its
// notification; the three ways a lost connection is repaired (the stream's
// own reconnect, the 10-second re-login timer, a re-login after two missed
// pings); logout, the conflict and password-error paths, the system-wide
// sign-out and the reconnect alert.

#include "ZPXMPP.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "AppleReachability.h"
#include "BuildSettings.h"
#include "Clock.h"
#include "DeviceInfo.h"
#include "FileInfo.h"
#include "Log.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "ZPEndpoints.h"
#include "ZPSessionNotifications.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "ZPJsonRead.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomPool.h"
#include "ZPRoomCommands.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "TimeUtil.h"
#include "UserDefaults.h"
#include "XmlElement.h"
#include "XmppRoster.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPFriendRelation.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+User.h"
#include "ZPServerResult.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::XmlElement;
using platform::XmppStream;
using Reason = XmppStream::DisconnectReason;

namespace {

constexpr const char* kResource = "tolmar";
constexpr const char* kReportResource = "ios";
constexpr const char* kPasswordRefusedText = "Password not verified";
constexpr double kReloginInterval = 10.0;
constexpr double kReloginAfterPingTimeout = 1.0;
constexpr double kAlertStepDelay = 0.5;
constexpr double kAlertTimeout = 30.0;
// When the configuration names no XMPP time-out.
constexpr double kDefaultConnectTimeout = 180.0;
const std::vector<double> kReconnectDelays = {0.0, 3.0};

// The diagnostic report goes out for the first lost connection of a run.
bool& diagnosticReportSent() {
    static bool sent = false;
    return sent;
}

std::shared_ptr<QV_VersionManageTool> serverConfig() { return ZPServer::sharedServer().config; }

void showToast(const std::string& key) { AppDelegateHooks::shared().showAlert(localized(key)); }

// A user id that can stand as the local part of a JID.
bool isUsableUserId(const std::string& id) {
    if (id.empty()) return false;
    for (const unsigned char c : id)
        if (c <= ' ' || c == '@' || c == '/' || c == '"' || c == '&' || c == '\'' || c == ':' ||
            c == '<' || c == '>' || c == 0x7f)
            return false;
    return true;
}

std::vector<std::string> peerNameExceptions() {
    std::vector<std::string> names;
    const nlohmann::json list = BuildSettings::shared().value("xmppPeerNameExceptions");
    if (list.is_null()) return names;
    if (!list.is_array()) {
        ZPLOG_WARN("setting \"xmppPeerNameExceptions\" is not a list; no exception is used");
        return names;
    }
    for (const auto& entry : list)
        if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
            names.push_back(entry.get<std::string>());
    return names;
}

bool sameEndpoint(const XmppStream::Config& a, const XmppStream::Config& b) {
    return a.host == b.host && a.port == b.port && a.domain == b.domain && a.jid == b.jid &&
           a.password == b.password && a.caFile == b.caFile &&
           a.peerNameExceptions == b.peerNameExceptions && a.connectTimeout == b.connectTimeout;
}

// The description part of a SASL failure as the stream reports it
// ("condition: text"), or the whole text.
std::string failureDescription(const std::string& message) {
    const auto colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

int64_t iconBadgeNumber() {
    return AppDelegateHooks::shared().applicationIconBadgeNumber();
}

// Records "now" as the time the user went offline: in the API client, and
// (when asked) in the user defaults under the signed-in user's key.
void recordOfflineTime(bool store) {
    auto& server = ZPServer::sharedServer();
    const double now = platform::wallNow();
    server.lastOfflineTime = now;
    if (!store) return;
    const std::string userId = server.myself ? server.myself->userId : std::string();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger("lastOfflineTime_" + userId, static_cast<int64_t>(std::trunc(now)));
    defaults.synchronize();
}

// The API replies this session asked for.
class SessionApiReceiver : public ZPServerResult {
public:
    explicit SessionApiReceiver(ZPXMPP& session) : session_(session) {}

    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& request,
                                     const nlohmann::json& dict, const nlohmann::json& array) override {
        const std::string path = request ? request->action : std::string();
        if (path == zpendpoints::kUserLogout) {
            session_.loginOutMethod();
            return;
        }
        // The messages the server kept for the user, as dictionaries of the
        // message feed's form.
        if (path == zpendpoints::kMessagesSync) {
            session_.didReceiveSyncReply(array);
            return;
        }
        // The member fetch of an occupant whose group messages wait for it.
        if (path == zpendpoints::kRoomMemberGet) {
            session_.didFetchRoomMember(paramOf(request, "roomId"), paramOf(request, "userId"), &dict);
            return;
        }
        // Only a profile asked for with fetchUser() becomes a contact row.
        if (path != zpendpoints::kUserGet) return;
        if (!dict.is_object() || dict.empty()) {
            ZPLOG_WARN("user/get: the reply holds no user; nothing stored");
            return;
        }
        auto user = QV_ZPUserObject::userFromDictionary(dict);
        if (!user || user->userId.empty()) {
            ZPLOG_WARN("user/get: the reply names no user id; nothing stored");
            return;
        }
        if (!user->insert()) ZPLOG_WARN("user/get: the contact row could not be stored");
    }
    // Failures are the session's own business: nothing is shown.
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& request, const nlohmann::json&) override {
        noMember(request, true);
        return 0;
    }
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& request,
                                    const ZPConnectionError&) override {
        noMember(request, false);
        return 0;
    }

private:
    static std::string paramOf(const std::shared_ptr<QV_ZPConnection>& request, const std::string& name) {
        if (!request) return {};
        for (const auto& [key, value] : request->params)
            if (key == name) return ZPTextOrJson(value);
        return {};
    }
    // A member fetch that found none (`answered`: the server said so, else
    // it could not be reached): its waiting messages are dropped.
    void noMember(const std::shared_ptr<QV_ZPConnection>& request, bool answered) {
        if (request && request->action == zpendpoints::kRoomMemberGet)
            session_.didFetchRoomMember(paramOf(request, "roomId"), paramOf(request, "userId"), nullptr, answered);
    }

    ZPXMPP& session_;
};

// The reconnect alert's answer.
class ReconnectAlertDelegate : public AppAlertDelegate {
public:
    explicit ReconnectAlertDelegate(std::function<void(long)> answered) : answered_(std::move(answered)) {}
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override {
        if (alert && alert->tag == ZPXMPP::kReconnectAlertTag) answered_(buttonIndex);
    }

private:
    std::function<void(long)> answered_;
};

} // namespace

struct ZPXMPP::Connection {
    std::unique_ptr<XmppStream> stream;
    std::unique_ptr<platform::XmppRoster> roster;
    // After the stream: the pool goes first, while its rooms can still ask
    // for the stream.
    QV_ZPRoomPool roomPool{[this] { return stream.get(); }};
    // The room commands the store posts, applied to the store and this pool.
    ZPRoomCommands roomCommands{roomPool};
    // Read once, when the first stream is made.
    std::optional<double> pingInterval;
    std::shared_ptr<SessionApiReceiver> api;
    std::shared_ptr<ReconnectAlertDelegate> alertDelegate;
    platform::TimerToken reloginAfterPing;
    platform::TimerToken alertStep;
    // The wait indicator is the session's to hide only when it showed it.
    bool waitShown = false;

    // ---- the stream ---------------------------------------------------------

    XmppStream::Config streamConfig(const std::string& jid, const std::string& password) {
        XmppStream::Config c;
        auto config = serverConfig();
        if (config) {
            c.host = config->XMPPHost;
            const int64_t port = config->XMPPHostPort;
            c.port = port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
            c.domain = config->XMPPDomain;
        }
        c.jid = jid;
        c.password = password;
        c.caFile = BuildSettings::shared().string("xmppCaFile");
        c.peerNameExceptions = peerNameExceptions();
        c.connectTimeout = config && config->XMPPTimeout > 0 ? config->XMPPTimeout : kDefaultConnectTimeout;
        c.reconnectDelays = kReconnectDelays;
        if (!pingInterval) pingInterval = config && config->XMPPPingTime > 0 ? config->XMPPPingTime : 0;
        c.pingInterval = *pingInterval;
        return c;
    }

    // The stream for these settings: the current one, or a new one when the
    // server, the account or the password changed (only ever while
    // disconnected).
    XmppStream& streamFor(ZPXMPP& session, XmppStream::Config config) {
        if (stream && sameEndpoint(stream->config(), config)) return *stream;
        roster.reset();
        // The old stream goes first: its end unregisters its password as a
        // log secret, which the new one may share.
        if (stream) stream->disconnect();
        stream.reset();
        stream = std::make_unique<XmppStream>(std::move(config));
        XmppStream& s = *stream;
        s.onConnected = [&session] { session.connection_->didAuthenticate(session); };
        s.onDisconnected = [&session](Reason reason, const std::string& message) {
            session.connection_->didDisconnect(session, reason, message);
        };
        s.onMessage = [&session](const XmlElement& stanza) { session.didReceiveMessage(stanza); };
        // What one read hands over is stored together.
        s.onDeliveryBegin = [&session] { session.beginReceiveBatch(); };
        s.onDeliveryEnd = [&session] { session.endReceiveBatch(); };
        s.onPresence = [this](const XmlElement& presence) {
            // A room's presences are its own business.
            if (roomPool.handlePresence(presence)) return;
            if (roster) roster->handlePresence(presence);
        };
        s.onIq = [this](const XmlElement& iq) { didReceiveIq(iq); };
        s.onPingReply = [&session](double) {
            if (session.pingTimeoutCount > 0) session.pingTimeoutCount = 0;
        };
        s.onPingTimeout = [&session] { session.connection_->pingTimedOut(session); };

        roster = std::make_unique<platform::XmppRoster>(s);
        roster->onSubscriptionRequest = [this](const std::string& bareJid) { subscriptionRequest(bareJid); };
        return s;
    }

    // ---- stream events ----------------------------------------------------

    void didAuthenticate(ZPXMPP& session) {
        session.isXmppConnected = true;
        session.newMsgAfterLogin = 0;
        session.pingTimeoutCount = 0;
        session.isCloseStream = false;
        // A login that succeeds shows the password is good again.
        session.isPasswordError = false;
        const std::string folder = FileInfo::temporaryMediaFolder();
        if (folder.empty())
            ZPLOG_WARN("xmpp login: the signed-in user's id names no folder; no temporary folder made");
        else
            FileInfo::createDir(folder);
        if (roster) {
            roster->sendPresence(true);
            roster->fetch([](std::optional<std::vector<platform::XmppRoster::Item>> items) {
                if (!items)
                    ZPLOG_INFO("xmpp roster: no reply to the fetch");
                else
                    ZPLOG_DEBUG("xmpp roster: {} items", items->size());
            });
        }
        session.isLogined = 1;
        session.notify();
        session.enableIQ();
        session.sendingDidLogin();
    }

    void didDisconnect(ZPXMPP& session, Reason reason, const std::string& message) {
        switch (reason) {
        case Reason::Requested:
            // Our own logout or disconnect; the state is already set.
            return;
        case Reason::AuthenticationFailed:
            if (failureDescription(message) == kPasswordRefusedText) session.isPasswordError = true;
            ZPLOG_INFO("xmpp login refused ({})", failureDescription(message));
            session.isLogined = -1;
            session.isReconnect_ = false;
            session.notify();
            return;
        case Reason::Conflict:
            ZPLOG_INFO("xmpp stream closed: the account logged in elsewhere");
            session.isReconnect_ = false;
            session.setReconnectTimer(nullptr);
            session.logout();
            platform::post(zpsession::kLoginOtherNotification);
            return;
        default:
            break;
        }
        if (session.isLogined != 1) {
            // An attempt that never got online (refused, timed out, the
            // certificate refused) ends here, whether or not the session
            // repairs itself: it must not stay "connecting". The stream
            // retries on its schedule, the 10-second timer logs in again.
            if (session.isLogined != -1) {
                session.isLogined = -1;
                session.notify();
            }
            return;
        }
        if (!session.isReconnect_) return;
        lostConnection(session, reason, message);
    }

    // An online stream ended by an error.
    void lostConnection(ZPXMPP& session, Reason reason, const std::string& message) {
        ZPLOG_INFO("xmpp connection lost ({}: {})", XmppStream::reasonName(reason), message);
        roomPool.deleteAll();
        session.isLogined = -1;
        session.notify();
        recordOfflineTime(false);
        session.login();
        auto& server = ZPServer::sharedServer();
        server.users().QV_userChangeMsgNum(iconBadgeNumber(), api);
        if (diagnosticReportSent()) return;
        diagnosticReportSent() = true;
        server.users().logReportWithLogContext(diagnosticReport(reason, message), api);
    }

    static std::string diagnosticReport(Reason reason, const std::string& message) {
        auto config = serverConfig();
        const std::string userId = myUserId();
        std::string r;
        auto line = [&r](const std::string& l) { r += l + "\n"; };
        line("userId:" + userId);
        line("myJID:" + userId + "@" + xmppDomain() + "/" + kReportResource);
        line(localized("ZPXMPP_ReportPhoneModel") + ZPServer::deviceVersion());
        line(localized("ZPXMPP_ReportSystemVersion") + platform::DeviceInfo::systemVersion());
        line(localized("ZPXMPP_ReportAppVersion") + (config ? config->version : std::string()) + "." +
             platform::AppInfo::buildVersion());
        // The calendar year ("yyyy"), not the week-based one.
        line(localized("ZPXMPP_ReportTime") + TimeUtil::formatDate(platform::wallNow(), "yyyy-MM-dd HH:mm:ss"));
        line(localized("ZPXMPP_ReportHttpAddress") + (config ? config->apiUrl : std::string()));
        line(localized("ZPXMPP_ReportXmppHost") + (config ? config->XMPPHost : std::string()));
        line(localized("ZPXMPP_ReportXmppPort") + std::to_string(config ? config->XMPPHostPort : 0));
        line(std::string("xmpp error:") + XmppStream::reasonName(reason));
        line("error Des=" + message);
        return r;
    }

    void pingTimedOut(ZPXMPP& session) {
        const bool again = session.pingTimeoutCount > 0;
        ++session.pingTimeoutCount;
        if (!again) return;
        ZPLOG_INFO("xmpp keep-alive: {} pings unanswered; logging in again", session.pingTimeoutCount);
        session.logout();
        reloginAfterPing = platform::RunLoop::main().postAfter(kReloginAfterPingTimeout, [&session] {
            session.login();
        });
    }

    // IQ requests addressed to us: roster pushes, pings; every other request
    // is answered as XMPP requires. Replies that match no request of ours
    // are dropped.
    void didReceiveIq(const XmlElement& iq) {
        const std::string type = iq.type();
        if (type != "get" && type != "set") return;
        if (!stream) return;
        if (roster && roster->handleIq(iq)) return;
        if (type == "get" && iq.child("ping", platform::xmppns::kPing)) {
            stream->send(XmlElement::iq("result", iq.id(), iq.from()));
            return;
        }
        XmlElement error = XmlElement::iq("error", iq.id(), iq.from());
        XmlElement condition = error.addChild("error");
        condition.setAttribute("type", "cancel");
        condition.addChild("service-unavailable", platform::xmppns::kStanzas);
        stream->send(error);
    }

    // Friends stored on this device may see our presence; anyone else's
    // request stays pending (the friend row may simply not be written yet).
    void subscriptionRequest(const std::string& bareJid) {
        if (!roster) return;
        const std::string userId = getUserId(bareJid);
        const std::string domain = xmppDomain();
        const bool ourServer = platform::xmppstanza::bareJid(bareJid) == userId + "@" + domain;
        std::shared_ptr<QV_ZPUserObject> row;
        if (ourServer && isUsableUserId(userId))
            row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(userId);
        const int64_t status = row ? ZPInteger(row->status) : int64_t{zpfriend::kNoRelation};
        const bool friendRow =
            row && ZPInteger(row->roomFlag) == 0 && (status == zpfriend::kFriend || status == zpfriend::kOwnDevice);
        if (!friendRow) {
            ZPLOG_INFO("xmpp roster: subscription request of a user who is no stored friend left pending");
            return;
        }
        roster->accept(bareJid);
        roster->add(bareJid, {});
    }
};

namespace {
ZPXMPP*& sessionSlot() {
    static ZPXMPP* slot = nullptr;
    return slot;
}
} // namespace

ZPXMPP& ZPXMPP::sharedInstance() {
    auto& slot = sessionSlot();
    if (!slot) slot = new ZPXMPP();
    return *slot;
}

void ZPXMPP::resetForTesting() {
    auto& slot = sessionSlot();
    delete slot;
    slot = nullptr;
    diagnosticReportSent() = false;
}

ZPXMPP::ZPXMPP() {
    setUpAcknowledging();
    setUpSending();
    setUpReceiving();
    setUpConnection();
}

ZPXMPP::~ZPXMPP() {
    tearDownConnection();
    tearDownReceiving();
    tearDownSending();
    tearDownAcknowledging();
}

void ZPXMPP::setUpConnection() {
    connection_ = std::make_shared<Connection>();
    connection_->api = std::make_shared<SessionApiReceiver>(*this);
    connection_->alertDelegate = std::make_shared<ReconnectAlertDelegate>([this](long button) {
        if (button != 1) return;
        if (!isNetworkReachable()) {
            if (isLogined != -1) logout();
            showToast("ZP_NetWorkError");
            return;
        }
        connection_->alertStep = platform::RunLoop::main().postAfter(kAlertStepDelay, [this] {
            if (isLogined == 1) return;
            // Down first, so that the result the user waits for is that of
            // the new attempt: the flag and the 30-second timer are armed
            // after the logout's own state change.
            logout();
            isShowLoginChange = true;
            auto& hooks = AppDelegateHooks::shared();
            hooks.showProgressIndicatorWithText(localized("ZP_Connection"));
            // Hidden again when the attempt has an outcome, if it was shown.
            if (hooks.showProgressIndicatorWithText) connection_->waitShown = true;
            login();
            if (isLogined == 1) return;
            if (timer) timer->invalidate();
            timer = platform::RunLoop::main().postAfter(kAlertTimeout, [this] { timerAction(); });
        });
    });
}

void ZPXMPP::tearDownConnection() {
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
    if (timer) timer->invalidate();
    timer.reset();
    if (connection_) {
        connection_->reloginAfterPing.reset();
        connection_->alertStep.reset();
        connection_->roster.reset();
        if (connection_->stream) connection_->stream->disconnect();
        connection_->stream.reset();
    }
    connection_.reset();
}

QV_ZPRoomPool& ZPXMPP::roomPool() { return connection_->roomPool; }

platform::XmppStream* ZPXMPP::stream() const { return connection_ ? connection_->stream.get() : nullptr; }

std::weak_ptr<ZPServerResult> ZPXMPP::apiResultReceiver() const {
    return connection_ ? std::weak_ptr<ZPServerResult>(connection_->api) : std::weak_ptr<ZPServerResult>();
}

void ZPXMPP::setReconnectTimer(platform::TimerRef t) {
    if (reconnectTimer && reconnectTimer != t) reconnectTimer->invalidate();
    reconnectTimer = std::move(t);
}

void ZPXMPP::setIsReconnect(bool on) { isReconnect_ = on; }

// ---- identities ---------------------------------------------------------------------------------

std::string ZPXMPP::xmppDomain() {
    auto config = serverConfig();
    return config ? config->XMPPDomain : std::string();
}

std::string ZPXMPP::myUserId() { return platform::UserDefaults::standard().string(zpdefaults::kMyUserId).value_or(""); }

std::string ZPXMPP::myBareJid() { return myUserId() + "@" + xmppDomain(); }

std::string ZPXMPP::myJid() { return myBareJid() + "/" + kResource; }

bool ZPXMPP::isNetworkReachable() {
    auto probe = AppleReachability::reachabilityWithHostName(AppleReachability::probeHostName());
    return probe && probe->currentReachabilityStatus() != AppleReachability::NotReachable;
}

// ---- the password ---------------------------------------------------------------------------------

bool ZPXMPP::isAbsentText(const std::optional<std::string>& t) { return ZPIsAbsentText(t); }

std::string ZPXMPP::getXMPPLoginPwsWith(const std::optional<std::string>& password,
                                        const std::optional<std::string>& salt) {
    if (isAbsentText(password) || isAbsentText(salt)) return {};
    const std::string first = platform::md5Hex(*password + *salt);
    const std::string second = platform::md5Hex(*salt + first);
    return platform::md5Hex(second);
}

// ---- login and logout -----------------------------------------------------------------------------

void ZPXMPP::login() {
    if (isNetworkReachable()) {
        isReconnect_ = true;
        pingTimeoutCount = 0;
        if (isLogined != 1) connect();
    } else if (isLogined != -1) {
        logout();
    }
}

bool ZPXMPP::connect() {
    XmppStream* current = stream();
    if (current && current->state() != XmppStream::State::Disconnected) return true;

    const std::string userId = myUserId();
    const auto value = platform::SecureStore::app().get("myUserPassword");
    // Sign-in keeps the salt in the user defaults.
    std::optional<std::string> salt = platform::UserDefaults::standard().string(zpdefaults::kMyUserPasswordSalt);
    if (isAbsentText(salt)) salt = platform::SecureStore::app().get("myUserPasswordSalt");
    const std::string password = isAbsentText(salt) ? value.value_or("") : getXMPPLoginPwsWith(value, salt);
    if (!value || value->empty() || password.empty()) return false;
    if (!isUsableUserId(userId)) {
        ZPLOG_WARN("xmpp connect: the stored user id cannot name a JID; not connecting");
        return false;
    }
    isLogined = 0;
    notify();
    auto config = connection_->streamConfig(myJid(), password);
    if (config.host.empty() || config.domain.empty() || config.port <= 0 || config.port > 65535) {
        ZPLOG_WARN("xmpp connect: the server configuration names no usable host, port or domain");
        isLogined = -1;
        notify();
        return false;
    }
    XmppStream& s = connection_->streamFor(*this, std::move(config));
    platform::registerSecret(*value);
    platform::registerSecret(password);
    s.connect();
    return true;
}

void ZPXMPP::logout() {
    if (isLogined == 0) return;
    if (isLogined == 1) recordOfflineTime(true);
    isLogined = -1;
    notify();
    newMsgAfterLogin = 0;
    isXmppConnected = false;
    // Signed out, nothing is acknowledged: the flush's ticks stop until the
    // next login's enable reply starts them again (what is queued waits).
    if (IQTimer) IQTimer->invalidate();
    disconnect();
    roomPool().deleteAll();
}

void ZPXMPP::disconnect() {
    ZPServer::sharedServer().users().QV_userChangeMsgNum(iconBadgeNumber(), connection_->api);
    ZPMultipleLogin::sharedInstance()->sendOfflineMessage();
    isReconnect_ = false;
    if (XmppStream* s = stream()) {
        s->send(XmlElement::presence("unavailable"));
        s->disconnect();
    }
}

// ---- the login state --------------------------------------------------------------------------------

void ZPXMPP::notify() {
    platform::post(zpsession::kLoginStateNotification);
    if (isLogined == 1) ZPMultipleLogin::sharedInstance()->sendOnlineMessage();
    loginChanged();
    if (isLogined != 0 && connection_->waitShown) {
        connection_->waitShown = false;
        AppDelegateHooks::shared().setProgressIndicatorVisible(false);
    }
    if (timer) timer->invalidate();
    timer.reset();
}

void ZPXMPP::loginChanged() {
    // The reconnect the user asked for tells its outcome once it has one.
    if (isShowLoginChange && isLogined != 0) {
        isShowLoginChange = false;
        if (isLogined == 1) {
            showToast("ZP_ConnectSuccessfully");
        } else {
            recordOfflineTime(false);
            showToast("ZP_ConnectFailed");
        }
    }
    // A change that is not to be repaired (a refused password, a conflict,
    // the app going to the background) also drops a timer armed before it,
    // while connecting.
    setReconnectTimer(nullptr);
    if (!isReconnect_) {
        isReconnect_ = true;
        return;
    }
    if (isLogined != 1)
        reconnectTimer = platform::RunLoop::main().postAfter(kReloginInterval, [this] { xmppTimerAction(); });
}

void ZPXMPP::xmppTimerAction() {
    if (isLogined == 1) {
        setReconnectTimer(nullptr);
        return;
    }
    logout();
    login();
}

// ---- the reconnect alert -------------------------------------------------------------------------------

void ZPXMPP::showXmppOfflineAlert() {
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZP_Reconnect"), connection_->alertDelegate,
                                                              kReconnectAlertTag, false);
}

void ZPXMPP::timerAction() {
    if (connection_->waitShown) {
        connection_->waitShown = false;
        AppDelegateHooks::shared().setProgressIndicatorVisible(false);
    }
    showToast("ZP_ConnectFailed");
    if (timer) timer->invalidate();
    timer.reset();
}

// ---- the system-wide sign-out ------------------------------------------------------------------------------

namespace {
std::function<void()>& zpxmppDropMainScreenSource() {
    static std::function<void()> source;
    return source;
}
} // namespace

void ZPXMPP::setDropMainScreenSource(std::function<void()> source) {
    zpxmppDropMainScreenSource() = std::move(source);
}

void ZPXMPP::loginOutMethod() {
    platform::post(zpsession::kSystemLogoutNotification);
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpdefaults::kAutoLogin, false);
    defaults.synchronize();
    setIsReconnect(false);
    logout();
    if (const auto& dropMainScreen = zpxmppDropMainScreenSource()) dropMainScreen();
    auto& server = ZPServer::sharedServer();
    // Signed out: a late refusal of the old token raises no expiry alert.
    server.isLogin = false;
    // After the logout, whose last reports still carry the token.
    server.showLogin();
    AppDelegateHooks::shared().QV_stopMeeting();
}

// ---- contacts -----------------------------------------------------------------------------------------------

void ZPXMPP::fetchUser(const std::string& userId) {
    if (userId.empty()) return;
    ZPServer::sharedServer().getUser(userId, connection_->api);
}

void ZPXMPP::addSomeBody(const std::string& userId) {
    XmppStream* s = stream();
    if (!isUsableUserId(userId) || !s || !s->isConnected()) {
        ZPLOG_INFO("xmpp: no presence subscription (no usable id or no connection)");
        return;
    }
    s->send(XmlElement::presence("subscribe", userId + "@" + xmppDomain()));
}
