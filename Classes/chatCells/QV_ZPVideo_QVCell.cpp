/*
 * Shows a video message as a still picture with a play button, and follows its upload, its reading
 * and its countdown. creatUI must run before setCellData, which hands over to setUIFrame to lay
 * out the views, reset the button and the progress text and request the first frame from the
 * worker pool. Later reports reach the cell through drawIsSend, drawIsRead, updateFileLoadProgress
 * and sendMessageToUser; the last two swap the button and the progress text, so that one shows
 * while the other is hidden. A tap runs showTheVideo, which handles the reading before the host
 * plays, and a finished countdown ends in deleteMsg.
 */
#include "QV_ZPVideo_QVCell.h"
#include "ZPChatCellOpening.h"

#include "Clock.h"
#include "FileInfo.h"
#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "WorkerPool.h"
#include "ZPChatMediaProgress.h"

#include <cmath>

using platform::Rect;

QV_ZPVideo_QVCell::QV_ZPVideo_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPVideo_QVCell::~QV_ZPVideo_QVCell() = default;

void QV_ZPVideo_QVCell::creatUI() {
    chatImage = std::make_shared<QV_ZPImageView>();
    bubbleBg->addSubview(chatImage);

    // The cell owns the button and the button owns this closure, so a shared pointer here would
    // keep the cell alive for good.
    std::weak_ptr<QV_ZPVideo_QVCell> weak = std::static_pointer_cast<QV_ZPVideo_QVCell>(shared_from_this());
    pauseBtn = std::make_shared<platform::Button>();
    pauseBtn->setFrame(Rect(0, 0, kPlaySide, kPlaySide));
    pauseBtn->setBackgroundImage(QV_SkinManage::imageNamed(kPlayImage), platform::ControlState::Normal);
    pauseBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto cell = weak.lock()) cell->showTheVideo();
    });
    // Added after the still so that it lies above it and gets the taps.
    bubbleBg->addSubview(pauseBtn);

    videoProgress = zpchatmedia::makeProgressRing();
    bubbleBg->addSubview(videoProgress);
}

void QV_ZPVideo_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    setUIFrame();
    // Set in both cases, since a reused cell may still be nearly transparent from a read-once
    // video.
    if (msg) chatImage->setAlpha(isBurnMessage(*msg) ? kBurnAlpha : 1);
}

// Scales the video to a height of T, a third of the screen, and adds 10 to the width. On a screen
// 375 wide (T = 125) a 320 x 240 video gives u = 320 * 125 / 240, about 166.7, and a bubble about
// 176.7 wide and 131 high.
Rect QV_ZPVideo_QVCell::bubbleFrameForVideo(double width, double height, bool mine, bool group, double avatarRight) {
    const double W = platform::Screen::width();
    const double T = W / 3;
    double w = W / 375 * std::trunc(width);
    double h = std::trunc(height);
    // Written as negated comparisons so that NaN is caught along with zero and negative sizes. The
    // fallback is a square of side T, which also keeps h from being a zero divisor.
    if (!(w > 0) || !(h >= 1)) w = h = T;
    double u = static_cast<float>(w * T / h);
    // Caps wide videos: 1920 x 480 at screen width 375 gives u = 500, over the limit of 295, so u
    // becomes 375 - 125 - 10 = 240.
    if (u + 10 > W - 80) u = W - T - 10;
    // For my own video u cancels out of x plus width, so the right edge stays in place whatever
    // the video's shape.
    const double x = mine ? W - kAvatarSide - 40 - u + kBubbleGap + 10 : avatarRight + 10 - kBubbleGap;
    const double y = !mine && group ? kGroupBubbleTop : kMargin;
    return Rect(x, y, u + 10, T + 10 - 4);
}

std::string QV_ZPVideo_QVCell::videoReference() const {
    if (!msg) return {};
    return FileInfo::messageMediaSource(msg->fileName(), msg->content, msg->getIsMySend());
}

void QV_ZPVideo_QVCell::placeOnStill(platform::View& view) {
    // Button, progress text and still share bubbleBg as parent, so the still's frame is in the
    // right coordinates. Call it after chatImage has its new frame.
    view.setCenter(platform::Point{chatImage->frame().midX(), chatImage->frame().midY()});
}

