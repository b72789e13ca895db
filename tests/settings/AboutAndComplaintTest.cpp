// The about page's name and version line and the complaint form: an empty
// box asks for text; a filled one (spaces count) is told it cannot be sent
// and keeps its text and the screen; the hint follows the text. In every
// language the tip saying so and the remark screen's Confirm pill hold
// their words whole.

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"
#include "groups/GroupsTestSupport.h"

#include "AppInfo.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ComplaintViewController.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPTipBlackView.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"
#include "ZPLabel.h"
#include "ZPMyTools.h"
#include "UIFactory.h"
#include "QV_webpage_QVVC.h"
#include "TextView.h"

#include "ZPSettingsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts the about page, the complaint form and the remark screen on the fixture's navigation stack
// and checks their texts, frames and pixels. The fixture replaces the app's toast hook with one
// that appends to a list, so the complaint test reads tips as plain strings. The language test
// installs a hook that shows the real tip view, because it has to find that view in the window and
// look for cut text. Screens are pushed without animation and then settled on the test clock, so
// that frames and taps meet a finished layout.
class AboutAndComplaintTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        // The overrides are set through static calls and outlive the test object; without this
        // reset a later test would still read 2.1.0 and 12.
        platform::AppInfo::setVersionsForTesting(std::nullopt, std::nullopt);
        ChatScreenTest::TearDown();
    }
    void settleUi() {
        clock->advance(0.6);
        window->layoutIfNeeded();
    }
    // Compares pointers, so it asks for this very instance, and finds it at any depth rather than
    // only on top.
    bool onStack(const std::shared_ptr<platform::ViewController>& screen) const {
        const auto& s = navigation->viewControllers();
        return std::find(s.begin(), s.end(), screen) != s.end();
    }
    std::vector<std::string> toasts;
};

TEST_F(AboutAndComplaintTest, TheAboutPageJoinsTheShortVersionAndTheBuild) {
    platform::AppInfo::setVersionsForTesting("2.1.0", "12");
    // The inner call puts in the short version and its result goes to the outer call for the
    // build, so swapping the two would turn the numbers round.
    EXPECT_EQ(QV_ZPAbout_QVVC::versionText(), zpsettings::filled(zpsettings::filled(localized("ZPAbout_Version"), "2.1.0"), "12"));
    // Pins the joined form itself. The line above takes its format from the same localized text as
    // the page, so it could not notice a separator that had changed there.
    EXPECT_NE(QV_ZPAbout_QVVC::versionText().find("2.1.0.12"), std::string::npos);
    EXPECT_EQ(QV_ZPAbout_QVVC::nameText(), QV_ZPAbout_QVVC::nameTextFor(platform::AppInfo::displayName()));
    // A display name that already ends in the word is not doubled.
    for (const char* name : {"zpchat", "ZPChat"}) EXPECT_EQ(QV_ZPAbout_QVVC::nameTextFor(name), name);
    // The missing word is appended: "ZP" gives "ZPChat", and an empty name leaves "Chat" alone.
    // The loop above shows that the test for the word ignores case, since "zpchat" comes back
    // unchanged.
    EXPECT_EQ(QV_ZPAbout_QVVC::nameTextFor("ZP"), "ZPChat");
    EXPECT_EQ(QV_ZPAbout_QVVC::nameTextFor(""), "Chat");
    auto page = std::make_shared<QV_ZPAbout_QVVC>();
    page->init();
    navigation->pushViewController(page, false);
    settleUi();
    EXPECT_EQ(page->versionLabel->text(), QV_ZPAbout_QVVC::versionText());
    EXPECT_EQ(page->nameLabel->text(), QV_ZPAbout_QVVC::nameText());
    const auto logo = driver->frameInWindow(*page->logoView);
    EXPECT_NEAR(logo.width(), QV_ZPAbout_QVVC::kLogoSide, 0.5);
    EXPECT_NEAR(logo.midX(), window->bounds().midX(), 0.5);
    EXPECT_GT(driver->frameInWindow(*page->nameLabel).minY(), logo.maxY());
    driver->writeSnapshot("about");
    const PixelProbe probe(window->snapshot());
    // Samples 6 points in from the logo's left edge at half its height. A logo view with the right
    // frame but no picture would show the background there, which the frame checks cannot tell.
    EXPECT_FALSE(PixelProbe::near(probe.at({logo.minX() + 6, logo.midY()}), UIFactory::sharedUIFactory().globalBgColor))
        << "the logo is drawn";
}

