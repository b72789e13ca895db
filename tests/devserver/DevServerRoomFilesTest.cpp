// A group's shared files on the stack: members add and list them a page at
// a time; a file is deleted by whoever added it, the owner or an
// administrator, and by no other member; strangers get nothing. A file is
// shared only with a web address and a plain name.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sends the room file requests from five accounts that stand differently to one room, and checks
// who may add, list and delete. SetUp makes the room as its owner, names three members and raises
// one of them to administrator; the stranger stays outside. The helpers switch the session to the
// given account and leave it there, so a request sent directly afterwards goes out as that account
// until actAs is called again. The tests judge refusals by result code and stored files by listing
// their names.
class DevServerRoomFilesTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        stranger = signedInAccount("13700000334", "Stranger");
        admin = signedInAccount("13700000333", "Ada");
        amy = signedInAccount("13700000332", "Amy");
        bob = signedInAccount("13700000331", "Bob");
        // The owner signs in last because the requests below carry the token of the latest
        // sign-in, and whoever sends room/add owns the room.
        owner = signedInAccount("13700000330", "Olga");
        auto created = send("room/add", {{"jid", "5b2a9c0d1e3b4a5c6d7e8f9011223399"},
                                         {"name", "Files"},
                                         {"desc", ""},
                                         {"isLook", 1},
                                         {"isNeedVerify", 0},
                                         {"showMember", 1},
                                         {"category", 0},
                                         {"text", nlohmann::json::array({bob.userId, amy.userId, admin.userId}).dump()},
                                         {"access_token", tokenField()}});
        // A fatal failure here ends SetUp and GoogleTest then skips the test body, so no test runs
        // with an empty roomId.
        ASSERT_EQ(created.kind, "success") << created.dict.dump();
        roomId = created.dict.value("id", std::string());
        ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", admin.userId}, {"type", 2},
                                          {"access_token", tokenField()}})
                      .kind,
                  "success");
    }
    RecordingCaller::Event add(const Account& who, const std::string& name) {
        return add(who, "https://f.example/" + name, name);
    }
    RecordingCaller::Event add(const Account& who, const std::string& url, const std::string& name) {
        actAs(who);
        return send("room/add/share", {{"roomId", roomId}, {"userId", who.userId}, {"url", url},
                                       {"name", name}, {"size", 2048}, {"type", 1}, {"access_token", tokenField()}});
    }
    RecordingCaller::Event remove(const Account& who, const std::string& shareId) {
        actAs(who);
        return send("room/share/delete",
                    {{"roomId", roomId}, {"shareId", shareId}, {"userId", who.userId}, {"access_token", tokenField()}});
    }
    // Pages count from 0. The reply's kind is not looked at, so a test that wants the code of a
    // refused listing sends the request itself.
    std::vector<std::string> names(const Account& who, int pageIndex, int pageSize = 12) {
        actAs(who);
        const auto r = send("room/share/find?pageSize=" + std::to_string(pageSize) +
                                "&pageIndex=" + std::to_string(pageIndex),
                            {{"roomId", roomId}, {"access_token", tokenField()}});
        std::vector<std::string> out;
        for (const auto& item : r.array) out.push_back(item.value("name", ""));
        return out;
    }
    Account owner, bob, amy, admin, stranger;
    std::string roomId;
};

TEST_F(DevServerRoomFilesTest, MembersAddFilesAndListThemTwelveAPage) {
    const auto added = add(bob, "first.jpg");
    ASSERT_EQ(added.kind, "success") << added.dict.dump();
    EXPECT_EQ(added.dict.value("name", ""), "first.jpg");
    EXPECT_EQ(added.dict.value("nickname", ""), "Bob");
    EXPECT_EQ(added.dict.value("userId", int64_t(0)), bob.userId);
    EXPECT_EQ(added.dict.value("size", int64_t(0)), 2048);
    EXPECT_EQ(added.dict.value("type", int64_t(0)), 1);
    EXPECT_FALSE(added.dict.value("shareId", std::string()).empty());
    // Thirteen more files make fourteen, even numbers from the owner and odd ones from Amy. At
    // twelve a page, page 0 runs from first.jpg to f12, page 1 holds f13 and f14, and page 2 is
    // empty: oldest first, whoever added them.
    for (int i = 2; i <= 14; ++i) ASSERT_EQ(add(i % 2 ? amy : owner, "f" + std::to_string(i)).kind, "success");
    EXPECT_EQ(names(amy, 0).size(), 12u);
    EXPECT_EQ(names(amy, 0).front(), "first.jpg");
    EXPECT_EQ(names(amy, 1), (std::vector<std::string>{"f13", "f14"}));
    EXPECT_TRUE(names(amy, 2).empty());
    // With five a page, page 1 covers the sixth to the tenth file, so the page size sent is the
    // one applied.
    EXPECT_EQ(names(amy, 1, 5).size(), 5u);
    // Someone outside the room neither adds nor reads.
    EXPECT_EQ(resultCode(add(stranger, "mine.jpg").dict), 1040301);
    actAs(stranger);
    EXPECT_EQ(resultCode(send("room/share/find?pageSize=12&pageIndex=0", {{"roomId", roomId}, {"access_token", tokenField()}})
                             .dict),
              1040301);
}

