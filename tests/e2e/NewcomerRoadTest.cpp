// A newcomer's first road through the window, against the whole local
// server stack (the development API server and a real Prosody), as one
// person walks it: the phone registration with the stack's captcha and SMS
// code and the profile step, to the main screen online; a friend found on
// the add-friend page's search, asked, and accepted by the friend (the
// app's own classes in a process of their own, zpchat-e2e-client), and a
// second friend's request accepted on the new-friend list, both then shown
// on the contacts tab; the chat opened from there, a text sent and
// one received; the stack's sample messages (the very command
// `scripts/run-server send-samples` runs) arriving in the open chat, the
// link's page covering the chat and leaving by its back button and by the
// desktop back key; and the chat's settings opened from its title bar.
// With ZPCHAT_TEST_OUTPUT set, a snapshot of each step is written there.

#include "AccountStackRoadTestSupport.h"

#include "ClientProcess.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_AddFriend_QVController.h"
#include "QV_Addressbook_QVController.h"
#include "QV_SearchFriendResult_QVController.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPNewFriend_QVViewController.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "ShownTexts.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextView.h"
#include "ChatMoreButton.h"
#include "ZPChatComposer.h"
#include "ZPChatTapRoutes.h"
#include "ZPImageLoader.h"
#include "ZPTabButton.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

extern char** environ;

// The whole stack starts, two friends' client processes run beside it, and
// the road walks a dozen screens.
ZPCHAT_TEST_TIME_LIMIT("NewcomerRoadTest", 120);

namespace {

using json = nlohmann::json;
using Msg = QV_ZPMessageObject;

constexpr const char* kNewcomerPhone = "13900000611";
constexpr const char* kNewcomerPassword = "nina-pw1";
constexpr const char* kFriendPhone = "13900000612";
constexpr const char* kFriendPassword = "bob-pw1";
constexpr const char* kFriendName = "Bob";
constexpr const char* kOtherFriendPhone = "13900000613";
constexpr const char* kOtherFriendName = "Carol";

// The sample messages send-samples sends: five texts and a sticker, then
// one of every other kind.
constexpr size_t kSampleCount = 5 + 17;

class NewcomerRoadTest : public AccountStackRoadTest {
protected:
    void SetUp() override {
        AccountStackRoadTest::SetUp();
        // As in the desktop window: a hardware keyboard, none comes up.
        platform::ScreenProfile profile = platform::Screen::current();
        profile.keyboardHeight = 0;
        platform::Screen::setProfile(profile);
    }
    void TearDown() override {
        if (HasFailure() && driver) {
            const std::string path = driver->writeSnapshot("failure");
            if (!path.empty()) std::printf("snapshot of the failed road: %s\n", path.c_str());
        }
        // The friends' processes go before the stack.
        for (auto* process : {&bob, &carol}) {
            if (*process && HasFailure())
                std::fprintf(stderr, "--- log of %s ---\n%s\n", (*process)->home().c_str(),
                             (*process)->logText().c_str());
            process->reset();
        }
        AccountStackRoadTest::TearDown();
    }

    // ---- the friends, each in a process of their own

    // A user made by the operator (no SMS code asked), signed in on a
    // process of its own and online.
    std::unique_ptr<ClientProcess> startFriend(const std::string& phone, const std::string& nickname,
                                               const std::string& password, int64_t& userId) {
        devserver::NewUser person;
        person.phone = phone;
        person.nickname = nickname;
        auto operatorOptions = stack->api().options();
        operatorOptions.signUp.smsCodes = false;
        std::string error;
        const auto made = devserver::createUser(operatorOptions, person, password, &error);
        EXPECT_TRUE(made) << error;
        userId = made.value_or(0);
        auto process = std::make_unique<ClientProcess>(
            (zpchat::testing::executableDir() / "zpchat-e2e-client").string(),
            std::vector<std::string>{"--api-key", kAccountRoadApiKey, "--ca-file", stack->caFile()},
            home() + "/" + nickname + "-home");
        const bool online = does(*process, {{"op", "fetchConfig"}, {"url", stack->configUrl()}}) &&
                            does(*process, {{"op", "signIn"}, {"phone", phone}, {"password", password}}) &&
                            does(*process, {{"op", "loginXmpp"}});
        EXPECT_TRUE(online) << nickname << " is not online";
        return process;
    }
    // One command to a friend's process, the window's loop running while
    // it works.
    json ask(ClientProcess& process, const json& command) {
        const auto answer = process.ask(command, [&](const auto& done) { return runUntil(done); });
        EXPECT_TRUE(answer) << "no answer to " << command.dump();
        return answer.value_or(json::object());
    }
    bool does(ClientProcess& process, const json& command) {
        const json answer = ask(process, command);
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer.value("ok", false);
    }

