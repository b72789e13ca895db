#pragma once

#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One announcement of the list: a white card (the style factory's card
// corners and border) inset by the factory's edge inset, holding the
// author's avatar, nickname and time and below them the text, whose
// height the card follows (setCellHeightWithText). Main thread only.
class QV_ZPAnnounce_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPAnnounce_QVCell";
    static constexpr double kAvatarSide = 40;
    static constexpr double kPadding = 15;
    static constexpr double kContentTop = 72;
    // The card is the text's height and this; the row this.
    static constexpr double kCardExtra = 73;
    static constexpr double kRowExtra = 88;
    // The text's width is the screen's less twice the edge inset and this.
    static constexpr double kTextWidthLess = 30;
    static constexpr double kTimeWidth = 150;

    QV_ZPAnnounce_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "QV_ZPAnnounce_QVCell"; }

    // The text as shown: the notice's "text" without carriage returns.
    static std::string shownText(const nlohmann::json& notice);
    // The height of the text laid out in the content font at the content width.
    static double textHeight(const std::string& text);
    // The row height for a notice.
    static double rowHeight(const nlohmann::json& notice);

    // Fills the card from a notice dictionary ("userId", "nickname",
    // "time", "text").
    void setNotice(const nlohmann::json& notice);
    // Sizes the content label to the text and the card to it.
    void setCellHeightWithText(const std::string& text);

    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> name;
    std::shared_ptr<platform::Label> time;
    std::shared_ptr<platform::Label> content;
};
