/*
 * Turns the device's phone contacts into one JSON array and hands its text to the server object in
 * a single request.
 */
#include "ZPAddressBook.h"

#include "PhoneContacts.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

std::shared_ptr<ZPAddressBook> ZPAddressBook::sharedInstance() {
    // The heap-held pointer is never deleted, so the instance is still there while other statics
    // are destroyed at exit.
    static auto* instance = new std::shared_ptr<ZPAddressBook>(std::make_shared<ZPAddressBook>());
    return *instance;
}

void ZPAddressBook::uploadAddressBookContacts() {
    const auto contacts = platform::PhoneContacts::all();
    if (contacts.empty()) return;
    auto items = nlohmann::json::array();
    for (const auto& c : contacts) items.push_back({{"toTelephone", c.number}, {"toRemarkName", c.name}});
    ZPServer::sharedServer().QV_uploadAddressBookWithUploadStr(ZPServer::jsonText(items), ZPServer::ToView());
}
