// The reset by a security question over loopback HTTP: step 1's user
// name and "question/list", step 2's menu, answer and "question/check",
// the new-password screen's checks and its "user/password/reset" (exact
// fields), what a reset leaves ("PasswordHasModifyed", the first screen,
// no password), the failure handling of each screen, the registration
// hand-over, and the screens' look.

#include "PasswordTestSupport.h"

#include "DMDropDownMenu.h"
#include "PixelProbe.h"
#include "QV_ForgetPwdForUserViewController.h"
#include "QV_InputPwdViewController.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "TableView.h"

#include <memory>

namespace {

using platform::Color;
using platform::Point;

// Drives the step 1, step 2 and new-password screens through real taps, with the server's answers
// scripted beforehand. A test opens a screen directly in the state it needs, queues a reply with
// http.reply() where an answer matters, taps, waits for the effect and then reads the recorded
// requests. Refusals made on the device are proved by a message plus an empty request list, read
// after settleReplies(). The clock stands still unless a test advances it, so slides, menu
// animations and the pause between taps end only on request. The preferences, the secure store and
// the shared user object outlive a screen.
nlohmann::json userQuestions() {
    // Step 2 starts on the first entry, so a request with q-7 means no menu choice and one with
    // q-9 proves that the choice was taken over.
    return nlohmann::json::array(
        {{{"id", "q-7"}, {"question", "First pet?"}}, {{"id", "q-9"}, {"question", "Home town?"}}});
}

class PasswordByQuestionsTest : public PasswordScreensTest {
protected:
    // Null when the top screen is of another class, so it can serve as a wait condition as well as
    // a typed accessor.
    template <class Screen>
    std::shared_ptr<Screen> topAs() {
        return std::dynamic_pointer_cast<Screen>(top());
    }
    std::shared_ptr<QV_ForgetPwdForUserViewController> openStep1() {
        auto screen = std::make_shared<QV_ForgetPwdForUserViewController>();
        screen->forgetStep = 1;
        screen->init();
        show(screen);
        return screen;
    }
    // Enters step 2 without step 1, so no "/question/list" reply is needed. The name and the
    // questions are set before init(), in place of what step 1 would hand over.
    std::shared_ptr<QV_ForgetPwdForUserViewController> openStep2(const std::string& userName = "annie") {
        auto screen = std::make_shared<QV_ForgetPwdForUserViewController>();
        screen->forgetStep = 2;
        screen->userName = userName;
        screen->questions = userQuestions();
        screen->init();
        show(screen);
        return screen;
    }
    // Gives the screen what a passed question check hands over: type 1 and the user name in
    // telephone. The registration test builds its own screen, because these values must be in
    // place before init().
    std::shared_ptr<QV_InputPwdViewController> openNewPassword(bool reset) {
        auto screen = std::make_shared<QV_InputPwdViewController>();
        screen->resetPass = reset;
        screen->registTYpe = 1;
        screen->telephone = "annie";
        screen->init();
        show(screen);
        return screen;
    }
    // Lets a push's slide end.
    void afterSlide() {
        // The order matters: time passes first, then pending work runs, then the layout gives the
        // frames that taps and pixel checks use.
        clock->advance(1);
        driver->settle();
        driver->layout();
    }
    void typeAnswer(QV_ForgetPwdForUserViewController& screen, const std::string& text) {
        retype(screen.answerField, text);
        endEditing();
    }
    void typePasswords(QV_InputPwdViewController& screen, const std::string& first, const std::string& second) {
        retype(screen.newPwdField, first);
        retype(screen.confirmPwdField, second);
        endEditing();
    }
    std::vector<std::string> tips() const { return driver->toastTexts(); }
    // Takes a text key, not the shown text, and accepts a match at any position. An older toast
    // with the same text would satisfy it too, so refusals checked in a row need different keys.
    bool tipped(const std::string& key) const {
        const auto all = tips();
        return std::find(all.begin(), all.end(), text(key)) != all.end();
    }
};

// One screen goes through all three outcomes of step 1: refused on the device, answered with an
// empty list, and answered with questions.
TEST_F(PasswordByQuestionsTest, StepOneRefusesAnEmptyNameAndOpensStepTwoWithTheUsersQuestions) {
    auto step1 = openStep1();
    EXPECT_EQ(step1->title(), text("ZP_ForgetPassWord"));
    ASSERT_TRUE(step1->userField);
    EXPECT_EQ(step1->userField->fieldType(), QV_LoginTextField::kFieldAccount);
    // Never typed, then typed and emptied: refused before any request.
    ASSERT_TRUE(driver->tap(step1->nextButton));
    // Counted instead of merely looked up, because the next refusal shows the same text: only the
    // step from 1 to 2 proves that the second tap was refused as well.
    EXPECT_EQ(countToasts(text("ZPPassword_EnterUserName")), 1u);
    typeInto(step1->userField, "a");
    // Leaves a field that was edited and now holds an empty string, which is a different state
    // from one never touched.
    step1->userField->setText("");
    ASSERT_TRUE(driver->tap(step1->nextButton));
    EXPECT_EQ(countToasts(text("ZPPassword_EnterUserName")), 2u);
    // Gives a request sent by mistake the time to arrive; without it the list below could be empty
    // just because it was read too early.
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/question/list").empty());

    // No questions set: the message, and the step stays.
    http.reply("POST", "/question/list", ok(nlohmann::json::array()));
    retype(step1->userField, "annie");
    ASSERT_TRUE(driver->tap(step1->nextButton));
    ASSERT_TRUE(waitFor([&] { return toasted("ZPPassword_NoQuestions"); }));
    EXPECT_EQ(top(), step1);
    const auto asked = http.requestsTo("/question/list");
    // Fatal on purpose, since the lines below index the first request.
    ASSERT_EQ(asked.size(), 1u);
    // Signed out: no token to send.
    EXPECT_EQ(fieldNames(asked[0]), std::vector<std::string>{"userName"});
    EXPECT_EQ(asked[0].formValue("userName"), "annie");

    http.reply("POST", "/question/list", ok(userQuestions()));
    // The name is still in the field, so the same tap with a better reply must now go on.
    ASSERT_TRUE(driver->tap(step1->nextButton));
    ASSERT_TRUE(waitFor([&] { return topAs<QV_ForgetPwdForUserViewController>() != step1; }));
    auto step2 = topAs<QV_ForgetPwdForUserViewController>();
    // The wait above also ends when the top screen is of another class, because topAs() is then
    // null and differs from step1. This line rules that out.
    ASSERT_TRUE(step2);
    EXPECT_EQ(step2->forgetStep, 2);
    EXPECT_EQ(step2->userName.value_or(""), "annie");
    EXPECT_EQ(step2->questions, userQuestions());
    // The first question is already chosen before the menu is touched, both in the data to be sent
    // and in the text shown.
    EXPECT_EQ(step2->questionDic["id"], "q-7");
    EXPECT_EQ(step2->questionMenu->curText->text(), "First pet?");
}

// The same step 2 screen sends a failed check and then a passed one, which shows that a failure
// leaves it usable.
TEST_F(PasswordByQuestionsTest, StepTwoChecksTheChosenQuestionAndOnlyAPassedCheckOpensTheNewPassword) {
    auto step2 = openStep2();
    afterSlide();
    // No answer: refused before any request.
    ASSERT_TRUE(driver->tap(step2->nextButton));
    EXPECT_TRUE(toasted("ZPPassword_EnterAnswer"));
    typeAnswer(*step2, "");
    ASSERT_TRUE(driver->tap(step2->nextButton));
    // The untouched field gave the first message and the emptied one gives the second, hence 2.
    EXPECT_EQ(countToasts(text("ZPPassword_EnterAnswer")), 2u);
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/question/check").empty());

    // Without a menu choice: the first question. A right-looking reply
    // whose data is false is a failed check.
    http.reply("POST", "/question/check", ok(false));
    typeAnswer(*step2, "Rex");
    ASSERT_TRUE(driver->tap(step2->nextButton));
    ASSERT_TRUE(waitFor([&] { return toasted("ZPPassword_CheckFailed"); }));
    EXPECT_EQ(top(), step2);
    // Not const, because the list is read again after the second check.
    auto checks = http.requestsTo("/question/check");
    ASSERT_EQ(checks.size(), 1u);
    // Compares the whole list in order, so an additional field, such as a token, fails the test
    // too.
    EXPECT_EQ(fieldNames(checks[0]), (std::vector<std::string>{"userName", "qid", "answer"}));
    EXPECT_EQ(checks[0].formValue("userName"), "annie");
    EXPECT_EQ(checks[0].formValue("qid"), "q-7");
    EXPECT_EQ(checks[0].formValue("answer"), "Rex");

    // The second question chosen in the menu.
    ASSERT_TRUE(driver->tap(step2->questionMenu->menuBtn));
    // Goes just past the end of the opening animation; the layout after it puts the option rows in
    // place before one is looked up.
    clock->advance(DMDropDownMenu::kAnimationDuration + 0.05);
    driver->layout();
    // Section 0, row 1 is the second entry of userQuestions(), q-9. The assertion below stops the
    // test if the row does not exist.
    auto second = step2->questionMenu->menuTableView->cellForRowAtIndexPath(platform::IndexPath(0, 1));
    ASSERT_TRUE(second) << "no option row";
    ASSERT_TRUE(driver->tap(second));
    // The same wait after the choice, so that the next tap does not meet a running animation.
    clock->advance(DMDropDownMenu::kAnimationDuration + 0.05);
    driver->layout();
    EXPECT_EQ(step2->questionDic["id"], "q-9");
    EXPECT_EQ(step2->questionMenu->curText->text(), "Home town?");

    http.reply("POST", "/question/check", ok(true));
    typeAnswer(*step2, "Lyon");
    ASSERT_TRUE(driver->tap(step2->nextButton));
    ASSERT_TRUE(waitFor([&] { return topAs<QV_InputPwdViewController>() != nullptr; }));
    checks = http.requestsTo("/question/check");
    // The recorded requests add up: the failed check stays at index 0 and the new one is at index
    // 1.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].formValue("qid"), "q-9");
    EXPECT_EQ(checks[1].formValue("answer"), "Lyon");
    auto next = topAs<QV_InputPwdViewController>();
    // The user name travels on in telephone and the type in registTYpe. The reset request sends
    // them as "telephone" and "registerType".
    EXPECT_TRUE(next->resetPass);
    EXPECT_EQ(next->registTYpe, 1);
    EXPECT_EQ(next->telephone, "annie");
}

// Covers three ways to get no further: a refusal with a message, a dropped connection, and a
// question that lacks its id.
TEST_F(PasswordByQuestionsTest, StepRefusalsShowTheServersMessageOnceAndALostRequestNothing) {
    auto step1 = openStep1();
    http.reply("POST", "/question/list", refused({{"resultCode", 1040101}, {"resultMsg", "no such user"}}));
    retype(step1->userField, "nobody");
    ASSERT_TRUE(driver->tap(step1->nextButton));
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    // The wait ends at the first toast. Settling afterwards lets a second one appear, which the
    // comparison with a one-element list would catch.
    settleReplies();
    EXPECT_EQ(toasts, std::vector<std::string>{"no such user"});

    toasts.clear();
    http.reply("POST", "/question/list", TestReply::dropConnection());
    ASSERT_TRUE(driver->tap(step1->nextButton));
    // The refused request before it counts too, so the dropped one is the second.
    ASSERT_TRUE(waitForRequests("/question/list", 2));
    settleReplies();
    settleReplies();
    // The message is streamed only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(toasts.empty()) << toasts.front();
    EXPECT_EQ(top(), step1);

    // A question without an id cannot be checked.
    auto step2 = openStep2();
    step2->questionDic = {{"question", "First pet?"}};
    // An answer is filled in so that the check for an empty answer passes and the missing id is
    // what stops the step.
    typeAnswer(*step2, "Rex");
    ASSERT_TRUE(driver->tap(step2->nextButton));
    EXPECT_TRUE(toasted("ZPPassword_NoQuestionSet"));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/question/check").empty());
}

TEST_F(PasswordByQuestionsTest, TheNewPasswordChecksThenResetsWithTheExactFieldsAndPopsToTheFirstScreen) {
    // Both entries are checked at the end, and a value left by an earlier run would make those
    // checks meaningless.
    platform::SecureStore::app().remove("myUserPassword");
    platform::UserDefaults::standard().remove("PasswordHasModifyed");
    // Puts a screen under the password screen, so that the pop to the first screen has more than
    // one screen to remove.
    auto step2 = openStep2();
    auto screen = openNewPassword(true);
    EXPECT_EQ(screen->title(), text("SetLoginPwd"));
    EXPECT_EQ(screen->confirmButton->title(), text("ZP_Confirm"));
    EXPECT_EQ(screen->newPwdField->fieldType(), QV_LoginTextField::kFieldPassword);
    EXPECT_TRUE(screen->newPwdField->isSecureTextEntry());

    struct Case {
        const char* first;
        const char* second;
        const char* tip;
    };
    // The rows follow the order of the checks: with both fields empty the first message wins, then
    // the missing repeat, then the difference between the two. Each row has its own key, as
    // tipped() needs.
    for (const Case& c : {Case{"", "", "ZP_InputPassWord"}, Case{"new-pw1", "", "ZP_ConfirmPassWord"},
                          Case{"new-pw1", "new-pw2", "ZP_PasswordFiled"}}) {
        SCOPED_TRACE(c.tip);
        typePasswords(*screen, c.first, c.second);
        // Steps over the pause between two accepted taps, so that the previous row's tap does not
        // hold back this one.
        clock->advance(QV_InputPwdViewController::kTapInterval + 0.05);
        ASSERT_TRUE(driver->tap(screen->confirmButton));
        EXPECT_TRUE(tipped(c.tip)) << (tips().empty() ? std::string("no tip") : tips().back());
    }
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/user/password/reset").empty());

    http.reply("POST", "/user/password/reset", ok());
    typePasswords(*screen, "new-pw1", "new-pw1");
    clock->advance(QV_InputPwdViewController::kTapInterval + 0.05);
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    ASSERT_TRUE(waitForRequests("/user/password/reset", 1));
    const auto reset = http.requestsTo("/user/password/reset")[0];
    EXPECT_EQ(fieldNames(reset),
              (std::vector<std::string>{"telephone", "randcode", "areaCode", "registerType", "newPassword"}));
    EXPECT_EQ(reset.formValue("telephone"), "annie");
    // This road has no SMS code and no calling code. Both fields are still sent, as the list of
    // names above shows, but empty.
    EXPECT_EQ(reset.formValue("randcode"), "");
    EXPECT_EQ(reset.formValue("areaCode"), "");
    EXPECT_EQ(reset.formValue("registerType"), "1");
    // The password leaves the screen as an MD5 hex digest, not as typed.
    EXPECT_EQ(reset.formValue("newPassword"), platform::md5Hex("new-pw1"));

    ASSERT_TRUE(waitFor([&] { return toasted("ZP_UpdatePassWordOK"); }));
    EXPECT_TRUE(platform::UserDefaults::standard().boolValue("PasswordHasModifyed"));
    // The pop slides as well; the stack is read once that has ended.
    afterSlide();
    const auto& stack = app().navigation->subViews();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_LoginViewController>(stack.front()));
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword")) << "a reset stored a password";
}

