/*
 * Works out how tall a message's row is on the chat screen by finding a function under the
 * message's type and calling it. The constructor fills a table of such functions and a fallback
 * for the other types, and the register methods replace entries later. The default functions
 * measure text, scale a picture or take a fixed bubble height, then add the space around the
 * bubble. getChatCellHeight() adds nothing itself, so a function registered from outside must
 * return the whole row, margins included.
 */
#include "ZPChatCellHeights.h"

#include "Font.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TextUtf8.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

using Msg = QV_ZPMessageObject;

// Layout of a bubble row, in points.
constexpr double kRowMargin = 10;         // above and below the bubble
constexpr double kAvatar = 40;            // the smallest bubble is as high as the avatar
constexpr double kBubblePadding = 10;     // inside the bubble, above and below its text
constexpr double kCellHeightsBubbleWidthInset = 141; // screen width less avatars and margins
constexpr double kGroupNameLine = 18;     // the sender's name over a received group bubble
constexpr double kTimeLine = 30;          // the time over the bubble
constexpr double kRemindFont = 13;
constexpr double kRemindWidthInset = 80;
constexpr double kRemindPadding = 8;
constexpr double kImageBox = 130;         // the longer side of an image thumbnail
constexpr double kImageMinSide = 40;
constexpr double kQuoteBlock = 40;        // the quoted message of a reply

// Falls back to 16 when the setting is zero, negative, infinite or NaN, so text layout gets a
// usable size.
double chatFontSize() {
    const double size = QV_ZPConstant::sharedConstant().chatFont();
    return std::isfinite(size) && size > 0 ? size : 16;
}

double measuredHeight(const std::string& text, double fontSize, double width) {
    if (text.empty()) return 0;
    const platform::Font font = platform::Font::systemFont(fontSize);
    // On a screen narrower than the caller's inset the width would be zero or negative, so at
    // least one point is laid out.
    const double w = std::max(width, 1.0);
    if (!platform::isValidUtf8(text)) return platform::TextLayout::measure(platform::sanitizedUtf8(text), font, w).height;
    return platform::TextLayout::measure(text, font, w).height;
}

// Inner heights up to 20 all give the 40-point minimum; an inner height of 30 gives 50.
double bubble(double inner) { return std::max(kAvatar, inner + 2 * kBubblePadding); }

// A bubble of a fixed height for its kind.
ZPChatCellHeights::HeightFunction fixed(double bubbleHeight) {
    // The height is captured by value because the function outlives this call. The extras are
    // computed on each call since they depend on the message: a 40-point bubble gives a row of 60,
    // or 108 when received in a group with the time shown.
    return [bubbleHeight](Msg& m) { return bubbleHeight + ZPChatCellHeights::rowExtras(m); };
}

} // namespace

ZPChatCellHeights& ZPChatCellHeights::shared() {
    static ZPChatCellHeights heights;
    return heights;
}

void ZPChatCellHeights::resetForTesting() {
    auto& h = shared();
    // registerDefaults() overwrites just its own types, so without the clear a type registered in
    // addition would survive the reset.
    h.byType_.clear();
    h.registerDefaults();
}

ZPChatCellHeights::ZPChatCellHeights() { registerDefaults(); }

void ZPChatCellHeights::registerHeight(int type, HeightFunction height) {
    // An empty function removes the entry, which sends the type back to the fallback instead of
    // storing something that cannot be called.
    if (height) byType_[type] = std::move(height);
    else byType_.erase(type);
}

void ZPChatCellHeights::registerHeight(std::initializer_list<int> types, const HeightFunction& height) {
    // Each type gets its own copy; moving the function would leave it empty for the next type.
    for (const int t : types) registerHeight(t, height);
}

void ZPChatCellHeights::registerDefaultHeight(HeightFunction height) {
    // An empty function restores the text measure, so the fallback stays callable.
    fallback_ = height ? std::move(height) : HeightFunction(&ZPChatCellHeights::textCellHeight);
}

std::vector<int> ZPChatCellHeights::registeredTypes() const {
    std::vector<int> types;
    for (const auto& entry : byType_) types.push_back(entry.first);
    return types;
}

double ZPChatCellHeights::getChatCellHeight(Msg& msg) const {
    const auto it = byType_.find(msg.typeValue());
    // This refers to the stored function, not a copy, so a height function must not replace or
    // remove its own entry while it runs.
    const HeightFunction& height = it != byType_.end() ? it->second : fallback_;
    const double h = height ? height(msg) : 0;
    if (!std::isfinite(h) || h < 0) {
        ZPLOG_WARN("chat cell heights: the height for type {} is not a height; 0 used", msg.typeValue());
        return 0;
    }
    return h;
}

