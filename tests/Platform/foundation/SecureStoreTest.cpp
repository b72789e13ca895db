/*
 * Checks the two stores for secrets, SecureStore::app() and SecureStore::shared(): values last
 * across a reopening, files and folders are owner-only, and no secret turns up in defaults files,
 * the shared folder's other files or the log. Several cases change a store's file directly, by
 * chmod, overwriting, a link or chown, and then look at what the next get or set does. They do so
 * without reopening the app, so a store has to go by its file as it is now and not by what it
 * remembers.
 */
#include "AppHome.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "SecureStore.h"
#include "SharedContainer.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using platform::FileSystem;
using platform::SecureStore;

namespace {

// lstat describes a link itself and not its target, so a link to an owner-only file does not pass
// for one. The result 0 means the path could not be examined, and it matches no mode expected
// below. The mask 07777 keeps the set-id and sticky bits, so a match with 0600 rules those out
// too.
unsigned linkModeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// An error ends the walk quietly with what was found so far, and a folder that does not exist
// gives an empty list. A caller that relies on having files to look at must check the count.
std::vector<std::string> regularFilesUnder(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path().string());
    return out;
}

} // namespace

class SecureStoreTest : public AppHomeTest {};

TEST_F(SecureStoreTest, SecretsSurviveReopeningAndTheTwoStoresAreSeparate) {
    // The length of 10 is needed because the first byte is a NUL, at which a C string would
    // already end.
    const std::string binary("\x00\xff\x01 secret", 10);
    ASSERT_TRUE(SecureStore::app().set("myToken", "a1b2c3d4e5f60718293a4b5c6d7e8f90"));
    ASSERT_TRUE(SecureStore::app().set("myUserPassword", "口令 e10adc3949ba59abbe56"));
    ASSERT_TRUE(SecureStore::app().set("raw", binary));
    ASSERT_TRUE(SecureStore::app().setData("key", {0, 1, 2}));
    ASSERT_TRUE(SecureStore::shared().set("myToken", "shared-token-value-123"));
    reopenApp();

    auto& app = SecureStore::app();
    EXPECT_EQ(app.get("myToken"), "a1b2c3d4e5f60718293a4b5c6d7e8f90");
    EXPECT_EQ(app.get("myUserPassword"), "口令 e10adc3949ba59abbe56");
    EXPECT_EQ(app.get("raw"), binary);
    EXPECT_EQ(app.getData("key"), (std::vector<uint8_t>{0, 1, 2}));
    // The names come back sorted and not in the order they were set, and the one stored through
    // setData is among them.
    EXPECT_EQ(app.keys(), (std::vector<std::string>{"key", "myToken", "myUserPassword", "raw"}));
    EXPECT_EQ(SecureStore::shared().get("myToken"), "shared-token-value-123");
    EXPECT_EQ(SecureStore::shared().get("myUserPassword"), std::nullopt);
    // Addresses are compared, so this has to be the very same object and not a second one on the
    // same file.
    EXPECT_EQ(&platform::SharedContainer::secureStore(), &SecureStore::shared());

    EXPECT_TRUE(app.remove("myToken"));
    // Removing a name that was never set also counts as success.
    EXPECT_TRUE(app.remove("never-set"));
    EXPECT_FALSE(app.contains("myToken"));
    EXPECT_EQ(SecureStore::shared().get("myToken"), "shared-token-value-123");
    EXPECT_TRUE(app.removeAll());
    EXPECT_TRUE(app.keys().empty());
    EXPECT_EQ(app.get("missing"), std::nullopt);
}

TEST_F(SecureStoreTest, FilesAreOwnerOnlyInOwnerOnlyFoldersOfTheirOwn) {
    ASSERT_TRUE(SecureStore::app().set("k", "v"));
    ASSERT_TRUE(SecureStore::shared().set("k", "v"));
    const std::string appFile = home() + "/Private/SecureStore.plist";
    const std::string sharedFile = platform::AppPaths::sharedPrivateFolder() + "/SecureStore.plist";
    EXPECT_EQ(SecureStore::app().filePath(), appFile);
    EXPECT_EQ(SecureStore::shared().filePath(), sharedFile);
    for (const auto& file : {appFile, sharedFile}) {
        EXPECT_EQ(linkModeOf(file), 0600u) << file;
        EXPECT_EQ(linkModeOf(std::filesystem::path(file).parent_path().string()), 0700u) << file;
    }

    // Wider permissions found on the file (or the folder) are taken away on
    // the next write, whatever the umask.
    ASSERT_EQ(::chmod(appFile.c_str(), 0644), 0);
    ASSERT_EQ(::chmod((home() + "/Private").c_str(), 0755), 0);
    // With umask 0 the mode depends on the store alone. As the umask is shared by the whole
    // process, it is put back before the ASSERT can leave the test.
    mode_t old = ::umask(0);
    bool written = SecureStore::app().set("k2", "v2");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(linkModeOf(appFile), 0600u);
    EXPECT_EQ(linkModeOf(home() + "/Private"), 0700u);
    // Reading tightens them too.
    ASSERT_EQ(::chmod(appFile.c_str(), 0604), 0);
    // A plain get has to narrow 0604 to 0600, although it changes nothing in the contents.
    EXPECT_EQ(SecureStore::app().get("k2"), "v2");
    EXPECT_EQ(linkModeOf(appFile), 0600u);
}

