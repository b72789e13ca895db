#pragma once

#include "Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;

// How a text drawn in a view is cut.
enum class TextCut {
    None,
    // Part of the text is left out behind an ellipsis.
    Ellipsized,
    // Part of the text is left out without a mark (lines past the last one
    // shown, a line cut at the view's edge), or its glyphs reach past what
    // clips them (isInkCut).
    Clipped,
    // The font was made smaller to fit and reached the smallest text size
    // with the text still not fitting.
    Shrunk,
};

const char* textCutName(TextCut cut);

// Whether glyphs drawn over `ink` (the view's own coordinates) reach more
// than kInkSlack points past what clips them: `ownClip` (the view's own
// coordinates) when the view clips its drawing, each clipping view around
// it and the window, up to the first scroll view (what lies past a scroll
// view's edge is scrolled, not cut). Ink wholly out of sight is not cut:
// it is not shown.
inline constexpr double kInkSlack = 1;
bool isInkCut(const View& view, const Rect& ink, std::optional<Rect> ownClip);

// One text drawn cut.
struct TextCutFinding {
    // What the collector was told is on the screen when it was drawn (a
    // screen's and a language's name; empty when nobody said).
    std::string context;
    // "label", "button" (a button's title), "placeholder" (a text field's).
    std::string role;
    // The class of the view that shows it (the button's, for a title).
    std::string viewClass;
    std::string text;
    TextCut cut = TextCut::None;
    bool operator==(const TextCutFinding&) const = default;
};

// The process-wide collector of texts drawn cut: labels, buttons' titles
// and text fields' placeholders report each text they draw cut, unless the
// view is marked as cutting it by design (Label::setCutsByDesign,
// TextField::setPlaceholderCutsByDesign), while the collector is on. A
// test driver turns it on; so does ZPCHAT_TEXT_FIT_REPORT=1 in the
// environment, read once, which also logs each finding once. Each
// distinct finding is kept once, in the order first drawn. Main thread
// only.
class TextFitReport {
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);
    // Names what is drawn from now on (kept in each finding).
    static void setContext(std::string context);
    static const std::string& context();

    static void record(std::string role, std::string viewClass, std::string text, TextCut cut);
    // Reports the texts of every label and text field under `root` (root
    // included) that a drawing would show, as drawing them does, without
    // drawing: what is hidden or transparent, or lies under such a view, is
    // left out. Nothing while the collector is off.
    static void reportShownTexts(const View& root);
    static const std::vector<TextCutFinding>& findings();
    static void clear();
    // Off, no context, no findings (the environment is read again).
    static void resetForTesting();
};

} // namespace platform
