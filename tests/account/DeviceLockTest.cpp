// The device lock on the real window: the settings screen's switch and
// change-code row, the lock screen's modes (set a code typed twice, a
// confirmation that differs, a wrong code that shakes, change, turn off,
// cancel), the dots and the delete key read back as pixels, the app
// delegate showing the unlock screen once after the main screen and once
// per trip to the background, and the wrong-code limit that a restart
// keeps. Time runs on the manual clock.
#include "ShellTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_NumLock_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDeviceLock_QVVC.h"
#include "QV_ZPImageView.h"
#include "SecureStore.h"
#include "Switch.h"
#include "TestRun.h"

#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("DeviceLockTest", 120);

namespace {

using Lock = QV_NumLock_QVViewController;

constexpr const char* kCode = "246810";

class DeviceLockTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        answerTheSyncWithEmptyLists();
        Lock::forgetCode();
    }

    static std::optional<std::string> storedCode() { return platform::SecureStore::app().get(Lock::kCodeKey); }

    // The settings screen, pushed on the app's stack.
    std::shared_ptr<QV_ZPDeviceLock_QVVC> openSettings() {
        if (!driver) launch();
        auto screen = std::make_shared<QV_ZPDeviceLock_QVVC>();
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        return screen;
    }
    // The app restarted: a fresh app delegate and window on the same
    // secure store and clock, showing the main screen as after a sign-in.
    void restartToMainScreen() {
        driver.reset();
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        launchToMainScreen();
        driver->layout();
    }

    size_t locksShown() const { return driver->findAllByTag(Lock::kDropTag).size(); }
    void tapDigit(char d) { ASSERT_TRUE(driver->tap(driver->findByTag(Lock::kDigitButtonTag + (d - '0')))) << d; }
    void type(const std::string& digits) {
        for (char d : digits) tapDigit(d);
        // The dots' fade and any shake end.
        advance(0.6);
        driver->layout();
    }
    // A tap on a row of the settings screen reaches the screen in a later
    // main-loop task.
    void tapRow(const std::shared_ptr<platform::View>& row) {
        ASSERT_TRUE(driver->tap(row));
        advance(0);
        driver->layout();
    }
    std::string hint() const {
        auto drop = driver->findByTag(Lock::kDropTag);
        if (!drop) return {};
        // The hint is the lock screen's only plain label above the dots.
        for (const auto& view : drop->superview()->superview()->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(view); label && view->className() == "Label")
                return label->text();
        return {};
    }
    // The dots as drawn: '*' for a typed digit (dark centre), '.' for an
    // empty place (white centre), '?' otherwise.
    std::string dots() const {
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        std::string out;
        for (int i = 0; i < static_cast<int>(Lock::kCodeLength); ++i) {
            auto drop = driver->findByTag(Lock::kDropTag + i);
            if (!drop) return "no dots";
            const platform::Color c = probe.at(drop->frameInWindow().center());
            out += PixelProbe::near(c, platform::Color::fromRgb(0x4A4A4A), 0.1) ? '*'
                   : PixelProbe::near(c, platform::Color::whiteColor())          ? '.'
                                                                                  : '?';
        }
        return out;
    }
    bool rowShown(const QV_ZPDeviceLock_QVVC& screen) const {
        // The change-code row's arrow, drawn grey on white, or the page
        // background where the row is hidden.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        const platform::Rect arrow = screen.setIV->frameInWindow();
        const platform::Rect area(arrow.maxX() - 33, arrow.y() + 15, 20, 20);
        const auto arrowGrey = [](platform::Color c) {
            return PixelProbe::near(c, platform::Color::fromRgb(0xB5B5B5), 0.1);
        };
        return probe.count(area, arrowGrey) > 0;
    }
};

