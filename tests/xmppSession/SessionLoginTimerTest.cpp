// The session's own timers on the manual clock: the 10-second re-login
// timer while not online, and the reconnect alert with its half-second step,
// its waiting indicator, its toasts and its 30-second time-out.

#include "SessionTestSupport.h"

#include "NetworkReachability.h"

#include <gtest/gtest.h>

// Logs the session in and out, or answers its reconnect alert, and then moves the manual clock
// with advance() up to and past a deadline, while runUntil() and settle() give the traffic with
// the server time to be handled. The first group watches reconnectTimer next to isLogined, which
// reads -1 offline, 0 connecting and 1 online. The second group goes through answerAlert(), which
// stops before the half-second step, so a test can check the state on both sides of it. Recorders
// are created only after the login or logout whose notifications they must not count.
class SessionLoginTimerTest : public SessionTest {};

TEST_F(SessionLoginTimerTest, LogoutWhileRepairingArmsTheTimerThatLogsInAgainAfterTenSeconds) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_FALSE(session().reconnectTimer);

    session().logout();
    ASSERT_EQ(session().isLogined, -1);
    ASSERT_TRUE(session().reconnectTimer) << "a logout while repairing is on arms the timer";
    // Created after the logout, so the logout's own -1 is not in the list and states[0] belongs to
    // the timer.
    LoginStateRecorder states;
    // 9.9 s plus the later 0.1 s lands exactly on the 10-second deadline, so the two steps pin it
    // from both sides. The settle in between must not use up that last tenth.
    advance(9.9);
    settle(0.2, 0.0);
    EXPECT_TRUE(states.states.empty()) << "fired early";
    advance(0.1);
    // The timer logs out (no change from -1 but its notification) and in.
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();
    // A lower bound: only the first two states and the last one are fixed.
    ASSERT_GE(states.states.size(), 3u);
    EXPECT_EQ(states.states[0], -1);
    EXPECT_EQ(states.states[1], 0);
    EXPECT_EQ(states.states.back(), 1);
    EXPECT_FALSE(session().reconnectTimer) << "online: no timer";
}

TEST_F(SessionLoginTimerTest, LogoutWithRepairSwitchedOffArmsNoTimer) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    std::vector<bool> repairAtNotification;
    auto token = platform::observe(
        ZPXMPP::kLoginStateNotification,
        [&](const platform::Notification&) { repairAtNotification.push_back(session().isReconnect()); });

    // As the app shell does on entering the background.
    session().setIsReconnect(false);
    session().logout();
    EXPECT_FALSE(session().reconnectTimer);
    ASSERT_EQ(repairAtNotification.size(), 1u);
    // The notification's follow-up switched repair back on; the disconnect
    // step then switched it off again.
    EXPECT_FALSE(session().isReconnect());
    // Six times the 10-second delay, so a timer armed by mistake would have fired by now.
    advance(60.0);
    settle(0.3, 0.0);
    EXPECT_EQ(session().isLogined, -1);
    // The one attempt is the login at the start of the test.
    EXPECT_EQ(session().stream()->attemptCount(), 1);
}

TEST_F(SessionLoginTimerTest, TimerFiringWhileOnlineOnlyClearsItself) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    LoginStateRecorder states;
    // Being online leaves no timer, so one is planted by hand. Its callback is empty, and the
    // action is called directly, so whatever changes comes from xmppTimerAction().
    session().setReconnectTimer(platform::RunLoop::main().postAfter(10.0, [] {}));
    session().xmppTimerAction();
    EXPECT_FALSE(session().reconnectTimer);
    EXPECT_EQ(session().isLogined, 1);
    EXPECT_TRUE(states.states.empty());
}

TEST_F(SessionLoginTimerTest, ConnectingArmsTheTimerAndGoingOnlineClearsIt) {
    // A paused server holds the login at 0; otherwise it could be online before the timer is
    // looked at.
    prosody().pause();
    session().login();
    ASSERT_EQ(session().isLogined, 0);
    ASSERT_TRUE(session().reconnectTimer);
    // A second reference, because the session drops its own. It shows that the timer was cancelled
    // and not merely forgotten.
    auto armed = session().reconnectTimer;
    prosody().resume();
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();
    EXPECT_FALSE(session().reconnectTimer);
    EXPECT_FALSE(armed->isValid());
}

