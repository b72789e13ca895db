/*
 * Shows one shared file with its name and download state, and leads from the download to opening
 * it. init builds the views and needs shareFile set beforehand, as the address comes from it.
 * After that QV_setViewDataWith keeps the views up to date from the download manager's receipt for
 * shareFieldUrl, and the same receipt decides whether the main button downloads, opens or retries.
 * Starting, progress, completion and stopping all come back to that method. A finished file opens
 * in the app's own page or, for other kinds, through the desktop.
 */
#include "QV_ZPFileDetail_QVViewController.h"

#include "Application.h"
#include "AttributedString.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "ProgressView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPShareFileObject.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIImageView+QV_FileType.h"
#include "UIView+Frame.h"
#include "Utf16.h"
#include "ZPDownloads.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The record's size in bytes; 0 for a text that is no count.
double fileDetailBytes(const std::string& size) {
    // strtod stops at the first character that is no part of a number, so "12 KB" gives 12. If
    // `end` has not moved, there was no number at all.
    char* end = nullptr;
    const double value = std::strtod(size.c_str(), &end);
    return end == size.c_str() || value < 0 ? 0 : value;
}

// The pattern takes the text first, then one or two numbers; with a single number in it, b is
// passed but not read. A result over 255 bytes is cut and still ends properly.
std::string fileDetailFormat(const char* pattern, const std::string& text, double a, double b = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, text.c_str(), a, b);
    return buffer;
}

// How long after one opening openFileAction ignores the next.
constexpr double kFileDetailOpenGuard = 0.4;

// The kinds the app's page shows: texts, web pages, pictures and PDF.
constexpr std::array<const char*, 13> kFileDetailShownInside = {
    "txt", "html", "htm", "xhtml", "svg", "pdf", "png", "jpg", "jpeg", "gif", "bmp", "webp", "heic"};

} // namespace

QV_ZPFileDetail_QVViewController::QV_ZPFileDetail_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPFileDetail_QVViewController::~QV_ZPFileDetail_QVViewController() = default;

