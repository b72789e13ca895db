// A room notice of notice type 1 from another member, received over a real
// Prosody, brings the strong reminder up over the app's key window; closing
// it takes it away.

#include "xmppSession/SessionDispatchTestSupport.h"

#include "AppDelegate.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "PresentationList.h"
#include "QV_StrongReminderView.h"
#include "Screen.h"
#include "SharedContainer.h"
#include "SystemSound.h"
#include "UiTestDriver.h"
#include "Window.h"

#include <cstdlib>
#include <memory>

namespace {

class RoomNoticeReminderTest : public SessionDispatchTest {
protected:
    void SetUp() override {
        // Its sound plays on no real device.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        SessionDispatchTest::SetUp();
        if (HasFatalFailure()) return;
        window_ = std::make_shared<platform::Window>(platform::Screen::bounds());
        window_->makeKeyAndVisible();
        installDesktopAppDelegateHooks();
    }
    void TearDown() override {
        AppDelegateHooks::resetForTesting();
        platform::PresentationList::shared().resetForTesting();
        platform::SystemSound::resetForTesting();
        window_.reset();
        SessionDispatchTest::TearDown();
    }

    std::shared_ptr<platform::Window> window_;
};

TEST_F(RoomNoticeReminderTest, AnotherMembersNoticeShowsTheReminderOverTheKeyWindow) {
    const Room room = makeRoom("notices");
    platform::SharedContainer::defaults().set("downloadAvatarUrl", "http://127.0.0.1:9/avatars/");
    Json body = record(Msg::kTypeTip, kThird, room.name);
    body["content"] = Json{{"noticeType", 1}, {"nickname", "Bea"}, {"userId", kThird}, {"text", "Fire drill at ten"}};
    body["objectId"] = room.name;

    const std::string id = sendGroupchat(member(), room, body);
    ASSERT_TRUE(waitForRow(room.name, id)) << prosody().logText();

    UiTestDriver driver(*window_);
    auto reminder = std::dynamic_pointer_cast<QV_StrongReminderView>(driver.findByClass("QV_StrongReminderView"));
    ASSERT_TRUE(reminder) << "no reminder over the key window";
    EXPECT_TRUE(driver.findByText("Fire drill at ten"));
    EXPECT_TRUE(driver.findByText("Bea"));
    ASSERT_TRUE(driver.tap(reminder->closeButton));
    EXPECT_FALSE(driver.findByClass("QV_StrongReminderView"));
}

} // namespace
