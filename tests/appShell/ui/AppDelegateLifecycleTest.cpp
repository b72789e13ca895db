// The app going to the background and back against a real Prosody: the chat
// connection signs out without reconnecting and signs in again, the offline
// time, the expired messages, the device lock, the background task, the
// network going and coming back, and the extensions' copy of the database.
#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "QV_NumLock_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "Label.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "ZPAppShellNotifications.h"

#include <algorithm>
#include <filesystem>

namespace {

// The helpers write messages through the app's own objects but count them over a separate
// read-only connection, so a test sees what is in the database file and not what an object still
// holds in memory.
class LifecycleTest : public ShellTest {
protected:
    // A text message from the peer in my store.
    static std::shared_ptr<QV_ZPMessageObject> storeMessage(const std::string& id, double deleteTime = 0) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->fromUserId = std::string(kPeer);
        m->toUserId = std::string(kMe);
        m->messageId = id;
        m->type = QV_ZPMessageObject::kTypeText;
        m->content = "hello " + id;
        m->timeSend = platform::wallNow();
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        // The delete time goes straight into the stored row after the insert. With the default of
        // 0 the row stays as insert wrote it.
        if (deleteTime > 0) {
            auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
            // A table name cannot be bound to a placeholder, so it is quoted into the statement;
            // the time and the id are bound.
            EXPECT_TRUE(db->executeUpdate("UPDATE " + platform::Database::quoteIdentifier(std::string("msg_") + kPeer) +
                                              " SET deleteTime=? WHERE messageId=?",
                                          deleteTime, id));
        }
        return m;
    }
    // Returns -1 when the file does not open or no row comes back, so a failed read can never pass
    // for a count of 0.
    static int64_t storedCount(const std::string& path, const std::string& id) {
        auto opened = platform::Database::open(path, platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery("SELECT count(*) FROM " +
                                          platform::Database::quoteIdentifier(std::string("msg_") + kPeer) +
                                          " WHERE messageId=?",
                                      id);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    static std::string sharedCopyPath() {
        // The file name is dereferenced without a check, so this holds only for a user id that
        // yields one, as kMe does.
        return platform::AppPaths::sharedContainer() + "/" + *ZPSharedDatabaseCopy::databaseFileName(kMe);
    }
    // Whether a presence of that type from my app's connection reached `peer`.
    static bool sawPresence(const SessionPeer& peer, const std::string& type) {
        // Presences from other resources of the account, the peer's own among them, are skipped by
        // the resource in the sender's address. An available presence carries no type in XMPP, so
        // an empty type asks for "online" and "unavailable" for the sign-out.
        return std::any_of(peer.presences.begin(), peer.presences.end(), [&](const platform::XmlElement& p) {
            return p.type() == type && p.from().find("/tolmar") != std::string::npos;
        });
    }
};

// A second connection of the same account acts as the witness: the server tells it when the app's
// connection comes and goes, so the sign-out is seen from outside and not just in the session's
// own state.
TEST_F(LifecycleTest, BackgroundSignsOutForGoodAndForegroundSignsInAndPurges) {
    auto pc = connectPeer(kMe, "pc");
    // A server delivers presences only to resources that have announced themselves, so the witness
    // must send its own before the app signs in.
    pc->send(platform::XmlElement::presence());
    launchToMainScreen();
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    ASSERT_TRUE(pc->waitFor([&] { return sawPresence(*pc, ""); }));

    // The recorders are made after the launch and just before the change of state, so the counts
    // of one belong to this trip alone.
    NotificationRecorder background(zpappshell::kApplicationDidEnterBackground);
    NotificationRecorder audioStop(zpappshell::kAllAudioPlayerStop);
    setState(platform::ApplicationState::Background);
    EXPECT_EQ(background.count, 1);
    EXPECT_EQ(audioStop.count, 1);
    EXPECT_TRUE(pc->waitFor([&] { return sawPresence(*pc, "unavailable"); })) << "no unavailable presence";
    EXPECT_GT(platform::UserDefaults::standard().integer(std::string("lastOfflineTime_") + kMe), 0);
    // Well past the session's re-login timer: it stays out.
    for (int i = 0; i < 8; ++i) settle(0.05, 5);
    EXPECT_NE(session().isLogined, 1);
    // Either no stream at all or a disconnected one counts as signed out.
    EXPECT_FALSE(session().stream() && session().stream()->isConnected());

    // An expired message and a current one wait for the return.
    storeMessage("gone", platform::wallNow() - 5);
    // This one gets no delete time and must survive, which shows that the purge picks out expired
    // rows and does not empty the table.
    storeMessage("kept");
    // The contact row carries the same id as the message table's name, so the messages to be
    // purged belong to a stored contact when the app returns.
    auto peerRow = std::make_shared<QV_ZPUserObject>();
    peerRow->userId = kPeer;
    peerRow->userNickname = "Peer";
    peerRow->status = 2;
    peerRow->content = "last";
    peerRow->chatRecordTimeOut = "1";
    peerRow->insert();
    peerRow->update();

    NotificationRecorder foreground(zpappshell::kApplicationWillEnterForeground);
    setState(platform::ApplicationState::Active);
    EXPECT_EQ(foreground.count, 1);
    // Signing in needs the server and so is waited for. The database is read only afterwards, when
    // the purge must be done too.
    EXPECT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();
    const std::string db = home() + "/Documents/" + kMe + ".db";
    EXPECT_EQ(storedCount(db, "gone"), 0);
    EXPECT_EQ(storedCount(db, "kept"), 1);
}

TEST_F(LifecycleTest, WithALockCodeTheLockShowsOnceAndTheRightCodeOpensIt) {
    // The code is stored before the launch, because the main screen asks for it as soon as it is
    // made.
    platform::SecureStore::app().set(QV_NumLock_QVViewController::kCodeKey, "246810");
    launchToMainScreen();
    AppDelegate& app = AppDelegate::shared();
    ASSERT_TRUE(app.isShowDeviceLock) << "a new main screen asks for the code";
    // Each lock screen has one key for the digit 2, so counting the views with that tag counts the
    // lock screens: 1 is a single lock, 2 would be one stacked on another, 0 is none.
    auto lockKeys = [&] { return driver->findAllByTag(QV_NumLock_QVViewController::kDigitButtonTag + 2).size(); };
    EXPECT_EQ(lockKeys(), 1u);
    setState(platform::ApplicationState::Background);
    setState(platform::ApplicationState::Active);
    EXPECT_EQ(lockKeys(), 1u) << "the lock is shown once";

    // A digit's tag is the base tag plus its value, so '4' taps kDigitButtonTag + 4. The assertion
    // inside leaves only this lambda, not the test.
    auto type = [&](const std::string& digits) {
        for (char d : digits)
            ASSERT_TRUE(driver->tap(driver->findByTag(QV_NumLock_QVViewController::kDigitButtonTag + (d - '0'))));
    };
    // Only the last digit is wrong. Nothing confirms the entry, so the sixth digit itself must
    // trigger the check, and the keys must then accept a new code from the start.
    type("246811");
    EXPECT_EQ(QV_NumLock_QVViewController::failedAttempts(), 1);
    EXPECT_EQ(lockKeys(), 1u);
    type("246810");
    EXPECT_FALSE(app.isShowDeviceLock);
    EXPECT_EQ(lockKeys(), 0u);

    // Locked again by the next trip to the background.
    setState(platform::ApplicationState::Background);
    // The lock is counted while still in the background, so it is up before the app comes back and
    // not put there by the return.
    EXPECT_EQ(lockKeys(), 1u);
}

// The first trip is ended by returning and the second by running out of time; after both, the id
// must be invalid and the platform must count no running task.
TEST_F(LifecycleTest, OneBackgroundTaskPerTripEndedByReturnOrExpiry) {
    AppDelegate& app = launch();
    auto& application = platform::Application::shared();
    setState(platform::ApplicationState::Background);
    const auto first = app.taskId;
    ASSERT_NE(first, platform::Application::kInvalidBackgroundTask);
    app.endCall(); // the background steps again, in the background
    // Running the background steps twice must not begin a second task. A new id would overwrite
    // the first one, and that task could then no longer be ended.
    EXPECT_EQ(app.taskId, first);
    EXPECT_EQ(application.runningBackgroundTaskCount(), 1u);

    setState(platform::ApplicationState::Active);
    EXPECT_EQ(app.taskId, platform::Application::kInvalidBackgroundTask);
    EXPECT_EQ(application.runningBackgroundTaskCount(), 0u);
    app.endCall(); // active: nothing
    EXPECT_EQ(application.runningBackgroundTaskCount(), 0u);

    setState(platform::ApplicationState::Background);
    const auto second = app.taskId;
    EXPECT_NE(second, platform::Application::kInvalidBackgroundTask);
    // A new id shows that the second trip began its own task and did not keep the one already
    // ended.
    EXPECT_NE(second, first);
    // The app stays in the background here, so only the expiry can end the task. One second past
    // the limit makes sure it has been reached.
    advance(platform::Application::kBackgroundTaskSeconds + 1);
    EXPECT_EQ(app.taskId, platform::Application::kInvalidBackgroundTask);
    EXPECT_FALSE(app.timer);
    EXPECT_EQ(application.runningBackgroundTaskCount(), 0u);
}

TEST_F(LifecycleTest, LosingTheNetworkSignsOutAndShowsTheBarRegainingItSignsIn) {
    auto& main = launchToMainScreen();
    ASSERT_TRUE(loginAndWait()) << prosody().logText();
    EXPECT_FALSE(main.msgVc->topPrompV);

    platform::NetworkReachability::setStateForTesting(0);
    // None of these four checks runs the loop first, so signing out and showing the bar must both
    // happen inside the state change itself. No reconnect timer may remain, or the session would
    // keep trying without a network.
    EXPECT_NE(session().isLogined, 1);
    EXPECT_FALSE(session().reconnectTimer);
    EXPECT_TRUE(main.msgVc->topPrompV);
    EXPECT_TRUE(main.msgVc->qv_isShowTopPromptV());

    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    // The bar goes with the network's return, without waiting for the sign-in, which takes a round
    // trip to the server.
    EXPECT_FALSE(main.msgVc->topPrompV);
    EXPECT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();

    // A call takes the changes for itself while it runs; then they are the
    // app's again.
    std::vector<int> callSaw;
    // The handler stays in force for as long as the returned handle is held. It writes to callSaw
    // by reference, so the vector must outlive it.
    auto call = ZPNetworkMonitor::shared().pushStatusHandler([&](int status) { callSaw.push_back(status); });
    platform::NetworkReachability::setStateForTesting(0);
    EXPECT_EQ(callSaw, (std::vector<int>{ZPNetworkMonitor::kNotReachable}));
    // With the call's handler on top, the loss does not reach the app: the session stays signed in
    // and no bar appears.
    EXPECT_EQ(session().isLogined, 1);
    EXPECT_FALSE(main.msgVc->topPrompV);
    call.reset();
    // The network was left at 0 during the call, so it is first made reachable; the 0 that follows
    // is then a real change for the app to hear.
    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    platform::NetworkReachability::setStateForTesting(0);
    EXPECT_NE(session().isLogined, 1);
    EXPECT_TRUE(main.msgVc->topPrompV);
    platform::NetworkReachability::setStateForTesting(platform::NetworkReachability::kReachable);
    EXPECT_TRUE(runUntil([&] { return session().isLogined == 1; })) << prosody().logText();
}

// Both ways out of the app are tried with a contact written just before, while its copy is still
// waiting. Each must finish the copy before returning, since no loop runs afterwards.
TEST_F(LifecycleTest, TheExtensionsCopyHoldsTheLastWriteBeforeBackgroundAndQuit) {
    AppDelegate& app = launch();
    const std::string copy = sharedCopyPath();
    // A contact written: the copy is asked for, and made a little later.
    auto storeContact = [](const std::string& id) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "Contact " + id;
        row->status = 2;
        EXPECT_TRUE(row->insert()) << id;
    };
    // The copy is opened anew for each count, so the answer comes from the file as it stands at
    // that moment; -1 means it could not be read.
    auto contactsInCopy = [&](const std::string& id) -> int64_t {
        auto opened = platform::Database::open(copy, platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery("SELECT count(*) FROM friend WHERE userId=?", id);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    };
    storeContact("20001");
    // Without this the test would prove nothing: had the copy been made at once, going to the
    // background would have had nothing left to finish.
    ASSERT_TRUE(ZPSharedDatabaseCopy::shared().hasPendingCopies());
    setState(platform::ApplicationState::Background);
    EXPECT_EQ(contactsInCopy("20001"), 1) << "in the copy when the handler returns";

    // The app is active again before the second contact is stored, so only the call to
    // applicationWillTerminate is left to copy it.
    setState(platform::ApplicationState::Active);
    storeContact("20002");
    app.applicationWillTerminate();
    EXPECT_EQ(contactsInCopy("20002"), 1);
    auto opened = platform::Database::open(copy, platform::OpenMode::ReadOnly);
    ASSERT_TRUE(opened) << opened.error;
    // SQLite answers this with a single row "ok" when the file is sound. By now the copy has been
    // made more than once, so this also covers writing over an earlier one.
    auto rs = opened.database->executeQuery("PRAGMA integrity_check");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), "ok");
}

} // namespace
