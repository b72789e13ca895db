#pragma once

// The end of a successful "user/login", shared by the screens that send it
// (the password form, the SMS sign-in): what the login leaves on the
// device, the API client's completion, the user's own profile, then the
// main screen.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class QV_ZPUserObject;

namespace zpaccount {

// Completes the login of `user` by `loginType` (0 phone number, 1 account
// name) with the reply's data dictionary:
// - defaults: "payPassword" := the reply's "payPassword", "thirdLoginAuto"
//   and "isThirdPartyLogins" NO, "AutoLogin" YES, "myUserLoginName" := the
//   account name (1) or the telephone (0); the last login kind;
// - the user id from the reply when the record has none, then
//   ZPServer::doLoginOK with the reply and the record;
// - the shared user record fetches the profile ("user/get"), and whatever
//   that gives, the main screen (AppDelegateHooks::showMainUI) is shown and
//   `shown` runs (the screen closes itself there).
void completeUserLogin(const nlohmann::json& reply, const std::shared_ptr<QV_ZPUserObject>& user, int loginType,
                       std::function<void()> shown);

} // namespace zpaccount
