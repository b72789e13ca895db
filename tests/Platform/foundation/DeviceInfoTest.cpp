/*
 * Checks what DeviceInfo reports about the install, its languages and the machine, the
 * descriptions AppInfo gives, and the text form of Uuid. The DeviceInfo cases build on
 * AppHomeTest: home() is where the identifier file lies, and reopenApp() stands between two
 * queries to show which answers outlast a reopening. The identifier must outlast it through its
 * file, while a language list set for testing must not. Language cases choose the environment
 * through ScopedEnv before they ask. The Uuid case touches no home and is a plain TEST.
 */
#include "AppHome.h"
#include "AppInfo.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "ScopedEnv.h"
#include "Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::DeviceInfo;
using platform::FileSystem;
using platform::Uuid;

class DeviceInfoTest : public AppHomeTest {};

TEST_F(DeviceInfoTest, InstallIdentifierIsMadeOnceAndKept) {
    const std::string id = DeviceInfo::installIdentifier();
    EXPECT_TRUE(Uuid::isValid(id)) << id;
    EXPECT_EQ(DeviceInfo::installIdentifier(), id);
    reopenApp();
    EXPECT_EQ(DeviceInfo::installIdentifier(), id);
    // The file holds the identifier and one newline, so the whole contents are compared and not
    // just the beginning.
    EXPECT_EQ(FileSystem::readFile(home() + "/Library/InstallIdentifier"), id + "\n");

    // A damaged file gives a new identifier, which is kept from then on.
    ASSERT_TRUE(FileSystem::writeAtomically(home() + "/Library/InstallIdentifier", "garbage"));
    reopenApp();
    const std::string renewed = DeviceInfo::installIdentifier();
    EXPECT_TRUE(Uuid::isValid(renewed));
    EXPECT_NE(renewed, id);
    reopenApp();
    EXPECT_EQ(DeviceInfo::installIdentifier(), renewed);

    // Another install has another identifier.
    TemporaryAppHome other;
    EXPECT_NE(DeviceInfo::installIdentifier(), renewed);
}

TEST_F(DeviceInfoTest, LanguageTagsFollowThePhonePlatformsForm) {
    struct Case {
        std::string posix, tag;
    };
    // For zh the region picks the script: CN and SG give Hans, TW and HK give Hant, and zh alone
    // gives Hans with no region. The encoding after the dot is dropped. Of the modifiers after @,
    // latin becomes the script Latn and euro disappears. C, POSIX, the empty name and a name made
    // of digits give an empty tag, meaning no language.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh-Hans-CN"}, {"zh_TW.UTF-8", "zh-Hant-TW"}, {"zh_HK", "zh-Hant-HK"},
        {"zh_SG", "zh-Hans-SG"},       {"zh", "zh-Hans"},             {"en_US.UTF-8", "en-US"},
        {"en", "en"},                  {"de_DE@euro", "de-DE"},       {"sr_RS@latin", "sr-Latn-RS"},
        {"C", ""},                     {"POSIX", ""},                 {"C.UTF-8", ""},
        {"", ""},                      {"12_34", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceInfo::languageTagFromPosixLocale(c.posix), c.tag) << c.posix;
}

TEST_F(DeviceInfoTest, PreferredLanguagesComeFromTheEnvironment) {
    using List = std::vector<std::string>;
    struct Case {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        List expected;
    };
    // The rows go down in rank: LANGUAGE, LC_ALL, LC_MESSAGES, LANG. In the first,
    // zh_CN:en_US:zh_CN gives two tags, since the repeat is dropped and en_GB from LC_ALL is not
    // added. An empty LANGUAGE counts as unset. With C or nothing at all the answer is en-US, so
    // front() below has an element to return.
    const Case cases[] = {
        {"zh_CN:en_US:zh_CN", "en_GB.UTF-8", std::nullopt, "en_US.UTF-8", {"zh-Hans-CN", "en-US"}},
        {std::nullopt, "ja_JP.UTF-8", "en_GB.UTF-8", "zh_CN.UTF-8", {"ja-JP"}},
        {std::string(), std::nullopt, "en_GB.UTF-8", "zh_CN.UTF-8", {"en-GB"}},
        {std::nullopt, std::nullopt, std::nullopt, "zh_TW.UTF-8", {"zh-Hant-TW"}},
        {std::nullopt, std::nullopt, std::nullopt, "C.UTF-8", {"en-US"}},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"en-US"}},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so one row's variables are put back before the next row sets its
        // own. A nullopt unsets the variable, which keeps the locale of the machine running the
        // test out of the result.
        ScopedEnv env{{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages},
                      {"LANG", c.lang}};
        EXPECT_EQ(DeviceInfo::preferredLanguages(), c.expected);
        EXPECT_EQ(DeviceInfo::preferredLanguage(), c.expected.front());
    }
    DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN", "en"});
    EXPECT_EQ(DeviceInfo::preferredLanguage(), "zh-Hans-CN");
    // The list set for testing lasts until this reopening. After it the environment decides again,
    // and LANGUAGE has to be unset below because it would outrank LC_ALL.
    reopenApp();
    ScopedEnv env{{"LANGUAGE", std::nullopt}, {"LC_ALL", "en_US.UTF-8"}};
    EXPECT_EQ(DeviceInfo::preferredLanguage(), "en-US");
}

TEST_F(DeviceInfoTest, MachineAndAppDescriptions) {
    EXPECT_FALSE(DeviceInfo::model().empty());
    EXPECT_EQ(DeviceInfo::model(), DeviceInfo::model());
    EXPECT_EQ(DeviceInfo::systemName(), "Linux");
    EXPECT_FALSE(DeviceInfo::systemVersion().empty());
    EXPECT_FALSE(platform::AppInfo::shortVersion().empty());
    EXPECT_FALSE(platform::AppInfo::buildVersion().empty());
    // rfind from position 0 can match only at the very start, so the result 0 means the text
    // begins with "group.".
    EXPECT_EQ(platform::AppInfo::appGroupIdentifier().rfind("group.", 0), 0u);
}

TEST(Uuid, RandomVersion4Text) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string upper = Uuid::random();
        const std::string lower = Uuid::randomLowercase();
        for (const auto& u : {upper, lower}) {
            ASSERT_TRUE(Uuid::isValid(u)) << u;
            // In the 8-4-4-4-12 form, index 14 is the first digit of the third group, the version,
            // and index 19 the first digit of the fourth, whose top two bits are 10 and so leave
            // 8, 9, a or b.
            EXPECT_EQ(u[14], '4') << u;
            EXPECT_NE(std::string("89abAB").find(u[19]), std::string::npos) << u;
            // insert gives false for a text already in the set, so the 400 texts of the 200 rounds
            // must all differ.
            EXPECT_TRUE(seen.insert(u).second) << u;
        }
        EXPECT_EQ(upper.find_first_of("abcdef"), std::string::npos) << upper;
        EXPECT_EQ(lower.find_first_of("ABCDEF"), std::string::npos) << lower;
    }
    // In order: empty, no hyphens, a last character that is no hex digit, one digit too many, and
    // an underscore where the first hyphen belongs.
    for (const std::string bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                                  "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "E621E1F8_C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(Uuid::isValid(bad)) << bad;
}
