/*
 * Builds API requests from an endpoint path and its fields, supplies their signatures and carries
 * each reply back to its caller. A request made by call() or prepare() passes through
 * addTaskWithFields and addTask, which put it in arrayConnections; its end comes in through
 * requestSuccess or requestError, and refusals go on to doError, which also deals with a sign-in
 * that has expired. Requests refer to their callers weakly, so a caller may be gone when the reply
 * arrives. The sign-in state (myself, access_token, isLogin) is shared by building, signing and
 * refusals, and the clock offset learned from a time reply feeds the signatures made later.
 */
#include "ZPServer.h"

#include "BuildSettings.h"
#include "Clock.h"
#include "DeviceInfo.h"
#include "JsonNesting.h"
#include "Log.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLocation.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "ZPAddressBook.h"
#include "ZPReply.h"
#include "ZPEndpoints.h"
#include "ZPServer+Avatar.h"
#include "ZPServerNotifications.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"
#include "SharedSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// This path departs from the others in three places: it has its own base address, it succeeds on
// kH5SuccessCode alone, and its caller gets the whole reply instead of the "data" inside it.
constexpr std::string_view kH5PayPath = zpendpoints::kMobileChongzhiXlsubmit;
constexpr int kH5SuccessCode = 1001;
constexpr const char* kTokenExpiredKey = "ZP_LoginExpired";

bool pathContains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A result code as a 32-bit integer (ZPInteger32).
int32_t resultCodeOf(const nlohmann::json& reply) { return ZPInteger32(ZPValueIn(reply, "resultCode")); }

// Refusals whose "resultMsg" speaks to the app's developers, not to the
// person: a field of the request missing or malformed, a body too large or
// unreadable, a fault of the server's own. The person reads the key's text.
struct ZPServerDeveloperRefusal {
    int32_t code;
    const char* key;
};
constexpr ZPServerDeveloperRefusal kZPServerDeveloperRefusals[] = {
    {1010101, "ZPServer_BadField"},
    {1010102, "ZPServer_TooLarge"},
    {1010103, "ZPServer_BadRequest"},
    {1059999, "ZPServer_ErrorSever"},
};

// Null means the code is not in the table; requestSuccess then shows the server's own "resultMsg",
// if it has one.
const char* zpServerRefusalKey(int32_t code) {
    for (const auto& refusal : kZPServerDeveloperRefusals)
        if (refusal.code == code) return refusal.key;
    return nullptr;
}

// The friend circle's writes, by the change each makes once accepted.
std::optional<ZPFeedChange::Kind> serverFeedChangeOf(std::string_view path) {
    using Kind = ZPFeedChange::Kind;
    // The paths are compared whole, so an action that carries anything more than the endpoint's
    // path announces no change.
    if (path == zpendpoints::kBCircleMsgAdd) return Kind::PostAdded;
    if (path == zpendpoints::kBCircleMsgDelete) return Kind::PostDeleted;
    if (path == zpendpoints::kBCircleMsgCommentAdd || path == zpendpoints::kBCircleMsgCommentDelete ||
        path == zpendpoints::kBCircleMsgPraiseAdd || path == zpendpoints::kBCircleMsgPraiseDelete)
        return Kind::PostChanged;
    return std::nullopt;
}

// After a friend-circle write's own reply: every screen that shows the post
// hears of it. The post's id is the one sent, or for a new post the one the
// reply gives.
void serverAnnounceFeedChange(const QV_ZPConnection& connection, const nlohmann::json& dict) {
    const auto kind = serverFeedChangeOf(connection.action);
    if (!kind) return;
    ZPFeedChange change;
    change.kind = *kind;
    const nlohmann::json sent = connection.postValue("messageId");
    // "sent" is a named local because its address is taken here. When neither source gives an id,
    // the change goes out with an empty one.
    change.messageId = ZPIdText(*kind == ZPFeedChange::Kind::PostAdded ? ZPEntry(dict, "msgId") : &sent).value_or("");
    change.by = connection.replyOwner;
    platform::post(zpserver::kFeedChangedNotification, std::move(change));
}

std::string md5(const std::string& s) { return platform::md5Hex(s); }

std::string apiKey() { return BuildSettings::shared().string("apiKey"); }

} // namespace

// ---- the result protocol's defaults -------------------------------------------

