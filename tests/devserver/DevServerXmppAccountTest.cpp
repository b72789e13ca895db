// A registered account reaches Prosody: the client's XMPP password (made
// from its password digest and the login reply's salt) logs in. The
// account records are Prosody's own: the keys it computes, its paths, and a
// password change it takes while running.

#include "DevServerProsodySupport.h"
#include "XmppAccounts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

class DevServerXmppAccountTest : public DevServerProsodyTest {};

// The bytes are read as they stand. A file that cannot be opened gives an empty string and no
// error, so a missing record shows up as a failed match in the caller.
std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(DevServerXmppAccountTest, NewAccountLogsInToProsodyWithTheDerivedPassword) {
    auto a = signedInAccount("13700000070", "Xena");
    // The salt is checked first because the derived password is made from it. An empty or cut salt
    // stops the test here instead of showing up as a refused login.
    ASSERT_EQ(a.salt.size(), 32u);
    EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(a.password, a.salt)), true);
    EXPECT_EQ(xmppLogsIn(a.userId, md5(a.password)), false) << "the bare digest is not the XMPP password";
}

TEST_F(DevServerXmppAccountTest, PasswordChangeWhileProsodyRunsTakesTheNewAndRefusesTheOld) {
    std::string error;
    ASSERT_TRUE(devserver::writeProsodyAccount(prosody.dataFolder(), "4242", prosody.domain(), "first-secret", &error))
        << error;
    // This login shows that the old password did work. Its refusal further down is then the effect
    // of the second write, not of an account that was never usable.
    EXPECT_EQ(xmppLogsIn(4242, "first-secret"), true);

    // ExistingOnly succeeds here because the write above already made the record for 4242.
    ASSERT_TRUE(devserver::writeProsodyAccount(prosody.dataFolder(), "4242", prosody.domain(), "second-secret", &error,
                                               devserver::ProsodyAccountWrite::ExistingOnly))
        << error;
    EXPECT_EQ(xmppLogsIn(4242, "first-secret"), false);
    EXPECT_EQ(xmppLogsIn(4242, "second-secret"), true);

    // A password change makes no account.
    EXPECT_FALSE(devserver::writeProsodyAccount(prosody.dataFolder(), "4343", prosody.domain(), "secret", &error,
                                                devserver::ProsodyAccountWrite::ExistingOnly));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // The refused write must also leave nothing behind that would let the new name log in.
    EXPECT_EQ(xmppLogsIn(4343, "secret"), false);
}

// A record prosodyctl register wrote for "p4ss w0rd": its salt, iteration
// count and keys.
TEST(ProsodyAccountRecord, KeysAreTheOnesProsodyComputes) {
    std::string error;
    // Salt and iteration count are fixed here, so the keys can be compared with constants. Each
    // key is 40 hex digits, the 20 bytes of a SHA-1 result.
    const auto record =
        devserver::prosodyAccountRecord("p4ss w0rd", "e55e5c3b-2c55-4eac-bfbd-167458c851db", 10000, &error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->storedKey, "5c41e738158ecae071f55024af18e0a36a1af74d");
    EXPECT_EQ(record->serverKey, "90bc9bb3a855ca490adfcc1ff830d45898934979");
    // The whole text is compared, so the order of the fields, the tabs, the quotes round the salt
    // and keys but not round the count, and the last newline are all part of the format.
    EXPECT_EQ(devserver::prosodyAccountText(*record),
              "return {\n"
              "\t[\"iteration_count\"] = 10000;\n"
              "\t[\"salt\"] = \"e55e5c3b-2c55-4eac-bfbd-167458c851db\";\n"
              "\t[\"server_key\"] = \"90bc9bb3a855ca490adfcc1ff830d45898934979\";\n"
              "\t[\"stored_key\"] = \"5c41e738158ecae071f55024af18e0a36a1af74d\";\n"
              "};\n");

    // Passwords SASLprep refuses, and ones it would change.
    for (const std::string& password : {std::string(), std::string("tab\there"), std::string("line\n"),
                                       std::string("nul\0x", 5), std::string("del\x7f"), std::string("caf\xc3\xa9")}) {
        // The trace tells which password failed, since all of them share one expectation. The NUL
        // case passes its length, 5, because without it the string would end at the NUL and become
        // the ordinary password "nul".
        SCOPED_TRACE(password);
        EXPECT_FALSE(devserver::prosodyAccountRecord(password, "salt", 10000, &error));
    }
}