TEST_F(DeviceLockTest, SettingACodeTypedTwiceStoresItAndTurnsTheSwitchOn) {
    auto screen = openSettings();
    EXPECT_FALSE(screen->setSwitch->isOn());
    EXPECT_TRUE(screen->setIV->isHidden());
    EXPECT_FALSE(rowShown(*screen));
    ASSERT_TRUE(driver->tap(screen->setSwitch));
    EXPECT_FALSE(screen->setSwitch->isOn()) << "the switch waits for the code";
    ASSERT_EQ(locksShown(), 1u);
    EXPECT_EQ(hint(), localized("ZP_SetPassword"));
    EXPECT_FALSE(screen->numLockVC->cancelBtn->isHidden());

    for (char d : std::string("135")) tapDigit(d);
    advance(0.5);
    EXPECT_EQ(dots(), "***...");
    tapDigit('7');
    tapDigit('9');
    tapDigit('0');
    advance(0.5);
    EXPECT_EQ(hint(), localized("ZP_PleaseEnterAgain"));
    EXPECT_EQ(dots(), "......");
    EXPECT_FALSE(storedCode());

    for (char d : std::string("135790")) tapDigit(d);
    const auto toasts = driver->toastTexts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZP_SetUpSuccess")), toasts.end());
    advance(0.6);
    driver->layout();
    EXPECT_EQ(storedCode(), "135790");
    EXPECT_EQ(locksShown(), 0u);
    EXPECT_TRUE(screen->setSwitch->isOn());
    EXPECT_FALSE(screen->setIV->isHidden());
    EXPECT_TRUE(rowShown(*screen));
    driver->writeSnapshot("settings-on");
}

TEST_F(DeviceLockTest, AConfirmationThatDiffersShakesAndDiscardsBothEntries) {
    auto screen = openSettings();
    ASSERT_TRUE(driver->tap(screen->setSwitch));
    type("111111");
    for (char d : std::string("111112")) tapDigit(d);
    EXPECT_EQ(hint(), localized("ZP_NotMatch"));
    EXPECT_TRUE(screen->numLockVC->dropV->animationForKey(Lock::kShakeAnimationKey));
    advance(0.6);
    EXPECT_EQ(dots(), "......");
    // The first entry starts again: one entry of the old code is not enough.
    type("111111");
    EXPECT_EQ(hint(), localized("ZP_PleaseEnterAgain"));
    EXPECT_FALSE(storedCode());
    type("111111");
    EXPECT_EQ(storedCode(), "111111");
}

TEST_F(DeviceLockTest, AWrongCodeShakesTheDotsClearsThemAndKeepsTheLock) {
    Lock::storeCode(kCode);
    launchToMainScreen();
    driver->layout();
    ASSERT_EQ(locksShown(), 1u);
    auto lock = AppDelegate::shared().numLockVC;
    EXPECT_TRUE(lock->cancelBtn->isHidden()) << "unlock mode has no way out";
    EXPECT_EQ(hint(), localized("ZP_PassWord"));
    for (char d : std::string("24681")) tapDigit(d);
    advance(0.5);
    EXPECT_EQ(dots(), "*****.");
    tapDigit('1');
    // The dot row swings 20 points to each side over half a second.
    const platform::Rect rest = lock->dropV->frame();
    double widest = 0;
    for (int i = 0; i < 10; ++i) {
        advance(0.05);
        widest = std::max(widest, std::abs(lock->dropV->presentationFrame().x() - rest.x()));
    }
    EXPECT_GT(widest, 10);
    EXPECT_LE(widest, Lock::kShakeOffset + 0.5);
    advance(0.1);
    EXPECT_FALSE(lock->dropV->animationForKey(Lock::kShakeAnimationKey));
    EXPECT_EQ(lock->dropV->presentationFrame().x(), rest.x());
    EXPECT_EQ(dots(), "......");
    EXPECT_EQ(hint(), localized("ZP_PasswordError"));
    EXPECT_EQ(locksShown(), 1u);
    EXPECT_TRUE(AppDelegate::shared().isShowDeviceLock);
    driver->writeSnapshot("wrong-code");

    type(kCode);
    EXPECT_EQ(locksShown(), 0u);
    EXPECT_FALSE(AppDelegate::shared().isShowDeviceLock);
    EXPECT_EQ(Lock::failedAttempts(), 0);
}

