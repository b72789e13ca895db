// The security settings on the real window against the loopback API server:
// the rows each configuration gives and their card shapes on rendered
// pixels, the question row following the user record (through the question
// screen's save and the reload notification), the screen each row opens,
// the first-pay-password alert, and the pay-password sheet whose six digits
// go to "user/checkPayPassword".
#include "SecuritySettingsTestSupport.h"

#include "Md5.h"
#include "PixelProbe.h"
#include "QV_PwsSecSettingViewController.h"
#include "QV_ZPAccountBinding_QVVC.h"
#include "QV_ZPDeviceLock_QVVC.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "TestRun.h"
#include "ZPLabel.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"

#include <vector>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

const std::string kDeviceLock = "设备锁";
const std::string kBinding = "账号和绑定设置";
const std::string kQuestions = "密保问题";

struct ShownRow {
    std::string title;
    std::string content;
    uint64_t type;
    uint64_t round;
    bool operator==(const ShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << row.title << "|" << row.content << "|type " << row.type << "|round " << row.round;
}

// What a rendered card shows 1.5 points in from each corner: "white" (the
// card) or "page" (the table's background, where a corner is cut).
std::vector<std::string> securityCardCorners(const PixelProbe& probe, const QV_AddFriend_QVCell& cell) {
    const Rect f = cell.bgView->frameInWindow();
    const Color page = UIFactory::sharedUIFactory().globalBgColor;
    std::vector<std::string> shown;
    for (Point p : {Point{1.5, 1.5}, Point{f.width() - 1.5, 1.5}, Point{1.5, f.height() - 1.5},
                    Point{f.width() - 1.5, f.height() - 1.5}}) {
        const Color c = probe.at({f.x() + p.x, f.y() + p.y});
        if (PixelProbe::near(c, Color::whiteColor(), 0.01)) shown.push_back("white");
        else if (PixelProbe::near(c, page, 0.01)) shown.push_back("page");
        else shown.push_back(PixelProbe::describe(c));
    }
    return shown;
}

} // namespace

ZPCHAT_TEST_TIME_LIMIT("SecuritySettingsTest", 90);

