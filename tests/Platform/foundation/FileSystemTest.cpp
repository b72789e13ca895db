/*
 * Exercises FileSystem on real files: atomic writes with their modes and leftovers, reading and
 * removing, the refusal of anything but regular files, and the checks that keep names from outside
 * within a folder. The fixture makes two sibling folders under the temporary home, `folder` to
 * work in and `outside` as the place that must not be reached. The cases then plant links, FIFOs
 * and leftover temporary files and look at what the calls return and what is on disk afterwards.
 * The umask and the file size limit belong to the whole process, so a case that changes one puts
 * it back before it goes on.
 */
#include "AppHome.h"
#include "FileSystem.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using platform::FileAccess;
using platform::FileSystem;

namespace {

// Makes every write past `bytes` fail with EFBIG, as a full disk would.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit also raises SIGXFSZ, which by default ends the process. Ignoring
        // it is what turns the event into an EFBIG error, so this comes before the limit goes
        // down.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the handler second. The other way round, a write in between
    // could still hit the low limit and end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The limits as found. The constructor also starts from them, so that the hard limit is
    // carried over unchanged.
    rlimit saved_{};
    sighandler_t oldHandler_;
};

} // namespace

class FileSystemTest : public AppHomeTest {
protected:
    void SetUp() override {
        // Has to run first, because home() is used from the next line on.
        AppHomeTest::SetUp();
        folder = home() + "/files";
        outside = home() + "/outside";
        // `sub` exists in every case from here on, which is why the directory listings below
        // expect it beside the written file.
        ASSERT_TRUE(FileSystem::createDirectories(folder + "/sub"));
        ASSERT_TRUE(FileSystem::createDirectories(outside));
    }
    std::string folder;
    // A sibling of `folder`, reached from it by ../outside. Links and names that lead here have to
    // be refused.
    std::string outside;
};

TEST_F(FileSystemTest, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaryFiles) {
    const std::string path = folder + "/data.bin";
    // The length is passed because the text holds a NUL: 5 bytes, the NUL and 8 more make 14.
    // Without it the string would end after "first".
    std::string bytes("first\0with NUL", 14);
    ASSERT_TRUE(FileSystem::writeAtomically(path, bytes));
    EXPECT_EQ(FileSystem::readFile(path), bytes);
    EXPECT_EQ(zpchat::testing::fileMode(path), 0644u); // 0666 minus the umask of 022

    // Six bytes replace fourteen. Writing over the old file in place without cutting it would
    // leave a tail of the first contents.
    ASSERT_TRUE(FileSystem::writeAtomically(path, "second"));
    EXPECT_EQ(FileSystem::readFile(path), "second");
    EXPECT_EQ(FileSystem::fileSize(path), 6u);
    ASSERT_TRUE(FileSystem::writeAtomically(path, ""));
    EXPECT_EQ(FileSystem::readFile(path), "");

    // After three writes the folder must list the one file and `sub`, and no temporary file.
    const std::vector<std::string> expected = {"data.bin", "sub"};
    EXPECT_EQ(FileSystem::contentsOfDirectory(folder), expected);
}

TEST_F(FileSystemTest, OwnerOnlyFilesGetMode0600WhateverTheUmask) {
    const std::string path = folder + "/secret";
    // A umask of 0 takes no permission away, so 0600 can only come from the mode the write asks
    // for. The result is kept in a variable and the umask put back before the ASSERT, because a
    // failing ASSERT returns at once and would leave the whole process with umask 0.
    mode_t old = ::umask(0);
    bool written = FileSystem::writeAtomically(path, "x", FileAccess::OwnerOnly);
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(zpchat::testing::fileMode(path), 0600u);
    // Replacing a file that had wider permissions gives 0600 again.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_TRUE(FileSystem::writeAtomically(path, "y", FileAccess::OwnerOnly));
    EXPECT_EQ(zpchat::testing::fileMode(path), 0600u);
}