void ZPServerResult::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                 const nlohmann::json&, const nlohmann::json&) {}
// A non-zero answer lets doError show the message as an alert; a receiver that shows the failure
// itself returns 0.
int ZPServerResult::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&,
                                                const nlohmann::json&) {
    return 1;
}
// Here the default is silence: requestError shows its network alert only for a non-zero answer.
int ZPServerResult::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                const ZPConnectionError&) {
    return 0;
}
void ZPServerResult::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}

// ---- replies made per request (ZPReply.h) ----------------------------------------

// What a caller that has gone gets from the pipeline below: nothing for a
// success or a transport error, the server's message for a failure.
namespace {
constexpr int kZPReplyGoneFailure = 1;
constexpr int kZPReplyGoneError = 0;
} // namespace

// The locked pointer is held to the end of the call, so the owner can't be destroyed while its
// handler runs, even if the handler drops the last other reference.
void ZPReply::QV_didServerResult_QVSucces(const Request& aDownload, const nlohmann::json& dict,
                                          const nlohmann::json& array) {
    const auto keep = owner_.lock();
    if (keep && ok) ok(aDownload, dict, array);
}

// With the owner there but no fail handler set, the protocol's default answers 1 and the message
// is shown.
int ZPReply::QV_didServerResult_QVFailed(const Request& aDownload, const nlohmann::json& dict) {
    const auto keep = owner_.lock();
    if (!keep) return kZPReplyGoneFailure;
    return fail ? fail(aDownload, dict) : ZPServerResult::QV_didServerResult_QVFailed(aDownload, dict);
}

int ZPReply::QV_didServerConnect_QVError(const Request& aDownload, const ZPConnectionError& e) {
    const auto keep = owner_.lock();
    if (!keep) return kZPReplyGoneError;
    return error ? error(aDownload, e) : ZPServerResult::QV_didServerConnect_QVError(aDownload, e);
}

void ZPReply::QV_didServerConnect_QVStart(const Request& aDownload) {
    if (aDownload) {
        // The request's toView is weak, so this strong reference is what keeps the reply object
        // alive until the request is done with it.
        aDownload->reply = shared_from_this();
        // The owner's request only when the reply is its caller: one relayed
        // through a receiver of its own (OBSHanderTool's uploads) has that
        // receiver as its caller, and is not stopped with the owner.
        if (aDownload->toView.lock().get() == static_cast<const ZPServerResult*>(this)) aDownload->replyOwner = owner_;
    }
    // The start handler runs after the links above are set, so it already sees a request that is
    // tied to its reply and owner.
    const auto keep = owner_.lock();
    if (keep && start) start(aDownload);
}

// ---- life -----------------------------------------------------------------------------

ZPServer::ZPServer() = default;

// Requests still pending are stopped with the server; they know it through a weak delegate and do
// not keep it alive.
ZPServer::~ZPServer() {
    for (auto& c : arrayConnections) c->stop();
}

ZPServer& ZPServer::sharedServer() {
    auto& slot = platform::sharedSlot<ZPServer>();
    if (!slot) {
        // The slot is filled before the setup goes on, so a call of sharedServer() made during the
        // setup finds this instance and does not build a second one.
        slot.reset(new ZPServer());
        slot->myself = QV_ZPUserObject::sharedUserInstance();
        slot->config = std::make_shared<QV_VersionManageTool>();
        // Has to follow the assignment of myself: the stored id, login name and password are
        // written into that object, and are skipped when there is none.
        slot->readDefaultSetting();
    }
    return *slot;
}

void ZPServer::resetForTesting() {
    platform::sharedSlot<ZPServer>().reset();
    ZPAddressBook::resetForTesting();
}

// ---- the pipeline -----------------------------------------------------------------------

std::string ZPServer::baseUrlForPath(const std::string& path) const {
    // A path that is already a full address gets an empty base, so addTask uses it as it stands.
    if (pathContains(path, "http://") || pathContains(path, "https://")) return {};
    if (path == kH5PayPath) return BuildSettings::shared().string("h5PayGatewayBase");
    if (path == zpendpoints::kUploadUploadServlet || path == zpendpoints::kUploadUploadAvatarServlet ||
        path == zpendpoints::kUploadGroupAvatarServlet)
        return config ? config->uploadUrl : std::string();
    std::string base = config ? config->apiUrl : std::string();
    // Everything from the first "config" on is cut, so an apiUrl ending in "v1/config" gives a
    // base ending in "v1/", to which the path is appended.
    if (const auto at = base.find("config"); at != std::string::npos) base.erase(at);
    return base;
}

