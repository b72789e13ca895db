/*
 * Spreads the text of one input field over a row of boxes and reports it once the boxes are full.
 * The constructor stacks field, mask, labels and lines, and layoutSubviews gives them their
 * frames. Each edit runs through tfEditingChanged, which trims the text, rewrites the boxes and,
 * at full length, gives up the focus and calls the delegate. Lengths are counted in UTF-16 units
 * throughout.
 */
#include "QV_HWTFCodeView.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "TextField.h"
#include "Utf16.h"

QV_HWTFCodeView::QV_HWTFCodeView(std::size_t count, double margin) : itemCount(count), itemMargin(margin) {
    setBackgroundColor(platform::Color::clearColor());
    labels.clear();
    lines.clear();

    field_ = std::make_shared<platform::TextField>();
    field_->setKeyboardType(platform::KeyboardType::NumberPad);
    // The field outlives no one: its action reaches this view only while the
    // view is in the field's tree, above it.
    field_->addTarget(platform::ControlEvent::EditingChanged, [this](platform::Control& control) {
        if (auto* f = dynamic_cast<platform::TextField*>(&control)) tfEditingChanged(*f);
    });
    addSubview(field_);
    textField = field_;

    mask_ = std::make_shared<platform::Button>();
    mask_->setBackgroundColor(platform::Color::fromRgb(kMaskRgb));
    mask_->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { clickMaskView(); });
    addSubview(mask_);
    maskView = mask_;

    // Labels and lines are added after the mask and so lie above it. They take no touches, which
    // lets a tap on a box reach the mask and bring the keyboard back.
    for (std::size_t i = 0; i < itemCount; ++i) {
        auto label = std::make_shared<platform::Label>();
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setTextColor(platform::Color::whiteColor());
        label->setFont(platform::Font::named(kFontName, kFontSize));
        label->setUserInteractionEnabled(false);
        addSubview(label);
        labels.push_back(label);
        auto line = std::make_shared<platform::View>();
        line->setBackgroundColor(platform::Color::lightGrayColor());
        line->setUserInteractionEnabled(false);
        addSubview(line);
        lines.push_back(line);
    }
    field_->becomeFirstResponder();
}

QV_HWTFCodeView::~QV_HWTFCodeView() {
    // The field's action names this view.
    if (field_) field_->removeTargets();
}

std::string QV_HWTFCodeView::code() const { return field_ ? field_->text() : std::string(); }

void QV_HWTFCodeView::layoutSubviews() {
    const std::size_t n = itemCount;
    if (n == 0 || labels.size() != n) return;
    const platform::Rect b = bounds();
    // The gaps are taken off before dividing: 4 boxes in 300 points with a margin of 20 give (300
    // - 60) / 4 = 60, starting at 0, 80, 160 and 240.
    const double w = (b.width() - itemMargin * static_cast<double>(n - 1)) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * (w + itemMargin);
        labels[i]->setFrame(platform::Rect(x, 0, w, b.height()));
        lines[i]->setFrame(platform::Rect(x, b.height() - 1, w, 1));
    }
    field_->setFrame(b);
    mask_->setFrame(b);
}

void QV_HWTFCodeView::didMoveToWindow() {
    if (window() && field_ && isUserInteractionEnabled() && platform::utf16Length(field_->text()) < itemCount)
        field_->becomeFirstResponder();
}

void QV_HWTFCodeView::tfEditingChanged(platform::TextField& field) {
    std::string text = field.text();
    // With four boxes "12345" becomes "1234", and the cut text is written back so that code()
    // agrees with the boxes.
    if (platform::utf16Length(text) > itemCount) {
        text = platform::utf16Substring(text, {0, itemCount});
        field.setText(text);
    }
    const std::size_t length = platform::utf16Length(text);
    // Rewrites the boxes from the start, so deleting a character also clears its box.
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(i < length ? platform::utf16Substring(text, {i, 1}) : std::string());
    if (length < itemCount) return;
    field.resignFirstResponder();
    // Comes last, after the boxes and focus are settled. A further edit that leaves the text full
    // reports again, so the delegate must cope with repeated calls.
    if (auto d = delegate.lock()) d->codeViewInputFnish(*this, text);
}

void QV_HWTFCodeView::clickMaskView() {
    if (field_) field_->becomeFirstResponder();
}

bool QV_HWTFCodeView::endEditing(bool force) {
    (void)force;
    if (field_) field_->resignFirstResponder();
    return resignFirstResponder();
}
