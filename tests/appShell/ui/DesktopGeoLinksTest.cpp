// The desktop's handler of "geo:" addresses: the address reaches xdg-open
// as one argument, without a shell; other addresses are refused; an opener
// that found nothing to show the place with, or none at all, is told to the
// person. A kept file's address reaches it as the file's plain path.

#include "AppDelegateHooks.h"
#include "Application.h"
#include "DesktopGeoLinks.h"
#include "FileSystem.h"
#include "PresentationList.h"
#include "ZPMapHandOff.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A stand-in xdg-open in `folder` that writes its arguments, one a line, to
// `out`; the folder goes first on PATH until the scope ends.
class DesktopLinksRecordingOpener {
public:
    DesktopLinksRecordingOpener(const std::string& folder, const std::string& out) {
        const std::string script = folder + "/xdg-open";
        written = platform::FileSystem::writeAtomically(
                      script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                                  ".part'\nmv '" + out + ".part' '" + out + "'\n") &&
                  ::chmod(script.c_str(), 0755) == 0;
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder + ":" + savedPath_).c_str(), 1);
    }
    ~DesktopLinksRecordingOpener() { ::setenv("PATH", savedPath_.c_str(), 1); }
    DesktopLinksRecordingOpener(const DesktopLinksRecordingOpener&) = delete;
    DesktopLinksRecordingOpener& operator=(const DesktopLinksRecordingOpener&) = delete;
    bool written = false;

private:
    std::string savedPath_;
};

TEST(DesktopGeoLinksTest, AGeoAddressGoesToXdgOpenAsOneArgumentWithoutAShell) {
    zpchat::testing::ScratchFolder folder("desktop-geo-links");
    const std::string out = folder.path() + "/argv";
    DesktopLinksRecordingOpener opener(folder.path(), out);
    ASSERT_TRUE(opener.written);

    auto& application = platform::Application::shared();
    application.resetForTesting();
    installDesktopGeoLinks();
    EXPECT_TRUE(application.canOpenURL("geo:22.5,113.9"));
    const std::string url = "geo:22.543100,113.900600?q=22.543100,113.900600(Tea%20%26%20Cake);$(touch x)";
    EXPECT_TRUE(desktopOpenGeoLink(url));
    // The child's own time: polled, at most five seconds.
    for (int i = 0; i < 500 && !platform::FileSystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(platform::FileSystem::readFile(out).value_or("(none)"), url + "\n");

    EXPECT_FALSE(desktopOpenGeoLink("https://example.com/"));
    EXPECT_FALSE(desktopOpenGeoLink("-geo:1,2"));
    application.resetForTesting();
}

TEST(DesktopGeoLinksTest, AKeptFileGoesToXdgOpenAsItsPlainPath) {
    zpchat::testing::ScratchFolder folder("desktop-file-links");
    const std::string out = folder.path() + "/argv";
    DesktopLinksRecordingOpener opener(folder.path(), out);
    ASSERT_TRUE(opener.written);
    const std::string kept = folder.path() + "/back up;$(touch x).zip";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(kept, "PK"));

    auto& application = platform::Application::shared();
    application.resetForTesting();
    installDesktopFileLinks();
    EXPECT_TRUE(application.canOpenURL("file://" + kept));
    EXPECT_TRUE(desktopOpenFileLink("file://" + kept));
    for (int i = 0; i < 500 && !platform::FileSystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(platform::FileSystem::readFile(out).value_or("(none)"), kept + "\n");

    const std::vector<std::string> refusedAddresses = {"https://example.com/a.zip", "file://relative.zip",
                                                       "file://" + folder.path() + "/missing.zip", "-file:///x"};
    for (const std::string& refused : refusedAddresses)
        EXPECT_FALSE(desktopOpenFileLink(refused)) << refused;
    application.resetForTesting();
}

TEST(DesktopGeoLinksTest, AnOpenerThatShowsNothingIsSaid) {
    zpchat::testing::ScratchFolder folder("desktop-geo-links-none");
    // A stand-in xdg-open that finds no application, as xdg-open answers.
    const std::string script = folder.path() + "/xdg-open";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(script, "#!/bin/sh\nexit 4\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", (folder.path() + ":" + savedPath).c_str(), 1);
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };

    EXPECT_TRUE(desktopOpenGeoLink("geo:22.5431,113.9006"));
    // The child's own time: at most the patience.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !toasts.empty(); }, kPatienceSeconds));
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_MapOpenFailed")});
    ::setenv("PATH", savedPath.c_str(), 1);
    AppDelegateHooks::shared().toast = nullptr;
}

// Where the desktop has no xdg-open, Maps in the navigation sheet says why
// nothing opens.
TEST(DesktopGeoLinksTest, WithoutXdgOpenMapsSaysWhyNothingOpens) {
    zpchat::testing::ScratchFolder folder("desktop-geo-links-missing");
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", folder.path().c_str(), 1);
    auto& application = platform::Application::shared();
    application.resetForTesting();
    installDesktopGeoLinks();
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };

    ZPMapHandOffShowSheet({22.5436, 113.9006}, "Qianhai Bay Plaza", std::nullopt);
    auto sheet = platform::PresentationList::shared().topAnswerableItem();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->answer(localized("ZP_MapApple")));
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !toasts.empty(); }, kPatienceSeconds))
        << "Maps did nothing and said nothing";
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_MapOpenFailed")});
    ::setenv("PATH", savedPath.c_str(), 1);
    AppDelegateHooks::shared().toast = nullptr;
    application.resetForTesting();
}

} // namespace
