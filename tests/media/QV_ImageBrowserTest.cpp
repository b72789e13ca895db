// The image browser: pages made only when shown and reset when swiped
// away, the three ways it opens and closes, and its long-press menu:
// reading a QR code (made with libqrencode, read with zbar) on the run
// loop's clock, editing onto the page only, and saving to the album.

#include "MediaBrowserTestSupport.h"

#include "CodeScanner.h"
#include "ImageView.h"
#include "AlertController.h"
#include "Application.h"
#include "NotificationCenter.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_QRImage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "ZPChatCellNotifications.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Point;
using Browser = QV_ImageBrowser_QVViewController;
using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

namespace {

// Simulated touches and a clock moved on by advance() drive the browser here, and the checks look
// at its pages, at pixels on screen and at what reached the listener. open() passes one record per
// item to Browser::show and returns once the opening transition is over, so later touches meet a
// settled screen. chooseFromMenu() carries on from there, going from a long press to a chosen row
// and waiting until the menu has reported it. One listener serves every browser a test opens, so
// its codes and closings add up over the test.
class BrowserListener : public ImageBrowserVCDelegate {
public:
    // Kept as a list, so a code handed over twice would fail the comparison with a one-element
    // list.
    void QV_imageBrowserVCQRCodeAction(const std::string& text) override { codes.push_back(text); }
    void QV_dismissImageBrowserVC() override { ++dismissed; }
    // The answer can change while a browser is open: one test turns it off after opening and
    // expects the next read to obey it.
    bool handlesQRCodes() const override { return takesCodes; }
    std::vector<std::string> codes;
    int dismissed = 0;
    bool takesCodes = true;
};

class QV_ImageBrowserTest : public MediaBrowserTest {
protected:
    void SetUp() override {
        MediaBrowserTest::SetUp();
        // Put in place before any browser opens, since the QR tests need a detector that can read
        // the pictures they show.
        platform::CodeScanner::installAsQrCodeReaderDetector();
    }
    // Records with ids "m0", "m1", ...
    static std::vector<MsgRef> records(size_t count) {
        // The id carries the position, so a test can tell from "m1" that the record at index 1
        // came back. A count of 0 gives an empty list.
        std::vector<MsgRef> list;
        for (size_t i = 0; i < count; ++i) {
            auto m = std::make_shared<QV_ZPMessageObject>();
            m->messageId = "m" + std::to_string(i);
            list.push_back(m);
        }
        return list;
    }
    std::shared_ptr<Browser> open(std::vector<Browser::Item> items, int64_t index, int type = Browser::kTypeModal) {
        // The lambda holds its own copy of the items, so it stays valid however late the browser
        // calls it.
        auto browser = Browser::show(home, listener, type, records(items.size()), index, [items] { return items; });
        // The extra 0.05 takes the clock just past the end of the transition. Layout follows,
        // because the tests then touch and sample fixed window coordinates.
        advance(platform::ViewController::kTransitionDuration + 0.05);
        driver->layout();
        return browser;
    }
    // Turns the page slots into flags, a null slot being a page not made yet. Four items opened at
    // index 3 give false, false, false, true.
    std::vector<bool> madePages(const Browser& browser) {
        std::vector<bool> made;
        for (const auto& page : browser.subViewArray) made.push_back(page != nullptr);
        return made;
    }
    // Long-presses the picture and chooses `row` of the menu.
    void chooseFromMenu(const std::shared_ptr<Browser>& browser, int row, const char* snapshot = nullptr) {
        // The middle of the 375 x 812 screen, where the tests' pictures lie.
        driver->longPress(Point{187.5, 406}, 1.0);
        // A failed ASSERT leaves only this helper; the calling test runs on, so its later failures
        // may just be a consequence of this one.
        ASSERT_TRUE(browser->actionSheetVC);
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        // Checks the order as well as the texts, because the row constants passed in count on it.
        EXPECT_EQ(browser->actionSheetVC->names(),
                  (std::vector<std::string>{localized("ZP_IdentifyTheQrCode"), localized("ZP_ImageEditTitle"),
                                            localized("ImageBrowser_save")}));
        if (snapshot) {
            EXPECT_FALSE(driver->writeSnapshot(snapshot).empty());
        }
        // Must stay in the same order as the names checked above. `row` indexes this array
        // directly and so has to be 0, 1 or 2.
        const std::string rows[] = {"ZP_IdentifyTheQrCode", "ZP_ImageEditTitle", "ImageBrowser_save"};
        ASSERT_TRUE(driver->tap(driver->findByText(localized(rows[row]))));
        // The menu passes the choice on after a delay. Callers that time something afterwards
        // count from the end of this wait.
        advance(QV_ZPActionSheet_QVVC::kReportDelay);
    }

