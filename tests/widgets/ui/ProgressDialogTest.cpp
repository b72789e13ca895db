// The progress dialog's preset forms and their tasks on the manual clock,
// and its tip alert.

#include "DialogUtil.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "TestPatience.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::ProgressHud;
using platform::Rect;
using platform::View;

namespace {

using DialogHudMode = ProgressHud::Mode;

// A little past an instant, so that a step due then has run whatever the
// rounding of the steps' times.
constexpr double kDialogJustAfter = 1e-6;
// How long a hud takes to fade once its time is up. The tests add it to the due time before they
// expect the hud to be gone, and a full alpha just before the due time shows that the fade has not
// begun.
constexpr double kDialogFade = ProgressHud::kAnimationDuration;

// Runs each dialog over one plain view and finds the resulting huds through the shared
// presentation list, since the show calls are not asked for a hud. Time passes only through
// advance() on the manual clock, so tests can stop just before and just after a step.
class ProgressDialogTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        // DialogUtil is one shared instance, so it is reset both before and after each test;
        // otherwise tasks or huds from one test could show up in the counts of the next.
        DialogUtil::resetForTesting();
        // The frame fixes the numbers used later: its centre in the window is x = 375 / 2 = 187.5
        // and y = 44 + 600 / 2 = 344.
        covered = add(std::make_shared<View>(Rect(0, 44, 375, 600)));
        covered->setBackgroundColor(Color::whiteColor());
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the dialogs go while the window and the covered
        // view of the base fixture are still there.
        DialogUtil::resetForTesting();
        WidgetViewsTest::TearDown();
    }
    // Collects the huds in the order the presentation list gives them. The stacking test relies on
    // this being the order of showing, as it takes the first entry for the older notice.
    static std::vector<std::shared_ptr<ProgressHud>> huds() {
        std::vector<std::shared_ptr<ProgressHud>> out;
        const auto& list = platform::PresentationList::shared();
        for (const auto& item : list.itemsOfKind({platform::PresentationKind::ProgressHud}))
            out.push_back(std::dynamic_pointer_cast<ProgressHud>(item));
        return out;
    }
    // Gives null for no hud and also for several, so a test's null check proves that exactly one
    // is up.
    static std::shared_ptr<ProgressHud> onlyHud() {
        auto shown = huds();
        return shown.size() == 1 ? shown.front() : nullptr;
    }
    // Nothing of any hud is left: not listed, not in the covered view.
    void expectNoHudLeft() const {
        EXPECT_TRUE(huds().empty());
        // The covered view has no children of its own, so anything found in it belongs to a hud. A
        // hud placed on the window would not be seen here; tests of that form check the window's
        // children instead.
        EXPECT_TRUE(covered->subviews().empty());
    }
    DialogUtil& dialogs() { return DialogUtil::sharedInstance(); }

    std::shared_ptr<View> covered;
};

TEST_F(ProgressDialogTest, TextNoticesStackAndEachGoesOneSecondAfterItAppeared) {
    dialogs().showDlgTextOnly(covered, "已复制");
    advance(0.5);
    // The second notice comes at 0.5 s, so the two are due at 1 s and 1.5 s, and each can be seen
    // to keep its own time.
    dialogs().showDlgTextOnly(covered, "已保存");
    auto shown = huds();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(covered->subviews().size(), 2u);
    for (const auto& hud : shown) {
        EXPECT_EQ(hud->mode(), DialogHudMode::TextOnly);
        EXPECT_EQ(hud->hudView()->superview(), covered);
        EXPECT_EQ(hud->margin(), DialogUtil::kNoticeMargin);
        // The notice sits 150 points below the covered view's centre.
        EXPECT_EQ(hud->panel()->frameInWindow().center(), (platform::Point{187.5, 44 + 300 + 150}));
    }
    EXPECT_EQ(shown[0]->text(), "已复制");

    // Stops a microsecond short of 1 s, when the first notice must still be fully opaque.
    advance(0.5 - kDialogJustAfter);
    EXPECT_DOUBLE_EQ(shown[0]->hudView()->presentationAlpha(), 1);
    // Now a microsecond past 1 s plus the fade: the first notice has left both the list and the
    // view, and the second stays as it was.
    advance(kDialogFade + 2 * kDialogJustAfter);
    EXPECT_EQ(huds(), (std::vector<std::shared_ptr<ProgressHud>>{shown[1]}));
    EXPECT_EQ(covered->subviews(), (std::vector<std::shared_ptr<View>>{shown[1]->hudView()}));
    // Brings the clock to a microsecond before 1.5 s. The sum works only while the fade is shorter
    // than half a second; a longer one would make this step negative.
    advance(0.5 - kDialogFade - 2 * kDialogJustAfter);
    EXPECT_TRUE(shown[1]->isVisible());
    advance(kDialogFade + 2 * kDialogJustAfter);
    expectNoHudLeft();
}

