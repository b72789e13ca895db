// The phone address book: the passes that upload the phone book's new
// numbers, the replies that fill the table "addressBook", and the row
// operations on that table.

#include "ZPAddressBook.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PhoneContacts.h"
#include "PropertyList.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPReply.h"
#include "ZPServer+Friend.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cctype>

namespace {

// The fallback is never empty, so myAreaCode() gives normalizedNumber() a prefix to work with even
// when nobody is signed in.
constexpr const char* kDefaultAreaCode = "86";
// How deep the JSON of a message's content may nest.
constexpr std::size_t kMaxContentNesting = 16;

// The slot itself is allocated once and never deleted, so no destructor of the store runs at
// program exit. It holds a shared_ptr so that resetForTesting() can empty it and sharedInstance()
// can fill it again.
std::shared_ptr<ZPAddressBook>& sharedSlot() {
    static auto* slot = new std::shared_ptr<ZPAddressBook>();
    return *slot;
}

// Empty when nobody is signed in. It is read afresh on each call, which lets the reply handlers
// compare the present user with uploadUser_, the user the upload was started for.
std::string myUserId() {
    const auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userId : std::string();
}

std::string addressBookTable() { return platform::Database::quoteIdentifier(ZPAddressBook::kTableName); }

// The signed-in user's database with the table in place, or nullptr.
std::shared_ptr<platform::Database> addressBookDb() {
    const std::string me = myUserId();
    if (me.empty()) return nullptr;
    auto db = ZPXMPP::sharedInstance().openUserDb(me);
    if (!db) {
        ZPLOG_WARN("address book: the user database is not available");
        return nullptr;
    }
    // Doing this at every opening lets insert(), the fetches and updateUnread() run in any order,
    // with no separate set-up step.
    if (!ZPAddressBook::checkTableCreatedInDb(*db)) return nullptr;
    return db;
}

// ---- the uploaded-numbers file -------------------------------------------------------

std::optional<std::string> numbersFile(const std::string& userId) {
    // The user id becomes part of the file name, so the path is resolved inside the documents
    // directory. Without a path, readUploadedNumbers() gives an empty list and
    // writeUploadedNumbers() returns false.
    const auto file =
        platform::FileSystem::resolveInside(platform::AppPaths::documents(), "phoneNum_" + userId + ".plist");
    if (!file) ZPLOG_WARN("address book: the user id is no file name; no uploaded numbers kept");
    return file;
}

// A missing file, an unreadable one and one that is not an array all read as an empty list. The
// next pass then counts every number as new and asks for the server's whole list first. Entries
// that are not strings are skipped.
std::vector<std::string> readUploadedNumbers(const std::string& userId) {
    std::vector<std::string> numbers;
    const auto file = numbersFile(userId);
    if (!file || !platform::FileSystem::exists(*file)) return numbers;
    const auto list = platform::PropertyList::readFile(*file);
    if (!list || !list->is_array()) {
        ZPLOG_WARN("address book: the uploaded-numbers file is unreadable; counted as empty");
        return numbers;
    }
    for (const auto& entry : *list)
        if (entry.is_string()) numbers.push_back(entry.get<std::string>());
    return numbers;
}

// Takes the complete list, not an addition: callers read the old numbers first and hand back the
// merged or shortened result.
bool writeUploadedNumbers(const std::string& userId, const std::vector<std::string>& numbers) {
    const auto file = numbersFile(userId);
    if (!file) return false;
    if (!platform::FileSystem::createDirectories(platform::AppPaths::documents())) return false;
    const bool ok = platform::PropertyList::writeFile(*file, nlohmann::json(numbers),
                                                      platform::PropertyList::Format::Xml,
                                                      platform::FileAccess::OwnerOnly);
    if (!ok) ZPLOG_WARN("address book: the uploaded-numbers file cannot be written");
    return ok;
}

// Last name "Li" and name "Ming" give "LiMing" in Chinese, with the family name first and no
// space, and "Ming Li" otherwise.
std::string displayName(const platform::PhoneContacts::Contact& contact, bool chinese) {
    if (chinese) return contact.lastName + contact.name;
    return contact.name + " " + contact.lastName;
}

std::string textOf(const nlohmann::json& item, const char* key) { return ZPTextOrEmpty(ZPEntry(item, key)); }

} // namespace

