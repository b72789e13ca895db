/*
 * Turns row-by-row lists of straight-alpha colours into complete picture files held in a
 * std::string, and checks image pixels against expected colours. The PNG and GIF libraries write
 * through callbacks that append to the string, while libjpeg fills a buffer of its own that is
 * copied and freed. Two helpers make files whose header does not match their data, for testing how
 * a reader copes. On the checking side pixelNear tests the coordinates first and leaves the
 * colours to colorNear. A pixel list must hold width x height entries, except that a single pixel
 * may fill a whole PNG.
 */
#pragma once

// Makes real PNG, JPEG and GIF files in memory with the codec libraries
// themselves, and compares pixels. Shared by the image and canvas tests.

#include "Color.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace imagetest {

// One 8-bit pixel with straight alpha, opaque unless told otherwise. Equality decides which
// colours share a PNG palette entry, so two pixels that differ only in alpha get separate entries.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

inline platform::Color toColor(Rgba p) { return {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0}; }

// The pixel under a point of an image.
inline platform::Color pixelUnder(const platform::Image& image, double x, double y) {
    // Points times scale gives pixels, rounded down: at 2x, 2.75 becomes 5.5 and so pixel 5. With
    // floor, a point just left of 0 lands on pixel -1, where a bare cast would pull it to pixel 0.
    return image.pixel(static_cast<int>(std::floor(x * image.scale())),
                       static_cast<int>(std::floor(y * image.scale())));
}

// A pixel matches when every component is within `tolerance` (0...1).
// Colour components are ignored where both are (nearly) transparent.
inline ::testing::AssertionResult colorNear(const platform::Color& actual, const platform::Color& expected,
                                            double tolerance = 0.02) {
    auto far = [&](double a, double b) { return std::fabs(a - b) > tolerance; };
    bool bad = far(actual.alpha, expected.alpha);
    // Both alphas must be under 0.02 to skip the colours. If only one is, the colours still count,
    // even when the two alphas are within tolerance of each other.
    if (!(actual.alpha < 0.02 && expected.alpha < 0.02))
        bad = bad || far(actual.red, expected.red) || far(actual.green, expected.green) ||
              far(actual.blue, expected.blue);
    if (!bad) return ::testing::AssertionSuccess();
    char buf[200];
    // snprintf cuts the text at the end of the buffer, so very large components cannot overrun it.
    std::snprintf(buf, sizeof buf, "got rgba(%.3f, %.3f, %.3f, %.3f), want rgba(%.3f, %.3f, %.3f, %.3f) +- %.3f",
                  actual.red, actual.green, actual.blue, actual.alpha, expected.red, expected.green, expected.blue,
                  expected.alpha, tolerance);
    return ::testing::AssertionFailure() << buf;
}

inline ::testing::AssertionResult pixelNear(const platform::Image& image, int x, int y,
                                            const platform::Color& expected, double tolerance = 0.02) {
    // Tested before the pixel is fetched, so a picture of the wrong size gives a readable failure
    // instead of a lookup outside it.
    if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight())
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " outside a " << image.pixelWidth()
                                             << "x" << image.pixelHeight() << " image";
    auto r = colorNear(image.pixel(x, y), expected, tolerance);
    if (!r) return ::testing::AssertionFailure() << "at pixel " << x << "," << y << ": " << r.message();
    return r;
}

// ---------------------------------------------------------------- PNG

inline void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    // libpng hands the file over in pieces. The io pointer is the string given to
    // png_set_write_fn, and appending keeps the pieces in order.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A PNG of the given colour type and bit depth holding `pixels` (row by
