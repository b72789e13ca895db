// The privacy settings against a recording loopback server with the
// signed-in user's record: the switches as the settings record has them,
// a switch writing its field of my record and posting that one key, a
// success taking the reply's record, a refusal or a failed connection
// putting the switch and the field back with the message shown, leaving
// with an update out (its reply then changes nothing), the slide-in on the
// manual clock, the header and the drawn card.

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSettings_QVCell.h"
#include "QV_ZPSettings_QVViewController.h"
#include "Screen.h"
#include "Switch.h"
#include "TGBaseViewController.h"
#include "UIFactory.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Privacy = QV_ZPSettings_QVViewController;

// Fixture for the screen on its own: open() hands it a settings record, http answers and records
// its posts, field() reaches the signed-in user's record, and toasts collects the messages shown.
// A test can so compare three things after a tap: the switch, my record and the screen's
// dataSorce.
class PrivacySettingsTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    // The record is in place before the push, so the rows are built from it when the view comes
    // up. settleUi() then runs the slide-in to its end, so taps and frames refer to the resting
    // position.
    std::shared_ptr<Privacy> open(nlohmann::json record) {
        auto screen = std::make_shared<Privacy>();
        screen->dataSorce = std::move(record);
        navigation->pushViewController(screen, false);
        settleUi();
        return screen;
    }
    // Advances the manual clock, then lays the window out. The default of 0.6 s is longer than the
    // 0.3 s slide-in. It is not a wait for the server: tests that need an answer use runUntil().
    void settleUi(double seconds = 0.6) {
        clock->advance(seconds);
        window->layoutIfNeeded();
    }
    // Null when the row has no cell or its cell is of another class, so callers assert the result
    // before using it.
    static std::shared_ptr<QV_ZPSettings_QVCell> cellAt(Privacy& screen, int row) {
        return std::dynamic_pointer_cast<QV_ZPSettings_QVCell>(screen.myTableView->cellForRowAtIndexPath({0, row}));
    }
    // Answers "user/settings/update" with `reply` and keeps the forms.
    void answerUpdates(const nlohmann::json& reply) {
        http.reply("POST", "/user/settings/update", TestReply::json(reply.dump()));
    }
    // Counts from the start of the test and is not reset between cases, so a looping test takes
    // the count first and waits for a difference.
    size_t updatesSent() const { return http.requestsTo("/user/settings/update").size(); }
    // A reference into my live record, used both to prepare a value and to read it back. Every row
    // but the encryption row maps to isVibration, so pass just the two switch rows. The values are
    // JSON texts: "1" here does not equal the number 1.
    nlohmann::json& field(int row) {
        return row == Privacy::kEncryptRow ? me()->profile().isEncrypt : me()->profile().isVibration;
    }
    std::vector<std::string> toasts;
};