TEST_F(SecuritySettingsTest, EachConfigurationGivesItsRowsDrawnAsRoundedCards) {
    using Rows = std::vector<std::vector<ShownRow>>;
    using Corners = std::vector<std::string>;
    const Corners single{"page", "page", "page", "page"}, first{"page", "page", "white", "white"},
        last{"white", "white", "page", "page"};
    struct Case {
        nlohmann::json wechat, qq, questions;
        Rows rows;
        std::vector<std::vector<Corners>> corners;
    };
    const ShownRow lockAlone{kDeviceLock, "", 4, 2}, lockFirst{kDeviceLock, "", 4, 3},
        bindingLast{kBinding, "", 4, 4}, question{kQuestions, "未设置", 5, 2};
    const std::vector<Case> cases = {
        // Both logins off: the device lock alone, one single card.
        {0, 0, 0, {{lockAlone}}, {{single}}},
        // Either login on (1 as a text counts): the binding row joins; the
        // questions switch adds a second card.
        {1, 0, 0, {{lockFirst, bindingLast}}, {{first, last}}},
        {0, "1", 1, {{lockFirst, bindingLast}, {question}}, {{first, last}, {single}}},
        // 2 is not on; true reads as 1.
        {2, 2, true, {{lockAlone}, {question}}, {{single}, {single}}},
        {nullptr, nullptr, "0", {{lockAlone}}, {{single}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        configure(c.wechat, c.qq, c.questions);
        auto screen = openSettings();
        EXPECT_EQ(screen->qv_headerTitle ? driver->textOf(screen->qv_headerTitle) : "", "安全设置");
        ASSERT_EQ(screen->tableView->numberOfSections(), static_cast<int>(c.rows.size()));
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        if (i == 2) driver->writeSnapshot("security-settings");
        for (size_t s = 0; s < c.rows.size(); ++s) {
            ASSERT_EQ(screen->tableView->numberOfRows(static_cast<int>(s)), static_cast<int>(c.rows[s].size()));
            for (size_t r = 0; r < c.rows[s].size(); ++r) {
                auto cell = rowCell(*screen, static_cast<int>(s), static_cast<int>(r));
                ASSERT_TRUE(cell);
                const ShownRow shown{driver->textOf(cell->titleLabel), driver->textOf(cell->contentLabel),
                                     cell->type(), cell->bgRoundType()};
                EXPECT_EQ(shown, c.rows[s][r]);
                EXPECT_EQ(cell->frameInWindow().height(), QV_ZPSecuritySetting_QVVC::kRowHeight);
                EXPECT_FALSE(cell->accessoryImageView->isHidden()) << shown;
                EXPECT_TRUE(cell->iconImageView->isHidden()) << shown;
                EXPECT_EQ(securityCardCorners(probe, *cell), c.corners[s][r]) << shown;
                // The arrow is drawn at the card's right, the title at its left.
                const Rect arrow = cell->accessoryImageView->frameInWindow();
                EXPECT_NEAR(arrow.maxX(), cell->bgView->frameInWindow().maxX() - QV_AddFriend_QVCell::kInset, 0.01);
                EXPECT_FALSE(probe.inkBounds(arrow, Color::whiteColor()).isEmpty()) << shown;
                EXPECT_FALSE(probe.inkBounds(cell->titleLabel->frameInWindow(), Color::whiteColor()).isEmpty());
            }
        }
        // The first card starts 13 points below the header.
        auto top = rowCell(*screen, 0, 0);
        EXPECT_NEAR(top->frameInWindow().y(), screen->qv_heightHeader + 13, 0.01);
        screen->actionQuit();
        settleSlide();
    }
}

TEST_F(SecuritySettingsTest, TheQuestionRowFollowsTheUserRecord) {
    configure(0, 0, 1);
    http.reply("POST", "/question/list",
               TestReply::json(R"({"resultCode":1,"data":[{"id":"101","question":"Q1"},{"id":"102","question":"Q2"},)"
                               R"({"id":"103","question":"Q3"}]})"));
    http.reply("POST", "/question/set", TestReply::json(R"({"resultCode":1,"data":{}})"));
    http.reply("POST", "/user/get",
               TestReply::json(nlohmann::json{{"resultCode", 1},
                                              {"data",
                                               {{"userId", kMe},
                                                {"nickname", "Me"},
                                                {"questions", {{{"q", "101"}}, {{"q", "102"}}, {{"q", "103"}}}}}}}
                                   .dump()));
    // The profile document keeps [""] for a user without questions: none.
    server().myself->profile().questions = nlohmann::json::array({""});
    auto screen = openSettings();
    auto detail = [&] { return driver->textOf(rowCell(*screen, 1, 0)->contentLabel); };
    EXPECT_EQ(detail(), "未设置");

    // The question screen saves; this screen shows the change once it
    // reports back, without being left.
    ASSERT_TRUE(driver->tap(rowCell(*screen, 1, 0)));
    settleSlide();
    auto questions = topScreen<QV_PwsSecSettingViewController>();
    ASSERT_TRUE(questions);
    EXPECT_FALSE(questions->isRegist);
    ASSERT_TRUE(waitFor([&] { return !questions->questionArray.empty(); }));
    for (int i = 0; i < 3; ++i) questions->answerFields[i]->setText("answer " + std::to_string(i));
    questions->doneBtnClick();
    ASSERT_TRUE(runUntil([&] { return server().myself->profile().questions.size() == 3; }, 8, 0));
    driver->layout();
    EXPECT_EQ(detail(), "未设置") << "the table reloads when the question screen reports";
    advance(1.3);
    driver->layout();
    EXPECT_EQ(detail(), "已设置");
    settleSlide();
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), screen);

    // The notification reloads it as well; an empty list is none.
    server().myself->profile().questions = nlohmann::json::array();
    driver->layout();
    EXPECT_EQ(detail(), "已设置");
    platform::post(zpaccount::kPwsSecuSettingSuccessNotification);
    driver->layout();
    EXPECT_EQ(detail(), "未设置");
}