// Creates the request and lists it as pending. The address is base, path and param joined with
// nothing between them, so param has to bring its own separator.
std::shared_ptr<QV_ZPConnection> ZPServer::addTask(const std::string& path,
                                                   const std::optional<std::string>& param,
                                                   const std::weak_ptr<ZPServerResult>& toView) {
    // An empty path makes no request, and the caller's start method is not called; whoever adds a
    // task has to expect null.
    if (path.empty()) return nullptr;
    auto connection = std::make_shared<QV_ZPConnection>();
    connection->param = param.value_or(std::string());
    connection->url = baseUrlForPath(path) + path + connection->param;
    connection->delegate = weak_from_this();
    connection->action = path;
    connection->toView = toView;
    // The caller hears of the start before the request is listed or given its fields, so
    // hasRequestsOf() does not find it yet from inside this call.
    if (auto caller = toView.lock()) caller->QV_didServerConnect_QVStart(connection);
    // Media downloads need no fields and start at once. Other requests stay idle until go() is
    // called, which leaves time to set their post values.
    if (connection->isImage() || connection->isAudio() || connection->isVideo()) connection->go();
    arrayConnections.push_back(connection);
    return connection;
}

namespace {
// The same object by its control block, whatever the pointer's type.
template <class A>
bool zpserverSameOwner(const std::weak_ptr<A>& a, const std::weak_ptr<const void>& b) {
    // Comparing control blocks also works for an owner that has already expired, where lock()
    // would give null. Two empty pointers count as the same, which is why replyOwner is compared
    // only when the request has a reply.
    return !a.owner_before(b) && !b.owner_before(a);
}
// The request is the owner's: the owner is its caller, or its reply's owner.
bool zpserverRequestOf(const QV_ZPConnection& c, const std::weak_ptr<const void>& owner) {
    return zpserverSameOwner(c.toView, owner) || (c.reply && zpserverSameOwner(c.replyOwner, owner));
}
} // namespace

bool ZPServer::hasRequestsOf(const std::weak_ptr<const void>& owner) const {
    // An expired owner has no requests by this method's answer, even if some of its requests are
    // still listed.
    if (owner.expired()) return false;
    return std::ranges::any_of(arrayConnections, [&owner](const std::shared_ptr<QV_ZPConnection>& c) {
        return c && zpserverRequestOf(*c, owner);
    });
}

void ZPServer::stopConnection(const std::weak_ptr<const void>& owner) {
    // Runs from the back, so erasing an entry does not shift those still to be visited. Unlike
    // hasRequestsOf(), it also accepts an expired owner, so requests can be stopped after their
    // caller has gone.
    for (auto i = arrayConnections.size(); i-- > 0;) {
        auto c = arrayConnections[i];
        if (!zpserverRequestOf(*c, owner)) continue;
        arrayConnections.erase(arrayConnections.begin() + static_cast<std::ptrdiff_t>(i));
        // The local pointer keeps the request alive through stop(), which runs once the request is
        // off the list.
        c->stop();
    }
}

void ZPServer::stopConnection(const ZPServerResult* toView) {
    for (auto i = arrayConnections.size(); i-- > 0;) {
        auto c = arrayConnections[i];
        // Matches by address and needs a live caller: once the caller's last shared pointer is
        // gone, as in its destructor, lock() gives null and its requests no longer match. The
        // overload taking a weak pointer covers that case.
        if (c->toView.lock().get() != toView) continue;
        arrayConnections.erase(arrayConnections.begin() + static_cast<std::ptrdiff_t>(i));
        c->stop();
    }
}

void ZPServer::requestWithUrl(const std::string& url, const std::weak_ptr<ZPServerResult>& toView) {
    // The whole address serves as the path, so it also becomes the request's action, and no fields
    // are set.
    if (auto c = addTask(url, std::nullopt, toView)) c->go();
}

