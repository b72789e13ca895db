// The device's privacy answers for the app: kept in the home across a
// reopening, one kind apart from another, and an unreadable file moved
// aside (not lost) when the next answer is written.

#include "AppHome.h"
#include "FileSystem.h"
#include "PrivacySettings.h"

#include <gtest/gtest.h>

using platform::FileSystem;
using platform::PrivacySettings;

using PrivacySettingsTest = AppHomeTest;

TEST_F(PrivacySettingsTest, AnswersAreKeptAcrossAReopeningUntilForgotten) {
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kMicrophone), std::nullopt);
    PrivacySettings::setAnswer(PrivacySettings::kMicrophone, 2);
    PrivacySettings::setAnswer(PrivacySettings::kLocation, 4);
    reopenApp();
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kMicrophone), 2);
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kLocation), 4);
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kCamera), std::nullopt);
    PrivacySettings::setAnswer(PrivacySettings::kMicrophone, std::nullopt);
    reopenApp();
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kMicrophone), std::nullopt);
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kLocation), 4);
}

TEST_F(PrivacySettingsTest, AnUnreadableFileCountsAsNoAnswersAndIsMovedAsideWhenOneIsWritten) {
    const std::string file = PrivacySettings::filePath();
    ASSERT_TRUE(FileSystem::createDirectories(home() + "/System"));
    ASSERT_TRUE(FileSystem::writeAtomically(file, "not a property list"));
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kCamera), std::nullopt);
    PrivacySettings::setAnswer(PrivacySettings::kCamera, 3);
    EXPECT_EQ(FileSystem::readFile(file + ".corrupt"), "not a property list");
    EXPECT_EQ(PrivacySettings::answer(PrivacySettings::kCamera), 3);
}
