/*
 * Makes chosen substrings of a label tappable. Adding the action puts a recognizer on the label;
 * at a touch it asks the label which character was hit and looks for a substring range holding it.
 * The ranges are worked out from the label's current text each time, so they follow a changed
 * text. A hit is stored when the recognizer is asked whether to begin and handed to the handler
 * once the tap is recognised.
 */
#include "LabelTapActions.h"

#include "Label.h"
#include "TapGestureRecognizer.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace platform {

namespace {

struct ByteRange {
    size_t begin = 0;
    size_t end = 0;
    // The end is exclusive, so 0 to 3 and 3 to 5 touch without overlapping.
    bool overlaps(const ByteRange& other) const { return begin < other.end && other.begin < end; }
};

// The single tap that reports a substring. It recognises only on one: a
// tap elsewhere fails, so the touch goes on as if the label took none.
class LabelTapRecognizer : public TapGestureRecognizer {
public:
    LabelTapRecognizer(std::vector<std::string> strings, LabelTapHandler handler)
        : strings_(std::move(strings)), handler_(std::move(handler)) {
        shouldBegin = [this](GestureRecognizer&) {
            tap_ = tapAtTouch();
            return tap_.has_value();
        };
        addTarget([this](GestureRecognizer&) {
            auto* label = dynamic_cast<Label*>(view());
            if (!label || !tap_ || state() != State::Recognized) return;
            // Moved out and cleared before the handler runs, so each stored hit is delivered once.
            const LabelTap tap = std::move(*tap_);
            tap_.reset();
            if (handler_) handler_(*label, tap);
        });
    }
    std::string className() const override { return "LabelTapRecognizer"; }

private:
    std::optional<LabelTap> tapAtTouch() const {
        auto* label = dynamic_cast<Label*>(view());
        if (!label) return std::nullopt;
        const std::optional<size_t> character = label->characterIndexAtPoint(locationInView(label));
        if (!character) return std::nullopt;
        const auto ranges = tappableRanges(label->text(), strings_);
        for (size_t i = 0; i < ranges.size(); ++i) {
            const auto& range = ranges[i];
            if (range && *character >= range->location && *character < range->end())
                return LabelTap{strings_[i], *range, i};
        }
        return std::nullopt;
    }

    std::vector<std::string> strings_;
    LabelTapHandler handler_;
    std::optional<LabelTap> tap_;
};

} // namespace

// Returns one entry per string, in order, empty where nothing is found; tapAtTouch relies on this
// to use one index for both. Repeated strings take successive occurrences: "ab" three times in "ab
// ab" gives bytes 0 to 2, 3 to 5, and nothing.
std::vector<std::optional<TextRange>> tappableRanges(std::string_view text, const std::vector<std::string>& strings) {
    std::vector<std::optional<TextRange>> ranges;
    std::vector<ByteRange> taken;
    for (const std::string& string : strings) {
        std::optional<TextRange> found;
        // The search moves on by one byte, not past the match, because an overlapping occurrence
        // may be free: in "aaa" with "a" taken first, "aa" is found at 1. Empty strings are
        // skipped.
        for (size_t at = string.empty() ? std::string_view::npos : text.find(string);
             at != std::string_view::npos; at = text.find(string, at + 1)) {
            const ByteRange candidate{at, at + string.size()};
            if (std::any_of(taken.begin(), taken.end(), [&](const ByteRange& t) { return t.overlaps(candidate); }))
                continue;
            taken.push_back(candidate);
            // Hit testing counts in UTF-16 units: the "!" in "é!" is at byte 2 but offset 1, with
            // é as one code point.
            const size_t location = utf16OffsetForUtf8(text, candidate.begin);
            found = TextRange{location, utf16OffsetForUtf8(text, candidate.end) - location};
            break;
        }
        ranges.push_back(found);
    }
    return ranges;
}

void addAttributeTapAction(Label& label, std::vector<std::string> strings, LabelTapHandler handler) {
    // Removing first makes a second call replace the earlier strings and handler.
    removeAttributeTapAction(label);
    label.setUserInteractionEnabled(true);
    label.addGestureRecognizer(std::make_shared<LabelTapRecognizer>(std::move(strings), std::move(handler)));
}

void removeAttributeTapAction(Label& label) {
    // Copied: removing changes the list.
    const std::vector<std::shared_ptr<GestureRecognizer>> recognizers = label.gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        if (dynamic_cast<LabelTapRecognizer*>(recognizer.get())) label.removeGestureRecognizer(recognizer);
    }
}

} // namespace platform
