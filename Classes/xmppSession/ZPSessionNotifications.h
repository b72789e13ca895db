#pragma once

#include "TypedNotification.h"

#include <memory>
#include <string>

class AppleReachability;
class QV_ZPMessageObject;
class QV_ZPRoomObject;

// The notifications the XMPP session posts, and those it observes from the
// screens. Each comment names the object the notification carries and its
// user-info keys; peers and observers match the texts exactly, spelling
// included.

#include "TypedNotification.h"

struct ZPRoomChange;

namespace zpsession {

// Connection state.
// object: none; user info: none. Every login-state change.
inline constexpr platform::Name<> kLoginStateNotification{"xmppLoginNotifaction"};
// object: none; user info: none. The server closed the stream: the account logged in elsewhere.
inline constexpr platform::Name<> kLoginOtherNotification{"kXMPPLoginOther_QVNotification"};
// object: none; user info: none. The system-wide sign-out.
inline constexpr platform::Name<> kSystemLogoutNotification{"kSystemLogout_QVNotifaction"};
// object: std::shared_ptr<AppleReachability> (the notifier); user info: none.
inline constexpr platform::Name<std::shared_ptr<AppleReachability>>
    kReachabilityChangedNotification{"AppleReachabilityChangedNotification"};

// Receiving.
// object: none; user info: none. A stream of new messages has paused.
inline constexpr platform::Name<> kAllMsgNotification{"xmppAllMsgNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (my read receipt, now confirmed); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kReadReceiptConfirmedNotification{"MessageReadTypeReceiptNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the incoming read receipt); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kReadNotification{"MessageReadTypeNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the notice stored in the recalled message's place); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kWithdrawNotification{"kXMPPMessageWithdraw_QVNotification"};
// object: none; user info: none. A chat's or room's history was cleared.
inline constexpr platform::Name<> kRefreshChatLogNotification{"kRefreshChatLogNotif"};
// object: std::string (the room JID whose history the server cleared); user info: none.
inline constexpr platform::Name<std::string> kReadDelRefreshNotification{"kReadDelRefreshNotif"};
// object: std::string (the room JID whose record a manager cleared); user info: none.
inline constexpr platform::Name<std::string> kClearRoomRecordNotification{"kClearRoomChatRecord"};
// object: ZPRoomChange (a room command applied: its room, type and what it changed); user info: none.
inline constexpr platform::Name<ZPRoomChange> kRoomChangedNotification{"kRoomChanged_QVNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the typing message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kTypingNotification{"kXMPPMessageEntering_QVNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the face-to-face room message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kRoomFaceNotification{"kMsgRoomFaceNotif"};
// object: std::shared_ptr<QV_ZPMessageObject> (the contact-registered message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kContactRegisteredNotification{"kMsgComeContactRegister"};
// object: std::shared_ptr<QV_ZPMessageObject> (the feed like, comment or mention); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kBlogRemindNotification{"kXMPPMessageWeiboRemind_QVNotification"};
// object: none; user info: none. A contact changed their profile.
inline constexpr platform::Name<> kUserInfoChangedNotification{"MessageUpdateUserInfoNotification"};

// Wallet notices, from the payment account only.
// object: std::shared_ptr<QV_ZPMessageObject> (the recharge notice); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kBankCardNotification{"BankCardTransNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the web payment notice); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kH5PaymentNotification{"H5PaymentNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the transfer received); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kTransferReceiveNotification{"kXMPPMessageTransferReceive_QVNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the transfer refunded); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kTransferBackNotification{"kXMPPMessageTransferBack_QVNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the payment-code notice); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kQrPaymentNotification{"kXMPPMessageQrPayment_QVNotification"};

// Posted by the screens, observed by the session.
// object: std::shared_ptr<QV_ZPMessageObject> (the read-once message a cell burnt); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kReadDelNotification{"kCellReadDelNotification"};
// object: std::shared_ptr<QV_ZPRoomObject> (the room left or gone); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPRoomObject>> kQuitRoomNotification{"kQuitRoom_QVNotifaction"};

} // namespace zpsession
