// The texts of messages outside their bubbles: the one-line preview of a
// conversation, the tips that group-control, history, call, friend-status
// and group-file messages turn into, and the preview of the items of the
// server's last-chat list.
//
// Every interface text is looked up by key (QV_ZPConstant) and joined with
// names and values in a fixed order, or, where the words around a name
// differ by language, put into the "%@" places of one text. A translated
// text is never used as a format: fillPlaces() knows "%@" and "%1$@" and
// nothing else.

#include "QV_ZPMessageObject.h"

#include "ZPJsonRead.h"
#include "ZPFriendRelation.h"
#include "Clock.h"
#include "NotificationCenter.h"
#include "ZPMemberRole.h"
#include "ZPStoreNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPUserObject.h"
#include "TimeUtil.h"
#include "ZPMessageTypes.h"
#include "ZPServer.h"
#include "memberData.h"
#include "QV_ZPMessageObject+Shared.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

using nlohmann::json;
using Msg = QV_ZPMessageObject;

namespace {

std::string bracketed(const char* key) { return "[" + localized(key) + "]"; }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The texts in order, with nothing between them.
std::string join(std::initializer_list<std::string> texts) {
    std::string out;
    for (const auto& t : texts) out += t;
    return out;
}

// Puts `values` into the places of a pattern: "%@" takes the next value in
// order, "%1$@", "%2$@" ... the value of that number. Everything else,
// another "%" included, stays as it is, and a place without a value stays
// as written; the values are inserted as they are.
std::string fillPlaces(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '@' && next < values.size()) {
                out += values[next++];
                i += 2;
                continue;
            }
            std::size_t j = i + 1;
            std::size_t number = 0;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && number <= values.size()) {
                number = number * 10 + static_cast<std::size_t>(pattern[j] - '0');
                ++j;
            }
            if (j > i + 1 && j + 1 < pattern.size() && pattern[j] == '$' && pattern[j + 1] == '@' && number >= 1 &&
                number <= values.size()) {
                out += values[number - 1];
                i = j + 2;
                continue;
            }
        }
        out.push_back(pattern[i]);
        ++i;
    }
    return out;
}

// A name as the texts show it: a missing one reads as empty.
std::string nameOf(const std::optional<std::string>& name) { return ZPIsMissing(name) ? std::string() : *name; }

// Two ids that are both there and equal.
bool sameId(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return !ZPIsAbsentText(a) && !ZPIsAbsentText(b) && *a == *b;
}

// A content in the numeric tests: missing or not a number reads as 0.
double numberOr0(const std::optional<std::string>& text) { return ZPNumberOfText(text).value_or(0); }

// A number written as a whole decimal number (toward zero).
std::string wholeText(double d) {
    if (!std::isfinite(d)) return "0";
    if (std::fabs(d) > msgshared::kMaxAbsTime) d = d < 0 ? -msgshared::kMaxAbsTime : msgshared::kMaxAbsTime;
    return std::to_string(static_cast<std::int64_t>(std::trunc(d)));
}

// The JSON object that a text holds, or nullopt.
std::optional<json> objectIn(const std::optional<std::string>& text) {
    if (!text || !ZPTextWithinNesting(*text, msgshared::kMaxNesting)) return std::nullopt;
    json v = json::parse(*text, nullptr, false);
    if (!v.is_object()) return std::nullopt;
    return v;
}

// The ids of a join request: its "userIds" text split at "," (empty
// entries do not count), or the entries of an array.
std::size_t idCount(const json& ids) {
    if (ids.is_array()) return ids.size();
    const auto text = ZPTextAsWritten(ids);
    if (!text) return 0;
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text->size()) {
        const auto comma = text->find(',', start);
        const auto end = comma == std::string::npos ? text->size() : comma;
        if (end > start) ++count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return count;
}


