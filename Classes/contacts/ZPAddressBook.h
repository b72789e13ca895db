#pragma once

#include <memory>
#include <string>

// The phone book service: uploads the device's phone contacts to the
// server once per successful login. Main thread only.
class ZPAddressBook {
public:
    static std::shared_ptr<ZPAddressBook> sharedInstance();
    // Sends every contact's number and name with "addressBook/upload";
    // nothing is sent for an empty phone book.
    void uploadAddressBookContacts();

    // One phone contact as the lists show it: the name stored in the phone
    // (the pinyin sort files the contact by it).
    std::string addressBookName;
    // The contact's phone number as stored in the phone.
    std::string toTelephone;
};
