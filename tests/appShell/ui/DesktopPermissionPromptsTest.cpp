// The desktop window asks the person for the microphone, the camera and
// the location: an alert over the window, whose answer reaches every
// waiting request and is kept for the next one; its page of the system
// settings changes an answer.

#include "ShellTestSupport.h"

#include "AudioSession.h"
#include "CaptureDevices.h"
#include "DesktopPermissionPrompts.h"
#include "LocationService.h"
#include "QV_ZPConstant.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Takes the microphone, camera and location requests of the platform services through the alerts
// that installDesktopPermissionPrompts() brings up, then reads the outcome from the callbacks and
// from the stored status. A request made while its status is undecided puts up a question; the
// test finds it with driver->topAlert() and presses a button by its localized title. The services
// are shared by the whole process, so the fixture resets them before the launch and again after
// the test. Otherwise an answer kept by one test would leave the next without its question.
class DesktopPermissionPromptsTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        platform::AudioSession::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::LocationService::resetForTesting();
        launch();
        installDesktopPermissionPrompts();
    }
    void TearDown() override {
        platform::LocationService::resetForTesting();
        platform::AudioSession::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        ShellHttpTest::TearDown();
    }
};

TEST_F(DesktopPermissionPromptsTest, TheMicrophoneQuestionIsAnsweredInTheWindowAndKept) {
    auto& session = platform::AudioSession::shared();
    std::vector<bool> answers;
    // Both requests are made while the permission is undecided, so neither callback may run yet
    // and the list stays empty until the button is pressed.
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    auto alert = driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localized("ZPDesktop_MicrophoneQuestion"));
    EXPECT_EQ(driver->alerts().size(), 1u) << "one question for both requests";
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_Allow")));
    // Read straight after the button, with no wait between, so both callbacks must have run by the
    // time answerAlert returns. Two entries also mean that neither request was answered twice.
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(session.recordPermission(), platform::RecordPermission::Granted);
    // Known now: answered at once, nothing asked.
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(driver->topAlert(), nullptr);
}

TEST_F(DesktopPermissionPromptsTest, ARefusedCameraStaysRefused) {
    auto& devices = platform::CaptureDevices::shared();
    // Empty until the callback runs. A plain bool starting at false would pass the refusal check
    // even if no answer came.
    std::optional<bool> answer;
    devices.requestAccess(platform::CaptureMediaType::Video, [&](bool granted) { answer = granted; });
    auto alert = driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), localized("ZPDesktop_CameraQuestion"));
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_DontAllow")));
    // The camera's answer may arrive after the button press has returned, so it is waited for; the
    // assert also keeps the line below from reading an empty optional.
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(devices.authorizationStatus(platform::CaptureMediaType::Video),
              platform::CaptureAuthorization::Denied);
}

// The location question: the answer reaches the waiting manager's start,
// which then reports the device's position; a refusal reports the refusal.
struct DesktopPromptsLocationReports : platform::LocationManagerDelegate {
    // Collects positions, not calls: one update carrying two locations adds two entries, which
    // matters to the size check in the test below.
    std::vector<platform::Location> fixes;
    std::vector<platform::LocationError> failures;
    void didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& l) override {
        fixes.insert(fixes.end(), l.begin(), l.end());
    }
    void didFailWithError(platform::LocationManager&, const platform::LocationError& e) override { failures.push_back(e); }
};

