// The two ready-made system alerts, read and answered through the
// presentation list: the two-button confirmation and the photo-source
// sheet.

#include "AlertController.h"
#include "ImagePicker.h"
#include "PresentationList.h"
#include "UIAlertController+QV_Alert.h"
#include "QV_ZPConstant.h"
#include "ViewController.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Alerts = UIAlertController_QV_Alert;

namespace {

// Gives the window a plain root controller for the alerts to be presented from. The tests then
// find an alert in the driver's list, answer it by its button title and check what was reported
// and that nothing stays presented.
class PopupAlertsTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        screen = std::make_shared<platform::ViewController>();
        window->setRootViewController(screen);
    }
    void TearDown() override {
        // The presenter is set for the whole class, and the photo test's one refers to a vector
        // local to that test, so it must be gone before another test can show a picker.
        platform::ImagePicker::setPresenter(nullptr);
        window->setRootViewController(nullptr);
        WidgetViewsTest::TearDown();
    }
    std::shared_ptr<platform::ViewController> screen;
};

// The reported number stands for the button's role, not its place: the confirming button is second
// beside a cancel button and alone without one, yet reports kOtherButton both times.
TEST_F(PopupAlertsTest, TheConfirmationReportsOtherAsOneAndCancelAsTwo) {
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> buttons;
        std::string answer;
        int64_t reported;
    };
    const std::vector<Case> cases = {
        {"confirmed", "取消", {"取消", "确定"}, "确定", Alerts::kOtherButton},
        {"cancelled", "取消", {"取消", "确定"}, "取消", Alerts::kCancelButton},
        {"without a cancel title", std::nullopt, {"确定"}, "确定", Alerts::kOtherButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by reference from the block, so the alert has to be answered within this pass of
        // the loop. Comparing the whole vector later also catches a second report.
        std::vector<int64_t> reports;
        Alerts::showAlertViewWithTitle(
            "确定解散/退出企业吗", "", screen.get(), [&](int64_t button) { reports.push_back(button); }, c.cancel,
            "确定");
        advance(platform::ViewController::kTransitionDuration);
        ASSERT_EQ(driver->alerts().size(), 1u);
        auto alert = driver->topAlert();
        EXPECT_EQ(alert->kind(), platform::PresentationKind::Alert);
        EXPECT_EQ(alert->title(), "确定解散/退出企业吗");
        EXPECT_EQ(alert->buttonTitles(), c.buttons);
        // Presented by the screen.
        EXPECT_EQ(screen->presentedViewController().get(), dynamic_cast<platform::ViewController*>(alert.get()));
        EXPECT_TRUE(driver->findByText("确定解散/退出企业吗"));
        ASSERT_TRUE(driver->answerAlert(c.answer));
        // The dismissal needs its own transition time before the list is empty and the screen has
        // let go of the alert.
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(reports, std::vector<int64_t>{c.reported});
        EXPECT_TRUE(driver->alerts().empty());
        EXPECT_FALSE(screen->presentedViewController());
    }
    // Without a block or a screen: shown over the window, and a tap just
    // closes it.
    Alerts::showAlertViewWithTitle("提示", "内容", nullptr, nullptr, "取消", "确定");
    // Without a presenting screen no time has to pass: the alert is listed right after the call
    // and gone right after the answer.
    ASSERT_EQ(driver->alerts().size(), 1u);
    EXPECT_EQ(driver->topAlert()->message(), "内容");
    EXPECT_TRUE(driver->answerAlert("确定"));
    EXPECT_TRUE(driver->alerts().empty());
}

TEST_F(PopupAlertsTest, ThePhotoSheetOpensThePickerOnTheAlbum) {
    std::vector<std::shared_ptr<platform::ImagePicker>> shown;
    // One list collects across all three answers, so the final count also covers a picker that was
    // opened and closed again during a pass.
    platform::ImagePicker::setPresenter([&](const std::shared_ptr<platform::ImagePicker>& p) { shown.push_back(p); });
    for (const char* answer : {Alerts::kPhotoCancelTitle, Alerts::kCameraTitle, Alerts::kAlbumTitle}) {
        SCOPED_TRACE(answer);
        // A new picker for each answer, so that isPresented() below speaks of this answer alone.
        auto picker = platform::ImagePicker::make();
        Alerts::showPhotoAlerControllerPicker(picker, screen.get(), nullptr);
        advance(platform::ViewController::kTransitionDuration);
        auto sheet = driver->topAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->kind(), platform::PresentationKind::ActionSheet);
        EXPECT_EQ(sheet->title(), "");
        EXPECT_EQ(sheet->message(), "选择照片");
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"相册", "拍照", "取消"}));
        // The constants are keys for the text lookup; the sheet's buttons carry the localized
        // titles, so the key has to be translated before it can name a button.
        ASSERT_TRUE(driver->answerAlert(localized(answer)));
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_TRUE(driver->alerts().empty());
        // Only the album opens the picker.
        EXPECT_EQ(picker->isPresented(), std::string(answer) == Alerts::kAlbumTitle);
    }
    // A single entry after three sheets: cancel and camera left the presenter uncalled.
    ASSERT_EQ(shown.size(), 1u);
}

} // namespace
