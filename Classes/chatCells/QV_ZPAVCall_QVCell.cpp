/*
 * Shows a call record as a chat bubble holding an icon and a line of text. setCellData fills the
 * views for the side given by standsOnMySide, then creatBubbleBg measures the text and sizes the
 * bubble, so the label must have its text by then. The row height is worked out separately,
 * without measuring the text.
 */
#include "QV_ZPAVCall_QVCell.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "TextLayout.h"
#include "ZPChatCellNotifications.h"
#include "ZPHouseStyle.h"

#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

// The label and the measurement both take their size from here, so the frame matches the drawn
// text. A size that is zero, negative or not finite becomes 16.
double avCallCellChatFont() {
    const double size = QV_ZPConstant::sharedConstant().chatFont();
    return std::isfinite(size) && size > 0 ? size : 16;
}

} // namespace

platform::Color QV_ZPAVCall_QVCell::ownTextColor() { return ZPHouseStyle::kOwnText; }
platform::Color QV_ZPAVCall_QVCell::receivedTextColor() { return ZPHouseStyle::kBodyText; }

bool QV_ZPAVCall_QVCell::isVoiceCall(int type) {
    return type == Msg::kTypeAudioCallCancelled || type == Msg::kTypeAudioCallEnded ||
           type == Msg::kTypeAudioMeetingInvite;
}

std::string QV_ZPAVCall_QVCell::iconName(int type, bool mine) {
    if (isVoiceCall(type)) return mine ? "QV_phone_myself" : "QV_phone_other";
    if (type == Msg::kTypeVideoCallCancelled || type == Msg::kTypeVideoCallEnded ||
        type == Msg::kTypeVideoMeetingInvite)
        return mine ? "QV_video_myself" : "QV_video_other";
    return {};
}

QV_ZPAVCall_QVCell::QV_ZPAVCall_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPAVCall_QVCell::~QV_ZPAVCall_QVCell() = default;

void QV_ZPAVCall_QVCell::creatUI() {
    avLabel = std::make_shared<platform::Label>();
    avLabel->setFont(platform::Font::systemFont(avCallCellChatFont()));
    avLabel->setBackgroundColor(Color::clearColor());
    avLabel->setUserInteractionEnabled(false);
    avImageView = std::make_shared<platform::ImageView>();
    avImageView->setUserInteractionEnabled(false);
    bubbleBg->addSubview(avLabel);
    bubbleBg->addSubview(avImageView);
}

void QV_ZPAVCall_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const bool mine = standsOnMySide();
    // The font is set again on each fill, because the chat font size may have changed since
    // creatUI.
    avLabel->setFont(platform::Font::systemFont(avCallCellChatFont()));
    avLabel->setTextColor(mine ? ownTextColor() : receivedTextColor());
    avLabel->setText(msg->content.value_or(""));
    const std::string icon = iconName(msg->typeValue(), mine);
    // A type that is no call record has no icon name, and the null image clears the icon left by
    // the record shown before.
    avImageView->setImage(icon.empty() ? nullptr : QV_SkinManage::imageNamed(icon));
    creatBubbleBg();
}

bool QV_ZPAVCall_QVCell::standsOnMySide() const { return msg && msg->callPlacedByMe(); }

void QV_ZPAVCall_QVCell::creatBubbleBg() {
    const bool mine = standsOnMySide();
    // An empty record leaves only the icon: no line to measure.
    const platform::Size text =
        avLabel->text().empty()
            ? platform::Size{0, 0}
            : platform::TextLayout::measure(avLabel->text(), platform::Font::systemFont(avCallCellChatFont()), 0);
    const double tw = std::trunc(text.width);
    const double th = text.height;
    // For text 60.7 wide and 19 high, tw is 60 and the bubble is 110 by 39. On my side the icon
    // spans 7 to 27 and the label starts at 30; on the other side they are 13 to 33 and 38.
    const double bw = tw + 20 + 12 + 18;
    const double bh = th + 20;
    const double iconX = mine ? 7 : 13;
    const double gap = mine ? 3 : 5;
    bubbleBg->setFrame(Rect(bubbleOrigin(bw), platform::Size{bw, bh}));
    avImageView->setFrame(Rect(iconX, (bh - kIconSide) / 2, kIconSide, kIconSide));
    // The 5 extra points make up for the fraction cut from tw, so the text still fits its label.
    avLabel->setFrame(Rect(avImageView->frame().maxX() + gap, 10, tw + 5, th));
}

void QV_ZPAVCall_QVCell::didTouch(platform::Button&) {
    // The record travels with the notification, so the receiver knows which call was tapped.
    if (msg) platform::post(zpchatcells::kSystemAVCallNotification, msg);
}

double QV_ZPAVCall_QVCell::getChatCellHeight(Msg& m) {
    // Just the time line changes the height: 55 without it, 95 with it.
    return cachedChatCellHeight(m, [&m] { return m.isShowTime ? kMinHeightWithTimeLine : kMinHeight; });
}