TEST(ProsodyAccountRecord, PathsEncodeThePreparedNamesAsProsodyDoes) {
    struct Case {
        std::string user, domain;
        // No value means that the names must be refused, not that the path is unknown.
        std::optional<std::string> path;
    };
    // Names are lowercased, then characters other than letters and digits become a percent sign
    // and two lowercase hex digits. In "My.Host-x" the dot is 2e and the dash 2d, which gives
    // "my%2ehost%2dx". The dot of ".dat" belongs to the suffix and stays as it is. Empty names,
    // and names with a space, an at sign, a slash, an apostrophe or a non-ASCII letter, give no
    // path.
    for (const auto& c : {Case{"12345", "localhost", "/d/localhost/accounts/12345.dat"},
                          Case{"Al.ice", "My.Host-x", "/d/my%2ehost%2dx/accounts/al%2eice.dat"},
                          Case{"under_score~", "localhost", "/d/localhost/accounts/under%5fscore%7e.dat"},
                          Case{"", "localhost", std::nullopt}, Case{"a b", "localhost", std::nullopt},
                          Case{"a@b", "localhost", std::nullopt}, Case{"a/b", "localhost", std::nullopt},
                          Case{"a'b", "localhost", std::nullopt}, Case{"caf\xc3\xa9", "localhost", std::nullopt},
                          Case{"alice", "", std::nullopt}, Case{"alice", "a/b", std::nullopt}}) {
        SCOPED_TRACE(c.user + "@" + c.domain);
        std::string error;
        // Comparing the optionals covers both kinds of case: a path where none is expected fails
        // just as a wrong path does.
        EXPECT_EQ(devserver::prosodyAccountPath("/d", c.user, c.domain, &error), c.path) << error;
    }
}

TEST(ProsodyAccountRecord, WrittenRecordHasAFreshSaltAndProsodysModes) {
    zpchat::testing::ScratchFolder data("zpchat-prosody-accounts");
    std::string error;
    ASSERT_TRUE(devserver::writeProsodyAccount(data.path(), "Bob", "localhost", "bob-secret", &error)) << error;
    // The account was written as "Bob", but its file carries the lowercased name.
    const std::string path = data.pathOf("localhost/accounts/bob.dat");
    const std::string first = textOf(path);
    std::smatch salt;
    // The salt must be a random (version 4) UUID: the third group starts with 4 and the fourth
    // with 8, 9, a or b. The capture holds the salt alone, without its quotes.
    const std::regex uuid("\"salt\"\\] = \"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})\"");
    ASSERT_TRUE(std::regex_search(first, salt, uuid)) << first;
    // The salt differs on each run, so the expected record is computed from the one found in the
    // file. Equal text then proves the keys and the iteration count of 10000 as well.
    const auto expected = devserver::prosodyAccountRecord("bob-secret", salt[1].str(), 10000, &error);
    ASSERT_TRUE(expected) << error;
    EXPECT_EQ(first, devserver::prosodyAccountText(*expected));
    EXPECT_EQ(zpchat::testing::fileMode(path), 0640u);
    // The folders need the execute bits that the file lacks, as without them the owner and the
    // group could not reach the record inside.
    EXPECT_EQ(zpchat::testing::fileMode(data.pathOf("localhost")), 0750u);
    EXPECT_EQ(zpchat::testing::fileMode(data.pathOf("localhost/accounts")), 0750u);

    // "bob" names the same record as "Bob" did, so ExistingOnly finds it. The password is also the
    // same, which leaves the salt and the keys made from it as the only things that can differ.
    ASSERT_TRUE(devserver::writeProsodyAccount(data.path(), "bob", "localhost", "bob-secret", &error,
                                               devserver::ProsodyAccountWrite::ExistingOnly))
        << error;
    EXPECT_NE(textOf(path), first) << "a new password record has a new salt";
    // Nothing but the record is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data.pathOf("localhost/accounts")))
        names.push_back(entry.path().filename().string());
    // A single entry also shows that both spellings share one file and that the rewrite left no
    // temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"bob.dat"});
}

TEST(ProsodyAccountRecord, SymbolicLinksAreNeitherFollowedNorReplaced) {
    zpchat::testing::ScratchFolder data("zpchat-prosody-accounts");
    const std::string victim = data.write("victim", "kept\n");
    std::filesystem::create_directories(data.pathOf("localhost/accounts"));
    // The link target gets its own accounts folder, so a write that followed the link would find a
    // place to land and be noticed below.
    std::filesystem::create_directories(data.pathOf("elsewhere/accounts"));
    // One link stands in place of the record itself, the other in place of the domain's folder,
    // because a path can be led astray at either step.
    ASSERT_EQ(::symlink(victim.c_str(), data.pathOf("localhost/accounts/carol.dat").c_str()), 0);
    ASSERT_EQ(::symlink(data.pathOf("elsewhere").c_str(), data.pathOf("linked").c_str()), 0);

    std::string error;
    using devserver::ProsodyAccountWrite;
    // Both modes are tried: one might replace the link with a new file, the other might take the
    // link's target for an existing account.
    for (const auto mode : {ProsodyAccountWrite::CreateOrReplace, ProsodyAccountWrite::ExistingOnly}) {
        EXPECT_FALSE(devserver::writeProsodyAccount(data.path(), "carol", "localhost", "secret", &error, mode));
        EXPECT_FALSE(devserver::writeProsodyAccount(data.path(), "carol", "linked", "secret", &error, mode));
    }
    // The three checks tell the outcomes apart: the target was not written through the link, the
    // link was not replaced, and nothing was made behind the linked folder.
    EXPECT_EQ(textOf(victim), "kept\n");
    EXPECT_TRUE(std::filesystem::is_symlink(data.pathOf("localhost/accounts/carol.dat")));
    EXPECT_TRUE(std::filesystem::is_empty(data.pathOf("elsewhere/accounts")));
}

} // namespace
