/*
 * Draws one row for a shared file and keeps its download marks in step with the download manager.
 * The constructor makes the subviews with placeholder texts, layoutSubviews() places them, and
 * binding a record fills the texts and swaps the download listener. After that the marks move in
 * two ways: by the manager's reports, through the handlers set in follow(), and by presses of the
 * state button, which stateButtonAction() answers by the receipt's current state. The record's url
 * ties these together as the key for observing, asking, cancelling, removing and downloading.
 */
#include "QV_ZPShareFile_QVTableViewCell.h"

#include "Button.h"
#include "DateFormatter.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "ProgressView.h"
#include "TextLayout.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPShareFileObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIImageView+QV_FileType.h"
#include "ZPDownloads.h"
#include "ZPHouseStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kShareFileIconSide = 40;
constexpr double kShareFileIconTop = 12;

platform::Font shareFileFont(double size) {
    return platform::Font::named("PingFangSC-Regular", size);
}

std::shared_ptr<platform::Label> shareFileLabel(double size, platform::Color color, const std::string& text) {
    auto label = std::make_shared<platform::Label>(platform::Rect());
    label->setFont(shareFileFont(size));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

} // namespace

QV_ZPShareFile_QVTableViewCell::QV_ZPShareFile_QVTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseId) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    const auto& factory = UIFactory::sharedUIFactory();
    topStrip = std::make_shared<platform::View>(platform::Rect());
    topStrip->setBackgroundColor(factory.globalBgColor);
    content->addSubview(topStrip);
    typeView = std::make_shared<platform::ImageView>(platform::Rect());
    content->addSubview(typeView);
    lineView = std::make_shared<platform::View>(platform::Rect());
    lineView->setBackgroundColor(factory.globalBgColor);
    content->addSubview(lineView);
    nameLabel = shareFileLabel(16, ZPHouseStyle::kBodyText, "--.--");
    sizeLabel = shareFileLabel(12, platform::Color::fromRgb(0x969696), "--kb");
    fromLabel = shareFileLabel(12, platform::Color::fromRgb(0x969696), localized("ZPFile_from"));
    userLabel = shareFileLabel(12, platform::Color::fromRgb(0x969696), "--");
    dateLabel = shareFileLabel(12, platform::Color::fromRgb(0x666666), "00-00");
    dateLabel->setTextAlignment(platform::TextAlignment::Right);
    for (const auto& label : {nameLabel, sizeLabel, fromLabel, userLabel, dateLabel}) content->addSubview(label);
    doneView = std::make_shared<platform::ImageView>(platform::Rect());
    doneView->setImage(QV_SkinManage::imageNamed("finishDownload"));
    doneView->setHidden(true);
    content->addSubview(doneView);
    progressView = std::make_shared<platform::ProgressView>(platform::Rect());
    progressView->setProgressTintColor(platform::Color::greenColor());
    progressView->setTrackTintColor(platform::Color::lightGrayColor());
    progressView->setHidden(true);
    content->addSubview(progressView);
    stateButton = std::make_shared<platform::Button>(platform::Rect());
    // Unselected shows "pauseDownload" and selected "starDownload", which is why follow() selects
    // the button when the download is not running.
    stateButton->setBackgroundImage(QV_SkinManage::imageNamed("pauseDownload"));
    stateButton->setBackgroundImage(QV_SkinManage::imageNamed("starDownload"), platform::ControlState::Selected);
    stateButton->setHidden(true);
    stateButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { stateButtonAction(); });
    content->addSubview(stateButton);
}

QV_ZPShareFile_QVTableViewCell::~QV_ZPShareFile_QVTableViewCell() {
    // The handlers capture a plain `this`, so they have to be stopped here or the manager could
    // call into a destroyed cell.
    if (listener_) platform::DownloadManager::shared().stopObserving(listener_);
}

// "1536" gives 1536 / 1024, "1.50KB", and "3145728" gives "3.00MB". The unit is chosen before
// rounding, so "1048575" still reads "1024.00KB".
std::string QV_ZPShareFile_QVTableViewCell::sizeText(const std::string& bytes) {
    char* end = nullptr;
    double size = std::strtod(bytes.c_str(), &end);
    // strtod leaves `end` at the start when the text does not begin with a number. Such a text, an
    // empty one included, counts as 0, as does a negative size, and shows "0.00KB".
    if (end == bytes.c_str() || size < 0) size = 0;
    char text[64];
    if (size / 1048576 >= 1)
        std::snprintf(text, sizeof text, "%.02fMB", size / 1048576);
    else
        std::snprintf(text, sizeof text, "%.02fKB", size / 1024);
    return text;
}