TEST_F(DeviceLockTest, ChangingTheCodeAsksForTheOldOneThenTheNewOneTwice) {
    Lock::storeCode(kCode);
    auto screen = openSettings();
    EXPECT_TRUE(screen->setSwitch->isOn());
    EXPECT_TRUE(rowShown(*screen));
    tapRow(screen->setIV);
    ASSERT_EQ(locksShown(), 1u);
    EXPECT_TRUE(screen->numLockVC->isSet);
    EXPECT_FALSE(screen->numLockVC->cancelBtn->isHidden());
    EXPECT_EQ(hint(), localized("ZP_PassWord"));
    type("000000");
    EXPECT_EQ(hint(), localized("ZP_PasswordError")) << "a wrong old code stays in verification";
    type(kCode);
    EXPECT_EQ(hint(), localized("ZP_ResetPassword"));
    type("975310");
    EXPECT_EQ(hint(), localized("ZP_PleaseEnterAgain"));
    EXPECT_EQ(storedCode(), kCode);
    type("975310");
    EXPECT_EQ(storedCode(), "975310");
    EXPECT_EQ(locksShown(), 0u);
    EXPECT_TRUE(screen->setSwitch->isOn());
    EXPECT_FALSE(screen->setIV->isHidden());
}

TEST_F(DeviceLockTest, TurningTheLockOffAsksForTheCodeThenDeletesIt) {
    Lock::storeCode(kCode);
    auto screen = openSettings();
    ASSERT_TRUE(driver->tap(screen->setSwitch));
    EXPECT_TRUE(screen->setSwitch->isOn()) << "the switch waits for the code";
    ASSERT_EQ(locksShown(), 1u);
    EXPECT_TRUE(screen->numLockVC->isClose);
    EXPECT_FALSE(screen->numLockVC->cancelBtn->isHidden());
    type("123456");
    EXPECT_TRUE(storedCode());
    type(kCode);
    EXPECT_FALSE(storedCode());
    EXPECT_FALSE(platform::SecureStore::app().contains(Lock::kFailedAttemptsKey));
    EXPECT_EQ(locksShown(), 0u);
    advance(0.3);
    EXPECT_FALSE(screen->setSwitch->isOn());
    EXPECT_TRUE(screen->setIV->isHidden());
    driver->layout();
    EXPECT_FALSE(rowShown(*screen));
}

TEST_F(DeviceLockTest, CancelLeavesCodeSwitchAndRowAsTheyWere) {
    struct Case {
        const char* name;
        bool withCode;
        bool changeRow; // else the switch
        const char* typed;
    };
    for (const Case& c : {Case{"set, after the first entry", false, false, "112233"},
                          Case{"set, midway", false, false, "11"}, Case{"turn off", true, false, "246"},
                          Case{"change, after the old code", true, true, kCode}}) {
        SCOPED_TRACE(c.name);
        if (c.withCode) Lock::storeCode(kCode);
        else Lock::forgetCode();
        auto screen = openSettings();
        if (c.changeRow) tapRow(screen->setIV);
        else ASSERT_TRUE(driver->tap(screen->setSwitch));
        ASSERT_EQ(locksShown(), 1u);
        type(c.typed);
        ASSERT_TRUE(driver->tap(screen->numLockVC->cancelBtn));
        advance(0.3);
        EXPECT_EQ(locksShown(), 0u);
        EXPECT_EQ(storedCode().has_value(), c.withCode);
        if (c.withCode) {
            EXPECT_EQ(storedCode(), kCode);
        }
        EXPECT_EQ(screen->setSwitch->isOn(), c.withCode);
        EXPECT_EQ(screen->setIV->isHidden(), !c.withCode);
        screen->actionQuit();
        advance(0.5);
    }
}

