/*
 * A text input that sizes itself and its bar to its content and sends its text on a final line
 * feed. The constructor runs setup(), which installs the delegate hooks, and only then starts
 * watching the content size. The overrides for bounds, content, metrics and text changes, as well
 * as the didChange hook, meet in contentSizeMayHaveChanged(), which runs the layout only for a
 * size not yet seen. The layout works from qv_previousTextViewContentHeight, which is reset when
 * editing begins and updated after each resize.
 */
#include "ZPTextView.h"

#include "Canvas.h"
#include "Font.h"
#include "NSStrUtil.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextLayout.h"
#include "Utf16.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::shared_ptr<ZPTextView> ZPTextView::initWithFrame(platform::Rect frame, bool disableAutoSize) {
    return std::make_shared<ZPTextView>(frame, disableAutoSize);
}

std::shared_ptr<ZPTextView> ZPTextView::init() { return initWithFrame(platform::Rect()); }

ZPTextView::ZPTextView(platform::Rect frame, bool disableAutoSize) : TextView(frame) {
    qv_disableAutoSize = disableAutoSize;
    setup();
    if (!qv_disableAutoSize) {
        // Set after setup(), so the font and other initial settings cannot start a resize; the
        // size they lead to is the baseline for later comparisons.
        observing_ = true;
        observedContentSize_ = contentSize();
    }
}

ZPTextView::~ZPTextView() = default;

void ZPTextView::setup() {
    placeHolderColor_ = platform::Color::lightGrayColor();
    setAutoresizingMask(platform::kFlexibleWidth);
    setScrollEnabled(true);
    setUserInteractionEnabled(true);
    setFont(platform::Font::systemFont(16));
    setTextColor(platform::Color::blackColor());
    setBackgroundColor(platform::Color::clearColor());
    setKeyboardType(platform::KeyboardType::Default);
    setTextAlignment(platform::TextAlignment::Left);
    setBorderColor(platform::Color::white(0.8));
    setBorderWidth(0.65);
    setCornerRadius(6);
    setReturnKeyType(platform::ReturnKeyType::Send);
    qv_isEditing = false;

    // Its own delegate: the hooks live as long as the view that runs them.
    platform::TextViewDelegate& hooks = delegate();
    hooks.shouldBeginEditing = [this](platform::TextView& view) { return textViewShouldBeginEditing(view); };
    hooks.didBeginEditing = [this](platform::TextView& view) { textViewDidBeginEditing(view); };
    hooks.didEndEditing = [this](platform::TextView& view) { textViewDidEndEditing(view); };
    hooks.didChange = [this](platform::TextView& view) { textViewDidChange(view); };
}

// ---- placeholder

void ZPTextView::setQv_placeHolder(std::optional<std::string> placeHolder) {
    // The comparison is with the drawn text, so a long placeholder set twice is shortened again,
    // with the same result. None always goes on to the redraw.
    if (placeHolder && placeHolder_ && *placeHolder == *placeHolder_) return;
    if (placeHolder) {
        placeHolderStr_ = *placeHolder;
        const size_t perLine = static_cast<size_t>(qv_maxCharactersPerLine());
        // On a phone, 40 units exceed 33, so the first 25 are kept and, with the dots, at most 28
        // are drawn; exactly 33 units stay whole.
        if (platform::utf16Length(*placeHolder) > perLine) {
            // Cut on a character boundary (never inside a surrogate pair).
            const size_t keep = perLine - kPlaceholderShortening;
            std::string cut = placeHolder->substr(0, platform::utf8OffsetForUtf16(*placeHolder, keep));
            placeHolder = NSStrUtil::trimString(cut) + "...";
        }
    }
    // Setting none leaves placeHolderStr_ alone, so the whole text can still be read after typing
    // has removed the drawn one.
    placeHolder_ = std::move(placeHolder);
    setNeedsDisplay();
}

void ZPTextView::setQv_placeHolderTextColor(platform::Color color) {
    if (color == placeHolderColor_) return;
    placeHolderColor_ = color;
    setNeedsDisplay();
}

void ZPTextView::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    TextView::draw(canvas, bounds);
    // Marked text is input still being composed; it counts as content, or the placeholder would be
    // drawn over it.
    if (!text().empty() || !markedText().empty() || !placeHolder_ || placeHolder_->empty()) return;
    // Half the height left over by the font size: a view 36 high with a 16-point font starts the
    // text at y 10. The member bounds() is meant here, not the parameter of that name.
    const platform::Point origin{kPlaceholderLeft, (this->bounds().height() - font().pointSize()) / 2};
    platform::TextLayout::Options options;
    options.maxWidth = bounds.width();
    options.font = font();
    options.color = placeHolderColor_;
    options.alignment = textAlignment();
    options.lineBreakMode = platform::LineBreakMode::TruncateTail;
    platform::TextLayout(*placeHolder_, options).draw(canvas, origin);
}

// ---- line counts

int ZPTextView::qv_maxCharactersPerLine() {
    // The screen profiles name their device kind first ("phone47").
    const bool phone = platform::Screen::current().name.starts_with("phone");
    return phone ? kPhoneCharactersPerLine : kOtherCharactersPerLine;
}

