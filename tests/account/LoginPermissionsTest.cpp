// The questions for the location and the microphone across restarts of the
// app on one home: a start with the automatic login and locating on asks
// only what it uses (the location), the first voice recording asks for the
// microphone, and a second start on the same home asks nothing, at start
// or at the next recording, which then does what the answer allows.

#include "LoginScreenTestSupport.h"

#include "AudioSession.h"
#include "BuildSettings.h"
#include "CaptureDevices.h"
#include "DesktopPermissionPrompts.h"
#include "LocationService.h"
#include "PresentationListItem.h"
#include "QV_ZPAudioRecorder_QVViewController.h"

#include <gtest/gtest.h>

namespace {

class LoginPermissionsTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        forgetAnswers();
        BuildSettings::shared().set("locationServicesEnabled", true);
        BuildSettings::shared().set("locationAuthorizationStatus", 0);
        BuildSettings::shared().set("locationPosition", nlohmann::json{{"latitude", 22.5431}, {"longitude", 113.9}});
    }
    void TearDown() override {
        forgetAnswers();
        LoginScreenTest::TearDown();
    }
    static void forgetAnswers() {
        platform::AudioSession::shared().resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::LocationService::resetForTesting();
    }

    // A start with the saved sign-in: the configuration (locating on), the
    // automatic login half a second later, the main screen.
    void startSignedIn() {
        platform::SecureStore::app().set("myToken", kSavedToken);
        platform::UserDefaults::standard().set("AutoLogin", true);
        serveConfig({{"isOpenPositionService", 0}, {"XMPPDomain", "zpchat.test"}});
        http.reply("POST", "/user/login/auto",
                   ok({{"userId", "10050"}, {"access_token", "tok-renewed"}, {"salt", "9c1f"}}));
        launchToLogin();
        installDesktopPermissionPrompts();
        ASSERT_TRUE(waitForStartUp());
        advance(0.6);
        ASSERT_TRUE(waitFor([&] { return mainScreenShown(); }));
        settle(0.3, 0.0);
    }
    // What a new process on the same home starts from: the shell's and the
    // platform's objects fresh, the files of the home as they are.
    void restart() {
        driver.reset();
        login.reset();
        resetShellObjects();
        resetLoginObjects();
        platform::AudioSession::shared().relaunchForTesting();
        platform::CaptureDevices::relaunchForTesting();
        platform::LocationService::relaunchForTesting();
        reopenApp();
        server().isLogin = false;
        server().access_token.reset();
        shell.toasts.clear();
        http.clearRequests();
    }
    // The permission questions on screen.
    std::vector<std::string> questions() const {
        std::vector<std::string> asked;
        for (const auto& alert : driver->alerts())
            if (alert->title() == localized("ZPDesktop_PermissionTitle")) asked.push_back(alert->message());
        return asked;
    }
    // The voice recorder sheet, as a composer opens it: the first use of
    // the microphone.
    std::shared_ptr<QV_ZPAudioRecorder_QVViewController> openVoiceRecorder() {
        auto sheet = std::make_shared<QV_ZPAudioRecorder_QVViewController>();
        sheet->qv_maxTime = 60;
        sheet->init();
        AppDelegate::shared().navigation->pushViewController(sheet, false);
        settle(0.2, 0.0);
        return sheet;
    }
};

TEST_F(LoginPermissionsTest, AnAnswerIsAskedOnceAtItsFirstUseAndKeptAcrossARestart) {
    struct Case {
        const char* button;
        platform::LocationAuthorizationStatus location;
        bool records;
    };
    for (const Case& c : {Case{"ZPDesktop_DontAllow", platform::LocationAuthorizationStatus::Denied, false},
                          Case{"ZPDesktop_Allow", platform::LocationAuthorizationStatus::AuthorizedWhenInUse, true}}) {
        SCOPED_TRACE(c.button);
        forgetAnswers();
        startSignedIn();
        // The sign-in locates: its question, and no other (nothing records).
        EXPECT_EQ(questions(), std::vector<std::string>{localized("ZPDesktop_LocationQuestion")});
        ASSERT_TRUE(driver->answerAlert(localized(c.button)));
        settle(0.2, 0.0);
        EXPECT_TRUE(questions().empty());
        // The first recording asks for the microphone.
        auto first = openVoiceRecorder();
        EXPECT_EQ(questions(), std::vector<std::string>{localized("ZPDesktop_MicrophoneQuestion")});
        ASSERT_TRUE(driver->answerAlert(localized(c.button)));
        settle(0.2, 0.0);
        first.reset();

        restart();
        startSignedIn();
        EXPECT_TRUE(questions().empty()) << "nothing is asked at the second start";
        EXPECT_EQ(platform::LocationService::authorizationStatus(), c.location);
        auto next = openVoiceRecorder();
        EXPECT_TRUE(questions().empty()) << "nor at the next recording";
        EXPECT_EQ(next->audioRecorder != nullptr, c.records);
        const std::vector<std::string> refusal{localized("ZP_CanNotOpenMicr")};
        EXPECT_EQ(shell.toasts, c.records ? std::vector<std::string>{} : refusal);

        next.reset();
        restart();
    }
}

} // namespace