// ---- the shared store ---------------------------------------------------------------------

std::shared_ptr<ZPAddressBook> ZPAddressBook::sharedInstance() {
    auto& slot = sharedSlot();
    // The instance has to be owned by a shared_ptr: the passes and the watch reach it through
    // weak_from_this(), which yields an empty pointer for an object that no shared_ptr owns.
    if (!slot) slot = std::make_shared<ZPAddressBook>();
    return slot;
}

void ZPAddressBook::resetForTesting() {
    sharedSlot().reset();
    platform::PhoneContacts::resetForTesting();
}

void ZPAddressBook::uploadAddressBookContacts() {
    locPhoneNums.clear();
    std::weak_ptr<ZPAddressBook> weak = weak_from_this();
    // The schedulePass() at the end does not wait for the user's answer. While access is undecided
    // that pass finds no phone book and stops, so a grant has to schedule another one.
    if (platform::PhoneContacts::authorizationStatus() == platform::PhoneContacts::AuthorizationStatus::NotDetermined) {
        platform::PhoneContacts::requestAccess([weak](bool granted) {
            if (auto self = weak.lock(); self && granted) self->schedulePass();
        });
    }
    // A fresh watch for this login; the last one stops with its handle.
    addressBookRef = platform::PhoneContacts::watch([weak] {
        if (auto self = weak.lock()) self->schedulePass();
    });
    schedulePass();
}

// Merges requests: however many changes are reported before the loop gets to the task, one pass
// runs. The task holds a weak pointer, so it does nothing once the store is gone.
void ZPAddressBook::schedulePass() {
    if (passPosted_) return;
    passPosted_ = true;
    std::weak_ptr<ZPAddressBook> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) {
            // Cleared before the pass starts, so that a request made during the pass posts a new
            // one instead of being lost.
            self->passPosted_ = false;
            self->upLoadAddressBook();
        }
    });
}

