/*
 * Shows a text message in a bubble fitted to its text and runs the life of a read-once text.
 * Height and bubble both take their layout from ZPChatTextLayouts and pass it through rowHeight,
 * so the table's row and the drawn bubble follow the same arithmetic. setCellData lays the text
 * out, corrects the stored height, places the views and then calls sendReadDel. From there, or
 * from a later drawIsRead or drawIsSend, a countdown starts that ends in deleteMsg.
 */
#include "QV_ZPMessage_QVCell.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Clock.h"
#include "Font.h"
#include "Pasteboard.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "ZPChatTextLayouts.h"
#include "ZPJsonRead.h"
#include "ZPHouseStyle.h"
#include "ZPLongTextViewController.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// A size that is NaN, infinite, zero or negative would spoil every measurement made with it, so 16
// is used instead.
double messageCellChatFont() {
    const double size = QV_ZPConstant::sharedConstant().chatFont();
    return std::isfinite(size) && size > 0 ? size : 16;
}

// A received read-once text not opened yet: its first-show time (fileName)
// is 0 or less.
bool messageCellNotOpened(const QV_ZPMessageObject& m) {
    // A message without a first-show time counts as not opened, as does one whose text reads as 0.
    const auto& opened = m.fileName();
    return !opened || ZPIntegerOfText(*opened) <= 0;
}

// The message's text as its bubble shows it, laid out once for the height
// and the bubble.
// A group message that mentions members (their ids in objectId) shows
// each "@name" marked.
bool messageCellMentions(const QV_ZPMessageObject& m) {
    const auto& ids = m.objectId;
    return m.getIsGroup() && ids && !ids->empty();
}

// The height and the bubble must ask with the same font, width and mention setting, or they would
// be given different layouts of one message.
ZPChatTextLayouts::Text messageCellText(const QV_ZPMessageObject& m, const QV_ZPEmoji::Style& style) {
    return ZPChatTextLayouts::shared().textFor(m.messageId.value_or(std::string()), m.content.value_or(std::string()),
                                               style);
}

} // namespace

platform::Color QV_ZPMessage_QVCell::ownTextColor() { return ZPHouseStyle::kOwnText; }
platform::Color QV_ZPMessage_QVCell::receivedTextColor() { return ZPHouseStyle::kBodyText; }

QV_ZPMessage_QVCell::QV_ZPMessage_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPMessage_QVCell::~QV_ZPMessage_QVCell() = default;

std::shared_ptr<QV_ZPEmoji> QV_ZPMessage_QVCell::makeTextLabel() {
    auto label = QV_ZPEmoji::initWithFrame(Rect(0, 0, 200, 20));
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setFont(platform::Font::systemFont(messageCellChatFont()));
    return label;
}

void QV_ZPMessage_QVCell::creatUI() {
    messageConent = makeTextLabel();
    bubbleBg->addSubview(messageConent);
    fullTextButton = std::make_shared<platform::Button>(Rect(0, 0, 200, kFullTextRowHeight));
    fullTextButton->setTitle(localized(kFullTextKey));
    fullTextButton->setTitleColor(QV_ZPEmoji::linkColor());
    fullTextButton->titleLabel()->setFont(platform::Font::systemFont(14));
    fullTextButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
    fullTextButton->setHidden(true);
    // The cell owns the button and the button keeps the handler, so a strong pointer here would
    // keep the cell alive for good. shared_from_this also needs the cell to be held by a
    // shared_ptr already, so this cannot run from the constructor.
    std::weak_ptr<QV_ZPMessage_QVCell> weak = std::static_pointer_cast<QV_ZPMessage_QVCell>(shared_from_this());
    fullTextButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto cell = weak.lock()) cell->openFullText();
    });
    bubbleBg->addSubview(fullTextButton);
}

void QV_ZPMessage_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const bool mine = msg->getIsMySend();
    // Set again for each message, as the chat font can change while the cell waits for reuse.
    messageConent->setFont(platform::Font::systemFont(messageCellChatFont()));
    messageConent->setFrame(Rect(0, 0, 200, 20));
    messageConent->setUserInteractionEnabled(true);
    messageConent->setTextColor(mine ? ownTextColor() : receivedTextColor());
    // Must come before style() is read below, because the mention setting is part of the style the
    // text is laid out with.
    messageConent->setShowsMentions(messageCellMentions(*msg));
    const auto text = messageCellText(*msg, messageConent->style());
    messageConent->setLaidOutText(text);
    // A height kept from before (other line breaks, another font) must
    // not cut the bubble.
    correctStoredHeight(rowHeight(*msg, text->fitted.height, text->cut));

    // The fraction is dropped for the bubble, and the label gets 5 points more so that its lines
    // still fit: a text 120.7 wide gives w = 120 and a label of 125.
    const double w = std::trunc(messageConent->frame().width());
    const double h = messageConent->frame().height();
    const double bubbleWidth = w + kBubbleExtraWidth;
    const double left = mine ? kOwnTextLeft : kReceivedTextLeft;
    messageConent->setFrame(Rect(left, ZPHouseStyle::kTextBubbleTop, w + 5, h));
    const bool cut = messageConent->isCut();
    // Set both ways, since a reused cell may still show the row from a longer text.
    fullTextButton->setHidden(!cut);
    fullTextButton->setFrame(Rect(left, ZPHouseStyle::kTextBubbleTop + h, w + 5, kFullTextRowHeight));
    const double rows = h + (cut ? kFullTextRowHeight : 0);
    bubbleBg->setFrame(Rect(bubbleOrigin(bubbleWidth), platform::Size{bubbleWidth, rows + kBubbleExtraHeight}));
    // Runs last, so the height it resets for a text opened for the first time is not touched again
    // here.
    sendReadDel();
}