// The room id of a room's conversation row, looked up by its JID.
std::optional<std::string> roomIdOf(const std::optional<std::string>& roomJid) {
    if (ZPIsAbsentText(roomJid)) return std::nullopt;
    const auto row = QV_ZPUserObject::sharedUserInstance()->roomColumnsOf(*roomJid);
    if (!row || ZPIsAbsentText(row->roomId)) return std::nullopt;
    return row->roomId;
}

// A member of a room by user id, or null.
std::shared_ptr<memberData> memberOf(const std::optional<std::string>& roomId,
                                     const std::optional<std::string>& userId) {
    if (!roomId || ZPIsAbsentText(userId)) return nullptr;
    memberData finder;
    finder.roomId = roomId;
    return finder.getCardNameById(*userId);
}

// My member record's role among the stored members of a room (the user id
// is the member table's key); 0 when there is none.
int myRoleIn(const std::string& roomId) {
    const auto me = memberOf(roomId, QV_ZPMessageObject::myUserId());
    return me ? me->role : 0;
}

// ---- the notice texts ------------------------------------------------------------------------

enum class Via { Live, History, Server };

// What a notice text is made of, whichever converter reads the message.
struct Facts {
    Via via = Via::History;
    int type = Msg::kTypeNone;
    std::optional<std::string> content;
    std::string sender;
    std::string target;
    bool toMe = false;
    bool self = false;
    bool senderIsMe = false;
    // kTypeRoomNotice: the notice's own text.
    std::string notice;
    // Live: the room is a live room.
    bool liveRoom = false;
    // Live, kTypeRoomJoinVerify: `objectId` read as a JSON object.
    std::optional<json> joinRequest;
    // History, a group-file message.
    std::string fileName;
};

struct Notice {
    // nullopt: the type has no text here.
    std::optional<std::string> text;
    // Live kTypeRoomMemberLeft: someone removed someone else; only the
    // room's owner and administrators keep it.
    bool managersOnly = false;
};

std::string messageLifetime(const std::optional<std::string>& content) {
    const double d = ZPNumberOfText(content).value_or(0);
    if (d <= 0) return localized("ZP_Forever");
    if (d == 0.04) return localized("ZP_OneHour");
    if (d == 1) return localized("ZP_OneDay");
    if (d == 7) return localized("ZP_OneWeeks");
    if (d == 30) return localized("ZP_OneMonth");
    if (d == 90) return localized("ZP_OneQuarter");
    return localized("ZP_OneYear");
}

std::string joinRequestText(const Facts& f) {
    const json* request = f.joinRequest ? &*f.joinRequest : nullptr;
    if (request && ZPStrictTruth(ZPValueIn(*request, "isInvite")))
        return f.sender + localized("ZP_JoinTheGroupToConfirm");
    const std::size_t count = request ? idCount(ZPValueIn(*request, "userIds")) : 0;
    return join({quoted(f.sender), localized("ZP_WouldLikeToInvite"), std::to_string(count),
                 localized("ZP_JoinGroupToConfirm")});
}

// By the content: "on" for a number above 0.
std::string onOff(const Facts& f, const char* on, const char* off) {
    return localized(numberOr0(f.content) > 0 ? on : off);
}

