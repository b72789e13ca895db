#pragma once

#include "Color.h"
#include "Geometry.h"
#include "TextField.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
} // namespace platform
class QV_ZPTextField;

// What the pay-password sheet and the pay-password screen share: six boxes
// that show a dot per digit typed, and the hidden field behind them that
// takes the digits. The digits themselves are never drawn.
namespace zppaypassword {

inline constexpr std::size_t kDigits = 6;
inline constexpr double kDotSide = 10;
inline constexpr double kHairline = 0.5;

// A view of the frame with a hairline border, split by five lines into six
// equal boxes, each holding a round black dot (hidden); the dots are
// appended to `dots` in box order.
std::shared_ptr<platform::View> makeBoxes(platform::Rect frame, platform::Color lineColor,
                                          std::vector<std::shared_ptr<platform::View>>& dots);
// Gives the boxes their field: it becomes first responder whenever the
// boxes come into a window (at once when they are in one) and when the
// boxes are tapped.
void attachField(platform::View& boxes, const std::shared_ptr<platform::TextField>& field);
// Shows the first `count` dots, hides the others.
void showDots(const std::vector<std::shared_ptr<platform::View>>& dots, std::size_t count);
// The hidden field over the boxes' frame: the number pad, masked, no paste.
std::shared_ptr<QV_ZPTextField> makeField(platform::Rect frame);
// The field's filter: a return ends editing and is refused; a deletion
// passes; typed text passes while it is digits and the field stays within
// six characters.
bool acceptsChange(platform::TextField& field, platform::TextRange range, const std::string& replacement);

} // namespace zppaypassword
