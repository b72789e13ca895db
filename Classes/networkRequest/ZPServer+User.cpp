// User profile, privacy settings, reports, the daily sign-in, push tokens
// and a few single lookups. (The profile fetch getUser() is in ZPServer.cpp.)

#include "ZPServer+User.h"

#include "AppInfo.h"
#include "DeviceInfo.h"
#include "Log.h"
#include "QVL_EventSource.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPEndpoints.h"
#include "ZPReply.h"
#include "ZPServer.h"

#include <utility>

using json = nlohmann::json;

namespace {
// The device kind the push registrations send.
constexpr const char* kPushDeviceKind = "2";

// The first pause after a badge count that did not reach the server, in
// milliseconds: the chat connection's re-login interval, which brings a
// count each time it runs while the server is away.
constexpr int64_t kBadgeRetryBase = 10 * 1000;

// A region or type id of the profile: sent only when its integer value is
// not 0.
json nonZero(const json& value) {
    const int64_t n = ZPServer::integerValue(value);
    return n != 0 ? json(n) : json();
}

// A new record holds the empty text as its cover: only a cover that names
// something is sent, so that a record carrying only some other field never
// clears the cover.
json coverOf(const json& url) {
    return ZPIsMissing(url) || (url.is_string() && url.get_ref<const std::string&>().empty()) ? json() : url;
}
} // namespace

// The profile's fields. The pay password never goes with them, whatever the
// record holds (the shared record keeps the one the wallet set): it has its
// own request ("user/update/payPassword").
void ZPServer::Users::QV_updateUser(const QV_ZPUserObject& user, const ToView& toView) {
    server_.call(zpendpoints::kUserUpdate,
                 {{"userType", nonZero(ZPJsonOf(user.userType))},
                  {"nickname", nonEmptyText(user.userNickname)},
                  {"description", presentText(user.userDescription)},
                  {"birthday", user.profile().birthday ? json(wholeSeconds(*user.profile().birthday)) : json()},
                  {"sex", presentValue(user.profile().sex)},
                  {"countryId", nonZero(user.profile().countryId)},
                  {"provinceId", nonZero(user.profile().provinceId)},
                  {"cityId", nonZero(user.profile().cityId)},
                  {"areaId", nonZero(user.profile().areaId)},
                  {"msgBackGroundUrl", coverOf(user.profile().msgBackGroundUrl)}},
                 toView);
}

void ZPServer::Users::QV_getFriendSettingsWithUserId(const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kUserSettings, {{"userId", userId}}, toView);
}

void ZPServer::Users::QV_changeFriendSettingWithFriendsVerify(const json& friendsVerify, const json& allowAtt,
                                                              const json& allowGreet,
                                                              const std::optional<std::string>& key,
                                                              const json& value, const ToView& toView) {
    // The setting goes first (the row puts the token second) so that it can
    // never stand in for the token.
    const bool setting = key && !key->empty() && !value.is_null();
    server_.call(zpendpoints::kUserSettingsUpdate,
                 {{setting ? key->c_str() : "", setting ? value : json()},
                  {"friendsVerify", friendsVerify},
                  {"allowAtt", allowAtt},
                  {"allowGreet", allowGreet}},
                 toView);
}

void ZPServer::Users::QV_searchPublicWithKeyWorld(const std::string& keyWorld, int limit, int page,
                                                  const ToView& toView) {
    server_.call(zpendpoints::kPublicSearchList, {{"keyWorld", keyWorld}, {"limit", limit}, {"page", page}},
                 toView);
}

void ZPServer::Users::QV_getPublicMenuListWithUserId(const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kPublicMenuList, {{"userId", userId}}, toView);
}

void ZPServer::Users::QV_reportUserWithToUserId(const std::optional<std::string>& toUserId,
                                                const std::optional<std::string>& roomId,
                                                const std::optional<std::string>& webUrl, int reasonId,
                                                const ToView& toView) {
    server_.call(zpendpoints::kUserReport,
                 {{"toUserId", textValue(toUserId)},
                  {"roomId", textValue(roomId)},
                  {"reason", reasonId},
                  {"webUrl", textValue(webUrl)}},
                 toView);
}

void ZPServer::Users::QV_userCheckReportUrl(const std::string& webUrl, const ToView& toView) {
    server_.call(zpendpoints::kUserCheckReportUrl, {{"webUrl", webUrl}}, toView);
}

void ZPServer::Users::requestUserSignInWithUserId(const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kExtendSignIn,
                 {{"userId", userId}, {"device", platform::DeviceInfo::installIdentifier()}}, toView);
}

void ZPServer::Users::requestUserSignHandle7DaySignWithUserId(const std::string& userId,
                                                              const ToView& toView) {
    server_.call(zpendpoints::kExtendGetUserSignDateByWeek, {{"userId", userId}}, toView);
}

void ZPServer::Users::requestUserSignMothWithUserId(const std::string& userId, const std::string& monthStr,
                                                    const ToView& toView) {
    server_.call(zpendpoints::kExtendGetUserSignDateByMonth, {{"userId", userId}, {"monthStr", monthStr}},
                 toView);
}

