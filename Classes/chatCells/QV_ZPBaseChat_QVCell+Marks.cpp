// The marks that follow a message's delivery (spinner, failure mark, sent
// and read marks, read count, unread dot, download state, upload
// progress) and the taps on the avatar, the failure mark and the count.

#include "QV_ZPBaseChat_QVCell.h"

#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "ZPChatCellNotifications.h"
#include "ZPLabel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using platform::Rect;

// A missing reader list counts as 0 readers. The text is set before placeReadCount because the
// pill's width is measured from it.
void QV_ZPBaseChat_QVCell::showReadCount() {
    // Only a group shows the read count: a one-to-one row asks nothing.
    if (msg && msg->getIsGroup()) {
        const auto readers = msg->fetchReadList();
        readNum->setText(peopleCountText(static_cast<long long>(readers ? readers->size() : 0)));
    } else {
        readNum->setText({});
    }
    placeReadCount();
}

// Sizes the pill to its text: the width rounded up plus 6, but at least 30. A text 33.2 wide gives
// 34 + 6 = 40, and on my message that pill starts at x 10 of the 50-wide readView, against the
// edge nearest the bubble. On a received message it starts at 0.
void QV_ZPBaseChat_QVCell::placeReadCount() {
    Rect n = readNum->frame();
    n.size.width = std::max(30.0, std::ceil(readNum->sizeThatFits({0, 0}).width) + 6);
    n.origin.x = msg && msg->getIsMySend() ? readView->frame().width() - n.width() : 0;
    readNum->setFrame(n);
}

// An isSend of 0, or none at all, means the message is still going out and keeps the spinner
// turning. Another value stops it, and -2 brings up the failure mark.
void QV_ZPBaseChat_QVCell::drawIsSend() {
    if (!msg) return;
    const int s = msg->isSend.value_or(0);
    wait->setHidden(s != 0);
    if (s != 0) {
        wait->stopAnimating();
        if (msg->getIsGroup()) {
            showReadCount();
        } else if (msg->getIsMySend()) {
            drawSendOrReadImage();
        }
        // Sent, and perhaps read already: the upload mark goes either way.
        const int type = msg->typeValue();
        if ((type == Msg::kTypeFile || type == Msg::kTypeImage || type == Msg::kTypeVideo) && s == 1)
            sendMessageToUser();
        sendFailed->setHidden(s != -2);
    } else {
        wait->startAnimating();
        wait->setHidden(false);
        sendFailed->setHidden(true);
    }
    // Has to come last: drawSendOrReadImage leaves the failure mark visible for a failed course
    // message.
    if (isCourse) sendFailed->setHidden(true);
}

// Places the marks from the bubble's current frame, so the bubble must have its final frame first.
// A state other than 1 or -2 leaves the marks as they were, except in a course cell.
void QV_ZPBaseChat_QVCell::drawSendOrReadImage() {
    if (!msg) return;
    const int s = msg->isSend.value_or(0);
    if (s == -2) {
        if (readImage) readImage->setHidden(true);
        sendFailed->setHidden(false);
    } else if (s == 1) {
        sendFailed->setHidden(true);
        const int type = msg->typeValue();
        // A record standing on the other person's side (the callee's
        // refusal of my call) shows no delivery mark of mine: it would lie
        // over their avatar.
        const bool otherSide = standsOnMySide() != msg->getIsMySend();
        if (type == Msg::kTypeTip || msg->getIsGroup() || !msg->isVisible() || msg->isPinbaMsg() || otherSide) {
            if (readImage) readImage->setHidden(true);
        } else {
            auto mark = ensureReadImage();
            auto burn = ensureBurnImage();
            const Rect bubble = bubbleBg->frame();
            // For a bubble at (200, 10) the delivery mark lands at (175, 12) and the burn mark
            // below it at (177, 30).
            Rect markFrame(bubble.x() - 20 - 5, bubble.y() + 2, 20, 10);
            Rect burnFrame(bubble.x() - 20 - 5 + 2, bubble.y() + 20, 15, 15);
            // These two types are placed from the screen's width, not from the bubble's frame. The
            // loose numbers in the burn mark's x add up to -3.
            if (type == Msg::kTypeGif || type == Msg::kTypeShake) {
                const double W = platform::Screen::width();
                const double band = msg->isShowTime ? kTimeLineBand : 0;
                markFrame.origin = {W - kMargin - kAvatarSide - kBubbleGap - W / 3 - markFrame.width(), 20 + band};
                burnFrame.origin = {W - kAvatarSide - W / 3 - 20 + 40 - 20 - 5 + 2, 38 + band};
            }
            mark->setFrame(markFrame);
            burn->setFrame(burnFrame);
            mark->setImage(QV_SkinManage::imageNamed(msg->isRead.value_or(0) != 0 ? "read" : "send"));
            mark->setHidden(false);
            // Both conditions count: an image with duration index 3 (30 seconds) shows the burn
            // mark, while a file with the same index does not.
            const bool burnKind = type == Msg::kTypeText || type == Msg::kTypeImage || type == Msg::kTypeVoice ||
                                  type == Msg::kTypeVideo;
            burn->setHidden(!(burnKind && isBurnMessage(*msg)));
        }
    }
    if (isCourse && s != -2) {
        sendFailed->setHidden(true);
        if (readImage) readImage->setHidden(true);
        if (burnImage) burnImage->setHidden(true);
    }
}

