/*
 * Shows a voice message as a bubble whose width grows with its length, and runs the countdown of
 * read-once voices. setCellData sizes the bubble and hands the file, length and side to
 * audioPlayer, whose events come back through the didAudio methods. The end of a received
 * read-once voice leads through timeGo and restartCountdown to deleteMsg, while my own starts
 * counting once it is sent. burnStartedMessageId remembers which message this cell has started, so
 * playing it again does not restart its time.
 */
#include "QV_ZPAudio_QVCell.h"
#include "ZPChatCellOpening.h"

#include "Clock.h"
#include "FileInfo.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// The message's length in whole seconds (0 for none or nonsense).
int64_t audioCellSeconds(const QV_ZPMessageObject& m) {
    const double len = m.timeLen.value_or(0);
    if (!std::isfinite(len) || len <= 0) return 0;
    // Fractions are dropped, so 7.9 seconds count as 7. The cap keeps a huge length within the
    // range of the cast.
    return static_cast<int64_t>(std::min(len, 1e9));
}

} // namespace

platform::Color QV_ZPAudio_QVCell::ownTextColor() { return ZPHouseStyle::kOwnText; }
platform::Color QV_ZPAudio_QVCell::receivedTextColor() {
    return ZPHouseStyle::kBodyText;
}

QV_ZPAudio_QVCell::QV_ZPAudio_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPAudio_QVCell::~QV_ZPAudio_QVCell() = default;

void QV_ZPAudio_QVCell::creatUI() {
    // A second call replaces the player, so the old one is stopped first. The new one starts with
    // an empty frame and gets its real one in setCellData.
    if (audioPlayer) audioPlayer->qv_stop();
    audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(bubbleBg, Rect(), true);
    audioPlayer->setQv_isOpenProximityMonitoring(true);
    audioPlayer->delegate = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(shared_from_this());
}

int QV_ZPAudio_QVCell::lengthStep(double screenWidth) {
    // The width left after the avatar, the margins and the smallest bubble is split into 30 parts,
    // one for each second. With 250 points left, 250 / 30 is cut to 8, so a 10-second voice adds
    // 80 points.
    const double step = std::trunc((screenWidth - kAvatarSide - 20 - kMinBubbleWidth) / 30);
    // A screen too narrow to leave any width gives 0, and the bubbles then stay at their smallest
    // width.
    return std::isfinite(step) && step > 0 ? static_cast<int>(step) : 0;
}

double QV_ZPAudio_QVCell::bubbleWidth(int64_t seconds, double screenWidth) {
    // Negative seconds count as 0. Multiplying as double keeps a very large length from
    // overflowing before kMaxLengthWidth caps it.
    const double grown = static_cast<double>(std::max<int64_t>(0, seconds)) * lengthStep(screenWidth);
    return kMinBubbleWidth + std::min(kMaxLengthWidth, grown);
}

std::string QV_ZPAudio_QVCell::voiceFile() const {
    if (!msg) return {};
    if (msg->getIsMySend()) return FileInfo::messageMediaSource(msg->fileName(), msg->content, true);
    // A received voice comes from an address; the sender does not get to
    // name a file of this device.
    const std::string content = msg->content.value_or("");
    // Empty content skips the warning and is returned as it is, so the player gets an empty file
    // name.
    if (!content.empty() && !QV_AudioPlayerTool::isRemoteAddress(content)) {
        ZPLOG_WARN("voice cell: a received voice names no address; it does not play");
        return {};
    }
    return content;
}

void QV_ZPAudio_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    // What started this cell's countdown belongs to the message it showed.
    if (burnStartedMessageId != msg->messageId.value_or("")) burnStartedMessageId.clear();
    const bool mine = msg->getIsMySend();
    const int64_t seconds = audioCellSeconds(*msg);
    const double width = bubbleWidth(seconds, screenWidth());
    bubbleBg->setFrame(Rect(bubbleOrigin(width), platform::Size{width, kBubbleHeight}));

    audioPlayer->setQv_audioFile(voiceFile());
    audioPlayer->setQv_timeLen(seconds);
    audioPlayer->setQv_isLeft(!mine);
    // The bounds come from the frame set above, so the bubble must be sized before the player is.
    audioPlayer->setQv_frame(bubbleBg->bounds());
    audioPlayer->qv_timeLenView->setTextColor(mine ? ownTextColor() : receivedTextColor());

    // A read-once voice counts down once it is sent (mine) or has played to
    // its end (received: its read time is set then).
    if (isDelAfterReadingOffered() && isBurnMessage(*msg)) {
        // A received voice needs both marks: didAudioPlayBegin sets isRead as soon as playback
        // starts, but the read time comes at its end. A voice stopped halfway has isRead 1 and no
        // read time, so filling the cell again does not start its countdown.
        const bool started = mine ? msg->isSend.value_or(0) == 1
                                  : msg->isRead.value_or(0) == 1 && msg->readTime.value_or(0) > 0;
        if (started) restartCountdown();
        else stopReadDelTimer();
    } else {
        // A reused cell may still hold the timer of the message it showed before.
        stopReadDelTimer();
    }
    if (!mine) drawIsRead();
}

