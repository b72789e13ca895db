// The friend picker over given people (addressBookArr): the phone contacts
// screen's invitation into its phone-contact group, and the create-group
// form's first members. All are picked at the first load; a row tap leaves
// them, the box unticks them.

#include "QV_ZPSelectFriends_QVVC.h"

#include "QV_ZPUserObject.h"

void QV_ZPSelectFriends_QVVC::addPhoneContact(const std::string& userId, const std::string& name) {
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = userId;
    user->userNickname = name;
    existSet.insert(userId);
    addressBookArr.push_back(std::move(user));
}
