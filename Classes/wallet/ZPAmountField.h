#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class TextField;
} // namespace platform

// A yuan amount field: it takes digits and one point with at most two
// decimals (no leading zeros), and a refused key that is no part of an
// amount says why in a toast, so a dropped character is never silent.
namespace zpamountfield {

// Filters `field` as above. The field keeps the keyboard through the hint.
void filterYuan(platform::TextField& field);

// Whether an edit is taken: the field's text before and after it and the
// inserted text (empty for a deletion).
using AcceptsEdit =
    std::function<bool(const std::string& current, const std::string& proposed, const std::string& inserted)>;

// Filters `field` by the screen's own amount rule `accepts`, with the same
// hints as filterYuan for a refused key that is no part of an amount or a
// third decimal.
void filterYuan(platform::TextField& field, AcceptsEdit accepts);

// Filters `field` to a whole count from 1 to `maximum` (digits only, no
// leading zero); `refused` runs for every refused key, to say so.
void filterWholeCount(platform::TextField& field, int64_t maximum, std::function<void()> refused);

// What is wrong with `text` as an amount to pay: "" for a positive amount,
// `zeroKey` for an empty, lone point or zero amount, else the key of the
// text that says what is wrong (more than two decimals, not an amount).
std::string problemKeyOf(const std::string& text, const std::string& zeroKey);

} // namespace zpamountfield
