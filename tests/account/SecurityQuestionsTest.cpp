// The security questions screen on the real window against the loopback
// API server: the catalogue split over the three menus, the default and the
// stored choices, registration mode (nothing sent, the JSON handed back),
// settings mode ("question/set", the profile, the close 1.2 s later on the
// manual clock), a failed catalogue, and the profile document without the
// answers.
#include "RegisterTestSupport.h"

#include "FileSystem.h"
#include "PixelProbe.h"
#include "PropertyList.h"
#include "TestRun.h"

// Drives the questions screen through one fixture: a canned list reply, then a pushed screen whose
// block appends every reported text to a vector, so that a test can count and read the reports.
// Replies are registered before the screen opens, because the catalogue is requested without any
// further step from the test. Server data arrives asynchronously, so the tests wait for its effect
// before reading the menus, while animations and delays pass as the manual clock is advanced. The
// split into groups is checked on its own, without a screen.
ZPCHAT_TEST_TIME_LIMIT("SecurityQuestionsTest", 90);

namespace {

// Ids are texts starting at "101", so question i has id 100 + i: with n = 7 they run from "101" to
// "107". For n = 0 the result is an empty array, not null.
nlohmann::json questionsCatalogue(int n) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= n; ++i) list.push_back({{"id", std::to_string(100 + i)}, {"question", "Q" + std::to_string(i)}});
    return list;
}

class SecurityQuestionsTest : public RegisterFlowTest {
protected:
    void serveCatalogue(int n) {
        http.reply("POST", "/question/list",
                   TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", questionsCatalogue(n)}}.dump()));
    }
    // Mode and block are set before init() and the push, so the screen has both from the start.
    // The block keeps the raw pointer, so the vector must outlive every call of it; with null the
    // texts are dropped.
    std::shared_ptr<QV_PwsSecSettingViewController> openQuestions(bool regist, std::vector<std::string>* answers) {
        auto screen = std::make_shared<QV_PwsSecSettingViewController>();
        screen->isRegist = regist;
        screen->questionBlock = [answers](const std::string& text) {
            if (answers) answers->push_back(text);
        };
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        return screen;
    }
    // Types into an answer field and lets the body's scroll above the
    // keyboard finish.
    void typeAnswer(QV_PwsSecSettingViewController& screen, int index, const std::string& text) {
        typeInto(screen.answerFields[index], text);
        advance(0.35);
    }
    // Answers count from 1 while fields count from 0: field 2 gets "answer 3". The last advance
    // lets the layout settle after editing ends, before a test presses the button.
    void answerAll(QV_PwsSecSettingViewController& screen) {
        for (int i = 0; i < 3; ++i) typeAnswer(screen, i, "answer " + std::to_string(i + 1));
        endEditing();
        advance(0.35);
    }
};

// The first two groups take up to ceil(n / 3) questions and the last takes the rest: 10 gives 4,
// 4, 2, and 2 gives 1, 1 and an empty third group.
TEST_F(SecurityQuestionsTest, TheCatalogueIsSplitInThreeGroupsOfTheCeilingOfAThird) {
    struct Case {
        int n;
        std::array<size_t, 3> sizes;
    };
    for (const Case& c : {Case{7, {3, 3, 1}}, Case{10, {4, 4, 2}}, Case{2, {1, 1, 0}}, Case{9, {3, 3, 3}},
                          Case{3, {1, 1, 1}}, Case{0, {0, 0, 0}}}) {
        SCOPED_TRACE(c.n);
        const auto groups = QV_PwsSecSettingViewController::questionArrayForDropView(questionsCatalogue(c.n));
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(groups[i].size(), c.sizes[i]);
        if (c.n == 7) {
            // Order is kept across groups: with groups of 3, the second starts at the fourth
            // question and the third at the seventh.
            EXPECT_EQ(groups[1][0]["id"], "104");
            EXPECT_EQ(groups[2][0]["id"], "107");
        }
    }
}

TEST_F(SecurityQuestionsTest, RegistrationModeHandsTheFirstQuestionsAndTheAnswersBackAndSendsNothing) {
    serveCatalogue(7);
    std::vector<std::string> answers;
    auto screen = openQuestions(true, &answers);
    ASSERT_TRUE(waitFor([&] { return !screen->questionArray.empty(); }));
    EXPECT_EQ(screen->menus[0]->listArr.size(), 3u);
    EXPECT_EQ(screen->menus[2]->listArr.size(), 1u);
    EXPECT_EQ(screen->menus[1]->tag(), 502);
    // Two answers: refused.
    typeAnswer(*screen, 0, "one");
    typeAnswer(*screen, 1, "two");
    endEditing();
    // Forgets the requests made so far, so the check for "/question/set" below covers what follows
    // from both presses of the button.
    http.clearRequests();
    screen->doneBtnClick();
    advance(0.35);
    EXPECT_TRUE(said(localized("ZPRegister_QuestionsIncomplete")));
    EXPECT_TRUE(answers.empty());
    // The second menu's third option, the others untouched.
    screen->selectIndex(2, *screen->menus[1]);
    answerAll(*screen);
    // Replaces whatever two rounds of typing left in this field, which makes the expected first
    // answer exact. The third field was empty before answerAll, so its text is known without this.
    screen->answerFields[0]->setText("one");
    screen->doneBtnClick();
    advance(0.5);
    // Exactly one report: the refused press added none.
    ASSERT_EQ(answers.size(), 1u);
    const auto sent = nlohmann::json::parse(answers.front());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["q"], "101");
    EXPECT_EQ(sent[0]["a"], "one");
    EXPECT_EQ(sent[1]["q"], "106");
    EXPECT_EQ(sent[2]["q"], "107");
    EXPECT_EQ(sent[2]["a"], "answer 3");
    EXPECT_TRUE(http.requestsTo("/question/set").empty());
    EXPECT_FALSE(topScreen<QV_PwsSecSettingViewController>());
}

