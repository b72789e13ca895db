/*
 * Runs downloads from a loopback test server into a scratch folder and checks the receipts, the
 * files on disk and the requests the server recorded. A gate holds back the second part of a
 * reply, so a transfer can be stopped at a known byte count and then cancelled, joined or cut off
 * by destroying the manager. Later runs of the app are played by further managers on the same
 * database and folder. Transfers progress while the main loop is pumped, so the tests wait on a
 * condition and then compare.
 */
#include "Database.h"
#include "DownloadManager.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "RunLoop.h"
#include "TestGate.h"
#include "TestPatience.h"
#include "TestPaths.h"
#include "TextUtf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

using platform::DownloadManager;
using platform::DownloadReceipt;

namespace {

// The bytes repeat after 256, and the split points of the resumed downloads, 50000 and 60000,
// leave remainders of 80 and 96. A tail taken from the wrong place, such as the start of the
// content, therefore does not match.
std::string downloadTestBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return s;
}

// A file that cannot be opened reads as an empty string, so comparing with the non-empty content
// also fails when the file is missing.
std::string downloadTestRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class DownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::HttpClient::shared().resetForTesting();
        // The database must be open before the manager is configured with it; the assertion leaves
        // SetUp early when opening fails, so no manager is configured with a null pointer.
        database = platform::Database::open(scratch.pathOf("user.db")).database;
        ASSERT_TRUE(database);
        manager = std::make_unique<DownloadManager>();
        manager->configure(database, folder());
    }
    void TearDown() override {
        // The gate opens first, because a server handler may still be waiting on it and the server
        // member is destroyed after TearDown. The manager goes next, before the shared client is
        // reset.
        gate->open();
        manager.reset();
        platform::HttpClient::shared().resetForTesting();
    }

    std::string folder() const { return scratch.pathOf("downloads"); }

    // `content` in two parts of one sized reply, the second held by the
    // gate; a request with a range gets a 206 for it (the server's
    // library cuts the reply to the range).
    void serveHeld(const std::string& path, const std::string& content, size_t firstPart) {
        server.on("GET", path, [this, content, firstPart](const RecordedRequest& request, TestReply& reply) {
            size_t from = 0;
            // Skips the six characters of "bytes="; stoul then stops at the dash, so
            // "bytes=50000-" gives 50000. Only the open-ended form with one start is expected
            // here.
            if (request.hasHeader("Range")) from = std::stoul(request.header("Range").substr(6));
            reply.contentType = "application/octet-stream";
            // A resumed transfer is answered without the gate, so it does not depend on whether
            // the test has opened it.
            if (from > 0) {
                reply.status = 206;
                reply.body = content;
                return;
            }
            reply.chunks = {content.substr(0, firstPart), content.substr(firstPart)};
            reply.chunksWithLength = true;
            // The reply takes its own share of the gate, so the gate lives as long as a handler
            // waits in it, whatever happens to the fixture.
            auto held = gate;
            reply.beforeChunk = [held](size_t) { held->wait(); };
        });
    }

    static bool pumpUntil(const std::function<bool()>& done) {
        return platform::RunLoop::main().runUntil(done, kPatienceSeconds);
    }

    zpchat::testing::ScratchFolder scratch{"zpchat-downloads"};
    HttpTestServer server;
    std::shared_ptr<TestGate> gate = std::make_shared<TestGate>();
    std::shared_ptr<platform::Database> database;
    std::unique_ptr<DownloadManager> manager;
};