// The reply's own text must appear once, the screen must stay on top, and the flag that a
// successful reset sets must stay off.
TEST_F(PasswordByQuestionsTest, ARefusedResetShowsTheClientsMessageAndStays) {
    auto screen = openNewPassword(true);
    http.reply("POST", "/user/password/reset", refused({{"resultCode", 1040310}, {"resultMsg", "check first"}}));
    typePasswords(*screen, "new-pw1", "new-pw1");
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    settleReplies();
    EXPECT_EQ(toasts, std::vector<std::string>{"check first"});
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("PasswordHasModifyed"));
}

// Without resetPass the same two fields serve the registration: no reset request goes out, and the
// digest is passed on in the shared user object.
TEST_F(PasswordByQuestionsTest, OutsideResetModeTheScreenHandsTheDigestToTheProfileStep) {
    auto screen = std::make_shared<QV_InputPwdViewController>();
    screen->telephone = "13800000009";
    screen->registTYpe = 0;
    // Must arrive in the shared user object as companyId 1.
    screen->isCompany = true;
    screen->init();
    show(screen);
    EXPECT_EQ(screen->title(), text("ZP_PassWord"));
    EXPECT_EQ(screen->confirmButton->title(), text("ZP_NextStep"));
    typePasswords(*screen, "reg-pw1", "reg-pw1");
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    afterSlide();
    auto step = topAs<QV_PSRegisterBaseVC>();
    ASSERT_TRUE(step) << "no profile step";
    EXPECT_EQ(step->registType, 0);
    ASSERT_TRUE(step->user);
    // Compares pointers: the next step has to work on the shared object itself, not on a copy.
    EXPECT_EQ(step->user, QV_ZPUserObject::sharedUserInstance());
    EXPECT_EQ(step->user->profile().telephone, "13800000009");
    EXPECT_EQ(step->user->profile().password, platform::md5Hex("reg-pw1"));
    EXPECT_EQ(step->user->companyId, 1);
    // The password screen is taken out of the stack, so going back from the profile step does not
    // lead to it.
    for (const auto& s : app().navigation->subViews()) EXPECT_NE(s, screen) << "the password screen stayed";
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/user/password/reset").empty());
}

