// File and path helpers on real folders in a temporary app home, and video
// frames and lengths read from clips written for the test.

#include "FileInfo.h"

#include "Md5.h"
#include "RunLoop.h"
#include "WidgetsTestSupport.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

using platform::FileSystem;
using widgetstest::Clip;
using widgetstest::hueAt;

namespace {

// Fixture of the tests: each one starts signed in as user 10001, with home() as the root of what
// it writes. The helpers return the path they wrote, so a call can stand directly inside the call
// under test.
class FileInfoTest : public widgetstest::HomeTest {
protected:
    void SetUp() override {
        // GoogleTest calls only this override before each test, so the base set-up runs only
        // because it is called here.
        HomeTest::SetUp();
        // The expected paths below spell out 10001, so a different id here would break them.
        signInAs("10001");
    }

    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // compile only in functions that return void. After a failed write the test goes on with a
    // path that may not exist.
    std::string write(const std::string& path, const std::string& bytes = "data") {
        EXPECT_TRUE(FileSystem::writeAtomically(path, bytes)) << path;
        return path;
    }

    std::string clip(const std::string& path, const Clip& clip) {
        EXPECT_TRUE(widgetstest::writeClip(path, clip)) << path;
        return path;
    }

    // Spelled out instead of asking FileInfo, so that expectations don't lean on the code under
    // test. It ends in a slash, so callers append a bare name.
    std::string mediaFolder() const { return home() + "/tmp/10001/"; }
};

TEST_F(FileInfoTest, PerUserPathsNameTheSignedInUsersFolders) {
    // Thirty-two lower-case hex digits and no hyphens. regex_match has to match the whole text, so
    // no anchors are needed.
    const std::regex fresh("[0-9a-f]{32}");
    struct Case {
        std::string path;
        std::string folder;
        std::string extension;
    };
    const std::vector<Case> cases = {
        {FileInfo::getUUIDFileName("jpg"), home() + "/tmp/10001/", ".jpg"},
        {FileInfo::getAttachImgFilePath("amr"), home() + "/tmp/10001/", ".amr"},
        {FileInfo::getComImgFileName("png"), home() + "/Documents/10001/comImgs/", ".png"},
    };
    for (const auto& c : cases) {
        // Fatal on purpose: for a path shorter than the folder, the substr below would throw
        // std::out_of_range instead of reporting a failure.
        ASSERT_EQ(c.path.substr(0, c.folder.size()), c.folder) << c.path;
        const std::string name = c.path.substr(c.folder.size());
        // The exact length keeps substr(32) in range and rules out extra characters: ".jpg" gives
        // 32 + 4 = 36.
        ASSERT_EQ(name.size(), 32 + c.extension.size()) << c.path;
        EXPECT_TRUE(std::regex_match(name.substr(0, 32), fresh)) << c.path;
        EXPECT_EQ(name.substr(32), c.extension);
    }
    // The name is made anew on each call, so callers must keep the returned path; asking again
    // names another file.
    EXPECT_NE(FileInfo::getUUIDFileName("jpg"), FileInfo::getUUIDFileName("jpg"));
    EXPECT_EQ(FileInfo::temporaryMediaFolder(), home() + "/tmp/10001/");
    EXPECT_EQ(FileInfo::pathForDocument(), home() + "/Library/Caches/");
}

TEST_F(FileInfoTest, AUserIdThatCannotNameAFolderNamesNoPath) {
    // Ids that would climb out of the folder, add a level, name the parent or the folder itself,
    // or hide a NUL. The last literal is in two pieces because "\001" would be read as one octal
    // escape, and it needs the length 5 because a plain C string would end at the NUL.
    for (const std::string& id : std::vector<std::string>{"../10001", "a/b", "..", ".", std::string("10\0" "01", 5)}) {
        signInAs(id);
        EXPECT_EQ(FileInfo::temporaryMediaFolder(), "") << id;
        EXPECT_EQ(FileInfo::getUUIDFileName("jpg"), "") << id;
        EXPECT_EQ(FileInfo::getAttachImgFilePath("jpg"), "") << id;
        EXPECT_EQ(FileInfo::getComImgFileName("png"), "") << id;
        FileInfo::deleteComImg();
    }
    // With a valid user again, the extension is now what tries to leave the folder, and it too
    // gives an empty path.
    signInAs("10001");
    EXPECT_EQ(FileInfo::getUUIDFileName("../x"), "");
    // Asking for a path creates no folder; writers have to make it themselves.
    EXPECT_FALSE(FileSystem::exists(home() + "/tmp/10001"));
}

TEST_F(FileInfoTest, DeleteComImgRemovesOnlyTheComposedImage) {
    const std::string folder = home() + "/Documents/10001/comImgs";
    ASSERT_TRUE(FileSystem::createDirectories(folder));
    write(folder + "/comImg.png");
    // The neighbour shows that deletion goes by the one file name and does not clear the folder.
    write(folder + "/other.png");
    FileInfo::deleteComImg();
    EXPECT_FALSE(FileSystem::exists(folder + "/comImg.png"));
    EXPECT_TRUE(FileSystem::exists(folder + "/other.png"));
    FileInfo::deleteComImg(); // nothing there: nothing happens
}

TEST_F(FileInfoTest, CreateDirMakesMissingParentsAndLeavesWhatIsThere) {
    // The folder of user 10001 does not exist yet, so one call has to make 10001, a and b.
    FileInfo::createDir(FileInfo::temporaryMediaFolder() + "a/b");
    EXPECT_TRUE(FileSystem::isDirectory(home() + "/tmp/10001/a/b"));
    const std::string file = write(home() + "/plain");
    // The path is taken by a plain file, whose contents must survive. The empty path below only
    // has to return quietly.
    FileInfo::createDir(file);
    EXPECT_EQ(FileSystem::readFile(file), "data");
    FileInfo::createDir("");
}

TEST_F(FileInfoTest, FileSizeOfFilesOnlyElse0) {
    const std::string file = write(home() + "/five", "12345");
    const std::string link = home() + "/link";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(FileInfo::getFileSize(file), 5u);
    // The same path as a C string and then as a JSON string must give the same answer as the
    // std::string above.
    EXPECT_EQ(FileInfo::getFileSize(file.c_str()), 5u);
    EXPECT_EQ(FileInfo::getFileSize(nlohmann::json(file)), 5u);
    // The size is that of the link's target, 5 bytes, not the length of the path stored in the
    // link.
    EXPECT_EQ(FileInfo::getFileSize(link), 5u);
    // A JSON number or null is no path: the answer is 0 rather than an exception from a failed
    // conversion. As a missing file also gives 0, callers can't tell these from an empty file.
    EXPECT_EQ(FileInfo::getFileSize(nlohmann::json(5)), 0u);
    EXPECT_EQ(FileInfo::getFileSize(nlohmann::json()), 0u);
    EXPECT_EQ(FileInfo::getFileSize(home() + "/missing"), 0u);
    // A folder exists too, so the file type has to be checked as well as existence.
    EXPECT_EQ(FileInfo::getFileSize(home()), 0u);
    EXPECT_EQ(FileInfo::getFileSize(static_cast<const char*>(nullptr)), 0u);
}

TEST_F(FileInfoTest, EmptyingATreeKeepsFoldersAndRemovesLinksNotTheirTargets) {
    const std::string root = folder("tmp");
    const std::string outside = folder("outside");
    write(root + "/a.txt");
    ASSERT_TRUE(FileSystem::createDirectories(root + "/u1/deeper"));
    ASSERT_TRUE(FileSystem::createDirectories(root + "/empty"));
    write(root + "/u1/b.jpg");
    write(root + "/u1/deeper/c.mp4");
    const std::string target = write(outside + "/target.txt");
    write(outside + "/kept.txt");
    ASSERT_EQ(::symlink(target.c_str(), (root + "/file-link").c_str()), 0);
    // A walk that followed this link would delete kept.txt outside the root. The link itself has
    // to go, like a file.
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/u1/folder-link").c_str()), 0);
    // An existence check that follows links reports this one as missing, so deletion that relied
    // on such a check would leave it behind.
    ASSERT_EQ(::symlink((home() + "/gone").c_str(), (root + "/dangling").c_str()), 0);
    bool posted = false;
    // The test never turns the main loop itself, so the flag shows whether deleleFileAndDir did so
    // while it worked.
    platform::RunLoop::main().post([&] { posted = true; });

    FileInfo::deleleFileAndDir(root);

    // Collects what remains as paths relative to the root; the empty entry lists the root itself.
    // A name "deeper" found in "/u1" becomes "/u1/deeper", so a surviving file or link would show
    // up as an extra element.
    std::set<std::string> left;
    for (const std::string& sub : {std::string(), std::string("/u1"), std::string("/u1/deeper"), std::string("/empty")}) {
        for (const auto& name : FileSystem::contentsOfDirectory(root + sub)) left.insert(sub + "/" + name);
    }
    EXPECT_EQ(left, (std::set<std::string>{"/u1", "/empty", "/u1/deeper"}));
    EXPECT_EQ(FileSystem::readFile(target), "data");
    EXPECT_EQ(FileSystem::readFile(outside + "/kept.txt"), "data");
    // The main loop handled what was pending while files went.
    EXPECT_TRUE(posted);
    FileInfo::deleleFileAndDir(home() + "/missing");
}

TEST_F(FileInfoTest, ListingGivesTheEntriesThatAreNotFolders) {
    const std::string dir = folder("list");
    // Written in reverse order, so the sorted result expected below can't come from the order of
    // creation.
    write(dir + "/b.txt");
    write(dir + "/a.txt");
    ASSERT_TRUE(FileSystem::createDirectories(dir + "/sub"));
    // For links, the target decides: the one to a file is listed under its own name, while the one
    // to a folder and the one to nothing are left out.
    ASSERT_EQ(::symlink((dir + "/a.txt").c_str(), (dir + "/c-link").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/sub").c_str(), (dir + "/d-folder-link").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/none").c_str(), (dir + "/e-dangling").c_str()), 0);
    EXPECT_EQ(FileInfo::getFiles(dir), (std::vector<std::string>{dir + "/a.txt", dir + "/b.txt", dir + "/c-link"}));
    // A trailing slash must not be doubled in the results: both calls give dir/a.txt, not
    // dir//a.txt.
    EXPECT_EQ(FileInfo::getFiles(dir + "/"), FileInfo::getFiles(dir));
    EXPECT_EQ(FileInfo::getFilesName(dir), (std::vector<std::string>{"a.txt", "b.txt", "c-link"}));
    EXPECT_TRUE(FileInfo::getFiles(home() + "/missing").empty());
}

