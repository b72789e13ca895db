// What happens around applying a configuration reply: the remembered
// addresses, the server list file, the banned-version alert, the server
// notice shown once, the delayed version check and the remembered login
// type.

#include "ApiTestSupport.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "HttpTestServer.h"
#include "PropertyList.h"
#include "QV_AppVersionUpdate.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// The records a test builds share nothing in memory, so whatever a second one knows of the first
// has come through the files and defaults. Only the version check test works on server().config,
// because its request has to show up among the client's own connections.
class ConfigReceiveTest : public ApiTest {
protected:
    // Constructing the record already reads or creates the server list file, so a test that
    // prepares that file must write it before calling this.
    std::shared_ptr<QV_VersionManageTool> record() { return std::make_shared<QV_VersionManageTool>(); }
    static std::string documentsFile(const std::string& name) {
        return platform::AppPaths::documents() + "/" + name;
    }
    static platform::UserDefaults& sharedDefaults() {
        return platform::UserDefaults::suite(platform::AppInfo::appGroupIdentifier());
    }
    static std::string defaultConfigUrl() { return BuildSettings::shared().string("defaultConfigUrl"); }

    // Counts the connections the client still holds, not the requests sent so far: the number
    // drops back to 0 once a reply has been dealt with.
    size_t versionRequestsMade() {
        size_t n = 0;
        for (const auto& c : server().arrayConnections) n += c->action == "newVersion";
        return n;
    }
};

} // namespace

// Other tests here compare against this address. If the setting were empty, a record that found no
// address would still match it, so this is ruled out separately.
TEST_F(ConfigReceiveTest, TheBuildSettingsNameTheDefaultAddress) {
    EXPECT_FALSE(defaultConfigUrl().empty());
    EXPECT_NE(defaultConfigUrl().find("config"), std::string::npos);
}

// The constructor alone does the work under test. A list whose first entry is text supplies the
// address and stays untouched; otherwise the default address is used and written back as the only
// entry. An empty list is still a well-formed one, so it is replaced without keeping a copy, while
// contents of the wrong shape are first kept under ".corrupt".
TEST_F(ConfigReceiveTest, ServerListFile) {
    const std::string path = documentsFile("serverList.plist");
    struct Case {
        const char* name;
        std::optional<std::string> fileBytes; // nullopt: no file
        std::string expectedUrl;              // empty: the default address
        bool rewritten;
        bool setAside;
    };
    const std::string twoEntries =
        *platform::PropertyList::serialize(json::array({"http://first.test:8092/config", "http://second.test:8092/config"}));
    const Case cases[] = {
        {"no file", std::nullopt, "", true, false},
        {"empty list", *platform::PropertyList::serialize(json::array()), "", true, false},
        {"two addresses", twoEntries, "http://first.test:8092/config", false, false},
        {"garbage", std::string("not a property list"), "", true, true},
        {"first entry no text", *platform::PropertyList::serialize(json::array({5, "http://x.test/config"})), "", true, true},
        {"a dictionary", *platform::PropertyList::serialize(json{{"a", "b"}}), "", true, true},
    };
    for (const auto& c : cases) {
        // The rows share one directory. A list or a ".corrupt" copy left by the previous row would
        // be taken for this row's result.
        platform::FileSystem::removeItem(path);
        platform::FileSystem::removeItem(path + ".corrupt");
        if (c.fileBytes) {
            ASSERT_TRUE(platform::FileSystem::writeAtomically(path, *c.fileBytes));
        }

        auto r = record();
        const std::string expected = c.expectedUrl.empty() ? defaultConfigUrl() : c.expectedUrl;
        EXPECT_EQ(r->apiUrl, expected) << c.name;
        const auto onDisk = platform::PropertyList::readFile(path);
        ASSERT_TRUE(onDisk.has_value()) << c.name;
        if (c.rewritten) {
            EXPECT_EQ(*onDisk, json::array({defaultConfigUrl()})) << c.name;
        } else {
            // Bytes are compared here, not the parsed list, so rewriting the same addresses in
            // another layout would fail too.
            EXPECT_EQ(platform::FileSystem::readFile(path), c.fileBytes) << c.name;
        }
        EXPECT_EQ(platform::FileSystem::readFile(path + ".corrupt").has_value(), c.setAside) << c.name;
        if (c.setAside) {
            EXPECT_EQ(platform::FileSystem::readFile(path + ".corrupt"), c.fileBytes) << c.name;
        }
    }
}