void QV_ZPVideo_QVCell::setUIFrame() {
    if (!msg) return;
    // location_x and location_y carry the video's width and height here. Missing ones become 0 and
    // lead to the square fallback.
    Rect frame = bubbleFrameForVideo(msg->location_x.value_or(0), msg->location_y.value_or(0), msg->getIsMySend(),
                                     msg->getIsGroup(), headImage->frame().maxX());
    if (msg->isShowTime) frame.origin.y += kTimeLineBand;
    bubbleBg->setFrame(frame);
    chatImage->setFrame(bubbleBg->bounds());
    placeOnStill(*pauseBtn);
    placeOnStill(*videoProgress);
    // A new message: its own upload state comes with its own reports.
    pauseBtn->setHidden(false);
    videoProgress->setHidden(true);
    videoProgress->setText("0%");
    // Replaces the previous message's frame at once, as the new one arrives later or, if it cannot
    // be read, not at all.
    chatImage->setImage(QV_SkinManage::imageNamed(kPlaceholderImage));
    setMaskLayer(*chatImage);

    // The first frame, read (and cached) on the worker pool.
    frameTicket_ = std::make_shared<int>(0);
    const std::string reference = videoReference();
    if (!reference.empty()) {
        // The cell holds the one strong reference, so the ticket expires when the next fill
        // replaces it or the cell goes away.
        std::weak_ptr<int> ticket = frameTicket_;
        std::weak_ptr<QV_ZPImageView> still = chatImage;
        platform::WorkerPool::shared().submit<platform::ImageRef>(
            FileInfo::firstImageTask(reference), [ticket, still](platform::ImageRef frame) {
                auto view = still.lock();
                if (!frame || !view || ticket.expired()) return;
                view->setImage(FileInfo::centreSquare(frame));
            });
    }

    // A read-once video that is already sent, or read if received, starts its countdown on filling
    // too, so a refilled cell carries on with it. A received one still unread gets neither the
    // countdown nor drawIsRead here.
    if (isDelAfterReadingOffered()) {
        const bool mine = msg->getIsMySend();
        if (isBurnMessage(*msg)) {
            if ((mine && msg->isSend.value_or(0) == 1) || (!mine && msg->isRead.value_or(0) == 1)) restartCountdown();
        } else if (!mine) {
            drawIsRead();
        }
    } else if (!msg->getIsMySend()) {
        drawIsRead();
    }
}

double QV_ZPVideo_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // Must keep step with bubbleFrameForVideo, which uses the same third of the screen. At
        // width 375 a row is 145 high, or 165 for a received group message, before the extras.
        double height = platform::Screen::width() / 3;
        height += m.getIsGroup() && !m.getIsMySend() ? 40 : 20;
        if (m.isShowTime) height += kTimeLineBand;
        if (isDelAfterReadingOffered() && isBurnMessage(m)) height += kBurnExtra;
        return height;
    });
}

void QV_ZPVideo_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (!msg) return;
    // The base brings the play button back for a sent type 6; a type 7
    // gets it here once its upload is over.
    if (msg->typeValue() == Msg::kTypeAudio && msg->getIsMySend() && msg->isSend.value_or(0) == 1) sendMessageToUser();
    if (!isDelAfterReadingOffered() || !isBurnMessage(*msg) || msg->isSend.value_or(0) != 1) return;
    if (msg->getIsMySend()) {
        // Each call for a sent read-once video stamps the time anew, then restarts the countdown.
        msg->setTimeSend(platform::wallNow());
        restartCountdown();
    } else if (msg->isRead.value_or(0) == 1) {
        // A received one counts from its opening, never before it is read.
        restartCountdown();
    }
}

void QV_ZPVideo_QVCell::drawIsRead() {
    QV_ZPBaseChat_QVCell::drawIsRead();
    ZPChatCellOpening::drawUnreadDot(*this);
}

void QV_ZPVideo_QVCell::showTheVideo() {
    auto host = videoDelegate.lock();
    // Without a host nothing can play, so the video is not marked as read either.
    if (!host) return;
    didVideoOpen();
    host->QV_showVideoPlayerWithTag(indexTag);
}

void QV_ZPVideo_QVCell::didVideoOpen() {
    if (!msg) return;
    msg->QV_sendAlreadyRead_QVMsg();
    // For group messages the read mark is set on the message and stored here as well; without a
    // message id neither happens.
    if (msg->getIsGroup() && msg->messageId) {
        msg->isRead = 1;
        msg->updateIsRead(std::nullopt, *msg->messageId);
    }
    if (!msg->getIsMySend()) {
        // Stamped before drawIsRead, so that the redraw already sees the time of reading.
        if (isBurnMessage(*msg)) msg->readTime = platform::wallNow();
        drawIsRead();
    }
}

void QV_ZPVideo_QVCell::restartCountdown() {
    std::weak_ptr<QV_ZPVideo_QVCell> weak = std::static_pointer_cast<QV_ZPVideo_QVCell>(shared_from_this());
    startTimeer([weak](const MsgRef& message) {
        if (auto cell = weak.lock()) cell->deleteMsg(message);
    });
}

void QV_ZPVideo_QVCell::deleteMsg(const MsgRef& message) {
    // Works on the message the countdown was started for, not on msg, which a refill may have
    // changed.
    if (!message || !isBurnMessage(*message)) return;
    fadeOutBurnedMessage(message, {bubbleBg, chatImage, readImage, burnImage});
}

void QV_ZPVideo_QVCell::updateFileLoadProgress() {
    // Progress for another message is ignored, so a reused cell does not show a stranger's upload.
    if (!msg || !msg->messageId || fileDict != *msg->messageId) return;
    videoProgress->setHidden(false);
    pauseBtn->setHidden(true);
    videoProgress->setText(zpchatmedia::progressText(loadProgress));
}

void QV_ZPVideo_QVCell::sendMessageToUser() {
    videoProgress->setText("100%");
    pauseBtn->setHidden(false);
    videoProgress->setHidden(true);
}