TEST_F(FileInfoTest, SmartUrlMakesFtpUrlsOnly) {
    struct Case {
        std::optional<std::string> typed;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {" \tftp.example.com/pub/files \t", "ftp://ftp.example.com/pub/files"},
        {"FTP://Example.com/Pub", "FTP://Example.com/Pub"},
        {"ftp://user@host:2121/x", "ftp://user@host:2121/x"},
        {"http://example.com/pub", std::nullopt},
        {"sftp://example.com", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"two words/x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FileInfo::smartURLForString(c.typed), c.url) << c.typed.value_or("(none)");
    EXPECT_EQ(FileInfo::getFTPStreamSize(nullptr), 0u);
}

TEST_F(FileInfoTest, CentreSquareOfAWideAndATallFrame) {
    using platform::Color;
    // Columns 0-279 red, 280-999 green, 1000-1279 blue.
    auto wide = platform::Image::fromDrawing({1280, 720}, 1.0, [](platform::Canvas& c) {
        c.fillRect(platform::Rect(0, 0, 280, 720), Color::redColor());
        c.fillRect(platform::Rect(280, 0, 720, 720), Color::greenColor());
        c.fillRect(platform::Rect(1000, 0, 280, 720), Color::blueColor());
    });
    // The square is as wide as the frame is high and starts at (1280 - 720) / 2 = 280, so it
    // covers columns 280 to 999, exactly the green band. A crop off by one pixel would bring red
    // or blue into column 0 or 719.
    auto square = FileInfo::centreSquare(wide);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 720);
    EXPECT_EQ(square->pixelHeight(), 720);
    EXPECT_EQ(hueAt(square, 0, 360), "green");
    EXPECT_EQ(hueAt(square, 719, 360), "green");

    // Three bands of 100 rows each: the centred square starts at (300 - 100) / 2 = 100 and holds
    // only the middle, green one.
    auto tall = widgetstest::bands(100, 300, {Color::redColor(), Color::greenColor(), Color::blueColor()}, false);
    square = FileInfo::centreSquare(tall);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 100);
    EXPECT_EQ(square->pixelHeight(), 100);
    EXPECT_EQ(hueAt(square, 50, 0), "green");
    EXPECT_EQ(hueAt(square, 50, 99), "green");
    EXPECT_FALSE(FileInfo::centreSquare(nullptr));
}

