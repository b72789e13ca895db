// The code pictures (QR codes with and without a logo, Code 128 bar codes)
// read back with zbar, as a scanner reads them, and their pixels checked:
// hard-edged modules, the logo in the middle. Then the QR reader of the
// picture browser with zbar as its detector.

#include "CodeScanner.h"
#include "Image.h"
#include "QV_QRImage.h"
#include "QrCodeReader.h"
#include "Screen.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

using platform::CodeScanner;
using platform::Image;
using platform::ImageRef;

namespace {

class QrImageTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::QrCodeReader::resetForTesting();
        platform::Screen::resetForTesting();
    }

    static void useScale(double scale) {
        platform::ScreenProfile profile = platform::ScreenProfile::phone47();
        profile.scale = scale;
        platform::Screen::setProfile(profile);
    }

    // The texts of the codes of that kind zbar reads in the picture.
    static std::vector<std::string> read(const Image& image, CodeScanner::Kind kind) {
        std::vector<std::string> texts;
        for (const auto& code : CodeScanner::scan(image)) {
            if (code.kind == kind) texts.push_back(code.text);
        }
        return texts;
    }

    static bool blackOrWhite(uint32_t pixel) { return pixel == 0xff000000u || pixel == 0xffffffffu; }

    // The pixels that are neither pure black nor pure white, outside `skip`
    // (pixel coordinates, x0 <= x < x1 and y0 <= y < y1).
    static int greyPixels(const Image& image, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0) {
        int grey = 0;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                if (!blackOrWhite(image.rawPixel(x, y))) ++grey;
            }
        }
        return grey;
    }
};

std::string qrImageTestLongText() {
    std::string text;
    for (int i = 0; text.size() < 500; ++i) text += "item " + std::to_string(i) + "; ";
    text.resize(500);
    return text;
}

TEST_F(QrImageTest, TextsReadBackAtEverySizeWithHardEdgedModules) {
    const std::vector<std::string> texts = {
        "https://example.org/pay?userId=10086",
        "收款码：张三向你收款 ¥10.00",
        R"({"userId":"10086","userName":"安妮","money":"10.00","desStr":"午饭"})",
        qrImageTestLongText(),
    };
    // Sides that are and are not a whole number of pixels per module.
    const std::vector<double> sides = {150, 200, 257.5};
    for (const double scale : {2.0, 3.0}) {
        useScale(scale);
        for (const auto& text : texts) {
            for (const double side : sides) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", side " << side << ", text "
                                                << text.substr(0, 20));
                ImageRef image = QV_QRImage::qrImageForStringImageSize(text, side);
                ASSERT_TRUE(image);
                const int pixels = static_cast<int>(std::ceil(side * scale));
                EXPECT_EQ(image->pixelWidth(), pixels);
                EXPECT_EQ(image->pixelHeight(), pixels);
                EXPECT_EQ(image->scale(), scale);
                EXPECT_NEAR(image->size().width, side, 1 / scale);
                EXPECT_EQ(greyPixels(*image), 0);
                EXPECT_EQ(read(*image, CodeScanner::Kind::QrCode), std::vector<std::string>{text});

                // The finders' top edges: runs of 7 whole-pixel modules,
                // the top-left one as far from the left as from the top,
                // the top-right one as far from the right (to a pixel: the
                // code is centred).
                int top = -1;
                for (int d = 0; d < pixels && top < 0; ++d) {
                    if (image->rawPixel(d, d) == 0xff000000u) top = d;
                }
                ASSERT_GT(top, 0);
                EXPECT_EQ(image->rawPixel(top, top - 1), 0xffffffffu);
                int run = 0;
                while (image->rawPixel(top + run, top) == 0xff000000u) ++run;
                EXPECT_EQ(run % 7, 0);
                int right = pixels - 1;
                while (image->rawPixel(right, top) != 0xff000000u) --right;
                EXPECT_LE(std::abs(pixels - 1 - right - top), 1);
                int rightRun = 0;
                while (image->rawPixel(right - rightRun, top) == 0xff000000u) ++rightRun;
                EXPECT_EQ(rightRun, run);
            }
        }
    }
}

