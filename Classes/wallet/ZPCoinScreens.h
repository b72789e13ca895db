#pragma once

// What the coin edition's screens (the coin purchase, its payment and the
// coin withdrawal) share: filling a text's "%@", their labels and the
// fields whose return key closes the keyboard.

#include "Color.h"
#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <string>

namespace platform {
class Label;
class TextField;
class View;
} // namespace platform

namespace zpcoin {

// The text with its first "%@" replaced by `value` (which is not read as a
// pattern).
std::string filled(std::string text, const std::string& value);
// A one-line label added to `parent`.
std::shared_ptr<platform::Label> addLabel(platform::View& parent, platform::Rect frame, const std::string& text,
                                          const platform::Font& font, platform::Color color);
// The return key is "Done" and closes the field's keyboard.
void doneEndsEditing(platform::TextField& field);

} // namespace zpcoin