// "+86 (10) 55" becomes "861055". Only the ASCII digits count; digits of other scripts are dropped
// with the rest.
std::string ZPAddressBook::phoneNumberFormat(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

// With area code "86", "1-23" becomes "86123" and "+86 123" also becomes "86123", so both
// spellings share one key. "86" alone has no more digits than the code and gives an empty text,
// which getMyAddressBook() skips.
std::string ZPAddressBook::normalizedNumber(const std::string& number, const std::string& areaCode) {
    const std::string digits = phoneNumberFormat(number);
    if (digits.size() <= areaCode.size()) return {};
    if (digits.compare(0, areaCode.size(), areaCode) == 0) return digits;
    return areaCode + digits;
}

std::string ZPAddressBook::myAreaCode() {
    const auto& myself = ZPServer::sharedServer().myself;
    if (!myself) return kDefaultAreaCode;
    // Reduced to digits, so "+86" becomes "86". normalizedNumber() compares the code with bare
    // digits, and a plus sign would keep it from ever matching.
    const std::string code = phoneNumberFormat(ZPTextOrEmpty(&myself->profile().areaCode));
    return code.empty() ? kDefaultAreaCode : code;
}

// No access and an empty phone book are different results: upLoadAddressBook() leaves the
// uploaded-numbers file alone on nullopt, but an empty dictionary clears it.
std::optional<ZPAddressBook::PhoneDictionary> ZPAddressBook::getMyAddressBook() {
    if (platform::PhoneContacts::authorizationStatus() != platform::PhoneContacts::AuthorizationStatus::Authorized)
        return std::nullopt;
    const bool chinese = ZPMyTools::isChineseLanguage(platform::UserDefaults::standard().string(zpdefaults::kLocalLanguage));
    const std::string area = myAreaCode();
    PhoneDictionary book;
    for (const auto& contact : platform::PhoneContacts::all()) {
        const std::string number = normalizedNumber(contact.number, area);
        // Contacts whose numbers normalise to the same key share one entry, and the name of the
        // last one read stays.
        if (!number.empty()) book[number] = displayName(contact, chinese);
    }
    return book;
}

void ZPAddressBook::upLoadAddressBook() {
    // The upload fields hold one upload at a time, so a second pass must not overwrite them. One
    // flag is enough however many passes were asked for, because the later pass reads the phone
    // book anew.
    if (uploading_) {
        passAfterUpload_ = true;
        return;
    }
    auto book = getMyAddressBook();
    addressBookDic = book.value_or(PhoneDictionary{});
    const std::string me = myUserId();
    if (!book || me.empty()) return;

    // Numbers that left the phone book leave the list: back again, they
    // count as new.
    const auto stored = readUploadedNumbers(me);
    locPhoneNums.clear();
    // With 86111 and 86222 stored and 86222 and 86333 in the phone book, 86222 stays, the file is
    // rewritten without 86111, and only 86333 is sent below.
    for (const auto& number : stored)
        if (addressBookDic.count(number)) locPhoneNums.push_back(number);
    // The kept list is a filtered copy of the stored one, so equal sizes mean nothing was removed
    // and the file needs no writing.
    if (locPhoneNums.size() != stored.size()) writeUploadedNumbers(me, locPhoneNums);
    // Comes after the file is updated, so that a phone book that was emptied still clears the
    // stored numbers.
    if (addressBookDic.empty()) return;

    const std::set<std::string> uploaded(locPhoneNums.begin(), locPhoneNums.end());
    auto items = nlohmann::json::array();
    std::set<std::string> sent;
    for (const auto& [number, name] : addressBookDic) {
        if (uploaded.count(number)) continue;
        items.push_back({{"toTelephone", number}, {"toRemarkName", name}});
        sent.insert(number);
    }
    if (sent.empty()) return;
    uploading_ = true;
    uploadUser_ = me;
    uploadNumbers_ = std::move(sent);
    // The text is fixed here, together with uploadNumbers_, so what is sent after the wait for the
    // server's list matches the numbers recorded on acceptance.
    uploadText_ = ZPServer::jsonText(items);
    // Nothing uploaded yet: the server's whole list first, so that the
    // contacts it knows already come seen and only this upload's are new.
    if (locPhoneNums.empty()) {
        // Success, refusal and error all end in listFetched(), so a list that cannot be fetched
        // delays the upload but does not stop it.
        auto list = zpreply(weak_from_this())
                        .onOk([this](const nlohmann::json&, const nlohmann::json& array) {
                            if (uploadUser_ == myUserId()) storeReplyRows(array, false);
                            listFetched();
                        })
                        .onFail([this] {
                            listFetched();
                            return 0;
                        })
                        .onError([this] {
                            listFetched();
                            return 0;
                        });
        ZPServer::sharedServer().friends().QV_getUserAllAddressBook(list);
        return;
    }
    sendUpload();
}

void ZPAddressBook::sendUpload() {
    const std::string text = std::move(uploadText_);
    // A moved-from string has no guaranteed content, and listFetched() takes an empty text as the
    // sign that no upload is waiting.
    uploadText_.clear();
    auto answer = zpreply(weak_from_this())
                      .onOk([this](const nlohmann::json&, const nlohmann::json& array) { uploadAccepted(array); })
                      .onFail([this] {
                          ZPLOG_WARN("address book: the server refused the upload; sent again at the next pass");
                          uploadEnded();
                          return 0;
                      })
                      .onError([this] {
                          ZPLOG_WARN("address book: the upload did not get through; sent again at the next pass");
                          uploadEnded();
                          return 0;
                      });
    ZPServer::sharedServer().friends().QV_uploadAddressBookWithUploadStr(text, answer);
}

void ZPAddressBook::listFetched() {
    if (!uploading_ || uploadText_.empty()) return;
    // The user may have changed while the list was on its way; the old user's numbers must not go
    // up under the new sign-in.
    if (uploadUser_ != myUserId()) {
        ZPLOG_INFO("address book: the list came for another sign-in; its upload is dropped");
        uploadEnded();
        return;
    }
    sendUpload();
}

// Every outcome of an upload has to come through here. If uploading_ stayed set, later passes
// would only mark passAfterUpload_ and return.
void ZPAddressBook::uploadEnded() {
    uploading_ = false;
    uploadUser_.clear();
    uploadNumbers_.clear();
    uploadText_.clear();
    if (passAfterUpload_) {
        passAfterUpload_ = false;
        // The pass is posted, not called, so it starts after the current reply handler has
        // returned.
        schedulePass();
    }
}

void ZPAddressBook::uploadAccepted(const nlohmann::json& array) {
    const std::string me = myUserId();
    if (uploadUser_.empty() || uploadUser_ != me) {
        // Another user's upload, from before a sign-in.
        ZPLOG_INFO("address book: an upload reply for another sign-in; dropped");
        uploadEnded();
        return;
    }
    // The server has them now: kept, unless they left the phone book
    // meanwhile.
    auto numbers = readUploadedNumbers(me);
    const std::set<std::string> known(numbers.begin(), numbers.end());
    for (const auto& number : uploadNumbers_)
        if (!known.count(number) && addressBookDic.count(number)) numbers.push_back(number);
    writeUploadedNumbers(me, numbers);
    locPhoneNums = numbers;
    storeReplyRows(array, true);
    // Posted once the rows are stored, so a listener that reads the table finds them.
    platform::post(zpcontacts::kRefreshAddressBookNotification);
    uploadEnded();
}

// Rows from the server's whole list (fromUpload false) are stored as read and add no friends. Rows
// from an upload's reply are stored as unread, and those with status 1 also become friend rows.
void ZPAddressBook::storeReplyRows(const nlohmann::json& items, bool fromUpload) {
    if (!items.is_array()) return;
    for (const auto& item : items) {
        auto row = fromRegisteredContact(item, !fromUpload);
        if (!row || row->toUserId.empty()) {
            ZPLOG_WARN("address book: a reply item without a user id; skipped");
            continue;
        }
        // Matches only when the reply's number has the same form as the dictionary's keys;
        // otherwise the phone book name stays empty.
        if (auto name = addressBookDic.find(row->toTelephone); name != addressBookDic.end())
            row->addressBookName = name->second;
        // The result is ignored on purpose of the flow below: a contact already stored keeps its
        // row and its read mark, yet its friend row is still handled. This is how contacts stored
        // from the whole list stay read when an upload's reply names them again.
        row->insert();
        if (!fromUpload || ZPInteger(ZPValueIn(item, "status")) != 1) continue;
        // Friends already: the contact list has them too.
        auto friendRow = std::make_shared<QV_ZPUserObject>();
        friendRow->userId = row->toUserId;
        const auto remark = ZPText(ZPEntry(item, "toRemarkName"));
        if (remark) friendRow->remarkName = *remark;
        // An empty remark is still copied to remarkName, but the nickname then falls back to the
        // registered user name.
        friendRow->userNickname = remark && !remark->empty() ? *remark : row->toUserName;
        friendRow->timeCreate = row->registerTime;
        friendRow->status = zpfriend::kFriend;
        friendRow->roomFlag = 0;
        if (!friendRow->insertFriend()) ZPLOG_WARN("address book: a registered friend could not be stored");
    }
}

// ---- rows ---------------------------------------------------------------------------------

std::shared_ptr<ZPAddressBook> ZPAddressBook::fromRegisteredContact(const nlohmann::json& item, bool read) {
    if (!item.is_object()) return nullptr;
    auto row = std::make_shared<ZPAddressBook>();
    // A missing id leaves the field empty instead of failing here; storeReplyRows() and insert()
    // both turn such a row away.
    row->toUserId = ZPIdText(ZPEntry(item, "toUserId")).value_or(std::string());
    row->toUserName = textOf(item, "toUserName");
    row->toTelephone = textOf(item, "toTelephone");
    row->telephone = textOf(item, "telephone");
    row->registerEd = ZPScalar(ZPEntry(item, "registerEd"));
    // Whole seconds.
    if (const auto* seconds = ZPEntry(item, "registerTime"); seconds && (seconds->is_number() || seconds->is_string()))
        row->registerTime = static_cast<double>(ZPInteger(*seconds));
    row->isRead = read;
    return row;
}

nlohmann::json ZPAddressBook::registeredContactIn(const std::optional<std::string>& content) {
    // The nesting is checked before parsing, so text nested too deeply never reaches the parser.
    if (!content || !ZPTextWithinNesting(*content, kMaxContentNesting)) return nullptr;
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so ends as null below.
    auto contact = nlohmann::json::parse(*content, nullptr, false);
    return contact.is_object() ? contact : nlohmann::json();
}

bool ZPAddressBook::checkTableCreatedInDb(platform::Database& db) {
    // The user id is text; a table made when it was declared INTEGER keeps
    // that column, where ids of digits read back the same.
    return db.executeUpdate("CREATE TABLE IF NOT EXISTS " + addressBookTable() +
                            " ('toUserId' VARCHAR PRIMARY KEY NOT NULL UNIQUE, 'toUserName' VARCHAR, "
                            "'addressBookName' VARCHAR, 'registerEd' INTEGER, 'registerTime' DATETIME, "
                            "'toTelephone' VARCHAR, 'telephone' VARCHAR, 'isRead' INTEGER)");
}

bool ZPAddressBook::insert() {
    if (toUserId.empty()) return false;
    auto db = addressBookDb();
    if (!db) return false;
    // A user id stored already keeps its row: refused, without an error.
    const bool ok = db->executeUpdate(
        "INSERT OR IGNORE INTO " + addressBookTable() +
            " (toUserId, toUserName, addressBookName, registerEd, registerTime, toTelephone, telephone, isRead) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {toUserId, toUserName, addressBookName, ZPSqlValue(registerEd),
         registerTime ? platform::SqlValue(*registerTime) : platform::SqlValue(), toTelephone, telephone,
         isRead ? 1 : 0});
    // An ignored insert counts as a successful statement, so only the change count tells a new row
    // from one that was already there.
    return ok && db->changes() > 0;
}

