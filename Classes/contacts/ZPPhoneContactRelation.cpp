#include "ZPPhoneContactRelation.h"

#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"

#include <algorithm>

namespace {

int64_t phoneRelationStatus(const std::string& userId) {
    auto shared = QV_ZPUserObject::sharedUserInstance();
    auto row = shared ? shared->getUserById(userId) : nullptr;
    return row ? ZPInteger(row->status) : 0;
}

} // namespace

namespace ZPPhoneContactRelation {

bool isFriend(const std::string& userId) { return !userId.empty() && phoneRelationStatus(userId) == 2; }

bool isBlackListed(const std::string& userId) {
    if (userId.empty()) return false;
    const auto& list = ZPXMPP::sharedInstance().blackList;
    if (std::find(list.begin(), list.end(), userId) != list.end()) return true;
    return phoneRelationStatus(userId) == -1;
}

bool canAdd(const std::string& userId) { return !userId.empty() && !isFriend(userId) && !isBlackListed(userId); }

} // namespace ZPPhoneContactRelation
