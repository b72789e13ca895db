/*
 * Draws text over a coloured outline and plays a pop animation in three chained steps. Each step
 * is started by the completion of the one before it, and all of them check a shared generation
 * counter, so a newer start silences the older chain. Drawing is separate from this: draw()
 * rebuilds the label's text layout for the outline, then lets Label paint the fill.
 */
#include "ShakeLabel.h"

#include "TextLayout.h"

#include <algorithm>

ShakeLabel::ShakeLabel(platform::Rect frame) : Label(frame) {}

ShakeLabel::~ShakeLabel() = default;

void ShakeLabel::setBorderColor(platform::Color color) {
    if (color == borderColor_) return;
    borderColor_ = color;
    setNeedsDisplay();
}

void ShakeLabel::startAnimWithDuration(double seconds) {
    // A second call raises the counter from 1 to 2; completions still carrying 1 then get null
    // from the self lambda and stop.
    const uint64_t generation = ++animationGeneration_;
    // For 0.5 seconds each scaling step takes 0.25, and the spring adds its own 0.25 on top, 0.75
    // in all.
    const double half = seconds / 2;
    std::weak_ptr<platform::View> weakSelf = weak_from_this();
    platform::AnimationOptions keyFrame;
    keyFrame.curve = platform::AnimationCurve::Linear;
    // Completions may arrive after the label is gone, so they go through this weak lookup and not
    // through a raw pointer.
    auto self = [weakSelf, generation]() -> std::shared_ptr<ShakeLabel> {
        auto label = std::static_pointer_cast<ShakeLabel>(weakSelf.lock());
        return label && label->animationGeneration_ == generation ? label : nullptr;
    };
    platform::View::animate(
        half, 0, keyFrame, [this] { setTransform(platform::AffineTransform::scaling(kPopScale, kPopScale)); },
        [self, half, keyFrame, generation](bool) {
            auto label = self();
            if (!label) return;
            // The change block holds label by reference and so must run before animate returns;
            // the completion runs later and takes self by value.
            platform::View::animate(
                half, 0, keyFrame,
                [&label] { label->setTransform(platform::AffineTransform::scaling(kSettleScale, kSettleScale)); },
                [self, generation](bool) {
                    if (auto settled = self()) settled->springBack(generation);
                });
        });
}

void ShakeLabel::springBack(uint64_t generation) {
    if (generation != animationGeneration_) return;
    platform::View::animateWithSpring(kSpringDuration, 0, kSpringDamping, kSpringVelocity, {},
                                      [this] { setTransform(platform::AffineTransform()); });
}

void ShakeLabel::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    if (!text().empty()) {
        // The outline follows the layout the label fills: one line by its
        // line break mode, or wrapped over the lines it shows.
        platform::TextLayout::Options options;
        // A negative width is raised to 0 before it reaches the layout.
        options.maxWidth = std::max(0.0, bounds.width());
        options.font = font();
        options.alignment = textAlignment();
        const platform::LineBreakMode mode = lineBreakMode();
        const bool truncating = mode == platform::LineBreakMode::TruncateHead ||
                                mode == platform::LineBreakMode::TruncateTail ||
                                mode == platform::LineBreakMode::TruncateMiddle;
        if (numberOfLines() == 1) {
            options.maxLines = 1;
            options.lineBreakMode = mode;
        } else {
            options.maxLines = lineCount();
            const platform::LineBreakMode wrap = mode == platform::LineBreakMode::CharWrap
                                                     ? platform::LineBreakMode::CharWrap
                                                     : platform::LineBreakMode::WordWrap;
            // A truncating mode applies only when text is really cut off. With TruncateTail and
            // text that fits its lines, the outline wraps by word, as the fill does.
            options.lineBreakMode = truncating && isTruncated() ? mode : wrap;
        }
        const platform::TextLayout outline = hasAttributedText() ? platform::TextLayout(attributedText(), options)
                                                                 : platform::TextLayout(text(), options);
        const platform::Rect rect = textRectForBounds(bounds);
        // The layout aligns the text within the full width by itself, so it starts at the left
        // edge of the bounds; adding rect.x() would shift centred text twice. rect supplies the
        // vertical position.
        const double x = bounds.width() > 0 ? bounds.x() : rect.x();
        outline.drawOutline(canvas, platform::Point{x, rect.y()}, borderColor_, kOutlineWidth);
    }
    // The fill comes last so that the outline does not cover the letters.
    Label::draw(canvas, bounds);
}
