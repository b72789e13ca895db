#pragma once

#include "AttributedString.h"
#include "QV_EmojiTextAttachment.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "TextChecking.h"
#include "TextLayout.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The label that shows a message's text: bracketed emoji codes ("[smile]",
// or the Chinese name in brackets) become inline pictures, web links and
// mobile numbers are coloured and answer a tap (a link opens in the in-app
// web page, a number offers copy or call). setText sizes the label to its
// text within maxWidth, keeping its origin; the caller sets the font first.
// A text longer than kMaxShownCodePoints shows its beginning (cut where a
// character ends) and "…" (isCut()): its runs, links, numbers and layout
// never cost more than that beginning.
//
// The codes come from the app's emoji panel (emojiViewController::sharedPanel), read
// once per process when a label is made and kept for every label.
//
// What setText makes of a text (LaidOutText) can be made once (layOut) and
// shown by any number of labels (setLaidOutText): the chat measures a
// bubble's text for its row height and shows the same in the bubble, and
// a label draws a laid-out text with the layout that text keeps for the
// label's width and colour, made on its first draw.
//
// Touches on the text stay with the label: they never reach the bubble
// behind it. Main thread only.
class QV_ZPEmoji : public ZPLabel, public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr int32_t kFaceSize = 23;
    // Subtracted from the screen width for the default maxWidth.
    static constexpr double kMaxWidthInset = ZPHouseStyle::kChatRowMargin + ZPHouseStyle::kChatAvatarSide + 100;
    // The number sheet's tag.
    static constexpr int64_t kNumberSheetTag = 1;
    static constexpr const char* kCopyKey = "ZP_Copy";
    static constexpr const char* kCallKey = "ZPEmoji_CallPhone";
    // The most code points of a text the label lays out.
    static constexpr size_t kMaxShownCodePoints = 500;

    // What runs of text are searched for: web links, then mobile numbers
    // at the end of a run (case-insensitive, "." matching line breaks).
    // Web links are found by zpFindWebLinks (ZPWebLinks.h), which takes
    // every host whole, within the addresses kWebPattern describes.
    static const char* const kWebPattern;
    static const char* const kMobilePattern;

    static platform::Color linkColor();
    static platform::Color pressedColor();

    static std::shared_ptr<QV_ZPEmoji> initWithFrame(const platform::Rect& frame);
    explicit QV_ZPEmoji(platform::Rect frame = {});
    ~QV_ZPEmoji() override;
    std::string className() const override { return "QV_ZPEmoji"; }

    // What a text is laid out for: the label's font, width, picture size
    // and line limit.
    struct Style {
        platform::Font font = platform::Font::systemFont(17);
        int32_t maxWidth = 0;
        int32_t faceWidth = kFaceSize;
        int32_t faceHeight = kFaceSize;
        int numberOfLines = 0;
        // "@name" (at the start or after a space, up to the next space)
        // stands out: a group message that mentions members.
        bool mentions = false;
        bool operator==(const Style&) const = default;
    };

    // A text as setText lays it out for a style: its runs, links and
    // numbers, the attributed text and the size the label takes for it.
    struct LaidOutText {
        // The text as given, and what it was laid out for.
        std::string source;
        Style style;
        // The reading of the emoji codes it was laid out with
        // (codeListsGeneration()).
        uint64_t codesGeneration = 0;
        std::vector<std::string> runs;
        std::vector<platform::TextCheckingResult> matches;
        bool contentEmoji = false;
        bool cut = false;
        platform::AttributedString attributed;
        platform::Size fitted;

        // The layout of the attributed text with these options (a label's
        // width, font, colour, alignment and wrap), made on first use; the
        // last few are kept.
        const platform::TextLayout& drawingLayout(const platform::TextLayout::Options& options) const;

    private:
        struct Drawn {
            platform::TextLayout::Options options;
            std::unique_ptr<platform::TextLayout> layout;
        };
        mutable std::vector<Drawn> drawn_;
    };
    using LaidOutTextRef = std::shared_ptr<const LaidOutText>;

    // The default maxWidth: the screen width less kMaxWidthInset.
    static int32_t defaultMaxWidth();
    // Lays a text out for a style (what setText shows).
    static LaidOutTextRef layOut(std::string text, const Style& style);

    // ---- content
    // Builds the attributed text (runs, pictures, links, numbers), sets it
    // and resizes the label. Hides Label::setText on purpose.
    void setText(std::string text);
    // Shows a text laid out for this label's style, as setText would.
    void setLaidOutText(LaidOutTextRef text);
    // This label's font, maxWidth, picture size and line limit.
    Style style() const;
    // The last text was longer than the label shows.
    bool isCut() const { return cut_; }

    int32_t maxWidth() const { return maxWidth_; }
    void setMaxWidth(int32_t width) { maxWidth_ = width; }
    int32_t faceWidth() const { return faceWidth_; }
    void setFaceWidth(int32_t width) { faceWidth_ = width; }
    int32_t faceHeight() const { return faceHeight_; }
    void setFaceHeight(int32_t height) { faceHeight_ = height; }
    bool showsMentions() const { return mentions_; }
    void setShowsMentions(bool on) { mentions_ = on; }
    // The colour of a mention.
    static platform::Color mentionColor();

    // The runs of the last text, in order (see getImageRange).
    std::vector<std::string> data;
    // The links and numbers found in the last text, in order.
    std::vector<platform::TextCheckingResult> matches;
    // The touch in progress, from touch-down until it ends or is cancelled.
    std::vector<platform::Touch> lastTouches;
    // The number or link the last tap was about.
    std::string textCopy;
    // The last split part held a Unicode emoji or a bracket pair; then no
    // touch highlight is drawn.
    bool contentEmoji = false;
    // The number sheet while it shows.
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionVC;

    // Splits `s` into runs at bracket pairs and "@", appending them to
    // `array`, and goes on with the rest after each split.
    void getImageRange(const std::string& s, std::vector<std::string>& array);
    // The split alone (the chat input splits its pastes the same way): the
    // last run appended is the rest no rule split further.
    static void splitRuns(std::string_view s, std::vector<std::string>& array);
    // Colours and records the matches of `regulaStr` in the last run of
    // `attributedText` (`text`, appended just before): every match becomes
    // a link attribute and a result of `type`.
    void setTextWithAttribute(const std::string& text, platform::AttributedString& attributedText,
                              const std::string& regulaStr, platform::TextCheckingType type);

    // Whether the text holds a Unicode emoji character.
    static bool isContainsEmoji(const std::string& text);

    // ---- touches
    // The UTF-16 index of the character under a point of the label's own
    // coordinates, if any.
    std::optional<size_t> characterIndexAtPoint(platform::Point point) const;
    // Colours the matches by whether they hold `index` (grey) or not (blue).
    void redrawHighlight(std::optional<size_t> index);

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

    // The number sheet's choice: 0 copies textCopy, 1 calls it.
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;

    // Draws the laid-out text shown with the layout it keeps, where the
    // label would draw that text whole; otherwise as a label draws.
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

    // ---- the emoji codes, kept for the process
    struct CodeLists {
        std::vector<std::string> imageArray;
        std::vector<std::string> shortNameArrayE;
        std::vector<std::string> shortNameArrayC;
        bool fetched = false;
    };
    static const CodeLists& codeLists();
    // Counts the readings of the lists: a text laid out under another
    // reading may show other pictures.
    static uint64_t codeListsGeneration();
    // Forgets the lists; the next label made reads them again.
    static void resetCodeListsForTesting();

private:
    void showNumberSheet();
    void openLink();
    // The shown laid-out text's layout for drawing in `bounds`, as the
    // label would lay it out; null where the label draws otherwise (a
    // text set since, a line limit, lines the bounds cut, an underline).
    const platform::TextLayout* shownLayout(const platform::Rect& bounds) const;

    // The text setLaidOutText showed; dropped when the text changes.
    LaidOutTextRef shown_;
    int32_t maxWidth_ = 0;
    int32_t faceWidth_ = kFaceSize;
    int32_t faceHeight_ = kFaceSize;
    bool cut_ = false;
    bool mentions_ = false;
};
