/*
 * Draws a merged chat record as a card and reports taps on it. The message's content is parsed as
 * a JSON array, and up to three of its elements become preview lines between the title and the
 * caption. setCellData stacks these views from the top down, each placed from the bottom of the
 * one before, and sizes the bubble from the last. getChatCellHeight works without a cell and
 * counts the same elements, so the row and the card grow by the same 20 points per preview.
 */
#include "QV_ZPMergeRelay_QVCell.h"

#include "Font.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPMessageObject.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatCellOpening.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

const Color kMergeRelayCellGrey = Color::rgba(153 / 255.0, 153 / 255.0, 153 / 255.0);
const Color kMergeRelayCellRule = Color::rgba(229 / 255.0, 229 / 255.0, 229 / 255.0);

// The record's content as an array, or an empty one (logged) when it is no
// JSON array.
nlohmann::json mergeRelayCellRecords(const QV_ZPMessageObject& m) {
    // With exceptions switched off, malformed text gives a discarded value instead of throwing.
    // That value is no array, so it falls through to the empty result, as missing content does;
    // only content that is present and not empty is logged.
    const nlohmann::json parsed = nlohmann::json::parse(m.content.value_or(""), nullptr, false);
    if (parsed.is_array()) return parsed;
    if (m.content && !m.content->empty()) ZPLOG_WARN("merged record: content is no JSON array; no previews");
    return nlohmann::json::array();
}

// One forwarded message from its element: a JSON text of a body (or the
// body itself); null when it holds no body.
std::shared_ptr<QV_ZPMessageObject> mergeRelayCellMessage(const nlohmann::json& element) {
    // A string element is parsed a second time, because the body is JSON text inside JSON. An
    // unreadable string gives a discarded value, which the object check below turns into null.
    nlohmann::json body = element.is_string() ? nlohmann::json::parse(element.get<std::string>(), nullptr, false)
                                              : element;
    if (!body.is_object()) return nullptr;
    auto m = std::make_shared<QV_ZPMessageObject>();
    // Set before fromDictionary, so the flag is already in place while the body is read.
    m->isNotUpdateHeight = true;
    if (!m->fromDictionary(body)) return nullptr;
    return m;
}

} // namespace

QV_ZPMergeRelay_QVCell::QV_ZPMergeRelay_QVCell(std::string reuseIdentifier)
    : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPMergeRelay_QVCell::~QV_ZPMergeRelay_QVCell() = default;

void QV_ZPMergeRelay_QVCell::creatUI() {
    imageBackground = std::make_shared<platform::ImageView>();
    imageBackground->setBackgroundColor(Color::whiteColor());
    imageBackground->setCornerRadius(6);
    imageBackground->setImage(QV_SkinManage::imageNamed(kCardImage));
    imageBackground->setClipsToBounds(true);
    bubbleBg->addSubview(imageBackground);
}

size_t QV_ZPMergeRelay_QVCell::recordCount(const Msg& m) { return mergeRelayCellRecords(m).size(); }

void QV_ZPMergeRelay_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    if (!msg) return;
    const double W = screenWidth();
    // K is the width of the text column. The card is K + 20 wide, which leaves 10 points on either
    // side of the labels.
    const double K = W - kMargin - kAvatarSide - 90;
    // A reused cell still holds the last message's labels. They are taken out here, since new ones
    // are added below and would otherwise lie on top of them.
    imageBackground->removeAllSubviews();
    previewLines.clear();

    titleLabel = std::make_shared<platform::Label>(Rect(10, 5, K, 20));
    titleLabel->setFont(platform::Font::systemFont(15));
    titleLabel->setNumberOfLines(1);
    titleLabel->setText(msg->objectId.value_or(""));
    imageBackground->addSubview(titleLabel);

    double bottom = titleLabel->frame().maxY();
    const nlohmann::json records = mergeRelayCellRecords(*msg);
    for (size_t i = 0; i < std::min(records.size(), kPreviewLines); ++i) {
        auto forwarded = mergeRelayCellMessage(records[i]);
        if (!forwarded) {
            ZPLOG_WARN("merged record: element {} holds no message body; skipped", i);
            // A skipped element leaves bottom where it was, so the next preview closes the gap.
            // The row height still counts the element, so the row is never shorter than the card
            // needs.
            continue;
        }
        auto line = QV_ZPEmoji::initWithFrame(Rect(10, bottom + 5, K, 15));
        line->setFont(platform::Font::systemFont(10));
        line->setFaceWidth(kPreviewFaceSide);
        line->setFaceHeight(kPreviewFaceSide);
        line->setTextColor(kMergeRelayCellGrey);
        // One line each: the row's height counts one line per preview.
        line->setNumberOfLines(1);
        line->setLineBreakMode(platform::LineBreakMode::TruncateTail);
        line->setText(forwarded->fromUserName.value_or("") + ": " + forwarded->getLastContent());
        imageBackground->addSubview(line);
        previewLines.push_back(line);
        bottom = line->frame().maxY();
    }

    separator = std::make_shared<platform::View>(Rect(0, bottom + 5, K + 20, 0.5));
    separator->setBackgroundColor(kMergeRelayCellRule);
    imageBackground->addSubview(separator);

    footerLabel = std::make_shared<platform::Label>(Rect(10, bottom + 10, K, 15));
    footerLabel->setTextColor(kMergeRelayCellGrey);
    footerLabel->setFont(platform::Font::systemFont(11));
    footerLabel->setText(localized(kCaptionKey));
    imageBackground->addSubview(footerLabel);

    // With three previews the title ends at 25, the lines at 85 and the caption at 110, so the
    // card is 116 high; with none it is 56.
    const double height = std::trunc(footerLabel->frame().maxY()) + 6;
    const double band = msg->isShowTime ? kTimeLineBand : 0;
    platform::Point origin;
    // The card's right edge comes to W - kAvatarSide - 8, whatever K is. A received card starts 2
    // points inside the avatar's right edge, and lower in a group.
    if (msg->getIsMySend()) origin = {W - kAvatarSide - K - 40 + 12, kMargin + band};
    else origin = {headImage->frame().maxX() + 10 - 12, (msg->getIsGroup() ? kGroupBubbleTop : kMargin) + band};
    bubbleBg->setFrame(Rect(origin, platform::Size{K + 20, height}));
    imageBackground->setFrame(bubbleBg->bounds());
    setMaskLayer(*imageBackground);
    if (!msg->getIsMySend()) drawIsRead();
}

double QV_ZPMergeRelay_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        // Own and one-to-one rows start from 75, received group rows from 95. An own record of
        // five messages without the time line gives 75 + 3 * 20 = 135, which leaves 19 points
        // beyond its card of 116.
        double height = !m.getIsMySend() && m.getIsGroup() ? 95 : 75;
        if (m.isShowTime) height += kTimeLineBand;
        return height + 20.0 * static_cast<double>(std::min(recordCount(m), kPreviewLines));
    });
}

void QV_ZPMergeRelay_QVCell::didTouch(platform::Button&) {
    if (!msg) return;
    // The receipt goes first, so the dot is redrawn from the state the message has after it.
    ZPChatCellOpening::sendOpenedReceipt(*this);
    if (!msg->getIsMySend()) drawIsRead();
    platform::post(zpchatcells::kSystemMergeRelayNotification, msg);
}

void QV_ZPMergeRelay_QVCell::drawIsRead() { ZPChatCellOpening::drawUnreadDot(*this); }