// Adds the task and sets its fields in the order given, with the token at the place the endpoint
// wants it. The request is not started here. An endpoint missing from the table uses the default
// name for the token field.
std::shared_ptr<QV_ZPConnection> ZPServer::addTaskWithFields(std::string_view path, const Field* begin,
                                                             const Field* end, zpendpoints::Token token,
                                                             const std::weak_ptr<ZPServerResult>& toView,
                                                             const std::optional<std::string>& param) {
    using zpendpoints::Token;
    const nlohmann::json tokenValue = token == Token::None ? nlohmann::json() : this->token();
    auto c = addTask(std::string(path), param, toView);
    if (!c) return nullptr;
    const auto* row = token == Token::None ? nullptr : zpendpoints::find(path);
    const std::string tokenField(row ? row->tokenField : zpendpoints::kTokenField);
    // The number of fields that go before the token. With four fields, First gives 0, Within with
    // a fieldsBefore of 2 puts the token between the second and third, and the remaining cases
    // give 4, which is after the last.
    const std::ptrdiff_t before = token == Token::First ? 0
                                  : token == Token::Within && row ? row->fieldsBefore
                                                                  : end - begin;
    for (const Field* f = begin; f != end; ++f) {
        if (f - begin == before) c->setPostValue(tokenValue, tokenField);
        c->setPostValue(f->second, f->first);
    }
    // Covers a token that belongs at the end, and also First with an empty field list, where the
    // loop above never runs. With Token::None the value handed over is null.
    if (before >= end - begin) c->setPostValue(tokenValue, tokenField);
    return c;
}

namespace {
// A path missing from the endpoint table is sent without a token.
zpendpoints::Token tokenPlaceOf(std::string_view path) {
    const auto* row = zpendpoints::find(path);
    return row ? row->token : zpendpoints::Token::None;
}
} // namespace

std::shared_ptr<QV_ZPConnection> ZPServer::call(std::string_view path, Fields fields,
                                                const std::weak_ptr<ZPServerResult>& toView,
                                                const std::optional<std::string>& param) {
    return call(path, tokenPlaceOf(path), fields, toView, param);
}

std::shared_ptr<QV_ZPConnection> ZPServer::call(std::string_view path, zpendpoints::Token token,
                                                Fields fields, const std::weak_ptr<ZPServerResult>& toView,
                                                const std::optional<std::string>& param) {
    // The place of the token comes from the argument here, but the name of its field is still
    // looked up in the endpoint table.
    auto c = addTaskWithFields(path, fields.begin(), fields.end(), token, toView, param);
    if (c) c->go();
    return c;
}

std::shared_ptr<QV_ZPConnection> ZPServer::call(std::string_view path, const std::vector<Field>& fields,
                                                const std::weak_ptr<ZPServerResult>& toView,
                                                const std::optional<std::string>& param) {
    auto c = addTaskWithFields(path, fields.data(), fields.data() + fields.size(), tokenPlaceOf(path), toView,
                               param);
    if (c) c->go();
    return c;
}

std::shared_ptr<QV_ZPConnection> ZPServer::prepare(std::string_view path, Fields fields,
                                                   const std::weak_ptr<ZPServerResult>& toView) {
    // The request is already listed and its caller has heard of the start, but it has not been
    // sent; whoever prepares it can set more values and must then call go().
    return addTaskWithFields(path, fields.begin(), fields.end(), tokenPlaceOf(path), toView, std::nullopt);
}

void ZPServer::removeConnection(const std::shared_ptr<QV_ZPConnection>& connection) {
    // Removing a request that is no longer listed does nothing, so a request stopped earlier can
    // still pass through here.
    arrayConnections.erase(std::remove(arrayConnections.begin(), arrayConnections.end(), connection),
                           arrayConnections.end());
}

// ---- endpoints ----------------------------------------------------------------------------

void ZPServer::getCurrentTimeToView(const std::weak_ptr<ZPServerResult>& toView) {
    call(zpendpoints::kGetCurrentTime, {}, toView);
}

void ZPServer::getSetting(const std::weak_ptr<ZPServerResult>& toView) {
    call(zpendpoints::kConfig, {}, toView);
}

void ZPServer::getUser(const std::optional<std::string>& userId,
                       const std::weak_ptr<ZPServerResult>& toView) {
    // Without an id no request is made, and toView hears neither a success nor a failure.
    if (!userId) return;
    call(zpendpoints::kUserGet, {{"userId", *userId}}, toView);
}

void ZPServer::newVersionReqWithIsAppStore(bool isAppStore,
                                          const std::weak_ptr<ZPServerResult>& toView) {
    call(zpendpoints::kNewVersion, {{"appType", isAppStore ? "3" : "2"}}, toView);
}

