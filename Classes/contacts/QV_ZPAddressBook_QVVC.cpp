#include "QV_ZPAddressBook_QVVC.h"

#include "PhoneContacts.h"
#include "QV_ZPConstant.h"
#include "ZPAddressBook.h"

#include <set>
#include <string>

std::vector<std::shared_ptr<ZPAddressBook>> QV_phoneContactRecords() {
    std::vector<std::shared_ptr<ZPAddressBook>> records;
    for (const auto& entry : platform::PhoneContacts::all()) {
        auto contact = std::make_shared<ZPAddressBook>();
        contact->addressBookName = entry.name.empty() ? entry.number : entry.name;
        contact->toTelephone = entry.number;
        records.push_back(std::move(contact));
    }
    return records;
}

std::string QV_phoneContactRowTitle(const ZPAddressBook& contact) {
    return contact.addressBookName + "  " + contact.toTelephone;
}

void QV_ZPAddressBook_QVVC::init() {
    buildPicker(localized("ZPUserSearch_PhoneContacts"), false);
    contacts.clear();
    std::set<std::string> listed;
    for (const auto& contact : abUreadArr)
        if (contact && listed.insert(contact->toTelephone).second) contacts.push_back(contact);
    for (auto& contact : QV_phoneContactRecords())
        if (listed.insert(contact->toTelephone).second) contacts.push_back(std::move(contact));
    std::vector<std::string> titles;
    for (const auto& contact : contacts) titles.push_back(QV_phoneContactRowTitle(*contact));
    setRows(titles);
}
