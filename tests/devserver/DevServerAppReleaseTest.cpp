// The stack's release and launch-advert answers: the newest version from the
// operator's release file (or the app's own version), the advert pictures it
// serves, and the app's version check against them.

#include "AppInfo.h"
#include "AppReleases.h"
#include "DevServerTestSupport.h"
#include "FileSystem.h"
#include "Image.h"
#include "QV_AppVersionUpdate.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Puts a release file and pictures into the data folder and checks what the running server answers
// from them, in raw replies and through the app's own version check. The file is optional: without
// one, or with one that holds no JSON object, the server falls back to the app's own version.
// Startup pictures follow the same pattern, with a drawn picture when no release file exists and
// otherwise those listed files that are stored below the uploads folder.
class DevServerAppReleaseTest : public DevServerTest {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a plain return when it fails.
    void writeRelease(const std::string& text) const {
        ASSERT_TRUE(platform::FileSystem::writeAtomically(dataFolder + "/" + devserver::kAppReleaseFile, text));
    }
    std::string uploads() const { return dataFolder + "/uploads"; }
};

} // namespace

TEST_F(DevServerAppReleaseTest, NewestVersionFromTheReleaseFile) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        // Compared key by key, so a reply may hold further keys without failing the case.
        json expected; // the keys checked
    };
    // The expected number is the version with its dots removed, so 1.10.0 reads as 1100.
    std::string ownDigits = platform::AppInfo::shortVersion();
    std::erase(ownDigits, '.');
    // A given versionNum wins over the digits of the name: 2.0 with 2001 stays 2001, not 20. A
    // forceStatus of true comes back as the number 1.
    const Case cases[] = {
        {"no file: the app's own version", std::nullopt,
         {{"versionName", platform::AppInfo::shortVersion()}, {"versionNum", std::stoll(ownDigits)},
          {"forceStatus", 0}, {"downloadUrl", ""}, {"thirdLoadURL", ""}}},
        {"dotted name only", R"({"versionName": "1.10.0", "updateContent": "Faster", "forceStatus": 1,
                                 "downloadUrl": "https://dl.test/zpchat", "thirdLoadURL": "https://store.test"})",
         {{"versionName", "1.10.0"}, {"versionNum", 1100}, {"forceStatus", 1}, {"updateContent", "Faster"},
          {"downloadUrl", "https://dl.test/zpchat"}, {"thirdLoadURL", "https://store.test"}}},
        {"number given", R"({"versionName": "2.0", "versionNum": 2001, "projectName": "Chat", "forceStatus": true})",
         {{"versionName", "2.0"}, {"versionNum", 2001}, {"projectName", "Chat"}, {"forceStatus", 1}}},
        {"no JSON object: the built-in answer", "[1, 2",
         {{"versionName", platform::AppInfo::shortVersion()}, {"forceStatus", 0}}},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so nothing left by the case before can answer. The
        // server keeps running throughout, so a changed file has to take effect without a restart.
        platform::FileSystem::removeItem(dataFolder + "/" + devserver::kAppReleaseFile);
        if (c.file) writeRelease(*c.file);
        const auto reply = send("newVersion", {{"appType", "2"}, {"access_token", tokenField()}});
        ASSERT_EQ(reply.kind, "success") << c.name;
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(reply.dict[key], value) << c.name << ": " << key;
    }
}

TEST_F(DevServerAppReleaseTest, TheAppOffersANewerReleaseOfTheStack) {
    writeRelease(R"({"versionName": "99.0.1", "versionNum": 1, "projectName": "zpchat", "forceStatus": 1,
                     "downloadUrl": "https://dl.test/zpchat"})");
    QV_AppVersionUpdate::shared()->checkVersion();
    // The version check is answered later, so the main run loop has to turn until the alert shows
    // up or patience runs out.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !shell.alerts.empty(); }, kPatienceSeconds));
    // The dotted name is newer though the number is not.
    ASSERT_EQ(shell.alerts[0]->buttons.size(), 1u);
    shell.alerts[0]->tap(0);
    EXPECT_EQ(shell.openedUrls, std::vector<std::string>{"https://dl.test/zpchat"});
}

TEST_F(DevServerAppReleaseTest, TheDrawnAdvertPictureIsServed) {
    const auto reply = send("basic/media/startup", {{"access_token", tokenField()}});
    ASSERT_EQ(reply.kind, "success");
    ASSERT_TRUE(reply.array.is_array());
    ASSERT_EQ(reply.array.size(), 1u);
    const std::string addr = reply.array[0].value("addr", "");
    ASSERT_EQ(addr, dev->baseUrl() + devserver::kDrawnAdvertPath);

    // baseUrl() already ends with a slash, as the address above shows, but a request path has to
    // begin with one.
    auto got = rawClient().Get(("/" + std::string(devserver::kDrawnAdvertPath)).c_str());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "image/png");
    const auto picture = platform::Image::decode(got->body);
    ASSERT_TRUE(picture);
    ASSERT_GT(picture->pixelWidth(), 0);
    // Colour parts run from 0 to 1. One point near the corner and one in the centre are enough to
    // tell the drawn picture from a blank one: blue at the top, red and green both high in the
    // middle.
    const auto top = picture->pixel(10, 10);
    EXPECT_LT(top.red, 0.3);
    EXPECT_GT(top.blue, 0.8);
    const auto middle = picture->pixel(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
    EXPECT_GT(middle.red, 0.95);
    EXPECT_GT(middle.green, 0.95);
}

TEST_F(DevServerAppReleaseTest, ReleaseFilePicturesMustBeStoredUploads) {
    ASSERT_TRUE(platform::FileSystem::createDirectories(uploads() + "/files/ads"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(uploads() + "/files/ads/spring.png", "png bytes"));
    // This file exists on purpose: both outside.png entries lead to it from the uploads folder, so
    // they must be dropped for leaving that folder and not for being missing.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(dataFolder + "/outside.png", "png bytes"));
    writeRelease(R"({"startupImages": ["files/ads/missing.png", "files/../../outside.png", "../outside.png",
                                       "files/ads/spring.png", 7]})");
    const auto reply = send("basic/media/startup", {{"access_token", tokenField()}});
    ASSERT_EQ(reply.kind, "success");
    // One of five entries remains. The missing file, the two paths leading out and the number 7
    // are skipped without failing the whole reply.
    EXPECT_EQ(reply.array, json::array({{{"addr", dev->baseUrl() + "files/ads/spring.png"}}}));
}
