// The web page's extras: voice clips played from a local or a downloaded
// AMR file telling the page when they end, the floating bubble, the order
// payment with its secret computed here from its parts, history back, and
// the amount read from a text.

#include "MenuTestSupport.h"

#include "AmrEncoder.h"
#include "AudioDecoder.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Md5.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSkPay_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "TestRun.h"

#include <cmath>

// Drives the web page screen through the MenuTest fixture by calling its methods directly, then
// checks what comes out at the other end: the page's own title, the app's windows and navigation,
// or the requests the test server received. Where JavaScript has to be told something, the hooks
// of the test page change the title, so a changed title proves that the call arrived. Time runs on
// the fixture's manual clock, which the tests move on with settle() or titleBecomes(). The last
// case opens no screen, since the functions it calls are static.
ZPCHAT_TEST_TIME_LIMIT("WebPageExtrasTest", 90);

namespace {

using Json = nlohmann::json;

// The page's hooks for the clips and the payment write the title.
constexpr const char* kExtrasPage = R"(<html><head><title>start</title></head><body><script>
var qx = { playFinish: function () { document.title = 'played'; },
           paySuccess: function () { document.title = 'paid'; } };
</script></body></html>)";

// Half a second of a 440 Hz tone as AMR bytes.
std::string extrasToneAmr() {
    platform::PcmAudio tone;
    tone.sampleRate = 8000;
    tone.channels = 1;
    // 4000 samples at 8000 per second give the half second, and the peak of 8000 stays well inside
    // the 16-bit range.
    for (int i = 0; i < 4000; ++i)
        tone.samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / 8000.0)));
    // A failed encode becomes an empty string, so the caller has to check for that before it
    // writes or serves the clip.
    return platform::amrnb::encode(tone).value_or("");
}

class WebPageExtrasTest : public MenuTest {
protected:
    std::string title() { return evaluate("document.title").get<std::string>(); }
    // Moves the manual clock by 0.1 seconds before each look at the title, so work timed on that
    // clock goes on while the real engine runs. The wait is bounded by kPatienceSeconds.
    bool titleBecomes(const std::string& wanted) {
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.1);
                return title() == wanted;
            },
            kPatienceSeconds);
    }
};

TEST_F(WebPageExtrasTest, ALocalOrDownloadedClipPlaysAndTellsThePageItEnded) {
    ASSERT_TRUE(platform::WebEngine::isAvailable());
    const std::string amr = extrasToneAmr();
    ASSERT_FALSE(amr.empty());
    const std::string folder = FileInfo::temporaryMediaFolder();
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string local = folder + "clip.amr";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(local, amr));
    // The same bytes are written to disk and served, so the two rounds differ only in where the
    // clip comes from.
    TestReply served = TestReply::text(amr);
    served.contentType = "audio/amr";
    http.reply("GET", "/voice/clip.amr", served);

    for (const std::string& clip : {local, http.url("/voice/clip.amr")}) {
        SCOPED_TRACE(clip);
        // Loading the page afresh sets the title back to "start". Without it, the "played" left by
        // the first round would satisfy the second.
        open(kExtrasPage);
        page->amrPath = clip;
        page->playVoice();
        ASSERT_TRUE(titleBecomes("played"));
        page->stopVoice();
    }
    // The download went to the user's folder under its address's digest.
    EXPECT_TRUE(platform::FileSystem::exists(folder + platform::md5Hex(http.url("/voice/clip.amr")) + ".amr"));
}

TEST_F(WebPageExtrasTest, TheBubbleTakesThePageAwayBringsItBackAndSettlesAtASide) {
    open();
    auto& app = AppDelegate::shared();
    page->onFloatWindow();
    settle();
    auto bubble = app.subWindow();
    // On a screen 375 points wide the bubble starts at x = 285, so its 60 points end at 345, 30
    // short of the right edge.
    EXPECT_EQ(bubble->frame(), platform::Rect(375 - 90, 50, 60, 60));
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_NE(app.navigation->topViewController(), page);
    EXPECT_TRUE(page->isFloatWindow);

    // Dragged up and left past the edges, it settles 10 points in.
    page->panAction(true, false, {0, 0});
    // From (285, 50) this drag leads to (85, -50), which is nearer the left side than the right
    // and above the top. So x settles at 10 on the left, and y is brought back down to 10.
    page->panAction(false, true, {-200, -100});
    settle(0.6);
    EXPECT_EQ(bubble->frame(), platform::Rect(10, 10, 60, 60));

    ASSERT_TRUE(driver->tap(*page->suspensionBtn));
    settle(0.6);
    EXPECT_EQ(app.navigation->topViewController(), page);
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_EQ(page->view()->frame(), platform::Screen::bounds());
    // The menu's operation again only clears the flag.
    page->onFloatWindow();
    EXPECT_FALSE(page->isFloatWindow);
    EXPECT_EQ(app.navigation->topViewController(), page);
}

