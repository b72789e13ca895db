/*
 * Judges a contact by the stored user row's status and the session's black list, looking both up
 * anew on each call, so a changed relation shows at the next question.
 */
#include "ZPPhoneContactRelation.h"

#include "QV_ZPUserObject.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"

#include <algorithm>

namespace {

int64_t phoneRelationStatus(const std::string& userId) {
    auto shared = QV_ZPUserObject::sharedUserInstance();
    auto row = shared ? shared->getUserById(userId) : nullptr;
    // A user without a stored row reads as unrelated, so a stranger can be added.
    if (!row) return zpfriend::kNoRelation;
    return ZPInteger(row->status);
}

} // namespace

namespace ZPPhoneContactRelation {

bool isFriend(const std::string& userId) { return !userId.empty() && phoneRelationStatus(userId) == zpfriend::kFriend; }

bool isBlackListed(const std::string& userId) {
    if (userId.empty()) return false;
    // Either source is enough to block: an id on the session's list counts whatever its row says,
    // and a hit here saves the row lookup.
    const auto& list = ZPXMPP::sharedInstance().blackList;
    if (std::find(list.begin(), list.end(), userId) != list.end()) return true;
    return phoneRelationStatus(userId) == zpfriend::kBlockedByMe;
}

bool canAdd(const std::string& userId) { return !userId.empty() && !isFriend(userId) && !isBlackListed(userId); }

} // namespace ZPPhoneContactRelation
