#pragma once

// The user-defaults keys (platform::UserDefaults) that more than one file
// reads or writes: the one place each key's text is written. A key that one
// file alone uses stays in that file.

namespace zpdefaults {

// The signed-in account, as the last sign-in left it.
inline constexpr const char* kMyUserId = "myUserId";
inline constexpr const char* kMyUserLoginName = "myUserLoginName";
inline constexpr const char* kMyUserNickname = "myUserNickname";
inline constexpr const char* kMyUserAreacode = "myUserAreacode";
inline constexpr const char* kMyInviteCode = "myInviteCode";
inline constexpr const char* kMyUserPasswordSalt = "myUserPasswordSalt";
// Whether the account has a payment password (the sign-in reply's flag).
inline constexpr const char* kPayPassword = "payPassword";

// How the next start signs in: on its own at all, and by a third party.
inline constexpr const char* kAutoLogin = "AutoLogin";
inline constexpr const char* kThirdLoginAuto = "thirdLoginAuto";
// Whether the current sign-in came through a third party.
inline constexpr const char* kIsThirdPartyLogins = "isThirdPartyLogins";
// Set by a password change; the messages tab shows its notice once.
inline constexpr const char* kPasswordHasModifyed = "PasswordHasModifyed";

// The servers the last sign-in used.
inline constexpr const char* kLastApiUrl = "kLastApiUrl";
inline constexpr const char* kLastXmppHostUrl = "kLastXmppHostUrl";
inline constexpr const char* kLastXmppHostPort = "kLastXmppHostPort";

// The interface language's code and the chat text's font size.
inline constexpr const char* kLocalLanguage = "kLocalLanguage";
inline constexpr const char* kChatFont = "kChatFont";

// The push tokens the sign-in reports.
inline constexpr const char* kApnsToken = "apnsToken";
inline constexpr const char* kVoipToken = "voipToken";
// The notification that launched the app, or the last one tapped.
inline constexpr const char* kDidReceiveRemoteDic = "kDidReceiveRemoteDic";
// A shared link's query: the group it asks to join.
inline constexpr const char* kShareInfo = "shareInfo";

} // namespace zpdefaults