// The shell's waiting indicator as the reconnect alert drives it.
class SessionReconnectAlertTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        auto& hooks = AppDelegateHooks::shared();
        // Both hooks write to one list, which keeps their order: "show:" plus the text from this
        // one, a bare "show" or "hide" from the other.
        hooks.showProgressIndicatorWithText = [this](const std::string& t) {
            indicator.push_back("show:" + t);
        };
        hooks.setProgressIndicatorVisible = [this](bool visible) {
            indicator.push_back(visible ? "show" : "hide");
        };
    }

    // Shows the alert and answers it with `button` once the shell has it.
    void answerAlert(long button) {
        // The shell gets the alert only after half a second, hence the advance. Button 0 cancels
        // and 1 confirms. What a confirmation sets off after its own half second is left to the
        // caller.
        session().showXmppOfflineAlert();
        advance(0.5);
        ASSERT_EQ(shell.alerts.size(), 1u);
        const auto alert = shell.alerts.front();
        EXPECT_EQ(alert->tag, ZPXMPP::kReconnectAlertTag);
        EXPECT_EQ(alert->message, text("ZP_Reconnect"));
        ASSERT_EQ(alert->buttons.size(), 2u);
        alert->tap(button);
    }

    static std::string text(const std::string& key) {
        return QV_ZPConstant::sharedConstant().LocalizedWithStr(key);
    }

    std::vector<std::string> indicator;
};

TEST_F(SessionReconnectAlertTest, CancelDoesNothing) {
    answerAlert(0);
    advance(1.0);
    settle(0.2, 0.0);
    EXPECT_EQ(session().isLogined, -1);
    // No login came before, so a null stream shows that not even a connection was begun.
    EXPECT_EQ(session().stream(), nullptr);
    EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(SessionReconnectAlertTest, ConfirmWithoutNetworkTellsSoAndStaysDown) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    platform::NetworkReachability::setStateForTesting(0u);
    answerAlert(1);
    EXPECT_EQ(session().isLogined, -1);
    // The toast is there before the clock moves again: without network the answer does not wait
    // for the half-second step.
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{text("ZP_NetWorkError")}));
    advance(1.0);
    settle(0.2, 0.0);
    EXPECT_TRUE(indicator.empty());
}

TEST_F(SessionReconnectAlertTest, ConfirmWhileOfflineReconnectsBehindTheIndicatorAndToastsTheSuccess) {
    answerAlert(1);
    EXPECT_EQ(session().isLogined, -1) << "the reconnect waits half a second";
    advance(0.5);
    EXPECT_EQ(indicator, (std::vector<std::string>{"show:" + text("ZP_Connection")}));
    EXPECT_EQ(session().isLogined, 0);
    EXPECT_TRUE(session().timer) << "the 30-second timer runs while connecting";
    ASSERT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{text("ZP_ConnectSuccessfully")}));
    EXPECT_EQ(indicator.back(), "hide");
    EXPECT_FALSE(session().timer);
    EXPECT_FALSE(session().isShowLoginChange);
}

TEST_F(SessionReconnectAlertTest, ConfirmAgainstASilentServerFailsAfterThirtySeconds) {
    // Paused, not killed: the attempt hangs at 0 instead of failing, so only the time-out can end
    // it.
    prosody().pause();
    answerAlert(1);
    advance(0.5);
    ASSERT_EQ(session().isLogined, 0);
    // The 30 seconds count from the start of the attempt, not from the tap: 29.9 s shows nothing,
    // and 0.1 s more brings the failure.
    advance(29.9);
    EXPECT_TRUE(shell.toasts.empty());
    advance(0.1);
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{text("ZP_ConnectFailed")}));
    EXPECT_EQ(indicator.back(), "hide");
    EXPECT_FALSE(session().timer);
    prosody().resume();
}

TEST_F(SessionReconnectAlertTest, ConfirmWhileOnlineLeavesTheSessionAlone) {
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    LoginStateRecorder states;
    answerAlert(1);
    advance(0.5);
    settle(0.2, 0.0);
    EXPECT_TRUE(states.states.empty());
    EXPECT_TRUE(indicator.empty());
    EXPECT_FALSE(session().timer);
}

TEST_F(SessionReconnectAlertTest, ConfirmAgainstADeadServerToastsTheFailureAtOnce) {
    // A killed server makes the connection itself fail, so the toast does not depend on the
    // 30-second timer.
    prosody().kill();
    answerAlert(1);
    advance(0.5);
    ASSERT_TRUE(runUntil([&] { return !shell.toasts.empty(); }, kPatienceSeconds, 0.0));
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_EQ(shell.toasts, (std::vector<std::string>{text("ZP_ConnectFailed")}));
    EXPECT_EQ(indicator.back(), "hide");
    EXPECT_FALSE(session().timer);
    // The 30-second timer is gone: no second toast.
    advance(31.0);
    settle(0.2, 0.0);
    EXPECT_EQ(shell.toasts.size(), 1u);
}
