#pragma once

// Pictures of emoji drawn from the colour emoji font (fonts-noto-color-emoji)
// through Platform/graphics, shared by the build-time generators of the face
// images and of the emoji list's pictures.

#include "Image.h"

#include <memory>
#include <string>

// Whether fontconfig knows the colour emoji font's family.
bool emojiFontInstalled();

// The emoji (a UTF-8 sequence as Unicode gives it, U+FE0F included) drawn
// `drawSize` points large, cut to its ink and fitted into a square of
// `pixels` pixels (scale 1). Null, with the reason in `error`, when the font
// has no single picture for it (a missing glyph, or a sequence the font does
// not join, which comes out as several pictures side by side), when nothing
// was drawn, or when another font drew it (a fallback glyph takes the text
// colour, which the colour font's pictures ignore: the emoji is drawn in two
// text colours and the two must agree).
std::shared_ptr<const platform::Image> drawEmojiPicture(const std::string& emoji, int pixels, double drawSize,
                                                        std::string& error);