TEST_F(AboutAndComplaintTest, TheComplaintIsKeptAndNeverClaimedSent) {
    auto form = std::make_shared<QV_ComplaintViewController>();
    form->init();
    navigation->pushViewController(form, false);
    settleUi();
    EXPECT_FALSE(form->placeHolderLabel->isHidden());
    ASSERT_TRUE(driver->tap(form->finishBtn));
    // The whole list is compared, so a second toast from the same tap fails as well.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPComplaint_Empty")});
    EXPECT_TRUE(onStack(form));

    struct Case {
        const char* text;
    } cases[] = {{"  "}, {"The page loads slowly"}};
    for (const auto& c : cases) {
        // Emptied each round, so the comparison below sees only the toast of this round's tap.
        toasts.clear();
        form->textView->setText(c.text);
        // Called by hand after the text is set from code, so the check of the hint does not depend
        // on the text view reporting such a change.
        form->textViewDidChange();
        EXPECT_TRUE(form->placeHolderLabel->isHidden()) << c.text;
        ASSERT_TRUE(driver->tap(form->finishBtn));
        // A close started by the tap gets time to finish here; checked at once, the form might
        // still be on the stack although it was leaving.
        settleUi();
        EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPComplaint_CannotSend")}) << c.text;
        EXPECT_EQ(form->textView->text(), c.text) << "the text is kept";
        EXPECT_TRUE(onStack(form));
    }
    form->textView->setText("");
    form->textViewDidChange();
    EXPECT_FALSE(form->placeHolderLabel->isHidden());
    driver->writeSnapshot("complaint");

    EXPECT_EQ(form->guideButton->title(), "《" + localized("ZPComplaint_GuideName") + "》");
    EXPECT_NE(QV_ComplaintViewController::guideUrl().find("/agreement/privacyProtectGuide.html"), std::string::npos);
}

TEST_F(AboutAndComplaintTest, TheCannotSendTipAndTheRemarkConfirmHoldTheirWordsInEveryLanguage) {
    AppDelegateHooks::shared().toast = [](const std::string& text) { ZPMyTools::showTipView(text); };
    for (const char* code : {"en", "zh", "big5", "malay", "th"}) {
        SCOPED_TRACE(code);
        // Lives to the end of the loop body, so the form, the tip, the pill and the remark screen
        // are all made while this language is in force.
        GroupsLanguageScope language(code);
        auto form = std::make_shared<QV_ComplaintViewController>();
        form->init();
        navigation->pushViewController(form, false);
        settleUi();
        form->textView->setText("The page loads slowly");
        form->textViewDidChange();
        ASSERT_TRUE(driver->tap(form->finishBtn));
        // Only a tenth of a second, not settleUi's 0.6, to catch the tip while it is up.
        clock->advance(0.1);
        window->layoutIfNeeded();
        std::shared_ptr<QV_ZPTipBlackView> tip;
        for (const auto& v : window->subviews())
            if (auto t = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) tip = t;
        ASSERT_TRUE(tip) << "the tip is shown";
        EXPECT_EQ(tip->title(), localized("ZPComplaint_CannotSend"));
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("cannot-send-") + code);
        clock->advance(2);
        navigation->popViewController(false);
        settleUi();

        // The pill keeps its right edge and grows leftwards for a longer
        // word, at its own font size.
        auto confirm = QV_ZPSetNoteAndLabel_QVVC::makeConfirmLabel();
        const auto frame = confirm->frame();
        // The huge width limit keeps the word on one line, so this is its full unwrapped width.
        const double word = platform::TextLayout::measure(confirm->text(), confirm->font(), 1e6).width;
        EXPECT_GE(frame.width(), 43);
        // Together with the minimum of 43: a word 20 points wide needs 32 and still gets 43, while
        // one of 50 points needs at least 62.
        EXPECT_GE(frame.width(), word + 12) << confirm->text();
        EXPECT_DOUBLE_EQ(frame.maxX(), platform::Screen::width() - UIFactory::sharedUIFactory().globelEdgeInset);
        EXPECT_EQ(frame.height(), 28);

        // On the screen, beside the title.
        auto friendRecord = std::make_shared<QV_ZPUserObject>();
        friendRecord->userId = kFriend;
        friendRecord->userNickname = kFriendName;
        QV_ZPSetNoteAndLabel_QVVC::open(friendRecord, {}, {});
        settleUi();
        auto remark = std::dynamic_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(navigation->topViewController());
        ASSERT_TRUE(remark);
        // Ties the measurements above, made on a pill outside any screen, to the one the user
        // sees: the screen must not move or squeeze it.
        EXPECT_EQ(remark->confirmLabel->frame(), frame);
        driver->writeSnapshot(std::string("remark-") + code);
        navigation->popViewController(false);
        settleUi();
    }
}

} // namespace
