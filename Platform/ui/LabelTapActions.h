#pragma once

#include "Utf16.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Label;

// Given substrings of a label's text made tappable (the names of a likes
// line, each opening its person's profile).

// A tap on one of the substrings.
struct LabelTap {
    std::string string; // the substring as it was given
    TextRange range;    // where it stands in the label's text (UTF-16)
    size_t index = 0;   // its place among the given substrings
};

using LabelTapHandler = std::function<void(Label& label, const LabelTap& tap)>;

// Makes the substrings tappable: a tap on the characters of one calls the
// handler; a tap anywhere else in the label is left to the views and
// recognisers around it. Each substring stands at its first occurrence in
// the text that overlaps none taken by the substrings before it, so a name
// given twice is found twice; one not found (or empty) is not tappable,
// and the others keep their indexes. The places are found in the text the
// label holds when it is tapped. Replaces what an earlier call made
// tappable and turns the label's user interaction on.
void addAttributeTapAction(Label& label, std::vector<std::string> strings, LabelTapHandler handler);
// Takes the tappable substrings away (user interaction stays as it is).
void removeAttributeTapAction(Label& label);

// Where each of `strings` stands in `text` by the rule above (nullopt: not
// found), in UTF-16 units.
std::vector<std::optional<TextRange>> tappableRanges(std::string_view text, const std::vector<std::string>& strings);

} // namespace platform
