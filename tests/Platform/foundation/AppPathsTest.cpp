/*
 * Checks where the app's folders lie and how they come into being. Each getter returns a path
 * under the home and creates the folder on the call, with owner-only access for the private ones.
 * The home is taken from the environment and remembered, so a test that changes the variables must
 * call resetForTesting before asking again.
 */
#include "AppHome.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "ScopedEnv.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using platform::AppPaths;
using platform::FileSystem;

namespace {

} // namespace

class AppPathsTest : public AppHomeTest {};

TEST_F(AppPathsTest, FoldersSitInTheHomeAndAreCreatedOnFirstUse) {
    EXPECT_EQ(AppPaths::home(), home());
    const std::string group = platform::AppInfo::appGroupIdentifier();
    struct Case {
        // A function pointer, not a path, because the call itself creates the folder and must come
        // after the check that it is absent.
        std::string (*get)();
        std::string relative;
        bool ownerOnly;
    };
    // Parents stand before their children. Asking for Library/Caches also brings Library into
    // being, so a Library row placed later would fail its check for absence.
    const Case cases[] = {
        {AppPaths::documents, "Documents", false},
        {AppPaths::library, "Library", false},
        {AppPaths::caches, "Library/Caches", false},
        {AppPaths::preferences, "Library/Preferences", false},
        {AppPaths::tmp, "tmp", false},
        {AppPaths::privateFolder, "Private", true},
        {AppPaths::sharedContainer, "AppGroup/" + group, false},
        {AppPaths::sharedPreferences, "AppGroup/" + group + "/Library/Preferences", false},
        {AppPaths::sharedPrivateFolder, "AppGroup/" + group + "/Private", true},
    };
    for (const auto& c : cases) {
        const std::string expected = home() + "/" + c.relative;
        EXPECT_FALSE(FileSystem::exists(expected)) << c.relative;
        EXPECT_EQ(c.get(), expected);
        EXPECT_TRUE(FileSystem::isDirectory(expected)) << c.relative;
        if (c.ownerOnly) {
            EXPECT_EQ(zpchat::testing::fileMode(expected), 0700u) << c.relative;
        }
        // A folder removed behind the app's back comes back on next use.
        ASSERT_TRUE(FileSystem::removeItem(expected));
        EXPECT_EQ(c.get(), expected);
        EXPECT_TRUE(FileSystem::isDirectory(expected)) << c.relative;
    }
}

TEST_F(AppPathsTest, PrivateFolderIsTightenedWhenFoundWithWiderPermissions) {
    const std::string folder = home() + "/Private";
    ASSERT_TRUE(FileSystem::createDirectories(folder));
    // Set explicitly, since the mode of a newly created folder depends on the umask.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(AppPaths::privateFolder(), folder);
    EXPECT_EQ(zpchat::testing::fileMode(folder), 0700u);
}

TEST_F(AppPathsTest, HomeFallsBackToXdgDataHomeThenToTheUsersDataFolder) {
    struct Case {
        std::optional<std::string> zpchatHome;
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An empty ZPCHAT_HOME counts as absent, and a slash at the end of XDG_DATA_HOME is not
    // doubled. The explicit home is used as it stands, while the XDG folder gets "/zpchat" added.
    const Case cases[] = {
        {home() + "/explicit", home() + "/xdg", home() + "/explicit"},
        {std::string(), home() + "/xdg", home() + "/xdg/zpchat"},
        {std::nullopt, home() + "/xdg/", home() + "/xdg/zpchat"},
        // A relative XDG_DATA_HOME is to be ignored.
        {std::nullopt, std::string("relative/xdg"), home() + "/user/.local/share/zpchat"},
        {std::nullopt, std::nullopt, home() + "/user/.local/share/zpchat"},
    };
    for (const auto& c : cases) {
        ScopedEnv env{{"ZPCHAT_HOME", c.zpchatHome}, {"XDG_DATA_HOME", c.xdg}, {"HOME", home() + "/user"}};
        // Drops the home remembered from the previous row, so that the new variables are read.
        AppPaths::resetForTesting();
        EXPECT_EQ(AppPaths::home(), c.expected);
        EXPECT_TRUE(FileSystem::isDirectory(c.expected));
        EXPECT_EQ(AppPaths::documents(), c.expected + "/Documents");
    }
    // The loop's variables are out of scope by now, so a fresh lookup must find the fixture's own
    // home again.
    AppPaths::resetForTesting();
    EXPECT_EQ(AppPaths::home(), home());
}