TEST_F(DeviceLockTest, TheDeleteKeyTakesBackTheLastDigitAndNothingWhenEmpty) {
    auto screen = openSettings();
    ASSERT_TRUE(driver->tap(screen->setSwitch));
    auto lock = screen->numLockVC;
    ASSERT_TRUE(driver->tap(lock->deleteBtn));
    EXPECT_EQ(lock->numlockStr, "");
    type("1234");
    EXPECT_EQ(dots(), "****..");
    driver->writeSnapshot("four-typed");
    ASSERT_TRUE(driver->tap(lock->deleteBtn));
    advance(0.5);
    EXPECT_EQ(lock->numlockStr, "123");
    EXPECT_EQ(dots(), "***...");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(driver->tap(lock->deleteBtn));
    advance(0.5);
    EXPECT_EQ(lock->numlockStr, "");
    EXPECT_EQ(dots(), "......");
    // Six digits after the deletions: the entry is evaluated as the first.
    type("445566");
    EXPECT_EQ(hint(), localized("ZP_PleaseEnterAgain"));
    EXPECT_EQ(lock->oldStr, "445566");
}

TEST_F(DeviceLockTest, TheKeypadLiesWhereItsRowsAndColumnsSay) {
    Lock::storeCode(kCode);
    launchToMainScreen();
    driver->layout();
    const double w = platform::Screen::width();
    const double top = (platform::Screen::height() - 218) / 2;
    const PixelProbe probe(AppDelegate::shared().window->snapshot());
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        auto key = std::dynamic_pointer_cast<QV_NumLockButton>(driver->findByTag(Lock::kDigitButtonTag + d));
        ASSERT_TRUE(key);
        const platform::Rect f = key->frameInWindow();
        const double x = d == 0 ? (w - 64) / 2 : (w - 272) / 2 + 104 * ((d - 1) % 3);
        const double y = d == 0 ? top + 228 : top + 76 * ((d - 1) / 3);
        EXPECT_EQ(f, platform::Rect(x, y, 64, 64));
        EXPECT_EQ(key->number(), static_cast<unsigned>(d));
        EXPECT_EQ(key->letters(), d == 0 ? "" : Lock::lettersForNum(d));
        // The round key's grey rim on the left edge, white at its centre
        // (the digit is drawn higher up) and outside its corner.
        EXPECT_TRUE(PixelProbe::near(probe.at({f.x() + 0.5, f.center().y}), platform::Color::lightGrayColor(), 0.15))
            << PixelProbe::describe(probe.at({f.x() + 0.5, f.center().y}));
        EXPECT_TRUE(PixelProbe::near(probe.at({f.x() + 2, f.y() + 2}), platform::Color::whiteColor()));
        EXPECT_GT(probe.count(platform::Rect(f.x() + 20, f.y() + 13, 24, 23),
                              [](platform::Color c) { return c.red < 0.4 && c.green < 0.4 && c.blue < 0.4; }),
                  0)
            << "no digit drawn";
    }
    EXPECT_EQ(Lock::lettersForNum(7), "PQRS");
    EXPECT_EQ(Lock::lettersForNum(1), " ");
    EXPECT_EQ(Lock::lettersForNum(10), "");
    const auto dot = driver->findByTag(Lock::kDropTag + 5)->frameInWindow();
    EXPECT_EQ(dot, platform::Rect((w - 160) / 2 + 160, top - 40, 12, 12));
    driver->writeSnapshot("keypad");
}

TEST_F(DeviceLockTest, TheUnlockScreenShowsOnceAfterTheMainScreenAndOncePerTripToTheBackground) {
    // Without a code nothing is shown.
    launchToMainScreen();
    driver->layout();
    EXPECT_EQ(locksShown(), 0u);
    setState(platform::ApplicationState::Background);
    setState(platform::ApplicationState::Active);
    EXPECT_EQ(locksShown(), 0u);

    Lock::storeCode(kCode);
    restartToMainScreen();
    AppDelegate& app = AppDelegate::shared();
    EXPECT_EQ(locksShown(), 1u);
    EXPECT_TRUE(app.isShowDeviceLock);
    // Trips while it shows, and a second main screen, stack nothing.
    for (int i = 0; i < 2; ++i) {
        setState(platform::ApplicationState::Background);
        setState(platform::ApplicationState::Active);
    }
    app.showMainUI();
    EXPECT_EQ(locksShown(), 1u);
    type(kCode);
    EXPECT_EQ(locksShown(), 0u);
    EXPECT_FALSE(app.isShowDeviceLock);
    setState(platform::ApplicationState::Active);
    EXPECT_EQ(locksShown(), 0u) << "coming back shows nothing new";
    setState(platform::ApplicationState::Background);
    EXPECT_EQ(locksShown(), 1u);
    setState(platform::ApplicationState::Active);
    EXPECT_EQ(locksShown(), 1u);
}

