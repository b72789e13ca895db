#pragma once

// User profile, privacy settings, reports, the daily sign-in, push tokens
// and a few single lookups. (The profile fetch getUser() is in ZPServer.cpp.)
//
// Declared on ZPServer::Users, a handle on the API client:
//     ZPServer::sharedServer().users().<operation>(...);
// defined in ZPServer+User.cpp.

#include "ZPServerCall.h"

class ZPServer::Users {
public:
    explicit Users(ZPServer& server) : server_(server) {}

    // Sends only what the record sets, never its pay password.
    void QV_updateUser(const QV_ZPUserObject& user, const ToView& toView);
    void QV_getFriendSettingsWithUserId(const std::string& userId, const ToView& toView);
    // Null flags are not sent; the `key` field goes only with a value.
    void QV_changeFriendSettingWithFriendsVerify(const nlohmann::json& friendsVerify,
                                                 const nlohmann::json& allowAtt,
                                                 const nlohmann::json& allowGreet,
                                                 const std::optional<std::string>& key,
                                                 const nlohmann::json& value, const ToView& toView);
    void QV_searchPublicWithKeyWorld(const std::string& keyWorld, int limit, int page, const ToView& toView);
    void QV_getPublicMenuListWithUserId(const std::string& userId, const ToView& toView);
    // One of the three targets, the others absent.
    void QV_reportUserWithToUserId(const std::optional<std::string>& toUserId,
                                   const std::optional<std::string>& roomId,
                                   const std::optional<std::string>& webUrl, int reasonId,
                                   const ToView& toView);
    void QV_userCheckReportUrl(const std::string& webUrl, const ToView& toView);
    void requestUserSignInWithUserId(const std::string& userId, const ToView& toView);
    void requestUserSignHandle7DaySignWithUserId(const std::string& userId, const ToView& toView);
    void requestUserSignMothWithUserId(const std::string& userId, const std::string& monthStr,
                                       const ToView& toView);
    // "deviceId" is always "2" (the device kind); the argument is not sent.
    void pkpushSetToken(const std::string& pushToken, const std::string& deviceId, bool isVoip,
                        const ToView& toView);
    void setPushChannelId(const std::optional<std::string>& channelId);
    void QV_userChangeMsgNum(int64_t num, const ToView& toView);
    void QV_userOpenMeetWithToUserId(const std::string& toUserId, const ToView& toView);
    void requestCustomMenuWithToView(const ToView& toView);
    void QV_musicListPageIndex(int pageIndex, const std::optional<std::string>& keyword,
                               const ToView& toView);
    void updateResume(const std::string& resumeId, const std::string& nodeName, const std::string& text,
                      const ToView& toView);
    void logReportWithLogContext(const std::string& logContext, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Users ZPServer::users() { return Users(*this); }