void ZPServer::getStartUpImageToView(const std::weak_ptr<ZPServerResult>& toView) {
    call(zpendpoints::kBasicMediaStartup, {}, toView);
}

// ---- replies -------------------------------------------------------------------------------

void ZPServer::requestSuccess(const std::shared_ptr<QV_ZPConnection>& connection) {
    const std::string& path = connection->action;
    // Locked once at the top, so a caller that is still there now stays alive until its reply has
    // been handled. It may be null; the rest of the work is done all the same.
    auto caller = connection->toView.lock();

    // Media downloads go to the media saving, which removes the request
    // from the pending list itself.
    if (connection->isImage()) {
        avatars().doSaveImage(connection);
        return;
    }
    if (connection->isAudio() || connection->isVideo()) {
        avatars().doSaveVideoAudio(connection);
        return;
    }

    nlohmann::json reply;
    if (connection->responseData) {
        // A reply nested deeper than any the server makes is refused before
        // it is parsed, like one that is no JSON.
        reply = platform::parseJsonWithinNesting(*connection->responseData);
        // A bare number, string or boolean is valid JSON but no reply of this API, so it is
        // treated like unreadable data.
        if (reply.is_discarded() || (!reply.is_object() && !reply.is_array())) reply = nullptr;
    }
    const std::string replyText = connection->responseData.value_or(std::string());

    // Outside the H5 gateway 0 and codes above 999999 are refusals: 1 is a success, 1010101 is
    // not. The gateway succeeds with 1001 and nothing else.
    bool success = false;
    if (reply.is_object()) {
        const int32_t code = resultCodeOf(reply);
        if (path == kH5PayPath)
            success = code == kH5SuccessCode;
        else
            success = code != 0 && code <= 999999;
        if (!success) {
            // The fallback text, used when the code is not in the table and the server sent no
            // message, an empty one, or one that is not a string.
            std::string message = localized("ZPServer_Error");
            if (const char* key = zpServerRefusalKey(code)) {
                // The caller reads the person's text too, where it shows the
                // server's message itself; the developer's stays in the log.
                const auto m = reply.find("resultMsg");
                ZPLOG_INFO("api {}: refused ({}): {}", path, code,
                           m != reply.end() && m->is_string() ? m->get<std::string>() : std::string());
                message = localized(key);
                // The server's own text moves to "serverResultMsg" before "resultMsg" is
                // overwritten, so the caller can still read both.
                if (m != reply.end()) reply["serverResultMsg"] = *m;
                reply["resultMsg"] = message;
            } else if (auto m = reply.find("resultMsg");
                       m != reply.end() && m->is_string() && !m->get_ref<const std::string&>().empty()) {
                message = m->get<std::string>();
            }
            // The request is removed after doError, so it still counts as pending while the caller
            // handles the failure. A transport error does it the other way round.
            doError(connection, reply, replyText, message);
            removeConnection(connection);
            return;
        }
    } else if (reply.is_array() && path != kH5PayPath) {
        // A list carries no result code, so its arrival is the success. For the H5 path a list is
        // not accepted and ends in the failure below.
        success = true;
    } else {
        // A reply that starts with an HTML tag is a web page in place of an answer and is reported
        // as a server fault; anything else unreadable gets the text for a bad reply.
        const bool html = replyText.size() >= 6 && replyText.compare(0, 6, "<html>") == 0;
        ZPLOG_WARN("api {}: the reply is no JSON dictionary or list ({} bytes)", path,
                   replyText.size());
        // With null in place of a reply, doError sees code 0, so unreadable data can't be taken
        // for an expired sign-in.
        doError(connection, nullptr, replyText,
                localized(html ? "ZPServer_ErrorSever" : "ZPServer_ErrorReturn"));
        removeConnection(connection);
        return;
    }

    nlohmann::json dict;
    nlohmann::json array;
    if (path == kH5PayPath || path == zpendpoints::kUserTransferToAdmin) {
        dict = reply;
    } else {
        if (path == zpendpoints::kGetCurrentTime || path == zpendpoints::kConfig) {
            if (auto t = reply.find("currentTime"); reply.is_object() && t != reply.end() &&
                                                    t->is_number() && t->get<double>() > 0) {
                serverCurrentTime = t->get<double>();
                // Kept in milliseconds, server minus device. With the device at 1000 s and a
                // "currentTime" of 1005000 the difference is 5000, so the device is five seconds
                // behind.
                timeDifference = serverCurrentTime - platform::wallNow() * 1000.0;
            }
        }
        // The whole reply is a starting value only: a "data" object found below replaces it, while
        // a "data" list fills array and leaves dict as it is.
        if (path == zpendpoints::kQuestionCheck || path == zpendpoints::kPayGetOrderDetails) dict = reply;
        // This endpoint's caller gets the whole reply, and its "data" is not unpacked.
        if (path == zpendpoints::kRoomMembersDelete) {
            dict = reply;
        } else if (reply.is_array()) {
            array = reply;
        } else if (auto d = reply.find("data"); d != reply.end()) {
            // A "data" that is neither an object nor a list is dropped, and the caller gets null
            // for it.
            if (d->is_object())
                dict = *d;
            else if (d->is_array())
                array = *d;
        }
    }
    // Checked before the caller is told, so a sign-in reply without a usable id and token reaches
    // it as a failure, although its result code said success.
    if (signsIn(path) && !isUsableSignIn(dict)) {
        ZPLOG_WARN("api {}: the sign-in reply has no numeric user id or no token; refused", path);
        doError(connection, reply, replyText, localized("ZPServer_ErrorReturn"));
        removeConnection(connection);
        return;
    }
    if (caller) caller->QV_didServerResult_QVSucces(connection, dict, array);
    // Comes after the caller's own handler, and also when the caller has gone, since other screens
    // may show the post.
    serverAnnounceFeedChange(*connection, dict);
    removeConnection(connection);
}

