/*
 * Shows a nudge as a square of animation frames and plays it once by itself, then again on each
 * tap. setCellData loads the frames for the sender's side, places the square and consults the mark
 * in fileName, which outlives the cell and so stops a reused or rebuilt cell from playing the same
 * nudge again.
 */
#include "QV_ZPShake_QVCell.h"

#include "QV_SkinManage.h"
#include "QV_ZPMessageObject.h"
#include "ZPChatCellNotifications.h"
#include "ZPJsonRead.h"

using platform::Rect;

std::vector<std::string> QV_ZPShake_QVCell::frameNames(bool mine) {
    std::vector<std::string> names;
    // Numbering starts at 1, so an own nudge runs from pj_right_1 to pj_right_6.
    for (int i = 1; i <= kFrameCount; ++i) names.push_back(std::string(mine ? "pj_right_" : "pj_left_") + std::to_string(i));
    return names;
}

QV_ZPShake_QVCell::QV_ZPShake_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPShake_QVCell::~QV_ZPShake_QVCell() = default;

void QV_ZPShake_QVCell::creatUI() {
    shakeImageView = std::make_shared<platform::ImageView>(Rect(0, 0, kSide, kSide));
    shakeImageView->setUserInteractionEnabled(false);
    bubbleBg->addSubview(shakeImageView);
}

void QV_ZPShake_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const bool mine = msg->getIsMySend();
    std::vector<platform::ImageRef> frames;
    for (const auto& name : frameNames(mine)) frames.push_back(QV_SkinManage::imageNamed(name));
    // A reused cell may still be playing its last nudge, so that run ends before the frames are
    // replaced.
    shakeImageView->stopAnimating();
    shakeImageView->setAnimationImages(frames);
    shakeImageView->setAnimationDuration(kAnimationSeconds);
    shakeImageView->setAnimationRepeatCount(kAnimationRepeats);
    // The last frame is what shows at rest; back() relies on kFrameCount being at least 1.
    shakeImageView->setImage(frames.back());

    const double W = screenWidth();
    const double y = msg->isShowTime ? kTimeLineBand : 0;
    const double x = mine ? W - kMargin - kAvatarSide - kOwnInset : headImage->frame().maxX() + kMargin;
    bubbleBg->setFrame(Rect(x, y, kSide, kSide));
    shakeImageView->setFrame(Rect(0, 0, kSide, kSide));

    // The first showing plays the nudge and marks it played for good.
    const auto& played = msg->fileName();
    // A missing mark and one that reads as 0 both mean not yet played.
    if (!played || ZPIntegerOfText(*played) == 0) {
        msg->setFileName(std::string(kPlayedMark));
        shakeImageView->startAnimating();
        msg->updateFileName();
    }
}

void QV_ZPShake_QVCell::restartAnimation() {
    // Stopping first lets a tap during a run begin a new one.
    shakeImageView->stopAnimating();
    shakeImageView->startAnimating();
}

void QV_ZPShake_QVCell::didTouch(platform::Button&) {
    restartAnimation();
    if (msg) platform::post(zpchatcells::kSystemShakeNotification, msg);
}

double QV_ZPShake_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // The 105-point square leaves 20 points of a 125-point row free, and 40 of a received
        // group row.
        const double base = m.getIsGroup() && !m.getIsMySend() ? kReceivedGroupHeight : kHeight;
        return m.isShowTime ? base + kTimeLineBand : base;
    });
}