TEST_F(FileSystemTest, FailedWriteKeepsTheOldFileAndCleansUp) {
    const std::string path = folder + "/keep.txt";
    ASSERT_TRUE(FileSystem::writeAtomically(path, "old contents"));
    {
        // Sixteen bytes are fewer than the 4096 to be written, so the write fails part of the way.
        // The limit holds for every file this process writes, hence the block, which ends it
        // before the results are read.
        FileSizeLimit limit(16);
        EXPECT_FALSE(FileSystem::writeAtomically(path, std::string(4096, 'n')));
    }
    EXPECT_EQ(FileSystem::readFile(path), "old contents");
    // The listing shows that the half-written temporary file is gone as well.
    EXPECT_EQ(FileSystem::contentsOfDirectory(folder), (std::vector<std::string>{"keep.txt", "sub"}));

    // A write fails when the parent folder does not exist, and also when the path ends in a slash
    // and so names no file.
    EXPECT_FALSE(FileSystem::writeAtomically(home() + "/missing/folder/x", "x"));
    EXPECT_FALSE(FileSystem::writeAtomically(folder + "/", "x"));
    // A folder in the way is not replaced.
    EXPECT_FALSE(FileSystem::writeAtomically(folder + "/sub", "x"));
    EXPECT_TRUE(FileSystem::isDirectory(folder + "/sub"));
}

TEST_F(FileSystemTest, TemporaryFilesOfDeadWritersAreCleanedUp) {
    // A child that exits at once supplies a process number whose owner is gone. It must be reaped
    // by waitpid before the number is used, because until then it remains a zombie and its number
    // still counts as taken.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    // _exit skips the exit handlers and the buffered output that the child inherited from the test
    // process, which would otherwise run or appear twice.
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);

    const std::string path = folder + "/prefs.plist";
    // A temporary name is a dot, the name of the real file, ".tmp-", the process number of the
    // writer and a further number. For prefs.plist and process 123 that gives
    // .prefs.plist.tmp-123-3.
    const std::string stale = folder + "/.prefs.plist.tmp-" + std::to_string(dead) + "-3";
    const std::string ours = folder + "/.prefs.plist.tmp-" + std::to_string(::getpid()) + "-9";
    const std::string other = folder + "/.other.plist.tmp-" + std::to_string(dead) + "-1";
    for (const auto& f : {path, stale, ours, other}) ASSERT_TRUE(FileSystem::writeAtomically(f, "x"));

    // Only `stale` meets both conditions: it belongs to prefs.plist and its writer is gone. `ours`
    // has a living writer and `other` belongs to another file, so the count is 1.
    EXPECT_EQ(FileSystem::removeStaleTemporaryFiles(path), 1);
    EXPECT_FALSE(FileSystem::exists(stale));
    EXPECT_TRUE(FileSystem::exists(ours)); // a write of this process may be under way
    EXPECT_TRUE(FileSystem::exists(other));
    EXPECT_TRUE(FileSystem::exists(path));
}

TEST_F(FileSystemTest, ReadExistsSizeRemoveAndCreate) {
    // A missing file and a folder both read as nullopt, which keeps them apart from an empty file,
    // whose contents are an empty string.
    EXPECT_EQ(FileSystem::readFile(folder + "/none"), std::nullopt);
    EXPECT_EQ(FileSystem::readFile(folder), std::nullopt);
    EXPECT_EQ(FileSystem::fileSize(folder), std::nullopt);
    EXPECT_FALSE(FileSystem::exists(folder + "/none"));

    ASSERT_TRUE(FileSystem::writeAtomically(folder + "/sub/a.txt", "abc"));
    ASSERT_TRUE(FileSystem::writeAtomically(outside + "/target.txt", "keep"));
    ASSERT_EQ(::symlink((outside + "/target.txt").c_str(), (folder + "/sub/link").c_str()), 0);
    // Removing a folder takes what is in it, but never what a link inside
    // points at.
    EXPECT_TRUE(FileSystem::removeItem(folder + "/sub"));
    EXPECT_FALSE(FileSystem::exists(folder + "/sub"));
    EXPECT_EQ(FileSystem::readFile(outside + "/target.txt"), "keep");
    // Removing what is not there counts as success, so a removal may be repeated.
    EXPECT_TRUE(FileSystem::removeItem(folder + "/sub")); // already gone

    EXPECT_TRUE(FileSystem::createDirectories(folder + "/x/y/z"));
    // The second call finds the folders in place and succeeds too. It fails only further down,
    // where a plain file stands in the way of the path.
    EXPECT_TRUE(FileSystem::createDirectories(folder + "/x/y/z"));
    EXPECT_TRUE(FileSystem::isDirectory(folder + "/x/y/z"));
    ASSERT_TRUE(FileSystem::writeAtomically(folder + "/plain", "f"));
    EXPECT_FALSE(FileSystem::createDirectories(folder + "/plain/below"));
}