// Unlike fileDetailBytes this wants the whole text to be a count: "12 KB" comes back unchanged, as
// do an empty text and a negative number.
std::string QV_ZPFileDetail_QVViewController::sizeText(const std::string& bytes) {
    char* end = nullptr;
    const long long count = std::strtoll(bytes.c_str(), &end, 10);
    if (bytes.empty() || end == bytes.c_str() || *end != '\0' || count < 0) return bytes;
    if (count < 1024) return std::to_string(count) + " B";
    static constexpr const char* kUnits[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(count) / 1024;
    size_t unit = 0;
    // Stops at the last unit, so very large files stay in GB. 1536 bytes give 1.5 KB; 5242880 give
    // 5120 KB and then 5.0 MB.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

bool QV_ZPFileDetail_QVViewController::showsInside(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder: "v1.2/readme" has no
    // kind.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
    std::string kind = fileName.substr(dot + 1);
    // The list is in lower case, so "PHOTO.JPG" is found only after this.
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kFileDetailShownInside.begin(), kFileDetailShownInside.end(), kind) !=
           kFileDetailShownInside.end();
}

std::string QV_ZPFileDetail_QVViewController::savedText(const std::string& filePath) {
    std::string text = localized("ZPFile_savedIn%@");
    // The path is put in by replacement and not through a format, so percent signs in it stay as
    // they are.
    if (const size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, filePath);
    return text;
}

std::string QV_ZPFileDetail_QVViewController::downloadTitle(const std::string& size) {
    // Counts in thousands, where receivedText counts in 1024s: 1500000 bytes read 1.50MB here and
    // 1.43MB there. A size that is no number reads 0.00KB.
    const double bytes = fileDetailBytes(size);
    const std::string word = localized("ZP_Download");
    if (bytes / 1000 / 1000 >= 1) return fileDetailFormat("%s(%.02fMB)", word, bytes / 1000 / 1000);
    return fileDetailFormat("%s(%.02fKB)", word, bytes / 1000);
}

std::string QV_ZPFileDetail_QVViewController::receivedText(const std::string& size, int64_t received, int64_t total) {
    const std::string word = localized("ZP_Downloading");
    const auto got = static_cast<double>(received);
    const auto all = static_cast<double>(total);
    // The unit comes from the record's size, not from the bytes so far, so it stays the same
    // during the whole download. With size "2097152" and 524288 bytes received the text reads
    // 0.50MB / 2.00MB.
    if (fileDetailBytes(size) / 1048576 >= 1)
        return fileDetailFormat("%s...(%.02fMB / %.02fMB)", word, got / 1048576, all / 1048576);
    return fileDetailFormat("%s...(%.02fKB / %.02fKB)", word, got / 1024, all / 1024);
}

void QV_ZPFileDetail_QVViewController::init() {
    // Shown in the order its characters really have.
    const std::string name = platform::FileSystem::displayFileName(shareFile ? shareFile->fileName : std::string());
    // Encoded once: an address with Chinese in it is sent with its
    // characters escaped, any other as it stands.
    shareFieldUrl = shareFile ? shareFile->downloadAddress() : std::string();
    setTitle(name);
    createHeadAndFoot();
    // The title is the file's name: it keeps to its line, as does the name
    // under the picture (cut in the middle, its kind in sight).
    if (qv_headerTitle) qv_headerTitle->setCutsByDesign(true);
    const double width = platform::Screen::width();

    typeView = std::make_shared<platform::ImageView>(platform::Rect((width - 60) / 2, 60, 60, 55));
    typeView->setBackgroundColor(platform::Color::whiteColor());
    typeView->setCornerRadius(3);
    // A record without a type is shown as type 0.
    UIImageView_QV_FileType::setFileType(*typeView, shareFile && shareFile->type ? static_cast<int>(*shareFile->type) : 0);
    qv_tableBody->addSubview(typeView);

    fileTitleLabel = UIView_Frame::createLab(platform::Rect(15, 60 + 55 + 15, width - 30, 25),
                                             platform::Font::systemFont(16), platform::Color::blackColor(), name);
    fileTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    fileTitleLabel->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    fileTitleLabel->setCutsByDesign(true);
    qv_tableBody->addSubview(fileTitleLabel);
    // 155 points. The parts below are placed from it: the button at 200, and the progress area and
    // the saved path both at 240.
    const double nameBottom = 60 + 55 + 15 + 25;

    // The preview line: its "online" part in blue.
    std::weak_ptr<QV_ZPFileDetail_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFileDetail_QVViewController>(shared_from_this());
    // The screen holds its buttons, so their handlers hold the screen weakly and do nothing once
    // it is gone.
    preBtn = UIView_Frame::createBtn(platform::Rect(15, nameBottom, width - 30, 25), platform::Font::systemFont(12),
                                     platform::Color::lightGrayColor(), std::nullopt, std::nullopt,
                                     [weak](platform::Control&) {
                                         if (auto self = weak.lock()) self->previewMethod();
                                     });
    const std::string line = localized("ZPFile_fileBeforeOnline");
    const std::string online = localized("ZPFile_online");
    platform::TextAttributes grey;
    grey.font = platform::Font::systemFont(12);
    grey.foregroundColor = platform::Color::lightGrayColor();
    platform::AttributedString title(line, grey);
    // Finding an empty word succeeds at 0, so it is ruled out first; a line without the word stays
    // grey throughout.
    if (const size_t at = line.find(online); !online.empty() && at != std::string::npos) {
        platform::TextAttributes blue;
        blue.foregroundColor = platform::Color::blueColor();
        // find counts bytes, but text ranges count UTF-16 units. After two Chinese characters of
        // three bytes each the word is at byte 6 and at unit 2.
        title.addAttributes(blue, platform::TextRange{platform::utf16OffsetForUtf8(line, at), platform::utf16Length(online)});
    }
    preBtn->setTitle(line);
    preBtn->setAttributedTitle(title);
    qv_tableBody->addSubview(preBtn);

    // Made without a title or a handler; QV_setViewDataWith gives it both to suit the state.
    downloadBtn = UIView_Frame::createBtn(platform::Rect((width - 200) / 2, nameBottom + 45, 200, 30),
                                          platform::Font::systemFont(15), platform::Color::whiteColor(), std::string(),
                                          std::nullopt, nullptr);
    downloadBtn->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    qv_tableBody->addSubview(downloadBtn);

    const double areaWidth = width - 60;
    // Shares its place with savedLabel. The states show one or the other, not both: the path needs
    // a completed download, this area a waiting or running one.
    downloadingView = std::make_shared<platform::View>(platform::Rect(30, nameBottom + 85, areaWidth, 40));
    downloadingView->setHidden(true);
    receivedLabel = UIView_Frame::createLab(platform::Rect(0, 0, areaWidth, 17), platform::Font::systemFont(13),
                                            platform::Color::blackColor(), std::string());
    receivedLabel->setTextAlignment(platform::TextAlignment::Center);
    downloadingView->addSubview(receivedLabel);
    progressView = std::make_shared<platform::ProgressView>(platform::Rect(0, 20, areaWidth - 30, 5));
    progressView->setProgressTintColor(platform::Color::greenColor());
    progressView->setTrackTintColor(platform::Color::lightGrayColor());
    downloadingView->addSubview(progressView);
    // 3 points right of the bar, its centre level with the bar's.
    stopButton = UIView_Frame::createBtn(platform::Rect(areaWidth - 30 + 3, 20 + 2.5 - 12.5, 25, 25), std::nullopt,
                                         std::nullopt, std::nullopt, std::string("stopDownload"),
                                         [weak](platform::Control&) {
                                             if (auto self = weak.lock()) self->stopDownloadFile();
                                         });
    downloadingView->addSubview(stopButton);
    qv_tableBody->addSubview(downloadingView);

    // Where the progress area was: the path wraps, it is never cut.
    savedLabel = UIView_Frame::createLab(platform::Rect(30, nameBottom + 85, areaWidth, 48),
                                         platform::Font::systemFont(12), platform::Color::grayColor(), std::string());
    savedLabel->setTextAlignment(platform::TextAlignment::Center);
    // 0 means no limit on lines; the height is fitted to the path when the text is set.
    savedLabel->setNumberOfLines(0);
    savedLabel->setHidden(true);
    qv_tableBody->addSubview(savedLabel);

    // Shows what the manager already knows, so a file downloaded earlier comes up with the open
    // button.
    QV_setViewDataWith(0, 0, 0);
}

// Joins only a download that is running, so appearing does not start one that nobody asked for.
void QV_ZPFileDetail_QVViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // A download under way hands its progress to this screen too.
    if (!shareFieldUrl.empty() &&
        ZPDownloads::manager().receipt(shareFieldUrl).state == platform::DownloadReceipt::Downloading)
        startDownload();
}