// Handles a refused or unreadable reply in three steps: an expired sign-in first, then the caller,
// then the alert if the caller wants one. It leaves the request in the list; requestSuccess
// removes it afterwards.
void ZPServer::doError(const std::shared_ptr<QV_ZPConnection>& connection,
                       const nlohmann::json& dict, const std::string& /*resultMsg*/,
                       const std::string& errorMsg) {
    const std::string& path = connection->action;
    const int32_t code = dict.is_object() ? resultCodeOf(dict) : 0;
    // Logging out and the timeout call are left out, so a refusal of either does not raise the
    // expiry alert.
    if (path != zpendpoints::kUserLogout && path != zpendpoints::kUserOuttime &&
        (code == 1030101 || code == 1030102)) {
        // A request sent with a token that a newer sign-in has replaced, or
        // with none while signed out, speaks for that time only: the
        // sign-in made since stays.
        const auto* row = zpendpoints::find(path);
        // The name of the token field differs between endpoints, so it has to come from the table;
        // with the wrong name the request would look as if it had been sent without a token.
        const nlohmann::json sentToken =
            connection->postValue(std::string(row ? row->tokenField : zpendpoints::kTokenField));
        const bool sentWithCurrentToken = sentToken.is_string() && access_token && sentToken.get<std::string>() == *access_token;
        if (access_token && !sentWithCurrentToken) {
            ZPLOG_INFO("api {}: refused with a token of an earlier sign-in; ignored", path);
            // The caller still hears the failure, but its answer is ignored and no alert is shown.
            if (auto caller = connection->toView.lock())
                caller->QV_didServerResult_QVFailed(connection, dict.is_object() ? dict : nullptr);
            return;
        }
        // Worked out before isLogin is cleared on the next line; read afterwards, it would be true
        // for the automatic login alone.
        const bool alert = isLogin || path == zpendpoints::kUserLoginAuto;
        isLogin = false;
        if (alert) {
            clearLoginCredentials();
            ZPLOG_INFO("api {}: the login token is no longer valid", path);
            // The alert is kept so that later refusals can tell it is still open; alertView lets
            // go of it. On this path the caller is not called.
            expiryAlert_ = AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
                localized(kTokenExpiredKey), weak_from_this(), kTokenExpiredAlertTag, true);
            return;
        }
        // Requests that were in flight with the same token: the alert
        // already on screen speaks for them too.
        if (expiryAlert_) return;
        // Not signed in and not the automatic login: nobody is told by an
        // alert, so the caller hears the failure like any other.
    }
    // Starts at 1, so the message is still shown when the caller has gone.
    int show = 1;
    if (auto caller = connection->toView.lock())
        show = caller->QV_didServerResult_QVFailed(connection, dict.is_object() ? dict : nullptr);
    if (show != 0 && path != zpendpoints::kUserOuttime && errorMsg != "授权认证失败")
        AppDelegateHooks::shared().showAlert(errorMsg);
}