TEST_F(QrImageTest, TheLogoLandsCentredAndTheCodeStillReads) {
    useScale(2);
    const std::string text = R"({"userId":"10086","userName":"Ann"})";
    const ImageRef logo = Image::solidColor(platform::Color::redColor(), {10, 10});
    ImageRef image = QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(text, 200, logo, 45);
    ASSERT_TRUE(image);
    // The logo's 90 x 90 pixels from (155, 155) are red; nothing else is.
    int minX = 400, minY = 400, maxX = -1, maxY = -1;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (image->pixel(x, y) != platform::Color::redColor()) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    EXPECT_EQ(minX, 155);
    EXPECT_EQ(minY, 155);
    EXPECT_EQ(maxX, 244);
    EXPECT_EQ(maxY, 244);
    EXPECT_EQ(greyPixels(*image, 155, 155, 245, 245), 0);
    EXPECT_EQ(read(*image, CodeScanner::Kind::QrCode), std::vector<std::string>{text});

    // No logo, or a logo of no size: the plain code, pixel for pixel.
    const ImageRef plain = QV_QRImage::qrImageForStringImageSize(text, 200);
    ASSERT_TRUE(plain);
    for (const auto& other : {QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(text, 200, nullptr, 45),
                              QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(text, 200, logo, 0),
                              QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(text, 200, logo, -3)}) {
        ASSERT_TRUE(other);
        EXPECT_TRUE(PixelProbe::samePicture(other, plain));
    }
}

TEST_F(QrImageTest, NoCodeForAnEmptyOrOverlongTextOrASideWithoutAPixelPerModule) {
    useScale(2);
    EXPECT_FALSE(QV_QRImage::qrImageForStringImageSize("", 200));
    EXPECT_FALSE(QV_QRImage::qrImageForStringImageSize(std::string(3000, 'x'), 200));
    EXPECT_FALSE(QV_QRImage::qrImageForStringImageSize("10086", 5));
    EXPECT_FALSE(QV_QRImage::qrImageForStringImageSize("10086", 0));
}

TEST_F(QrImageTest, BarCodesReadBackStretchedWithoutSmoothing) {
    const std::vector<std::string> texts = {
        "12345678901234567890", // the payment code: 20 digits, all in code set C
        "28",                    // two digits alone
        "123456789",             // an odd run: one digit before code set C
        "AB1234567cd",           // a run of seven in the middle
        "Pay-Code 42x",          // code set B throughout
        "line\tend\r\n",         // control characters (code set A)
    };
    for (const double scale : {2.0, 3.0}) {
        useScale(scale);
        for (const auto& text : texts) {
            for (const platform::Size size : {platform::Size(300, 80), platform::Size(347.5, 61)}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", width " << size.width << ", text " << text);
                ImageRef image = QV_QRImage::barCodeWithStringBCSize(text, size);
                ASSERT_TRUE(image);
                EXPECT_EQ(image->pixelWidth(), static_cast<int>(std::ceil(size.width * scale)));
                EXPECT_EQ(image->pixelHeight(), static_cast<int>(std::ceil(size.height * scale)));
                EXPECT_EQ(greyPixels(*image), 0);
                // No quiet zone: the first and last columns are bars.
                EXPECT_EQ(image->rawPixel(0, 0), 0xff000000u);
                EXPECT_EQ(image->rawPixel(image->pixelWidth() - 1, image->pixelHeight() - 1), 0xff000000u);
                // A scanner needs the margin its paper gives it.
                auto onPaper = Image::fromDrawing({size.width + 40, size.height + 40}, scale, [&](platform::Canvas& c) {
                    c.clear(platform::Color::whiteColor());
                    c.drawImage(*image, platform::Rect(20, 20, size.width, size.height));
                });
                EXPECT_EQ(read(*onPaper, CodeScanner::Kind::Code128), std::vector<std::string>{text});
            }
        }
    }
}

TEST_F(QrImageTest, NoBarCodeForTextThatIsNotAscii) {
    useScale(2);
    for (const std::string text : {"", "12345中文", "café", "\xff"}) {
        EXPECT_FALSE(QV_QRImage::barCodeWithStringBCSize(text, {300, 80})) << text;
        EXPECT_FALSE(QV_QRImage::generateBarCodeImage(text)) << text;
    }
    EXPECT_FALSE(QV_QRImage::resizeCodeImageWithSize(nullptr, {300, 80}));
    EXPECT_FALSE(QV_QRImage::barCodeWithStringBCSize("123", {0, 80}));
}