// On my own messages readImage is the delivery mark, so the early return keeps the dot's image and
// frame from overwriting it. For an unread message the dot gets its image, place and tag here but
// stays hidden.
void QV_ZPBaseChat_QVCell::drawIsRead() {
    if (!msg || msg->getIsMySend()) return;
    if (msg->isRead.value_or(0) == 0) {
        auto dot = ensureReadImage();
        dot->setImage(QV_SkinManage::imageNamed("new_tips"));
        const Rect bubble = bubbleBg->frame();
        dot->setFrame(Rect(bubble.maxX() + 5, bubble.y() + 13, 10, 10));
        dot->setTag(kUnreadDotTag);
        dot->setHidden(true);
    } else if (readImage) {
        readImage->setHidden(true);
    } else if (auto tagged = contentView()->viewWithTag(kUnreadDotTag)) {
        tagged->setHidden(true);
    }
}

// Uses the same spinner and failure mark as drawIsSend, driven by isReceive instead: 0 or absent
// is still loading, -2 has failed.
void QV_ZPBaseChat_QVCell::drawIsReceive() {
    if (!msg) return;
    const int r = msg->isReceive.value_or(0);
    wait->setHidden(r != 0);
    if (r == 0) wait->startAnimating();
    else wait->stopAnimating();
    sendFailed->setHidden(r != -2);
    if (r == -2 && readImage) readImage->setHidden(true);
    if (isCourse) {
        sendFailed->setHidden(true);
        if (readImage) readImage->setHidden(true);
    }
}

// The notification reaches each built cell, so the message is matched by object identity: another
// object with the same id does not redraw this cell.
void QV_ZPBaseChat_QVCell::notifyDrawIsReceive(const MsgRef& received) {
    if (received && msg && received.get() == msg.get()) drawIsReceive();
}

// A report that is an object replaces both fields, so one without a file name or a numeric
// fraction resets them to "" and 0. Anything else leaves them untouched.
void QV_ZPBaseChat_QVCell::updateLoadFileProgress(const nlohmann::json& info) {
    if (!info.is_object()) return;
    const auto file = info.find("file");
    fileDict = file != info.end() && file->is_string() ? file->get<std::string>() : std::string();
    loadProgress = 0;
    if (const auto progress = info.find("uploadProgress"); progress != info.end() && progress->is_object()) {
        const auto fraction = progress->find("fractionCompleted");
        if (fraction != progress->end() && fraction->is_number()) loadProgress = fraction->get<double>();
    }
    // A report heard after the sending (the uploader's last one can come
    // late) brings no upload mark back.
    if (msg && msg->getIsMySend() && msg->isSend.value_or(0) == 1) return;
    updateFileLoadProgress();
}

// ---- taps -----------------------------------------------------------------------------------

void QV_ZPBaseChat_QVCell::tapAction() {
    // Taps are ignored for kAvatarTapPause, so a quick double tap posts once. The avatar is held
    // weakly because the cell may go before the pause ends.
    headImage->setUserInteractionEnabled(false);
    std::weak_ptr<platform::ImageView> avatar = headImage;
    platform::RunLoop::main().postAfter(kAvatarTapPause, [avatar] {
        if (auto view = avatar.lock()) view->setUserInteractionEnabled(true);
    });
    if (msg) platform::post(zpchatcells::kHeadImageNotification, msg);
}

void QV_ZPBaseChat_QVCell::showResendMenu() {
    TGBaseViewController::endEditingInKeyWindow();
    if (auto host = chatCellDelegate.lock()) host->chatCellResendIndexNum(*this, indexNum);
}

// Observers receive the row number, not the message, so indexNum must match the row when the count
// is tapped.
void QV_ZPBaseChat_QVCell::showReadPersons() {
    platform::post(zpchatcells::kShowReadPersonsNotification, indexNum);
}