TEST_F(FileInfoTest, RotatedClipGivesAnUprightFirstFrame) {
    // 1280 x 720 pixels, left half red, right half blue, shown turned by the
    // display rotation.
    struct Case {
        // No value stands for a clip without a display rotation, which must come out as stored.
        std::optional<double> rotation;
        int width, height;
        // Where the red and the blue half come out.
        std::pair<int, int> red, blue;
    };
    // A quarter turn swaps width and height. For -90, a stored pixel (x, y) lands at (719 - y, x),
    // so the point (360, 200) shows stored column 200, left of 640 and therefore red, and (360,
    // 1080) shows column 1080, blue. At 180 degrees, column 1080 shows stored column 1279 - 1080 =
    // 199, red again.
    const std::vector<Case> cases = {
        {-90, 720, 1280, {360, 200}, {360, 1080}}, // a quarter clockwise: red on top
        {90, 720, 1280, {360, 1080}, {360, 200}},  // a quarter counter-clockwise
        {180, 1280, 720, {1080, 360}, {200, 360}},
        {std::nullopt, 1280, 720, {200, 360}, {1080, 360}},
    };
    for (const auto& c : cases) {
        Clip clip1280;
        clip1280.width = 1280;
        clip1280.height = 720;
        clip1280.rotation = c.rotation;
        clip1280.color = [](int x, int) { return x < 640 ? platform::Color::redColor() : platform::Color::blueColor(); };
        const std::string name = c.rotation ? std::to_string(static_cast<int>(*c.rotation)) : "none";
        // The clips lie outside the media folder, so the check after the loop would see only files
        // that reading the frame had left there.
        auto frame = FileInfo::getVideoFirstViewImage(clip(folder("videos") + "/" + name + ".mp4", clip1280));
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame->pixelWidth(), c.width) << name;
        EXPECT_EQ(frame->pixelHeight(), c.height) << name;
        EXPECT_EQ(hueAt(frame, c.red.first, c.red.second), "red") << name;
        EXPECT_EQ(hueAt(frame, c.blue.first, c.blue.second), "blue") << name;
    }
    // Not cached.
    EXPECT_TRUE(FileInfo::getFiles(mediaFolder()).empty());
}

