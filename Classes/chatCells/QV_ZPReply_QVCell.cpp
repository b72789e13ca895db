/*
 * Lays out a chat reply as two stacked labels, the quoted line above a thin rule and the reply's
 * text below, and runs the read-once life of the message. setCellData fills both labels,
 * creatBubbleBg then builds the bubble from the sizes they have taken, and sendReadDel comes last
 * to send the receipt and start the countdown that ends in deleteMsg. Row heights come from a
 * separate static path that measures a label of its own, so its numbers have to stay in step with
 * the bubble's. The first-show time in fileName links both paths: it decides the receipt and which
 * text is measured.
 */
#include "QV_ZPReply_QVCell.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Font.h"
#include "Pasteboard.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "TapGestureRecognizer.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatTextLayouts.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Color;
using platform::Rect;

namespace {

double replyCellChatFont() {
    const double size = QV_ZPConstant::sharedConstant().chatFont();
    // A size that is NaN, infinite, zero or negative falls back to 16, so showing and measuring
    // both get a usable font.
    return std::isfinite(size) && size > 0 ? size : 16;
}

// A received read-once reply not shown yet: its first-show time (fileName)
// is 0 or less.
bool replyCellNotShown(const QV_ZPMessageObject& m) {
    const auto& shown = m.fileName();
    // A missing time counts as not shown, as does text that reads as zero; the wall-clock stamp
    // written by sendReadDel ends this state.
    return !shown || ZPIntegerOfText(*shown) <= 0;
}

// The quoted message from the reply's objectId (a body as JSON text); null
// when it holds none.
std::shared_ptr<QV_ZPMessageObject> replyCellQuoted(const QV_ZPMessageObject& reply) {
    if (!reply.objectId || reply.objectId->empty()) return nullptr;
    // With exceptions turned off, malformed text yields a discarded value, which the object check
    // below turns into null along with arrays and bare values.
    const nlohmann::json body = nlohmann::json::parse(*reply.objectId, nullptr, false);
    if (!body.is_object()) return nullptr;
    auto quoted = std::make_shared<QV_ZPMessageObject>();
    if (!quoted->fromDictionary(body)) return nullptr;
    return quoted;
}

} // namespace

Color QV_ZPReply_QVCell::quoteTextColor() { return Color::rgba(140 / 255.0, 140 / 255.0, 140 / 255.0); }
Color QV_ZPReply_QVCell::ruleColor() { return Color::rgba(200 / 255.0, 200 / 255.0, 200 / 255.0); }
Color QV_ZPReply_QVCell::badgeColor() { return Color::rgba(2 / 255.0, 216 / 255.0, 201 / 255.0); }

QV_ZPReply_QVCell::QV_ZPReply_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPReply_QVCell::~QV_ZPReply_QVCell() = default;

// The cell's two labels and the temporary one in getChatCellHeight all come from here, so shown
// and measured text start from the same width, wrapping and font.
std::shared_ptr<QV_ZPEmoji> QV_ZPReply_QVCell::makeTextLabel() {
    auto label = QV_ZPEmoji::initWithFrame(Rect(0, 0, kLabelStartWidth, kLabelStartHeight));
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setBackgroundColor(Color::clearColor());
    label->setFont(platform::Font::systemFont(replyCellChatFont()));
    return label;
}

void QV_ZPReply_QVCell::creatUI() {
    replyConent = makeTextLabel();
    replyConent->setUserInteractionEnabled(true);
    // The quote's own links and numbers keep their taps: a touch that lands
    // on one is left to the label.
    quoteTap = std::make_shared<platform::TapGestureRecognizer>();
    // The label is held weakly because it carries the recognizer that keeps this closure; a strong
    // reference could keep both alive for good.
    std::weak_ptr<QV_ZPEmoji> quote = replyConent;
    quoteTap->shouldReceiveTouch = [quote](platform::GestureRecognizer&, const platform::Touch& touch) {
        auto label = quote.lock();
        if (!label) return false;
        const auto index = label->characterIndexAtPoint(touch.locationIn(*label));
        // A touch that hits no character cannot be on a link, so it goes to the quote.
        if (!index) return true;
        return std::none_of(label->matches.begin(), label->matches.end(), [&](const auto& match) {
            // The range is half open: for a link at location 5 with length 3 the label keeps
            // indexes 5 to 7, and index 8 already counts as a tap on the quote.
            return *index >= match.range.location && *index < match.range.end();
        });
    };
    // shared_from_this needs a shared_ptr that already owns the cell, so creatUI cannot be run
    // from a constructor.
    std::weak_ptr<QV_ZPReply_QVCell> weak = std::static_pointer_cast<QV_ZPReply_QVCell>(shared_from_this());
    quoteTap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->didReplyContent();
    });
    replyConent->addGestureRecognizer(quoteTap);
    bubbleBg->addSubview(replyConent);

    line = std::make_shared<platform::View>();
    line->setBackgroundColor(ruleColor());
    bubbleBg->addSubview(line);

    messageConent = makeTextLabel();
    bubbleBg->addSubview(messageConent);

    timeIndexLabel = std::make_shared<platform::Label>(Rect(0, 0, kBadgeSide, kBadgeSide));
    timeIndexLabel->setCornerRadius(kBadgeSide / 2);
    timeIndexLabel->setClipsToBounds(true);
    timeIndexLabel->setTextColor(Color::whiteColor());
    timeIndexLabel->setBackgroundColor(badgeColor());
    timeIndexLabel->setTextAlignment(platform::TextAlignment::Center);
    timeIndexLabel->setText("0");
    timeIndexLabel->setFont(platform::Font::systemFont(12));
    timeIndexLabel->setHidden(true);
    contentView()->addSubview(timeIndexLabel);
}

