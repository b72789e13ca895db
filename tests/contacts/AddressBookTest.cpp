// The phone address book: the phone book in the stand-in's file, the passes
// that upload its numbers to the loopback API server at sign-in and on
// every change of the file, the rows the replies leave in the user's table,
// and the registered contacts a chat message announces, counted on the
// contacts tab's badge.

#include "TestRun.h"
#include "ContactsTestSupport.h"

#include "AddressBookFriendModel.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "PhoneContacts.h"
#include "PropertyList.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "ZPServer+Upload.h"
#include "ZPTabButton.h"
#include "UserDefaults.h"
#include "XmppStanza.h"
#include "ZPAddressBook.h"
#include "ZPContactsNotifications.h"
#include "ZPSessionNotifications.h"

#include <sys/stat.h>

#include <atomic>
#include <set>

using nlohmann::json;
using Contacts = platform::PhoneContacts;

namespace {

// A registered stack user of a number, as the server describes one.
json registered(const std::string& userId, const std::string& number, const std::string& name) {
    return {{"toUserId", std::stoll(userId)}, {"toUserName", name}, {"toTelephone", number},
            {"telephone", number.substr(2)}, {"registerEd", 1}, {"registerTime", 1700000000}};
}

} // namespace

class AddressBookTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        http.on("POST", "/addressBook/upload", [this](const RecordedRequest& request, TestReply& reply) {
            if (failUploads) {
                reply = TestReply::json(R"({"resultCode":0,"resultMsg":"busy"})");
                return;
            }
            // The registered users among what came, and Zoe as a friend.
            json data = json::array();
            const auto sent = json::parse(request.formValue("uploadJsonStr"), nullptr, false);
            for (const auto& e : sent.is_array() ? sent : json::array()) {
                const std::string number = e.value("toTelephone", "");
                if (number == kZoeNumber) {
                    json item = registered(kZoe, number, "Zoe");
                    item["status"] = 1;
                    item["toRemarkName"] = e.value("toRemarkName", "");
                    data.push_back(item);
                } else if (number == kCidNumber) {
                    data.push_back(registered(kCid, number, "Cid"));
                }
            }
            reply = TestReply::json(json{{"resultCode", 1}, {"data", data}}.dump());
        });
        http.reply("POST", "/addressBook/getAll",
                   TestReply::json(json{{"resultCode", 1}, {"data", {registered(kBob, kBobNumber, "Bob")}}}.dump()));
    }

    static constexpr const char* kBob = "200010";
    static constexpr const char* kZoe = "200011";
    static constexpr const char* kCid = "200012";
    static constexpr const char* kBobNumber = "8613900000001";
    static constexpr const char* kZoeNumber = "8613900000002";
    static constexpr const char* kCidNumber = "8613900000003";

    static void writeBook(const std::string& text) {
        ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
        ASSERT_TRUE(platform::FileSystem::writeAtomically(Contacts::filePath(), text));
    }
    static std::shared_ptr<ZPAddressBook> book() { return ZPAddressBook::sharedInstance(); }
    // The numbers each upload carried, in order.
    std::vector<std::set<std::string>> uploads() const {
        std::vector<std::set<std::string>> out;
        for (const auto& r : http.requestsTo("/addressBook/upload")) {
            std::set<std::string> numbers;
            for (const auto& e : json::parse(r.formValue("uploadJsonStr"))) numbers.insert(e.at("toTelephone"));
            out.push_back(numbers);
        }
        return out;
    }
    size_t getAlls() const { return http.requestsTo("/addressBook/getAll").size(); }
    static std::string numbersFile() { return platform::AppPaths::documents() + "/phoneNum_" + kMe + ".plist"; }
    static std::set<std::string> keptNumbers() {
        std::set<std::string> numbers;
        if (auto list = platform::PropertyList::readFile(numbersFile()))
            for (const auto& n : *list) numbers.insert(n.get<std::string>());
        return numbers;
    }
    // The passes asked for have run, and every request they sent has its
    // reply handled.
    void settleRequests() {
        settle(0.2);
        ASSERT_TRUE(runUntil([] { return ZPServer::sharedServer().arrayConnections.empty(); }));
        settle(0.2);
    }

    std::atomic<bool> failUploads{false};
};

