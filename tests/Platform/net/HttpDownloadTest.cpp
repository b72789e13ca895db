/*
 * Checks how a reply's body ends up in memory or in a file, and what is left on disk when the
 * transfer fails. Each test prepares a reply, runs the request to its end with fetch, and then
 * compares the response, the progress reports and the files. The file cases look at two names: the
 * target path, which may exist only after success, and the same path with ".part" added, which
 * holds unfinished data. Only a resumable request leaves that part behind after a cut, and a later
 * one continues from its size.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::HttpError;
using platform::HttpHandlers;
using platform::HttpRequest;
using platform::HttpResponse;

using HttpDownload = NetTest;

// Fetches the same 307200 bytes twice, once into memory and once into a file, and expects the same
// progress from both.
TEST_F(HttpDownload, IntoMemoryOrAFileWithProgress) {
    const std::string content = patternBytes(300 * 1024, 5);
    // The route holds the content by reference, so it may be called only while this test's body is
    // running. Both fetches finish within it.
    server.on("GET", "/media/a.bin", [&](const RecordedRequest&, TestReply& reply) {
        reply = TestReply::text(content);
        reply.contentType = "application/octet-stream";
    });
    zpchat::testing::ScratchFolder folder("zpchat-net");
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "memory");
        // The in-memory run gets a path too, only to check at the end that no file appeared there.
        std::string path = folder.pathOf(toFile ? "a.bin" : "unused");
        HttpRequest request = toFile ? HttpRequest::download(server.url("/media/a.bin"), path)
                                     : HttpRequest::get(server.url("/media/a.bin"));
        std::vector<std::pair<int64_t, int64_t>> progress;
        HttpHandlers h;
        h.onDownloadProgress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };

        HttpResponse reply = fetch(request, std::move(h));

        ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
        ASSERT_FALSE(progress.empty());
        // Each report must be larger than the one before, so a repeated count is a failure as
        // well. The loop starts at 1 because the first report has nothing to be compared with.
        for (size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GT(progress[i].first, progress[i - 1].first);
        }
        const auto size = static_cast<int64_t>(content.size());
        EXPECT_EQ(progress.back().first, size);
        EXPECT_EQ(progress.back().second, size);
        if (toFile) {
            // The bytes go to one place only: a file download leaves the body empty and names the
            // file instead.
            EXPECT_TRUE(reply.body.empty());
            EXPECT_EQ(reply.downloadedFile, path);
            // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 300 KB.
            EXPECT_TRUE(readFileBytes(path) == content);
            EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        } else {
            EXPECT_TRUE(reply.body == content);
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

// Covers a reply with an error status, a transfer that breaks off and a target that cannot be
// opened. None may leave the target or its part behind.
TEST_F(HttpDownload, FailedDownloadsLeaveNoFile) {
    // Announces 5000 bytes but sends only the 7 of "partial", so the headers are good and the body
    // ends too early.
    RawReplyServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npartial");
    zpchat::testing::ScratchFolder folder("zpchat-net");
    // Status and error are expected separately because they are independent: a 404 is a full reply
    // without a transport error, while the cut-off transfer has status 200 and an error.
    struct Case {
        const char* what;
        std::string url;
        long status;
        HttpError error;
        std::string body;
    };
    // The text of the 404 reply arrives in the body, not in the target file, so a caller never
    // finds an error page where the download should be.
    const Case cases[] = {
        {"not found", server.url("/missing.bin"), 404, HttpError::None, "not found"},
        {"cut off", truncated.url("/a.bin"), 200, HttpError::ConnectionFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.pathOf("out.bin");
        HttpResponse reply = fetch(HttpRequest::download(c.url, path));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_TRUE(reply.downloadedFile.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
    // A folder that cannot be written to is an error too, not a crash.
    server.reply("GET", "/ok.bin", TestReply::text("data"));
    HttpResponse reply = fetch(HttpRequest::download(server.url("/ok.bin"), "/nonexistent/dir/ok.bin"));
    EXPECT_EQ(reply.error, HttpError::Other);
    // The message has to name the folder, so that the cause can be told from the general error
    // value.
    EXPECT_NE(reply.errorMessage.find("/nonexistent/dir"), std::string::npos) << reply.errorMessage;
}

namespace {

// Serves `content` as a file server does. Given a 206 for a request with
// "Range: bytes=N-", the test server's library cuts the body to the range
// and writes its Content-Range (a 416 past the end) by itself.
void serveWithRanges(HttpTestServer& server, const std::string& path, const std::string& content) {
    // Copies the content into the route, which therefore stays valid whatever happens to the
    // caller's string.
    server.on("GET", path, [content](const RecordedRequest& request, TestReply& reply) {
        reply = TestReply::text(content, request.hasHeader("Range") ? 206 : 200);
        reply.contentType = "application/octet-stream";
    });
}

} // namespace

// Plants a part file by hand, downloads with resuming switched on, and checks the range asked for,
// the finished file and the progress. The last section checks that a cut transfer leaves such a
// part itself.
TEST_F(HttpDownload, AResumableDownloadContinuesItsPartByRange) {
    const std::string content = patternBytes(64 * 1024, 9);
    serveWithRanges(server, "/r.bin", content);
    // Chunked, the library leaves the range alone: a server that ignores it.
    server.reply("GET", "/whole.bin", TestReply::chunked({content}, 0));
    zpchat::testing::ScratchFolder folder("zpchat-net");
    struct Case {
        const char* what;
        const char* path;
        std::string part;    // left by an earlier transfer
        std::string range;   // asked for
        int64_t firstReport; // at least this much at the first report
    };
    // In the first case 40000 of 65536 bytes are on disk, so the server sends the other 25536 and
    // they are appended. In the second the server answers 200 with everything, so the 1000 x bytes
    // must be thrown away; keeping them would spoil the final comparison.
    const Case cases[] = {
        {"206 appends", "/r.bin", content.substr(0, 40000), "bytes=40000-", 40000},
        {"200 replaces", "/whole.bin", std::string(1000, 'x'), "bytes=1000-", 1},
        {"no part", "/r.bin", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure that the last request looked at below belongs to this case.
        server.clearRequests();
        const std::string path = folder.pathOf("r.bin");
        // The cases share one path, so the file finished by the case before has to go. Its part is
        // already gone, as the checks at the end of each round require.
        std::filesystem::remove(path);
        if (!c.part.empty()) {
            std::FILE* f = std::fopen((path + ".part").c_str(), "wb");
            std::fwrite(c.part.data(), 1, c.part.size(), f);
            std::fclose(f);
        }
        HttpRequest request = HttpRequest::download(server.url(c.path), path);
        request.resumePartial = true;
        std::vector<std::pair<int64_t, int64_t>> progress;
        HttpHandlers h;
        h.onDownloadProgress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };
        HttpResponse reply = fetch(request, std::move(h));
        ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
        // Only the first case has both a range and a first report other than 1, so it alone
        // expects 206; the other two expect 200.
        EXPECT_EQ(reply.status, c.range.empty() || c.firstReport == 1 ? 200 : 206) << reply.headers.value("Content-Range");
        // Without a part there is nothing to continue, and the third case expects no range at all.
        EXPECT_EQ(server.lastRequest()->header("Range"), c.range);
        EXPECT_TRUE(readFileBytes(path) == content);
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        ASSERT_FALSE(progress.empty());
        // Progress counts the bytes already on disk, so a resumed transfer starts its reports at
        // 40000 or more and not near 0.
        EXPECT_GE(progress.front().first, c.firstReport);
        EXPECT_EQ(progress.back().first, int64_t(content.size()));
        // A chunked reply carries no length in advance, and the total is then reported as -1.
        if (progress.back().second != -1) { // chunked: unknown
            EXPECT_EQ(progress.back().second, int64_t(content.size()));
        }
    }
    // A cut-off resumable transfer keeps its part for the next one.
    RawReplyServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npartial");
    const std::string path = folder.pathOf("cut.bin");
    HttpRequest request = HttpRequest::download(truncated.url("/cut.bin"), path);
    request.resumePartial = true;
    EXPECT_EQ(fetch(request).error, HttpError::ConnectionFailed);
    // The same cut without resuming left no part in the test above. Here the 7 bytes stay, and the
    // next attempt could ask for the range from byte 7.
    EXPECT_EQ(readFileBytes(path + ".part"), "partial");
    EXPECT_FALSE(std::filesystem::exists(path));
}
