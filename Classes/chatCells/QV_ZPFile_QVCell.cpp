/*
 * Shows a file message as a card: a tile with an icon, the file's name, a caption and a thin
 * upload bar. creatUI builds the views, and setCellData then places them and fills them for the
 * message in msg, so a cell can be reused. A tap sends the opened receipt, marks a received
 * message read and posts a notification carrying the message. Binding, a change of read or sent
 * state and a tap all lead to startBurnIfDue, which starts the countdown of a burn message once it
 * is due; deleteMsg runs when that ends. Upload progress is drawn only while fileDict equals the
 * shown message's id.
 */
#include "QV_ZPFile_QVCell.h"

#include "Clock.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatCellOpening.h"
#include "ZPHouseStyle.h"

#include <filesystem>

using platform::Color;
using platform::Rect;

namespace {

const Color kFileCellTile = Color::rgba(236 / 255.0, 240 / 255.0, 245 / 255.0);
const Color kFileCellName = ZPHouseStyle::kBodyText;
const Color kFileCellWord = Color::rgba(150 / 255.0, 150 / 255.0, 150 / 255.0);
const Color kFileCellBar = Color::rgba(26 / 255.0, 173 / 255.0, 25 / 255.0);

constexpr double kFileCellTileSide = 60;
constexpr double kFileCellIconSide = 40;
constexpr double kFileCellInset = 12;

} // namespace

QV_ZPFile_QVCell::QV_ZPFile_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPFile_QVCell::~QV_ZPFile_QVCell() = default;

void QV_ZPFile_QVCell::creatUI() {
    imageBackground = std::make_shared<platform::ImageView>();
    bubbleBg->addSubview(imageBackground);

    fileTile = std::make_shared<platform::View>(Rect(kFileCellInset, kFileCellInset, kFileCellTileSide, kFileCellTileSide));
    fileTile->setCornerRadius(5);
    fileTile->setClipsToBounds(true);
    fileTile->setBackgroundColor(kFileCellTile);
    imageBackground->addSubview(fileTile);

    // Centres the icon in the tile: (60 - 40) / 2 leaves 10 points on every side.
    const double iconOffset = (kFileCellTileSide - kFileCellIconSide) / 2;
    fileImage = std::make_shared<platform::ImageView>(Rect(iconOffset, iconOffset, kFileCellIconSide, kFileCellIconSide));
    fileImage->setImage(QV_SkinManage::imageNamed(kFileIcon));
    fileImage->setUserInteractionEnabled(false);
    fileTile->addSubview(fileImage);

    // The tile spans 12 to 72, so the text column starts at 84.
    const double textX = fileTile->frame().maxX() + kFileCellInset;
    fileNameLabel = std::make_shared<platform::Label>(Rect(textX, kFileCellInset, 130, 21));
    // The file's name on the one line its place holds, cut in the middle
    // (its kind stays in sight) where it is longer.
    fileNameLabel->setNumberOfLines(1);
    fileNameLabel->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    fileNameLabel->setCutsByDesign(true);
    fileNameLabel->setBackgroundColor(Color::clearColor());
    fileNameLabel->setFont(platform::Font::systemFont(15));
    fileNameLabel->setTextColor(kFileCellName);
    imageBackground->addSubview(fileNameLabel);

    // Sits 4 points under the name: 12 + 21 + 4 = 37, ending at 56, above the tile's lower edge at
    // 72.
    title = std::make_shared<platform::Label>(Rect(textX, fileNameLabel->frame().maxY() + 4, 130, 19));
    title->setText(localized(kFileWordKey));
    title->setFont(platform::Font::systemFont(13));
    title->setTextColor(kFileCellWord);
    imageBackground->addSubview(title);

    progressView = std::make_shared<platform::ProgressView>();
    progressView->setProgressTintColor(kFileCellBar);
    progressView->setHidden(true);
    imageBackground->addSubview(progressView);

    UIFactory::sharedUIFactory().setViewCardStyle(*bubbleBg);
}