void QV_ZPFileDetail_QVViewController::setButtonAction(ButtonAction action) {
    // An unchanged action keeps its handler, so the many refreshes during a download do not pile
    // up handlers on the button.
    if (!downloadBtn || action == buttonAction_) return;
    // The button does what its text says, and only that.
    if (buttonTarget_) downloadBtn->removeTarget(buttonTarget_);
    // 0 stands for no handler, which is also how the button stays when the action is None.
    buttonTarget_ = 0;
    buttonAction_ = action;
    std::weak_ptr<QV_ZPFileDetail_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFileDetail_QVViewController>(shared_from_this());
    // The action is copied into the handler, so each handler runs the one it was made for.
    auto run = [weak, action](platform::Control&) {
        auto self = weak.lock();
        if (!self) return;
        switch (action) {
        case ButtonAction::Download: self->downloadBtnAction(); break;
        case ButtonAction::Open: self->openFileAction(); break;
        case ButtonAction::Retry: self->retryDownload(); break;
        case ButtonAction::None: break;
        }
    };
    if (action != ButtonAction::None)
        buttonTarget_ = downloadBtn->addTarget(platform::ControlEvent::TouchUpInside, run);
}

// The numbers passed in are not read: the receipt is fetched here and is the only source, so
// callers may pass zeros.
void QV_ZPFileDetail_QVViewController::QV_setViewDataWith(int64_t, int64_t, double) {
    // There is no button before init, and then there is nothing to fill.
    if (!downloadBtn) return;
    const std::string name = shareFile ? shareFile->fileName : std::string();
    const std::string size = shareFile ? shareFile->size : std::string();
    const platform::DownloadReceipt receipt = ZPDownloads::manager().receipt(shareFieldUrl, name);
    // A suspended download leaves the whole screen as it was last drawn, here and in the switch
    // below.
    if (receipt.state != platform::DownloadReceipt::Suspended) {
        // The path is shown only for a completed file that has one; in the other states handled
        // here the label is emptied and hidden.
        const bool kept = receipt.state == platform::DownloadReceipt::Completed && !receipt.filePath.empty();
        savedLabel->setHidden(!kept);
        savedLabel->setText(kept ? savedText(receipt.filePath) : std::string());
        platform::Rect frame = savedLabel->frame();
        // Width kept, height fitted to the wrapped path and rounded up so that the last line is
        // not clipped.
        frame.size.height = std::ceil(savedLabel->sizeThatFits({frame.width(), 0}).height);
        savedLabel->setFrame(frame);
    }
    switch (receipt.state) {
    case platform::DownloadReceipt::None:
        downloadBtn->setHidden(false);
        downloadingView->setHidden(true);
        downloadBtn->setTitle(downloadTitle(size));
        setButtonAction(ButtonAction::Download);
        break;
    case platform::DownloadReceipt::Waiting:
    case platform::DownloadReceipt::Downloading: {
        // The hidden button keeps its old action; the state that shows it again sets the right one
        // first.
        downloadBtn->setHidden(true);
        downloadingView->setHidden(false);
        // While the server has given no length, the size in the record stands in for the total.
        // This affects the text alone, as the bar takes its progress from the receipt.
        const int64_t total = receipt.totalBytesExpectedToWrite > 0
                                  ? receipt.totalBytesExpectedToWrite
                                  : static_cast<int64_t>(fileDetailBytes(size));
        receivedLabel->setText(receivedText(size, receipt.totalBytesWritten, total));
        progressView->setProgress(receipt.progress(), true);
        break;
    }
    case platform::DownloadReceipt::Suspended: break;
    case platform::DownloadReceipt::Completed:
        downloadBtn->setHidden(false);
        downloadingView->setHidden(true);
        downloadBtn->setTitle(localized("ZP_Open"));
        setButtonAction(ButtonAction::Open);
        break;
    // A failed download brings the button back with retryDownload behind it, not the plain
    // download.
    case platform::DownloadReceipt::Failed:
        downloadBtn->setHidden(false);
        downloadingView->setHidden(true);
        downloadBtn->setTitle(localized("ZP_ReDownload"));
        setButtonAction(ButtonAction::Retry);
        break;
    }
}

