// The phone address book end to end through the local server stack: the
// numbers of the signed-in user's phone book go up at sign-in and when the
// phone book changes, and those of users of the stack come back as unseen
// registered contacts.

#include "TestRun.h"
#include "LocalStack.h"
#include "StackClient.h"

#include "../model/StoreTestSupport.h"
#include "ApiTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "PhoneContacts.h"
#include "UserDefaults.h"
#include "ZPAddressBook.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>

#include <set>

ZPCHAT_TEST_TIME_LIMIT("AddressBookEndToEndTest", 120);

namespace {

// The stack's options and the client's build settings both take this one key, so that the two
// sides agree.
constexpr const char* kAddressBookApiKey = "address-book-key";

class AddressBookEndToEndTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        resetStoreObjects();
        ZPMultipleLogin::resetForTesting();
        shell.install();
        platform::UserDefaults::standard().set("kLocalLanguage", "en");
        LocalStack::Options options;
        options.apiKey = kAddressBookApiKey;
        // The stack has to exist before the settings below are filled in, because the path of its
        // CA file comes from it.
        stack = std::make_unique<LocalStack>(options);
        auto& settings = BuildSettings::shared();
        settings.set("apiKey", kAddressBookApiKey);
        settings.set("xmppCaFile", stack->caFile());
        settings.set("reachabilityProbeHost", "127.0.0.1");
        alice = std::make_unique<StackClient>(clock);
    }
    void TearDown() override {
        // The session and the HTTP client are reset while the stack is still there, and the stack
        // goes only after them. The base class comes last, mirroring SetUp.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        resetStoreObjects();
        ApiTest::TearDown();
    }

    // Each line of the book is a number, a tab and a name. A failed ASSERT here leaves only this
    // helper, and the test itself goes on.
    static void writeBook(const std::string& text) {
        ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
        ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(), text));
    }
    // Each contact becomes "user name/address book name". The set makes the order of the rows
    // irrelevant, but it also folds equal rows into one.
    static std::set<std::string> unseen() {
        std::set<std::string> names;
        for (const auto& row : ZPAddressBook::sharedInstance()->doFetchUnread())
            names.insert(row->toUserName + "/" + row->addressBookName);
        return names;
    }
    // The numbers the stack keeps for a user.
    std::set<std::string> storedNumbers(const std::string& userId) const {
        std::set<std::string> numbers;
        auto opened =
            platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        // A database that does not open gives an empty set, which the callers see as a mismatch
        // with the numbers they expect.
        if (!opened) return numbers;
        auto rs = opened.database->executeQuery("SELECT toTelephone FROM address_books WHERE userId = ?", userId);
        while (rs.next()) numbers.insert(rs.stringForColumn(0));
        return numbers;
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> alice;
};

TEST_F(AddressBookEndToEndTest, NumbersOfStackUsersInThePhoneBookComeBackAsUnseenContacts) {
    ASSERT_TRUE(alice->fetchConfig(stack->configUrl()).ok());
    ASSERT_TRUE(alice->signUp("13900000082", "bob-pw", "Bob").ok());
    ASSERT_TRUE(alice->signUp("13900000083", "carol-pw", "Carol").ok());
    const auto up = alice->signUp("13900000081", "alice-pw", "Alice");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    // The id arrives as a number, while storedNumbers takes it as text.
    const std::string aliceId = std::to_string(up.dict.value("userId", int64_t{0}));

    // The book is written before the sign-in, since signing in is what uploads it. Bob's number
    // has spaces and no country code, and the Stranger's belongs to nobody who signed up.
    writeBook("139 0000 0082\tBob\n13800000000\tStranger\n");
    ASSERT_TRUE(alice->signIn("13900000081", "alice-pw").ok());
    // The names end in a space because the stored address book name does.
    ASSERT_TRUE(alice->runUntil([] { return unseen() == std::set<std::string>{"Bob/Bob "}; }))
        << "unseen: " << unseen().size();
    // "139 0000 0082" is kept as 8613900000082: the spaces go and 86 is put in front. The
    // Stranger's number is stored too, although no contact comes back for it.
    EXPECT_EQ(storedNumbers(aliceId), (std::set<std::string>{"8613900000082", "8613800000000"}));

    // Carol joins the phone book: she is uploaded and comes back too.
    writeBook("139 0000 0082\tBob\n13800000000\tStranger\n+86 139 0000 0083\tCarol\n");
    // Nothing has marked Bob as seen, so he still counts and Carol makes two. Her number already
    // has +86 and must not get a second 86, as the stored 8613900000083 shows.
    ASSERT_TRUE(alice->runUntil([] { return unseen().size() == 2; })) << "unseen: " << unseen().size();
    EXPECT_TRUE(unseen().count("Carol/Carol "));
    EXPECT_EQ(storedNumbers(aliceId), (std::set<std::string>{"8613900000082", "8613800000000", "8613900000083"}));
}

} // namespace