    std::shared_ptr<BrowserListener> listener = std::make_shared<BrowserListener>();
};

// Opens at the last of four pages, so that every earlier slot can be seen empty first, then goes
// back by a swipe and by a jump.
TEST_F(QV_ImageBrowserTest, PagesAreMadeWhenShownAndASwipedAwayPageIsAtZoomOneAgain) {
    const Color colors[] = {Color::redColor(), Color::greenColor(), Color::blueColor(), Color::whiteColor()};
    std::vector<Browser::Item> items;
    for (int i = 0; i < 4; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        // Each picture has a single colour of its own, so one pixel in the middle tells which page
        // is showing.
        http.reply("GET", path, imageReply(picture({300, 200}, colors[i])->pngData()));
        items.emplace_back(http.url(path));
    }
    auto browser = open(items, 3);
    ASSERT_TRUE(browser);
    EXPECT_EQ(madePages(*browser), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(browser->currentIndex(), 3);
    EXPECT_EQ(browser->scrollView->contentOffset().x, 375 * 3);
    // Waits for the HUD to go as well as for the picture to arrive, since the next checks sample
    // the screen. The page is looked up afresh on each try.
    ASSERT_TRUE(waitFor([&] { return browser->currentPhotoView->imageView()->image() && !browser->currentPhotoView->HUD(); }));
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::whiteColor()));
    // Even at the full width of 375 the 300 x 200 picture is 250 high and spans y 281 to 531, so y
    // 150 falls on the background.
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 150}), Color::blackColor()));
    EXPECT_FALSE(driver->writeSnapshot("browser").empty());
    // Kept because currentPhotoView is a different page after the swipe, while the zoom of this
    // one still has to be checked.
    auto last = browser->currentPhotoView;
    // A double tap zooms the page and leaves the browser open.
    driver->tapAt({187.5, 406});
    // Follows the first tap with no advance() between, so the two make a double tap. A single tap
    // would close the browser, hence the checks that it is still presented and nothing was
    // dismissed.
    driver->tapAt({187.5, 406});
    advance(QV_PhotoView::kDoubleTapZoomDuration + 0.1);
    EXPECT_DOUBLE_EQ(last->scrollView()->zoomScale(), 2);
    EXPECT_EQ(navigation->presentedViewController(), browser);
    EXPECT_EQ(listener->dismissed, 0);
    // Scrolled to its left edge, the zoomed page lets a swipe turn the pager.
    last->scrollView()->setContentOffset({0, last->scrollView()->contentOffset().y});

    // A swipe to the right shows the one before, made now.
    driver->pan({40, 406}, {300, 406}, 0.3);
    // Gives the pager time to come to rest before the index is read.
    advance(1);
    EXPECT_EQ(browser->currentIndex(), 2);
    // Page 3 stays made after it is swiped away; its zoom is reset instead of the page being
    // thrown out.
    EXPECT_EQ(madePages(*browser), (std::vector<bool>{false, false, true, true}));
    EXPECT_DOUBLE_EQ(last->scrollView()->zoomScale(), 1);
    ASSERT_TRUE(waitFor([&] { return browser->currentPhotoView->imageView()->image() && !browser->currentPhotoView->HUD(); }));
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::blueColor()));
    // Halfway between two pages the nearer middle counts.
    browser->scrollView->setContentOffset({375 * 0.6, 0});
    // The offset is 225, which puts the middle of the view at 225 + 187.5 = 412.5. Page 1 starts
    // at 375, so it is the current one.
    EXPECT_EQ(browser->currentIndex(), 1);
    // Page 0 is still partly in view at this offset but is not made; page 1 is made by the change
    // of offset alone.
    EXPECT_EQ(madePages(*browser), (std::vector<bool>{false, true, true, true}));
}

TEST_F(QV_ImageBrowserTest, PicturesGivenAsImagesMakeTheirPagesAndOtherKindsNone) {
    // One item of each kind: an image, a string that leads to no picture, and an empty value.
    // Opening at 0 makes the first page.
    auto browser = open({picture({100, 100}, Color::greenColor()), std::string("/not/an/image"), std::monostate{}}, 0);
    ASSERT_TRUE(browser);
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::greenColor()));
    browser->loadPhote(1);
    browser->loadPhote(2);
    // One past the last of the three items. The call must neither make a page nor lengthen the
    // list.
    browser->loadPhote(3);
    EXPECT_EQ(madePages(*browser), (std::vector<bool>{true, false, false}));
    // Nothing opens for no pictures or a place outside them.
    EXPECT_FALSE(Browser::show(home, listener, Browser::kTypeModal, {}, 0, [] { return std::vector<Browser::Item>(); }));
    // Three entries have the indices 0 to 2, so 3 is the first place outside them. The list comes
    // as plain strings here.
    EXPECT_FALSE(Browser::show(home, listener, Browser::kTypeModal, {}, 3,
                               [] { return std::vector<std::string>{"a", "b", "c"}; }));
}

