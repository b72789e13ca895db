// A room notice of notice type 1, received over a real Prosody, brings the
// strong reminder up over the app's key window only when it came through
// the room it names and the room itself or a system account sent it: a
// plain member's notice, or one passed through another room, shows none.
// Closing it takes it away.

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
        if (auto shown = QV_StrongReminderView::shown()) shown->qv_close();
        AppDelegateHooks::resetForTesting();
        platform::PresentationList::shared().resetForTesting();
        platform::SystemSound::resetForTesting();
        window_.reset();
        SessionDispatchTest::TearDown();
    }
    // A notice of notice type 1 by `author`, naming the room `named`.
    static Json notice(const std::string& author, const std::string& named, const std::string& text) {
        Json body = record(Msg::kTypeTip, author, named);
        body["content"] = Json{{"noticeType", 1}, {"nickname", "Bea"}, {"userId", author}, {"text", text}};
        body["objectId"] = named;
        return body;
    }
    std::shared_ptr<QV_StrongReminderView> shown() {
        UiTestDriver driver(*window_);
        return std::dynamic_pointer_cast<QV_StrongReminderView>(driver.findByClass("QV_StrongReminderView"));
    }

    std::shared_ptr<platform::Window> window_;
};

TEST_F(RoomNoticeReminderTest, OnlyTheRoomItselfOrASystemAccountRaisesItThroughTheRoomItNames) {
    // The system account is a member too.
    const Room room = makeRoom("notices", {{kSystem, kPlain}});
    const Room other = makeRoom("others");
    platform::SharedContainer::defaults().set("downloadAvatarUrl", "http://127.0.0.1:9/avatars/");

    // A plain member's notice: stored, no reminder.
    const std::string fromMember = sendGroupchat(member(), room, notice(kThird, room.name, "From a member"));
    ASSERT_TRUE(waitForRow(room.name, fromMember)) << prosody().logText();
    EXPECT_FALSE(shown());

    // The other room passing on a notice that names this one: none.
    const std::string passed = platform::xmppstanza::newId();
    ASSERT_TRUE(roomSends(other, notice(kThird, room.name, "Passed on"), passed));
    ASSERT_TRUE(groupMarker(member(), kThird, other));
    EXPECT_FALSE(shown());

    // The room itself: the reminder comes over the key window.
    const std::string fromRoom = platform::xmppstanza::newId();
    ASSERT_TRUE(roomSends(room, notice(kThird, room.name, "Fire drill at ten"), fromRoom));
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    auto reminder = shown();
    ASSERT_TRUE(reminder) << "no reminder over the key window";
    UiTestDriver driver(*window_);
    EXPECT_TRUE(driver.findByText("Fire drill at ten"));
    EXPECT_TRUE(driver.findByText("Bea"));
    ASSERT_TRUE(driver.tap(reminder->ignoreButton));
    EXPECT_FALSE(shown());

    // A system account in the room.
    ASSERT_TRUE(enter(system(), room, kSystem));
    const std::string fromSystem = sendGroupchat(system(), room, notice(kSystem, room.name, "From the system"));
    ASSERT_TRUE(waitForRow(room.name, fromSystem));
    EXPECT_TRUE(shown());
}

} // namespace
