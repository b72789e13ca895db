/*
 * Shows up to two centred labels, one under the other, in a list that has no rows. The labels
 * exist only while they are needed: update() makes, fills and places them, and drops them once the
 * list has rows, the text is empty or the lines are suppressed. set() changes the words of labels
 * already up, but their frames are measured again only at the next update().
 */
#include "ListEmptyText.h"

#include "Color.h"
#include "Font.h"
#include "Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

std::shared_ptr<Label> listEmptyTextLine(double size, Color colour) {
    auto line = std::make_shared<Label>();
    line->setFont(Font::systemFont(size));
    line->setTextColor(colour);
    line->setTextAlignment(TextAlignment::Center);
    line->setNumberOfLines(0);
    line->setUserInteractionEnabled(false);
    return line;
}

// Places `line` at `y` across the list; returns its bottom.
double listEmptyTextPlace(View& list, Label& line, double y) {
    // A list narrower than the two margins gets width 0, not a negative one.
    const double width = std::max(0.0, list.bounds().width() - 2 * ListEmptyText::kMargin);
    // Rounded up so a fractional height does not cut the last line: 38.2 becomes 39.
    const double height = std::ceil(line.sizeThatFits(Size(width, 0)).height);
    line.setFrame(Rect(ListEmptyText::kMargin, y, width, height));
    // update() may run again with the line in place, so it is added only when this list does not
    // hold it yet.
    if (line.superview().get() != &list) list.addSubview(line.shared_from_this());
    return y + height;
}

} // namespace

ListEmptyText::ListEmptyText() = default;

// The list was handed the labels too, so they must be taken out of it and not just released here.
ListEmptyText::~ListEmptyText() { remove(); }

void ListEmptyText::set(std::string text, std::string hint) {
    text_ = std::move(text);
    hint_ = std::move(hint);
    if (label_) label_->setText(text_);
    if (hintLabel_) hintLabel_->setText(hint_);
}

void ListEmptyText::update(View& list, bool empty, double top) {
    if (!empty || !isSet() || suppressed_) {
        remove();
        return;
    }
    // With top = 100 the first line starts at 148. The hint follows 8 below its bottom, or takes
    // 148 itself when there is no text.
    double y = top + kGapAbove;
    if (!text_.empty()) {
        if (!label_) label_ = listEmptyTextLine(kTextSize, Color::white(0.55));
        label_->setText(text_);
        y = listEmptyTextPlace(list, *label_, y) + kLineGap;
    } else if (label_) {
        label_->removeFromSuperview();
        label_.reset();
    }
    if (!hint_.empty()) {
        if (!hintLabel_) hintLabel_ = listEmptyTextLine(kHintSize, Color::white(0.62));
        hintLabel_->setText(hint_);
        listEmptyTextPlace(list, *hintLabel_, y);
    } else if (hintLabel_) {
        hintLabel_->removeFromSuperview();
        hintLabel_.reset();
    }
}

bool ListEmptyText::isShown() const {
    return (label_ && label_->superview()) || (hintLabel_ && hintLabel_->superview());
}

void ListEmptyText::remove() {
    if (label_) label_->removeFromSuperview();
    if (hintLabel_) hintLabel_->removeFromSuperview();
    label_.reset();
    hintLabel_.reset();
}

} // namespace platform
