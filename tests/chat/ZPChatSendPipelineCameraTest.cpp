// Whether the chat may use the camera: a device without one says so, a
// refused or restricted use offers the settings, anything else goes on.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "CaptureDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the chat's camera check through a table of device states and compares the returned answer,
// the toasts and the alert for each. The fixture collects toasts through the app delegate's hook,
// and both that hook and the capture devices are shared by the whole process, so they are put back
// around each test. For a refused or restricted camera the test also answers the alert and follows
// it to the settings address.
class ZPChatSendPipelineCameraTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        // The hook's lambda holds this fixture, so it goes before the fixture does; a toast after
        // that would write into a destroyed list.
        AppDelegateHooks::shared().toast = nullptr;
        platform::CaptureDevices::resetForTesting();
        ChatScreenTest::TearDown();
    }
    std::vector<std::string> toasts;
};

TEST_F(ZPChatSendPipelineCameraTest, TheCameraMayBeUsedUnlessMissingRefusedOrRestricted) {
    using Auth = platform::CaptureAuthorization;
    // allowed is the expected return value; toast and alert name the message expected with it. No
    // row expects both.
    struct Case {
        const char* what;
        bool hasCamera;
        Auth status;
        bool allowed;
        bool toast;
        bool alert;
    } cases[] = {
        {"not asked yet", true, Auth::NotDetermined, true, false, false},
        {"allowed", true, Auth::Authorized, true, false, false},
        {"refused", true, Auth::Denied, false, false, true},
        {"restricted", true, Auth::Restricted, false, false, true},
        {"no camera", false, Auth::Authorized, false, true, false},
    };
    auto chat = openChat(friendRow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        platform::CaptureDevices::resetForTesting();
        // The row without a camera keeps the status Authorized, so only the missing device can
        // account for its refusal.
        if (!c.hasCamera) platform::CaptureDevices::shared().setCameras({});
        platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video, c.status);
        EXPECT_EQ(chat->checkCameraLimits(), c.allowed);
        settle();
        EXPECT_EQ(toasts, c.toast ? std::vector<std::string>{localized("ZP_CameraBad")} : std::vector<std::string>{});
        auto alert = std::dynamic_pointer_cast<platform::AlertController>(navigation->presentedViewController());
        EXPECT_EQ(alert != nullptr, c.alert);
        if (!alert) continue;
        EXPECT_EQ(alert->title(), localized("ZP_CameraNotTake"));
        // The order matters, not just the words: answer(0) below picks a button by its index, and
        // index 0 has to be the settings one.
        ASSERT_EQ(alert->buttonTitles(),
                  (std::vector<std::string>{localized("Quvo_ZPSetting_QuvoVC_Set"), localized("ZP_Cencal")}));
        // The settings answer opens the app's settings page where there is one.
        std::vector<std::string> opened;
        platform::Application::shared().registerUrlHandler("app-settings", [&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        EXPECT_TRUE(alert->answer(0));
        settle();
        EXPECT_EQ(opened, std::vector<std::string>{platform::Application::kOpenSettingsURL});
        // The handler refers to opened, which ends with this pass of the loop, so it must be taken
        // out before then.
        platform::Application::shared().unregisterUrlHandler("app-settings");
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
    }
}

} // namespace
