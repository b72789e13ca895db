#pragma once

#include "PhoneContacts.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// The phone address book: which numbers of the device's phone book belong
// to registered users. The shared instance reads the phone book at every
// login and whenever it changes, uploads the numbers the server has not
// accepted yet ("addressBook/upload"; the first time also asks for the
// whole server-side list, "addressBook/getAll") and keeps what the server
// answers, one row per registered contact, in the table "addressBook" of
// the signed-in user's database. Rows not yet seen are unread.
//
// The same class is the record of one row, and of one phone contact on the
// screens that pick contacts.
//
// Passes run on the main loop, one at a time: a pass asked for while an
// upload is on its way runs after its reply, so each number goes up once.
// The first upload for a user waits for the server's whole list, so the
// contacts the server knew already are stored as seen.
// The numbers the server accepted are kept, per user, in
// Documents/phoneNum_<user id>.plist (readable by the owner only); numbers
// that leave the phone book leave that list, so a number added again is
// uploaded again, and a failed upload is sent again at the next pass.
class ZPAddressBook : public std::enable_shared_from_this<ZPAddressBook> {
public:
    static constexpr const char* kTableName = "addressBook";

    // ---- one row ----------------------------------------------------------------------
    // The reply's "registerEd", kept as the server sent it.
    nlohmann::json registerEd;
    // When the contact registered, seconds since 1970.
    std::optional<double> registerTime;
    // The reply's "telephone", kept as the server sent it.
    std::string telephone;
    // The contact's normalised number (the key of the phone dictionary).
    std::string toTelephone;
    // The registered contact's user id, as text.
    std::string toUserId;
    // The registered contact's nickname.
    std::string toUserName;
    // The contact's name in the phone book.
    std::string addressBookName;
    bool isRead = false;
    std::string tableName = kTableName;

    // ---- the shared store -----------------------------------------------------------------
    using PhoneDictionary = std::map<std::string, std::string>;
    // The numbers the server accepted, as the latest pass read them.
    std::vector<std::string> locPhoneNums;
    // The watch on the phone book that runs a pass on every change.
    std::unique_ptr<platform::PhoneContacts::Watch> addressBookRef;
    // Normalised number -> display name, from the latest reading.
    PhoneDictionary addressBookDic;

    static std::shared_ptr<ZPAddressBook> sharedInstance();
    // Forgets the shared instance's state and passes (tests).
    static void resetForTesting();

    // The login hook: asks for access to the phone book when that is not
    // decided yet, watches it for changes and runs a pass.
    void uploadAddressBookContacts();
    // The phone dictionary; nullopt without access to the phone book.
    std::optional<PhoneDictionary> getMyAddressBook();
    // The text with everything but the decimal digits removed.
    static std::string phoneNumberFormat(const std::string& text);
    // A phone number as the dictionary keys it: its digits, with the area
    // code put in front when they do not begin with it; empty (dropped) when
    // it is no longer than the area code.
    static std::string normalizedNumber(const std::string& number, const std::string& areaCode);
    // The signed-in user's area code, "86" when the record has none.
    static std::string myAreaCode();
    // One upload pass (see above).
    void upLoadAddressBook();

    // ---- rows (the signed-in user's table; each creates it first) --------------------------
    using AddressBookList = std::vector<std::shared_ptr<ZPAddressBook>>;
    // False for a row without a user id and for one whose user id is stored
    // already (that row stays as it is).
    bool insert();
    AddressBookList fetchAllAddressBook();
    AddressBookList doFetchUnread();
    // Marks every unread row read.
    bool updateUnread();
    static bool checkTableCreatedInDb(platform::Database& db);
    static void addressBookFromDataset(ZPAddressBook& row, const platform::ResultSet& rs);
    // A row from a registered contact as the server describes one (a reply
    // item, or the content of a contact-registered message): "toUserId",
    // "toUserName", "toTelephone", "telephone", "registerEd" and
    // "registerTime" (seconds). Null when the item is no dictionary.
    static std::shared_ptr<ZPAddressBook> fromRegisteredContact(const nlohmann::json& item, bool isRead);
    // The contact a contact-registered message describes: its content as a
    // JSON dictionary; null when it is none.
    static nlohmann::json registeredContactIn(const std::optional<std::string>& content);

private:
    void schedulePass();
    void sendUpload();
    // The server's list came (or did not): the upload waiting for it goes.
    void listFetched();
    // The server took the upload: its numbers are kept, its rows stored.
    void uploadAccepted(const nlohmann::json& array);
    void storeReplyRows(const nlohmann::json& items, bool fromUpload);
    void uploadEnded();

    // A pass is waiting on the loop.
    bool passPosted_ = false;
    // An upload is on its way; a pass asked for meanwhile runs after it.
    bool uploading_ = false;
    bool passAfterUpload_ = false;
    // Whose numbers the upload on its way carries, and which.
    std::string uploadUser_;
    std::set<std::string> uploadNumbers_;
    // The upload waiting for the server's list.
    std::string uploadText_;
};
