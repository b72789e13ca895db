// Account and registration: phone checks, SMS and image codes, registering,
// passwords and security questions.

#include "ZPServer+Account.h"

#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

namespace {
// Applied to the prepared request in QV_sendSMSCodeWithTel only; the operations that go through
// server_.call() leave the timeout alone.
constexpr int kSmsCodeTimeout = 30; // seconds
} // namespace

// Uses prepare() and go() where the other operations use call(), because the timeout has to be
// changed on the request between the two. After an early return `toView` hears nothing, so the
// caller must not start waiting before it has a telephone and an image code.
void ZPServer::Accounts::QV_sendSMSCodeWithTel(const std::optional<std::string>& telephone,
                                               const std::string& areaCode, bool isRegister,
                                               const std::optional<std::string>& imgCode,
                                               const ToView& toView) {
    // Without an image code the server sends no SMS, so no request is made
    // (a request that never went out would leave its caller waiting).
    if (!telephone || !imgCode || imgCode->empty()) return;
    // Only the exact value "en" selects English; any other language, "fr" for example, is sent as
    // "zh".
    const bool english = QV_ZPConstant::sharedConstant().sysLanguage() == "en";
    auto c = server_.prepare(zpendpoints::kBasicRandcodeSendSms,
                             {{"telephone", *telephone},
                              {"areaCode", areaCode},
                              {"language", english ? "en" : "zh"},
                              {"isRegister", isRegister ? 1 : 0},
                              {"imgCode", *imgCode},
                              {"version", "1"}},
                             toView);
    // Must stand before go(), so that the request starts with this limit.
    c->timeout = kSmsCodeTimeout;
    c->go();
}

// Builds an address and sends nothing; fetching the picture is up to the caller. Area code and
// number are joined before encoding, so "86" and "13800000000" give telephone=8613800000000.
std::optional<std::string> ZPServer::Accounts::getImgCode(const std::optional<std::string>& telephone,
                                                          const std::string& areaCode) const {
    if (!telephone) return std::nullopt;
    return server_.baseUrlForPath("getImgCode") +
           "getImgCode?telephone=" + httpDataStr(areaCode + *telephone);
}

// Only a positive `verifyType` is passed on: 2 is sent as 2, while 0 or -1 becomes a null JSON
// value. The other phone checks use the same endpoint and differ in their fields and in how the
// token is handled.
void ZPServer::Accounts::QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(const std::string& telephone,
                                                                           const std::string& areaCode,
                                                                           int verifyType,
                                                                           const ToView& toView) {
    // The one phone check that goes without the token.
    server_.call(zpendpoints::kVerifyTelephone, zpendpoints::Token::None,
                 {{"telephone", telephone},
                  {"serial", vendorId()},
                  {"areaCode", areaCode},
                  {"verifyType", verifyType > 0 ? json(verifyType) : json()}},
                 toView);
}

// The shortest form of the check: the number and this device's serial, with no area code or invite
// code.
void ZPServer::Accounts::QV_checkPhoneWithPhoneNumToView(const std::string& telephone, const ToView& toView) {
    server_.call(zpendpoints::kVerifyTelephone, {{"telephone", telephone}, {"serial", vendorId()}}, toView);
}

// Sends the invite code but no "serial", unlike the other checks on this endpoint.
void ZPServer::Accounts::QV_checkPhoneWithPhoneNumInviteCodeToView(const std::string& telephone,
                                                                   const std::string& inviteCode,
                                                                   const ToView& toView) {
    server_.call(zpendpoints::kVerifyTelephone, {{"telephone", telephone}, {"inviteCode", inviteCode}},
                 toView);
}

// Check for a registration by phone number, marked by registerType 0; checkUser sends 1 to the
// same endpoint. The fields are picked out of `phone` by name, so a key spelled differently is not
// found. The serial comes from the device, not from `phone`.
void ZPServer::Accounts::checkPhoneNum(const json& phone, const ToView& toView) {
    server_.call(zpendpoints::kVerifyTelephone,
                 {{"telephone", valueIn(phone, "telephone")},
                  {"smsCode", valueIn(phone, "smsCode")},
                  {"areaCode", valueIn(phone, "areaCode")},
                  {"serial", vendorId()},
                  {"inviteCode", presentValue(valueIn(phone, "inviteCode"))},
                  {"registerType", 0}},
                 toView);
}

// Check for a registration by user name. The name travels in the "telephone" field, and
// registerType 1 tells the server how to read it; changing one without the other would have a name
// checked as a number.
void ZPServer::Accounts::checkUser(const std::string& userName, const std::optional<std::string>& inviteCode,
                                   const ToView& toView) {
    server_.call(zpendpoints::kVerifyTelephone,
                 {{"telephone", userName},
                  {"serial", vendorId()},
                  {"inviteCode", presentText(inviteCode)},
                  {"registerType", 1}},
                 toView);
}

