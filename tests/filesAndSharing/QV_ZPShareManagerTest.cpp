// Sharing a web-page card out: the payload reaches the share screen on the
// target's platform; shared tells the delegate and shows the success tip,
// cancelled and failed tell the person in a toast; other targets share
// nothing. The target sheet reports the tapped target and hides.

#include "QrTestSupport.h"

#include "Button.h"
#include "Image.h"
#include "QV_ZPConstant.h"
#include "QV_ZPShareList_QVVC.h"
#include "Screen.h"
#include "TextsShownCut.h"

#include <gtest/gtest.h>

namespace {

using Result = platform::ShareComponent::ShareResult;

// Stands in for both delegates, the manager's and the target sheet's. It counts successes and does
// not just flag them, so a second report for one share would show.
class ShareManagerDelegateProbe : public QV_ZPShareManagerDelegate, public ShareListDelegate {
public:
    void didShareSuccess() override { ++successes; }
    void didShareBtnClick(platform::Button& button) override { picked.push_back(button.tag()); }
    int successes = 0;
    std::vector<int> picked;
};

// Runs shares against the base fixture's share screen: shareAnswer, set before the call, is what
// it answers, and shareRequests records what reached it.
class ShareManagerTest : public QrTest {
protected:
    // Every field is filled so that a lost one shows in the recorded request; the tests vary the
    // target, and one also removes the image.
    static QV_ZPShareModel model(uint64_t shareTo) {
        QV_ZPShareModel m;
        m.shareTo = shareTo;
        m.shareTitle = "Title";
        m.shareContent = "Words";
        m.shareUrl = "https://example.invalid/page?a=1";
        m.shareImage = platform::Image::solidColor(platform::Color::whiteColor(), platform::Size{8, 8});
        return m;
    }
};

TEST_F(ShareManagerTest, EachAnswerReachesThePerson) {
    const struct {
        Result answer;
        int successes;
        std::string shown;
    } cases[] = {
        {Result::Shared, 1, localized("ShareSuccess")},
        {Result::Cancelled, 0, localized("ZPShare_Cancelled")},
        {Result::Failed, 0, localized("ZPShare_Failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        settle(5); // the last case's tip and toast are gone
        // Emptied for each case, so a size of one below means exactly one request from this call.
        shareRequests.clear();
        shareAnswer = c.answer;
        auto delegate = std::make_shared<ShareManagerDelegateProbe>();
        // The request and its answer are handled on a later turn: right after the call no success
        // may have been counted, and settling the driver delivers it.
        QV_ZPShareManager::defaultManager().shareWith(model(QV_ZPShareModel::kShareToWeChatMoments), delegate);
        // Never inside the call.
        EXPECT_EQ(delegate->successes, 0);
        driver->settle();
        ASSERT_EQ(shareRequests.size(), 1u);
        // The Moments target goes out as platform 2; the friend target in the next test goes out
        // as 1.
        EXPECT_EQ(shareRequests[0].platform, 2);
        EXPECT_EQ(shareRequests[0].title, "Title");
        EXPECT_EQ(shareRequests[0].text, "Words");
        EXPECT_EQ(shareRequests[0].url, "https://example.invalid/page?a=1");
        EXPECT_TRUE(shareRequests[0].image);
        EXPECT_EQ(delegate->successes, c.successes);
        EXPECT_EQ(tips(), std::vector<std::string>{c.shown});
    }
}

TEST_F(ShareManagerTest, FriendTargetWithoutImageOtherTargetsNothingAndAGoneDelegateIsSkipped) {
    auto m = model(QV_ZPShareModel::kShareToWeChatFriend);
    m.shareImage = nullptr;
    {
        auto delegate = std::make_shared<ShareManagerDelegateProbe>();
        // No answer is set, so this share stays open and leaves no tip. That is why the tips can
        // be expected empty further down.
        shareAnswer.reset();
        QV_ZPShareManager::defaultManager().shareWith(m, delegate);
    }
    ASSERT_EQ(shareRequests.size(), 1u);
    EXPECT_EQ(shareRequests[0].platform, 1);
    EXPECT_FALSE(shareRequests[0].image);

    // Neither value is one of the two targets that share, so the recorded requests stay at the one
    // made above.
    for (uint64_t target : {2u, 7u}) QV_ZPShareManager::defaultManager().shareWith(model(target), {});
    settle();
    EXPECT_EQ(shareRequests.size(), 1u);
    EXPECT_TRUE(tips().empty());

    // The delegate went away before the answer: the tip still shows.
    shareAnswer = Result::Shared;
    {
        auto gone = std::make_shared<ShareManagerDelegateProbe>();
        // The last pointer held here goes at the closing brace, before settle() lets the answer
        // arrive.
        QV_ZPShareManager::defaultManager().shareWith(m, gone);
    }
    settle();
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ShareSuccess")});
}

TEST_F(ShareManagerTest, TheSheetReportsTheTappedTargetAndHides) {
    auto probe = std::make_shared<ShareManagerDelegateProbe>();
    auto& window = *AppDelegate::shared().window;
    std::weak_ptr<QV_ZPShareList_QVVC> weak;
    {
        auto sheet = QV_ZPShareList_QVVC::create();
        sheet->shareListDelegate = probe;
        sheet->showInView(window);
        // Only a weak pointer leaves this block, so the lock below proves that the sheet on screen
        // is kept alive without the test's help.
        weak = sheet;
    }
    settle();
    auto sheet = weak.lock();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer name takes a smaller font";
    // Two targets in one row, Cancel below, the tall status bar's 35 points.
    const double height = platform::Screen::height();
    // The parts add up to 185 points, so on an 812-point screen the list starts at 627.
    EXPECT_EQ(sheet->listView->frame(), platform::Rect(0, height - (90 + 10 + 50 + 35), 375, 90 + 10 + 50 + 35));
    ASSERT_EQ(sheet->targetButtons.size(), 2u);
    // Columns are a quarter of the width, 93.75 points, even with two targets; the second one
    // starts at 93.75.
    EXPECT_EQ(sheet->targetButtons[1]->frame(), platform::Rect(375 / 4.0, 0, 375 / 4.0, 90));
    ASSERT_TRUE(driver->findByText(localized("WeChatMoment")));
    auto moments = sheet->targetButtons[1];
    // Gives up the test's own hold on the sheet; otherwise the later check that it is gone could
    // not pass.
    sheet.reset();
    ASSERT_TRUE(driver->tap(moments));
    settle();
    // The tag of the second button, reported once.
    EXPECT_EQ(probe->picked, std::vector<int>{1});
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(driver->findByText(localized("WeChatMoment")));

    // The cover hides it without a choice.
    {
        auto again = QV_ZPShareList_QVVC::create();
        again->shareListDelegate = probe;
        again->showInView(window);
        weak = again;
    }
    settle();
    // At y 200 the point lies far above the list, on the cover.
    driver->tapAt(platform::Point{100, 200});
    settle();
    // Still the single entry from the first sheet: closing by the cover reports no target.
    EXPECT_EQ(probe->picked, std::vector<int>{1});
    EXPECT_FALSE(weak.lock());
}

} // namespace