// The texts of room commands (NoticeText::RoomCommand).
Notice roomControlNotice(const Facts& f) {
    const bool live = f.via == Via::Live;
    const std::string content = nameOf(f.content);
    const double n = numberOr0(f.content);
    const std::string& sender = f.sender;
    const std::string& target = f.target;
    switch (f.type) {
    case Msg::kTypeRoomNickname: return {sender + localized("Quvo_ZPMessageObject_UpdateNickName") + content};
    case Msg::kTypeRoomName: return {sender + localized("Quvo_ZPMessageObject_UpdateRoomName") + content};
    case Msg::kTypeRoomDissolved:
        if (f.toMe) return {fillPlaces(localized("ZP_DissolutionGroup"), {sender})};
        return {join({sender, localized("ZPMessage_delRoom"), ":", content})};
    case Msg::kTypeRoomMemberLeft:
        if (live && f.liveRoom) {
            if (f.self) return {sender + localized("EXITED_LIVE_ROOM")};
            return {target + localized("ZP_LiveVC_kickLive")};
        }
        if (f.self) return {sender + localized("Quvo_ZPMessageObject_OutGroupChat")};
        if (f.toMe) return {fillPlaces(localized("ZP_OutOfTheGroup"), {sender})};
        if (sender == target)
            return {sender +
                    localized(live ? "Quvo_ZPRoomMember_QVVC_OutPutRoom" : "Quvo_ZPRoomMember_QuvoVC_OutPutRoom")};
        return {join({sender, localized("Quvo_ZPMessageObject_KickOut"), target}), live};
    case Msg::kTypeRoomNotice: return {sender + localized("Quvo_ZPMessageObject_AddNewAdv") + f.notice};
    case Msg::kTypeRoomMute:
    case Msg::kTypeLiveMute: {
        const double until = std::trunc(n);
        if (until != 0) {
            const double at = std::fabs(until) > msgshared::kMaxAbsTime ? std::copysign(msgshared::kMaxAbsTime, until) : until;
            return {join({sender, localized("Quvo_ZPMessageObject_Yes"), target,
                          localized("Quvo_ZPMessageObject_SetGagWithTime"),
                          TimeUtil::formatDate(at, "MM-dd HH:mm")})};
        }
        return {join(
            {sender, localized("Quvo_ZPMessageObject_Yes"), target, localized("Quvo_ZPMessageObject_CancelGag")})};
    }
    case Msg::kTypeRoomMemberJoined:
        if (f.self) return {sender + localized("Quvo_ZPMessageObject_GroupChat")};
        return {join({sender, localized("Quvo_ZPMessageObject_InterFriend"), target})};
    case Msg::kTypeRoomAdmin:
    case Msg::kTypeLiveAdmin:
        if (n == 1)
            return {join({localized("ZPGroup_Owner"), localized("Quvo_ZPSetting_QuvoVC_Set"), target,
                          localized("ZPMessage_admin")})};
        return {join({localized("ZPGroup_Owner"), localized("CANCEL_ADMINISTRATOR"), target})};
    case Msg::kTypeLiveEnter: return {target + localized("Enter_LiveRoom")};
    case Msg::kTypeRoomReadMode:
        return {join({localized("ZPGroup_Owner"), localized(n == 1 ? "ZP_Enable" : "ZP_Disable"),
                      localized("ZP_RoomReadMode")})};
    case Msg::kTypeRoomJoinVerify:
        if (!content.empty())
            return {localized(n == 1 ? "ZP_GroupOwnersOpenValidation" : "ZP_GroupOwnersCloseValidation")};
        if (live) return {joinRequestText(f)};
        return {localized("ZP_GroupInvitationConfirmation")};
    case Msg::kTypeRoomPrivate: return {localized(n != 0 ? "ZP_GroupOwnersPrivateGroup" : "ZP_GroupOwnersPublicGroup")};
    case Msg::kTypeRoomShowMember:
        return {localized(n == 1 ? "ZP_GroupOwnersShowMembers" : "ZP_GroupOwnersNotShowMembers")};
    case Msg::kTypeRoomAllowSendCard: return {localized(n == 1 ? "ZP_ManagerOpenChat" : "ZP_ManagerOffChat")};
    case Msg::kTypeRoomMuteAll: return {onOff(f, "ZP_ManagerOpenSilence", "ZP_ManagerOffSilence")};
    case Msg::kTypeRoomAllowInvite: return {onOff(f, "ZP_ManagerOpenInviteFriends", "ZP_ManagerOffInviteFriends")};
    case Msg::kTypeRoomAllowUpload: return {onOff(f, "ZP_ManagerOpenSharedFiles", "ZP_ManagerOffSharedFiles")};
    case Msg::kTypeRoomAllowConference: return {onOff(f, "ZP_ManagerOpenMeetings", "ZP_ManagerOffMeetings")};
    case Msg::kTypeRoomAllowSpeakCourse: return {onOff(f, "ZP_ManagerOpenLectures", "ZP_ManagerOffLectures")};
    case Msg::kTypeRoomNewOwner: return {quoted(target) + localized("ZP_NewGroupManager")};
    case Msg::kTypeLiveLeft:
        if (f.self) return {sender + localized("EXITED_LIVE_ROOM")};
        return {target + localized("ZP_LiveVC_kickLive")};
    case Msg::kTypeRoomInvisible:
        if (n == 1)
            return {join({sender, localized("Quvo_ZPSetting_QuvoVC_Set"), target, localized("ZP_ForTheInvisibleMan")})};
        if (n == -1) return {join({sender, localized("ZP_EliminateTheInvisible"), target})};
        if (n == 2) return {fillPlaces(localized("ZP_SetMonitor"), {sender, target})};
        if (n == 0) return {fillPlaces(localized("ZP_CancelMonitor"), {sender, target})};
        return {};
    case Msg::kTypeRoomDisabled: return {localized(n == 1 ? "ZP_ThisGroupHasBeenDisabled" : "ZP_GroupNotUse")};
    case Msg::kTypeRoomMsgDelTime: return {localized("ZP_GroupManagerSetMsgDelTime") + messageLifetime(f.content)};
    case Msg::kTypeRoomSignIn:
        if (f.via == Via::History) return {};
        if (n >= 1) return {localized(f.senderIsMe ? "ZP_YouOpenedSignIn" : "ZP_OwnerOpenedSignIn")};
        return {localized(f.senderIsMe ? "ZP_YouClosedSignIn" : "ZP_OwnerClosedSignIn")};
    default: return {};
    }
}