double ZPChatCellHeights::rowExtras(const Msg& msg) {
    // The margins alone make 20; a received group message adds 18 for the name, and the time adds
    // 30, 68 in total.
    double extra = 2 * kRowMargin;
    if (msg.getIsGroup() && !msg.getIsMySend()) extra += kGroupNameLine;
    if (msg.isShowTime) extra += kTimeLine;
    return extra;
}

double ZPChatCellHeights::textCellHeight(const Msg& msg) {
    const double font = chatFontSize();
    const double text = measuredHeight(msg.content.value_or(std::string()), font,
                                       platform::Screen::width() - kCellHeightsBubbleWidthInset);
    return bubble(text) + rowExtras(msg);
}

double ZPChatCellHeights::remindCellHeight(const Msg& msg) {
    const double text = measuredHeight(msg.tipText(), kRemindFont,
                                       platform::Screen::width() - kRemindWidthInset);
    // Even an empty tip counts as one 13-point line: 13 + 16 + 20 = 49. The sender's name is left
    // out in groups too, which is why rowExtras() is not used.
    double h = std::max(text, kRemindFont) + 2 * kRemindPadding + 2 * kRowMargin;
    if (msg.isShowTime) h += kTimeLine;
    return h;
}

double ZPChatCellHeights::imageCellHeight(const Msg& msg) {
    double side = kImageBox;
    // For an image these two fields hold the picture's width and height. A 260 x 130 picture gives
    // 130 * 130 / 260 = 65; a 1300 x 130 one would give 13 and is raised to 40. Portrait and
    // square pictures, and those of unknown size, take the full 130.
    const double w = msg.location_x.value_or(0);
    const double h = msg.location_y.value_or(0);
    if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) {
        // Fitted into the box, keeping the picture's proportions.
        side = h >= w ? kImageBox : kImageBox * h / w;
        side = std::max(side, kImageMinSide);
    }
    return side + rowExtras(msg);
}

double ZPChatCellHeights::replyCellHeight(const Msg& msg) {
    const double font = chatFontSize();
    const double text = measuredHeight(msg.content.value_or(std::string()), font,
                                       platform::Screen::width() - kCellHeightsBubbleWidthInset);
    // The quote is added before the padding and the minimum apply: 20 points of text give 20 + 40
    // + 20 = 80.
    return bubble(text + kQuoteBlock) + rowExtras(msg);
}

// Runs inside the constructor, while shared() is still initialising its static object, so nothing
// here may call shared().
void ZPChatCellHeights::registerDefaults() {
    fallback_ = &ZPChatCellHeights::textCellHeight;
    registerHeight(Msg::kTypeText, &ZPChatCellHeights::textCellHeight);
    registerHeight(Msg::kTypeImage, &ZPChatCellHeights::imageCellHeight);
    registerHeight(Msg::kTypeVoice, fixed(kAvatar));
    registerHeight(Msg::kTypeLocation, fixed(130));
    registerHeight(Msg::kTypeGif, fixed(100));
    registerHeight({Msg::kTypeVideo, Msg::kTypeAudio}, fixed(160));
    registerHeight(Msg::kTypeCard, fixed(100));
    registerHeight(Msg::kTypeFile, fixed(80));
    registerHeight(Msg::kTypeTip, &ZPChatCellHeights::remindCellHeight);
    registerHeight({Msg::kTypeExclusiveRedPacket, Msg::kTypeRedPacket}, fixed(100));
    registerHeight(Msg::kTypeTransfer, fixed(100));
    registerHeight(Msg::kTypeGraphic, fixed(220));
    registerHeight(Msg::kTypeGraphic2, fixed(120));
    registerHeight(Msg::kTypeLink, fixed(90));
    registerHeight(Msg::kTypeShake, fixed(kAvatar));
    registerHeight(Msg::kTypeChatRecord, fixed(110));
    registerHeight(Msg::kTypeShareLink, fixed(90));
    registerHeight(Msg::kTypeReply, &ZPChatCellHeights::replyCellHeight);
    registerHeight({Msg::kTypeAudioCallCancelled, Msg::kTypeAudioCallEnded, Msg::kTypeVideoCallCancelled,
                    Msg::kTypeVideoCallEnded},
                   fixed(kAvatar));
}