void QV_ZPMessage_QVCell::setBackgroundImage() { QV_ZPBaseChat_QVCell::setBackgroundImage(); }

// A text 100 high, cut, in a received group row without the time line takes 100 + 30 + 24 + 20 =
// 174. One 10 high in an own row comes to 50 and is raised to 55. The burn extra is added after
// the minimum, so that short row becomes 85 and keeps room for it.
double QV_ZPMessage_QVCell::rowHeight(const Msg& m, double textHeight, bool cut) {
    double height = textHeight + 30;
    if (cut) height += kFullTextRowHeight;
    if (m.isShowTime) height += kTimeLineBand;
    height += m.getIsGroup() && !m.getIsMySend() ? 20 : 10;
    height = std::max(height, m.isShowTime ? kMinHeightWithTimeLine : kMinHeight);
    if (isDelAfterReadingOffered() && isBurnMessage(m)) height += kBurnExtra;
    return height;
}

double QV_ZPMessage_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // As the bubble's label lays it out (makeTextLabel).
        QV_ZPEmoji::Style style;
        // These three values must match the style of the label in setCellData, or the row is
        // measured for other line breaks than the bubble shows.
        style.font = platform::Font::systemFont(messageCellChatFont());
        style.maxWidth = QV_ZPEmoji::defaultMaxWidth();
        style.mentions = messageCellMentions(m);
        const auto text = messageCellText(m, style);
        return rowHeight(m, text->fitted.height, text->cut);
    });
}

void QV_ZPMessage_QVCell::myCopy() {
    if (!msg) return;
    // A banned state shows its reminder and leaves the pasteboard as it was.
    if (isBanned) {
        AppDelegateHooks::shared().toast(bannedRemind);
        return;
    }
    // The whole content is copied, even when the bubble shows it cut.
    platform::Pasteboard::general().setString(msg->content.value_or(""));
}

void QV_ZPMessage_QVCell::openFullText() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!msg || !navigation) return;
    auto page = std::make_shared<ZPLongTextViewController>();
    // The text is handed over before init, so the page has it from the start.
    page->text = msg->content.value_or("");
    page->init();
    ZPNavigation::push(page);
}

void QV_ZPMessage_QVCell::sendReadDel() {
    if (!msg || !isBurnMessage(*msg)) return;
    const bool mine = msg->getIsMySend();
    if (!mine && messageCellNotOpened(*msg)) {
        // The receipt does not depend on whether burning is offered; only the countdown below
        // does. The stored height is then set to "0" and saved, so the row is measured again.
        msg->QV_sendAlreadyRead_QVMsg();
        msg->chatMsgHeight = "0";
        msg->updateChatMsgHeight();
    }
    if (!isDelAfterReadingOffered()) return;
    // A message not yet sent or read starts nothing here; drawIsSend or drawIsRead starts its
    // countdown once the state is 1.
    if ((mine && msg->isSend.value_or(0) == 1) || (!mine && msg->isRead.value_or(0) == 1)) restartCountdown();
}

void QV_ZPMessage_QVCell::restartCountdown() {
    std::weak_ptr<QV_ZPMessage_QVCell> weak = std::static_pointer_cast<QV_ZPMessage_QVCell>(shared_from_this());
    startTimeer([weak](const MsgRef& message) {
        // Burns the message the countdown hands back, not the cell's msg, which may be another one
        // by then.
        if (auto cell = weak.lock()) cell->deleteMsg(message);
    });
}

void QV_ZPMessage_QVCell::drawIsRead() {
    QV_ZPBaseChat_QVCell::drawIsRead();
    if (!msg || msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isRead.value_or(0) != 1) return;
    // The countdown starts from this moment, so the time is stamped first. sendReadDel restarts it
    // without changing the stamp.
    msg->readTime = platform::wallNow();
    restartCountdown();
}

void QV_ZPMessage_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (!msg || !msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isSend.value_or(0) != 1) return;
    // The sender's side counts from the moment the message is marked as sent, which replaces the
    // earlier send time.
    msg->setTimeSend(platform::wallNow());
    restartCountdown();
}

void QV_ZPMessage_QVCell::deleteMsg(const MsgRef& message) {
    // Every burned text leaves the list, an opened one (its first-show time
    // in fileName) as well; the countdown has announced the burn already.
    if (!message || !isBurnMessage(*message)) return;
    fadeOutBurnedMessage(message, {bubbleBg, readImage, burnImage});
}