TEST_F(FileInfoTest, FirstFrameIsCachedPerVideoPath) {
    Clip red, green;
    green.color = [](int, int) { return platform::Color::greenColor(); };
    // Both clips are called clip.mp4 and differ only in folder and colour, so a cache keyed by
    // file name alone would hand the red frame to the second one.
    const std::string first = clip(folder("a") + "/clip.mp4", red);
    const std::string second = clip(folder("b") + "/clip.mp4", green);

    auto frame = FileInfo::getFirstImageFromVideo(first);
    ASSERT_TRUE(frame);
    EXPECT_EQ(hueAt(frame, 32, 32), "red");
    // The cache name is the video's name without extension, an underscore and the MD5 of the whole
    // path. Changing this scheme orphans frames already cached.
    const std::string cache = mediaFolder() + "clip_" + platform::md5Hex(first) + ".jpg";
    EXPECT_EQ(FileInfo::getFiles(mediaFolder()), std::vector<std::string>{cache});
    EXPECT_TRUE(platform::Image::decode(*FileSystem::readFile(cache)));

    // Read back from the cache: the video is no longer needed.
    ASSERT_EQ(::unlink(first.c_str()), 0);
    auto cached = FileInfo::getFirstImageFromVideo(first);
    ASSERT_TRUE(cached);
    EXPECT_EQ(hueAt(cached, 32, 32), "red");

    // A video of the same name elsewhere has its own frame.
    auto other = FileInfo::getFirstImageFromVideo(second);
    ASSERT_TRUE(other);
    EXPECT_EQ(hueAt(other, 32, 32), "green");
    EXPECT_EQ(FileInfo::getFiles(mediaFolder()).size(), 2u);
}

