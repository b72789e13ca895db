#include "QV_ZPInviteAddressBook_QVVC.h"

#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPConstant.h"
#include "ZPAddressBook.h"

#include <string>

void QV_ZPInviteAddressBook_QVVC::init() {
    buildPicker(localized("ZPUserSearch_InviteFriends"), true);
    contacts = QV_phoneContactRecords();
    std::vector<std::string> titles;
    for (const auto& contact : contacts) titles.push_back(QV_phoneContactRowTitle(*contact));
    setRows(titles);
}