std::string QV_ZPReply_QVCell::quoteText(const Msg& reply) {
    const auto quoted = replyCellQuoted(reply);
    // A quote without a sender is passed over whole, its type name included, so the line does not
    // mix one message's name with the other's short form.
    if (quoted && quoted->fromUserName && !quoted->fromUserName->empty())
        return *quoted->fromUserName + ":" + quoted->getTypeName();
    return reply.fromUserName.value_or("") + ":" + reply.getTypeName();
}

void QV_ZPReply_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const platform::Font font = platform::Font::systemFont(replyCellChatFont());
    for (const auto& label : {replyConent, messageConent}) {
        label->setFont(font);
        // creatBubbleBg stretches the labels to the last message's width, so a reused cell is put
        // back to the starting size before new text goes in.
        label->setFrame(Rect(0, 0, kLabelStartWidth, kLabelStartHeight));
    }
    messageConent->setUserInteractionEnabled(true);
    messageConent->setTextColor(Color::blackColor());
    replyConent->setTextColor(quoteTextColor());
    // Laid out once per message and kept for every later showing.
    auto& layouts = ZPChatTextLayouts::shared();
    const std::string id = msg->messageId.value_or(std::string());
    // The extra key keeps the quote's layout apart from that of the reply's text, which is kept
    // under the same message id.
    replyConent->setLaidOutText(layouts.textFor(id, quoteText(*msg), replyConent->style(), "quote"));
    messageConent->setLaidOutText(layouts.textFor(id, msg->content.value_or(""), messageConent->style()));
    timeIndexLabel->setHidden(true);
    // This reads the label sizes and so must follow both setLaidOutText calls; sendReadDel comes
    // after the badge is hidden above because it may show it again.
    creatBubbleBg();
    sendReadDel();
}

void QV_ZPReply_QVCell::creatBubbleBg() {
    // The wider label sets the width for both, cut to whole points; the 5 points added to the
    // label frames below more than cover the lost fraction.
    const double m = std::trunc(std::max(replyConent->frame().width(), messageConent->frame().width()));
    const double quoteHeight = replyConent->frame().height();
    const double textHeight = messageConent->frame().height();
    const double W = screenWidth();
    const double band = msg && msg->isShowTime ? kTimeLineBand : 0;
    const bool mine = msg && msg->getIsMySend();
    platform::Point origin;
    double edge = 0;
    if (mine) {
        // The bubble is m + 20 wide, so its right edge stays at W - 46 whatever the text: with m =
        // 200 on a 375-point screen it runs from 109 to 329.
        origin = {W - 66 - m, kMargin + band};
        edge = 7;
    } else {
        origin = {headImage->frame().maxX() + 10 - 12, (msg && msg->getIsGroup() ? kGroupBubbleTop : kMargin) + band};
        edge = 13;
    }
    // The height adds up the stack set below: 10, the quote, 5, the 0.5 rule, 5, the text and 10
    // at the bottom. A quote of 20 and a text of 40 give 90.5.
    bubbleBg->setFrame(Rect(origin, platform::Size{m + 20, textHeight + quoteHeight + 20 + 10 + 0.5}));
    replyConent->setFrame(Rect(edge, 10, m + 5, quoteHeight));
    line->setFrame(Rect(edge, replyConent->frame().maxY() + 5, m + 5, 0.5));
    messageConent->setFrame(Rect(edge, line->frame().maxY() + 5, m + 5, textHeight));
    const Rect bubble = bubbleBg->frame();
    // Starting 30 points before an own bubble, the 20-point badge leaves a gap of 10, the same as
    // after a received one.
    timeIndexLabel->setFrame(Rect(mine ? bubble.x() - 30 : bubble.maxX() + 10, bubble.y(), kBadgeSide, kBadgeSide));
}

