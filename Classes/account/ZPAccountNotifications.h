#pragma once

#include "TypedNotification.h"

#include <memory>

class QV_PSRegisterBaseVC;
namespace platform {
struct WeChatAuthResponse;
struct WeChatResponse;
} // namespace platform

// The notifications the account screens post. Each comment names the object
// the notification carries and its user-info keys; observers match the
// texts exactly, spelling included.
namespace zpaccount {

// Another account signed in on the sign-in screen opened to switch users:
// the main screen syncs the friends again. object: none; user info: none.
inline constexpr platform::Name<> kXmppClickLoginNotification{"kXmppClickLogin_QVNotifaction"};
// The signed-in user changed. object: the profile step (std::shared_ptr<QV_PSRegisterBaseVC>), null from the
// sign-in screen; user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_PSRegisterBaseVC>>
    kUpdateUserNotification{"kUpdateUser_QVNotifaction"};

// Registration has finished: the new user is logged in already (the
// registration reply was the login, ZPServer::doLoginOK) and the main screen
// follows. object: the profile step (std::shared_ptr<QV_PSRegisterBaseVC>);
// user info: none. An observer must not log in again.
inline constexpr platform::Name<std::shared_ptr<QV_PSRegisterBaseVC>>
    kRegistSuccessNotification{"kRegistSuccessNotifaction"};

} // namespace zpaccount

namespace zpaccount {

// A phone number was bound to the signed-in account, or the bound one
// replaced (the bound-phone screen); the account-binding screen reloads the
// user. object: none; user info: none.
inline constexpr platform::Name<> kChangeTheBoundPhoneNumberNotification{"QV_ChangeTheBoundPhoneNumber_Notification"};

} // namespace zpaccount

namespace zpaccount {

// The WeChat component's answers, posted by WXApiManager. object: the
// authorisation answer (std::shared_ptr<platform::WeChatAuthResponse>);
// user info: none.
inline constexpr platform::Name<std::shared_ptr<platform::WeChatAuthResponse>>
    kWxSendAuthRespNotification{"kWxSendAuthResp_QVNotification"};
// object: any other answer, a payment's (std::shared_ptr<platform::WeChatResponse>); user info: none.
inline constexpr platform::Name<std::shared_ptr<platform::WeChatResponse>>
    kWxPayFinishNotification{"kWxPayFinish_QVNotification"};
// The Alipay app's answer to a payment (nothing posts it in this build: the
// Alipay step only logs). object: the result dictionary (nlohmann::json),
// absent when the app gave none; user info: none.
inline constexpr platform::Name<nlohmann::json> kAlipayPaymentCallbackNotification{
    "kAlipayPaymentCallbackNotification"};

} // namespace zpaccount

namespace zpaccount {

// Asks the security settings to show the user record's security questions
// again (their row reloads). Nothing in the app posts it: the question
// screen reports a save through its block. object: none; user info: none.
inline constexpr platform::Name<> kPwsSecuSettingSuccessNotification{"kPwsSecuSettingSuccessNotifaction"};

} // namespace zpaccount
