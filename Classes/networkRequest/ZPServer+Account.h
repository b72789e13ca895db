#pragma once

// Account and registration: phone checks, SMS and image codes, registering,
// passwords and security questions.
//
// Declared on ZPServer::Accounts, a handle on the API client:
//     ZPServer::sharedServer().accounts().<operation>(...);
// defined in ZPServer+Account.cpp.

#include "ZPServerCall.h"

class ZPServer::Accounts {
public:
    explicit Accounts(ZPServer& server) : server_(server) {}

    // Nothing happens without a telephone or without an image code.
    void QV_sendSMSCodeWithTel(const std::optional<std::string>& telephone, const std::string& areaCode,
                               bool isRegister, const std::optional<std::string>& imgCode,
                               const ToView& toView);
    // The address of the image code for a phone number; nullopt without one.
    std::optional<std::string> getImgCode(const std::optional<std::string>& telephone,
                                          const std::string& areaCode) const;
    void QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(const std::string& telephone,
                                                           const std::string& areaCode, int verifyType,
                                                           const ToView& toView);
    void QV_checkPhoneWithPhoneNumToView(const std::string& telephone, const ToView& toView);
    void QV_checkPhoneWithPhoneNumInviteCodeToView(const std::string& telephone,
                                                   const std::string& inviteCode, const ToView& toView);
    // `phone`: "telephone", "smsCode", "areaCode" and, when typed, "inviteCode".
    void checkPhoneNum(const nlohmann::json& phone, const ToView& toView);
    void checkUser(const std::string& userName, const std::optional<std::string>& inviteCode,
                   const ToView& toView);
    // To "user/registerSDK" while an external login left an `openId`.
    void registerUser(const QV_ZPUserObject& user, const std::optional<std::string>& inviteCode,
                      bool isSmsRegister, int registType, const std::optional<std::string>& passSecurity,
                      const std::optional<std::string>& smsCode, const ToView& toView);
    void QV_updateQuvoNum(const QV_ZPUserObject& user, const ToView& toView);
    // The password operations send nothing when the telephone, the code or
    // a password is absent.
    void resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                  const std::optional<std::string>& randcode, const std::optional<std::string>& newPwd,
                  int registerType, const ToView& toView);
    void QV_resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                     const std::optional<std::string>& randcode, const std::optional<std::string>& newPwd,
                     const ToView& toView);
    void QV_updatePwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                      const std::optional<std::string>& oldPwd, const std::optional<std::string>& newPwd,
                      const ToView& toView);
    void getPasswordSecListWithUserName(const std::string& userName, const ToView& toDelegate);
    void getPasswordSecListData(const ToView& toView);
    // `answer`: "userName", "qid", "answer".
    void checkPwdSecAnswer(const nlohmann::json& answer, const ToView& toDelegate);
    // `questions`: the JSON text [{"q": question id, "a": answer}, ...].
    void setPasswordSecQuesAns(const std::string& questions, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Accounts ZPServer::accounts() { return Accounts(*this); }