// Collects the whole registration from the user's profile, the arguments and the state left on the
// server object. The password is taken from the profile as it stands: nothing is hashed here, so
// the profile must already hold the form that is to be sent. A missing birthday is sent as 0, and
// the security questions go along only when `registType` is 1.
void ZPServer::Accounts::registerUser(const QV_ZPUserObject& user,
                                      const std::optional<std::string>& inviteCode, bool isSmsRegister,
                                      int registType, const std::optional<std::string>& passSecurity,
                                      const std::optional<std::string>& smsCode, const ToView& toView) {
    // One flag picks the endpoint and fills "type" and "loginInfo", so the three always agree. The
    // `openId` is not cleared here: as long as it stays set, a further registration also takes the
    // SDK endpoint.
    const bool sdk = !server_.openId.empty();
    // A city id below 1 counts as not chosen and is replaced by the server object's own `cityId`:
    // a profile with 0 sends that one, a profile with 5 sends 5.
    const int64_t recordCity = integerValue(user.profile().cityId);
    server_.call(sdk ? zpendpoints::kUserRegisterSDK : zpendpoints::kUserRegister,
                 {{"type", sdk ? json(server_.thirdType) : json()},
                  {"loginInfo", sdk ? json(server_.openId) : json()},
                  {"questions", registType == 1 ? presentText(passSecurity) : json()},
                  {"smsCode", textValue(smsCode)},
                  {"registerType", registType},
                  {"telephone", user.profile().telephone},
                  {"password", user.profile().password},
                  {"areaCode", presentValue(user.profile().areaCode)},
                  {"userType", presentValue(ZPJsonOf(user.userType))},
                  {"nickname", nonEmptyText(user.userNickname)},
                  {"description", presentText(user.userDescription)},
                  {"birthday", user.profile().birthday ? wholeSeconds(*user.profile().birthday) : 0},
                  {"sex", presentValue(user.profile().sex)},
                  {"cityId", recordCity >= 1 ? recordCity : server_.cityId},
                  {"areaId", presentValue(user.profile().areaId)},
                  {"model", presentValue(user.profile().model)},
                  {"osVersion", presentValue(user.profile().osVersion)},
                  {"serialNumber", presentValue(user.profile().serialNumber)},
                  {"latitude", presentValue(user.profile().latitude)},
                  {"longitude", presentValue(user.profile().longitude)},
                  {"location", presentValue(user.profile().location)},
                  {"xmppVersion", 1},
                  {"isSmsRegister", isSmsRegister ? 1 : 0},
                  {"inviteCode", textValue(inviteCode)}},
                 toView);
}

// Sends the account field alone, so other changes made to `user` do not reach the server through
// this call.
void ZPServer::Accounts::QV_updateQuvoNum(const QV_ZPUserObject& user, const ToView& toView) {
    // The token goes first here (the profile update sends it last).
    server_.call(zpendpoints::kUserUpdate, zpendpoints::Token::First,
                 {{"account", presentValue(user.profile().account)}}, toView);
}

// Resets a forgotten password with the code the user received. The new password is passed in clear
// and replaced by its MD5 text here, so a caller must not hash it first.
void ZPServer::Accounts::resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                                  const std::optional<std::string>& randcode,
                                  const std::optional<std::string>& newPwd, int registerType,
                                  const ToView& toView) {
    // Tests for absent values only: an empty string passes and is sent. On return no request
    // exists and `toView` is never called.
    if (!telephone || !randcode || !newPwd) return;
    server_.call(zpendpoints::kUserPasswordReset,
                 {{"telephone", *telephone},
                  {"randcode", *randcode},
                  {"areaCode", areaCode},
                  {"registerType", registerType},
                  {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))}},
                 toView);
}

// The same reset on the same endpoint, but without a "registerType" field. A change to the fields
// the two share has to be made in both.
void ZPServer::Accounts::QV_resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                                     const std::optional<std::string>& randcode,
                                     const std::optional<std::string>& newPwd, const ToView& toView) {
    if (!telephone || !randcode || !newPwd) return;
    server_.call(zpendpoints::kUserPasswordReset,
                 {{"telephone", *telephone},
                  {"randcode", *randcode},
                  {"areaCode", areaCode},
                  {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))}},
                 toView);
}

// Changes a known password: the old one takes the place of the code. Both passwords go through the
// same MD5 step, so both must be passed in unhashed.
void ZPServer::Accounts::QV_updatePwd(const std::optional<std::string>& telephone,
                                      const std::string& areaCode, const std::optional<std::string>& oldPwd,
                                      const std::optional<std::string>& newPwd, const ToView& toView) {
    if (!telephone || !oldPwd || !newPwd) return;
    server_.call(zpendpoints::kUserPasswordUpdate,
                 {{"telephone", *telephone},
                  {"areaCode", areaCode},
                  {"oldPassword", textValue(QV_getMD5StringWithStr(oldPwd))},
                  {"newPassword", textValue(QV_getMD5StringWithStr(newPwd))}},
                 toView);
}

// Shares its endpoint with getPasswordSecListData; the "userName" field is what narrows the
// request to one user.
void ZPServer::Accounts::getPasswordSecListWithUserName(const std::string& userName,
                                                        const ToView& toDelegate) {
    server_.call(zpendpoints::kQuestionList, {{"userName", userName}}, toDelegate);
}

// Without parameters, the request names no user.
void ZPServer::Accounts::getPasswordSecListData(const ToView& toView) {
    server_.call(zpendpoints::kQuestionList, {}, toView);
}

// Copies just the three named fields; anything else in `answer` is not sent.
void ZPServer::Accounts::checkPwdSecAnswer(const json& answer, const ToView& toDelegate) {
    server_.call(zpendpoints::kQuestionCheck,
                 {{"userName", valueIn(answer, "userName")},
                  {"qid", valueIn(answer, "qid")},
                  {"answer", valueIn(answer, "answer")}},
                 toDelegate);
}

// `questions` is forwarded as text and not parsed, so its form is the caller's responsibility. The
// phone number comes from the signed-in user and is a null JSON value while `myself` is not set.
void ZPServer::Accounts::setPasswordSecQuesAns(const std::string& questions, const ToView& toView) {
    server_.call(zpendpoints::kQuestionSet,
                 {{"userId", server_.myId()},
                  {"questions", questions},
                  {"phone", server_.myself ? json(server_.myself->profile().telephone) : json()}},
                 toView);
}