TEST_F(SecureStoreTest, SecretsNeverReachDefaultsFilesOrTheLog) {
    // Capture starts before the first call to a store, so that whatever the calls below log is in
    // the text searched at the end.
    platform::setLogCapture(true);
    const std::string secrets[] = {"tok-3f9a8b7c6d5e4f30", "pwd-digest-0badc0ffee", "pay-551234"};
    ASSERT_TRUE(SecureStore::app().set("myToken", secrets[0]));
    ASSERT_TRUE(SecureStore::app().set("myUserPassword", secrets[1]));
    ASSERT_TRUE(SecureStore::shared().set("myToken", secrets[0]));
    ASSERT_TRUE(SecureStore::shared().set("payPassword", secrets[2]));
    // These ordinary writes give the scan below files to read. The secrets were set before them,
    // so one that leaked into a defaults file would be there by then.
    platform::UserDefaults::standard().set("userId", "10042");
    platform::UserDefaults::suite("com.zpchat.settings").set("sound", true);
    platform::SharedContainer::defaults().set("userId", "10042");
    ASSERT_TRUE(FileSystem::writeAtomically(platform::SharedContainer::folder() + "/user.db", "db"));
    // Bad files on the way are logged, with their names only.
    ASSERT_TRUE(FileSystem::writeAtomically(SecureStore::app().filePath(),
                                            "garbage " + secrets[0] + " garbage"));
    // The broken file contains the first secret, so a log line that quoted its contents would be
    // caught below.
    EXPECT_EQ(SecureStore::app().get("myToken"), std::nullopt);

    std::vector<std::string> scanned = regularFilesUnder(home() + "/Library/Preferences");
    // The shared store's own file lies in this folder and is left out, because it is the one place
    // here where the secrets belong.
    for (const auto& f : regularFilesUnder(platform::SharedContainer::folder()))
        if (f != SecureStore::shared().filePath()) scanned.push_back(f);
    // Without this count the search would also pass on an empty list, which is what
    // regularFilesUnder gives for a folder it cannot read.
    ASSERT_GE(scanned.size(), 4u);
    for (const auto& file : scanned) {
        std::string bytes = FileSystem::readFile(file).value_or("");
        for (const auto& s : secrets) EXPECT_EQ(bytes.find(s), std::string::npos) << file;
    }
    const std::string log = platform::capturedLog();
    // Finding the file name proves that the capture worked and the bad file was reported. Only
    // then does the absence of the secrets mean anything.
    EXPECT_NE(log.find("SecureStore.plist"), std::string::npos) << log;
    for (const auto& s : secrets) EXPECT_EQ(log.find(s), std::string::npos) << log;
}

TEST_F(SecureStoreTest, AnUnreadableStoreIsMovedAsideNotOverwritten) {
    ASSERT_TRUE(SecureStore::app().set("old", "value"));
    const std::string file = SecureStore::app().filePath();
    ASSERT_TRUE(FileSystem::writeAtomically(file, "broken", platform::FileAccess::OwnerOnly));
    // The get already moves the broken file aside; no set is needed for that.
    EXPECT_EQ(SecureStore::app().get("old"), std::nullopt);
    EXPECT_EQ(FileSystem::readFile(file + ".corrupt"), "broken");
    // The file set aside may still hold readable secrets, so it has to stay owner-only.
    EXPECT_EQ(linkModeOf(file + ".corrupt"), 0600u);
    ASSERT_TRUE(SecureStore::app().set("new", "value"));
    // The store starts again empty, so "old" does not come back and only the new name is listed.
    EXPECT_EQ(SecureStore::app().keys(), std::vector<std::string>{"new"});
}

TEST_F(SecureStoreTest, AStoreFileThatIsNotOurOwnPlainFileIsRefused) {
    // A link planted where the store file belongs must not be followed.
    const std::string file = SecureStore::app().filePath();
    const std::string target = platform::AppPaths::documents() + "/leak.plist";
    ASSERT_TRUE(FileSystem::writeAtomically(target, "x"));
    // symlink fails if the name is taken, so no successful set may come before it in this case.
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    EXPECT_FALSE(SecureStore::app().set("myToken", "tok-3f9a8b7c6d5e4f30"));
    EXPECT_EQ(SecureStore::app().get("myToken"), std::nullopt);
    // The target keeps its "x", so the refused set did not write through the link.
    EXPECT_EQ(FileSystem::readFile(target), "x");

    if (::geteuid() == 0) {
        // Root can hand the file to another user to see the ownership check.
        ASSERT_TRUE(FileSystem::removeItem(file));
        // With the link removed, set works again and makes a plain file, which gives the ownership
        // check a file that differs from a good one only in its owner.
        ASSERT_TRUE(SecureStore::app().set("k", "v"));
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        // Root can normally read and write the files of any user, so these refusals come from the
        // store's own check of the owner and not from the system's permissions.
        EXPECT_EQ(SecureStore::app().get("k"), std::nullopt);
        EXPECT_FALSE(SecureStore::app().set("k", "w"));
    }
}