void QV_ZPReply_QVCell::setBackgroundImage() { QV_ZPBaseChat_QVCell::setBackgroundImage(); }

double QV_ZPReply_QVCell::heightForTextHeight(double h, const Msg& m) {
    double t = h + 30;
    if (m.isShowTime) t += kTimeLineBand;
    const double u = !m.getIsMySend() && m.getIsGroup() ? 20 : 10;
    // Short rows are raised to 55 before 10.5 is added: an own reply without time line and with h
    // = 10 gives 50, then 55, and 65.5 in the end, while h = 40 gives 80 and 90.5.
    const double D = std::max(t + u, 55.0);
    // With the time line the floor is 95 instead of 55, as 105.5 is 95 plus the same 10.5.
    double height = m.isShowTime && D < 95 ? 105.5 : D + 10.5;
    if (isDelAfterReadingOffered() && isBurnMessage(m)) height += 30;
    return height;
}

double QV_ZPReply_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // One label holds quote and reply joined by a line break, so its height is that of both
        // texts together; heightForTextHeight adds the spacing.
        auto label = makeTextLabel();
        if (!m.getIsMySend() && isBurnMessage(m) && replyCellNotShown(m))
            label->setText(localized(kClickAndViewKey) + " T");
        else
            label->setText(quoteText(m) + "\n" + m.content.value_or(""));
        return heightForTextHeight(label->frame().height(), m);
    });
}

void QV_ZPReply_QVCell::sendReadDel() {
    if (!msg || !isBurnMessage(*msg)) return;
    const bool mine = msg->getIsMySend();
    // The time stored in this block makes replyCellNotShown false, so filling a cell with the same
    // message again sends no second receipt.
    if (!mine && replyCellNotShown(*msg)) {
        msg->QV_sendAlreadyRead_QVMsg();
        char now[64];
        std::snprintf(now, sizeof now, "%f", platform::wallNow());
        msg->setFileName(std::string(now));
        msg->updateFileName();
        timeIndexLabel->setHidden(false);
        // Measured again with the real text next time.
        msg->chatMsgHeight = "0";
        msg->updateChatMsgHeight();
    }
    if (!isDelAfterReadingOffered()) return;
    // A missing state counts as 0, so an own reply not yet sent or a received one not yet read
    // waits; drawIsSend and drawIsRead make the same check later.
    if ((mine && msg->isSend.value_or(0) == 1) || (!mine && msg->isRead.value_or(0) == 1)) restartCountdown();
}

void QV_ZPReply_QVCell::restartCountdown() {
    std::weak_ptr<QV_ZPReply_QVCell> weak = std::static_pointer_cast<QV_ZPReply_QVCell>(shared_from_this());
    // The callback gets the message as an argument and deleteMsg works on that one, not on the
    // cell's msg, which may be another by then.
    startTimeer([weak](const MsgRef& message) {
        if (auto cell = weak.lock()) cell->deleteMsg(message);
    });
}

void QV_ZPReply_QVCell::drawIsRead() {
    // drawIsSend starts the countdown for own replies and the check below turns those away, so one
    // call starts it at most once.
    drawIsSend();
    if (!msg || msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    msg->readTime = platform::wallNow();
    if (msg->isRead.value_or(0) == 1) restartCountdown();
}

void QV_ZPReply_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (!msg || !msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isSend.value_or(0) == 1) restartCountdown();
}

void QV_ZPReply_QVCell::deleteMsg(const MsgRef& message) {
    // Every burned reply leaves the list, a received one (its first-show
    // time in fileName) as well; the countdown has announced the burn.
    if (!message || !isBurnMessage(*message)) return;
    fadeOutBurnedMessage(message, {bubbleBg, timeIndexLabel, readImage, burnImage});
}

void QV_ZPReply_QVCell::didReplyContent() {
    platform::post(zpchatcells::kReplyNotification, indexNum);
}

void QV_ZPReply_QVCell::myCopy() {
    if (!msg) return;
    // A banned user gets the reason as a toast and the pasteboard keeps what it held.
    if (isBanned) {
        AppDelegateHooks::shared().toast(bannedRemind);
        return;
    }
    platform::Pasteboard::general().setString(msg->content.value_or(""));
}
