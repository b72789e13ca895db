/*
 * Checks that the panel's three code lists stay parallel to the emoji table, one entry per row:
 * the file name bare, the English and Chinese codes in square brackets. Each pass sets the
 * language before resetting the constants, then reads the table and builds the panel, so both are
 * made under the language being tried.
 */
#include "emojiViewController.h"

#include "AppHome.h"
#include "DeviceInfo.h"
#include "QV_ZPConstant.h"
#include "Screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

// The panel reads its code lists from the built constants database.
class EmojiCodeListsTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        ::unsetenv("ZPCHAT_RESOURCES");
        QV_ZPConstant::resetForTesting();
    }
    void TearDown() override {
        QV_ZPConstant::resetForTesting();
        platform::DeviceInfo::setPreferredLanguagesForTesting({});
        AppHomeTest::TearDown();
    }
};

TEST_F(EmojiCodeListsTest, TheListsFollowTheEmojiTableWhateverTheLanguage) {
    for (const char* language : {"zh-Hans-CN", "en-US"}) {
        SCOPED_TRACE(language);
        platform::DeviceInfo::setPreferredLanguagesForTesting({language});
        QV_ZPConstant::resetForTesting();
        const auto rows = QV_ZPConstant::sharedConstant().emojiArray();
        // An empty table must stop the test here, since front() and back() below need at least one
        // row.
        ASSERT_FALSE(rows.empty());
        auto panel = emojiViewController::initWithFrame(emojiViewController::standardFrame());
        ASSERT_EQ(panel->imageArray.size(), rows.size());
        ASSERT_EQ(panel->shortNameArrayE.size(), rows.size());
        ASSERT_EQ(panel->shortNameArrayC.size(), rows.size());
        EXPECT_EQ(panel->imageArray.front(), rows.front()["filename"].get<std::string>());
        // A row whose English name is "smile" has to give "[smile]".
        EXPECT_EQ(panel->shortNameArrayE.front(), "[" + rows.front()["english"].get<std::string>() + "]");
        EXPECT_EQ(panel->shortNameArrayC.back(), "[" + rows.back()["chinese"].get<std::string>() + "]");
    }
}

} // namespace