TEST_F(QrImageTest, TheQrCodeReaderFindsTheTextOfADrawnCodeAndNothingInAPlainPicture) {
    useScale(2);
    CodeScanner::installAsQrCodeReaderDetector();
    const std::string text = "{\"userId\":\"10086\",\"userName\":\"安妮\"}";
    const ImageRef code = QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(
        text, 160, Image::solidColor(platform::Color::blueColor(), {8, 8}), 36);
    // The code on a photo-like picture, as a saved receiving code is sent.
    const ImageRef photo = Image::linearGradient({320, 480}, {platform::Color::rgba(1, 0.6, 0.2), platform::Color::rgba(0.4, 0.1, 0.6)},
                                                 {0, 0}, {320, 480}, 2);
    const ImageRef card = Image::fromDrawing({320, 480}, 2, [&](platform::Canvas& c) {
        c.drawImage(*photo, platform::Rect(0, 0, 320, 480));
        c.drawImage(*code, platform::Rect(80, 160, 160, 160));
    });
    EXPECT_EQ(platform::QrCodeReader::read(code), text);
    EXPECT_EQ(platform::QrCodeReader::read(card), text);
    EXPECT_EQ(platform::QrCodeReader::read(photo), std::nullopt);
    // A bar code is no QR code.
    EXPECT_EQ(platform::QrCodeReader::read(QV_QRImage::barCodeWithStringBCSize("12345678901234567890", {300, 80})),
              std::nullopt);
}

} // namespace

namespace {

// A code sent as a chat picture comes back as a JPEG of the chat's quality
// (0.4): its modules ring and its white is grey in places.
TEST_F(QrImageTest, ACodeReadsBackAfterTheChatsJpegCompression) {
    useScale(1);
    const std::string text = "https://example.org/hello";
    for (const double side : {396.0, 200.0, 800.0}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        const ImageRef code = QV_QRImage::qrImageForStringImageSize(text, side);
        ASSERT_TRUE(code);
        for (const double quality : {0.4, 0.1}) {
            const ImageRef sent = Image::decode(code->jpegData(quality));
            ASSERT_TRUE(sent);
            EXPECT_EQ(CodeScanner::firstQrCode(*sent), text) << "quality " << quality;
        }
    }
    // Nothing is read into a picture without a code, on either pass.
    const ImageRef plain = Image::linearGradient({300, 300}, {platform::Color::whiteColor(), platform::Color::blackColor()},
                                                 {0, 0}, {300, 300}, 1);
    EXPECT_EQ(CodeScanner::firstQrCode(*Image::decode(plain->jpegData(0.4))), std::nullopt);
}

} // namespace

namespace {

// A 12-megapixel photo is read shrunk first; a code too fine for that
// still reads at the full size.
TEST_F(QrImageTest, ACodeInALargePhotoReadsWhetherItIsLargeOrFine) {
    useScale(1);
    struct Case {
        const char* text;
        double side; // the code's side in photo pixels, margin included
    };
    for (const Case& c : {Case{"https://example.org/large", 1200}, Case{"https://example.org/fine", 110}}) {
        SCOPED_TRACE(c.text);
        const ImageRef code = QV_QRImage::qrImageForStringImageSize(c.text, c.side);
        ASSERT_TRUE(code);
        const ImageRef photo = Image::fromDrawing({4000, 3000}, 1, [&](platform::Canvas& canvas) {
            canvas.fillRect(platform::Rect(0, 0, 4000, 3000), platform::Color::rgba(0.5, 0.45, 0.3));
            canvas.fillRect(platform::Rect(2500, 1500, c.side + 40, c.side + 40), platform::Color::whiteColor());
            canvas.drawImage(*code, platform::Rect(2520, 1520, c.side, c.side));
        });
        EXPECT_EQ(CodeScanner::firstQrCode(*photo), std::string(c.text));
    }
}

} // namespace
