// User profile, privacy settings, reports, the daily sign-in, push tokens
// and a few single lookups. (The profile fetch getUser() is in ZPServer.cpp.)

#include "ZPServer+User.h"

#include "AppInfo.h"
#include "DeviceInfo.h"
#include "QV_ZPUserObject.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// The device kind the push registrations send.
constexpr const char* kPushDeviceKind = "2";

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

void ZPServer::Users::QV_userChangeMsgNum(int64_t num, const ToView& toView) {
    server_.call(zpendpoints::kUserChangeMsgNum, {{"num", num}}, toView);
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