void ZPAddressBook::addressBookFromDataset(ZPAddressBook& row, const platform::ResultSet& rs) {
    row.toUserId = rs.stringForColumn("toUserId");
    row.toUserName = rs.stringForColumn("toUserName");
    row.addressBookName = rs.stringForColumn("addressBookName");
    row.toTelephone = rs.stringForColumn("toTelephone");
    row.telephone = rs.stringForColumn("telephone");
    row.registerEd = ZPJsonFromSql(rs.valueForColumn("registerEd"));
    // NULL is kept apart from 0, and the reset keeps a reused row from holding on to an earlier
    // time.
    if (rs.columnIsNull("registerTime"))
        row.registerTime.reset();
    else
        row.registerTime = rs.doubleForColumn("registerTime");
    row.isRead = rs.intForColumn("isRead") != 0;
}

namespace {

// The condition is appended to the statement as it stands, so it must begin with a space. An
// unavailable database gives an empty list, just like a table without matches, and the query asks
// for no particular order.
ZPAddressBook::AddressBookList fetchRows(const std::string& where) {
    ZPAddressBook::AddressBookList rows;
    auto db = addressBookDb();
    if (!db) return rows;
    auto rs = db->executeQuery("SELECT * FROM " + addressBookTable() + where);
    while (rs.next()) {
        auto row = std::make_shared<ZPAddressBook>();
        ZPAddressBook::addressBookFromDataset(*row, rs);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

ZPAddressBook::AddressBookList ZPAddressBook::fetchAllAddressBook() { return fetchRows(""); }

ZPAddressBook::AddressBookList ZPAddressBook::doFetchUnread() { return fetchRows(" WHERE isRead = 0"); }

// The result tells whether the statement ran, not whether any row was unread.
bool ZPAddressBook::updateUnread() {
    auto db = addressBookDb();
    if (!db) return false;
    return db->executeUpdate("UPDATE " + addressBookTable() + " SET isRead = 1 WHERE isRead = 0");
}
