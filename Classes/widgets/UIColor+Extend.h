#pragma once

#include "Color.h"

#include <string>

// Colours from hexadecimal RGB texts ("#ff8800", "FF8800"). Class
// operations.
class UIColor_Extend {
public:
    // One leading "#" is dropped (only at the very start), then white space
    // and line breaks at both ends, and the rest is upper-cased. Six
    // characters left are read as red, green and blue pairs (each / 255 in
    // single precision) with `alpha`; any other length gives opaque white.
    // A pair is read up to its first character that is no hexadecimal
    // digit: "G0" reads 0, "8G" reads 8.
    static platform::Color hexColorWithStringAlpha(const std::string& text, float alpha);
    // The same with alpha 1.
    static platform::Color hexColorWithString(const std::string& text);
};