TEST_F(AddressBookTest, NumbersAreNormalisedAndNamesFollowTheInterfaceLanguage) {
    struct Case {
        const char* number;
        const char* area;
        const char* key;
    };
    for (const Case& c : std::vector<Case>{{"(0755)-8888-1234", "86", "86075588881234"},
                                           {"+86 139 0000 0001", "86", "8613900000001"},
                                           {"139-0000-0001", "86", "8613900000001"},
                                           {"12", "86", ""},
                                           {"7", "86", ""},
                                           {"123", "86", "86123"},
                                           {"86", "86", ""},
                                           {"9123 4567", "852", "85291234567"}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ZPAddressBook::normalizedNumber(c.number, c.area), c.key);
    }
    EXPECT_EQ(ZPAddressBook::phoneNumberFormat("+86 (139) a-1"), "861391");
    // The user's area code, "86" without one.
    server().myself->profile().areaCode = nullptr;
    EXPECT_EQ(ZPAddressBook::myAreaCode(), "86");
    server().myself->profile().areaCode = 852;
    EXPECT_EQ(ZPAddressBook::myAreaCode(), "852");
    server().myself->profile().areaCode = "86";

    writeBook("13900000001\tAlpha\tBeta\n13900000002\tAlpha\n13900000003\n12\tTiny\n");
    auto& defaults = platform::UserDefaults::standard();
    const std::vector<std::pair<std::string, ZPAddressBook::PhoneDictionary>> cases = {
        {"en", {{"8613900000001", "Alpha Beta"}, {"8613900000002", "Alpha "}, {"8613900000003", " "}}},
        {"zh", {{"8613900000001", "BetaAlpha"}, {"8613900000002", "Alpha"}, {"8613900000003", ""}}},
    };
    for (const auto& [language, expected] : cases) {
        SCOPED_TRACE(language);
        defaults.set("kLocalLanguage", language);
        EXPECT_EQ(book()->getMyAddressBook(), expected);
    }
    // The later of two contacts with one number names it.
    defaults.set("kLocalLanguage", "en");
    writeBook("+86 139 0000 0001\tFirst\n139 0000 0001\tSecond\n");
    EXPECT_EQ(book()->getMyAddressBook(), (ZPAddressBook::PhoneDictionary{{"8613900000001", "Second "}}));
    Contacts::setAuthorizationStatus(Contacts::AuthorizationStatus::Denied);
    EXPECT_FALSE(book()->getMyAddressBook());
}

TEST_F(AddressBookTest, RecordsReadWhatTheServerSendsAndDropWhatIsNoContact) {
    // A friend as the publisher search lists it shows its remark, else its
    // nickname.
    const auto remarked = AddressBookFriendModel::fromFriendListItem(
        json{{"remarkName", "Boss"}, {"toNickname", "Ann"}, {"toUserId", 200001}});
    EXPECT_EQ(remarked.userNickname, "Boss");
    EXPECT_EQ(remarked.toUserId, "200001");
    const auto plain = AddressBookFriendModel::fromFriendListItem(json{{"remarkName", ""}, {"toNickname", "Ann"}});
    EXPECT_EQ(plain.userNickname, "Ann");

    // A registered contact as the server describes one; the time in whole
    // seconds, anything but a dictionary none.
    const auto contact = ZPAddressBook::fromRegisteredContact(
        json{{"toUserId", "200001"}, {"toUserName", "Ann"}, {"registerTime", 1700000000.9}, {"registerEd", "1"}}, true);
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->toUserId, "200001");
    EXPECT_EQ(contact->registerTime, 1700000000.0);
    EXPECT_EQ(contact->registerEd, "1");
    EXPECT_TRUE(contact->isRead);
    EXPECT_FALSE(ZPAddressBook::fromRegisteredContact(json::array(), false));
    EXPECT_TRUE(ZPAddressBook::registeredContactIn(std::string("[1]")).is_null());
    EXPECT_TRUE(ZPAddressBook::registeredContactIn(std::string(100, '[')).is_null());
}