// Both the number 1 and the text "1" turn a switch on; 0, 2, "0", "x" and an absent member leave
// it off.
TEST_F(PrivacySettingsTest, SwitchesAreOnOnlyForTheIntegerOne) {
    struct Case {
        nlohmann::json value;
        bool on;
    } const cases[] = {{nullptr, false}, {0, false}, {1, true}, {2, false}, {"1", true}, {"0", false}, {"x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        nlohmann::json record = nlohmann::json::object();
        // A null case leaves the record an empty object, so it tests members that are absent, not
        // members holding null.
        if (!c.value.is_null()) record = {{"isEncrypt", c.value}, {"isVibration", c.value}};
        auto screen = open(record);
        ASSERT_EQ(screen->myTableView->numberOfRows(0), Privacy::kRowCount);
        for (int row : {Privacy::kEncryptRow, Privacy::kVibrationRow}) {
            auto cell = cellAt(*screen, row);
            ASSERT_TRUE(cell);
            EXPECT_FALSE(cell->mySwitch->isHidden());
            EXPECT_EQ(cell->mySwitch->isOn(), c.on) << "row " << row;
            EXPECT_EQ(cell->mySwitch->tag(), row);
        }
        // The black list row uses the same cell class as the switch rows, so its switch exists and
        // has to be hidden.
        auto blackList = cellAt(*screen, Privacy::kBlackListRow);
        ASSERT_TRUE(blackList);
        EXPECT_TRUE(blackList->mySwitch->isHidden());
        EXPECT_EQ(blackList->myLabel->text(), localized("ZP_BlackList"));
        navigation->popViewController(false);
        settleUi();
    }
}

TEST_F(PrivacySettingsTest, ASwitchWritesMyRecordAndPostsOnlyItsKeyThenTakesTheRepliedRecord) {
    // Differs from the opened record in both members and adds friendsVerify, which the screen was
    // not given. Equality with it later shows that the whole replied record was taken, not just
    // the switched member merged in.
    const nlohmann::json replied = {{"isEncrypt", 1}, {"isVibration", 0}, {"friendsVerify", 1}};
    answerUpdates({{"resultCode", 1}, {"data", {{"settings", replied}}}});
    field(Privacy::kEncryptRow) = "0";
    field(Privacy::kVibrationRow) = "1";
    auto screen = open({{"isEncrypt", 0}, {"isVibration", 1}});

    struct Case {
        int row;
        const char* key;
        const char* value;
    } const cases[] = {{Privacy::kEncryptRow, "isEncrypt", "1"}, {Privacy::kVibrationRow, "isVibration", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const size_t before = updatesSent();
        auto cell = cellAt(*screen, c.row);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell->mySwitch));
        // Written before the request goes: a message sent now is marked.
        EXPECT_EQ(field(c.row), c.value);
        // Waits for the reply to be taken as well as for the request to arrive; the form alone
        // could be there while the answer is still on its way.
        ASSERT_TRUE(runUntil([&] { return updatesSent() == before + 1 && screen->dataSorce == replied; }));
        const auto form = http.requestsTo("/user/settings/update").back().form;
        std::vector<std::string> names;
        for (const auto& [name, value] : form) names.push_back(name);
        // Sorted so that the order of the form's fields does not matter. Both keys begin with "i"
        // and fall between "access_token" and "secret", so one expected list serves both cases.
        std::sort(names.begin(), names.end());
        // The token, the request's signature and the one key: no absent
        // argument is posted.
        EXPECT_EQ(names, (std::vector<std::string>{"access_token", c.key, "secret", "time"}));
        EXPECT_EQ(http.requestsTo("/user/settings/update").back().formValue(c.key), c.value);
        // Checked again after the reply: the reply holds numbers, yet my record must still hold
        // the text, such as "1" for encryption.
        EXPECT_EQ(field(c.row), c.value);
        // Puts the opening record back. Otherwise dataSorce would already equal the reply in the
        // second case, and the wait above could end before the second answer was taken.
        screen->dataSorce = {{"isEncrypt", 0}, {"isVibration", 1}};
    }
    EXPECT_TRUE(toasts.empty());
}

