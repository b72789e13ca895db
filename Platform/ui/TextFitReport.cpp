/*
 * Collects texts that are drawn cut and decides whether a view's glyphs are cut by the views
 * around them. Views pass their result to record, which drops uncut texts and repeats and tags the
 * rest with the current context; reportShownTexts gathers the same reports by walking a view tree.
 * All of it shares one process-wide state, whose on/off switch is taken from the environment on
 * first use unless set before.
 */
#include "TextFitReport.h"

#include "Label.h"
#include "Log.h"
#include "ScrollView.h"
#include "TextField.h"
#include "View.h"
#include "Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {

namespace {

struct TextFitReportState {
    std::optional<bool> enabled; // unset: the environment decides
    // Switched on only by the environment; setEnabled leaves it alone, so turning the collector on
    // in code doesn't itself start logging.
    bool logs = false;
    std::string context;
    std::vector<TextCutFinding> findings;
};

TextFitReportState& textFitReportState() {
    static TextFitReportState state;
    return state;
}

} // namespace

const char* textCutName(TextCut cut) {
    switch (cut) {
    case TextCut::None: return "none";
    case TextCut::Ellipsized: return "ellipsized";
    case TextCut::Clipped: return "clipped";
    case TextCut::Shrunk: return "shrunk";
    }
    return "none";
}

bool isInkCut(const View& view, const Rect& ink, std::optional<Rect> ownClip) {
    // All rects are compared in window coordinates, since the clips come from different views.
    const Rect drawn = view.convertRectTo(ink, nullptr);
    std::optional<Rect> clip;
    auto cutBy = [&clip](const Rect& r) { clip = clip ? clip->intersection(r) : r; };
    if (ownClip) cutBy(view.convertRectTo(*ownClip, nullptr));
    bool scrolls = false;
    for (auto around = view.superview(); around; around = around->superview()) {
        if (dynamic_cast<const ScrollView*>(around.get())) {
            // Stops before the scroll view's own clip is added, and the window's edge is then
            // skipped too; clips found below it still count.
            scrolls = true;
            break;
        }
        if (around->clipsToBounds()) cutBy(around->frameInWindow());
    }
    if (!scrolls) {
        if (const Window* shownIn = view.window()) cutBy(shownIn->bounds());
    }
    if (!clip || !drawn.intersects(*clip)) return false;
    // With a clip from 0 to 100, ink reaching 100.8 is within the slack, while ink reaching 101.5
    // is cut.
    return !clip->inset(-kInkSlack, -kInkSlack).contains(drawn);
}

bool TextFitReport::isEnabled() {
    TextFitReportState& state = textFitReportState();
    // Runs once, until resetForTesting; a setEnabled call before it means the environment isn't
    // read.
    if (!state.enabled) {
        const char* value = std::getenv("ZPCHAT_TEXT_FIT_REPORT");
        state.enabled = value && std::strcmp(value, "1") == 0;
        state.logs = *state.enabled;
    }
    return *state.enabled;
}

void TextFitReport::setEnabled(bool enabled) { textFitReportState().enabled = enabled; }

void TextFitReport::setContext(std::string context) { textFitReportState().context = std::move(context); }

const std::string& TextFitReport::context() { return textFitReportState().context; }

void TextFitReport::record(std::string role, std::string viewClass, std::string text, TextCut cut) {
    if (cut == TextCut::None || !isEnabled()) return;
    TextFitReportState& state = textFitReportState();
    TextCutFinding finding{state.context, std::move(role), std::move(viewClass), std::move(text), cut};
    // Equality covers every field, so the same text cut in another context is a separate finding.
    if (std::find(state.findings.begin(), state.findings.end(), finding) != state.findings.end()) return;
    if (state.logs) {
        // Reads from finding, because the parameters have been moved from.
        ZPLOG_WARN("text cut: {} {} in {} ({}): \"{}\"", textCutName(cut), finding.role, finding.viewClass,
                   finding.context, finding.text);
    }
    state.findings.push_back(std::move(finding));
}

void TextFitReport::reportShownTexts(const View& root) {
    if (!isEnabled()) return;
    // Returning here skips the whole subtree, as subviews of a hidden or transparent view aren't
    // shown either.
    if (root.isHidden() || root.presentationAlpha() <= 0) return;
    if (const auto* label = dynamic_cast<const Label*>(&root)) label->reportTextCut();
    if (const auto* field = dynamic_cast<const TextField*>(&root)) field->reportPlaceholderCut();
    for (const auto& sub : root.subviews()) reportShownTexts(*sub);
}

// A reference to the live list: later records and clear change it, so copy it to keep a snapshot.
const std::vector<TextCutFinding>& TextFitReport::findings() { return textFitReportState().findings; }

// Keeps the switch and context; a text still drawn cut is recorded again afterwards.
void TextFitReport::clear() { textFitReportState().findings.clear(); }

void TextFitReport::resetForTesting() { textFitReportState() = TextFitReportState{}; }

} // namespace platform