void QV_ZPShareFile_QVTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    topStrip->setFrame(platform::Rect(0, 0, platform::Screen::width(), factory.cardBorderWithd));
    typeView->setFrame(platform::Rect(inset, kShareFileIconTop, kShareFileIconSide, kShareFileIconSide));
    const double iconRight = inset + kShareFileIconSide, iconBottom = kShareFileIconTop + kShareFileIconSide;
    lineView->setFrame(platform::Rect(iconRight + 10, 0, 1, kRowHeight));
    const double nameX = iconRight + 20;
    // The 80 is the 20 points before the name plus the 60 kept for the date, so the name ends
    // where the date begins. With a width of 375 and an inset of 10, the icon ends at 50 and the
    // name runs from 70 to 315. The floor of 0 prevents a negative width in a very narrow cell.
    const double nameWidth = std::max(0.0, width - iconRight - 80);
    nameLabel->setFrame(platform::Rect(nameX, kShareFileIconTop, nameWidth, 25));
    sizeLabel->setFrame(platform::Rect(nameX, iconBottom - 15, 50, 15));
    // 24 points hold the word in Chinese; other languages take what it needs.
    const double fromWidth =
        std::max(24.0, std::ceil(platform::TextLayout::measure(fromLabel->text(), fromLabel->font(), 0).width));
    fromLabel->setFrame(platform::Rect(nameX + 50 + 3, iconBottom - 15, fromWidth, 15));
    userLabel->setFrame(platform::Rect(nameX + 50 + 3 + fromWidth + 3, iconBottom - 15, 55, 15));
    dateLabel->setFrame(platform::Rect(width - 60, kShareFileIconTop, 50, 15));
    doneView->setFrame(platform::Rect(iconRight - 15, iconBottom - 15, 15, 15));
    progressView->setFrame(platform::Rect(nameX, iconBottom, nameWidth, 2));
    // Half the button's side, 10.5, is taken off both coordinates, which centres it on the date's
    // top left corner.
    stateButton->setFrame(platform::Rect(width - 60 - 10.5, kShareFileIconTop - 10.5, 21, 21));
}

void QV_ZPShareFile_QVTableViewCell::setShareQV_FileList_QVCellWith(const std::shared_ptr<QV_ZPShareFileObject>& file,
                                                                    const platform::IndexPath&) {
    // Bound before the null check, so that a null record still ends the old listener; the texts
    // then keep what they last showed.
    setShareFile(file);
    if (!file) return;
    UIImageView_QV_FileType::setFileType(*typeView, file->type ? static_cast<int>(*file->type) : 0);
    nameLabel->setText(file->fileName);
    sizeLabel->setText(sizeText(file->size));
    userLabel->setText(file->createUserName);
    dateLabel->setText(file->time ? platform::DateFormatter::formatted(*file->time, "MM-dd") : std::string("00-00"));
    // A reused cell may still carry the download marks of the record it showed before.
    doneView->setHidden(true);
    progressView->setHidden(true);
    stateButton->setHidden(true);
}

void QV_ZPShareFile_QVTableViewCell::setShareFile(const std::shared_ptr<QV_ZPShareFileObject>& file) {
    shareFile = file;
    // A null record passes as an empty address, for which follow() only stops the old listener.
    follow(file ? file->url : std::string());
}

void QV_ZPShareFile_QVTableViewCell::follow(const std::string& url) {
    auto& downloads = ZPDownloads::manager();
    // Without this a reused cell would gather one listener per record, and the destructor could
    // stop only the last. 0 stands for no listener.
    if (listener_) downloads.stopObserving(listener_);
    listener_ = 0;
    if (url.empty()) return;
    // The handlers end with the cell (its destructor stops them), so they
    // hold it plainly.
    listener_ = downloads.observe(
        url,
        [this, url](const platform::DownloadReceipt& r) {
            // shareFile is public and can be replaced without going through follow(), so a report
            // counts only while the record still has the address this listener was made for.
            if (!shareFile || shareFile->url != url) return;
            const bool running =
                r.state == platform::DownloadReceipt::Waiting || r.state == platform::DownloadReceipt::Downloading;
            doneView->setHidden(true);
            progressView->setHidden(!running);
            stateButton->setHidden(false);
            stateButton->setSelected(!running);
            progressView->setProgress(r.progress(), true);
        },
        [this, url](const platform::DownloadReceipt& r, const std::string& error) {
            if (!shareFile || shareFile->url != url) return;
            if (!error.empty()) {
                // The error picture goes into the normal slot, so the button has to be unselected
                // for it to show.
                stateButton->setBackgroundImage(QV_SkinManage::imageNamed("errorDownload"));
                stateButton->setSelected(false);
                return;
            }
            (void)r;
            // An empty error means the file has arrived: the done mark replaces the bar and the
            // button.
            doneView->setHidden(false);
            progressView->setHidden(true);
            stateButton->setHidden(true);
        });
}

void QV_ZPShareFile_QVTableViewCell::startDownload() {
    if (!shareFile || shareFile->url.empty()) return;
    ZPDownloads::manager().download(shareFile->url, shareFile->fileName);
}

void QV_ZPShareFile_QVTableViewCell::stateButtonAction() {
    if (!shareFile) return;
    auto& downloads = ZPDownloads::manager();
    // Asks the manager for the state at the moment of the press instead of inferring it from the
    // button's look, which only mirrors earlier reports.
    switch (downloads.receipt(shareFile->url).state) {
    case platform::DownloadReceipt::Waiting:
    case platform::DownloadReceipt::Downloading:
        downloads.cancel(shareFile->url);
        stateButton->setSelected(true);
        break;
    case platform::DownloadReceipt::Failed:
        stateButton->setBackgroundImage(QV_SkinManage::imageNamed("errorDownload"));
        // The failed receipt is dropped first, then the same address is requested anew.
        downloads.remove(shareFile->url);
        startDownload();
        break;
    case platform::DownloadReceipt::None:
        startDownload();
        stateButton->setSelected(false);
        stateButton->setBackgroundImage(QV_SkinManage::imageNamed("pauseDownload"));
        break;
    // A press in either of these states changes nothing.
    case platform::DownloadReceipt::Suspended:
    case platform::DownloadReceipt::Completed: break;
    }
}