// The notice text of a message, as the converter of `f.via` writes it: the
// text its type's row names.
Notice noticeFor(const Facts& f) {
    using zpmsgtype::NoticeText;
    const NoticeText kind = zpmsgtype::rowOf(f.type).notice;
    if (kind == NoticeText::RoomCommand) return roomControlNotice(f);
    if (f.via == Via::Live) return {};
    const bool server = f.via == Via::Server;
    switch (kind) {
    case NoticeText::PacketTaken: return {f.sender + localized("ZPRed_whoGet")};
    case NoticeText::PacketExpired: return {localized("ZP_ RedEnvelopeExpired")};
    case NoticeText::ShareLink:
        if (server) return {bracketed("ZPLink")};
        return {};
    case NoticeText::TransferReceived:
        if (server) {
            if (f.toMe) return {fillPlaces(localized("ZP_YouTookTransferFrom"), {f.sender})};
            return {fillPlaces(localized("ZP_TookYourTransfer"), {f.target})};
        }
        if (f.senderIsMe) return {localized("ZP_YouTookTransfer")};
        return {fillPlaces(localized("ZP_TookTransferOf"), {f.sender, f.target})};
    case NoticeText::Recall: return {server ? std::string() : std::string(" ")};
    case NoticeText::Blank: return {" "};
    case NoticeText::GroupFile: {
        const char* key = f.type == Msg::kTypeGroupFileUpload   ? "ZPMessage_fileUpload"
                          : f.type == Msg::kTypeGroupFileDelete ? "ZPMessage_fileDelete"
                                                                : "ZPMessage_fileDownload";
        if (server) return {f.sender + localized(key)};
        return {join({f.sender, localized(key), ":", f.fileName})};
    }
    case NoticeText::None:
    case NoticeText::RoomCommand: return {};
    }
    return {};
}

// The facts of a message record for the live and the history converter.
Facts factsOf(const QV_ZPMessageObject& m, Via via) {
    const std::string me = QV_ZPMessageObject::myUserId();
    Facts f;
    f.via = via;
    f.type = m.typeValue();
    f.content = m.content;
    f.sender = nameOf(m.fromUserName);
    f.target = nameOf(m.toUserName);
    f.toMe = !me.empty() && sameId(m.toUserId, me);
    f.self = sameId(m.toUserId, m.fromUserId);
    f.senderIsMe = !me.empty() && sameId(m.fromUserId, me);
    if (f.type == QV_ZPMessageObject::kTypeRoomNotice) f.notice = QV_ZPMessageObject::getContentMsg(m);
    f.fileName = nameOf(m.fileName());
    return f;
}

} // namespace

