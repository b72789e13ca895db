// The file screen: its button follows the download receipt (download with
// the size, the received label and bar while it runs, open when done,
// download again after a failure), stop goes back to the start, the open
// button is guarded for 0.4 s, an address with Chinese is fetched encoded.
// A name too long for the file system still downloads into its file; two
// files of one address under two names each open their own; an address that
// is no web address is neither previewed nor downloaded.

#include "DownloadTestSupport.h"

#include "AppPaths.h"
#include "Application.h"
#include "Button.h"
#include "FileSystem.h"
#include "Label.h"
#include "PixelProbe.h"
#include "ProgressView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPShareFileObject.h"
#include "QV_webpage_QVVC.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fixture for the file screen. A test serves a file under a path, opens the screen on its address,
// taps through the driver, and reads the result back from three places: the screen's own views,
// the download receipt of the address, and the requests the test server recorded.
class FileDetailTest : public DownloadUiTest {
protected:
    // The record is complete and assigned to shareFile before init(), and the screen is pushed
    // after that, so the first layout already has its name and size. The size goes in as decimal
    // text, because the record keeps it as a string. The caller's pointer is an extra owner: a
    // test that wants the screen freed must reset it as well as quit the screen.
    std::shared_ptr<QV_ZPFileDetail_QVViewController> open(const std::string& url, const std::string& name,
                                                           size_t size) {
        auto file = std::make_shared<QV_ZPShareFileObject>();
        file->fileName = name;
        file->url = url;
        file->size = std::to_string(size);
        file->type = 9;
        auto detail = std::make_shared<QV_ZPFileDetail_QVViewController>();
        detail->shareFile = file;
        detail->init();
        ZPNavigation::push(detail);
        settleScreens();
        return detail;
    }
    // The page lies over the screens until it goes.
    static void closePage(QV_ZPFileDetail_QVViewController& detail) {
        // Takes just the view off and leaves webPage set. After a close, a test therefore has to
        // look for a different page pointer, not for a non-null one, to know that a new page was
        // opened. Does nothing when no page was opened.
        if (detail.webPage) detail.webPage->view()->removeFromSuperview();
    }
    // The caption is how these tests read the button's state: download with a size, open, or
    // download again.
    static std::string title(const QV_ZPFileDetail_QVViewController& detail) {
        return detail.downloadBtn->currentTitle();
    }
};