double QV_ZPAudio_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // The extras add up: a received group voice that is read-once and shows its time takes
        // kReceivedGroupHeight, kTimeLineBand and kBurnExtra together.
        double height = m.getIsGroup() && !m.getIsMySend() ? kReceivedGroupHeight : kHeight;
        if (m.isShowTime) height += kTimeLineBand;
        if (isDelAfterReadingOffered() && isBurnMessage(m)) height += kBurnExtra;
        return height;
    });
}

void QV_ZPAudio_QVCell::restartCountdown() {
    // The weak reference keeps the timer's callback from holding the cell alive. The callback
    // passes on the message it was given, as the cell may show another by then.
    std::weak_ptr<QV_ZPAudio_QVCell> weak = std::static_pointer_cast<QV_ZPAudio_QVCell>(shared_from_this());
    startTimeer([weak](const MsgRef& message) {
        if (auto cell = weak.lock()) cell->deleteMsg(message);
    });
}

void QV_ZPAudio_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (!msg || !msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isSend.value_or(0) != 1) return;
    // This is more than a redraw: a call that gets past both checks moves the send time to now and
    // restarts the countdown.
    msg->setTimeSend(platform::wallNow());
    restartCountdown();
}

void QV_ZPAudio_QVCell::drawIsRead() {
    QV_ZPBaseChat_QVCell::drawIsRead();
    ZPChatCellOpening::drawUnreadDot(*this);
}

// ---- the player's events -------------------------------------------------------------------------

void QV_ZPAudio_QVCell::didAudioOpen() {
    if (!msg) return;
    msg->QV_sendAlreadyRead_QVMsg();
    // A received group voice is marked read here, when it opens, and the mark is passed on by
    // message id. didAudioPlayBegin sets isRead for other received voices.
    if (msg->getIsGroup() && !msg->getIsMySend() && msg->messageId) {
        msg->isRead = 1;
        msg->updateIsRead(std::nullopt, *msg->messageId);
    }
}

void QV_ZPAudio_QVCell::didAudioPlayBegin() {
    if (!msg || msg->getIsMySend()) return;
    msg->isRead = 1;
    drawIsRead();
}

void QV_ZPAudio_QVCell::didAudioPlayEnd() {
    auto self = std::static_pointer_cast<QV_ZPAudio_QVCell>(shared_from_this());
    // Posted before the checks below, so it also goes out for my own voices and for ordinary ones.
    platform::post(zpchatcells::kVoiceStartNotification, self);
    if (!msg || msg->getIsMySend() || !isBurnMessage(*msg)) return;
    timeGo(msg->messageId.value_or(""));
}

void QV_ZPAudio_QVCell::timeGo(const std::string& messageId) {
    // The id check makes a replay harmless: when the same voice ends a second time, its read time
    // stays as it was.
    if (!msg || messageId.empty() || messageId == burnStartedMessageId) return;
    if (!isDelAfterReadingOffered()) return;
    // Counting down already (this cell was filled after the first end).
    if (readDelTimer) {
        burnStartedMessageId = messageId;
        return;
    }
    burnStartedMessageId = messageId;
    // The countdown runs from the end of the first playback.
    msg->readTime = platform::wallNow();
    restartCountdown();
}

void QV_ZPAudio_QVCell::deleteMsg(const MsgRef& message) {
    // The work here is on the message handed in, not on msg. One that is missing or not read-once
    // is left alone.
    if (!message || !isBurnMessage(*message)) return;
    // Playback stops before the bubble fades, so no sound goes on from a message that is
    // disappearing.
    if (audioPlayer) audioPlayer->qv_stop();
    burnStartedMessageId.clear();
    fadeOutBurnedMessage(message, {bubbleBg, burnImage});
}
