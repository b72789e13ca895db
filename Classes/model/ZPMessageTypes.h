#pragma once

// The facts of every message type, one row per type of the enum in
// QV_ZPMessageObject.h: its family, whether the chat shows it, what the
// store does with it, the notice text it turns into, the session's handler
// on receipt and who may send it. The type rules (isVisible() and the
// families), the store's conversions (insert()), the notice texts and the
// session's dispatch and sender rules read it here; the chat cells register
// their heights under the same numbers (ZPChatCellHeights). A number the
// enum does not name gets the row of its range (rowOf()).

#include "QV_ZPMessageObject.h"

#include <algorithm>
#include <array>

namespace zpmsgtype {

enum class Family {
    None,      // no message
    Content,   // what a person sends into a chat
    Notice,    // a line of the chat's own: tips, taken and expired red packets, screenshots
    Pinba,     // drawn like tips (isPinbaMsg())
    Receipt,   // a read receipt
    Payment,   // wallet notices
    Call,      // calls and meetings
    Signal,    // a state or command about the chat: devices, typing, clearing, settings
    Recall,    // a recall of a message
    Feed,      // friend-circle reminders
    GroupFile, // a room's shared files
    Friend,    // the friend-request protocol (isAddFriendMsg())
    Room,      // group-room control
    Profile,   // a changed profile
    Unknown,   // a number the enum does not name
};

// Whether the message gets a bubble or a tip line (isVisible()).
enum class Chat { Shown, Hidden };

// What insert() does with a record of the type.
enum class Keep {
    Stored,       // stored as it is
    TipOnReceipt, // a received one becomes a tip first; mine is stored as it is
    RoomGate,     // a room command: passes the room gate and becomes the room's tip, or is not
                  // kept (isRoomControlMsg())
    NotKept,      // refused (the database is still copied for the extensions)
};

// The notice text the converters write for it: doNewRemindMsg() for a
// received room command, setRemindMsg() for history, getLastListContent()
// for the server's last-chat list.
enum class NoticeText {
    None,
    RoomCommand,      // the room-control texts, by type
    PacketTaken,      // someone took a red packet
    PacketExpired,    // a red packet expired
    ShareLink,        // the link label; the server's list only
    TransferReceived, // a transfer was received
    Recall,           // a blank line; empty in the server's list
    Blank,            // a blank line
    GroupFile,        // the sender, what was done and the file's name
};

// What the session does with it on receipt (ZPXMPP+Dispatch.cpp).
enum class Handler {
    Ordinary,          // stored, counted and announced; one-to-one a friend-protocol message
                       // goes to the friend store and a room command first asks its rule
    None,              // not kept
    ReadReceipt,       // marks the message read; burns a read-and-burn one
    Recall,            // the recalled message becomes a notice
    ProfileChanged,    // the screens reload the profile; then the ordinary way
    Payment,           // the wallet notices its sender may post; then the ordinary way
    ShareLink,         // the content becomes the link label; then the ordinary way
    SignOut,           // the ban; then the ordinary way
    ClearChat,         // one-to-one: the chat is cleared here and on the server; then stored
    ClearRoomHistory,  // the room's history is cleared; then the ordinary way
    ClearRoomRecord,   // one-to-one: my record of the room is cleared; never stored
    Typing,            // one-to-one: a notice to the screens
    FeedReminder,      // one-to-one: a friend-circle reminder
    FaceToFace,        // one-to-one: a notice to the screens
    GroupFile,         // a notice in the room the event names
    ContactRegistered, // one-to-one: a notice to the screens
};

// Who may send it. For a room command, the role it needs in the room it
// names (the room itself and system accounts may send every kind;
// zpdispatch::mayControlRoom()); for any other type the rule every road
// asks before it is handled (zpdispatch::maySend()).
enum class Who {
    Anyone,      // no rule; for a room command any member
    Self,        // a member about himself (leaving, joining); managers about others
    SelfOrOwner, // a member about himself; the owner about anyone
    Managers,    // the room's owner or administrators
    Owner,       // the room's owner
    Server,      // only the room itself or a system account
    NamedParty,  // the party the message names, one of my clients or a system account
                 // (QV_ZPFriendObject::loadFromMessageObj())
    Friend,      // one-to-one only from a friend of mine (my own, copied by my other
                 // clients, never rings)
    MeetingMember, // one-to-one only from a stored member of the stored room it names
                   // (objectId), or from a friend into his own room (his id)
    NamedRoom,   // of its sender's own conversation; naming a room (objectId) only
                 // through that room, or one-to-one a stored room from a system
                 // account, my own client or a stored member of that room
    PaymentAccount, // only the payment account or a system account (a notice that
                    // would be the tip that money moved)
    OwnRule,     // its handler asks a rule of its own (ZPXMPP+DispatchRules.cpp)
};

struct TypeRow {
    int type;
    Family family;
    Chat chat;
    Keep keep;
    NoticeText notice;
    Handler handler;
    Who sender;
};

// The rows, in ascending type order, one per type; the columns are those
// of TypeRow.
inline constexpr auto kTypeRows = [] {
    using M = QV_ZPMessageObject;
    using F = Family;
    using C = Chat;
    using K = Keep;
    using N = NoticeText;
    using H = Handler;
    using W = Who;
    return std::to_array<TypeRow>({
        {M::kTypeNone, F::None, C::Hidden, K::NotKept, N::None, H::None, W::Anyone},
        {M::kTypeText, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeImage, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVoice, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeLocation, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeGif, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideo, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeAudio, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeCard, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFile, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeTip, F::Notice, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba11, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba12, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba13, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba14, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba16, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba17, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba19, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba20, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba21, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeReadReceipt, F::Receipt, C::Hidden, K::Stored, N::None, H::ReadReceipt, W::Anyone},
        {M::kTypeExclusiveRedPacket, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeRedPacket, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeTransfer, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypePinba31, F::Pinba, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeGraphic, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeGraphic2, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeLink, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeRedPacketTaken, F::Notice, C::Shown, K::TipOnReceipt, N::PacketTaken, H::Ordinary, W::NamedRoom},
        {M::kTypeShake, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeChatRecord, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeRedPacketExpired, F::Notice, C::Shown, K::TipOnReceipt, N::PacketExpired, H::Ordinary, W::NamedRoom},
        {M::kTypeShareLink, F::Content, C::Shown, K::Stored, N::ShareLink, H::ShareLink, W::Anyone},
        {M::kTypeTransferReceived, F::Payment, C::Shown, K::TipOnReceipt, N::TransferReceived, H::Payment, W::PaymentAccount},
        {M::kTypeTransferRefunded, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypePaymentCodePaid, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypePaymentCodeReceived, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypePaymentCodePaid2, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypePaymentCodeReceived2, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypeReply, F::Content, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeScreenshot, F::Notice, C::Shown, K::TipOnReceipt, N::None, H::Ordinary, W::Anyone},
        {M::kTypeClearChatHistory, F::Signal, C::Shown, K::Stored, N::None, H::ClearChat, W::Anyone},
        {M::kTypeRechargeNotice, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypeWebPayNotice, F::Payment, C::Shown, K::Stored, N::None, H::Payment, W::OwnRule},
        {M::kTypeAudioCallInvite, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Friend},
        {M::kTypeAudioCallReady, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeAudioCallAccepted, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeAudioCallCancelled, F::Call, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeAudioCallEnded, F::Call, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideoCallInvite, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Friend},
        {M::kTypeVideoCallReady, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideoCallAccepted, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideoCallCancelled, F::Call, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideoCallEnded, F::Call, C::Shown, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeVideoMeetingInvite, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::MeetingMember},
        {M::kTypeAudioMeetingInvite, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::MeetingMember},
        {M::kTypeCallPing, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeCallBusy, F::Call, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeDeviceOnline, F::Signal, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeTyping, F::Signal, C::Hidden, K::NotKept, N::None, H::Typing, W::Anyone},
        {M::kTypeRecall, F::Recall, C::Shown, K::RoomGate, N::Recall, H::Recall, W::OwnRule},
        {M::kTypeRecall2, F::Recall, C::Shown, K::Stored, N::Blank, H::Recall, W::OwnRule},
        {M::kTypeBlogLike, F::Feed, C::Hidden, K::NotKept, N::None, H::FeedReminder, W::Server},
        {M::kTypeBlogComment, F::Feed, C::Hidden, K::NotKept, N::None, H::FeedReminder, W::Server},
        {M::kTypeBlogMention, F::Feed, C::Hidden, K::NotKept, N::None, H::FeedReminder, W::Server},
        {M::kTypeReadDelSetting, F::Signal, C::Hidden, K::NotKept, N::None, H::Ordinary, W::Anyone},
        {M::kTypeGroupFileUpload, F::GroupFile, C::Hidden, K::NotKept, N::GroupFile, H::GroupFile, W::NamedRoom},
        {M::kTypeGroupFileDelete, F::GroupFile, C::Hidden, K::NotKept, N::GroupFile, H::GroupFile, W::NamedRoom},
        {M::kTypeGroupFileDownload, F::GroupFile, C::Hidden, K::NotKept, N::GroupFile, H::GroupFile, W::NamedRoom},
        {M::kTypeFriendRequest, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendAccepted, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendReply, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendFollow, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendUnfollow, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendDelete, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::NamedParty},
        {M::kTypeFriendRecommend, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendBlack, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendAddedDirectly, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendUnblack, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendFromContacts, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::Anyone},
        {M::kTypeFriendContactRegistered, F::Friend, C::Hidden, K::Stored, N::None, H::ContactRegistered, W::Anyone},
        {M::kTypeFriendDeletedForMe, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::NamedParty},
        {M::kTypeFriendBlackOfDevice, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::NamedParty},
        {M::kTypeFriendUnblackOfDevice, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::NamedParty},
        {M::kTypeFriendDeleteOfDevice, F::Friend, C::Hidden, K::Stored, N::None, H::Ordinary, W::NamedParty},
        {M::kTypeFriendBanned, F::Friend, C::Hidden, K::Stored, N::None, H::SignOut, W::OwnRule},
        {M::kTypeRoomNickname, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::SelfOrOwner},
        {M::kTypeRoomName, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomDissolved, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomMemberLeft, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Self},
        {M::kTypeRoomNotice, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomMute, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomMemberJoined, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Self},
        {M::kTypeLiveBarrage, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Anyone},
        {M::kTypeLiveGift, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Anyone},
        {M::kTypeLiveLike, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Anyone},
        {M::kTypeRoomAdmin, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeLiveEnter, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Anyone},
        {M::kTypeRoomReadMode, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomJoinVerify, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomPrivate, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomShowMember, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomAllowSendCard, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomMuteAll, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeRoomAllowInvite, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomAllowUpload, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomAllowConference, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomAllowSpeakCourse, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomNewOwner, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeLiveClosed, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeLiveLeft, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Self},
        {M::kTypeLiveMute, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Managers},
        {M::kTypeLiveAdmin, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomInvisible, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomDisabled, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Server},
        {M::kTypeRoomMsgDelTime, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::ClearRoomHistory, W::Managers},
        {M::kTypeRoomFaceToFace, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::FaceToFace, W::Anyone},
        {M::kTypeRoomSignIn, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::Ordinary, W::Owner},
        {M::kTypeRoomHistoryCleared, F::Room, C::Hidden, K::RoomGate, N::RoomCommand, H::ClearRoomRecord, W::Managers},
        {M::kTypeMyProfileChanged, F::Profile, C::Hidden, K::NotKept, N::None, H::Ordinary, W::OwnRule},
        {M::kTypeUserProfileChanged, F::Profile, C::Hidden, K::NotKept, N::None, H::ProfileChanged, W::OwnRule},
    });
}();

constexpr bool typeRowsAscend() {
    return std::adjacent_find(kTypeRows.begin(), kTypeRows.end(),
                              [](const TypeRow& a, const TypeRow& b) { return a.type >= b.type; }) == kTypeRows.end();
}
static_assert(typeRowsAscend(), "message type rows: in ascending order, each type once");

// The row of a number the enum does not name: that of its range.
constexpr TypeRow unlistedRow(int type) {
    using M = QV_ZPMessageObject;
    if (type >= M::kTypeFriendFirst && type <= M::kTypeFriendLast)
        return {type, Family::Friend, Chat::Hidden, Keep::Stored, NoticeText::None, Handler::Ordinary, Who::Anyone};
    if (type >= M::kTypeRoomFirst && type <= M::kTypeRoomLast)
        return {type, Family::Room, Chat::Hidden, Keep::RoomGate, NoticeText::RoomCommand, Handler::Ordinary,
                Who::Managers};
    if (type <= M::kTypeChatLast)
        return {type, Family::Unknown, Chat::Shown, Keep::Stored, NoticeText::None, Handler::Ordinary, Who::Anyone};
    return {type, Family::Unknown, Chat::Hidden, Keep::NotKept, NoticeText::None, Handler::Ordinary, Who::Anyone};
}

// The listed row of the type, or null.
constexpr const TypeRow* listedRow(int type) {
    const auto it = std::lower_bound(kTypeRows.begin(), kTypeRows.end(), type,
                                     [](const TypeRow& row, int t) { return row.type < t; });
    return it != kTypeRows.end() && it->type == type ? &*it : nullptr;
}

// The facts of the type: its row, else the row of its range.
constexpr TypeRow rowOf(int type) {
    const TypeRow* row = listedRow(type);
    return row ? *row : unlistedRow(type);
}

} // namespace zpmsgtype