TEST_F(ProgressDialogTest, SpinnerFormsLastAsLongAsTheOneSecondTaskAndLeaveNothingBehind) {
    const Color green = Color::fromRgb(0x2E7D32);
    struct Case {
        const char* name;
        // Each case pairs the call that shows a form with a check of what sets that form apart;
        // what the forms share, mode, parent and lifetime, is checked in the loop.
        std::function<void(DialogUtil&, const std::shared_ptr<View>&)> show;
        std::function<void(const ProgressHud&)> check;
    };
    const std::vector<Case> cases{
        {"common", [](DialogUtil& d, const auto& v) { d.showDlgCommon(v); },
         [](const ProgressHud& h) { EXPECT_TRUE(h.text().empty()); }},
        {"label", [](DialogUtil& d, const auto& v) { d.showDlgWithLabel(v, "加载中"); },
         [](const ProgressHud& h) { EXPECT_EQ(h.text(), "加载中"); }},
        {"label and detail",
         [](DialogUtil& d, const auto& v) { d.showDlgWithLabelWithDetail(v, "加载中", "请稍候"); },
         [](const ProgressHud& h) {
             EXPECT_EQ(h.detailText(), "请稍候");
             EXPECT_TRUE(h.isSquare());
             EXPECT_EQ(h.panel()->frame().width(), h.panel()->frame().height());
         }},
        {"gradient", [](DialogUtil& d, const auto& v) { d.showDlgWithGradient(v); },
         [](const ProgressHud& h) { EXPECT_TRUE(h.dimsBackground()); }},
        {"colour", [=](DialogUtil& d, const auto& v) { d.showDlgWithColor(v, green); },
         [=](const ProgressHud& h) { EXPECT_EQ(h.panel()->backgroundColor(), green); }},
        {"blocks", [](DialogUtil& d, const auto& v) { d.showDlgUsingBlocks(v, "同步中"); },
         [](const ProgressHud& h) { EXPECT_EQ(h.text(), "同步中"); }},
    };
    // The cases run in turn on the same view and clock, so each has to be cleared away before the
    // next, or onlyHud() would find two and give null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(dialogs(), covered);
        auto hud = onlyHud();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->mode(), DialogHudMode::Indeterminate);
        EXPECT_EQ(hud->hudView()->superview(), covered);
        c.check(*hud);
        advance(DialogUtil::kTaskSeconds - kDialogJustAfter);
        EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);
        advance(kDialogFade + 2 * kDialogJustAfter);
        expectNoHudLeft();
        // The test still holds the hud, so this shows that its view was really detached, not
        // merely that the hud was dropped from the list.
        EXPECT_FALSE(hud->hudView()->superview());
    }
}

TEST_F(ProgressDialogTest, ProgressFormsStepToOneOverFiveSecondsThenHide) {
    struct Case {
        const char* name;
        std::function<void(DialogUtil&, const std::shared_ptr<View>&)> show;
        DialogHudMode mode;
        std::string text;
    };
    const std::vector<Case> cases{
        {"pie", [](DialogUtil& d, const auto& v) { d.showDlgWithLabelDeterminate(v, "上传中"); }, DialogHudMode::Pie,
         "上传中"},
        {"ring", [](DialogUtil& d, const auto& v) { d.showDlgWithLabelAnnularDeterminate(v, "下载中"); },
         DialogHudMode::Determinate, "下载中"},
        {"bar", [](DialogUtil& d, const auto& v) { d.showDlgWithLabelDeterminateHorizontalBar(v); },
         DialogHudMode::HorizontalBar, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(dialogs(), covered);
        auto hud = onlyHud();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->mode(), c.mode);
        EXPECT_EQ(hud->text(), c.text);
        // Progress starts at zero and the first hundredth comes one full step later, not at the
        // moment of showing.
        EXPECT_EQ(hud->progress(), 0);
        advance(DialogUtil::kProgressStepSeconds + kDialogJustAfter);
        EXPECT_DOUBLE_EQ(hud->progress(), 0.01);
        // The clock was one step and a microsecond in, so this lands a microsecond past 2.5 s,
        // where half of the progress is done.
        advance(2.5 - DialogUtil::kProgressStepSeconds);
        EXPECT_DOUBLE_EQ(hud->progress(), 0.5);
        // Lands half a step before the fifth second, between the last two steps, so the value must
        // be 0.99 whatever the rounding.
        advance(2.5 - 2 * kDialogJustAfter - DialogUtil::kProgressStepSeconds / 2);
        EXPECT_DOUBLE_EQ(hud->progress(), 0.99);
        // Crosses the fifth second by a microsecond. The hud is still visible there and gone one
        // fade later, so hiding starts with the last step.
        advance(DialogUtil::kProgressStepSeconds / 2 + 2 * kDialogJustAfter);
        EXPECT_DOUBLE_EQ(hud->progress(), 1);
        EXPECT_TRUE(hud->isVisible());
        advance(kDialogFade);
        expectNoHudLeft();
    }
}