void ZPServer::requestError(const std::shared_ptr<QV_ZPConnection>& connection) {
    // Removed first, so the caller's handler no longer finds this request among the pending ones
    // and may send a new one.
    removeConnection(connection);
    auto caller = connection->toView.lock();
    if (!caller) return;
    const ZPConnectionError error = connection->error.value_or(ZPConnectionError{});
    // The flag affects the log level only; whether an alert appears is still up to the caller's
    // answer.
    if (connection->quietTransportFailure)
        ZPLOG_DEBUG("api {}: transfer failed ({})", connection->action, error.localizedDescription);
    else
        ZPLOG_INFO("api {}: transfer failed ({})", connection->action, error.localizedDescription);
    if (caller->QV_didServerConnect_QVError(connection, error) != 0)
        AppDelegateHooks::shared().showAlert(localized("ZPServer_ErrorNetwork") +
                                             error.localizedDescription);
}

// ---- signing -------------------------------------------------------------------------------

std::optional<std::string> ZPServer::QV_getMD5StringWithStr(const std::optional<std::string>& value) {
    if (ZPIsMissing(value)) return std::nullopt;
    const std::string& s = *value;
    // The digest covers the text up to its first zero byte: "ab", a zero byte and "cd" give the
    // digest of "ab".
    return platform::md5Hex(std::string_view(s.data(), std::strlen(s.c_str())));
}

// The server's time in whole seconds, from the device clock and the offset. At 1000.7 s with a
// timeDifference of 5600 ms the sum is 1000 + 5.6, which is cut to 1005.
int64_t ZPServer::signingTime() const {
    const double device = std::floor(platform::wallNow());
    return static_cast<int64_t>(std::trunc(device + timeDifference / 1000.0));
}

std::string ZPServer::getSecretWithText(const std::string& /*text*/, int64_t time) {
    // The text plays no part in the digest; the result is the same as that of a request signed
    // without its user part.
    return md5(apiKey() + std::to_string(time));
}

std::string ZPServer::getSecretWithTime(const std::string& time, const std::string& userId,
                                        const std::string& accessToken) {
    return md5(apiKey() + time + userId + accessToken);
}

// For requests that sign themselves: the digest of key and time is digested again with the user id
// and token, as for Signing::DoubleDigest. The request has to send the same time that was given
// here.
std::string ZPServer::getBankPaySecretWithTime(int64_t time) {
    const std::string u = myself && !ZPIsMissing(nlohmann::json(myself->userId)) ? myself->userId : "";
    const std::string a = ZPIsMissing(access_token) ? "" : *access_token;
    return md5(md5(apiKey() + std::to_string(time)) + u + a);
}

// Adds "time" and "secret" to the request as its endpoint's row asks, and returns the secret. An
// endpoint without a row is signed the standard way.
std::string ZPServer::signConnection(QV_ZPConnection& c) {
    using zpendpoints::Signing;
    const auto* row = zpendpoints::find(c.action);
    const Signing signing = row ? row->signing : Signing::Standard;
    if (signing == Signing::Own) {
        // The caller has already set "time" and "secret"; they are left untouched, because a new
        // time would no longer match the caller's secret.
        const auto s = c.postValue("secret");
        return s.is_string() ? s.get<std::string>() : std::string();
    }
    if (signing == Signing::Unsigned) return {};
    // Read once, so that the digest and the "time" field sent below agree even if the clock moves
    // on to the next second between them.
    const std::string t = std::to_string(signingTime());
    const std::string k = apiKey();
    const bool hasU = myself && !myself->userId.empty() && !ZPIsMissing(nlohmann::json(myself->userId));
    const bool hasA = !ZPIsMissing(access_token);
    const std::string u = hasU ? myself->userId : "";
    const std::string a = hasA ? *access_token : "";
    std::string secret;
    if (signing == Signing::DoubleDigest) {
        secret = md5(md5(k + t) + u + a);
    } else {
        // Standard signing adds the user id and token only when both exist, isLogin is set and the
        // request is no upload. WithUser adds them regardless, as empty text where they are
        // missing.
        const bool userPart = signing == Signing::WithUser ||
                              (signing == Signing::Standard && hasU && hasA && isLogin && !c.isUpload);
        secret = userPart ? md5(k + t + u + a) : md5(k + t);
    }
    c.setPostValue(t, "time");
    c.setPostValue(secret, "secret");
    return secret;
}