int ZPTextView::qv_numberOfLinesForMessage(const std::string& text) {
    // The division rounds down: on a phone 0 to 32 units give 1, and 33 give 2.
    return static_cast<int>(platform::utf16Length(text) / static_cast<size_t>(qv_maxCharactersPerLine())) + 1;
}

// ---- growth

double ZPTextView::getTextViewContentH() const { return std::ceil(sizeThatFits(frame().size).height); }

void ZPTextView::layoutAndAnimateMessageInputTextView(platform::TextView& textView) {
    const double h = getTextViewContentH();
    double p = qv_previousTextViewContentHeight;
    const bool shrinking = h < p;
    double change = 0;
    // Growth needs some text and a height not yet at the maximum; shrinking is always let through.
    // From 36 to 55 the change is 19, from 55 to 93 it is capped at 25, and from 80 to 74 it is
    // -6.
    if (shrinking || (p != kMaxContentHeight && !textView.text().empty()))
        change = std::min(h - p, kMaxContentHeight - p);

    if (change != 0) {
        auto bar = textView.superview();
        platform::View::animate(kGrowDuration, [&textView, bar, change] {
            platform::Rect frame = textView.frame();
            frame.size.height += change;
            textView.setFrame(frame);
            if (bar) {
                platform::Rect barFrame = bar->frame();
                // Moving the top up by the amount added keeps the bar's bottom edge in place: with
                // a change of 19, a bar at y 400 and 50 high goes to 381 and 69, still ending at
                // 450.
                barFrame.origin.y -= change;
                barFrame.size.height += change;
                bar->setFrame(barFrame);
            }
        });
        // At the cap this stores kMaxContentHeight itself, so the exact comparisons of p with it,
        // here and on the next call, hold.
        p = std::min(h, kMaxContentHeight);
        qv_previousTextViewContentHeight = p;
    }

    if (p == kMaxContentHeight) {
        // The task runs later and must not keep the view alive; if the view has gone, it does
        // nothing.
        std::weak_ptr<platform::View> weakView = textView.weak_from_this();
        platform::RunLoop::main().postAfter(kScrollToBottomDelay, [weakView, h] {
            auto view = std::static_pointer_cast<platform::TextView>(weakView.lock());
            if (!view) return;
            platform::View::animate(kScrollDuration, [&view, h] {
                // Content 120 high in a view 80 high gives an offset of 40, which puts the last
                // line at the bottom edge.
                view->setContentOffset({0, h - view->bounds().height()});
            });
        });
    }
}

void ZPTextView::contentSizeMayHaveChanged() {
    if (!observing_ || contentSize() == observedContentSize_) return;
    // Recorded before the layout, because the layout's setFrame() can lead back here through
    // boundsSizeDidChange(); an unchanged size then stops at the check above.
    observedContentSize_ = contentSize();
    layoutAndAnimateMessageInputTextView(*this);
}

void ZPTextView::boundsSizeDidChange(platform::Size oldSize) {
    TextView::boundsSizeDidChange(oldSize);
    contentSizeMayHaveChanged();
}

void ZPTextView::textContentDidChange() {
    TextView::textContentDidChange();
    contentSizeMayHaveChanged();
}

void ZPTextView::textMetricsDidChange() {
    TextView::textMetricsDidChange();
    contentSizeMayHaveChanged();
}

void ZPTextView::textDidChange() {
    // The delegate's didChange (below) sees the new size first; this covers
    // an owner that replaced the hooks.
    TextView::textDidChange();
    contentSizeMayHaveChanged();
}

// ---- sending

void ZPTextView::sendToTarget() {
    if (!didTouch_.answers()) return;
    std::string message = text();
    // Only one line feed goes: "hi\n\n" is sent as "hi\n", and a lone "\n" as an empty message.
    if (!message.empty() && message.back() == '\n') message.pop_back();
    didTouch_.perform(message);
}

// ---- delegate answers

bool ZPTextView::textViewShouldBeginEditing(platform::TextView&) {
    // Set when editing is asked for, so it is already true when the didBeginEditing hook runs.
    qv_isEditing = true;
    return true;
}

void ZPTextView::textViewDidBeginEditing(platform::TextView&) {
    // Takes the current height as the starting point; otherwise the first change would be measured
    // from 0 or from an earlier edit, and the bar would move by the wrong amount.
    qv_previousTextViewContentHeight = getTextViewContentH();
}

void ZPTextView::textViewDidEndEditing(platform::TextView&) { qv_isEditing = false; }

void ZPTextView::textViewDidChange(platform::TextView& textView) {
    // The target may drop the view while it handles the text.
    auto keepAlive = weak_from_this().lock();
    contentSizeMayHaveChanged();
    // Must precede back(), which is undefined on an empty string. Deleting all the text also ends
    // here, so it does not bring a dropped placeholder back.
    if (textView.text().empty()) return;
    if (textView.text().back() == '\n') sendToTarget();
    // Comes after the send, so a placeholder that the target sets while handling the message is
    // dropped from view too.
    setQv_placeHolder(std::nullopt);
}