void QV_ZPFileDetail_QVViewController::downloadBtnAction() { startDownload(); }

void QV_ZPFileDetail_QVViewController::startDownload() {
    // Also keeps viewWillAppear and the button quiet for a file without an address.
    if (shareFieldUrl.empty()) return;
    // Only a web address is fetched: never a local file or another scheme.
    if (!shareFile || !shareFile->hasWebAddress()) {
        ZPLOG_WARN("file detail: the file's address is no web address; not downloaded");
        ZPServer::sharedServer().showMsg(localized("ZPFile_downloadFailed"));
        return;
    }
    std::weak_ptr<QV_ZPFileDetail_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFileDetail_QVViewController>(shared_from_this());
    // Both handlers hold the screen weakly: a download that ends after the screen has gone opens
    // no page and shows no message.
    ZPDownloads::manager().download(
        shareFieldUrl, shareFile ? shareFile->fileName : std::string(),
        [weak](const platform::DownloadReceipt& r) {
            if (auto self = weak.lock()) self->QV_setViewDataWith(r.totalBytesWritten, r.totalBytesExpectedToWrite, 0);
        },
        [weak](const platform::DownloadReceipt& r, const std::string& error) {
            auto self = weak.lock();
            if (!self) return;
            // Drawn first, so the button and the saved path are up to date before a page is laid
            // over the screen.
            self->QV_setViewDataWith(r.totalBytesWritten, r.totalBytesExpectedToWrite, 0);
            // Both are required: no error text and a completed state. Anything else is reported as
            // a failed download.
            if (error.empty() && r.state == platform::DownloadReceipt::Completed) {
                // What the page shows opens at once; any other kind waits,
                // kept, for the open button.
                if (showsInside(self->shareFile ? self->shareFile->fileName : std::string())) self->openFileAction();
            } else {
                ZPLOG_INFO("file detail: the download failed");
                ZPServer::sharedServer().showMsg(localized("ZPFile_downloadFailed"));
            }
        });
    // Draws the new state at once, without waiting for the first progress call.
    QV_setViewDataWith(0, 0, 0);
}

