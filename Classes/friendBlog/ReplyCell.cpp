/*
 * Provides a comment row whose text label is made only when a host first asks for it, so a row
 * that never shows text carries none.
 */
#include "ReplyCell.h"

#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "Screen.h"

namespace {
// The comment text's colour (87, 107, 148).
platform::Color replyCellTextColor() { return platform::Color::rgba(87 / 255.0, 107 / 255.0, 148 / 255.0); }
} // namespace

ReplyCell::ReplyCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}
ReplyCell::~ReplyCell() = default;

// Later calls return the same label, so it is added to the content view once. Its width is taken
// from the screen at that moment: 320 gives 240.
const std::shared_ptr<platform::Label>& ReplyCell::label() {
    if (!label_) {
        label_ = std::make_shared<platform::Label>(platform::Rect(3, 4, platform::Screen::width() - 80, 27));
        label_->setFont(platform::Font::systemFont(kFontSize));
        label_->setNumberOfLines(0);
        label_->setTextColor(replyCellTextColor());
        label_->setBackgroundColor(platform::Color::clearColor());
        contentView()->addSubview(label_);
    }
    return label_;
}