// ---- labels and previews ---------------------------------------------------------------------

namespace {

// The bracketed labels that the short label and the preview share.
std::optional<std::string> sharedLabel(int type) {
    switch (type) {
    case Msg::kTypeImage: return bracketed("ZP_Image");
    case Msg::kTypeVoice: return bracketed("ZP_Voice");
    case Msg::kTypeLocation: return bracketed("ZP_Location");
    case Msg::kTypeGif: return bracketed("emojiVC_Emoji");
    case Msg::kTypeVideo: return bracketed("ZP_Video");
    case Msg::kTypeAudio: return bracketed("ZPAudio");
    case Msg::kTypeCard: return bracketed("ZP_Card");
    case Msg::kTypeFile: return bracketed("ZP_File");
    case Msg::kTypeExclusiveRedPacket: return bracketed("ZPChatCard_ExclusiveRedPacket");
    case Msg::kTypeRedPacket: return bracketed("ZP_RED");
    case Msg::kTypeTransfer: return bracketed("ZP_Transfer");
    case Msg::kTypeGraphic:
    case Msg::kTypeGraphic2: return bracketed("ZPGraphic");
    case Msg::kTypeLink: return bracketed("ZPLink");
    default: return std::nullopt;
    }
}

} // namespace

std::string QV_ZPMessageObject::getTypeName() const {
    if (auto label = sharedLabel(typeValue())) return std::move(*label);
    return tipText();
}

