/*
 * Turns the text an article, link or share message carries into JSON the cells can read, and
 * builds and fills the card they draw. A cell passes its message text to parse() once and then
 * asks text() and has() about the result. Bad input becomes null there, and both readers accept
 * null, so callers need no error path of their own.
 */
#include "ZPChatCardContent.h"

#include "ImageView.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPJsonRead.h"

namespace zpchatcard {

namespace {
// Deeper nesting than any article list needs.
constexpr std::size_t kChatCardMaxNesting = 16;
} // namespace

nlohmann::json parse(const std::optional<std::string>& text) {
    if (!text || text->empty()) return nullptr;
    // Depth is checked on the raw text first, so that deeply nested input never reaches the
    // parser.
    if (!ZPTextWithinNesting(*text, kChatCardMaxNesting)) {
        ZPLOG_WARN("chat card: content nests too deep, shown empty");
        return nullptr;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // turned into null below so that callers never meet one.
    nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) {
        ZPLOG_WARN("chat card: content is no JSON, shown empty");
        return nullptr;
    }
    return value;
}

std::string text(const nlohmann::json& dict, std::string_view key) {
    if (!dict.is_object()) return {};
    return ZPTextOrEmpty(ZPEntry(dict, key));
}

bool has(const nlohmann::json& dict, std::string_view key) {
    return dict.is_object() && dict.find(std::string(key)) != dict.end();
}

std::shared_ptr<platform::ImageView> makeWhiteCard() {
    auto card = std::make_shared<platform::ImageView>();
    card->setImage(QV_SkinManage::imageNamed("white"));
    card->setCornerRadius(6);
    card->setClipsToBounds(true);
    card->setUserInteractionEnabled(false);
    return card;
}

void loadPicture(const std::shared_ptr<platform::ImageView>& view, const std::string& url,
                 const std::string& placeholderName) {
    if (!view) return;
    const auto placeholder = placeholderName.empty() ? nullptr : QV_SkinManage::imageNamed(placeholderName);
    if (url.empty()) {
        // A reused view may still wait for an earlier row's picture; without the cancel it could
        // arrive later and replace the placeholder.
        UIImageView_ZIDadaCache::cancel(view);
        view->setImage(placeholder);
        return;
    }
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(view, url, HBImageLayoutNormal, placeholder);
}

// A cell without a message is placed like a received one-to-one message, with no time band. A
// received group message with the time line showing starts at kGroupBubbleTop + kTimeLineBand.
platform::Point bubbleOrigin(const QV_ZPBaseChat_QVCell& cell, double ownX, double receivedGap) {
    const auto& m = cell.msg;
    const double band = m && m->isShowTime ? QV_ZPBaseChat_QVCell::kTimeLineBand : 0;
    if (m && m->getIsMySend()) return {ownX, QV_ZPBaseChat_QVCell::kMargin + band};
    const double y = m && m->getIsGroup() ? QV_ZPBaseChat_QVCell::kGroupBubbleTop : QV_ZPBaseChat_QVCell::kMargin;
    return {cell.headImage->frame().maxX() + receivedGap, y + band};
}

} // namespace zpchatcard