TEST_F(QV_ImageBrowserTest, AReadQrCodeGoesToTheDelegateASecondLaterAndTheBrowserCloses) {
    const std::string text = "https://example.com/from-code";
    auto code = QV_QRImage::qrImageForStringImageSize(text, 300);
    ASSERT_TRUE(code);
    auto browser = open({code, picture({300, 300}, Color::whiteColor())}, 0);
    ASSERT_TRUE(browser);
    chooseFromMenu(browser, Browser::kRowReadQRCode, "menu");
    // Stops 0.1 short of the delay, when the code must not have been passed on and the browser
    // must still be up.
    advance(Browser::kQrCodeHandOverSeconds - 0.1);
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_EQ(navigation->presentedViewController(), browser);
    // Takes the clock 0.1 past the delay. The code and the dismissal are both expected by then,
    // but the browser leaves the screen only after its transition, hence the further wait.
    advance(0.2);
    EXPECT_EQ(listener->codes, std::vector<std::string>{text});
    EXPECT_EQ(listener->dismissed, 1);
    advance(platform::ViewController::kTransitionDuration + 0.05);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(QV_ImageBrowserTest, APictureWithoutACodeShowsTheToastAndAScreenTakingNoCodesKeepsItOpen) {
    const auto code = QV_QRImage::qrImageForStringImageSize("https://example.com/ignored", 300);
    auto browser = open({picture({300, 300}, Color::whiteColor()), code}, 0);
    ASSERT_TRUE(browser);
    chooseFromMenu(browser, Browser::kRowReadQRCode);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_NoQrCode")});
    // Long enough for a hand-over or a close to show if the failed read had started one.
    advance(2);
    EXPECT_EQ(navigation->presentedViewController(), browser);

    // A page without a picture says there is nothing to read.
    auto shownPicture = browser->currentPhotoView->imageView()->image();
    // Empties the page but leaves it in place, so that the read finds a page with no picture. This
    // case answers with an alert, whereas a picture without a code gives a toast.
    browser->currentPhotoView->showImage(nullptr);
    browser->readQRCode();
    auto alert = std::dynamic_pointer_cast<platform::AlertController>(driver->topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("ZP_ScanResults"));
    EXPECT_EQ(alert->message(), localized("ZP_Haven'tQrCode"));
    EXPECT_TRUE(driver->answerAlert(localized("ZP_Confirm")));
    // Puts the picture back, so the rest of the test starts from an ordinary page.
    browser->currentPhotoView->showImage(shownPicture);

    // Changed while the browser is open. The next page holds a readable code, so an empty list
    // afterwards comes from this answer and not from a failed read.
    listener->takesCodes = false;
    browser->scrollView->setContentOffset({375, 0});
    driver->layout();
    chooseFromMenu(browser, Browser::kRowReadQRCode);
    advance(2);
    EXPECT_TRUE(listener->codes.empty());
    EXPECT_EQ(listener->dismissed, 0);
    EXPECT_EQ(navigation->presentedViewController(), browser);
}

TEST_F(QV_ImageBrowserTest, EachTypeClosesItsWayAndOnlyTheModalOnePostsTheRecordItOpenedAt) {
    std::vector<MsgRef> viewed;
    // Declared after `viewed`, which the callback fills by reference, so the token is destroyed
    // before the list.
    const auto token = platform::observe(zpchatcells::kImageDidTouchEndNotification,
                                         [&](const MsgRef& m, const platform::Notification&) { viewed.push_back(m); });
    const std::vector<Browser::Item> items{picture({200, 100}), picture({200, 100}, Color::blueColor())};

    auto modal = open(items, 1);
    ASSERT_TRUE(modal);
    // The bar is still visible once the transition is over and hides only after a delay of its
    // own. Closing brings it back after the same delay.
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    advance(Browser::kStatusBarDelay);
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    // Swiped to the first, then closed by a tap on the picture.
    modal->scrollView->setContentOffset({0, 0});
    driver->layout();
    EXPECT_EQ(modal->currentIndex(), 0);
    driver->tapAt({187.5, 406});
    // Leaves time for the tap to count as a single one, since a double tap zooms instead of
    // closing.
    advance(0.5);
    EXPECT_EQ(listener->dismissed, 1);
    ASSERT_EQ(viewed.size(), 1u);
    // The browser opened at index 1 and was closed on page 0, and the record posted is "m1", not
    // "m0".
    EXPECT_EQ(viewed[0]->messageId, "m1");
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_FALSE(navigation->presentedViewController());
    // The pages are let go on closing, even though the test still holds the browser itself.
    EXPECT_TRUE(modal->subViewArray.empty());
    advance(Browser::kStatusBarDelay);
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());

    auto pushed = open(items, 0, Browser::kTypePush);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(navigation->topViewController(), pushed);
    // A tap on the black around the picture closes it too.
    driver->tapAt({187.5, 100});
    // The 200 x 100 picture is at most 187.5 high at full width and so starts no higher than y
    // 312; the tap at y 100 is outside it.
    advance(platform::ViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(navigation->topViewController(), home);

    auto child = open(items, 0, Browser::kTypeChild);
    ASSERT_TRUE(child);
    // The view sits directly in the window while the controller's parent is the home screen, so
    // closing has to undo both links.
    EXPECT_EQ(child->view()->superview().get(), window.get());
    EXPECT_EQ(child->parentViewController(), home);
    child->close();
    // No time is advanced after close(): this type goes at once, without a transition.
    EXPECT_FALSE(child->view()->superview());
    EXPECT_FALSE(child->parentViewController());
    // Still the single record from the modal browser.
    EXPECT_EQ(viewed.size(), 1u);
    // One closing each from the modal, the pushed and the child browser.
    EXPECT_EQ(listener->dismissed, 3);
}

TEST_F(QV_ImageBrowserTest, AnEditShowsOnThePageThenTheMenuAgainAndIsNeitherSavedNorSent) {
    auto browser = open({picture({300, 300}, Color::redColor())}, 0);
    ASSERT_TRUE(browser);
    // The editor may answer before it goes or once it has gone.
    for (const bool answersWhileShown : {true, false}) {
        SCOPED_TRACE(answersWhileShown);
        chooseFromMenu(browser, Browser::kRowEdit);
        advance(platform::ViewController::kTransitionDuration + 0.05);
        ASSERT_TRUE(browser->editorVC);
        // Over the browser, in a navigation controller of its own.
        ASSERT_TRUE(browser->presentedViewController());
        EXPECT_EQ(browser->presentedViewController().get(), browser->editorVC->navigationController());
        // Remembered so that the menu opened after the edit can be told from this one.
        const auto firstMenu = browser->actionSheetVC;
        // A new colour in each round, so the second cannot pass on the picture left by the first.
        const auto edited = picture({300, 300}, answersWhileShown ? Color::blueColor() : Color::greenColor());
        if (answersWhileShown) browser->imageDidFinishEdittingWithImage(edited);
        browser->editorVC->actionQuit();
        advance(platform::ViewController::kTransitionDuration + 0.05);
        if (!answersWhileShown) browser->imageDidFinishEdittingWithImage(edited);
        // Either nothing or the menu may be over the browser now; anything else would mean the
        // editor is still up.
        EXPECT_FALSE(browser->presentedViewController() && browser->presentedViewController() != browser->actionSheetVC);
        EXPECT_EQ(browser->currentPhotoView->imageView()->image(), edited);
        ASSERT_NE(browser->actionSheetVC, firstMenu);
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        EXPECT_TRUE(driver->findByText(localized("ImageBrowser_save")));
        // Clears the menu off the page, both for the pixel check and for the long press of the
        // next round.
        browser->actionSheetVC->dismissViewController();
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), answersWhileShown ? Color::blueColor() : Color::greenColor()));
    }
    // Lets work in the pool finish first; otherwise a save still running could slip past the check
    // for an empty album.
    platform::WorkerPool::shared().waitIdle();
    EXPECT_TRUE(platform::PhotoLibrary::assets().empty());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(QV_ImageBrowserTest, SaveWritesThePictureToTheAlbumAndSaysSo) {
    std::vector<std::string> overlays;
    AppDelegateHooks::shared().showMessageOverlay = [&](const std::string& text, double) { overlays.push_back(text); };
    auto browser = open({picture({300, 300}, Color::redColor())}, 0);
    ASSERT_TRUE(browser);
    chooseFromMenu(browser, Browser::kRowSave);
    // Waits for the message and not for a fixed time, and the album is looked at only after it has
    // come.
    ASSERT_TRUE(waitFor([&] { return !overlays.empty(); }));
    EXPECT_EQ(overlays, std::vector<std::string>{localized("ImageBrowser_saveSuccess")});
    EXPECT_EQ(platform::PhotoLibrary::assets().size(), 1u);
    EXPECT_EQ(navigation->presentedViewController(), browser);
}

} // namespace