std::string QV_ZPMessageObject::tipText() const {
    std::string text = content.value_or(std::string());
    if (typeValue() != kTypeTip || text.empty() || text.front() != '{') return text;
    const auto notice = nlohmann::json::parse(text, nullptr, false);
    if (!notice.is_object() || !notice.contains("noticeType")) return text;
    const auto it = notice.find("text");
    return it != notice.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string QV_ZPMessageObject::getLastContent() const {
    const int t = typeValue();
    std::string text;
    switch (t) {
    case kTypeTransfer:
        text = bracketed("ZP_Transfer");
        if (getIsMySend()) text += localized("ZP_WaitForYourFriend'sConfirmation");
        break;
    case kTypeShake: text = bracketed("ZP_Shake"); break;
    case kTypeChatRecord: text = bracketed("ZP_ChatRecord"); break;
    case kTypeShareLink: text = bracketed("ZPLink"); break;
    case kTypeTransferReceived: text = bracketed("ZP_Transfer") + localized("ZP_TheFriendHasConfirmedTheCharge"); break;
    case kTypeTransferRefunded: text = localized("ZP_RefundNoticeOfOverdueTransfer"); break;
    case kTypePaymentCodePaid:
    case kTypePaymentCodePaid2: text = localized("ZP_NoticeOfPayment"); break;
    case kTypePaymentCodeReceived:
    case kTypePaymentCodeReceived2: text = localized("ZP_ReceiptNotice"); break;
    case kTypeRechargeNotice:
    case kTypeWebPayNotice: text = localized("ZP_RechargeNotice"); break;
    default: text = getTypeName(); break;
    }
    if (isReadDel && *isReadDel != 0) text = bracketed("ZP_ReadDelMsg");
    if (!getIsGroup() || t == kTypeTip || ZPIsMissing(fromUserName)) return text;

    // The sender as I know them: as the owner, the remark I gave the member;
    // then my remark for that person, the member's nickname, the name sent.
    const auto roomId = roomIdOf(toUserId);
    const auto sender = memberOf(roomId, fromUserId);
    std::string remark;
    if (!ZPIsAbsentText(fromUserId)) {
        if (const auto contact = QV_ZPUserObject::sharedUserInstance()->getUserById(*fromUserId))
            remark = nameOf(contact->remarkName);
    }
    std::string name;
    if (sender && !ZPIsAbsentText(sender->lordRemarkName) && myRoleIn(*roomId) == zpmember::kOwner)
        name = *sender->lordRemarkName;
    else if (!remark.empty()) name = remark;
    else if (sender && !ZPIsAbsentText(sender->userNickName)) name = *sender->userNickName;
    else name = *fromUserName;
    // A sender without any name gets no prefix (it would read ":text").
    if (name.empty()) return text;
    const std::string prefix = name + ":";
    if (text.compare(0, prefix.size(), prefix) == 0) return text;
    return prefix + text;
}

std::string QV_ZPMessageObject::getLastListContent(const json& item) {
    if (!item.is_object()) return std::string();
    const std::string me = myUserId();
    const auto from = ZPTextAsWritten(ZPValueIn(item, "from"));
    const auto to = ZPTextAsWritten(ZPValueIn(item, "to"));
    const auto content = ZPTextAsWritten(ZPValueIn(item, "content"));
    int type = kTypeNone;
    if (const auto t = ZPNumberOfText(ZPTextAsWritten(ZPValueIn(item, "type")));
        t && std::trunc(*t) == *t && std::fabs(*t) < 1e9)
        type = static_cast<int>(*t);

    Facts f;
    f.via = Via::Server;
    f.type = type;
    f.content = content;
    f.sender = nameOf(ZPTextAsWritten(ZPValueIn(item, "fromUserName")));
    f.target = nameOf(ZPTextAsWritten(ZPValueIn(item, "toUserName")));
    f.toMe = !me.empty() && sameId(to, me);
    f.self = sameId(to, from);
    f.senderIsMe = !me.empty() && sameId(from, me);
    if (type == kTypeRoomNotice) {
        f.notice = content.value_or(std::string());
        if (const auto notice = objectIn(content)) {
            if (const auto text = ZPTextAsWritten(ZPValueIn(*notice, "text")); text && !text->empty()) f.notice = *text;
        }
    }
    auto notice = noticeFor(f);
    if (notice.text) return std::move(*notice.text);
    return content.value_or(std::string());
}

// ---- converters ------------------------------------------------------------------------------

bool QV_ZPMessageObject::doNewRemindMsg() {
    const int t = typeValue();
    // 1-2. The room, and whether it is a live room.
    std::optional<std::string> room = objectId;
    std::optional<json> joinRequest;
    if (t == kTypeRoomJoinVerify) {
        joinRequest = objectIn(objectId);
        if (joinRequest) room = ZPTextAsWritten(ZPValueIn(*joinRequest, "roomJid"));
    }
    if (ZPIsAbsentText(room)) return false; // a notice needs a room to go to
    const bool liveRoom = QV_ZPLiveJid_QVManager::containsJid(*room);

    // 3. The sender's card name in the room replaces the name sent.
    const auto roomId = roomIdOf(room);
    auto sender = memberOf(roomId, fromUserId);
    if (sender && !ZPIsAbsentText(sender->cardName)) fromUserName = sender->cardName;

    // 4. The text; without one nothing is stored.
    Facts f = factsOf(*this, Via::Live);
    f.liveRoom = liveRoom;
    f.joinRequest = std::move(joinRequest);
    Notice notice = zpmsgtype::rowOf(t).notice == zpmsgtype::NoticeText::RoomCommand ? noticeFor(f) : Notice{};
    if (!notice.text || notice.text->empty()) return false;

    // 5. Side effects.
    if (t == kTypeRoomNickname) {
        updateFromUserName();
        if (roomId) {
            if (!sender) {
                sender = std::make_shared<memberData>();
                sender->roomId = roomId;
            }
            sender->userId = memberData::userIdFromText(fromUserId.value_or(std::string())).value_or(0);
            sender->cardName = content;
            sender->updateCardName();
        }
    } else if (t == kTypeRoomNewOwner) {
        platform::post(zpstore::kTransferOwnerNotification);
    } else if (t == kTypeRoomSignIn) {
        platform::post(zpstore::kGroupSignInNotification);
    }

    // 6. A removal of someone else by someone else: owner and administrators only.
    if (notice.managersOnly) {
        const int role = roomId ? myRoleIn(*roomId) : 0;
        if (!zpmember::isManager(role)) {
            type = kTypeNone;
            return false;
        }
    }

    // 7-8. The tip, unless the room holds it already.
    type = kTypeTip;
    fromId.reset();
    toId.reset();
    toUserId = room;
    content = std::move(notice.text);
    return !haveTheMessage();
}

void QV_ZPMessageObject::setRemindMsg(QV_ZPMessageObject& m) {
    auto notice = noticeFor(factsOf(m, Via::History));
    if (!notice.text || notice.text->empty()) return;
    m.type = kTypeTip;
    m.content = std::move(notice.text);
}

std::string QV_ZPMessageObject::getContentMsg(const QV_ZPMessageObject& m) {
    if (ZPIsMissing(m.content)) return std::string();
    if (const auto notice = objectIn(m.content))
        return ZPTextAsWritten(ZPValueIn(*notice, "text")).value_or(std::string());
    return *m.content;
}

namespace {

// The one-to-one call under way with each peer, as the call service noted
// it. Main thread only.
struct TextsCallStart {
    std::string callerId;
    double startTime = 0;
};
std::map<std::string, TextsCallStart>& textsCallStarts() {
    static std::map<std::string, TextsCallStart> starts;
    return starts;
}

bool textsIsCallRecord(int t) {
    return t == Msg::kTypeAudioCallCancelled || t == Msg::kTypeVideoCallCancelled ||
           t == Msg::kTypeAudioCallEnded || t == Msg::kTypeVideoCallEnded;
}

// A call record's send time by the corrected clock.
std::optional<double> textsCorrectedSendTime(const Msg& m) {
    if (!m.timeSend || !std::isfinite(*m.timeSend)) return std::nullopt;
    if (m.isTimeSendCorrected) return m.timeSend;
    const double offsetMs = ZPServer::sharedServer().timeDifference;
    return std::isfinite(offsetMs) ? *m.timeSend + offsetMs / 1000 : *m.timeSend;
}

// The noted call a record belongs to: one with its peer that started no
// later than a few seconds after the record was sent.
const TextsCallStart* textsCallOf(const Msg& m) {
    if (m.getIsGroup()) return nullptr;
    const auto& peer = m.getIsMySend() ? m.toUserId : m.fromUserId;
    if (!peer || peer->empty()) return nullptr;
    const auto found = textsCallStarts().find(*peer);
    if (found == textsCallStarts().end()) return nullptr;
    const auto sent = textsCorrectedSendTime(m);
    if (!sent || *sent + 5 < found->second.startTime) return nullptr;
    return &found->second;
}

} // namespace

void QV_ZPMessageObject::noteCallStarted(const std::string& peerId, const std::string& callerId, double startTime) {
    if (peerId.empty() || callerId.empty() || !std::isfinite(startTime)) return;
    textsCallStarts()[peerId] = TextsCallStart{callerId, startTime};
}

void QV_ZPMessageObject::clearCallsForTesting() { textsCallStarts().clear(); }

bool QV_ZPMessageObject::callPlacedByMe() const {
    const int t = typeValue();
    if (changeMySend != 0 || !textsIsCallRecord(t)) return getIsMySend();
    if (callerId && !callerId->empty()) {
        const std::string me = myUserId();
        return !me.empty() && *callerId == me;
    }
    if (t == kTypeAudioCallCancelled || t == kTypeVideoCallCancelled) {
        const double length = timeLen && std::isfinite(*timeLen) ? *timeLen : 0;
        return length < 1 ? getIsMySend() : !getIsMySend();
    }
    return getIsMySend();
}

void QV_ZPMessageObject::changeVideoChatContent() {
    const int t = typeValue();
    if (t < kTypeAudioCallInvite || t > kTypeAudioMeetingInvite) return;
    const bool video = t >= kTypeVideoCallInvite && t <= kTypeVideoCallEnded;
    const std::string kind = localized(video ? "ZPSip_Videocall" : "ZPSip_Audiocall");
    const double length = timeLen && std::isfinite(*timeLen) ? *timeLen : 0;
    const TextsCallStart* call = textsIsCallRecord(t) ? textsCallOf(*this) : nullptr;
    if (call && (!callerId || callerId->empty())) callerId = call->callerId;
    switch (t) {
    case kTypeAudioCallInvite:
    case kTypeVideoCallInvite: content = localized("ZPSip_invite") + kind; break;
    case kTypeAudioCallReady:
    case kTypeVideoCallReady: content = localized("ZPSip_ready") + kind; break;
    case kTypeAudioCallAccepted:
    case kTypeVideoCallAccepted: content = localized("ZPSip_Accepted") + kind; break;
    case kTypeAudioCallCancelled:
    case kTypeVideoCallCancelled: {
        if (length < 1) {
            content = localized("ZPSip_Canceled") + kind;
            break;
        }
        const bool mine = getIsMySend();
        if (mine == callPlacedByMe()) {
            // The caller's own refusal: the invitation never came through.
            content = localized("ZPSip_noanswer");
            break;
        }
        // The callee's: declined, or left ringing until the screen gave up.
        const auto sent = textsCorrectedSendTime(*this);
        const bool rangOut = call && sent && *sent - call->startTime >= kUnansweredSeconds;
        if (mine) content = rangOut ? localized("ZPSip_Missed") + kind : localized("ZP_MeetingHangUpToMe");
        else content = localized(call && !rangOut ? "ZPSip_Declined" : "ZPSip_noanswer");
        break;
    }
    case kTypeAudioCallEnded:
    case kTypeVideoCallEnded:
        content = join({localized("ZPSip_finished"), kind, ",", localized("ZPSip_timeLenth"), ":", wholeText(length),
                        localized("ZP_second")});
        break;
    case kTypeVideoMeetingInvite: content = localized("ZPMeeting_InviteVideoMeeting"); break;
    case kTypeAudioMeetingInvite: content = localized("ZPMeeting_InviteAudioMeeting"); break;
    default: break;
    }
}

namespace {

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

const char* friendStatusKey(const std::string& id, int status) {
    const bool room = utf8Length(id) >= 16;
    switch (status) {
    case zpfriend::kBlockedByMe: return room ? "Quvo_ZPMessageObject_ShieldMessage" : "Quvo_ZPMessageObject_AddBlack";
    case zpfriend::kNoRelation: return "Quvo_ZPMessageObject_NotFriend";
    case zpfriend::kOneWay: return "Quvo_ZPMessageObject_FollowHim";
    case zpfriend::kFriend: return room ? "Quvo_ZPMessageObject_ReceMessage" : "Quvo_ZPMessageObject_BeFriendAndChat";
    default: return nullptr;
    }
}

} // namespace

void QV_ZPMessageObject::msgWithFriendStatus(const std::string& userId, int status) {
    const char* key = friendStatusKey(userId, status);
    if (!key || userId.empty()) return; // no tip without a text or a chat
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = kTypeTip;
    msg->toUserId = userId;
    msg->fromUserId = myUserId();
    const auto& me = ZPServer::sharedServer().myself;
    msg->fromUserName = me ? me->userNickname : std::string();
    msg->content = localized(key);
    msg->setTimeSend(platform::wallNow());
    if (!msg->insert(std::nullopt)) return;
    msg->updateLastSend(0);
    msg->notifyNewMsg();
}

std::optional<std::string> QV_ZPMessageObject::getGroupFileMsgText() const {
    const int t = typeValue();
    const char* key = t == kTypeGroupFileUpload     ? "ZPMessage_fileUpload"
                      : t == kTypeGroupFileDelete   ? "ZPMessage_fileDelete"
                      : t == kTypeGroupFileDownload ? "ZPMessage_fileDownload"
                                                    : nullptr;
    if (!key) return std::nullopt;
    return join({nameOf(fromUserName), localized(key), ":", nameOf(fileName())});
}