TEST_F(FileSystemTest, OnlyRegularFilesAreOpenedAndAFifoOrDeviceNeverBlocks) {
    // Without a writer, a FIFO opened for reading the ordinary way would
    // wait for ever; so would a read of the pty master.
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (folder + "/to-pipe").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/ptmx", (folder + "/to-ptmx").c_str()), 0);
    ASSERT_TRUE(FileSystem::writeAtomically(folder + "/plain.txt", "bytes"));
    // Each kind is tried directly, and the FIFO and the pty master also through a link, so the
    // check has to look at what the path leads to. Reading /dev/zero would never come to an end.
    // The last name has 13 bytes with a NUL after "/etc/passwd"; a C call would stop at the NUL
    // and open that regular file, so the name must be refused before it gets there.
    for (const std::string& path : {fifo, folder + "/to-pipe", std::string("/dev/ptmx"), folder + "/to-ptmx",
                                    std::string("/dev/zero"), std::string("/dev/null"), folder,
                                    std::string("/etc/passwd\0x", 13)}) {
        EXPECT_EQ(FileSystem::openRegularFile(path), -1) << path;
        EXPECT_EQ(FileSystem::readFile(path), std::nullopt) << path;
    }
    EXPECT_EQ(FileSystem::readFile(folder + "/plain.txt"), "bytes");
    // The descriptor belongs to the caller, who has to close it. An ordinary read on it must give
    // the contents from the first byte.
    const int fd = FileSystem::openRegularFile(folder + "/plain.txt");
    ASSERT_GE(fd, 0);
    char bytes[5];
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
    ::close(fd);
}

TEST_F(FileSystemTest, NamesFromOutsideMustStayInsideTheirFolder) {
    // Links inside the folder: one leading out, one dangling out, one in.
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/out").c_str()), 0);
    // Nothing exists at the target yet, but writing through the link would create it outside, so a
    // link that leads nowhere is refused as well.
    ASSERT_EQ(::symlink((outside + "/new.txt").c_str(), (folder + "/dangling").c_str()), 0);
    // A relative link counts from the folder that holds it: from files/sub, ../../outside is the
    // `outside` folder under the home.
    ASSERT_EQ(::symlink("../../outside", (folder + "/sub/relative-out").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (folder + "/in").c_str()), 0);

    struct Case {
        std::string name;
        std::optional<std::string> expected; // relative to the folder
    };
    // `sub/..` and `.` come back to the folder itself, which does not count as inside. `a/../../x`
    // climbs one level too far, even though `a` does not exist. `..hidden` only begins with two
    // dots and is an ordinary name. `in/x` passes because the link leads to `sub`, and the answer
    // keeps the name as given instead of turning it into `sub/x`.
    const Case cases[] = {
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"sub/..", std::nullopt},
        {"..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"out", std::nullopt},
        {"out/x.txt", std::nullopt},
        {"dangling", std::nullopt},
        {"sub/relative-out/x", std::nullopt},
        {"my file.txt", "my file.txt"},
        {"中文 文件.jpg", "中文 文件.jpg"},
        {"sub/新建 文件夹/name.txt", "sub/新建 文件夹/name.txt"},
        {"./x", "x"},
        {"..hidden", "..hidden"},
        {"in/x", "in/x"},
    };
    for (const auto& c : cases) {
        auto got = FileSystem::resolveInside(folder, c.name);
        if (c.expected) {
            EXPECT_EQ(got, folder + "/" + *c.expected) << c.name;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.name;
        }
    }
}

TEST_F(FileSystemTest, PercentEncodedNamesAreCheckedAfterDecoding) {
    struct Case {
        std::string encoded;
        std::optional<std::string> expected;
    };
    // The first name decodes to ../x, which a check of the encoded text would miss. %00 gives a
    // NUL, and %zz and the cut-off %2 are no valid escapes, so the whole name is refused and not
    // passed on half decoded. A plus stays a plus; it is not read as a space, as it would be in
    // form data.
    const Case cases[] = {
        {"%2E%2E%2Fx", std::nullopt},
        {"..%2Fx", std::nullopt},
        {"a%2F..%2F..%2Fx", std::nullopt},
        {"%2Fetc%2Fpasswd", std::nullopt},
        {"a%00b", std::nullopt},
        {"bad%zz", std::nullopt},
        {"cut%2", std::nullopt},
        {"my%20file.txt", "my file.txt"},
        {"%E4%B8%AD%E6%96%87.txt", "中文.txt"},
        {"a+b.txt", "a+b.txt"},
    };
    for (const auto& c : cases) {
        auto got = FileSystem::resolvePercentEncodedInside(folder, c.encoded);
        if (c.expected) {
            EXPECT_EQ(got, folder + "/" + *c.expected) << c.encoded;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.encoded;
        }
    }
}