TEST_F(PasswordByQuestionsTest, SnapshotsOfTheQuestionStepAndTheNewPassword) {
    auto step2 = openStep2();
    afterSlide();
    driver->writeSnapshot("question-step");
    {
        const PixelProbe probe(app().window->snapshot());
        const auto button = step2->nextButton->frameInWindow();
        // Sampled 8 points in from the left edge at mid height, where the button's background is
        // expected rather than its title.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 8, button.midY()}), Color::fromRgb(0xEF3C34), 0.05));
        const auto menu = step2->questionMenu->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{menu.x() + 4, menu.midY()}), Color::whiteColor(), 0.03));
        // The arrow has ink near the menu's right end.
        const platform::Rect arrow(menu.maxX() - 25, menu.y() + 18, 20, menu.height() - 36);
        // Counts opaque pixels whose blue exceeds red by more than 0.05. White and grey have equal
        // parts and do not count. The area is 20 wide and ends 5 before the menu's right edge,
        // with 18 cut off above and below.
        EXPECT_GT(probe.count(arrow, [](Color c) { return c.alpha > 0.5 && c.blue > c.red + 0.05; }), 3)
            << "no menu arrow";
        EXPECT_TRUE(driver->findByText(text("ZPPassword_ChooseQuestion")));
        EXPECT_TRUE(driver->findByText("First pet?"));
    }
    auto screen = openNewPassword(true);
    afterSlide();
    driver->writeSnapshot("new-password");
    const PixelProbe probe(app().window->snapshot());
    const auto description = screen->descriptionLabel->frameInWindow();
    // Checked before the pixels, so that a collapsed label is reported as such and not just as
    // missing ink.
    EXPECT_GT(description.height(), 10) << "the description has no height";
    // A red part below 0.7 picks out the dark text; a light background stays above that.
    EXPECT_GT(probe.count(description, [](Color c) { return c.alpha > 0.5 && c.red < 0.7; }), 20)
        << "the description does not show";
    EXPECT_GE(screen->newPwdField->frameInWindow().y(), description.maxY() + 12);
}

} // namespace