// ---- conveniences -------------------------------------------------------------------------

void ZPServer::showMsg(const std::string& message) { showMsgDelay(message, 1.0); }

void ZPServer::showMsgDelay(const std::string& message, double delay) {
    // A delay of 0 stands for the default of one second.
    const double seconds = delay == 0 ? 1.0 : delay;
    AppDelegateHooks::shared().showMessageOverlay(message, seconds);
}

void ZPServer::showLogin() {
    auto& hooks = AppDelegateHooks::shared();
    hooks.hideSubTopWindow();
    hooks.isHaveTopWindow = true;
    clearLoginCredentials();
    hooks.setLoginScreenAsRoot();
}

void ZPServer::showWebPage(const std::string& url, const std::string& title) {
    AppDelegateHooks::shared().showWebPage(url, title);
}

void ZPServer::alertView(const std::shared_ptr<AppAlert>& alert, long /*buttonIndex*/) {
    // Answers to other alerts end here, without touching the sign-in.
    if (!alert || alert->tag != kTokenExpiredAlertTag) return;
    // Letting go of the alert allows the next expired token to raise a new one.
    expiryAlert_.reset();
    auto& xmpp = ZPXMPP::sharedInstance();
    // The reconnect timer and flag are cleared before logout, so a timer left running can't fire
    // after it.
    if (xmpp.reconnectTimer) xmpp.reconnectTimer->invalidate();
    xmpp.reconnectTimer.reset();
    xmpp.setIsReconnect(false);
    xmpp.logout();
    if (!AppDelegateHooks::shared().rootIsLoginScreen()) showLogin();
}

std::string ZPServer::getString(const nlohmann::json& value) { return ZPStringOrEmpty(value); }

// Keeps the uploads that succeeded and strips their "status", so
// [{"status":1,"url":"a"},{"status":0}] becomes [{"url":"a"}]. Entries that are no object or have
// no status are dropped; a value that is no list is left alone.
void ZPServer::doCheckUploadResult(nlohmann::json& results) {
    if (!results.is_array()) return;
    // Goes from the last entry to the first, so an erased entry does not move those still to be
    // checked.
    for (auto i = results.size(); i-- > 0;) {
        auto& entry = results[i];
        bool keep = false;
        if (entry.is_object()) {
            if (auto s = entry.find("status"); s != entry.end()) {
                // Wrapping the status as a result code lets resultCodeOf do the conversion, so it
                // is read by the same rules as a reply's code.
                nlohmann::json probe = {{"resultCode", *s}};
                keep = resultCodeOf(probe) == 1;
            }
        }
        if (keep)
            entry.erase("status");
        else
            results.erase(i);
    }
}

std::string ZPServer::httpDataStr(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two
    // escapes. The unsigned type matters: a negative char would be invalid for isalnum and give a
    // wrong index into the hex digits.
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == ',') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0xF];
        }
    }
    return out;
}

std::string ZPServer::deviceVersion() { return platform::DeviceInfo::model(); }

int64_t ZPServer::user_id() const {
    // 0 stands for having no user object.
    if (!myself) return 0;
    return ZPIntegerOfText(myself->userId);
}

// Restores the last sign-in: password and token come from the secure store, the rest from the user
// defaults. Missing texts become empty, while a missing token stays unset, which other methods
// read as not having one.
void ZPServer::readDefaultSetting() {
    auto& defaults = platform::UserDefaults::standard();
    if (myself) {
        myself->profile().password = platform::SecureStore::app().get("myUserPassword").value_or(std::string());
        myself->profile().telephone = defaults.string(zpdefaults::kMyUserLoginName).value_or(std::string());
        myself->userId = defaults.string(zpdefaults::kMyUserId).value_or(std::string());
        myself->profile().myInviteCode = defaults.string(zpdefaults::kMyInviteCode).value_or(std::string());
    }
    access_token = platform::SecureStore::app().get("myToken");
    if (access_token) platform::registerSecret(*access_token);
    if (myself && !myself->profile().password.empty()) platform::registerSecret(myself->profile().password);
}
