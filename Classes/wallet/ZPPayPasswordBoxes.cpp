/*
 * Draws the row of pay-password boxes and feeds it from a hidden text field. makeBoxes builds the
 * row and hands out its dots, attachField links the field that takes the typing, and showDots
 * turns the number of digits into visible dots. acceptsChange is the rule for the field's edits.
 * The field and the boxes are separate objects, so the caller has to keep the field alive and call
 * showDots as the text changes.
 */
#include "ZPPayPasswordBoxes.h"

#include "Button.h"
#include "QV_ZPTextField.h"
#include "Utf16.h"
#include "View.h"

#include <algorithm>

namespace zppaypassword {

namespace {

// The boxes: in a window, or tapped, they hand the typing to their field.
class ZPPayPasswordBoxesView : public platform::View {
public:
    using platform::View::View;
    std::weak_ptr<platform::TextField> field;
    void focus() {
        if (auto f = field.lock()) f->becomeFirstResponder();
    }
    // Also called when the view leaves its window, hence the check before asking for the keyboard.
    void didMoveToWindow() override {
        if (window()) focus();
    }
};

} // namespace

std::shared_ptr<platform::View> makeBoxes(platform::Rect frame, platform::Color lineColor,
                                          std::vector<std::shared_ptr<platform::View>>& dots) {
    auto boxes = std::make_shared<ZPPayPasswordBoxesView>(frame);
    boxes->setBorderWidth(kHairline);
    boxes->setBorderColor(lineColor);
    // With six digits and a width of 300 each box is 50 wide, and the third (i = 2) starts at 100.
    const double boxWidth = frame.width() / static_cast<double>(kDigits);
    for (std::size_t i = 0; i < kDigits; ++i) {
        const double left = boxWidth * static_cast<double>(i);
        // The first box needs no line, as the border already draws its left edge.
        if (i > 0) {
            auto line = std::make_shared<platform::View>(platform::Rect(left, 0, kHairline, frame.height()));
            line->setBackgroundColor(lineColor);
            boxes->addSubview(line);
        }
        auto dot = std::make_shared<platform::View>(platform::Rect(left + (boxWidth - kDotSide) / 2,
                                                                   (frame.height() - kDotSide) / 2, kDotSide, kDotSide));
        dot->setBackgroundColor(platform::Color::blackColor());
        dot->setCornerRadius(kDotSide / 2);
        dot->setClipsToBounds(true);
        dot->setHidden(true);
        boxes->addSubview(dot);
        // Dots are appended from left to right and the vector is not cleared, so it should come in
        // empty for showDots to count correctly.
        dots.push_back(dot);
    }
    auto tap = std::make_shared<platform::Button>(platform::Rect(0, 0, frame.width(), frame.height()));
    // The boxes own the button, so a strong capture would form a cycle and keep both alive.
    std::weak_ptr<ZPPayPasswordBoxesView> weak = boxes;
    tap->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto b = weak.lock()) b->focus();
    });
    // Added last to lie over the lines and dots and take taps across the whole row.
    boxes->addSubview(tap);
    return boxes;
}

void attachField(platform::View& boxes, const std::shared_ptr<platform::TextField>& field) {
    auto* view = dynamic_cast<ZPPayPasswordBoxesView*>(&boxes);
    if (!view) return;
    view->field = field;
    // Covers a field attached after the boxes entered the window, when didMoveToWindow had no
    // field to focus.
    if (view->window()) view->focus();
}

void showDots(const std::vector<std::shared_ptr<platform::View>>& dots, std::size_t count) {
    // A count of 2 shows the first two dots and hides the rest; a count beyond the last dot shows
    // them all.
    for (std::size_t i = 0; i < dots.size(); ++i) dots[i]->setHidden(i >= count);
}

std::shared_ptr<QV_ZPTextField> makeField(platform::Rect frame) {
    auto field = std::make_shared<QV_ZPTextField>(frame);
    field->setHidden(true);
    field->setKeyboardType(platform::KeyboardType::NumberPad);
    field->setSecureTextEntry(true);
    field->delegate().shouldReturn = [](platform::TextField& f) {
        f.resignFirstResponder();
        return false;
    };
    return field;
}

bool acceptsChange(platform::TextField& field, platform::TextRange range, const std::string& replacement) {
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    if (replacement.empty()) return true;
    const bool digits = std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t length = platform::utf16Length(field.text());
    // The min keeps the unsigned subtraction from wrapping when the range is longer than the text.
    const std::size_t kept = length - std::min(length, range.length);
    // A paste that does not fit is refused whole: with a limit of six, 5 kept digits plus 2 new
    // ones leave the field at 5.
    return digits && kept + replacement.size() <= kDigits;
}

} // namespace zppaypassword
