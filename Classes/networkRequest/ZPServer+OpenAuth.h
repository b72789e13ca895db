#pragma once

// External accounts (QQ, WeChat): login, binding and unbinding; the open
// authorisation of outside applications and the QR-code logins of other
// clients.
//
// Declared on ZPServer::OpenAuth, a handle on the API client:
//     ZPServer::sharedServer().openAuth().<operation>(...);
// defined in ZPServer+OpenAuth.cpp.

#include "ZPServerCall.h"

class ZPServer::OpenAuth {
public:
    explicit OpenAuth(ZPServer& server) : server_(server) {}

    // Fills the record's missing `model` and `osVersion` from the device.
    void QV_otherLogin(QV_ZPUserObject& user, int type, const std::string& openIdText, const ToView& toView,
                       const std::optional<std::string>& otherToken);
    // Signed here with the token and user id given.
    void QV_otherSetInviteCode(const std::optional<std::string>& inviteCode, const std::string& accessToken,
                               const std::string& userId, const ToView& toView);
    // The password goes as typed, so only over https or to this machine;
    // nothing happens otherwise.
    void QV_bindPhonePassWord(const std::string& telephone, const std::string& password,
                              const std::string& areaCode, const std::string& smsCode,
                              const std::string& loginType, const ToView& toView);
    // otherType "1" QQ (with its token), "2" WeChat.
    void QV_otherBindUserInfoWithOpenId(const std::string& openIdText,
                                        const std::optional<std::string>& otherToken,
                                        const std::string& otherType, const ToView& toView);
    void QV_thirdLogin(const QV_ZPUserObject& user, int type, const std::string& openIdText, bool isLogin,
                       const ToView& toView);
    void QV_setAccountUnbind(int type, const ToView& toView);
    void QV_getUserBindInfo(const ToView& toView);
    // Signed here with the app's id and secret.
    void QV_openOpenAuthInterfaceWithUserId(const std::string& userId, const std::string& appId,
                                            const std::string& appSecret, int type, const ToView& toView);
    // Callers pass the access token as `state`.
    void QV_openCodeAuthorCheckAppId(const std::string& appId, const std::string& state,
                                     const std::string& callbackUrl, const ToView& toView);
    // The partner app registered under that id: the reply's "appName" is
    // its name as the server knows it; an unknown id is refused.
    void QV_openAppInfoWithAppId(const std::string& appId, const ToView& toView);
    void loginPublicAccountReqWithQrCodeToken(const std::string& qrCodeToken, const ToView& toView);
    void openLoginPublicOpenAccReqWithQrCodeToken(const std::string& qrCodeToken, const ToView& toView);
    void requestScanLoginWithScanContent(const std::string& scanContent, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::OpenAuth ZPServer::openAuth() { return OpenAuth(*this); }
