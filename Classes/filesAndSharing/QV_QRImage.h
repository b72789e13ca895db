#pragma once

#include "Geometry.h"
#include "Image.h"

#include <string>

// Code pictures: a QR code of a text (with a logo in its middle if wanted)
// or a Code 128 bar code, drawn hard-edged at the size asked for. The QR
// cards, the wallet's receiving code and its payment code draw with it.
//
// QR codes come from libqrencode at error correction level H (so a logo over
// the middle still reads), with a quiet zone of one module. Each module is a
// square of whole pixels at the main screen's scale: every pixel outside the
// logo is pure black or pure white; what the side leaves over after a whole
// number of pixels per module is white around the code. Bar codes are our
// own Code 128 encoder's (code set C for runs of digits, A for control
// characters, B otherwise), one pixel per module, then stretched without
// smoothing. Class operations only; any thread.
class QV_QRImage {
public:
    // Square QR code (level H) of the text's UTF-8 bytes, `side` points,
    // hard-edged modules; nullptr for an empty text, a text too long for a
    // QR code or a side too small for a pixel per module.
    static platform::ImageRef qrImageForStringImageSize(const std::string& text, double side);
    // The same with `logo` drawn centred at logoSide x logoSide (no logo or
    // logoSide <= 0: the plain code).
    static platform::ImageRef qrImageForStringImageSizeLogoImageLogoImageSize(const std::string& text, double side,
                                                                             const platform::ImageRef& logo,
                                                                             double logoSide);
    // Code 128 of the text's ASCII bytes, no quiet zone, stretched to `size`
    // without smoothing; nullptr when the text is not ASCII (or empty).
    static platform::ImageRef barCodeWithStringBCSize(const std::string& text, platform::Size size);
    // The raw bar code: one pixel a module, kRawBarHeight pixels tall, at
    // scale 1; nullptr when the text is not ASCII (or empty).
    static platform::ImageRef generateBarCodeImage(const std::string& text);
    // A code picture stretched to `size` points at the main screen's scale,
    // each pixel copied from the nearest one (no smoothing); nullptr for no
    // picture or an empty size.
    static platform::ImageRef resizeCodeImageWithSize(const platform::ImageRef& image, platform::Size size);

    static constexpr int kRawBarHeight = 32;
    // White modules around the QR code's own.
    static constexpr int kQuietZoneModules = 1;
};
