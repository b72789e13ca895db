/*
 * Checks multipart uploads: the parts as the server decodes them, the progress while they are
 * sent, and the failure when a file cannot be read. A file part is given as field name, file name,
 * type, bytes and disk path; its content comes either from the bytes or from the path. The first
 * two tests compare with what the server recorded, while the last one expects that the server saw
 * nothing.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>


using platform::HttpError;
using platform::HttpHandlers;
using platform::HttpRequest;
using platform::HttpResponse;


using HttpMultipart = NetTest;

// Mixes plain fields, parts from memory, a part read from disk and an empty part, and compares
// every one with what arrived.
TEST_F(HttpMultipart, PartsArriveInWireOrderWithExactlyTheTypesSet) {
    zpchat::testing::ScratchFolder folder("zpchat-net");
    // Differs in seed and length from the parts in memory, so content attached to the wrong part
    // would be noticed.
    const std::string onDisk = patternBytes(5000, 3);
    std::string diskPath = folder.write("source.bin", onDisk);
    // The file names' endings would make libcurl guess a type: every part
    // must arrive with the type given, an empty one included.
    std::vector<HttpRequest::FilePart> files = {
        {"file1", "file1.jpg", "", patternBytes(300, 1), ""},
        {"file2", "照片 2.png", "image/png", patternBytes(200, 2), ""},
        {"file10", "file10.mp4", "", "", diskPath},
        {"file3", "notes.txt", "application/octet-stream", "", ""},
    };
    server.reply("POST", "/upload", TestReply::json(R"({"ok":1})"));

    HttpResponse reply = fetch(HttpRequest::postMultipart(
        server.url("/upload"), {{"uid", "42"}, {"note", "备注 & more=1"}}, files));

    ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
    auto recorded = server.lastRequest();
    ASSERT_TRUE(recorded);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // What follows it is the boundary, which is not fixed.
    EXPECT_EQ(recorded->header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    struct Expected {
        std::string name, fileName, contentType, data;
    };
    // Fields come before files, and files keep the order given. Sorting by name would put file10
    // before file2, and sorting by number would put file3 before file10, so either would fail.
    const std::vector<Expected> expected = {
        {"uid", "", "", "42"},
        {"note", "", "", "备注 & more=1"},
        {"file1", "file1.jpg", "", patternBytes(300, 1)},
        {"file2", "照片 2.png", "image/png", patternBytes(200, 2)},
        {"file10", "file10.mp4", "", onDisk},
        {"file3", "notes.txt", "application/octet-stream", ""},
    };
    // Has to be an ASSERT, since the loop uses the same index for both lists.
    ASSERT_EQ(recorded->parts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const RecordedPart& part = recorded->parts[i];
        EXPECT_EQ(part.name, expected[i].name);
        EXPECT_EQ(part.fileName, expected[i].fileName);
        EXPECT_EQ(part.contentType, expected[i].contentType);
        // The sizes are compared on their own so that a failure shows two numbers. The bytes
        // follow in an EXPECT_TRUE, which does not print them.
        EXPECT_EQ(part.data.size(), expected[i].data.size());
        EXPECT_TRUE(part.data == expected[i].data);
    }
}

// Sends 4194304 bytes of file content and checks every progress report against the final total.
TEST_F(HttpMultipart, UploadProgressRisesMonotonicallyToTheTotal) {
    const size_t size = 4 * 1024 * 1024;
    server.reply("POST", "/upload", TestReply::text("stored"));
    std::vector<std::pair<int64_t, int64_t>> progress;
    HttpHandlers handlers;
    handlers.onUploadProgress = [&](int64_t sent, int64_t total) { progress.emplace_back(sent, total); };

    HttpResponse reply = fetch(HttpRequest::postMultipart(server.url("/upload"), {{"kind", "video"}},
                                                          {{"file", "big.bin", "video/mp4", patternBytes(size, 9), ""}}),
                               std::move(handlers));

    ASSERT_TRUE(reply.isSuccess()) << reply.errorMessage;
    ASSERT_GT(progress.size(), 2u) << "progress while sending, not only at the end";
    // The exact total depends on the part headers and boundaries, so it is taken from the last
    // report. The checks then require it to be larger than the file and the same in each report.
    const int64_t total = progress.back().second;
    EXPECT_GT(total, static_cast<int64_t>(size)); // the body with its part headers
    EXPECT_EQ(progress.back().first, total);
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, total);
        // Equal counts fail too: a report is due only when more has been sent.
        if (i > 0) {
            EXPECT_GT(progress[i].first, progress[i - 1].first) << "at report " << i;
        }
    }
    ASSERT_TRUE(server.lastRequest());
    // Progress shows only what was sent, so the size of the part that arrived is checked as well.
    EXPECT_EQ(server.lastRequest()->part("file")->data.size(), size);
}

// Names a file that does not exist. The error must reach the completion callback through the loop,
// like any other result.
TEST_F(HttpMultipart, AnUnreadableUploadFileFailsLaterWithoutSending) {
    bool completed = false;
    HttpResponse result;
    // The callback writes to locals by reference, so the test has to pump until it has run before
    // they go out of scope.
    client().start(HttpRequest::postMultipart(server.url("/upload"), {},
                                              {{"file", "a.jpg", "image/jpeg", "", "/nonexistent/a.jpg"}}),
                   [&](const HttpResponse& r) {
                       completed = true;
                       result = r;
                   });
    // Callers may rely on start returning before any callback, for instance to store the id first.
    // Even a failure known at once has to wait for the loop.
    EXPECT_FALSE(completed) << "called back from inside start()";
    ASSERT_TRUE(pumpUntil([&] { return completed; }));
    EXPECT_EQ(result.error, HttpError::Other);
    EXPECT_NE(result.errorMessage.find("/nonexistent/a.jpg"), std::string::npos);
    // The file problem has to be found before anything goes out, so the server must not have seen
    // even a request without its body.
    EXPECT_EQ(server.requestCount(), 0u);
}