// row). Grey types take the red component; palette types build the palette
// (with tRNS for alpha) from the distinct pixels. With `headerOnly` the
// header is followed by a few bytes of junk instead of image data. One
// pixel given for a larger picture fills all of it, written row by row (a
// 16384 x 16384 picture costs one row to make). A file gamma above 0 is
// written in a gAMA chunk.
inline std::string pngBytes(int width, int height, int colorType, int bitDepth, const std::vector<Rgba>& pixels,
                            bool interlace = false, bool headerOnly = false, double fileGamma = 0) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here from the call that failed, so this has to be
    // set up ahead of the writing calls. The result is then a test failure and an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write a test picture";
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<Rgba> palette;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // Entries keep the order of first appearance: pixels A, B, A give the palette A, B and the
        // indices 0, 1, 0. The distinct colours must fit the bit depth, at most 4 for 2 bits.
        for (const Rgba& p : pixels)
            if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
        std::vector<png_color> colors;
        std::vector<png_byte> alphas;
        for (const Rgba& p : palette) {
            colors.push_back({p.r, p.g, p.b});
            alphas.push_back(p.a);
        }
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
        // There is one alpha per entry, opaque ones included, so that an alpha and its colour
        // share an index.
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    if (fileGamma > 0) png_set_gAMA(png, info, fileGamma);
    png_write_info(png, info);
    if (headerOnly) {
        // A token image-data chunk so that readers get past the header.
        const png_byte junk[4] = {0, 0, 0, 0};
        // png_write_chunk adds the length and checksum, so the chunk itself is well formed and
        // only its contents are no image stream. The end chunk is left out too, since
        // png_write_end is not reached.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), junk, sizeof junk);
        png_destroy_write_struct(&png, &info);
        return out;
    }
    // Adam7 needs seven passes. After this call libpng picks the pixels of each pass itself,
    // provided every full row is handed over in every pass.
    const int passes = interlace ? png_set_interlace_handling(png) : 1;
    // A 1 x 1 picture also has a single pixel but needs no filling, hence the test of the area.
    const bool uniform = pixels.size() == 1 && static_cast<size_t>(width) * height > 1;
    const int channels = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE ? 1
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                  ? 2
                         : colorType == PNG_COLOR_TYPE_RGB                                         ? 3
                                                                                                   : 4;
    // Rows begin on a byte boundary, so the bits are rounded up: 5 grey pixels at 2 bits are 10
    // bits, and (10 + 7) / 8 = 2 bytes. Rows start out zeroed because samples under 8 bits are
    // ORed in.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(uniform ? 1 : height, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[uniform ? 0 : static_cast<size_t>(y) * width + x];
            std::vector<unsigned> values;
            switch (colorType) {
            case PNG_COLOR_TYPE_GRAY: values = {p.r}; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: values = {p.r, p.a}; break;
            case PNG_COLOR_TYPE_RGB: values = {p.r, p.g, p.b}; break;
            case PNG_COLOR_TYPE_RGB_ALPHA: values = {p.r, p.g, p.b, p.a}; break;
            case PNG_COLOR_TYPE_PALETTE:
                values = {static_cast<unsigned>(std::find(palette.begin(), palette.end(), p) - palette.begin())};
                break;
            }
            for (size_t c = 0; c < values.size(); ++c) {
                const size_t sample = static_cast<size_t>(x) * channels + c;
                unsigned v = values[c];
                // Spreads 0...255 over the range of a sample, rounding down: 128 becomes 128 *
                // 65535 / 255 = 32896 at 16 bits and 128 * 15 / 255 = 7 at 4 bits. Palette indices
                // are not levels and must stay as they are.
                if (colorType != PNG_COLOR_TYPE_PALETTE) v = v * ((1u << bitDepth) - 1) / 255; // rescale
                if (bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first, whatever the machine's own order.
                    rows[y][sample * 2] = static_cast<png_byte>(v >> 8);
                    rows[y][sample * 2 + 1] = static_cast<png_byte>(v & 0xFF);
                } else if (bitDepth == 8) {
                    rows[y][sample] = static_cast<png_byte>(v);
                } else {
                    const size_t bit = sample * bitDepth;
                    // The leftmost pixel takes the high bits. At 2 bits, sample 2 starts at bit 4,
                    // so it goes into byte 0 shifted left by 8 - 2 - 4 = 2.
                    rows[y][bit / 8] |= static_cast<png_byte>(v << (8 - bitDepth - bit % 8));
                }
            }
        }
    }
    // A uniform picture sends its single stored row `height` times in each pass, which keeps
    // memory use at one row.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, rows[uniform ? 0 : y].data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::string rgbaPng(int width, int height, const std::vector<Rgba>& pixels) {
    return pngBytes(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels);
}