TEST_F(SecuritySettingsTest, EachRowOpensItsScreen) {
    configure(1, 1, 1);
    http.reply("POST", "/question/list", TestReply::json(R"({"resultCode":1,"data":[]})"));
    auto screen = openSettings();
    const size_t depth = stackDepth();

    ASSERT_TRUE(driver->tap(rowCell(*screen, 0, 0)));
    settleSlide();
    auto lock = topScreen<QV_ZPDeviceLock_QVVC>();
    ASSERT_TRUE(lock);
    EXPECT_EQ(stackDepth(), depth + 1);
    EXPECT_FALSE(screen->tableView->indexPathForSelectedRow()) << "the tapped row is deselected";
    closeScreen(*lock);

    ASSERT_TRUE(driver->tap(rowCell(*screen, 0, 1)));
    settleSlide();
    auto binding = topScreen<QV_ZPAccountBinding_QVVC>();
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->userObject, server().myself);
    closeScreen(*binding);

    ASSERT_TRUE(driver->tap(rowCell(*screen, 1, 0)));
    settleSlide();
    auto questions = topScreen<QV_PwsSecSettingViewController>();
    ASSERT_TRUE(questions);
    // A block called with an empty text reloads nothing: the row keeps what
    // it showed while the record changed.
    server().myself->profile().questions = nlohmann::json::array({{{"q", "101"}}});
    questions->questionBlock("");
    driver->layout();
    EXPECT_EQ(driver->textOf(rowCell(*screen, 1, 0)->contentLabel), "未设置");
    questions->questionBlock("questions");
    driver->layout();
    EXPECT_EQ(driver->textOf(rowCell(*screen, 1, 0)->contentLabel), "已设置");
    closeScreen(*questions);
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), screen);
    EXPECT_EQ(stackDepth(), depth);
}

TEST_F(SecuritySettingsTest, AFirstPayPasswordAlertOpensTheSetScreenThatComesBackHere) {
    configure(0, 0, 0);
    auto screen = openSettings();
    screen->setPaypassForFirstTime();
    driver->settle();
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "您还未设置支付密码，请设置支付密码。");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    ASSERT_TRUE(driver->answerAlert("确定"));
    settleSlide();
    auto pay = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(pay->enterType, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
    EXPECT_EQ(driver->textOf(pay->qv_headerTitle), "设置支付密码");
    pay->backToEnterScreen();
    settleSlide();
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), screen);
}