TEST_F(FileSystemTest, PathInsideComparesResolvedComponents) {
    // `alias` is a second name for the folder. Links are resolved on both sides before comparing,
    // so either argument may use it.
    ASSERT_EQ(::symlink(folder.c_str(), (home() + "/alias").c_str()), 0);
    ASSERT_TRUE(FileSystem::createDirectories(folder + "X"));

    EXPECT_TRUE(FileSystem::isPathInside(folder, folder + "/a"));
    // A relative path is taken from the given folder, not from the working directory.
    EXPECT_TRUE(FileSystem::isPathInside(folder, "sub/a"));
    EXPECT_TRUE(FileSystem::isPathInside(home() + "/alias", folder + "/a"));
    EXPECT_TRUE(FileSystem::isPathInside(folder, home() + "/alias/a"));
    // A trailing slash and a detour through sub/.. make no difference.
    EXPECT_TRUE(FileSystem::isPathInside(folder + "/", folder + "/sub/../a"));
    EXPECT_FALSE(FileSystem::isPathInside(folder, folder));
    EXPECT_FALSE(FileSystem::isPathInside(folder, folder + "/."));
    EXPECT_FALSE(FileSystem::isPathInside(folder, folder + "X/a")); // a sibling sharing a prefix
    EXPECT_FALSE(FileSystem::isPathInside(folder, folder + "/../outside/a"));
    EXPECT_FALSE(FileSystem::isPathInside(folder, ""));

    // A loop of links is never inside.
    ASSERT_EQ(::symlink("loop-b", (folder + "/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (folder + "/loop-b").c_str()), 0);
    EXPECT_FALSE(FileSystem::isPathInside(folder, folder + "/loop-a/x"));
    // Following loop-a leads to loop-b and back again, so there is no final path to give and the
    // answer is nullopt.
    EXPECT_EQ(FileSystem::resolvedPath(folder + "/loop-a"), std::nullopt);
    // `alias` leads to `folder` and sub/.. cancels out, which leaves `folder`/b. The last part
    // need not exist.
    EXPECT_EQ(FileSystem::resolvedPath(home() + "/alias/sub/../b"), folder + "/b");
}

TEST_F(FileSystemTest, APlainFileNameStaysInItsFolder) {
    struct Case {
        std::string name;
        bool plain;
    };
    // This check is stricter than resolveInside, which accepts `..hidden`: two dots in a row are
    // refused anywhere, as in a..b. Separators of both kinds are refused, and so are control
    // characters such as NUL, newline and 0x7f. Single dots inside a name are fine.
    const std::vector<Case> cases = {
        {"10001", true},     {"U.imagecache.db", true}, {"", false},       {".", false},
        {"..", false},       {"a..b", false},          {"a/b", false},    {"a\\b", false},
        {std::string("a\0b", 3), false},               {"a\nb", false},   {"a\x7f", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSystem::isPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(FileSystemTest, ANameFromOutsideIsSavedUnderItselfMadeSafe) {
    // Only the part after the last slash or backslash is used. Control characters and leading dots
    // and spaces are dropped from it, and so are the marks that change text direction: with
    // U+202E, invoice…fdp.exe would be displayed as invoiceexe.pdf. Shell and markup characters
    // stay, and %2f is not decoded, so it does not act as a separator.
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"$(touch x);..%2f..%2fetc%2fpasswd <script>alert(1)<script> `id`.txt",
         "$(touch x);..%2f..%2fetc%2fpasswd <script>alert(1)<script> `id`.txt"},
        {"/home/a/tmp/9/你好 世界.txt", "你好 世界.txt"},
        {"../../.bashrc", "bashrc"},
        {"..", ""},
        {" . .hidden", "hidden"},
        {"C:\\Users\\a\\b.txt", "b.txt"},
        {std::string("tab\there\0\x7f.txt", 14), "tabhere.txt"},
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"\u2067x\u2069\u200Fy\u061C.txt", "xy.txt"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(FileSystem::safeFileName(name), safe) << name;
        // An empty result means that nothing usable was left of the name, as for "..". Joined to
        // home() it would name the folder itself, which is not inside itself, so callers need a
        // name of their own in that case.
        if (!safe.empty()) {
            EXPECT_TRUE(FileSystem::isPathInside(home(), home() + "/" + safe)) << name;
        }
    }
}