TEST_F(SecurityQuestionsTest, AFailedCatalogueSubmitsNoAnswers) {
    http.reply("POST", "/question/list", TestReply::json(R"({"resultCode":0,"resultMsg":"down"})"));
    std::vector<std::string> answers;
    auto screen = openQuestions(true, &answers);
    // questionArray stays empty on a failure and can't be waited for, so the test waits for the
    // request and then gives the reply time to be handled.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/question/list").empty(); }));
    settle(0.3);
    EXPECT_TRUE(screen->menus[0]->listArr.empty());
    // With all three answers given, the refusal below can come only from the missing questions,
    // which has its own message.
    answerAll(*screen);
    screen->doneBtnClick();
    advance(0.5);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(shown("ZPRegister_QuestionsMissing"));
    EXPECT_TRUE(topScreen<QV_PwsSecSettingViewController>());
}

TEST_F(SecurityQuestionsTest, SettingsModePreselectsSavesRefreshesAndClosesAfterOnePointTwoSeconds) {
    serveCatalogue(10);
    auto& me = *server().myself;
    me.userId = kMe;
    me.profile().telephone = "13900139000";
    server().access_token = kToken;
    server().isLogin = true;
    // The first stored question is in menu 0 (its second option); the
    // second is in no menu; there is no third.
    me.profile().questions = nlohmann::json::array({{{"q", "102"}}, {{"q", "999"}}});
    http.reply("POST", "/question/set", TestReply::json(R"({"resultCode":1,"data":{}})"));
    // The reply has one question where the record holds two, so a size of 1 later proves that the
    // refreshed profile was taken over. Its answer text is there to be searched for in the saved
    // document.
    http.reply("POST", "/user/get",
               TestReply::json(nlohmann::json{{"resultCode", 1},
                                              {"data",
                                               {{"userId", kMe},
                                                {"nickname", "Me"},
                                                {"questions", {{{"q", "102"}, {"a", "secret answer"}}}}}}}
                                   .dump()));
    std::vector<std::string> answers;
    auto screen = openQuestions(false, &answers);
    // No clock moves while the catalogue comes: the preselection waits 0.3 s.
    ASSERT_TRUE(runUntil([&] { return !screen->questionArray.empty(); }, 8, 0));
    // Until the delay has passed, the result still holds the default first option.
    EXPECT_EQ(screen->resultArray[0]["q"], "101");
    advance(0.3);
    EXPECT_EQ(screen->menus[0]->currentIndex, 1);
    EXPECT_EQ(screen->resultArray[0]["q"], "102");
    // Ten questions split into 101 to 104, 105 to 108 and 109 to 110. The unknown "999" leaves the
    // second menu on its first option, as does the lacking third entry.
    EXPECT_EQ(screen->menus[1]->currentIndex, 0);
    EXPECT_EQ(screen->resultArray[1]["q"], "105");
    EXPECT_EQ(screen->resultArray[2]["q"], "109");
    // Stored answers are never shown.
    EXPECT_EQ(screen->answerFields[0]->text(), "");

    answerAll(*screen);
    screen->doneBtnClick();
    // The clock stands still during this wait too, so the 1.2 s are still whole when the advances
    // below begin.
    ASSERT_TRUE(runUntil([&] { return QV_ZPUserObject::sharedUserInstance()->profile().questions.size() == 1; }, 8, 0));
    const auto set = http.requestsTo("/question/set").front();
    EXPECT_EQ(set.formValue("userId"), kMe);
    EXPECT_EQ(set.formValue("phone"), "13900139000");
    EXPECT_EQ(set.formValue("access_token"), kToken);
    const auto questions = nlohmann::json::parse(set.formValue("questions"));
    EXPECT_EQ(questions[0]["q"], "102");
    EXPECT_EQ(questions[1]["a"], "answer 2");
    // The refreshed profile, then the close 1.2 s later.
    const std::string document = QV_ZPUserObject::profileDocumentPath();
    EXPECT_TRUE(platform::FileSystem::exists(document));
    EXPECT_TRUE(said(localized("ZP_SetUpSuccess")));
    advance(1.1);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(topScreen<QV_PwsSecSettingViewController>());
    // Brings the total to 1.3 s, just past the delay, after 1.1 s showed neither report nor close.
    advance(0.2);
    ASSERT_EQ(answers.size(), 1u);
    // In settings mode the block gets this fixed word instead of the JSON with the answers.
    EXPECT_EQ(answers.front(), "questions");
    advance(0.5);
    EXPECT_FALSE(topScreen<QV_PwsSecSettingViewController>());
    // The profile document keeps the question, never its answer.
    const auto saved = platform::PropertyList::readFile(document);
    ASSERT_TRUE(saved && saved->is_object());
    // Searching the whole dumped document finds the answer under any key, not just in the
    // questions.
    EXPECT_EQ(saved->dump().find("secret answer"), std::string::npos);
    EXPECT_EQ((*saved)["questions"][0]["q"], "102");
}

TEST_F(SecurityQuestionsTest, Snapshot) {
    serveCatalogue(7);
    auto screen = openQuestions(true, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->questionArray.empty(); }));
    typeAnswer(*screen, 0, "Rex");
    endEditing();
    advance(0.35);
    driver->layout();
    ASSERT_FALSE(driver->writeSnapshot("questions").empty());
    const PixelProbe probe(AppDelegate::shared().window->snapshot());
    const auto done = screen->doneButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(platform::Point(done.x() + 8, done.y() + done.height() / 2)),
                                 platform::Color::fromRgb(0xEF3C34)));
    // The first menu shows its first question on a white card.
    EXPECT_EQ(driver->textOf(screen->menus[0]->curText), "Q1");
    const auto menu = screen->menus[0]->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(platform::Point(menu.x() + menu.width() - 40, menu.y() + 6)),
                                 platform::Color::whiteColor()));
}

} // namespace