TEST_F(DeviceLockTest, WrongCodesWaitLongerAndLongerAfterTheFreeOnes) {
    struct Case {
        int failures;
        double wait;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{4, 0}, Case{5, 60}, Case{6, 300}, Case{7, 900}, Case{8, 3600},
                          Case{40, 3600}})
        EXPECT_EQ(Lock::waitAfterFailures(c.failures), c.wait) << c.failures;

    // A last wrong code dated ahead of the clock (the clock was put back)
    // waits from now, not until that date; unreadable entries count nothing.
    auto& store = platform::SecureStore::app();
    store.set(Lock::kFailedAttemptsKey, "5");
    store.set(Lock::kLastFailureKey, std::to_string(static_cast<int64_t>((platform::wallNow() + 86400) * 1000)));
    EXPECT_EQ(Lock::remainingWait(), 60);
    advance(30);
    EXPECT_EQ(Lock::remainingWait(), 30);
    store.set(Lock::kFailedAttemptsKey, "five");
    EXPECT_EQ(Lock::failedAttempts(), 0);
    EXPECT_EQ(Lock::remainingWait(), 0);
}

TEST_F(DeviceLockTest, TheWrongCodeCountSurvivesARestartAndTheFifthStillWaits) {
    Lock::storeCode(kCode);
    launchToMainScreen();
    driver->layout();
    for (int i = 0; i < 4; ++i) type("000000");
    EXPECT_EQ(hint(), localized("ZP_PasswordError"));
    EXPECT_EQ(Lock::failedAttempts(), 4);

    restartToMainScreen();
    ASSERT_EQ(locksShown(), 1u);
    EXPECT_EQ(hint(), localized("ZP_PassWord")) << "four wrong codes cost no wait";
    type("000000");
    EXPECT_EQ(Lock::failedAttempts(), 5);
    const auto secondsHint = [](int s) {
        std::string text = localized("ZPDeviceLock_WaitSeconds");
        return text.replace(text.find("%@"), 2, std::to_string(s));
    };
    EXPECT_EQ(hint(), secondsHint(60));
    auto lock = AppDelegate::shared().numLockVC;
    EXPECT_TRUE(lock->isWaiting());
    type(kCode);
    EXPECT_EQ(lock->numlockStr, "") << "the keypad refuses digits while the wait runs";
    EXPECT_EQ(dots(), "......");
    EXPECT_EQ(locksShown(), 1u);
    driver->writeSnapshot("waiting");

    // A restart does not end the wait; it goes on counting down (1.2 s
    // have passed while typing).
    advance(19.5);
    restartToMainScreen();
    lock = AppDelegate::shared().numLockVC;
    EXPECT_TRUE(lock->isWaiting());
    EXPECT_EQ(hint(), secondsHint(40));
    advance(39);
    EXPECT_TRUE(lock->isWaiting());
    advance(1);
    EXPECT_FALSE(lock->isWaiting());
    EXPECT_EQ(hint(), localized("ZP_PassWord"));

    // The sixth wrong code waits five minutes, shown in minutes.
    type("000000");
    std::string minutes = localized("ZPDeviceLock_WaitMinutes");
    EXPECT_EQ(hint(), minutes.replace(minutes.find("%@"), 2, "5"));
    advance(300);
    type(kCode);
    EXPECT_EQ(locksShown(), 0u);
    EXPECT_EQ(Lock::failedAttempts(), 0);
    EXPECT_FALSE(platform::SecureStore::app().contains(Lock::kLastFailureKey));
}

} // namespace