TEST_F(ConfigReceiveTest, AddressesAreRememberedForTheExtensionsAndTheNextStart) {
    auto r = record();
    r->didReceive({{"apiUrl", "http://api.test:8092/config"}, {"uploadUrl", "http://up.test/"}});
    EXPECT_EQ(r->apiUrl, "http://api.test:8092/config");

    // What follows reads the stored values and a new record, not `r`. The address is kept twice
    // under different keys: "kApiUrl" in the shared suite and "kLastApiUrl" in the standard
    // defaults.
    reopenApp();
    EXPECT_EQ(sharedDefaults().string("kApiUrl"), "http://api.test:8092/config");
    EXPECT_EQ(platform::UserDefaults::standard().string("kLastApiUrl"), "http://api.test:8092/config");
    EXPECT_EQ(sharedDefaults().string("uploadUrl"), "http://up.test/");

    // Without "apiUrl" the address in use is still remembered.
    auto fresh = record();
    // The empty reply moves only "kLastApiUrl", to the address `fresh` started with. "kApiUrl"
    // keeps the earlier value, since just a reply that names an address replaces it.
    fresh->didReceive(json::object());
    EXPECT_EQ(platform::UserDefaults::standard().string("kLastApiUrl"), fresh->apiUrl);
    EXPECT_EQ(sharedDefaults().string("kApiUrl"), "http://api.test:8092/config");

    // An unusable address changes nothing.
    fresh->didReceive({{"apiUrl", nullptr}});
    // This also shows that a new record starts from the server list file and not from the
    // remembered "kLastApiUrl".
    EXPECT_EQ(fresh->apiUrl, defaultConfigUrl());
}

// A version is banned when it is equal to or lower than "iosDisable", compared part by part as
// numbers: 1.9.10 is banned by 1.10.0 because 9 < 10, although as text "1.10.0" sorts first.
// Missing parts count as zero, so 1.2 equals 1.2.0. A limit that is no version bans nobody.
TEST_F(ConfigReceiveTest, BannedVersions) {
    struct Case {
        const char* app;
        const char* disable;
        bool banned;
    };
    const Case cases[] = {
        {"2.0", "1.9.9", false},   {"1.9.9", "2.0", true},     {"1.9.10", "1.10.0", true},
        {"1.10.0", "1.9.10", false}, {"1.2.3", "1.2.3", true}, {"1.2.3", "1.2.2", false},
        {"1.2", "1.2.0", true},    {"1.0.0", "", false},       {"1.0.0", "garbage", false},
    };
    auto& texts = QV_ZPConstant::sharedConstant();
    const std::pair<std::string, std::string> expected{texts.LocalizedWithStr("QV_VersionManageTool_Find"),
                                                       texts.LocalizedWithStr("ZP_BanUserCurrentVersion")};
    for (const auto& c : cases) {
        shell.blockingAlerts.clear();
        auto r = record();
        r->version = c.app;
        r->getDataWithDict({{"iosDisable", c.disable}});
        // getDataWithDict() raises no alert by itself, so the single alert expected comes from
        // this call. didReceive() needs no such extra call, as the end of the test shows.
        r->showDisableUse();
        ASSERT_EQ(shell.blockingAlerts.size(), c.banned ? 1u : 0u) << c.app << " vs " << c.disable;
        if (c.banned) {
            EXPECT_EQ(shell.blockingAlerts[0], expected);
        }
    }

    // Every applied reply tests again.
    shell.blockingAlerts.clear();
    auto r = record();
    r->didReceive({{"iosDisable", "999.0"}});
    r->didReceive({{"iosDisable", "999.0"}});
    EXPECT_EQ(shell.blockingAlerts.size(), 2u);
}