TEST_F(FileInfoTest, NoFrameFromWhatIsNoVideoAndNothingCached) {
    // Bytes that are no video, so the file opens but cannot be decoded. Failures come back as a
    // null image or a length of 0, and the last check shows that no cache file is left for them.
    const std::string garbage = write(folder("v") + "/broken.mp4", std::string(4096, 'x'));
    for (const std::string& path : std::vector<std::string>{garbage, home() + "/missing.mp4", std::string(), std::string("concat:") + garbage,
                                   std::string("http://")}) {
        EXPECT_FALSE(FileInfo::getFirstImageFromVideo(path)) << path;
        EXPECT_FALSE(FileInfo::getVideoFirstViewImage(path)) << path;
        EXPECT_EQ(FileInfo::getTimeLenFromVideo(path), 0) << path;
    }
    EXPECT_TRUE(FileInfo::getFiles(mediaFolder()).empty());
}

TEST_F(FileInfoTest, LengthIsCutToWholeSeconds) {
    struct Case {
        int frames;
        double seconds;
    };
    // At ten frames a second, 99 frames last 9.9 seconds and give 9, where rounding would give 10.
    // Five frames last half a second and give 0, the same answer as for an unreadable file, so 0
    // does not prove failure.
    for (const auto& c : {Case{99, 9}, Case{20, 2}, Case{5, 0}}) {
        Clip clip10fps;
        clip10fps.frames = c.frames;
        const std::string path = clip(folder("len") + "/" + std::to_string(c.frames) + ".mp4", clip10fps);
        EXPECT_EQ(FileInfo::getTimeLenFromVideo(path), c.seconds) << c.frames << " frames";
    }
    // A file URL names the same file.
    EXPECT_EQ(FileInfo::getTimeLenFromVideo("file://" + home() + "/len/99.mp4"), 9);
}

// ---- a message's media on this device ------------------------------------------------------