// One transfer serves three listeners: an observer registered beforehand, the caller that starts
// it and one that joins midway. Equal state lists for the first two and a single recorded request
// show that they share it.
TEST_F(DownloadManagerTest, AHeldDownloadGoesThroughWaitingAndDownloadingToCompletedForEveryCaller) {
    const std::string content = downloadTestBytes(300000);
    serveHeld("/f/report.pdf", content, 100000);
    const std::string url = server.url("/f/report.pdf");
    std::vector<int> states, observed;
    int ends = 0, observedEnds = 0;
    std::string error = "none yet";
    auto id = manager->observe(url, [&](const DownloadReceipt& r) { observed.push_back(r.state); },
                               [&](const DownloadReceipt&, const std::string&) { ++observedEnds; });
    manager->download(url, "report.pdf", [&](const DownloadReceipt& r) { states.push_back(r.state); },
                      [&](const DownloadReceipt& r, const std::string& e) {
                          ++ends;
                          error = e;
                          EXPECT_EQ(r.state, DownloadReceipt::Completed);
                      });
    EXPECT_EQ(manager->receipt(url).state, DownloadReceipt::Waiting);
    // With the gate closed the count stays at 100000, so the receipt read next is a stable
    // midpoint: 100000 of 300000 bytes is a third.
    ASSERT_TRUE(pumpUntil([&] { return manager->receipt(url).totalBytesWritten == 100000; }));
    const DownloadReceipt midway = manager->receipt(url);
    EXPECT_EQ(midway.state, DownloadReceipt::Downloading);
    EXPECT_EQ(midway.totalBytesExpectedToWrite, 300000);
    EXPECT_NEAR(midway.progress(), 1.0 / 3, 1e-9);
    // A second caller joins the transfer running.
    int secondEnds = 0;
    manager->download(url, "report.pdf", {}, [&](const DownloadReceipt&, const std::string&) { ++secondEnds; });
    gate->open();
    ASSERT_TRUE(pumpUntil([&] { return ends == 1 && secondEnds == 1; }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(server.requestsTo("/f/report.pdf").size(), 1u);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), DownloadReceipt::Waiting);
    // The number of progress calls depends on how the bytes arrive, so the test looks for the
    // state instead of comparing the whole list with fixed values.
    EXPECT_NE(std::find(states.begin(), states.end(), DownloadReceipt::Downloading), states.end());
    EXPECT_EQ(observed, states);
    EXPECT_EQ(observedEnds, 1);
    const DownloadReceipt done = manager->receipt(url);
    EXPECT_EQ(done.state, DownloadReceipt::Completed);
    EXPECT_DOUBLE_EQ(done.progress(), 1.0);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 300000-byte strings on a
    // mismatch.
    EXPECT_TRUE(downloadTestRead(done.filePath) == content);
    // Once complete, a download call completes at once without a transfer.
    manager->stopObserving(id);
    int again = 0;
    manager->download(url, "report.pdf", {}, [&](const DownloadReceipt&, const std::string& e) {
        again += e.empty();
    });
    ASSERT_TRUE(pumpUntil([&] { return again == 1; }));
    EXPECT_EQ(server.requestsTo("/f/report.pdf").size(), 1u);
    EXPECT_EQ(observedEnds, 1);
}