// The delay runs from the first reply and later ones do not restart it. Replies arrive at 0, 1 and
// 2 seconds; at 4.9 nothing has been sent, and at 5.0 the one request goes out. Counting from the
// last reply would give 7.
TEST_F(ConfigReceiveTest, OneVersionCheckFiveSecondsAfterRepliesInARow) {
    HttpTestServer http;
    http.reply("POST", "/newVersion", TestReply::json(R"({"resultCode":1,"data":{}})"));
    auto config = server().config;
    // The check derives its own address from this one, "/config" becoming "/newVersion" on the
    // same host, so it must point at the test server before the delay is over.
    config->apiUrl = http.url("/config");

    config->didReceive(json::object());
    clock->advance(1);
    config->didReceive(json::object());
    clock->advance(1);
    config->didReceive(json::object());
    clock->advance(2.9);
    EXPECT_EQ(versionRequestsMade(), 0u);
    EXPECT_TRUE(config->isVersionCheckPending());

    clock->advance(0.1);
    EXPECT_EQ(versionRequestsMade(), 1u);
    EXPECT_FALSE(config->isVersionCheckPending());
    clock->advance(30);
    EXPECT_EQ(versionRequestsMade(), 1u);

    // Zero open connections means the reply has been handled. Only then is the server asked how
    // many requests really arrived.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return versionRequestsMade() == 0; }, kPatienceSeconds));
    ASSERT_EQ(http.requestsTo("/newVersion").size(), 1u);
    EXPECT_EQ(http.requestsTo("/newVersion")[0].formValue("appType"), "2");

    // A reply after the check ran starts the next one.
    config->didReceive(json::object());
    EXPECT_TRUE(config->isVersionCheckPending());
}

TEST_F(ConfigReceiveTest, ServerNoticeIsShownOncePerTextAcrossRestarts) {
    const std::string path = documentsFile("messages.txt");
    auto notice = [](const std::string& text) { return json{{"ios", {{"message", text}}}}; };

    auto r = record();
    r->didReceive(notice("Maintenance tonight"));
    r->didReceive(notice("Maintenance tonight"));
    // Neither this reply nor the one without "ios" shows or stores anything: the file read below
    // holds just the two real texts.
    r->didReceive(notice(""));
    r->didReceive(json::object());
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"Maintenance tonight"});
    r->didReceive(notice("New servers"));
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{"Maintenance tonight", "New servers"}));
    EXPECT_EQ(platform::PropertyList::readFile(path),
              (json{{"Maintenance tonight", "1"}, {"New servers", "1"}}));

    reopenApp();
    auto fresh = record();
    fresh->didReceive(notice("Maintenance tonight"));
    fresh->didReceive(notice("New servers"));
    // The toast list is not emptied by reopenApp(), so a count still at 2 means that neither text
    // was shown again.
    EXPECT_EQ(shell.toasts.size(), 2u);
    fresh->didReceive(notice("Third"));
    EXPECT_EQ(shell.toasts.size(), 3u);
}

TEST_F(ConfigReceiveTest, AnUnreadableNoticeFileKeepsWhatIsKnownAndIsReplaced) {
    const std::string path = documentsFile("messages.txt");
    auto r = record();
    r->didReceive({{"ios", {{"message", "First"}}}});
    ASSERT_TRUE(platform::FileSystem::writeAtomically(path, "\x01garbage"));
    // The file can no longer tell that "First" was shown; the record has to know it from its own
    // memory. Saving "Second" then writes both texts, so the damaged file does not cost the older
    // entry.
    r->didReceive({{"ios", {{"message", "First"}}}});
    r->didReceive({{"ios", {{"message", "Second"}}}});
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(platform::PropertyList::readFile(path), (json{{"First", "1"}, {"Second", "1"}}));
}

TEST_F(ConfigReceiveTest, LastLoginTypeSurvivesARestart) {
    EXPECT_FALSE(record()->lastLoginType().has_value());
    // Zero is a real login type and must stay distinct from "nothing stored", hence the optional
    // result.
    record()->setLastLoginType(0);
    reopenApp();
    EXPECT_EQ(record()->lastLoginType(), std::optional<int64_t>(0));
    record()->setLastLoginType(1);
    reopenApp();
    EXPECT_EQ(record()->lastLoginType(), std::optional<int64_t>(1));
}