    // `scripts/run-server send-samples --from FROM --to TO`, run as that
    // script runs it: zpchat-devserver on the stack's data and ports, the
    // sender's password in a file. Waits for its end on the window's loop;
    // its exit status, or -1 when it could not start or did not end.
    int sendSamples(int64_t from, int64_t to, const std::string& password) {
        const std::string passwordFile = home() + "/samples-password";
        const std::string logFile = home() + "/samples.log";
        std::ofstream(passwordFile) << password << "\n";
        const auto& o = stack->api().options();
        std::vector<std::string> args = {
            (zpchat::testing::buildDir() / "devserver" / "zpchat-devserver").string(),
            "--data", o.dataFolder, "--host", o.host, "--port", std::to_string(stack->api().port()),
            "--api-key", o.apiKey, "--xmpp-domain", o.xmppDomain, "--xmpp-host", o.xmppHost,
            "--xmpp-port", std::to_string(o.xmppPort), "send-samples", "--from", std::to_string(from),
            "--to", std::to_string(to), "--password-file", passwordFile, "--xmpp-ca-file", stack->caFile()};
        if (!o.uploadFolder.empty()) args.insert(args.begin() + 1, {"--upload-dir", o.uploadFolder});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << args[0];
            return -1;
        }
        int status = 0;
        const bool ended = runUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        std::stringstream log;
        log << std::ifstream(logFile).rdbuf();
        samplesLog = log.str();
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // ---- what the person sees

    static platform::ViewControllerRef topScreen() { return AppDelegate::shared().navigation->topViewController(); }
    // The top screen's class and title, for the failure messages.
    static std::string topName() {
        const auto screen = topScreen();
        if (!screen) return "nothing";
        const platform::ViewController& shownScreen = *screen;
        const char* raw = typeid(shownScreen).name();
        int status = 0;
        char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        const std::string shown = status == 0 && name ? name : raw;
        std::free(name);
        return shown + " \"" + screen->title() + "\"";
    }
    // Runs the screens' transitions and what they queued on the manual
    // clock (a second of it), without waiting on real time.
    void settle() {
        auto& loop = platform::RunLoop::main();
        for (int i = 0; i < 20; ++i) {
            clock->advance(kStackRoadStep);
            for (int n = 0; n < 50 && loop.runOnce(0); ++n) {
            }
        }
        driver->layout();
    }
    // The navigation's top screen once it is a `Screen`.
    template <class Screen>
    std::shared_ptr<Screen> waitForTop() {
        std::shared_ptr<Screen> screen;
        runUntil([&] { return (screen = std::dynamic_pointer_cast<Screen>(topScreen())) != nullptr; });
        EXPECT_TRUE(screen) << "on top: " << topName();
        if (screen) settle();
        return screen;
    }
    // A snapshot of the step, when the run asks for them.
    void snapshot(const std::string& name) {
        if (std::getenv("ZPCHAT_TEST_OUTPUT") == nullptr) return;
        driver->layout();
        EXPECT_FALSE(driver->writeSnapshot(name).empty()) << name;
    }
    // A view showing exactly `text` inside `within`.
    std::shared_ptr<platform::View> textIn(const platform::View& within, const std::string& text) const {
        driver->layout();
        for (const auto& view : driver->findAllByText(text))
            if (view->isDescendantOf(within) && !view->isHidden()) return view;
        return nullptr;
    }
    // Taps the top screen's back button.
    void tapBack() {
        // The app's wait indicator takes every touch while it shows.
        ASSERT_TRUE(runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); }))
            << "the wait indicator stays over " << topName();
        auto screen = std::dynamic_pointer_cast<TGBaseViewController>(topScreen());
        ASSERT_TRUE(screen && screen->qv_gotoBackBtn) << "no back button on " << topName();
        ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn)) << "the back button of " << topName();
        settle();
    }

    // The chat's rows of the messages of that type from `from`.
    static std::vector<size_t> rowsOf(const QV_ZPChat_QVViewController& chat, int type, const std::string& from) {
        std::vector<size_t> rows;
        for (size_t i = 0; i < chat.array.size(); ++i)
            if (chat.array[i] && chat.array[i]->typeValue() == type && chat.array[i]->fromUserId == from)
                rows.push_back(i);
        return rows;
    }
    // The bubble of the chat's row, scrolled into the window.
    std::shared_ptr<platform::Button> bubbleOf(QV_ZPChat_QVViewController& chat, size_t row) {
        chat.tableView->scrollToRow({0, static_cast<int>(row)}, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        auto cell = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(
            chat.tableView->cellForRowAtIndexPath({0, static_cast<int>(row)}));
        return cell ? cell->bubbleBg : nullptr;
    }
    // Whether what shows and takes taps along the window's bottom is the
    // page's (not the chat's input bar under it).
    void expectPageCoversTheBottom(QV_webpage_QVVC& page) {
        driver->layout();
        const auto bounds = app().window->bounds();
        const PixelProbe probe(app().window->snapshot());
        const platform::Color body = probe.at(platform::Point(bounds.width() / 2, bounds.height() / 2));
        for (double x = 10; x < bounds.width(); x += 40) {
            const platform::Point bottom(x, bounds.height() - 30);
            const auto hit = driver->viewAt(bottom);
            ASSERT_TRUE(hit);
            EXPECT_TRUE(hit->isDescendantOf(*page.view())) << hit->className() << " takes taps at x " << x;
            EXPECT_TRUE(PixelProbe::near(probe.at(bottom), body)) << "the page's bottom at x " << x;
        }
    }
    // Whether the chat's input bar shows and takes taps at its place.
    void expectInputBarShows(QV_ZPChat_QVViewController& chat, const std::string& when) {
        SCOPED_TRACE("the input bar " + when);
        driver->layout();
        const auto& bar = chat.composer().inputBar;
        ASSERT_TRUE(bar);
        const auto frame = bar->frameInWindow();
        const platform::Point middle(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
        const auto hit = driver->viewAt(middle);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit.get() == bar.get() || hit->isDescendantOf(*bar))
            << hit->className() << " takes the taps over the input bar; on top: " << topName();
        // Resting at the window's bottom, above the safe area.
        EXPECT_NEAR(frame.y() + frame.height(),
                    app().window->bounds().height() - platform::Screen::current().safeAreaInsets.bottom, 1.0)
            << "the input bar is not at the window's bottom";
    }

    std::unique_ptr<ClientProcess> bob;
    std::unique_ptr<ClientProcess> carol;
    std::string samplesLog;
};