TEST_F(DownloadManagerTest, CancelKeepsThePartWhichTheNextDownloadContinuesByRange) {
    const std::string content = downloadTestBytes(200000);
    serveHeld("/f/big.zip", content, 50000);
    const std::string url = server.url("/f/big.zip");
    bool heard = false;
    manager->download(url, "big.zip", {}, [&](const DownloadReceipt&, const std::string&) { heard = true; });
    ASSERT_TRUE(pumpUntil([&] { return manager->receipt(url).totalBytesWritten == 50000; }));
    // Cancelled before the gate opens, so the rest of the reply cannot reach the part and its size
    // stays at exactly 50000 bytes.
    manager->cancel(url);
    EXPECT_EQ(manager->receipt(url).state, DownloadReceipt::None);
    gate->open();
    const std::string path = manager->receipt(url).filePath;
    EXPECT_EQ(std::filesystem::file_size(path + ".part"), 50000u);
    bool done = false;
    manager->download(url, "big.zip", {}, [&](const DownloadReceipt& r, const std::string& e) {
        done = e.empty() && r.state == DownloadReceipt::Completed;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Checked after a second download has run its loop turns, which gives a late callback of the
    // cancelled one time to show itself.
    EXPECT_FALSE(heard);
    const auto requests = server.requestsTo("/f/big.zip");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Range"), "bytes=50000-");
    EXPECT_TRUE(downloadTestRead(path) == content);
    // Remove deletes the file and forgets the receipt.
    manager->remove(url);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(manager->receipt(url).state, DownloadReceipt::None);
}

TEST_F(DownloadManagerTest, AServerErrorFailsTheReceiptWhichTheNextRunReadsFailed) {
    server.reply("GET", "/f/gone.txt", TestReply::text("no such file", 500));
    const std::string url = server.url("/f/gone.txt");
    std::string error;
    bool ended = false;
    manager->download(url, "gone.txt", {}, [&](const DownloadReceipt& r, const std::string& e) {
        ended = true;
        error = e;
        EXPECT_EQ(r.state, DownloadReceipt::Failed);
    });
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    // A 500 has a body, yet it must end up as an error and not as a file: the message is set, and
    // nothing lies at the receipt's path.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(manager->receipt(url).state, DownloadReceipt::Failed);
    EXPECT_FALSE(std::filesystem::exists(manager->receipt(url).filePath));
    // The receipt is kept with the database: a new manager reads it failed.
    DownloadManager later;
    later.configure(database, folder());
    EXPECT_EQ(later.receipt(url).state, DownloadReceipt::Failed);
}

TEST_F(DownloadManagerTest, ADownloadInterruptedByTheEndOfARunContinuesInTheNextByRange) {
    const std::string content = downloadTestBytes(150000);
    serveHeld("/f/movie.mp4", content, 60000);
    const std::string url = server.url("/f/movie.mp4");
    manager->download(url, "movie.mp4");
    ASSERT_TRUE(pumpUntil([&] { return manager->receipt(url).totalBytesWritten == 60000; }));
    // The manager goes while the reply is held, so 60000 bytes are on disk; opening the gate first
    // could let more arrive.
    manager.reset(); // the app ends
    gate->open();
    DownloadManager next;
    next.configure(database, folder());
    const DownloadReceipt waiting = next.receipt(url);
    // None rather than Waiting: nothing is running in this manager, and the byte count comes from
    // what the earlier run left behind.
    EXPECT_EQ(waiting.state, DownloadReceipt::None);
    EXPECT_EQ(waiting.totalBytesWritten, 60000);
    bool done = false;
    next.download(url, "movie.mp4", {}, [&](const DownloadReceipt&, const std::string& e) { done = e.empty(); });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(server.requestsTo("/f/movie.mp4").back().header("Range"), "bytes=60000-");
    EXPECT_TRUE(downloadTestRead(next.receipt(url).filePath) == content);
    // Finished files are found after the next start too.
    DownloadManager third;
    third.configure(database, folder());
    EXPECT_EQ(third.receipt(url).state, DownloadReceipt::Completed);
}

TEST_F(DownloadManagerTest, APartThatNoLongerFitsTheFileIsDroppedAndTheFileFetchedWhole) {
    const std::string content = downloadTestBytes(3000);
    server.on("GET", "/f/short.bin", [content](const RecordedRequest& request, TestReply& reply) {
        reply = TestReply::text(content, request.hasHeader("Range") ? 206 : 200); // past the end: 416
        reply.contentType = "application/octet-stream";
    });
    const std::string url = server.url("/f/short.bin");
    const std::string path = manager->receipt(url, "short.bin").filePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path + ".part", std::ios::binary) << std::string(5000, 'x');
    bool done = false;
    manager->download(url, "short.bin", {}, [&](const DownloadReceipt&, const std::string& e) { done = e.empty(); });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    const auto requests = server.requestsTo("/f/short.bin");
    // The refused range and the plain request after it belong to one download call; the caller
    // does not have to ask again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Range"), "bytes=5000-");
    EXPECT_FALSE(requests[1].hasHeader("Range"));
    EXPECT_TRUE(downloadTestRead(path) == content);
}

TEST_F(DownloadManagerTest, FilesStayInTheFolderUnderTheirRecordNamesOnePlacePerAddress) {
    server.reply("GET", "/a/x", TestReply::text("first"));
    server.reply("GET", "/b/x", TestReply::text("second"));
    struct Case {
        const char* path;
        const char* name;
        const char* stored;
        const char* content;
    };
    // Both names are stored as x, the first after its leading ../ is removed. The paths must still
    // differ, or the second download would overwrite the first one's file.
    const Case cases[] = {
        {"/a/x", "../x", "x", "first"},
        {"/b/x", "x", "x", "second"},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        manager->download(server.url(c.path), c.name, {}, [&](const DownloadReceipt&, const std::string& e) {
            done = e.empty();
        });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        const DownloadReceipt r = manager->receipt(server.url(c.path));
        EXPECT_EQ(std::filesystem::path(r.filePath).filename(), c.stored);
        EXPECT_TRUE(platform::FileSystem::isPathInside(folder(), r.filePath)) << r.filePath;
        EXPECT_EQ(downloadTestRead(r.filePath), c.content);
        paths.push_back(r.filePath);
    }
    EXPECT_NE(paths[0], paths[1]);
    for (const char* odd : {"..", "", "a/../../y"}) {
        const std::string path = manager->receipt(server.url("/c/odd"), odd).filePath;
        EXPECT_TRUE(platform::FileSystem::isPathInside(folder(), path)) << odd << " -> " << path;
    }
}

// Names as peers send them, however long: each gets a file the file system
// takes (with the transfer's ".part" beside it), cut at a character, its
// extension kept when it is a plain one, the same file for the same name.
TEST_F(DownloadManagerTest, ALongNameIsShortenedAtACharacterKeepingItsExtensionAndFitsTheFileSystem) {
    // Three bytes per Chinese character and four per emoji: 4000 pairs make 24000 bytes and 3000
    // emoji 12000, far beyond the 200 bytes checked below.
    std::string cjk, emoji;
    for (int i = 0; i < 4000; ++i) cjk += "报告";
    for (int i = 0; i < 3000; ++i) emoji += "\U0001F600";
    struct Case {
        const char* what;
        std::string name;
        std::string extension; // what the stored name ends with; "" for none
        bool dotFile = false;
    };
    // The emoji appear twice, once behind a single ASCII byte. That moves the character borders
    // from multiples of 4 to one byte after them, so a cut at a fixed byte offset would split a
    // character in at least one of the two cases.
    const Case cases[] = {
        {"10,000 ASCII characters", std::string(10000, 'a') + ".pdf", ".pdf"},
        {"Chinese", cjk + ".docx", ".docx"},
        {"emoji", emoji + ".png", ".png"},
        {"emoji and one ASCII byte", "x" + emoji + ".jpg", ".jpg"},
        {"no extension", std::string(10000, 'b'), ""},
        {"a very long extension", "c." + std::string(10000, 'd'), ""},
        {"an extension that is no plain word", std::string(300, 'e') + ".p df", ""},
        {"a dot-file", "." + std::string(10000, 'f'), "", true},
        {"just over what fits", std::string(252, 'g') + ".txt", ".txt"},
    };
    std::set<std::string> storedNames;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string url = server.url("/long/" + std::to_string(n++));
        const DownloadReceipt r = manager->receipt(url, c.name);
        const std::string stored = std::filesystem::path(r.filePath).filename().string();
        EXPECT_EQ(r.fileName, stored);
        // With ".part" added, 200 bytes become 205, still under the 255 bytes that common Linux
        // file systems allow for one name.
        EXPECT_LE(stored.size(), 200u);
        EXPECT_TRUE(platform::isValidUtf8(stored));
        EXPECT_TRUE(platform::FileSystem::isPlainFileName(stored));
        EXPECT_TRUE(platform::FileSystem::isPathInside(folder(), r.filePath));
        // The kept beginning, a tag of the whole name, the extension.
        const size_t tag = stored.rfind('~');
        ASSERT_NE(tag, std::string::npos) << stored;
        // Behind the kept beginning come '~' and eight tag characters, nine in all, so what
        // follows is the extension or nothing.
        EXPECT_EQ(stored.substr(tag + 9), c.extension);
        EXPECT_EQ(stored.front() == '.', c.dotFile);
        const std::string kept = stored.substr(0, tag);
        EXPECT_GT(kept.size(), 100u);
        // Together with the UTF-8 check this shows that the cut fell between characters: the
        // beginning is the name's own bytes, unchanged.
        EXPECT_TRUE(c.name.starts_with(kept));
        // The same name names the same file.
        EXPECT_EQ(manager->receipt(url, c.name).filePath, r.filePath);
        storedNames.insert(stored);
        // The file system takes the file and its part.
        std::filesystem::create_directories(std::filesystem::path(r.filePath).parent_path());
        for (const std::string& path : {r.filePath, r.filePath + ".part"}) {
            EXPECT_TRUE(platform::FileSystem::writeAtomically(path, "x")) << path.size();
            EXPECT_TRUE(std::filesystem::exists(path));
        }
    }
    EXPECT_EQ(storedNames.size(), std::size(cases));
    // Two long names alike but for their ends keep names of their own.
    const std::string alike(10000, 'h');
    // The names differ only after 10000 equal characters, past the cut, so the tag has to come
    // from the whole name.
    EXPECT_NE(manager->receipt(server.url("/alike/1"), alike + "1.txt").fileName,
              manager->receipt(server.url("/alike/2"), alike + "2.txt").fileName);
    // A name that fits stays as it is.
    const std::string fits = std::string(190, 'i') + ".txt";
    // 190 + 4 = 194 bytes is within the limit, so no tag is added.
    EXPECT_EQ(manager->receipt(server.url("/fits"), fits).fileName, fits);
}