void QV_ZPFile_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    // The bubble is framed first because imageBackground takes its size from the bubble's bounds.
    bubbleBg->setFrame(Rect(bubbleOrigin(kCardWidth), platform::Size{kCardWidth, kCardHeight}));
    imageBackground->setFrame(bubbleBg->bounds());
    progressView->setFrame(Rect(2, kCardHeight - 30, kCardWidth - 2, 0.5));
    // The bar belongs to the upload of the message it last reported on.
    if (!msg->messageId || fileDict != *msg->messageId || msg->isSend.value_or(1) != 0) progressView->setHidden(true);
    setMaskLayer(*imageBackground);

    // A reused cell shows nothing of the file it showed before.
    const std::string name = msg->fileName().value_or("");
    fileNameLabel->setText(name.empty() ? std::string()
                                        : platform::FileSystem::displayFileName(
                                              std::filesystem::path(name).filename().string()));

    // drawIsRead starts a received message's countdown itself, so only my own messages need the
    // direct call.
    if (!msg->getIsMySend()) drawIsRead();
    else startBurnIfDue();
}

// A third of the screen width plus bands above and below. On a 390-point screen, a received group
// message without a time line takes 130 + 40 + 20 = 190, and my own takes 130 + 20 + 20 = 170.
double QV_ZPFile_QVCell::cardRowHeight(const Msg& m) {
    const double W = platform::Screen::width();
    const double top = !m.getIsMySend() && m.getIsGroup() ? 40 : 20;
    return W / 3 + top + (m.isShowTime ? kTimeLineBand : 20);
}

double QV_ZPFile_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] { return cardRowHeight(m); });
}

void QV_ZPFile_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    ZPChatCellOpening::sendOpenedReceipt(*this);
    if (!msg->getIsMySend()) {
        // Opened: the dot goes at once (the store learns it with the
        // receipt's acknowledgement).
        msg->isRead = 1;
        // Must follow the change of isRead: the countdown this call may start requires isRead to
        // be 1.
        drawIsRead();
    }
    platform::post(zpchatcells::kSystemFileNotification, msg);
}

void QV_ZPFile_QVCell::drawIsRead() {
    ZPChatCellOpening::drawUnreadDot(*this);
    if (msg && !msg->getIsMySend()) startBurnIfDue();
}

void QV_ZPFile_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (msg && msg->getIsMySend()) startBurnIfDue();
}

// Does nothing unless the message burns and the feature is offered. My own message must also be
// sent (isSend 1) and a received one read (isRead 1); an unset state counts as not yet. A readTime
// already above zero is kept, so binding the cell again does not restart the countdown.
void QV_ZPFile_QVCell::startBurnIfDue() {
    if (!msg || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->getIsMySend()) {
        if (msg->isSend.value_or(0) != 1) return;
    } else {
        if (msg->isRead.value_or(0) != 1) return;
        // Opened in this cell: the countdown runs from the first opening.
        if (msg->readTime.value_or(0) <= 0) msg->readTime = platform::wallNow();
    }
    // The callback holds the cell weakly, so the timer's closure does not keep it alive and does
    // nothing once it is gone. shared_from_this needs a cell owned by a shared_ptr, which rules
    // out calling this from the constructor.
    std::weak_ptr<QV_ZPFile_QVCell> weak = std::static_pointer_cast<QV_ZPFile_QVCell>(shared_from_this());
    startTimeer([weak](const MsgRef& message) {
        if (auto cell = weak.lock()) cell->deleteMsg(message);
    });
}

// Works on the message handed over by the timer, not on msg. My own message gives an empty path,
// so no file of mine is removed. A failed removal is only logged, and the message still fades out.
void QV_ZPFile_QVCell::deleteMsg(const MsgRef& message) {
    if (!message || !isBurnMessage(*message)) return;
    // A received file's local copy is its download: the file its plain name
    // names among my downloads, never a path the message names.
    const std::string path =
        message->getIsMySend() ? std::string() : FileInfo::messageMediaFile(message->fileName(), false);
    if (!path.empty() && !platform::FileSystem::removeItem(path))
        ZPLOG_WARN("file cell: cannot remove a burned file's copy");
    fadeOutBurnedMessage(message, {bubbleBg, readImage, burnImage});
}

void QV_ZPFile_QVCell::updateFileLoadProgress() {
    if (!msg || !msg->messageId || fileDict != *msg->messageId) return;
    progressView->setHidden(false);
    // Progress of 1 or more is held at kUploadCeiling, while 0.4 shows as 0.4; the bar fills
    // completely only in sendMessageToUser.
    progressView->setProgress(loadProgress >= 1 ? kUploadCeiling : loadProgress, true);
}

// Sends nothing itself: it completes the bar and hides it.
void QV_ZPFile_QVCell::sendMessageToUser() {
    progressView->setProgress(1, true);
    progressView->setHidden(true);
}
