#pragma once

#include "Color.h"
#include "TextView.h"
#include "ZPSelector.h"

#include <memory>
#include <optional>
#include <string>

// The comment input of a one-line input bar: a multi-line text view that
// draws a grey placeholder while it is empty, grows itself and its
// superview (the bar) upward as the text wraps, up to a content height of
// kMaxContentHeight, then keeps the last line in view, and sends its text
// to a target when return is typed (its return key is the send key).
//
// It is its own text-view delegate (the hooks of delegate() are set to the
// operations below) and watches its own content size: every change of it
// (typing, setText, the font, the width) runs
// layoutAndAnimateMessageInputTextView. Growth animates over
// kGrowDuration on the run loop's clock. Main thread only.
class ZPTextView : public platform::TextView {
public:
    static constexpr double kMaxContentHeight = 80;
    static constexpr double kGrowDuration = 0.25;
    static constexpr double kScrollToBottomDelay = 0.01;
    static constexpr double kScrollDuration = 0.3;
    static constexpr int kPhoneCharactersPerLine = 33;
    static constexpr int kOtherCharactersPerLine = 109;
    // A shortened placeholder keeps this many characters fewer than a line.
    static constexpr int kPlaceholderShortening = 8;
    // Where the placeholder starts from the left edge.
    static constexpr double kPlaceholderLeft = 10;

    // Runs setup and, unless `disableAutoSize`, starts watching the content
    // size (later changes only).
    static std::shared_ptr<ZPTextView> initWithFrame(platform::Rect frame, bool disableAutoSize = false);
    // A zero frame.
    static std::shared_ptr<ZPTextView> init();
    // Use initWithFrame().
    explicit ZPTextView(platform::Rect frame, bool disableAutoSize = false);
    ~ZPTextView() override;
    std::string className() const override { return "ZPTextView"; }

    // The look and behaviour set at creation: light grey placeholder,
    // flexible width, system font 16, black text on clear, left-aligned,
    // a white 0.8 border 0.65 wide with corners of 6, the send return key,
    // the delegate hooks.
    void setup();

    // Between the start and the end of editing.
    bool qv_isEditing = false;
    // Set at creation: the view never grows.
    bool qv_disableAutoSize = false;
    // The content height the view was last sized for.
    double qv_previousTextViewContentHeight = 0;

    // The placeholder as drawn (possibly shortened); none draws nothing.
    const std::optional<std::string>& qv_placeHolder() const { return placeHolder_; }
    // Nothing happens when it equals the current one. Otherwise it is kept,
    // a value other than none is also kept whole in placeHolderStr(), and a
    // value longer than a line (qv_maxCharactersPerLine() UTF-16 units) is
    // cut to kPlaceholderShortening fewer, trimmed of white space and line
    // breaks at both ends and followed by "..."; the view redraws.
    void setQv_placeHolder(std::optional<std::string> placeHolder);
    // The last placeholder set other than none, whole.
    const std::string& placeHolderStr() const { return placeHolderStr_; }
    platform::Color qv_placeHolderTextColor() const { return placeHolderColor_; }
    void setQv_placeHolderTextColor(platform::Color color);

    // Receives the text on return: a method of the target (qv_target, held
    // weakly) taking the text without its final line break, called at once
    // on the main thread. The text view keeps its text; the target clears
    // it.
    void setDidTouch(ZPSelector<const std::string> didTouch) { didTouch_ = std::move(didTouch); }
    const ZPSelector<const std::string>& didTouch() const { return didTouch_; }

    // 33 characters per line on phones, 109 on every other device kind.
    static int qv_maxCharactersPerLine();
    // Its UTF-16 length divided by the characters per line, plus one.
    static int qv_numberOfLinesForMessage(const std::string& text);
    int qv_numberOfLinesOfText() const { return qv_numberOfLinesForMessage(text()); }

    // The height the text needs at the current frame size, up to the next
    // whole point.
    double getTextViewContentH() const;
    // Grows or shrinks the view and its superview to the new content
    // height (at most kMaxContentHeight), animated; at the maximum, scrolls
    // to the bottom after kScrollToBottomDelay.
    void layoutAndAnimateMessageInputTextView(platform::TextView& textView);
    // Sends the text, less one final line feed, to didTouch (when it
    // answers).
    void sendToTarget();

    // ---- the delegate answers
    bool textViewShouldBeginEditing(platform::TextView& textView);
    void textViewDidBeginEditing(platform::TextView& textView);
    void textViewDidEndEditing(platform::TextView& textView);
    // A final line feed sends; any text drops the drawn placeholder.
    void textViewDidChange(platform::TextView& textView);

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

protected:
    void boundsSizeDidChange(platform::Size oldSize) override;
    void textContentDidChange() override;
    void textMetricsDidChange() override;
    void textDidChange() override;

private:
    // Runs the growth when the content size differs from the last one seen.
    void contentSizeMayHaveChanged();

    std::optional<std::string> placeHolder_;
    std::string placeHolderStr_;
    platform::Color placeHolderColor_ = platform::Color::lightGrayColor();
    ZPSelector<const std::string> didTouch_;
    bool observing_ = false;
    platform::Size observedContentSize_;
};