TEST_F(DownloadManagerTest, AFileWithATenThousandCharacterNameDownloadsIntoItsShortenedFile) {
    const std::string content = downloadTestBytes(70000);
    server.on("GET", "/files/long", [content](const RecordedRequest&, TestReply& reply) {
        reply.body = content;
        reply.contentType = "application/octet-stream";
    });
    const std::string url = server.url("/files/long");
    const std::string name = std::string(10000, 'n') + ".zip";
    // A marker for "not called yet", so the wait below ends on success and failure alike, and an
    // empty error then means success.
    std::string error = "none yet";
    manager->download(url, name, {}, [&](const DownloadReceipt&, const std::string& e) { error = e; });
    ASSERT_TRUE(pumpUntil([&] { return error != "none yet"; }));
    EXPECT_EQ(error, "");
    const DownloadReceipt done = manager->receipt(url);
    ASSERT_EQ(done.state, DownloadReceipt::Completed);
    EXPECT_TRUE(platform::FileSystem::isPathInside(folder(), done.filePath));
    EXPECT_TRUE(done.filePath.ends_with(".zip"));
    EXPECT_TRUE(downloadTestRead(done.filePath) == content);
    EXPECT_FALSE(std::filesystem::exists(done.filePath + ".part"));
    // The next run finds the file under the name stored.
    DownloadManager next;
    next.configure(database, folder());
    EXPECT_EQ(next.receipt(url).state, DownloadReceipt::Completed);
    // Asked with the full 10004-character name, the new manager must arrive at the same shortened
    // path.
    EXPECT_EQ(next.receipt(url, name).filePath, done.filePath);
}

} // namespace