// Ends the guard that openFileAction sets.
void QV_ZPFileDetail_QVViewController::delayClick() { dalay = false; }

void QV_ZPFileDetail_QVViewController::openFileAction() {
    // A second tap within the guard time is dropped, so a double tap opens one page and not two.
    if (dalay) return;
    dalay = true;
    std::weak_ptr<QV_ZPFileDetail_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFileDetail_QVViewController>(shared_from_this());
    // Set going before the receipt is looked at, so the guard is lifted again even when the method
    // returns early below.
    platform::RunLoop::main().postAfter(kFileDetailOpenGuard, [weak] {
        if (auto self = weak.lock()) self->delayClick();
    });
    const platform::DownloadReceipt receipt =
        ZPDownloads::manager().receipt(shareFieldUrl, shareFile ? shareFile->fileName : std::string());
    // The receipt is read afresh and not taken from the button's state; without a completed file
    // and its path there is nothing to open.
    if (receipt.state != platform::DownloadReceipt::Completed || receipt.filePath.empty()) return;
    if (showsInside(shareFile ? shareFile->fileName : std::string()))
        showPage(receipt.filePath, true);
    else
        openOnDesktop(receipt.filePath);
}

void QV_ZPFileDetail_QVViewController::openOnDesktop(const std::string& filePath) {
    // The desktop's handler of files, when this machine has one.
    const std::string address = "file://" + filePath;
    auto& application = platform::Application::shared();
    // Asked first, so a machine without a handler gets its message and no attempt is made.
    if (!application.canOpenURL(address)) {
        ZPLOG_INFO("file detail: no desktop handler for the kept file");
        ZPServer::sharedServer().showMsg(localized("ZPFile_cannotOpenHere"));
        return;
    }
    // The outcome arrives through this callback. It captures nothing of the screen, so it can
    // still run after the screen has closed.
    application.openURL(address, [](bool opened) {
        if (opened) return;
        ZPLOG_INFO("file detail: the desktop did not open the kept file");
        ZPServer::sharedServer().showMsg(localized("ZPFile_cannotOpenHere"));
    });
}

void QV_ZPFileDetail_QVViewController::previewMethod() {
    // Uses the record's own address, not shareFieldUrl, which was prepared for the download.
    if (!shareFile || shareFile->url.empty()) return;
    // The same test as before a download, but a refusal here is only logged.
    if (!shareFile->hasWebAddress()) {
        ZPLOG_WARN("file detail: the file's address is no web address; no preview");
        return;
    }
    // The page encodes Chinese in the address itself.
    showPage(shareFile->url, false);
}

void QV_ZPFileDetail_QVViewController::showPage(const std::string& address, bool isFile) {
    auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_WARN("file detail: no navigator for the page");
        return;
    }
    // Kept in a member because only the page's view is handed to the navigator; the page object
    // has to live on behind it. A later call replaces it.
    webPage = std::make_shared<QV_webpage_QVVC>();
    webPage->url = address;
    webPage->titleString = shareFile ? shareFile->fileName : std::string();
    // Tells a kept file's path from a web address, since both arrive in the same field.
    webPage->isOpenFile = isFile;
    webPage->isSend = true;
    webPage->qv_isGotoBack = true;
    webPage->init();
    // Laid over the navigator's view instead of being pushed, so this screen stays in place
    // beneath it.
    navigation->navigationView()->addSubview(webPage->view());
}

void QV_ZPFileDetail_QVViewController::stopDownloadFile() {
    // After cancelling, the screen is redrawn from the receipt, so the manager decides which state
    // follows.
    ZPDownloads::manager().cancel(shareFieldUrl);
    QV_setViewDataWith(0, 0, 0);
}

void QV_ZPFileDetail_QVViewController::retryDownload() {
    // The failed attempt is removed from the manager first; startDownload then goes through the
    // same address checks as the first time.
    ZPDownloads::manager().remove(shareFieldUrl);
    startDownload();
}