TEST_F(ProgressDialogTest, MixedTaskConnectsStepsCleansUpAndCompletes) {
    dialogs().showDldLabelMixed(covered);
    auto hud = onlyHud();
    ASSERT_NE(hud, nullptr);
    struct Stage {
        double at;
        DialogHudMode mode;
        std::string text;
    };
    // Start time of each stage in seconds from the call, with the mode and text the same hud must
    // then have.
    const std::vector<Stage> stages{
        {0, DialogHudMode::Indeterminate, "正在连接"},
        {2, DialogHudMode::Pie, "进度"},
        {2 + DialogUtil::kProgressSteps * DialogUtil::kProgressStepSeconds, DialogHudMode::Indeterminate,
         "正在清理"},
        {9, DialogHudMode::CustomView, "已完成"},
    };
    double now = 0;
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.text);
        if (stage.at > 0) {
            // Checks each change from both sides. For the stage at 2 s the clock goes to 2 s less
            // a microsecond, where the text must not have changed yet, then to 2 s plus a
            // microsecond.
            advance(stage.at - now - kDialogJustAfter);
            EXPECT_NE(hud->text(), stage.text);
            advance(2 * kDialogJustAfter);
            // Keeps the clock's real position, a microsecond past the stage, so that the next
            // difference does not drift.
            now = stage.at + kDialogJustAfter;
        }
        EXPECT_EQ(hud->mode(), stage.mode);
        EXPECT_EQ(hud->text(), stage.text);
        // The minimum size must hold through every stage, although mode and text change.
        EXPECT_EQ(hud->minSize(), (platform::Size{135, 135}));
    }
    auto mark = std::dynamic_pointer_cast<platform::ImageView>(hud->customView());
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->image(), nullptr);
    EXPECT_EQ(mark->frame().size, (platform::Size{37, 37}));
    driver->writeSnapshot("completed");
    // The tick's white stroke on the dark panel, its corners clear.
    PixelProbe probe(window->snapshot(2));
    // The probe reads a picture of the whole window, so the mark's frame is needed in window
    // coordinates.
    const Rect markFrame = mark->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({markFrame.x() + 15, markFrame.y() + 27}), Color::whiteColor(), 0.15));
    // The wider tolerance makes this check stricter: even a pale corner would count as near white
    // and fail.
    EXPECT_FALSE(PixelProbe::near(probe.at({markFrame.x() + 2, markFrame.y() + 2}), Color::whiteColor(), 0.3));

    // The finished mark stays for two seconds, from 9 s to 11 s, and the clock stops just short of
    // the end.
    advance(11 - now - kDialogJustAfter);
    EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);
    advance(kDialogFade + 2 * kDialogJustAfter);
    expectNoHudLeft();
}

TEST_F(ProgressDialogTest, ImageNoticeShowsTheNamedPictureForTwoSeconds) {
    dialogs().showDlgWithImageWithLabel(covered, DialogUtil::kCheckmarkImage, "已发送");
    auto hud = onlyHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->mode(), DialogHudMode::CustomView);
    EXPECT_EQ(hud->text(), "已发送");
    auto mark = std::dynamic_pointer_cast<platform::ImageView>(hud->customView());
    ASSERT_NE(mark, nullptr);
    // A picture here means that the name was resolved to an image, not only that an image view was
    // made.
    EXPECT_NE(mark->image(), nullptr);
    advance(DialogUtil::kImageNoticeSeconds - kDialogJustAfter);
    EXPECT_DOUBLE_EQ(hud->hudView()->presentationAlpha(), 1);
    advance(kDialogFade + 2 * kDialogJustAfter);
    expectNoHudLeft();
}