void ZPServer::Users::pkpushSetToken(const std::string& pushToken, const std::string& /*deviceId*/,
                                     bool isVoip, const ToView& toView) {
    server_.call(zpendpoints::kUserApnsSetToken,
                 {{"token", pushToken},
                  {"deviceId", kPushDeviceKind},
                  {"isVoip", isVoip ? 1 : 0},
                  {"appId", platform::AppInfo::bundleIdentifier()}},
                 toView);
}

void ZPServer::Users::setPushChannelId(const std::optional<std::string>& channelId) {
    if (!channelId) return;
    server_.call(zpendpoints::kUserChannelIdSet,
                 {{"deviceId", kPushDeviceKind},
                  {"channelId", *channelId},
                  {"appId", platform::AppInfo::bundleIdentifier()}},
                 ToView());
}

// The badge count the server is told. While its transfer fails (the server
// cannot be reached), later counts wait and only the latest goes, when a
// pause is over: the pause doubles with each failure, from the chat
// connection's re-login interval up to the event feed's cap (its policy,
// QVL_EventSource::reconnectDelay), and the run of failures is logged once.
// Any reply of the server ends the run. The caller's toView hears what it
// would have heard.
struct ZPServer::BadgeReport : std::enable_shared_from_this<ZPServer::BadgeReport> {
    unsigned failures = 0;
    platform::TimerToken pause;
    std::optional<std::pair<int64_t, ToView>> held;

    void send(ZPServer& server, int64_t num, const ToView& toView) {
        const std::weak_ptr<BadgeReport> weak = weak_from_this();
        auto reply = zpreply(weak)
                         .onOk([weak, toView](const ZPReply::Request& r, const json& dict, const json& array) {
                             if (auto self = weak.lock()) self->answered();
                             if (auto caller = toView.lock()) caller->QV_didServerResult_QVSucces(r, dict, array);
                         })
                         .onFail([weak, toView](const ZPReply::Request& r, const json& dict) {
                             if (auto self = weak.lock()) self->answered();
                             auto caller = toView.lock();
                             return caller ? caller->QV_didServerResult_QVFailed(r, dict) : 1;
                         })
                         .onError([weak, num, toView](const ZPReply::Request& r, const ZPConnectionError& error) {
                             if (auto self = weak.lock()) self->failed(num, toView, error);
                             auto caller = toView.lock();
                             return caller ? caller->QV_didServerConnect_QVError(r, error) : 0;
                         });
        auto request = server.prepare(zpendpoints::kUserChangeMsgNum, {{"num", num}}, reply);
        if (!request) return;
        // The first failure of a run is logged as any request's is.
        request->quietTransportFailure = failures > 0;
        request->go();
    }

    void answered() {
        if (failures > 0) ZPLOG_INFO("user/changeMsgNum: the server answers again");
        failures = 0;
        pause.reset();
        if (!held) return;
        auto [num, toView] = std::move(*held);
        held.reset();
        send(ZPServer::sharedServer(), num, toView);
    }

    void failed(int64_t num, const ToView& toView, const ZPConnectionError& error) {
        if (failures == 0)
            ZPLOG_INFO("user/changeMsgNum: the server cannot be reached ({}); the badge count waits and is tried "
                       "again after growing pauses",
                       error.localizedDescription);
        if (failures <= QVL_EventSource::kMaxBackoffDoublings) ++failures;
        // The newest count is the one to tell; this one when none came since.
        if (!held) held = std::make_pair(num, toView);
        const std::weak_ptr<BadgeReport> weak = weak_from_this();
        pause = platform::RunLoop::main().postAfter(QVL_EventSource::reconnectDelay(kBadgeRetryBase, failures), [weak] {
            auto self = weak.lock();
            if (!self || !self->held) return;
            auto [heldNum, heldToView] = std::move(*self->held);
            self->held.reset();
            self->send(ZPServer::sharedServer(), heldNum, heldToView);
        });
    }
};

void ZPServer::Users::QV_userChangeMsgNum(int64_t num, const ToView& toView) {
    auto& report = server_.badgeReport_;
    if (!report) report = std::make_shared<BadgeReport>();
    if (report->pause) {
        report->held = std::make_pair(num, toView);
        return;
    }
    report->send(server_, num, toView);
}

void ZPServer::Users::QV_userOpenMeetWithToUserId(const std::string& toUserId, const ToView& toView) {
    server_.call(zpendpoints::kUserOpenMeet, {{"area", locationArea()}, {"toUserId", toUserId}}, toView);
}

void ZPServer::Users::requestCustomMenuWithToView(const ToView& toView) {
    server_.call(zpendpoints::kConsoleAppDiscoverList, {{"user", 1}}, toView);
}

void ZPServer::Users::QV_musicListPageIndex(int pageIndex, const std::optional<std::string>& keyword,
                                            const ToView& toView) {
    server_.call(zpendpoints::kMusicList,
                 {{"pageIndex", pageIndex}, {"pageSize", 20}, {"keyword", textValue(keyword)}}, toView);
}

void ZPServer::Users::updateResume(const std::string& resumeId, const std::string& nodeName,
                                   const std::string& text, const ToView& toView) {
    server_.call(zpendpoints::kResumeUpdate, {{"resumeId", resumeId}, {"nodeName", nodeName}, {"text", text}},
                 toView);
}

void ZPServer::Users::logReportWithLogContext(const std::string& logContext, const ToView& toView) {
    server_.call(zpendpoints::kLogReport, {{"logContext", logContext}, {"type", "ios"}}, toView);
}