// Each failure is tried on a switch going on (encryption, "0" to "1") and one going off
// (vibration, "1" to "0"), so putting back has to restore the earlier value, not a fixed one.
TEST_F(PrivacySettingsTest, ARefusalOrALostConnectionPutsSwitchAndRecordBackAndSaysSo) {
    struct Case {
        const char* name;
        TestReply reply;
        std::string shown;
    } const cases[] = {
        {"refused", TestReply::json(R"({"resultCode":0,"resultMsg":"Settings are locked"})"), "Settings are locked"},
        {"no connection", TestReply::dropConnection(), localized("ZPServer_ErrorNetwork")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        http.reply("POST", "/user/settings/update", c.reply);
        field(Privacy::kEncryptRow) = "0";
        field(Privacy::kVibrationRow) = "1";
        auto screen = open({{"isEncrypt", 0}, {"isVibration", 1}});
        const nlohmann::json before = screen->dataSorce;
        for (int row : {Privacy::kEncryptRow, Privacy::kVibrationRow}) {
            auto cell = cellAt(*screen, row);
            ASSERT_TRUE(cell);
            const bool was = cell->mySwitch->isOn();
            const nlohmann::json old = field(row);
            // The messages are cleared per case, not per row, so the second row waits for one more
            // than the first row left.
            const size_t shown = toasts.size();
            ASSERT_TRUE(driver->tap(cell->mySwitch));
            // The tap has changed my record at once, before the failure is heard; without this
            // check a switch that did nothing would pass the comparisons below.
            EXPECT_NE(field(row), old);
            ASSERT_TRUE(runUntil([&] { return toasts.size() > shown; }));
            settleUi();
            EXPECT_EQ(cell->mySwitch->isOn(), was) << "row " << row;
            EXPECT_EQ(field(row), old) << "row " << row;
            // rfind with position 0 tests for a prefix: the message has to begin with the expected
            // text and may go on after it.
            EXPECT_EQ(toasts.back().rfind(c.shown, 0), 0u) << toasts.back();
        }
        // dataSorce is still the opening record after both failures.
        EXPECT_EQ(screen->dataSorce, before);
        navigation->popViewController(false);
        settleUi();
    }
}

// Encryption goes "0", "1", "0" by two taps, and the "off" is refused last. If "on" was refused
// too, the result is "0"; if it was taken, "1". Going back to the value before the last tap would
// give "1" in both cases, and going back to the opening value "0" in both, so the two cases
// together rule out either shortcut.
TEST_F(PrivacySettingsTest, WithTwoUpdatesOutARefusalGoesBackToWhatTheServerLastTook) {
    const std::string refused = R"({"resultCode":0,"resultMsg":"Settings are locked"})";
    const std::string taken = R"({"resultCode":1,"data":{"settings":{"isEncrypt":1}}})";
    struct Case {
        const char* name;
        std::string first;
        const char* finalValue;
        size_t messages; // every refusal is shown
    } const cases[] = {{"both refused", refused, "0", 2}, {"the first taken", taken, "1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On, then off at once; the answer to "off" comes later than the
        // one to "on" (the two may travel on two connections).
        const TestReply first = TestReply::json(c.first);
        const TestReply second = TestReply::delayed(0.3, refused);
        // The answer is chosen by the posted value, not by arrival order, so the cases hold even
        // if the two requests reach the server the other way round.
        http.on("POST", "/user/settings/update", [first, second](const RecordedRequest& request, TestReply& reply) {
            reply = request.formValue("isEncrypt") == "1" ? first : second;
            reply.contentType = "application/json";
        });
        field(Privacy::kEncryptRow) = "0";
        auto screen = open({{"isEncrypt", 0}});
        auto cell = cellAt(*screen, Privacy::kEncryptRow);
        ASSERT_TRUE(cell);
        // Requests from the earlier case still count: the first case waits for 2 in all, the
        // second for 4.
        const size_t before = updatesSent();
        ASSERT_TRUE(driver->tap(cell->mySwitch));
        ASSERT_TRUE(driver->tap(cell->mySwitch));
        EXPECT_EQ(field(Privacy::kEncryptRow), "0");
        ASSERT_TRUE(runUntil([&] { return updatesSent() == before + 2 && toasts.size() == c.messages; }));
        // Leaves time for a late change to the field or the switch to show before the final values
        // are read.
        settle();
        EXPECT_EQ(field(Privacy::kEncryptRow), nlohmann::json(c.finalValue));
        EXPECT_EQ(cell->mySwitch->isOn(), std::string(c.finalValue) == "1");
        toasts.clear();
        navigation->popViewController(false);
        settleUi();
    }
}

TEST_F(PrivacySettingsTest, LeavingWithAnUpdateOutCancelsItsReply) {
    http.reply("POST", "/user/settings/update",
               TestReply::delayed(0.5, R"({"resultCode":0,"resultMsg":"Settings are locked"})"));
    field(Privacy::kEncryptRow) = "0";
    auto screen = open({{"isEncrypt", 0}});
    auto cell = cellAt(*screen, Privacy::kEncryptRow);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->mySwitch));
    // The request has to reach the server before the screen is left, so that it is the pending
    // reply, not an unsent request, that gets cancelled. The 0.5 s delay keeps that reply out
    // while the back button is tapped.
    ASSERT_TRUE(runUntil([&] { return updatesSent() == 1; }));
    ASSERT_TRUE(driver->tap(screen->backButton));
    EXPECT_NE(navigation->topViewController(), screen);
    // Well past the 0.5 s delay, so a refusal that was still being listened for would have shown
    // its message and put the field back by now.
    settle(1.5);
    EXPECT_TRUE(toasts.empty()) << "the refusal was never heard";
    EXPECT_EQ(field(Privacy::kEncryptRow), "1") << "the record keeps the choice";
    EXPECT_TRUE(cell->mySwitch->isOn());
}