TEST_F(DesktopPermissionPromptsTest, TheLocationQuestionIsAnsweredInTheWindow) {
    struct Case {
        const char* button;
        platform::LocationAuthorizationStatus status;
        bool located;
    };
    for (const Case& c : {Case{"ZPDesktop_Allow", platform::LocationAuthorizationStatus::AuthorizedWhenInUse, true},
                          Case{"ZPDesktop_DontAllow", platform::LocationAuthorizationStatus::Denied, false}}) {
        SCOPED_TRACE(c.button);
        // The second case must not inherit the Allow of the first: the service is reset, the
        // prompts are installed again, and configure() puts the status back to NotDetermined so
        // that a question is due.
        platform::LocationService::resetForTesting();
        installDesktopPermissionPrompts();
        platform::LocationService::configure({true, platform::LocationAuthorizationStatus::NotDetermined,
                                              platform::LocationCoordinate{22.5431, 113.9}});
        auto reports = std::make_shared<DesktopPromptsLocationReports>();
        auto manager = std::make_shared<platform::LocationManager>();
        manager->delegate = reports;
        manager->requestWhenInUseAuthorization();
        // Updates are started before the question is answered, and nothing starts them again
        // later. The answer alone must set the waiting start going.
        manager->startUpdatingLocation();
        auto alert = driver->topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), localized("ZPDesktop_LocationQuestion"));
        ASSERT_TRUE(driver->answerAlert(localized(c.button)));
        // Either kind of report ends the wait, so the refused case need not run into the time
        // limit waiting for a position that never comes.
        ASSERT_TRUE(runUntil([&] { return !reports->fixes.empty() || !reports->failures.empty(); }));
        EXPECT_EQ(platform::LocationService::authorizationStatus(), c.status);
        // With Allow this is exactly 1. With Don't Allow it is 0, and then the wait above can only
        // have ended on a failure, so the refusal was reported too.
        EXPECT_EQ(reports->fixes.size(), c.located ? 1u : 0u);
        EXPECT_EQ(driver->topAlert(), nullptr);
    }
}

} // namespace

namespace {

// The app's page of the system settings: each kind with its answer; a tap
// allows what is not allowed and takes back what is, and the next request
// hears the change without a question.
TEST_F(DesktopPermissionPromptsTest, TheSystemSettingsPageChangesAnAnswer) {
    auto& session = platform::AudioSession::shared();
    // Set directly, without a question, so that the page opens with one refused kind beside two
    // that were never asked.
    session.setRecordPermission(platform::RecordPermission::Denied);
    platform::Application::shared().openURL(platform::Application::kOpenSettingsURL);
    auto page = driver->topAlert();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), localized("ZPDesktop_PrivacyTitle"));
    // The order counts as well as the titles: Done is at 0 and the microphone at 1, which the
    // later at(1) relies on.
    EXPECT_EQ(page->buttonTitles(),
              (std::vector<std::string>{localized("ZPDesktop_PrivacyDone"),
                                        localized("ZPDesktop_PrivacyMicrophoneNotAllowed"),
                                        localized("ZPDesktop_PrivacyCameraNotAsked"),
                                        localized("ZPDesktop_PrivacyLocationNotAsked")}));
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_PrivacyMicrophoneNotAllowed")));
    EXPECT_EQ(session.recordPermission(), platform::RecordPermission::Granted);
    // The button is looked up on the alert in front, so the page must still be there, or be back,
    // after the microphone tap.
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_PrivacyCameraNotAsked")));
    EXPECT_EQ(platform::CaptureDevices::shared().authorizationStatus(platform::CaptureMediaType::Video),
              platform::CaptureAuthorization::Authorized);
    // Taken anew from the front, because the titles carry the state: the microphone's button must
    // now read as allowed.
    page = driver->topAlert();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->buttonTitles().at(1), localized("ZPDesktop_PrivacyMicrophoneAllowed"));
    ASSERT_TRUE(driver->answerAlert(localized("ZPDesktop_PrivacyDone")));
    EXPECT_EQ(driver->topAlert(), nullptr);
    std::optional<bool> granted;
    session.requestRecordPermission([&](bool answer) { granted = answer; });
    // The callback must run within the request itself; an empty optional does not equal true, so a
    // late answer fails here.
    EXPECT_EQ(granted, true);
    EXPECT_EQ(driver->topAlert(), nullptr) << "nothing asked";
}

} // namespace