// ---------------------------------------------------------------- JPEG

// The APP1 payload of an EXIF block holding only an orientation tag, in
// the given byte order.
inline std::string exifOrientationBlock(int orientation, bool bigEndian = false) {
    // The explicit length keeps both zero bytes; without it the string would end at the first one.
    std::string b("Exif\0\0", 6);
    auto u16 = [&](unsigned v) {
        if (bigEndian) {
            b += static_cast<char>(v >> 8);
            b += static_cast<char>(v & 0xFF);
        } else {
            b += static_cast<char>(v & 0xFF);
            b += static_cast<char>(v >> 8);
        }
    };
    // Two 16-bit halves, ordered by the same flag: 8 becomes 00 00 00 08 big-endian and 08 00 00
    // 00 little-endian.
    auto u32 = [&](unsigned v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    // The TIFF header starts at this mark, and offsets such as the 8 below count from here, not
    // from the start of "Exif".
    b += bigEndian ? "MM" : "II";
    u16(42);
    u32(8);      // IFD0 right after the header
    u16(1);      // one entry
    u16(0x0112); // Orientation
    u16(3);      // SHORT
    u32(1);      // one value
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order, so
    // the padding comes after it.
    u16(static_cast<unsigned>(orientation));
    u16(0);      // padding of the 4-byte value field
    u32(0);      // no next IFD
    return b;
}

// A baseline JPEG without chroma subsampling (so single pixels keep their
// colour closely at quality 100), with an EXIF orientation when given.
inline std::string jpegBytes(int width, int height, const std::vector<Rgba>& pixels, int quality = 100,
                             int orientation = 0, bool bigEndianExif = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // through it. Its standard handler ends the process on a fatal error, so this function has no
    // failure result.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one and may replace it as the file grows. `buffer`
    // and `size` are therefore final only after jpeg_finish_compress, and freeing the memory is
    // left to this function.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets quality and sampling, so both of those
    // are chosen after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // By default brightness is sampled 2 x 2 against the colour components, so one colour sample
    // would cover four pixels. Equal factors give each pixel its own.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (orientation > 0) {
        std::string exif = exifOrientationBlock(orientation, bigEndianExif);
        // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which both selects the source row and ends the
    // loop. Alpha is dropped here.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(cinfo.next_scanline) * width + x];
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// A small JPEG whose frame header claims another size.
inline std::string jpegClaimingSize(int w, int h) {
    std::string b = jpegBytes(8, 8, std::vector<Rgba>(64, Rgba{255, 255, 255, 255}));
    // FF C0 opens the baseline frame header. Two marker bytes, two of length and one of precision
    // put the height at offset 5 and the width at 7, high byte first: a width of 1000 is stored as
    // 3, 232. Both sizes must fit in 16 bits.
    size_t sof = b.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    b[sof + 5] = static_cast<char>(h >> 8);
    b[sof + 6] = static_cast<char>(h & 0xFF);
    b[sof + 7] = static_cast<char>(w >> 8);
    b[sof + 8] = static_cast<char>(w & 0xFF);
    return b;
}

// A photo-like picture: smooth gradients with deterministic noise.
inline std::vector<Rgba> photoPixels(int width, int height) {
    std::vector<Rgba> px(static_cast<size_t>(width) * height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 2^32 by definition, so every run on every machine
            // produces the same noise.
            seed = seed * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat quickly. Modulo
            // 41 gives 0...40, hence noise of -20...20.
            int noise = static_cast<int>((seed >> 24) % 41) - 20;
            // All three channels of a pixel get the same noise. Without the clamp 250 + 20 would
            // wrap to 14 when cut to a byte.
            auto c = [&](int v) { return static_cast<uint8_t>(std::clamp(v + noise, 0, 255)); };
            px[static_cast<size_t>(y) * width + x] = {c(x * 255 / width), c(y * 255 / height),
                                                      c(128 + (x - y) / 4), 255};
        }
    }
    return px;
}

// ---------------------------------------------------------------- GIF

struct GifFrameSpec {
    // The rectangle is placed on the GIF's screen and may be smaller than it. Pixels are listed
    // top row first even for an interlaced frame, since gifBytes does the reordering.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // width x height colour indices
    int delay = 0;                // 1/100 s
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlace = false;
    std::vector<Rgba> localColors; // empty: the global table
};

inline int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the string passed to EGifOpen. Returning the full length tells giflib that all
    // the bytes were taken.
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

inline ColorMapObject* gifColorMap(const std::vector<Rgba>& colors) {
    // Null stands for "no table", which giflib accepts. Otherwise the caller owns the map and has
    // to free it.
    if (colors.empty()) return nullptr;
    // GIF colour tables hold a power of two entries, at least 2: 5 colours give a table of 8 whose
    // last three are black. Alpha is dropped, as GIF marks transparency by an index instead.
    int count = 2;
    while (count < static_cast<int>(colors.size())) count *= 2;
    std::vector<GifColorType> entries(count, GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i) entries[i] = {colors[i].r, colors[i].g, colors[i].b};
    return GifMakeMapObject(count, entries.data());
}

// A GIF89a of a `width` x `height` screen, the global colour table (may be
// empty) and the frames, each with a graphics control extension.
inline std::string gifBytes(int width, int height, const std::vector<Rgba>& globalColors,
                            const std::vector<GifFrameSpec>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif) {
        ADD_FAILURE() << "giflib: " << GifErrorString(error);
        return {};
    }
    // Has to come before the screen description, which is where giflib writes the version into the
    // file.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = gifColorMap(globalColors);
    // `ok` collects the results. After a failure the && skips the later write calls, while the
    // maps are still freed and the file is still closed.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, global) == GIF_OK;
    for (const GifFrameSpec& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphics control extension applies to the image that follows it, so it goes out before
        // the image description.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
        ColorMapObject* local = gifColorMap(f.localColors);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local) == GIF_OK;
        // giflib has made its own copy of the table by now, so this one can go.
        if (local) GifFreeMapObject(local);
        std::vector<int> order;
        if (f.interlace) {
            // giflib writes the interlace flag but expects the lines already in file order. For 10
            // rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < f.height; row += step[pass]) order.push_back(row);
        } else {
            for (int row = 0; row < f.height; ++row) order.push_back(row);
        }
        for (int row : order) {
            // EGifPutLine wants a line it may modify, so each row is copied out of the const
            // frame.
            std::vector<GifPixelType> line(f.indices.begin() + static_cast<size_t>(row) * f.width,
                                           f.indices.begin() + static_cast<size_t>(row + 1) * f.width);
            ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    if (global) GifFreeMapObject(global);
    // Closing writes the trailer and releases `gif`, so a failure here also means an incomplete
    // file.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) ADD_FAILURE() << "giflib could not write a test picture";
    return out;
}

// A frame covering a rectangle with one colour index.
inline GifFrameSpec gifFill(int left, int top, int width, int height, uint8_t index, int delay = 10,
                            int disposal = DISPOSAL_UNSPECIFIED) {
    // Transparency, interlacing and local colours keep their defaults, so the index refers to the
    // global table; a caller can still change them on the returned frame.
    GifFrameSpec f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.indices.assign(static_cast<size_t>(width) * height, index);
    f.delay = delay;
    f.disposal = disposal;
    return f;
}

} // namespace imagetest