TEST_F(NewcomerRoadTest, RegistersBefriendsChatsBothWaysOpensTheSamplesLinkAndTheChatSettings) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    // Avatars and pictures load as in the app (installed once the form
    // shows: with a loader the launch's advertising page would load too).
    installDesktopImageLoader();
    // The friends, each on a process of their own.
    int64_t bobId = 0, carolId = 0;
    bob = startFriend(kFriendPhone, kFriendName, kFriendPassword, bobId);
    carol = startFriend(kOtherFriendPhone, kOtherFriendName, "carol-pw1", carolId);
    ASSERT_FALSE(HasFailure());

    // ---- 1. Registration by phone, the profile step, the main screen online.
    ASSERT_TRUE(driver->tap(row("ZP_Register")));
    auto registration = waitForTop<QV_RegisterViewController>();
    ASSERT_TRUE(registration);
    const std::string code = fillRegistration(*registration, kNewcomerPhone, kNewcomerPassword);
    ASSERT_EQ(code.size(), 6u);
    typeInto(registration->sms.code, code);
    endEditing();
    // The tip of the sent code goes (the countdown moves on meanwhile).
    clock->advance(2.5);
    settle();
    snapshot("1-registration");
    ASSERT_TRUE(driver->tap(registration->registerButton));
    auto profile = waitForTop<QV_PSRegisterBaseVC>();
    ASSERT_TRUE(profile) << "no profile step";
    ASSERT_NO_FATAL_FAILURE(typeNickname("Nina"));
    ASSERT_TRUE(driver->tap(profileConfirm()));
    ASSERT_TRUE(runUntil([&] { return app().mainVc && ZPXMPP::sharedInstance().isLogined == 1; }))
        << "main screen: " << (app().mainVc != nullptr) << ", chat state " << ZPXMPP::sharedInstance().isLogined;
    settle();
    EXPECT_FALSE(app().rootIsLoginScreen());
    EXPECT_EQ(topScreen(), app().mainVc) << topName();
    const std::string me = std::to_string(userIdOf(kNewcomerPhone));
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, me);
    EXPECT_EQ(server().myself->userNickname, "Nina");
    snapshot("1-main");

    // ---- 2. The friend found on the add-friend page, asked, accepting.
    auto& tabs = app().mainVc->tb->arrayBtns;
    ASSERT_GE(tabs.size(), 2u);
    ASSERT_TRUE(driver->tap(tabs[1]));
    settle();
    auto contacts = app().mainVc->addressbookVC;
    ASSERT_TRUE(contacts && contacts->addButton) << "no contacts tab";
    ASSERT_TRUE(driver->tap(contacts->addButton));
    auto addPage = waitForTop<QV_AddFriend_QVController>();
    ASSERT_TRUE(addPage);
    EXPECT_EQ(addPage->title(), localized(QV_AddFriend_QVController::kTitleKey));
    // The page fills in the account when the profile comes (its rows made
    // again).
    ASSERT_TRUE(runUntil([&] { return addPage->user != nullptr; })) << "the add-friend page shows no account";
    settle();
    // In English throughout, the account line with the newcomer's id.
    EXPECT_EQ(shownHanTexts(*driver), std::vector<std::string>{});
    EXPECT_TRUE(driver->findByTextContaining(me));
    snapshot("2-add-friend");
    auto searchRow = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(addPage->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(searchRow && searchRow->textField) << "no search row";
    ASSERT_TRUE(driver->tap(searchRow->textField));
    ASSERT_TRUE(driver->typeText(kFriendPhone));
    ASSERT_TRUE(driver->pressReturn());
    auto results = waitForTop<QV_SearchFriendResult_QVController>();
    ASSERT_TRUE(results);
    ASSERT_TRUE(runUntil([&] { return !results->array.empty(); })) << "nobody found";
    ASSERT_EQ(results->array.size(), 1u) << results->array.dump();
    EXPECT_EQ(results->array[0].value("nickname", ""), kFriendName);
    settle();
    EXPECT_TRUE(driver->findByText(kFriendName)) << "the result shows no name";
    snapshot("2-search");
    ASSERT_TRUE(driver->tap(results->tableView->cellForRowAtIndexPath({0, 0})));
    auto card = waitForTop<QV_ZPUserInfo_QVVC>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(runUntil([&] { return card->nameLabel->text() == kFriendName; })) << card->nameLabel->text();
    settle();
    ASSERT_FALSE(card->_btn->isHidden());
    said.clear();
    ASSERT_TRUE(driver->tap(card->_btn));
    ASSERT_TRUE(runUntil([&] {
        return std::find(said.begin(), said.end(), localized("ZPAlert_SayHiOK")) != said.end();
    })) << ::testing::PrintToString(said);
    EXPECT_EQ(storedNumber("SELECT status FROM friends WHERE userId = ? AND toUserId = ?",
                           {std::stoll(me), bobId}),
              1)
        << "the stack holds no request";
    // Bob accepts, as the new-friend list does: the request passed, then
    // the acceptance to the newcomer.
    const json passed = ask(*bob, {{"op", "addFriend"}, {"userId", me}, {"fromAddType", 0}});
    ASSERT_TRUE(passed.value("ok", false)) << passed.dump();
    EXPECT_EQ(passed["data"].value("type", 0), 4) << passed.dump();
    ASSERT_TRUE(does(*bob, {{"op", "friendMessage"}, {"to", me}, {"type", Msg::kTypeFriendAccepted}}));
    // Back on the contacts tab, Bob shows among the friends.
    while (topScreen() != app().mainVc && !HasFatalFailure()) ASSERT_NO_FATAL_FAILURE(tapBack());
    const auto friendList = contacts->friendVC();
    ASSERT_TRUE(friendList && friendList->tableView);
    ASSERT_TRUE(runUntil([&] { return textIn(*friendList->tableView, kFriendName) != nullptr; }))
        << "Bob is not on the contacts tab";
    settle();

    // The other way round: Carol asks, her request shows on the new-friend
    // list, and the newcomer accepts it there.
    const json asked = ask(*carol, {{"op", "addFriend"}, {"userId", me}, {"fromAddType", 4}});
    ASSERT_TRUE(asked.value("ok", false)) << asked.dump();
    EXPECT_EQ(asked["data"].value("type", 0), 1) << asked.dump();
    ASSERT_TRUE(does(*carol, {{"op", "friendMessage"},
                              {"to", me},
                              {"type", Msg::kTypeFriendRequest},
                              {"content", "Hi Nina, this is Carol"}}));
    ASSERT_TRUE(runUntil([&] {
        return friendList->friendNewNumberButton && !friendList->friendNewNumberButton->isHidden();
    })) << "the new-friends row counts nothing";
    settle();
    snapshot("2-contacts");
    std::shared_ptr<platform::Button> newFriendsRow;
    for (const auto& button : friendList->headerRowButtons)
        if (button->tag() == QV_ZPFriend_QVViewController::kNewFriendTag) newFriendsRow = button;
    ASSERT_TRUE(newFriendsRow);
    // The row takes the tap once nothing lies over it any more (a tip of
    // the request may still be fading).
    ASSERT_TRUE(runUntil([&] { return driver->tap(newFriendsRow); }));
    auto newFriends = waitForTop<QV_ZPNewFriend_QVViewController>();
    ASSERT_TRUE(newFriends);
    std::shared_ptr<QV_ZPFriend_QVCell> carolRow;
    ASSERT_TRUE(runUntil([&] {
        driver->layout();
        const int rows = newFriends->numberOfRows(*newFriends->tableView, 0);
        for (int i = 0; i < rows; ++i) {
            auto cell = std::dynamic_pointer_cast<QV_ZPFriend_QVCell>(
                newFriends->tableView->cellForRowAtIndexPath({0, i}));
            if (cell && cell->user && cell->user->userId == std::to_string(carolId)) carolRow = cell;
        }
        return carolRow && carolRow->action == QV_ZPFriend_QVCell::Action::Pass;
    })) << "Carol's request shows no accept button";
    EXPECT_TRUE(textIn(*carolRow, kOtherFriendName)) << "Carol's row shows no name";
    EXPECT_EQ(carolRow->actionButton->visibleText(), localized("ZP_Pass"));
    // Bob's row beside it, accepted, says so in English.
    EXPECT_EQ(shownHanTexts(*driver), std::vector<std::string>{});
    snapshot("2-new-friends");
    // The list's wait indicator holds taps back until its reload is in.
    ASSERT_TRUE(runUntil([&] { return driver->tap(carolRow->actionButton); }));
    ASSERT_TRUE(runUntil([&] {
        return storedNumber("SELECT status FROM friends WHERE userId = ? AND toUserId = ?",
                            {std::stoll(me), carolId}) == 2;
    })) << "the stack holds no friendship with Carol";
    ASSERT_NO_FATAL_FAILURE(tapBack());
    EXPECT_EQ(topScreen(), app().mainVc) << topName();
    ASSERT_TRUE(runUntil([&] { return textIn(*friendList->tableView, kOtherFriendName) != nullptr; }))
        << "Carol is not on the contacts tab";
    EXPECT_TRUE(textIn(*friendList->tableView, kFriendName));
    settle();
    snapshot("2-contacts-both");

    // ---- 3. The chat from the contacts tab: a text each way.
    // The row takes the tap (its name label is no control).
    std::shared_ptr<platform::View> friendRow = textIn(*friendList->tableView, kFriendName);
    while (friendRow && !std::dynamic_pointer_cast<platform::TableViewCell>(friendRow))
        friendRow = friendRow->superview();
    ASSERT_TRUE(friendRow) << "Bob's name is in no row";
    ASSERT_TRUE(driver->tap(friendRow));
    auto chat = waitForTop<QV_ZPChat_QVViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title, kFriendName);
    ASSERT_NO_FATAL_FAILURE(expectInputBarShows(*chat, "opened from the contacts tab"));
    ASSERT_TRUE(driver->tap(chat->composer().messageText));
    const std::string hello = "Hello Bob, I am new here";
    ASSERT_TRUE(driver->typeText(hello));
    ASSERT_TRUE(driver->pressReturn());
    std::string helloId;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& m : chat->array)
            if (m && m->fromUserId == me && m->content.value_or("") == hello && m->isSend == 1)
                helloId = m->messageId.value_or("");
        return !helloId.empty();
    })) << "my text does not show as sent";
    EXPECT_EQ(chat->composer().messageText->text(), "");
    // (The input bar takes no taps while it slides back to its resting
    // height.)
    settle();
    ASSERT_NO_FATAL_FAILURE(expectInputBarShows(*chat, "after the send"));
    ASSERT_TRUE(does(*bob, {{"op", "waitStored"}, {"peer", me}, {"messageId", helloId}, {"column", "content"},
                         {"value", hello}, {"seconds", 3 * kPatienceSeconds}}))
        << "Bob did not get the text";
    const std::string reply = "Welcome, Nina!";
    const json sent = ask(*bob, {{"op", "sendText"}, {"to", me}, {"text", reply}});
    const std::string replyId = sent.value("messageId", "");
    ASSERT_FALSE(replyId.empty()) << sent.dump();
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(chat->array.begin(), chat->array.end(),
                           [&](const auto& m) { return m && m->messageId.value_or("") == replyId; });
    })) << "Bob's text does not show in the open chat";
    settle();
    EXPECT_EQ(topScreen(), chat) << topName();
    // Mine on the right, Bob's on the left.
    const double width = app().window->bounds().width();
    for (const auto& side : {std::pair{helloId, true}, std::pair{replyId, false}}) {
        const std::string& id = side.first;
        const bool right = side.second;
        const auto row = std::find_if(chat->array.begin(), chat->array.end(),
                                      [&](const auto& m) { return m && m->messageId.value_or("") == id; });
        ASSERT_NE(row, chat->array.end());
        const auto bubble = bubbleOf(*chat, static_cast<size_t>(row - chat->array.begin()));
        ASSERT_TRUE(bubble) << id;
        const auto frame = bubble->frameInWindow();
        if (right) {
            EXPECT_GT(frame.x() + frame.width(), width * 0.75) << "my text is not on the right";
        } else {
            EXPECT_LT(frame.x(), width * 0.25) << "Bob's text is not on the left";
        }
    }
    snapshot("3-chat");

    // ---- 4. The stack's samples, and the link's page.
    const size_t before = chat->array.size();
    ASSERT_EQ(sendSamples(bobId, std::stoll(me), kFriendPassword), 0) << samplesLog;
    const std::string bobUser = std::to_string(bobId);
    ASSERT_TRUE(runUntil([&] { return !rowsOf(*chat, Msg::kTypeLink, bobUser).empty(); }))
        << "the link sample did not reach the chat (" << chat->array.size() - before << " new rows)";
    settle();
    // Every sample is a row, but the group-join tip (a room's notice).
    EXPECT_GE(chat->array.size() - before, kSampleCount - 1) << "rows of the samples";
    EXPECT_FALSE(rowsOf(*chat, Msg::kTypeGraphic, bobUser).empty());
    EXPECT_EQ(topScreen(), chat) << topName();
    snapshot("4-samples");
    const size_t linkRow = rowsOf(*chat, Msg::kTypeLink, bobUser).back();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "left by the back key" : "left by its back button");
        const auto bubble = bubbleOf(*chat, linkRow);
        ASSERT_TRUE(bubble) << "no bubble of the link";
        ASSERT_TRUE(driver->tap(bubble));
        settle();
        auto page = ZPChatTapRoutes::shownPage();
        ASSERT_TRUE(page && page->view()->superview()) << "the link opened no page; on top: " << topName();
        EXPECT_EQ(page->url, stack->api().baseUrl() + "samples/web/notes.txt");
        EXPECT_EQ(page->title(), "An example page to open");
        ASSERT_NO_FATAL_FAILURE(expectPageCoversTheBottom(*page));
        if (!byKey) snapshot("4-link-page");
        if (byKey) {
            EXPECT_TRUE(app().window->handleBack());
        } else {
            ASSERT_TRUE(page->qv_gotoBackBtn);
            ASSERT_TRUE(driver->tap(page->qv_gotoBackBtn));
        }
        settle();
        EXPECT_FALSE(page->view()->superview()) << "the page stayed";
        EXPECT_EQ(topScreen(), chat) << topName();
        ASSERT_NO_FATAL_FAILURE(expectInputBarShows(*chat, "after the page"));
    }

    // ---- 5. The chat's settings from its title bar.
    ASSERT_TRUE(chat->rightNaviBtn) << "no settings button in the chat's title bar";
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<platform::View>(chat->rightNaviBtn)));
    auto settings = waitForTop<QV_ZPChatSetting_QVVC>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), localized("ZP_ChatSettings"));
    EXPECT_EQ(settings->nameLabel->text(), kFriendName);
    snapshot("5-chat-settings");
    ASSERT_NO_FATAL_FAILURE(tapBack());
    EXPECT_EQ(topScreen(), chat) << topName();
    ASSERT_NO_FATAL_FAILURE(expectInputBarShows(*chat, "back from the settings"));
    snapshot("5-back-in-chat");
}

} // namespace