TEST_F(SecuritySettingsTest, TheSheetsSixDigitsAreCheckedOnTheServer) {
    http.reply("POST", "/user/checkPayPassword",
               TestReply::json(R"({"resultCode":0,"resultMsg":"支付密码错误"})"));
    configure(0, 0, 0);
    auto screen = openSettings();
    auto sheet = std::make_shared<QV_ZPVerifyPay_QVVC>();
    sheet->delegate = screen;
    sheet->didVerifyPay = &QV_ZPSecuritySetting_QVVC::QV_didVerifyPay;
    sheet->didDismissVC = &QV_ZPSecuritySetting_QVVC::QV_dismiss_QVVerifyPayVC;
    sheet->init();
    screen->verVC = sheet;
    screen->view()->addSubview(sheet->view());
    driver->layout();
    EXPECT_EQ(driver->textOf(sheet->headingLab), "请输入支付密码");
    // The sheet takes the typing as soon as it is shown: digits only, six
    // at most, each shown as a dot.
    ASSERT_TRUE(driver->typeText("12"));
    driver->typeText("a");
    ASSERT_TRUE(driver->typeText("345"));
    driver->settle();
    EXPECT_EQ(sheet->textField->text(), "12345");
    EXPECT_FALSE(sheet->dotArray[4]->isHidden());
    EXPECT_TRUE(sheet->dotArray[5]->isHidden());
    EXPECT_FALSE(driver->findByTextContaining("12345"));
    driver->layout();
    driver->writeSnapshot("sheet");
    {
        // A dot is drawn in the fifth box, none in the sixth; the screen
        // behind is dimmed.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        const auto ink = [](Color c) { return c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
        const Rect fifth = sheet->dotArray[4]->frameInWindow();
        const Rect sixth = sheet->dotArray[5]->frameInWindow();
        EXPECT_GT(probe.count(fifth, ink), 10);
        EXPECT_EQ(probe.count(sixth, ink), 0);
        const Color behind = probe.at({20, sheet->baseView->frameInWindow().maxY() + 40});
        EXPECT_LT(behind.red, 0.7);
    }
    EXPECT_TRUE(http.requestsTo("/user/checkPayPassword").empty());
    ASSERT_TRUE(driver->typeText("6"));
    driver->typeText("7");
    EXPECT_EQ(sheet->textField->text(), "123456");

    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/checkPayPassword").empty(); }));
    const auto sent = http.requestsTo("/user/checkPayPassword");
    ASSERT_EQ(sent.size(), 1u);
    // The two fields, then the client's own signature of every request.
    const auto& form = sent.front().form;
    const std::string time = sent.front().formValue("time");
    const TestFields expected{{"payPassword", platform::md5Hex("123456")},
                              {"access_token", kToken},
                              {"time", time},
                              {"secret", server().getSecretWithTime(time, kMe, kToken)}};
    EXPECT_EQ(form, expected);
    // The refusal is the API client's standard message.
    ASSERT_TRUE(waitFor([&] { return said("支付密码错误"); }));

    // The close button asks this screen to take the sheet away.
    ASSERT_TRUE(driver->tap(sheet->disBtn));
    driver->settle();
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(driver->findByText("请输入支付密码"));
}

TEST_F(SecuritySettingsTest, TheFormRowPlacesItsPiecesByLayoutType) {
    auto cell = QV_AddFriend_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "row");
    cell->setFrame(Rect(0, 0, 375, 56));
    cell->titleLabel->setText("Title");
    cell->contentLabel->setText("Detail");
    struct Case {
        uint64_t type;
        bool icon, arrow;
    };
    for (const Case& c : {Case{QV_AddFriend_QVCell::kTitleAndDetail, false, false},
                          Case{QV_AddFriend_QVCell::kTitleDetailAndArrow, false, true}, Case{0, true, true}}) {
        SCOPED_TRACE(c.type);
        cell->setType(c.type);
        cell->layoutIfNeeded();
        EXPECT_EQ(!cell->iconImageView->isHidden(), c.icon);
        EXPECT_EQ(!cell->accessoryImageView->isHidden(), c.arrow);
        const double card = cell->bgView->bounds().width();
        const double titleLeft = c.icon ? QV_AddFriend_QVCell::kInset + QV_AddFriend_QVCell::kIconSide +
                                              QV_AddFriend_QVCell::kGap
                                        : QV_AddFriend_QVCell::kInset;
        EXPECT_EQ(cell->titleLabel->frame().x(), titleLeft);
        const double detailEnd = c.arrow ? card - QV_AddFriend_QVCell::kInset - QV_AddFriend_QVCell::kArrowWidth -
                                               QV_AddFriend_QVCell::kGap
                                         : card - QV_AddFriend_QVCell::kInset;
        EXPECT_NEAR(cell->contentLabel->frame().maxX(), detailEnd, 0.01);
        EXPECT_GT(cell->contentLabel->frame().x(), cell->titleLabel->frame().maxX());
    }
    // The owner's choice stays until the next type: the arrow shown on a
    // type-4 row.
    cell->setType(QV_AddFriend_QVCell::kTitleAndDetail);
    cell->accessoryImageView->setHidden(false);
    cell->layoutIfNeeded();
    EXPECT_NEAR(cell->contentLabel->frame().maxX(),
                cell->bgView->bounds().width() - QV_AddFriend_QVCell::kInset - QV_AddFriend_QVCell::kArrowWidth -
                    QV_AddFriend_QVCell::kGap,
                0.01);
}
