#pragma once

#include <string>

// How the signed-in user stands to a registered phone contact, as the
// phone-contact screens decide whether it can still be added or picked: a
// friend row of status 2 is a friend; a row of status -1, or an id on the
// session's black list (ZPXMPP::blackList), is black-listed. Main thread.
namespace ZPPhoneContactRelation {

bool isFriend(const std::string& userId);
bool isBlackListed(const std::string& userId);
// Neither a friend nor black-listed, and a user id at all.
bool canAdd(const std::string& userId);

} // namespace ZPPhoneContactRelation
