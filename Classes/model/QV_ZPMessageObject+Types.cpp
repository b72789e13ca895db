// The rules of the message record that depend on nothing but the record:
// visibility and type families (read from the type's row, ZPMessageTypes.h),
// sent by me, new ids, the file-name setter and the mention test.

#include "QV_ZPMessageObject.h"

#include "FileInfo.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "Uuid.h"
#include "ZPMessageTypes.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

// An unset `myself` gives an empty text. Callers test for that, since an empty id would otherwise
// equal an empty fromUserId.
std::string QV_ZPMessageObject::myUserId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

bool QV_ZPMessageObject::isVisible() const { return zpmsgtype::rowOf(typeValue()).chat == zpmsgtype::Chat::Shown; }

bool QV_ZPMessageObject::isRoomControlMsg() const {
    return zpmsgtype::rowOf(typeValue()).keep == zpmsgtype::Keep::RoomGate;
}

bool QV_ZPMessageObject::isAddFriendMsg() const {
    return zpmsgtype::rowOf(typeValue()).family == zpmsgtype::Family::Friend;
}

bool QV_ZPMessageObject::isPinbaMsg() const {
    return zpmsgtype::rowOf(typeValue()).family == zpmsgtype::Family::Pinba;
}

// changeMySend overrides the ids: 1 gives false, 2 gives true, and other values fall through to
// comparing fromUserId with the current user.
bool QV_ZPMessageObject::getIsMySend() const {
    if (changeMySend == 1) return false;
    if (changeMySend == 2) return true;
    const std::string me = myUserId();
    return !me.empty() && fromUserId && *fromUserId == me;
}

void QV_ZPMessageObject::setMsgId() {
    std::string id = platform::Uuid::random();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    messageId = std::move(id);
}

// An unchanged name returns early and keeps fileSize. The type and fromUserId must be set first,
// because they decide how the size is found; on a message from someone else the size is left
// alone.
void QV_ZPMessageObject::setFileName(const std::optional<std::string>& value) {
    if (value == fileName_) return;
    fileName_ = value;
    const int t = typeValue();
    if (t == kTypeExclusiveRedPacket || t == kTypeRedPacket) {
        fileSize = 1;
    } else if (getIsMySend()) {
        // 0 when there is no name or no such file.
        const std::uint64_t size = value ? FileInfo::getFileSize(*value) : 0;
        // The cap is the largest fileSize that fromDictionary and fromRs accept, so a stored size
        // can be read back.
        fileSize = static_cast<std::int64_t>(std::min<std::uint64_t>(size, std::uint64_t(1) << 53));
    }
}

bool QV_ZPMessageObject::isAtMe() const {
    if (!getIsGroup()) return false;
    if (!objectId || objectId->empty()) return false;
    // Naming the message's own toUserId counts as a mention whoever is signed in, so this comes
    // before the user id is needed.
    if (toUserId && *objectId == *toUserId && typeValue() == kTypeText) return true;
    const std::string me = myUserId();
    if (me.empty()) return false;
    // The mentioned ids, separated by spaces (commas accepted too).
    const std::string& ids = *objectId;
    std::size_t i = 0;
    while (i < ids.size()) {
        while (i < ids.size() && (std::isspace(static_cast<unsigned char>(ids[i])) || ids[i] == ',')) ++i;
        std::size_t end = i;
        while (end < ids.size() && !std::isspace(static_cast<unsigned char>(ids[end])) && ids[end] != ',') ++end;
        // Whole ids are compared: for user "12", the list "112,12" matches at its second id, while
        // "123" does not match.
        if (end > i && ids.compare(i, end - i, me) == 0) return true;
        i = end;
    }
    return false;
}

// Types outside Keep::RoomGate are ignored here, so callers need not test the type first.
void QV_ZPMessageObject::doReceiveRoomRemind() const {
    if (!isRoomControlMsg()) return;
    auto remind = std::make_shared<QV_ZPRoomRemind>();
    remind->fromObject(*this);
    remind->notify();
}
