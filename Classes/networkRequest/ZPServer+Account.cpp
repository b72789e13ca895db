// Account and registration: phone checks, SMS and image codes, registering,
// passwords and security questions.

#include "ZPServer.h"

#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"

using json = nlohmann::json;

namespace {
constexpr int kSmsCodeTimeout = 30; // seconds
} // namespace

void ZPServer::QV_sendSMSCodeWithTel(const std::optional<std::string>& telephone, const std::string& areaCode,
                                     bool isRegister, const std::optional<std::string>& imgCode,
                                     const ToView& toView) {
    // Without an image code the server sends no SMS, so no request is made
    // (a request that never went out would leave its caller waiting).
    if (!telephone || !imgCode || imgCode->empty()) return;
    const bool english = QV_ZPConstant::sharedConstant().sysLanguage() == "en";
    auto c = addTask("basic/randcode/sendSms", std::nullopt, toView);
    c->timeout = kSmsCodeTimeout;
    for (const auto& [key, value] : Fields{{"telephone", *telephone},
                                           {"areaCode", areaCode},
                                           {"language", english ? "en" : "zh"},
                                           {"isRegister", isRegister ? 1 : 0},
                                           {"imgCode", *imgCode},
                                           {"version", "1"}})
        c->setPostValue(value, key);
    c->go();
}

std::optional<std::string> ZPServer::getImgCode(const std::optional<std::string>& telephone,
                                                const std::string& areaCode) const {
    if (!telephone) return std::nullopt;
    return baseUrlForPath("getImgCode") + "getImgCode?telephone=" + httpDataStr(areaCode + *telephone);
}

void ZPServer::QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(const std::string& telephone,
                                                                 const std::string& areaCode, int verifyType,
                                                                 const ToView& toView) {
    call("verify/telephone",
         {{"telephone", telephone},
          {"serial", vendorId()},
          {"areaCode", areaCode},
          {"verifyType", verifyType > 0 ? json(verifyType) : json()}},
         toView);
}

void ZPServer::QV_checkPhoneWithPhoneNumToView(const std::string& telephone, const ToView& toView) {
    call("verify/telephone", {{"telephone", telephone}, {"serial", vendorId()}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_checkPhoneWithPhoneNumInviteCodeToView(const std::string& telephone,
                                                         const std::string& inviteCode,
                                                         const ToView& toView) {
    call("verify/telephone",
         {{"telephone", telephone}, {"inviteCode", inviteCode}, {"access_token", token()}}, toView);
}

void ZPServer::checkPhoneNum(const json& phone, const ToView& toView) {
    call("verify/telephone",
         {{"telephone", valueIn(phone, "telephone")},
          {"smsCode", valueIn(phone, "smsCode")},
          {"areaCode", valueIn(phone, "areaCode")},
          {"serial", vendorId()},
          {"inviteCode", presentValue(valueIn(phone, "inviteCode"))},
          {"registerType", 0},
          {"access_token", token()}},
         toView);
}

void ZPServer::checkUser(const std::string& userName, const std::optional<std::string>& inviteCode,
                         const ToView& toView) {
    call("verify/telephone",
         {{"telephone", userName},
          {"serial", vendorId()},
          {"inviteCode", presentText(inviteCode)},
          {"registerType", 1},
          {"access_token", token()}},
         toView);
}

void ZPServer::registerUser(const QV_ZPUserObject& user, const std::optional<std::string>& inviteCode,
                            bool isSmsRegister, int registType,
                            const std::optional<std::string>& passSecurity,
                            const std::optional<std::string>& smsCode, const ToView& toView) {
    const bool sdk = !openId.empty();
    const int64_t recordCity = integerValue(user.cityId);
    call(sdk ? "user/registerSDK" : "user/register",
         {{"type", sdk ? json(thirdType) : json()},
          {"loginInfo", sdk ? json(openId) : json()},
          {"questions", registType == 1 ? presentText(passSecurity) : json()},
          {"smsCode", textValue(smsCode)},
          {"registerType", registType},
          {"telephone", user.telephone},
          {"password", user.password},
          {"areaCode", presentValue(user.areaCode)},
          {"userType", presentValue(user.userType)},
          {"nickname", nonEmptyText(user.userNickname)},
          {"description", presentText(user.userDescription)},
          {"birthday", user.birthday ? wholeSeconds(*user.birthday) : 0},
          {"sex", presentValue(user.sex)},
          {"cityId", recordCity >= 1 ? recordCity : cityId},
          {"areaId", presentValue(user.areaId)},
          {"model", presentValue(user.model)},
          {"osVersion", presentValue(user.osVersion)},
          {"serialNumber", presentValue(user.serialNumber)},
          {"latitude", presentValue(user.latitude)},
          {"longitude", presentValue(user.longitude)},
          {"location", presentValue(user.location)},
          {"xmppVersion", 1},
          {"isSmsRegister", isSmsRegister ? 1 : 0},
          {"inviteCode", textValue(inviteCode)}},
         toView);
}

void ZPServer::QV_updateQuvoNum(const QV_ZPUserObject& user, const ToView& toView) {
    call("user/update", {{"access_token", token()}, {"account", presentValue(user.account)}}, toView);
}

void ZPServer::resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                        const std::optional<std::string>& randcode, const std::optional<std::string>& newPwd,
                        int registerType, const ToView& toView) {
    if (!telephone || !randcode || !newPwd) return;
    call("user/password/reset",
         {{"telephone", *telephone},
          {"randcode", *randcode},
          {"areaCode", areaCode},
          {"registerType", registerType},
          {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))}},
         toView);
}

void ZPServer::QV_resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                           const std::optional<std::string>& randcode,
                           const std::optional<std::string>& newPwd, const ToView& toView) {
    if (!telephone || !randcode || !newPwd) return;
    call("user/password/reset",
         {{"telephone", *telephone},
          {"randcode", *randcode},
          {"areaCode", areaCode},
          {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))}},
         toView);
}

void ZPServer::QV_updatePwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                            const std::optional<std::string>& oldPwd,
                            const std::optional<std::string>& newPwd, const ToView& toView) {
    if (!telephone || !oldPwd || !newPwd) return;
    call("user/password/update",
         {{"telephone", *telephone},
          {"areaCode", areaCode},
          {"oldPassword", textValue(QV_getMD5StringWithStr(oldPwd))},
          {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))},
          {"access_token", token()}},
         toView);
}

void ZPServer::getPasswordSecListWithUserName(const std::string& userName, const ToView& toDelegate) {
    call("question/list", {{"userName", userName}, {"access_token", token()}}, toDelegate);
}

void ZPServer::getPasswordSecListData(const ToView& toView) {
    call("question/list", {{"access_token", token()}}, toView);
}

void ZPServer::checkPwdSecAnswer(const json& answer, const ToView& toDelegate) {
    call("question/check",
         {{"userName", valueIn(answer, "userName")},
          {"qid", valueIn(answer, "qid")},
          {"answer", valueIn(answer, "answer")},
          {"access_token", token()}},
         toDelegate);
}

void ZPServer::setPasswordSecQuesAns(const std::string& questions, const ToView& toView) {
    call("question/set",
         {{"access_token", token()},
          {"userId", myId()},
          {"questions", questions},
          {"phone", myself ? json(myself->telephone) : json()}},
         toView);
}