TEST_F(AddressBookTest, ATableMadeWithAnIntegerKeyKeepsItAndStillTakesRows) {
    ASSERT_TRUE(db()->executeUpdate(
        "CREATE TABLE addressBook ('toUserId' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, 'toUserName' VARCHAR, "
        "'addressBookName' VARCHAR, 'registerEd' INTEGER, 'registerTime' DATETIME, 'toTelephone' VARCHAR, "
        "'telephone' VARCHAR, 'isRead' INTEGER)"));
    auto row = ZPAddressBook::fromRegisteredContact(registered(kBob, kBobNumber, "Bob"), false);
    ASSERT_TRUE(row->insert());
    EXPECT_FALSE(row->insert()) << "one row a user";
    row->toUserName = "Other";
    EXPECT_FALSE(row->insert());
    const auto rows = book()->fetchAllAddressBook();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->toUserId, kBob);
    EXPECT_EQ(rows[0]->toUserName, "Bob");
    EXPECT_EQ(rows[0]->registerTime, 1700000000.0);
    EXPECT_EQ(count("SELECT count(*) FROM pragma_table_info('addressBook') WHERE name='toUserId' AND type='INTEGER'"), 1);
    // A new table keys by text.
    ASSERT_TRUE(db()->executeUpdate("DROP TABLE addressBook"));
    ASSERT_TRUE(row->insert());
    EXPECT_EQ(count("SELECT count(*) FROM pragma_table_info('addressBook') WHERE name='toUserId' AND type='VARCHAR'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM addressBook WHERE typeof(toUserId)='text'"), 1);
}

TEST_F(AddressBookTest, SignInUploadsNewNumbersOnceAndStoresWhatTheServerAnswers) {
    writeBook("(0755)-8888-1234\tAnn\tLee\n+86 139 0000 0001\tBob\n12\tTwo digits\n5\tOne digit\n"
              "139-0000-0002\tZoe\tZ\n");
    NotificationRecorder refreshed(zpcontacts::kRefreshAddressBookNotification);
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return uploads().size() == 1 && refreshed.count == 1; }));
    settleRequests();
    EXPECT_EQ(getAlls(), 1u);
    const auto upload = http.requestsTo("/addressBook/upload").front();
    EXPECT_EQ(upload.formValue("access_token"), kToken);
    EXPECT_EQ(json::parse(upload.formValue("uploadJsonStr")),
              json::parse(R"([{"toTelephone":"86075588881234","toRemarkName":"Ann Lee"},
                              {"toTelephone":"8613900000001","toRemarkName":"Bob "},
                              {"toTelephone":"8613900000002","toRemarkName":"Zoe Z"}])"));
    EXPECT_EQ(keptNumbers(), (std::set<std::string>{"86075588881234", kBobNumber, kZoeNumber}));
    struct stat st {};
    ASSERT_EQ(::stat(numbersFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The whole list comes read, the upload's contacts unread; Zoe, a friend
    // already, is a friend row too.
    const auto rows = book()->fetchAllAddressBook();
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, std::shared_ptr<ZPAddressBook>> byId;
    for (const auto& r : rows) byId[r->toUserId] = r;
    ASSERT_TRUE(byId.count(kBob) && byId.count(kZoe));
    EXPECT_TRUE(byId[kBob]->isRead);
    EXPECT_EQ(byId[kBob]->addressBookName, "Bob ");
    EXPECT_EQ(byId[kBob]->toUserName, "Bob");
    EXPECT_EQ(byId[kBob]->registerTime, 1700000000.0);
    EXPECT_EQ(byId[kBob]->registerEd, 1);
    EXPECT_FALSE(byId[kZoe]->isRead);
    EXPECT_EQ(byId[kZoe]->addressBookName, "Zoe Z");
    EXPECT_EQ(byId[kZoe]->telephone, "13900000002");
    const auto unread = book()->doFetchUnread();
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0]->toUserId, kZoe);
    auto zoe = me()->getFriendWithUserId(kZoe);
    ASSERT_TRUE(zoe);
    EXPECT_EQ(ZPInteger(zoe->status), 2);
    EXPECT_EQ(zoe->remarkName, "Zoe Z");
    EXPECT_FALSE(me()->getFriendWithUserId(kBob)) << "only friends become friend rows";

    // The next sign-in with the same phone book sends nothing.
    book()->uploadAddressBookContacts();
    settleRequests();
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(getAlls(), 1u);

    // A number added to the file is the only one uploaded; an empty answer
    // still refreshes.
    writeBook("(0755)-8888-1234\tAnn\tLee\n+86 139 0000 0001\tBob\n139-0000-0002\tZoe\tZ\n13900000009\tNew\n");
    ASSERT_TRUE(runUntil([&] { return refreshed.count == 2; }));
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(uploads()[1], (std::set<std::string>{"8613900000009"}));
    EXPECT_EQ(getAlls(), 1u);
    EXPECT_EQ(book()->fetchAllAddressBook().size(), 2u);

    // Seen: nothing unread.
    EXPECT_TRUE(book()->updateUnread());
    EXPECT_TRUE(book()->doFetchUnread().empty());
}