TEST_F(FileDetailTest, SizesReadInThousandsOnTheButtonAndInBinaryUnitsWhileDownloading) {
    const std::string download = localized("ZP_Download"), downloading = localized("ZP_Downloading");
    // The button divides by thousands: 1500000 / 1000000 gives 1.50MB. The unit is picked before
    // rounding, so 999999 stays in KB and 999.999 is printed as 1000.00KB. An empty size counts as
    // zero.
    const std::pair<const char*, std::string> buttons[] = {
        {"1500000", download + "(1.50MB)"}, {"999999", download + "(1000.00KB)"}, {"", download + "(0.00KB)"}};
    for (const auto& [size, text] : buttons) EXPECT_EQ(QV_ZPFileDetail_QVViewController::downloadTitle(size), text);
    // One case: the size text of the record, the two byte counts a receipt would report, and the
    // label expected from them.
    struct Received {
        const char* size;
        int64_t received, total;
        std::string text;
    };
    // Here the divisor is 1024: 460800 / 1024 is 450.00 and 921600 / 1024 is 900.00. The last case
    // is one byte short of 1048576, so it stays in KB and 1023.999 rounds up to 1024.00KB.
    const Received labels[] = {
        {"2097152", 1048576, 2097152, downloading + "...(1.00MB / 2.00MB)"},
        {"921600", 460800, 921600, downloading + "...(450.00KB / 900.00KB)"},
        {"1048575", 0, 1048575, downloading + "...(0.00KB / 1024.00KB)"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(QV_ZPFileDetail_QVViewController::receivedText(l.size, l.received, l.total), l.text) << l.size;
}

TEST_F(FileDetailTest, AHeldDownloadShowsItsProgressThenOpensTheFileWhichTheButtonOpensAgain) {
    // The server sends the first 524288 bytes, a quarter of the file, and holds the rest until
    // gate->open(). That makes the half-done state stable enough to examine.
    serveFile("/files/report.pdf", 2097152, 524288);
    const std::string url = http.url("/files/report.pdf");
    auto detail = open(url, "report.pdf", 2097152);
    EXPECT_EQ(detail->title(), "report.pdf");
    // 2097152 / 1000000 is 2.097, shown as 2.10MB; the label further down calls the same file
    // 2.00MB because it counts in binary units.
    EXPECT_EQ(title(*detail), localized("ZP_Download") + "(2.10MB)");
    EXPECT_TRUE(detail->downloadingView->isHidden());
    {
        PixelProbe shot(AppDelegate::shared().window->snapshot());
        const platform::Rect button = detail->downloadBtn->frameInWindow();
        // A point just inside the button's top left corner, where the background shows and not the
        // centred caption.
        EXPECT_TRUE(PixelProbe::near(shot.at({button.x() + 6, button.y() + 4}),
                                     QV_SkinManage::sharedInstance().themeColor()));
    }

    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    // Read straight after the tap, before the run loop has had a turn to deliver any of the reply.
    EXPECT_EQ(receipt(url).state, platform::DownloadReceipt::Waiting);
    EXPECT_TRUE(detail->downloadBtn->isHidden());
    // Waiting for an exact count works because the held reply cannot go past it. The settle that
    // follows lets the views catch up with the receipt.
    ASSERT_TRUE(waitFor([&] { return receipt(url).totalBytesWritten == 524288; }));
    driver->settle();
    EXPECT_EQ(receipt(url).state, platform::DownloadReceipt::Downloading);
    EXPECT_FALSE(detail->downloadingView->isHidden());
    // Both numbers use the unit of the total: 524288 bytes appear as 0.50MB and not as 512.00KB.
    EXPECT_EQ(detail->receivedLabel->text(), localized("ZP_Downloading") + "...(0.50MB / 2.00MB)");
    settleScreens(0.5); // the bar's animation
    // 524288 / 2097152 is exactly 0.25, a value a double holds without rounding.
    EXPECT_DOUBLE_EQ(detail->progressView->progress(), 0.25);
    {
        // The bar: green over its first quarter, light grey past it.
        PixelProbe shot(AppDelegate::shared().window->snapshot());
        const platform::Rect bar = detail->progressView->frameInWindow();
        // A tenth of the width lies inside the filled quarter and six tenths lies well past it, so
        // small differences in the bar's edge do not matter.
        EXPECT_TRUE(PixelProbe::near(shot.at({bar.x() + bar.width() * 0.1, bar.y() + 2.5}), platform::Color::greenColor()));
        EXPECT_TRUE(
            PixelProbe::near(shot.at({bar.x() + bar.width() * 0.6, bar.y() + 2.5}), platform::Color::lightGrayColor()));
        driver->writeSnapshot("downloading");
    }
    // Closed and opened again, a screen follows the same download.
    detail->actionQuit();
    settleScreens();
    // The download is still held here. If its progress callbacks owned the screen, the closed
    // screen would live on until the transfer ended, and the weak pointer would not expire once
    // the test drops its own reference.
    std::weak_ptr<QV_ZPFileDetail_QVViewController> closed = detail;
    detail.reset();
    EXPECT_TRUE(closed.expired());
    // Nothing is tapped on the new screen: it shows the progress view because it finds the running
    // download by the address and name.
    auto again = open(url, "report.pdf", 2097152);
    EXPECT_FALSE(again->downloadingView->isHidden());
    gate->open();
    // The end of the download opens the page by itself, on the screen that is now showing,
    // although another one started the transfer.
    ASSERT_TRUE(waitFor([&] { return again->webPage != nullptr; }));
    const platform::DownloadReceipt done = receipt(url);
    EXPECT_EQ(done.state, platform::DownloadReceipt::Completed);
    // For a finished download the page gets the local path together with isOpenFile, and the title
    // is the record's name.
    EXPECT_EQ(again->webPage->url, done.filePath);
    EXPECT_TRUE(again->webPage->isOpenFile);
    EXPECT_EQ(again->webPage->titleString, "report.pdf");
    EXPECT_TRUE(platform::FileSystem::isPathInside(ZPDownloads::folder(), done.filePath));
    // One request in total shows that the second screen joined the running transfer and did not
    // start another.
    EXPECT_EQ(http.requestsTo("/files/report.pdf").size(), 1u);
    EXPECT_EQ(title(*again), localized("ZP_Open"));

    // Open is guarded for 0.4 s, then opens the file, never downloading it.
    auto first = again->webPage;
    closePage(*again);
    settleScreens(0.5);
    ASSERT_TRUE(driver->tap(*again->downloadBtn));
    auto second = again->webPage;
    EXPECT_NE(second, first);
    // This call comes right after the tap, inside the 0.4 s, so the page must stay the same
    // object. Calling the action directly tests the guard in the action itself.
    again->openFileAction();
    EXPECT_EQ(again->webPage, second);
    settleScreens(0.4);
    // The guard's time has passed, so the same call now makes a new page. The request count stays
    // at one through all of these openings.
    again->openFileAction();
    EXPECT_NE(again->webPage, second);
    EXPECT_EQ(http.requestsTo("/files/report.pdf").size(), 1u);
}

TEST_F(FileDetailTest, StopGoesBackToTheStartAndAFailureOffersADownloadAgainThatOpensOnce) {
    // 300000 of the 900000 bytes arrive, then the reply is held, so the stop below hits a transfer
    // that is really under way.
    serveFile("/files/big.zip", 900000, 300000);
    const std::string url = http.url("/files/big.zip");
    auto detail = open(url, "big.zip", 900000);
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    ASSERT_TRUE(waitFor([&] { return receipt(url).totalBytesWritten == 300000; }));
    driver->settle();
    // 300000 / 1024 is 292.97 and 900000 / 1024 is 878.91, while the button calls the whole file
    // 900.00KB.
    EXPECT_EQ(detail->receivedLabel->text(), localized("ZP_Downloading") + "...(292.97KB / 878.91KB)");
    ASSERT_TRUE(driver->tap(*detail->stopButton));
    // A stop leaves None and not Failed. That difference decides the caption: the plain download
    // title returns, not the one offering another try.
    EXPECT_EQ(receipt(url).state, platform::DownloadReceipt::None);
    EXPECT_FALSE(detail->downloadBtn->isHidden());
    EXPECT_TRUE(detail->downloadingView->isHidden());
    EXPECT_EQ(title(*detail), localized("ZP_Download") + "(900.00KB)");
    // Lets go of the reply that is still held after the stop, before the next part uses the
    // server.
    gate->open();

    // A server error: the toast, then "download again".
    http.reply("GET", "/files/broken.txt", TestReply::text("gone", 500));
    const std::string broken = http.url("/files/broken.txt");
    auto failing = open(broken, "broken.txt", 1200);
    settleScreens();
    ASSERT_TRUE(driver->tap(*failing->downloadBtn));
    // The receipt turns to Failed first; the settle after it gives the screen time to change the
    // caption and show the toast.
    ASSERT_TRUE(waitFor([&] { return receipt(broken).state == platform::DownloadReceipt::Failed; }));
    driver->settle();
    EXPECT_EQ(title(*failing), localized("ZP_ReDownload"));
    const auto toasts = driver->toastTexts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZPFile_downloadFailed")), toasts.end());
    EXPECT_FALSE(failing->webPage);
    // Replaces the 500 reply at the same path with a good file of 1200 bytes, so the second tap on
    // the same screen can succeed.
    serveFile("/files/broken.txt", 1200);
    settleScreens();
    ASSERT_TRUE(driver->tap(*failing->downloadBtn));
    ASSERT_TRUE(waitFor([&] { return failing->webPage != nullptr; }));
    EXPECT_EQ(title(*failing), localized("ZP_Open"));
    // Two requests: the failed one and the one from the second tap. A silent retry would make it
    // three.
    EXPECT_EQ(http.requestsTo("/files/broken.txt").size(), 2u);
}

TEST_F(FileDetailTest, AnArchiveIsSavedNotOpenedAndGoesToTheDesktopOrSaysItCannotOpenHere) {
    auto& application = platform::Application::shared();
    // Starts without a handler for file addresses, so the first tap on the open button below has
    // nobody to hand the archive to.
    application.unregisterUrlHandler("file");
    serveFile("/files/backup.zip", 5000);
    const std::string url = http.url("/files/backup.zip");
    auto detail = open(url, "backup.zip", 5000);
    EXPECT_TRUE(detail->savedLabel->isHidden());
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    // Waits on the receipt, since an archive never sets webPage and waiting for a page would run
    // into the time limit.
    ASSERT_TRUE(waitFor([&] { return receipt(url).state == platform::DownloadReceipt::Completed; }));
    settleScreens();
    // Done: no page of its own, the place it was kept, the open button.
    EXPECT_FALSE(detail->webPage);
    const platform::DownloadReceipt done = receipt(url);
    EXPECT_EQ(title(*detail), localized("ZP_Open"));
    EXPECT_FALSE(detail->savedLabel->isHidden());
    // The expected text comes from the same static method the label should use; the find below it
    // checks separately that the path is really part of it.
    EXPECT_EQ(detail->savedLabel->text(), QV_ZPFileDetail_QVViewController::savedText(done.filePath));
    EXPECT_NE(detail->savedLabel->text().find(done.filePath), std::string::npos);
    driver->writeSnapshot("archive-saved");
    {
        // The order matters: the stored language is changed, the string table is reloaded from it,
        // and then the screen fills its texts again. The settings and the string table are shared
        // objects that outlive this screen, so English is put back the same way.
        platform::UserDefaults::standard().set("kLocalLanguage", std::string("zh"));
        QV_ZPConstant::sharedConstant().resetlocalized();
        detail->QV_setViewDataWith(0, 0, 0);
        driver->settle();
        EXPECT_EQ(detail->savedLabel->text(), "已保存到 " + done.filePath);
        driver->writeSnapshot("archive-saved-zh");
        platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
        QV_ZPConstant::sharedConstant().resetlocalized();
        detail->QV_setViewDataWith(0, 0, 0);
    }

    // No handler on this desktop: said so, nothing opened.
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    settleScreens();
    EXPECT_FALSE(detail->webPage);
    auto toasts = driver->toastTexts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZPFile_cannotOpenHere")), toasts.end());

    // A desktop handler gets the saved file.
    std::vector<std::string> handed;
    // Returning true tells the application that the address was taken. The lambda refers to the
    // local `handed`, so it has to be unregistered before the test ends.
    application.registerUrlHandler("file", [&](const std::string& address) {
        handed.push_back(address);
        return true;
    });
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    settleScreens();
    // Comparing the whole vector checks the address and also that it was handed over exactly once.
    EXPECT_EQ(handed, std::vector<std::string>{"file://" + done.filePath});
    EXPECT_FALSE(detail->webPage);
    application.unregisterUrlHandler("file");

    // Kinds the app shows open inside.
    for (const char* name : {"a.txt", "b.PDF", "c.html", "d.png", "e.jpeg"})
        EXPECT_TRUE(QV_ZPFileDetail_QVViewController::showsInside(name)) << name;
    // Includes a name with two extensions and one with none at all; neither may be shown inside.
    for (const char* name : {"a.zip", "b.tar", "c.tar.gz", "d.docx", "e", "f.apk"})
        EXPECT_FALSE(QV_ZPFileDetail_QVViewController::showsInside(name)) << name;
}

TEST_F(FileDetailTest, AnAddressWithChineseIsFetchedEncodedOnceAndPreviewedAsStored) {
    const std::string stored = http.url("/files/报告.txt");
    http.reply("GET", "/files/报告.txt", TestReply::text("plain"));
    auto detail = open(stored, "报告.txt", 5);
    // The six escaped bytes are the UTF-8 form of the two characters, three bytes for each. The
    // record keeps the plain address, while shareFieldUrl holds the encoded one used for the
    // fetch.
    EXPECT_EQ(detail->shareFieldUrl, http.url("/files/%E6%8A%A5%E5%91%8A.txt"));
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    ASSERT_TRUE(waitFor([&] { return detail->webPage != nullptr; }));
    // The target is what was sent on the wire. Encoding twice would turn each % into %25 and the
    // path would begin with %25E6.
    EXPECT_EQ(http.requestsTo("/files/报告.txt").front().target, "/files/%E6%8A%A5%E5%91%8A.txt");
    // The preview hands the stored address to the page, which encodes it
    // itself, once.
    closePage(*detail);
    settleScreens(0.5);
    ASSERT_TRUE(driver->tap(*detail->preBtn));
    // The same single encoding is expected here. Had the screen passed its encoded address on, the
    // page would have encoded it a second time.
    EXPECT_EQ(detail->webPage->url, http.url("/files/%E6%8A%A5%E5%91%8A.txt"));
    EXPECT_FALSE(detail->webPage->isOpenFile);
}

TEST_F(FileDetailTest, AFileWithATenThousandCharacterNameDownloadsAndOpensItsOwnFile) {
    serveFile("/files/long", 4000);
    const std::string url = http.url("/files/long");
    // 10004 characters, far above the 255 that common file systems allow for one name, so the
    // stored name has to differ from the record's.
    const std::string name = std::string(10000, 'w') + ".pdf";
    auto detail = open(url, name, 4000);
    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    // Ends on either outcome, so a failed download stops the wait at once and reports its reason
    // instead of running out of time.
    ASSERT_TRUE(waitFor([&] {
        const auto state = receipt(url).state;
        return state == platform::DownloadReceipt::Completed || state == platform::DownloadReceipt::Failed;
    }));
    const platform::DownloadReceipt done = receipt(url);
    // The message is cut to 80 characters because it may quote the very long name.
    ASSERT_EQ(done.state, platform::DownloadReceipt::Completed) << done.errorMessage.substr(0, 80);
    ASSERT_TRUE(waitFor([&] { return detail->webPage != nullptr; }));
    EXPECT_EQ(detail->webPage->url, done.filePath);
    EXPECT_TRUE(platform::FileSystem::isPathInside(ZPDownloads::folder(), done.filePath));
    // Shortening must spare the extension, since the kind of file, and so whether it opens inside,
    // is read from it.
    EXPECT_TRUE(done.filePath.ends_with(".pdf"));
    // serveFile fills its bodies with the letter z, so the content can be compared whole.
    EXPECT_EQ(platform::FileSystem::readFile(done.filePath), std::string(4000, 'z'));
    EXPECT_EQ(title(*detail), localized("ZP_Open"));
}

// Two messages may carry one address under two names: each screen
// downloads and opens the file of its own name, and the first stays as it
// was for its own message.
TEST_F(FileDetailTest, TwoFilesOfOneAddressUnderTwoNamesEachOpenTheirOwn) {
    // One path and one body for both names: the names alone can keep the two downloads apart.
    serveFile("/files/shared", 3000);
    const std::string url = http.url("/files/shared");
    // Kept outside the loop, because the path from the first pass is compared again after the
    // second download.
    std::string opened[2];
    const char* names[] = {"minutes.pdf", "budget.pdf"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        auto detail = open(url, names[i], 3000);
        // In the second pass the address already has a finished download under the other name. A
        // lookup by address alone would show the open caption here.
        EXPECT_NE(title(*detail), localized("ZP_Open")) << "nothing of this name is downloaded yet";
        ASSERT_TRUE(driver->tap(*detail->downloadBtn));
        ASSERT_TRUE(waitFor([&] { return detail->webPage != nullptr; }));
        opened[i] = detail->webPage->url;
        // Each saved file ends in its own name, so the two paths differ and neither download
        // overwrites the other.
        EXPECT_EQ(std::filesystem::path(opened[i]).filename(), names[i]);
        EXPECT_EQ(platform::FileSystem::readFile(opened[i]), std::string(3000, 'z'));
        closePage(*detail);
        // Returns to the root so that the next screen does not lie on top of this one.
        ZPNavigation::appNavigator()->popToRootViewController();
        settleScreens();
    }
    // Opened again after the second download, the first name must still find its own file, not the
    // latest one saved for the address.
    auto first = open(url, names[0], 3000);
    EXPECT_EQ(title(*first), localized("ZP_Open"));
    first->openFileAction();
    ASSERT_TRUE(first->webPage);
    EXPECT_EQ(first->webPage->url, opened[0]);
    EXPECT_EQ(first->webPage->titleString, names[0]);
    closePage(*first);
}

TEST_F(FileDetailTest, AnAddressThatIsNoWebAddressIsNeitherPreviewedNorDownloaded) {
    // A file of the app's own that a hostile record might name.
    const std::string secret = platform::AppPaths::home() + "/Documents/secret.txt";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::home() + "/Documents"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(secret, "private"));
    // Covers a file address outside the app, one to the app's own file, a bare path with no
    // scheme, and a script address.
    for (const std::string& address : {std::string("file:///etc/passwd"), "file://" + secret, secret,
                                       std::string("javascript:alert(1)")}) {
        SCOPED_TRACE(address);
        auto detail = open(address, "passwd", 1200);
        ASSERT_TRUE(driver->tap(*detail->preBtn));
        settleScreens(0.5);
        EXPECT_FALSE(detail->webPage);
        // Normally does nothing; if the check above failed, it clears the page away so that it
        // does not cover the download button.
        closePage(*detail);
        ASSERT_TRUE(driver->tap(*detail->downloadBtn));
        settleScreens(0.5);
        EXPECT_FALSE(detail->webPage);
        // None shows that no transfer was ever started; a transfer that was tried and lost would
        // have left Failed.
        EXPECT_EQ(receipt(detail->shareFieldUrl).state, platform::DownloadReceipt::None);
        // The caption stays at the plain download title, 1200 / 1000 being 1.20KB, although the
        // failure toast is shown.
        EXPECT_EQ(title(*detail), localized("ZP_Download") + "(1.20KB)");
        const auto toasts = driver->toastTexts();
        EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZPFile_downloadFailed")), toasts.end());
        detail->actionQuit();
        settleScreens();
    }
    // Looked at after all four addresses, so a stray file left by one of them is caught here.
    EXPECT_TRUE(platform::FileSystem::contentsOfDirectory(ZPDownloads::folder()).empty());
}

} // namespace
