// The server's copy of a stored file, which a favourite sent into a chat
// gets ("upload/copyFile").

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uploads a file through the client's own upload call, asks the server to copy it and fetches the
// result over HTTP, so a test judges the bytes served and not just the answer. SetUp signs Alice
// in first, because the upload names her user id and the copy requests carry a login token.
// Refusals are checked by sending addresses that name no stored file, and then a good address
// without the token.
class DevServerCopyFileTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        alice = signedInAccount("13700000061", "Alice");
    }

    // A file uploaded as the client uploads one; its address.
    std::string uploaded(const std::string& name, const std::string& bytes) {
        auto caller = makeCaller();
        auto c = server().addTask("upload/UploadServlet", std::nullopt, caller);
        c->setPostValue(std::to_string(alice.userId), "userId");
        c->setData(bytes, name, "");
        c->go();
        auto r = waitFor(caller);
        EXPECT_EQ(r.kind, "success");
        // The answer sorts files into lists by kind, so the first address is taken from the first
        // list that holds one; with no entry at all the result is an empty string.
        for (const char* list : {"images", "audios", "videos", "others"})
            if (r.dict.contains(list) && !r.dict[list].empty()) return r.dict[list][0].value("oUrl", std::string());
        return {};
    }

    std::string served(const std::string& url) {
        // The base URL ends in a slash. Cutting one character less than its length keeps that
        // slash as the start of the path, giving "/files/...".
        const std::string path = url.substr(dev->baseUrl().size() - 1);
        auto got = rawClient().Get(path.c_str());
        // A failed fetch becomes a text that equals no expected content, so the comparison in the
        // test fails and shows why.
        return got && got->status == 200 ? got->body : std::string("<not served>");
    }

    Account alice;
};

TEST_F(DevServerCopyFileTest, AStoredFileIsCopiedToANewAddressAndTheOriginalStays) {
    const std::string original = uploaded("report 1.pdf", "pdf bytes");
    ASSERT_FALSE(original.empty());
    // The address is sent once in full and once relative to the server ("files/..."); both forms
    // must lead to the same stored file.
    for (const std::string& paths : {original, original.substr(dev->baseUrl().size())}) {
        SCOPED_TRACE(paths);
        auto r = send("upload/copyFile", {{"access_token", tokenField()}, {"validTime", "-1"}, {"paths", paths}});
        ASSERT_EQ(r.kind, "success");
        const std::string copy = r.dict.value("url", std::string());
        EXPECT_EQ(copy.rfind(dev->baseUrl() + "files/", 0), 0u) << copy;
        EXPECT_NE(copy, original);
        // The copy keeps the file's name, with its space percent-encoded: "report 1.pdf" ends up
        // as "report%201.pdf".
        EXPECT_NE(copy.find("report%201.pdf"), std::string::npos) << copy;
        EXPECT_EQ(served(copy), "pdf bytes");
    }
    EXPECT_EQ(served(original), "pdf bytes");
}

TEST_F(DevServerCopyFileTest, OnlyAFileOfThisServerWithASignedInUserIsCopied) {
    const std::string original = uploaded("a.jpg", std::string("\xFF\xD8\xFF", 3) + "x");
    // In turn: another host, an unknown folder, a climb out of files/ with plain dots, the same
    // climb with the dots percent-encoded, and a path outside files/. They share one code, so the
    // answer does not tell which rule stopped them.
    const std::vector<std::pair<std::string, int64_t>> refused = {
        {"http://elsewhere.example/files/abc/a.jpg", 1040201},
        {"files/none/a.jpg", 1040201},
        {"files/../devserver.sqlite", 1040201},
        {"files/%2E%2E/devserver.sqlite", 1040201},
        {"avatar/o/1/1.jpg", 1040201},
    };
    for (const auto& [paths, code] : refused) {
        SCOPED_TRACE(paths);
        auto r = send("upload/copyFile", {{"access_token", tokenField()}, {"paths", paths}});
        EXPECT_EQ(resultCode(r.dict), code);
    }
    // The address is that of a file just uploaded, so the missing token is what the refusal comes
    // from.
    auto noToken = send("upload/copyFile", {{"paths", original}});
    EXPECT_NE(resultCode(noToken.dict), 1);
    EXPECT_NE(noToken.kind, "success");
}

} // namespace