TEST_F(AddressBookTest, AFailedUploadIsSentAgainAndANumberBackInTheBookIsNewAgain) {
    writeBook("13900000001\tBob\n13900000003\tCid\n");
    failUploads = true;
    NotificationRecorder refreshed(zpcontacts::kRefreshAddressBookNotification);
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return uploads().size() == 1; }));
    settleRequests();
    EXPECT_TRUE(keptNumbers().empty());
    EXPECT_EQ(refreshed.count, 0);
    EXPECT_TRUE(driver->toastTexts().empty()) << "a failure shows nothing";

    // The next pass sends them again, and asks for the list again.
    failUploads = false;
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return refreshed.count == 1; }));
    settleRequests();
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(uploads()[1], (std::set<std::string>{kBobNumber, kCidNumber}));
    EXPECT_EQ(getAlls(), 2u);
    EXPECT_EQ(keptNumbers(), (std::set<std::string>{kBobNumber, kCidNumber}));

    // Cid leaves the phone book: nothing to send, but he leaves the list...
    writeBook("13900000001\tBob\n");
    ASSERT_TRUE(runUntil([&] { return keptNumbers() == std::set<std::string>{kBobNumber}; }));
    settleRequests();
    EXPECT_EQ(uploads().size(), 2u);
    // ...so when he is back he is uploaded again.
    writeBook("13900000001\tBob\n13900000003\tCid\n");
    ASSERT_TRUE(runUntil([&] { return uploads().size() == 3; }));
    EXPECT_EQ(uploads()[2], (std::set<std::string>{kCidNumber}));
    settleRequests();
    EXPECT_EQ(getAlls(), 2u);

    // The same when the phone book was empty for a while.
    writeBook("");
    ASSERT_TRUE(runUntil([&] { return keptNumbers().empty(); }));
    settleRequests();
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_EQ(getAlls(), 2u) << "an empty phone book asks for nothing";
    writeBook("13900000001\tBob\n");
    ASSERT_TRUE(runUntil([&] { return uploads().size() == 4; }));
    EXPECT_EQ(uploads()[3], (std::set<std::string>{kBobNumber}));
}

TEST_F(AddressBookTest, TheFirstUploadWaitsForTheServersListSoKnownContactsComeSeen) {
    // Cid was uploaded from another device before.
    http.reply("POST", "/addressBook/getAll",
               TestReply::json(json{{"resultCode", 1}, {"data", {registered(kCid, kCidNumber, "Cid")}}}.dump()));
    writeBook("13900000001\tBob\n13900000003\tCid\n");
    NotificationRecorder refreshed(zpcontacts::kRefreshAddressBookNotification);
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return refreshed.count == 1; }));
    std::vector<std::string> order;
    for (const auto& r : http.requests())
        if (r.path.rfind("/addressBook/", 0) == 0) order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/addressBook/getAll", "/addressBook/upload"}));
    const auto rows = book()->fetchAllAddressBook();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->toUserId, kCid);
    EXPECT_TRUE(rows[0]->isRead) << "in both replies, it is the list's";
    EXPECT_TRUE(book()->doFetchUnread().empty());

    // When the list does not come, the upload still goes.
    book()->uploadAddressBookContacts();
    settleRequests();
    http.reply("POST", "/addressBook/getAll", TestReply::json(R"({"resultCode":0})"));
    ASSERT_TRUE(platform::FileSystem::removeItem(numbersFile()));
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return refreshed.count == 2; }));
    EXPECT_EQ(getAlls(), 2u);
    EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(AddressBookTest, PassesAtOnceUploadEachNumberOnce) {
    writeBook("13900000001\tBob\n");
    book()->uploadAddressBookContacts();
    // A pass sends; the ones asked for while it is on its way wait for it.
    book()->upLoadAddressBook();
    book()->upLoadAddressBook();
    book()->upLoadAddressBook();
    settleRequests();
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(getAlls(), 1u);

    writeBook("13900000001\tBob\n13900000003\tCid\n");
    book()->upLoadAddressBook();
    book()->upLoadAddressBook();
    book()->uploadAddressBookContacts();
    settleRequests();
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(uploads()[1], (std::set<std::string>{kCidNumber}));
    EXPECT_EQ(keptNumbers(), (std::set<std::string>{kBobNumber, kCidNumber}));
}

