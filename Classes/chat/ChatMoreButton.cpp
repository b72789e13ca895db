/*
 * Gives one button two looks, the plain more image or a clock with a countdown title, and keeps in
 * isMoreStyle which of them is on. Each setter resets the image and its insets, so the looks can
 * alternate freely.
 */
#include "ChatMoreButton.h"

#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"

#include <array>

std::string ChatMoreButton::clockTitleKey(int64_t index) {
    static constexpr std::array<const char*, 11> keys = {
        "ZPChatComposer_Burn5s",  "ZPChatComposer_Burn10s", "ZPChatComposer_Burn30s", "ZPChatComposer_Burn1m",
        "ZPChatComposer_Burn5m",  "ZPChatComposer_Burn30m", "ZPChatComposer_Burn1h",  "ZPChatComposer_Burn6h",
        "ZPChatComposer_Burn12h", "ZPChatComposer_Burn1d",  "ZPChatComposer_Burn1w"};
    if (index < 1 || index > static_cast<int64_t>(keys.size())) return {};
    return keys[static_cast<size_t>(index - 1)];
}

void ChatMoreButton::setMoreStyle() {
    if (isMoreStyle) return;
    isMoreStyle = true;
    setTitle("");
    setImageEdgeInsets(platform::EdgeInsets{});
    setImage(QV_SkinManage::imageNamed(kMoreImage));
}

void ChatMoreButton::setClockTitleWithIndex(int64_t index) {
    const std::string key = clockTitleKey(index);
    if (key.empty()) return;
    // Already a clock: only the text is swapped, so going from step 1 (5 s) to step 4 (1 min)
    // keeps image, font and insets. A button without a title still gets the full setup below.
    if (!isMoreStyle && !title().empty()) {
        setTitle(localized(key));
        return;
    }
    isMoreStyle = false;
    setTitle(localized(key));
    setImage(QV_SkinManage::imageNamed(kClockImage));
    titleLabel()->setFont(platform::Font::systemFont(8));
    setTitleColor(platform::Color::rgba(0, 147 / 255.0, 1));
    setImageEdgeInsets(platform::EdgeInsets{3, 9, 20, 0});
    setTitleEdgeInsets(platform::EdgeInsets{24, -16, 15, 0});
}
