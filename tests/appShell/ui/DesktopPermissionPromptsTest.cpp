// The desktop window asks the person for the microphone and the camera:
// an alert over the window, whose answer reaches every waiting request
// and is kept for the next one.

#include "ShellTestSupport.h"

#include "AudioSession.h"
#include "CaptureDevices.h"
#include "DesktopPermissionPrompts.h"
#include "QV_ZPConstant.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class DesktopPermissionPromptsTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        platform::AudioSession::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        launch();
        installDesktopPermissionPrompts();
    }
    void TearDown() override {
        platform::AudioSession::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        ShellHttpTest::TearDown();
    }
};

TEST_F(DesktopPermissionPromptsTest, TheMicrophoneQuestionIsAnsweredInTheWindowAndKept) {
    auto& session = platform::AudioSession::shared();
    std::vector<bool> answers;
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    auto alert = driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localized("ZPDesktop_MicrophoneQuestion"));
    EXPECT_EQ(driver->alerts().size(), 1u) << "one question for both requests";
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_Allow")));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(session.recordPermission(), platform::RecordPermission::Granted);
    // Known now: answered at once, nothing asked.
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(driver->topAlert(), nullptr);
}

TEST_F(DesktopPermissionPromptsTest, ARefusedCameraStaysRefused) {
    auto& devices = platform::CaptureDevices::shared();
    std::optional<bool> answer;
    devices.requestAccess(platform::CaptureMediaType::Video, [&](bool granted) { answer = granted; });
    auto alert = driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localized("ZPDesktop_CameraQuestion"));
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_DontAllow")));
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(devices.authorizationStatus(platform::CaptureMediaType::Video),
              platform::CaptureAuthorization::Denied);
}

} // namespace