TEST_F(AddressBookTest, WithoutAccessToThePhoneBookNothingIsUploaded) {
    writeBook("13900000001\tBob\n");
    Contacts::setAuthorizationStatus(Contacts::AuthorizationStatus::Denied);
    book()->uploadAddressBookContacts();
    writeBook("13900000001\tBob\n13900000003\tCid\n");
    settle(1);
    settleRequests();
    EXPECT_EQ(http.requestsTo("/addressBook/upload").size() + getAlls(), 0u);
    EXPECT_FALSE(platform::FileSystem::exists(numbersFile()));

    // Asked, and refused.
    Contacts::setAuthorizationStatus(Contacts::AuthorizationStatus::NotDetermined);
    Contacts::setAccessAnswer(false);
    book()->uploadAddressBookContacts();
    settleRequests();
    EXPECT_EQ(Contacts::authorizationStatus(), Contacts::AuthorizationStatus::Denied);
    EXPECT_EQ(http.requestsTo("/addressBook/upload").size() + getAlls(), 0u);

    // Asked, and granted.
    Contacts::setAuthorizationStatus(Contacts::AuthorizationStatus::NotDetermined);
    Contacts::setAccessAnswer(true);
    book()->uploadAddressBookContacts();
    ASSERT_TRUE(runUntil([&] { return uploads().size() == 1; }));
    EXPECT_EQ(uploads()[0], (std::set<std::string>{kBobNumber, kCidNumber}));
}

// A registered contact announced by chat message: stored and counted only
// from the system account, or from that contact itself when its number is
// in the phone book.
class ContactRegisteredTest : public AddressBookTest {
protected:
    static constexpr const char* kSystem = "10000";
    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        AddressBookTest::configureServer(options);
        options.users.push_back({kSystem, std::string(kSystem) + "-secret"});
    }
    void SetUp() override {
        AddressBookTest::SetUp();
        BuildSettings::shared().set("systemAccounts", json::array({kSystem}));
    }
    // A contact-registered message from `from` about `contact`.
    void announce(SessionPeer& from, const std::string& fromId, const std::string& contact, const std::string& number) {
        const json content = registered(contact, number, "N" + contact);
        const json body = {{"type", Msg::kTypeFriendContactRegistered}, {"fromUserId", fromId},
                           {"fromUserName", "N" + fromId},           {"toUserId", kMe},
                           {"content", content.dump()},              {"timeSend", platform::wallNow()},
                           {"messageId", platform::xmppstanza::newId()}};
        from.sendChat(ZPXMPP::myBareJid(), body.dump(), body["messageId"]);
        // The server has passed it on once it answers a ping.
        ASSERT_TRUE(from.sync());
    }
};

TEST_F(ContactRegisteredTest, OnlyTheServerOrTheContactItselfAddsTheRowAndTheTabCountsIt) {
    installTabBar();
    writeBook(std::string("13900000070\tThird\n"));
    ASSERT_TRUE(loginAndWait());
    auto tab = openTab();
    auto peer = connectPeer(kPeer, "phone");
    auto third = connectPeer(kThird, "phone");
    auto system = connectPeer(kSystem, "phone");
    NotificationRecorder announced(zpsession::kContactRegisteredNotification);

    // An ordinary user about somebody else, and the contact about itself
    // under a number that is not in the book: no row.
    announce(*peer, kPeer, kThird, "8613900000070");
    announce(*third, kThird, kThird, "8613911111111");
    // The contact itself, in the phone book: a row, counted on the tab.
    announce(*third, kThird, kThird, "8613900000070");
    ASSERT_TRUE(runUntil([&] { return announced.count == 1; })) << prosody().logText();
    settle();
    auto rows = book()->doFetchUnread();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->toUserId, kThird);
    EXPECT_EQ(rows[0]->toTelephone, "8613900000070");
    EXPECT_TRUE(rows[0]->addressBookName.empty());
    EXPECT_EQ(tabBadge(), "1");

    // The system account about anyone.
    announce(*system, kSystem, "200077", "8613977777777");
    ASSERT_TRUE(runUntil([&] { return announced.count == 2; })) << prosody().logText();
    settle();
    EXPECT_EQ(book()->doFetchUnread().size(), 2u);
    EXPECT_EQ(tabBadge(), "2");
    EXPECT_EQ(announced.count, 2);
}