TEST_F(ProgressDialogTest, OnWindowCoversTheViewsWindowAndNeedsOne) {
    dialogs().showDlgOnWindow(covered, "请稍候");
    auto hud = onlyHud();
    ASSERT_NE(hud, nullptr);
    // The view passed in only leads to its window: the hud becomes a child of the window and fills
    // its bounds.
    EXPECT_EQ(hud->hudView()->superview().get(), window.get());
    EXPECT_EQ(hud->hudView()->frame(), window->bounds());
    advance(DialogUtil::kTaskSeconds + kDialogFade + kDialogJustAfter);
    EXPECT_TRUE(huds().empty());
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{covered}));

    platform::setLogCapture(true);
    // A view that exists but was added to no window. The call must show nothing and say so in the
    // log, which is why capture starts first.
    auto loose = std::make_shared<View>(Rect(0, 0, 100, 100));
    dialogs().showDlgOnWindow(loose, "请稍候");
    EXPECT_TRUE(huds().empty());
    EXPECT_NE(platform::capturedLog().find("no window"), std::string::npos);
    platform::setLogCapture(false);
}

TEST_F(ProgressDialogTest, NoViewShowsNothingAnywhere) {
    const std::vector<std::function<void(DialogUtil&)>> calls{
        [](DialogUtil& d) { d.showDlgTextOnly(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgCommon(nullptr); },
        [](DialogUtil& d) { d.showDlgWithLabel(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgWithLabelWithDetail(nullptr, "x", "y"); },
        [](DialogUtil& d) { d.showDlgWithLabelDeterminate(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgWithLabelAnnularDeterminate(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgWithLabelDeterminateHorizontalBar(nullptr); },
        [](DialogUtil& d) { d.showDlgWithImageWithLabel(nullptr, DialogUtil::kCheckmarkImage, "x"); },
        [](DialogUtil& d) { d.showDldLabelMixed(nullptr); },
        [](DialogUtil& d) { d.showDlgUsingBlocks(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgOnWindow(nullptr, "x"); },
        [](DialogUtil& d) { d.showDlgWithGradient(nullptr); },
        [](DialogUtil& d) { d.showDlgWithColor(nullptr, Color::redColor()); },
        [](DialogUtil& d) { d.showDlgWitgURL(nullptr, "not an address"); },
    };
    for (const auto& call : calls) call(dialogs());
    // Longer than the slowest form, the mixed one, which ends at 11 s plus the fade, so a hud
    // shown late by a delayed task would be noticed too.
    advance(12);
    EXPECT_TRUE(huds().empty());
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{covered}));
}

TEST_F(ProgressDialogTest, UrlFormLoadsTheAddressAndKeepsItsSpinner) {
    HttpTestServer server;
    server.reply("GET", "/ping", TestReply::text("pong"));
    dialogs().showDlgWitgURL(covered, server.url("/ping"));
    auto hud = onlyHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->mode(), DialogHudMode::Indeterminate);
    auto& client = platform::HttpClient::shared();
    // Both conditions are needed: the client may be idle before the request has started, and the
    // server counts a request before its reply has been taken in.
    EXPECT_TRUE(loop().runUntil([&] { return server.requestCount() == 1 && client.activeCount() == 0; },
                                kPatienceSeconds));
    // Neither the finished load nor the passing of time hides this hud, unlike the forms with a
    // timed task.
    advance(30);
    EXPECT_TRUE(hud->isVisible());

    platform::setLogCapture(true);
    dialogs().showDlgWitgURL(covered, "ftp://127.0.0.1/ping");
    // The second hud appears although its address is not loaded, and the first is still up, which
    // makes two.
    EXPECT_EQ(huds().size(), 2u);
    EXPECT_NE(platform::capturedLog().find("nothing to load"), std::string::npos);
    EXPECT_EQ(client.activeCount(), 0u);
    platform::setLogCapture(false);
}

TEST_F(ProgressDialogTest, TipAlertHasTheTipTitleAndOneSureButton) {
    DialogUtil::showDlgAlert("网络不可用");
    auto alert = driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "网络不可用");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    ASSERT_NE(alert->presentationView(), nullptr);
    EXPECT_EQ(alert->presentationView()->backgroundColor(), Color::clearColor());
    // Answering by the button's title also has to dismiss the alert, so none is on top afterwards.
    EXPECT_TRUE(driver->answerAlert("确定"));
    EXPECT_EQ(driver->topAlert(), nullptr);
}

} // namespace