TEST_F(PrivacySettingsTest, TheHeaderTheSlideInAndTheCard) {
    auto screen = std::make_shared<Privacy>();
    screen->dataSorce = {{"isEncrypt", 1}, {"isVibration", 0}};
    const double width = platform::Screen::width();
    // Loaded off to the right; each appearance slides it home in 0.3 s.
    EXPECT_EQ(screen->view()->frame().minX(), width);
    // Called by hand before the push, so the clock can be stopped halfway through the slide;
    // open() would have run it to the end.
    screen->viewWillAppear(false);
    clock->advance(Privacy::kSlideDuration / 2);
    // Halfway, the view has to be strictly between the right edge and home. The exact place is
    // left open, so the test does not depend on the animation's curve.
    EXPECT_GT(screen->view()->presentationFrame().minX(), 0);
    EXPECT_LT(screen->view()->presentationFrame().minX(), width);
    clock->advance(Privacy::kSlideDuration / 2);
    EXPECT_EQ(screen->view()->presentationFrame().minX(), 0);

    navigation->pushViewController(screen, false);
    settleUi();
    const double header = TGBaseViewController::standardHeaderHeight();
    EXPECT_EQ(screen->topCon, header);
    EXPECT_EQ(screen->headerView->frame().height(), header);
    EXPECT_EQ(screen->titleLabel->text(), localized("ZP_PrivacySettings"));
    // The button's top follows the header: 44 when the header is 88 high, otherwise 20.
    EXPECT_EQ(screen->backButton->frame(), platform::Rect(4, header == 88 ? 44 : 20, 40, 40));
    auto& factory = UIFactory::sharedUIFactory();
    const auto table = driver->frameInWindow(*screen->myTableView);
    EXPECT_EQ(table.minX(), factory.globelEdgeInset);
    EXPECT_EQ(table.minY(), header);

    auto top = cellAt(*screen, Privacy::kEncryptRow);
    auto middle = cellAt(*screen, Privacy::kVibrationRow);
    auto bottom = cellAt(*screen, Privacy::kBlackListRow);
    ASSERT_TRUE(top && middle && bottom);
    EXPECT_EQ(driver->frameInWindow(*top).minY(), header + Privacy::kSectionGap);
    EXPECT_EQ(driver->frameInWindow(*top).height(), Privacy::kRowHeight);
    // Two row heights below the first row, which also fixes the order: encryption, vibration,
    // black list.
    EXPECT_EQ(driver->frameInWindow(*bottom).minY(), header + Privacy::kSectionGap + 2 * Privacy::kRowHeight);
    // The end rows carry an image for the card's rounded ends; the middle row has none and is
    // checked for plain white further down.
    EXPECT_TRUE(top->cardEnd->image());
    EXPECT_TRUE(bottom->cardEnd->image());
    EXPECT_FALSE(middle->cardEnd->image());
    EXPECT_EQ(top->mySwitch->onTintColor(), QV_SkinManage::sharedInstance().themeColor());

    driver->writeSnapshot("privacy-settings");
    const PixelProbe probe(window->snapshot());
    // Reads the snapshot at an offset from a view's top left corner. The probe holds one picture
    // taken above, so later changes to the screen would not be seen.
    const auto at = [&](const platform::View& v, double dx, double dy) {
        const auto f = driver->frameInWindow(v);
        return probe.at({f.minX() + dx, f.minY() + dy});
    };
    // The card is white on the page background, its top corners rounded:
    // the corner pixel shows the page, the row's middle is white.
    EXPECT_TRUE(PixelProbe::near(at(*top, 0.5, 0.5), factory.globalBgColor, 0.05));
    EXPECT_TRUE(PixelProbe::near(at(*top, 240, 28), platform::Color::whiteColor(), 0.02));
    EXPECT_TRUE(PixelProbe::near(at(*bottom, 0.5, Privacy::kRowHeight - 0.5), factory.globalBgColor, 0.05));
    // Half a point inside the right edge. The same x is read twice: at the top it shows the page
    // behind the rounded corner, at mid-height the card's border, which is not white.
    const double right = driver->frameInWindow(*top).width() - 0.5;
    EXPECT_TRUE(PixelProbe::near(at(*top, right, 0.5), factory.globalBgColor, 0.05));
    EXPECT_FALSE(PixelProbe::near(at(*top, right, 28), platform::Color::whiteColor(), 0.02)) << "the card's right border";
    EXPECT_TRUE(PixelProbe::near(at(*bottom, 240, 28), platform::Color::whiteColor(), 0.02));
    for (const auto* end : {top.get(), bottom.get()}) {
        // Near the top and the bottom of each end row, away from the corners: an image shorter
        // than the row would leave one of these points without white.
        for (double y : {6.0, Privacy::kRowHeight - 6}) {
            EXPECT_TRUE(PixelProbe::near(at(*end, 240, y), platform::Color::whiteColor(), 0.02)) << "the end fills its row";
        }
    }
    EXPECT_TRUE(PixelProbe::near(at(*middle, 240, 28), platform::Color::whiteColor(), 0.02));
    // The encryption switch is on: its track is the theme colour.
    EXPECT_TRUE(PixelProbe::near(at(*top->mySwitch, 8, platform::Switch::kHeight / 2),
                                 QV_SkinManage::sharedInstance().themeColor(), 0.08));
    // The vibration switch is off: no theme colour there.
    EXPECT_FALSE(PixelProbe::near(at(*middle->mySwitch, 8, platform::Switch::kHeight / 2),
                                  QV_SkinManage::sharedInstance().themeColor(), 0.08));
}

} // namespace
