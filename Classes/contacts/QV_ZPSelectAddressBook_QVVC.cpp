#include "QV_ZPSelectAddressBook_QVVC.h"

#include "AppDelegate.h"
#include "PhoneContacts.h"
#include "QV_ZPConstant.h"
#include "ZPAddressBook.h"

#include <string>

void QV_ZPSelectAddressBook_QVVC::init() {
    buildPicker(localized("ZP_SelectImageContact"), true);
    contacts.clear();
    std::vector<std::string> titles;
    for (const auto& entry : platform::PhoneContacts::all()) {
        auto contact = std::make_shared<ZPAddressBook>();
        contact->addressBookName = entry.name.empty() ? entry.number : entry.name;
        contact->toTelephone = entry.number;
        titles.push_back(contact->addressBookName + "  " + contact->toTelephone);
        contacts.push_back(std::move(contact));
    }
    setRows(titles);
}

void QV_ZPSelectAddressBook_QVVC::doneAction() {
    if (chosen.empty()) {
        AppDelegate::shared().showAlert(localized("ZP_PleaseSelectContactPerson"));
        return;
    }
    std::vector<std::shared_ptr<ZPAddressBook>> picked;
    for (auto index : chosen)
        if (index < contacts.size()) picked.push_back(contacts[index]);
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->selectAddressBookVC(*this, picked);
    actionQuit();
}