TEST_F(DevServerRoomFilesTest, AFileIsDeletedByItsUploaderTheOwnerOrAnAdministratorOnly) {
    // Bob adds one file for each deletion that is to succeed, so the owner and the administrator
    // both delete a file they did not add.
    const std::string a = add(bob, "a").dict.value("shareId", ""), b = add(bob, "b").dict.value("shareId", ""),
                      c = add(bob, "c").dict.value("shareId", "");
    struct Case {
        const char* who;
        const Account* account;
        std::string shareId;
        int64_t code;
    };
    // The rows run in order on the same files: a survives two refusals, Bob then deletes it, and
    // the last row finds it gone, which gives 1040201 and not the 1040301 of a missing right.
    const Case cases[] = {
        {"another member", &amy, a, 1040301},
        {"a stranger", &stranger, a, 1040301},
        {"the uploader", &bob, a, 1},
        {"the owner", &owner, b, 1},
        {"an administrator", &admin, c, 1},
        {"gone already", &bob, a, 1040201},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.who);
        EXPECT_EQ(codeOf(remove(*k.account, k.shareId)), k.code);
    }
    EXPECT_TRUE(names(amy, 0).empty());
}

TEST_F(DevServerRoomFilesTest, AFileIsSharedOnlyWithAWebAddressAndAPlainName) {
    struct Case {
        const char* what;
        std::string url, name;
        const char* field; // the field the refusal names; nullptr when taken
    };
    // Each refused row spoils one field and keeps the other acceptable, so the field named in the
    // refusal is the one under test. The two accepted rows mark what must stay allowed: a port and
    // percent escapes in the address, a space, brackets and non-ASCII letters in the name, a
    // scheme in capitals and a leading dot.
    const Case cases[] = {
        {"a local file", "file:///etc/passwd", "passwd", "url"},
        {"a local file in capitals", "FILE:///etc/passwd", "passwd", "url"},
        {"a bare path", "/etc/passwd", "passwd", "url"},
        {"a script", "javascript:alert(1)", "a.txt", "url"},
        {"another scheme", "ftp://f.example/a.txt", "a.txt", "url"},
        {"no host", "https:///a.txt", "a.txt", "url"},
        {"a line break", "https://f.example/a\r\nb.txt", "a.txt", "url"},
        {"a folder up", "https://f.example/a.txt", "../../etc/passwd", "name"},
        {"dots alone", "https://f.example/a.txt", "..", "name"},
        {"a folder", "https://f.example/a.txt", "docs/a.txt", "name"},
        {"a backslash", "https://f.example/a.txt", "..\\a.txt", "name"},
        {"a control character", "https://f.example/a.txt", "a\x01.txt", "name"},
        {"a web address", "http://127.0.0.1:8092/files/ab/%E6%8A%A5.pdf", "报告 (1).pdf", nullptr},
        {"capitals in the scheme", "HTTPS://f.example/b.txt", ".profile", nullptr},
    };
    // Counted from the table, so a new accepted row needs no other change while the total fits the
    // twelve that names() asks for.
    size_t taken = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = add(bob, c.url, c.name);
        if (!c.field) {
            EXPECT_EQ(r.kind, "success") << r.dict.dump();
            ++taken;
            continue;
        }
        EXPECT_EQ(codeOf(r), 1010101);
        // The refusal says what to mend; the client shows a person's text
        // for it, not the field's name.
        const std::string message = r.dict.value("resultMsg", std::string());
        EXPECT_NE(message.find(std::string("\"") + c.field + "\""), std::string::npos) << message;
        EXPECT_EQ(std::find(shell.toasts.begin(), shell.toasts.end(), message), shell.toasts.end()) << message;
        EXPECT_NE(std::find(shell.toasts.begin(), shell.toasts.end(), localized("ZPServer_BadField")),
                  shell.toasts.end());
    }
    // Bob added the files and Amy lists them; a refused row that was stored all the same would
    // push the size above taken.
    const auto stored = names(amy, 0);
    EXPECT_EQ(stored.size(), taken);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "passwd"), 0);
}

} // namespace