TEST_F(WebPageExtrasTest, AnOrderIsPaidWithItsSecretAndThePageIsTold) {
    ASSERT_TRUE(platform::WebEngine::isAvailable());
    http.reply("POST", "/pay/getOrderInfo",
               TestReply::json(Json{{"resultCode", 1}, {"data", {{"money", "1.50"}, {"desc", "Tea"}}}}.dump()));
    http.reply("POST", "/pay/passwordPayment", TestReply::json(R"({"resultCode":1})"));
    open(kExtrasPage);
    page->orderDic = {{"appId", "shop"}, {"prepayId", "pre-7"}, {"sign", "signed"}};
    page->requestOrder();
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/pay/getOrderInfo").empty(); }));
    // The sheet is presented over the whole app (from the page's root).
    const auto shownSheet = [&] {
        std::shared_ptr<platform::ViewController> root = page;
        while (root->parentViewController()) root = root->parentViewController();
        // The cast gives null while some other screen is on top, so the wait below ends only with
        // the pay sheet itself.
        return std::dynamic_pointer_cast<QV_ZPSkPay_QVVC>(root->topPresentedViewController());
    };
    ASSERT_TRUE(waitFor([&] { return shownSheet() != nullptr; }));
    EXPECT_EQ(page->qxPayDic.value("desc", ""), "Tea");
    const auto asked = http.requestsTo("/pay/getOrderInfo").at(0);
    EXPECT_EQ(asked.formValue("appId"), "shop");
    EXPECT_EQ(asked.formValue("prepayId"), "pre-7");
    auto sheet = shownSheet();
    EXPECT_EQ(sheet->payDic, page->qxPayDic);

    // Without a pay password the person sets one first.
    platform::UserDefaults::standard().set("payPassword", false);
    // Called directly, in place of a tap on the sheet. With the flag false the password screen is
    // pushed and verVC stays null.
    page->skPayVC(*sheet, page->qxPayDic);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(AppDelegate::shared().navigation->topViewController()));
    EXPECT_FALSE(page->verVC);

    platform::UserDefaults::standard().set("payPassword", true);
    // The same call with the flag true puts the verify view inside the page's own view instead of
    // pushing a screen, and titles it with the order's "desc".
    page->skPayVC(*sheet, page->qxPayDic);
    ASSERT_TRUE(page->verVC);
    EXPECT_EQ(page->verVC->type, QV_ZPVerifyPay_QVVC::kTypeOrder);
    EXPECT_EQ(page->verVC->qv_titleStr, "Tea");
    EXPECT_TRUE(page->verVC->view()->superview() == page->view());

    page->QV_didVerifyPay("135790");
    ASSERT_TRUE(titleBecomes("paid"));
    EXPECT_FALSE(page->verVC);
    const auto paid = http.requestsTo("/pay/passwordPayment").at(0);
    EXPECT_EQ(paid.formValue("sign"), "signed");
    const std::string time = paid.formValue("time");
    ASSERT_FALSE(time.empty());
    // The stamp is compared with the wall clock, not the manual one, so 5 seconds are allowed for
    // the real time that passes.
    EXPECT_NEAR(std::stod(time), std::trunc(platform::wallNow()), 5);
    // The secret is rebuilt from the inside out: the password's digest, then the digest of the
    // time and that, then the digest of kMe, kToken and the second one. The time must be the
    // string exactly as sent, because a different second changes both outer digests.
    const std::string inner = platform::md5Hex(time + platform::md5Hex("135790"));
    EXPECT_EQ(paid.formValue("secret"), platform::md5Hex(std::string(kMe) + kToken + inner));
    // The defaults outlive this case's page, so the key is taken out again.
    platform::UserDefaults::standard().remove("payPassword");
}

TEST_F(WebPageExtrasTest, BackWithoutHistorySaysSoForTwoSeconds) {
    ASSERT_TRUE(platform::WebEngine::isAvailable());
    open(kExtrasPage);
    page->onBack();
    // The notice may be held by the page's own wait or by the shared indicator, so the check takes
    // whichever is in use.
    auto indicator = page->wait ? page->wait : QV_ZPProgressIndicator::sharedInstance();
    EXPECT_TRUE(indicator->isShowing());
    EXPECT_EQ(indicator->caption(), localized("Quvo_webpage_QVVC_NoPage"));
    settle(2.5);
    EXPECT_FALSE(indicator->isShowing());
}

TEST_F(WebPageExtrasTest, TheAmountAfterTheFirstQuestionMark) {
    struct Row {
        const char* text;
        double amount;
    };
    // Reading stops at the first character that cannot belong to the number, so "pay?3&x=1" gives
    // 3 and "a?1?2" gives 1. A mark in first place does not count, so "?5" gives 0, just like a
    // missing mark or text that is no number.
    for (const Row& row : {Row{"pay?12.5", 12.5}, Row{"pay?3&x=1", 3}, Row{"?5", 0}, Row{"no mark", 0},
                           Row{"pay?abc", 0}, Row{"a?1?2", 1}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(QV_webpage_QVVC::getMoney(row.text), row.amount);
        EXPECT_EQ(QV_webpage_QVVC::didBuyOK(row.text), 0);
    }
}

} // namespace