TEST_F(FileInfoTest, AMessagesMediaIsReadOnlyFromMyOwnFilesMyDownloadsOrTheWeb) {
    const std::string downloads = mediaFolder();
    ASSERT_TRUE(FileSystem::createDirectories(downloads));
    const std::string downloaded = write(downloads + "clip.mp4");
    const std::string mine = write(folder("Documents/10001") + "/mine.mp4");
    const std::string outside = "/etc/passwd";
    const std::string fifo = downloads + "pipe.mp4";
    // Opening a FIFO for reading blocks until someone writes, and /dev/zero never ends, so only
    // regular files may be accepted, judged after following links.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (downloads + "zero.mp4").c_str()), 0);
    // The link's own path lies among the downloads but its target does not, so comparing path
    // prefixes is not enough; the path has to be resolved first.
    ASSERT_EQ(::symlink("/etc/passwd", (downloads + "passwd.mp4").c_str()), 0);
    const std::string web = "https://media.example.com/v/clip.mp4";

    struct Case {
        const char* what;
        std::optional<std::string> fileName;
        std::optional<std::string> content;
        bool mine;
        std::string source;
    };
    // The same download is found by its name "clip.mp4" but not by its absolute path when
    // received, which falls back to the web address. The NUL case passes its length, 8 + 1 + 1 =
    // 10, because a C call would stop at the NUL and find the existing clip.mp4.
    const std::vector<Case> cases = {
        // Received: a plain name among my downloads, else only the web.
        {"received, plain name downloaded", "clip.mp4", web, false, downloaded},
        {"received, plain name not downloaded", "other.mp4", web, false, web},
        {"received, absolute path of mine", downloaded, web, false, web},
        {"received, parent components", "../10001/clip.mp4", web, false, web},
        {"received, dot-dot name", "..", std::nullopt, false, ""},
        {"received, absolute path elsewhere", outside, std::nullopt, false, ""},
        {"received, device", "/dev/zero", std::nullopt, false, ""},
        {"received, pty master", "/dev/ptmx", "/dev/ptmx", false, ""},
        {"received, FIFO among my downloads", "pipe.mp4", std::nullopt, false, ""},
        {"received, link to a device", "zero.mp4", std::nullopt, false, ""},
        {"received, link out of my folders", "passwd.mp4", std::nullopt, false, ""},
        {"received, NUL in the name", std::string("clip.mp4\0x", 10), std::nullopt, false, ""},
        {"received, newline in the name", "clip.mp4\n", std::nullopt, false, ""},
        {"received, file URL content", std::nullopt, "file:///etc/passwd", false, ""},
        {"received, path content", std::nullopt, downloaded, false, ""},
        {"received, javascript content", std::nullopt, "javascript:alert(1)", false, ""},
        {"received, web address as file name", web, std::nullopt, false, web},
        {"received, web address with a space", std::nullopt, "HTTPS://x.example.com/a b.png", false,
         "HTTPS://x.example.com/a b.png"},
        {"received, web address with a newline", std::nullopt, "https://x.example.com/a\nb.png", false, ""},
        {"received, scheme alone", std::nullopt, "https://", false, ""},
        // Mine: my stored path inside my folders, else the web.
        {"mine, my own file", mine, web, true, mine},
        {"mine, my download", downloaded, std::nullopt, true, downloaded},
        {"mine, gone", mine + ".gone", web, true, web},
        {"mine, outside my folders", outside, std::nullopt, true, ""},
        {"mine, device", "/dev/zero", "/dev/zero", true, ""},
        {"mine, FIFO", fifo, std::nullopt, true, ""},
        {"mine, file URL content", std::nullopt, "file://" + mine, true, ""},
        {"mine, my file as content", std::nullopt, mine, true, mine},
        {"nothing", std::nullopt, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileInfo::messageMediaSource(c.fileName, c.content, c.mine), c.source) << c.what;
    }
    // Forwarded or shown, a received name is a name.
    EXPECT_EQ(FileInfo::receivedFileName("/home/friend/tmp/7/report.pdf"), "report.pdf");
    EXPECT_EQ(FileInfo::receivedFileName("a/.."), "");
    // A control character is dropped, never a path kept.
    EXPECT_EQ(FileInfo::receivedFileName("x\ny"), "xy");
    // Percent sequences are not decoded, so "%2f" does not count as a separator. The last
    // component starts after "/a/", and its two leading dots are dropped.
    EXPECT_EQ(FileInfo::receivedFileName("/a/..%2f..%2fetc%2fpasswd"), "%2f..%2fetc%2fpasswd");
    // A web address is returned whole; cut like a path, it would shrink to "clip.mp4".
    EXPECT_EQ(FileInfo::receivedFileName(web), web);
}

TEST_F(FileInfoTest, OnlyWellFormedHttpAndHttpsAreWebAddresses) {
    // The scheme may be in any case but needs "://" and a host after it, and nothing is trimmed or
    // repaired. This is stricter than messageMediaSource, which accepts a web address with a space
    // in its path, so one can't stand in for the other.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/a?b=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"HtTp://example.com/x", true},
        {"http://127.0.0.1:8080/p", true},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/f", false},
        {"  https://example.com", false},
        {"https://example.com/a b", false},
        {"https://", false},
        {"http:/example.com", false},
        {"https:example.com", false},
        {"https://exa\nmple.com", false},
        {"", false},
        {"example.com", false},
    };
    for (const auto& [text, web] : cases) EXPECT_EQ(FileInfo::isWebAddress(text), web) << text;
}

} // namespace
