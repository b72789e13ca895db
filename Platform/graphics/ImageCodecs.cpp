/*
 * Turns PNG, JPEG and GIF bytes into premultiplied ARGB32 images, and images back into PNG or JPEG
 * bytes. A decoder reads the header, checks the stored size and lets fittedSize choose the output
 * size. When that is smaller, PNG and JPEG rows pass through RowShrinker, while GIF frames are
 * composed directly at the output size. Code that a library error can jump out of keeps its state
 * in a struct owned by the caller, which cleans up after success and failure alike. Failures are
 * logged and give null or an empty string.
 */
#include "ImageCodecs.h"

#include "ImageCairo.h"
#include "Log.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>
#include <png.h>

namespace platform::codecs {

using imagecairo::acceptablePixelSize;
using imagecairo::kMaxDecodeSide;

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// Where alpha sits in a pixel's bytes.
constexpr int kAlphaByte = kLittleEndian ? 3 : 0;

// Premultiplied ARGB32 in memory order: B G R A on little-endian machines.
inline uint32_t packArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Adding 127 rounds to the nearest value: 3 at alpha 128 is 1.51 and becomes 2. The result never
// exceeds the alpha, which premultiplied pixels require.
inline uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// The rounded inverse of premultiply, though not an exact one: 200 at alpha 128 is stored as 100
// and comes back as 199. Alpha 0 holds no colour and would divide by zero; a colour larger than
// its alpha is capped at 255.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    unsigned v = (c * 255u + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Straight BGRA/ARGB (Cairo's byte order) to premultiplied, in place.
void premultiplyPixels(uint8_t* d, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t p;
        // Copying through a local integer avoids alignment and aliasing trouble with the byte
        // buffer.
        std::memcpy(&p, d + i * 4, 4);
        uint8_t a = p >> 24;
        if (a == 255) continue;
        p = packArgb(a, premultiply((p >> 16) & 0xFF, a), premultiply((p >> 8) & 0xFF, a), premultiply(p & 0xFF, a));
        std::memcpy(d + i * 4, &p, 4);
    }
}

// Shrinks a picture given as ARGB32 rows in Cairo's byte order, top to
// bottom, into `out` (no larger on either side): each pixel of `out` is the
// mean of up to kSamples x kSamples pixels spread evenly over those it
// covers (all of them when they are fewer), premultiplied first when the
// rows are straight. Holds one row of sums besides `out`, and touches only
// the pixels it samples.
class RowShrinker {
public:
    // Per side, so an output pixel is the mean of at most four source pixels however strong the
    // reduction.
    static constexpr int kSamples = 2;

    // Works out in advance which columns and rows are sampled, so addRow does no position
    // arithmetic per pixel. `out` is kept by reference and must outlive the shrinker.
    RowShrinker(int width, int height, Image& out, bool straightAlpha)
        : out_(out), height_(height), straight_(straightAlpha), rowSampled_(static_cast<size_t>(height), 0),
          columnCount_(static_cast<size_t>(out.pixelWidth()), 0), sums_(static_cast<size_t>(out.pixelWidth()) * 4, 0) {
        for (int tx = 0; tx < out.pixelWidth(); ++tx)
            for (int x : samples(width, out.pixelWidth(), tx)) {
                // Entries are added in ascending x, so addRow walks through a source row from left
                // to right.
                columns_.push_back({x, tx});
                ++columnCount_[tx];
            }
        for (int ty = 0; ty < out.pixelHeight(); ++ty)
            for (int y : samples(height, out.pixelHeight(), ty)) rowSampled_[y] = 1;
    }

    // Expects each source row once, from top to bottom, because the row number is counted here and
    // not passed in. Unsampled rows still have to be handed over to keep that count right; rows
    // beyond the height are ignored.
    void addRow(const uint8_t* row) {
        if (y_ >= height_) return;
        const int target = targetRow(y_);
        if (rowSampled_[y_]) {
            const Column* c = columns_.data();
            const Column* end = c + columns_.size();
            uint64_t* sums = sums_.data();
            uint8_t pixel[4];
            for (; c != end; ++c) {
                const uint8_t* p = row + static_cast<size_t>(c->x) * 4;
                // Colours are averaged premultiplied, so that a transparent pixel's hidden colour
                // does not tint the result. The conversion works on a copy and leaves the caller's
                // row unchanged.
                if (straight_ && p[kAlphaByte] != 255) {
                    std::memcpy(pixel, p, 4);
                    premultiplyPixels(pixel, 1);
                    p = pixel;
                }
                uint64_t* sum = sums + static_cast<size_t>(c->target) * 4;
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
                sum[3] += p[3];
            }
            ++rows_;
        }
        ++y_;
        // An output row is finished when the next source row belongs to another one. Shrinking 5
        // rows to 2 maps them to 0, 0, 0, 1, 1, so rows 2 and 4 trigger the flush.
        if (y_ == height_ || targetRow(y_) != target) flush(target);
    }

private:
    struct Column {
        int x;      // in the source
        int target; // in `out`
    };

    // The source positions sampled for target position t of `targets`
    // along a side of `sources`.
    static std::vector<int> samples(int sources, int targets, int t) {
        // Rounding this division up makes the range exactly the positions that targetRow, which
        // rounds down, assigns to t. For 5 rows to 2 the ranges are 0 to 2 and 3 to 4. If the two
        // disagreed, samples would be averaged into the wrong output row.
        const int64_t from = (int64_t(t) * sources + targets - 1) / targets;
        const int64_t to = (int64_t(t + 1) * sources + targets - 1) / targets;
        const int64_t n = to - from;
        std::vector<int> out;
        if (n <= kSamples) {
            for (int64_t v = from; v < to; ++v) out.push_back(static_cast<int>(v));
        } else {
            // Takes the middle of each of kSamples equal parts: 8 covered pixels are sampled at
            // offsets 2 and 6.
            for (int i = 0; i < kSamples; ++i) out.push_back(static_cast<int>(from + (2 * i + 1) * n / (2 * kSamples)));
        }
        return out;
    }

    int targetRow(int y) const { return static_cast<int>(int64_t(y) * out_.pixelHeight() / height_); }

    // Divides each sum by the number of samples behind it, columns times rows, rounded to nearest,
    // and writes one output row. The sums and the row count are then cleared for the next one.
    void flush(int target) {
        uint8_t* dst = out_.mutableData() + static_cast<size_t>(target) * out_.stride();
        for (size_t x = 0; x < columnCount_.size(); ++x) {
            const uint64_t n = uint64_t(columnCount_[x]) * rows_;
            if (n == 0) continue;
            for (int k = 0; k < 4; ++k) dst[x * 4 + k] = static_cast<uint8_t>((sums_[x * 4 + k] + n / 2) / n);
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        rows_ = 0;
    }

    Image& out_;
    int height_;
    bool straight_;
    // Source rows received so far, which is also the index of the next.
    int y_ = 0;
    // Sampled rows added to the sums since the last flush.
    int rows_ = 0;
    // One flag per source row; an unflagged row is counted but its pixels are not read.
    std::vector<char> rowSampled_;
    std::vector<Column> columns_;
    std::vector<int> columnCount_;
    // Four sums per output pixel, one for each byte position, so the byte order passes through
    // unchanged.
    std::vector<uint64_t> sums_;
};

bool sameSize(PixelBound a, int64_t width, int64_t height) { return a.width == width && a.height == height; }

} // namespace

// Returns the stored size when there is no bound or the picture already fits, which callers detect
// with sameSize. Both results are cast to int, so the size should have passed acceptablePixelSize
// first.
PixelBound fittedSize(int64_t width, int64_t height, PixelBound bound) {
    if (!bound.bounds() || (width <= bound.width && height <= bound.height))
        return {static_cast<int>(width), static_cast<int>(height)};
    // The tighter side decides, which keeps the proportions: 8000x2000 in 4096x4096 gives f =
    // 0.512 and 4096x1024. A very thin picture such as 10000x1 would round to height 0 and is held
    // at 1.
    const double f = std::min(double(bound.width) / double(width), double(bound.height) / double(height));
    return {static_cast<int>(std::clamp<int64_t>(std::llround(double(width) * f), 1, bound.width)),
            static_cast<int>(std::clamp<int64_t>(std::llround(double(height) * f), 1, bound.height))};
}

// Looks only at the leading signature, with the length checked before each comparison. A match
// says nothing about whether the rest can be decoded.
Format sniff(std::string_view b) {
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return Format::Jpeg;
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return Format::Gif;
    return Format::Unknown;
}

// ---------------------------------------------------------------- PNG

namespace {

// Reading a PNG row by row (libpng's own interface) to shrink it on the way:
// the same conversions as the whole-picture reader (8-bit sRGB, alpha
// straight, Cairo's byte order), then premultiplied and averaged.
struct PngShrink {
    // A view, not a copy: the caller's data must stay in place until the decode ends.
    std::string_view bytes;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::shared_ptr<Image> image;
    std::shared_ptr<Image> passImage; // an interlaced picture's last pass, when it has fewer rows
    std::vector<uint8_t> row;
    // Writes into image or passImage, which this struct keeps alive for it.
    std::unique_ptr<RowShrinker> shrinker;
    std::string message;
};

// pos never passes the end, so the subtraction cannot wrap. A request for more than is left ends
// in png_error, which does not return.
void pngShrinkRead(png_structp png, png_bytep out, size_t length) {
    auto* d = static_cast<PngShrink*>(png_get_io_ptr(png));
    if (d->bytes.size() - d->pos < length) png_error(png, "data ends early");
    std::memcpy(out, d->bytes.data() + d->pos, length);
    d->pos += length;
}

[[noreturn]] void pngShrinkError(png_structp png, png_const_charp message) {
    // The text is copied before the jump because the caller logs it after the libpng structs are
    // gone.
    static_cast<PngShrink*>(png_get_error_ptr(png))->message = message ? message : "";
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings to standard error.
void pngShrinkWarning(png_structp, png_const_charp) {}

// May be left at any libpng call by a jump that runs no destructors, so whatever owns memory is
// kept in `d` and not in local variables.
void pngShrinkBody(PngShrink& d) {
    png_structp png = d.png;
    png_set_read_fn(png, &d, pngShrinkRead);
    png_read_info(png, d.info);
    const png_uint_32 width = png_get_image_width(png, d.info), height = png_get_image_height(png, d.info);
    // Palettes, low-depth greys and transparency entries become full 8-bit samples here; the calls
    // that follow bring greys, 16-bit samples and missing alpha to the same four-byte form.
    // RowShrinker and the size of d.row depend on that form.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_scale_16(png);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (kLittleEndian) png_set_bgr(png);
    else png_set_swap_alpha(png);
    const bool interlaced = png_get_interlace_type(png, d.info) != PNG_INTERLACE_NONE;
    // Puts the conversions requested above into effect, so it has to follow them and precede the
    // first row.
    png_read_update_info(png, d.info);
    d.row.resize(static_cast<size_t>(width) * 4);
    auto readRow = [&](bool keep) {
        png_read_row(png, d.row.data(), nullptr);
        if (keep) d.shrinker->addRow(d.row.data());
    };
    if (!interlaced) {
        d.shrinker = std::make_unique<RowShrinker>(width, height, *d.image, true);
        for (png_uint_32 y = 0; y < height; ++y) readRow(true);
        return;
    }
    // Adam7's last pass holds every other row whole: the earlier passes are
    // read past and the picture is made from those rows, shrunk to at most
    // their number and then stretched to the height when it is more.
    const int rows = static_cast<int>(PNG_PASS_ROWS(height, 6));
    // RowShrinker cannot enlarge. A picture 1000 rows high has 500 rows in its last pass, so an
    // output of 800 rows is first made 500 high and stretched afterwards.
    if (rows < d.image->pixelHeight())
        d.passImage = std::make_shared<Image>(d.image->pixelWidth(), rows, d.image->scale());
    d.shrinker = std::make_unique<RowShrinker>(width, rows, d.passImage ? *d.passImage : *d.image, true);
    for (int pass = 0; pass < 7; ++pass) {
        // A pass without columns has no rows in the data, and reading for it would consume rows of
        // a later pass. A picture one pixel wide has such passes.
        if (PNG_PASS_COLS(width, pass) == 0) continue;
        // The earlier passes are read although their pixels are dropped, since the compressed
        // stream can only be read in order.
        for (png_uint_32 y = 0; y < PNG_PASS_ROWS(height, pass); ++y) readRow(pass == 6);
    }
    if (!d.passImage) return;
    Image& out = *d.image;
    // Each output row copies the pass row at the same relative height: with 800 rows from 500, row
    // 799 takes row 499.
    for (int y = 0; y < out.pixelHeight(); ++y)
        std::memcpy(out.mutableData() + static_cast<size_t>(y) * out.stride(),
                    d.passImage->data() + static_cast<size_t>(int64_t(y) * rows / out.pixelHeight()) * d.passImage->stride(),
                    static_cast<size_t>(out.pixelWidth()) * 4);
}

// Holds the setjmp in a frame that stays active for the whole body, as a jump into a returned
// function is undefined. It frees nothing; the caller does that for both results.
bool pngShrinkProtected(PngShrink& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    pngShrinkBody(d);
    return true;
}

std::shared_ptr<Image> shrunkImage(const Image& full, PixelBound size) {
    auto out = std::make_shared<Image>(size.width, size.height, full.scale());
    // The full picture is already premultiplied, so the shrinker must not do it a second time.
    RowShrinker shrinker(full.pixelWidth(), full.pixelHeight(), *out, false);
    for (int y = 0; y < full.pixelHeight(); ++y) shrinker.addRow(full.data() + static_cast<size_t>(y) * full.stride());
    return out;
}

std::shared_ptr<Image> decodePngShrunk(std::string_view bytes, double scale, int64_t width, int64_t height,
                                       PixelBound size) {
    // One row has no Adam7 last pass to make the picture from; it is read
    // whole (a row of pixels) and then shrunk.
    if (height < 2) {
        auto full = decodePng(bytes, scale);
        return full ? shrunkImage(*full, size) : nullptr;
    }
    // Kept on the heap, outside the frames a libpng error jumps over, so its contents are still
    // valid when the error is logged.
    auto d = std::make_unique<PngShrink>();
    d->bytes = bytes;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d.get(), pngShrinkError, pngShrinkWarning);
    if (d->png) d->info = png_create_info_struct(d->png);
    if (!d->png || !d->info) {
        ZPLOG_WARN("PNG: cannot start a decoder");
        png_destroy_read_struct(&d->png, &d->info, nullptr);
        return nullptr;
    }
    d->image = std::make_shared<Image>(size.width, size.height, scale);
    const bool ok = pngShrinkProtected(*d);
    // Reached after success and after a jump, so the libpng structs are released in one place. The
    // image belongs to `d` and is not affected.
    png_destroy_read_struct(&d->png, &d->info, nullptr);
    if (!ok) {
        ZPLOG_WARN("PNG: cannot decode {}x{} picture: {}", width, height, d->message);
        return nullptr;
    }
    return d->image;
}

} // namespace

std::shared_ptr<Image> decodePng(std::string_view bytes, double scale, PixelBound bound) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // This simplified libpng interface reports errors through its return value and png.message, so
    // no setjmp is needed on this path.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        ZPLOG_WARN("PNG: unreadable header: {}", png.message);
        png_image_free(&png);
        return nullptr;
    }
    // Checked from the header alone, before memory for the pixels is allocated.
    if (!acceptablePixelSize(png.width, png.height, kMaxDecodeSide, "PNG")) {
        png_image_free(&png);
        return nullptr;
    }
    if (const PixelBound size = fittedSize(png.width, png.height, bound); !sameSize(size, png.width, png.height)) {
        // Shrinking uses libpng's row interface, which starts again at the first byte, so this
        // reader is released first.
        png_image_free(&png);
        return decodePngShrunk(bytes, scale, png.width, png.height, size);
    }
    // 16-bit samples without gamma information are sRGB, as every other
    // reader takes them (libpng would assume linear light).
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // 8-bit sRGB output with alpha, not premultiplied, in Cairo's byte order.
    png.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    auto image = std::make_shared<Image>(static_cast<int>(png.width), static_cast<int>(png.height), scale);
    // libpng counts the stride in samples; at 8 bits each that equals the byte stride of the
    // image.
    if (!png_image_finish_read(&png, nullptr, image->mutableData(), image->stride(), nullptr)) {
        ZPLOG_WARN("PNG: cannot decode {}x{} picture: {}", png.width, png.height, png.message);
        png_image_free(&png);
        return nullptr;
    }
    png_image_free(&png);
    // Treats the image as one run of pixels, which relies on rows following each other without
    // padding.
    premultiplyPixels(image->mutableData(), static_cast<size_t>(image->pixelWidth()) * image->pixelHeight());
    return image;
}

// Converts to straight RGBA first, because PNG stores colour without alpha multiplied in, then
// compresses the result in memory. An empty string means failure.
std::string encodePng(const Image& image, PngEffort effort) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) {
        ZPLOG_WARN("PNG: cannot encode an empty picture");
        return {};
    }
    // Straight RGBA rows from the premultiplied ARGB32 ones, read in place
    // (a picture is most of a snapshot's cost); opaque pixels need no division.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const uint8_t* rows = image.data();
    const size_t stride = static_cast<size_t>(image.stride());
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = rows + static_cast<size_t>(y) * stride;
        uint8_t* o = &rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, in += 4, o += 4) {
            uint32_t p;
            std::memcpy(&p, in, 4);
            const uint8_t a = p >> 24;
            const uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a == 255) {
                o[0] = r;
                o[1] = g;
                o[2] = b;
            } else {
                o[0] = unpremultiply(r, a);
                o[1] = unpremultiply(g, a);
                o[2] = unpremultiply(b, a);
            }
            o[3] = a;
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_RGBA;
    // The flag trades file size for speed; the pixels are the same either way.
    if (effort == PngEffort::Fast) png.flags |= PNG_IMAGE_FLAG_FAST;
    // One compression into a buffer of the largest possible size (asking for
    // the size first would compress the whole picture twice).
    // The buffer is left uninitialised: only what the encoder writes is read.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::unique_ptr<char[]> buffer(new char[size]);
    // `size` goes in as the buffer's capacity and comes out as the number of bytes written. The
    // row stride of 0 tells libpng that the rows are tightly packed, as they are in `rgba`.
    if (!png_image_write_to_memory(&png, buffer.get(), &size, 0, rgba.data(), 0, nullptr)) {
        ZPLOG_WARN("PNG: cannot encode: {}", png.message);
        png_image_free(&png);
        return {};
    }
    png_image_free(&png);
    return std::string(buffer.get(), size);
}

// ---------------------------------------------------------------- JPEG

namespace {

// `pub` has to stay the first member: libjpeg hands the handlers a pointer to it, and they cast
// that pointer back to JpegError.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that this handler does not return. The message is formatted before the jump,
// while the codec object that holds its parameters still exists.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings stay quiet, except the end of data coming early: a truncated
// file fails instead of showing grey where its pixels are missing.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; zero and above are trace messages, which are dropped.
    if (level >= 0) return;
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->num_warnings++;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

void jpegOutputMessage(j_common_ptr) {}

// The standard manager is filled in first, since it would overwrite the three handlers replaced
// after it.
void installErrorManager(JpegError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmitMessage;
    err.pub.output_message = jpegOutputMessage;
}

// Gives 1, meaning the pixels are upright as stored, for missing or unreadable data and for a
// value outside 1 to 8.
int exifOrientation(const std::string& exif) {
    if (exif.empty()) return 1;
    ExifData* ed = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(exif.data()),
                                           static_cast<unsigned int>(exif.size()));
    if (!ed) return 1;
    int orientation = 1;
    ExifEntry* e = exif_data_get_entry(ed, EXIF_TAG_ORIENTATION);
    // exif_get_short reads two bytes, so the entry's type and size are checked first. The byte
    // order is the one declared by the EXIF data itself.
    if (e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2)
        orientation = exif_get_short(e->data, exif_data_get_byte_order(ed));
    exif_data_unref(ed);
    return (orientation >= 1 && orientation <= 8) ? orientation : 1;
}

// Everything a decode touches lives here, outside the frames that a libjpeg
// error jumps over.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Borrowed from the caller for the duration of the decode.
    std::string_view bytes;
    double scale = 1;
    PixelBound bound; // upright
    std::shared_ptr<Image> image;
    std::vector<uint8_t> row;
    std::unique_ptr<RowShrinker> shrinker;
    std::string exif;
    int orientation = 1;
    std::string refusal; // set when the picture is refused without an error
};

// Decoding at the smallest eighth of the stored size (libjpeg's own scaled
// decoding) that still covers `size` on both sides.
void chooseJpegScale(jpeg_decompress_struct& cinfo, PixelBound size) {
    cinfo.scale_denom = 8;
    for (unsigned n = 1; n <= 8; ++n) {
        // The sizes round up as libjpeg's do. For 4000x3000 and a wanted 1000x750, n = 1 gives
        // 500x375, too small, and n = 2 gives 1000x750. Covering the size matters because
        // RowShrinker, which does the rest, cannot enlarge.
        const uint64_t w = (uint64_t(cinfo.image_width) * n + 7) / 8, h = (uint64_t(cinfo.image_height) * n + 7) / 8;
        if (w >= uint64_t(size.width) && h >= uint64_t(size.height)) {
            cinfo.scale_num = n;
            return;
        }
    }
    cinfo.scale_num = 8;
}

void jpegDecodeBody(JpegDecode& d) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(d.bytes.data()),
                 static_cast<unsigned long>(d.bytes.size()));
    // Must precede jpeg_read_header, which passes over the APP1 markers and would otherwise
    // discard them.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (!acceptablePixelSize(cinfo.image_width, cinfo.image_height, kMaxDecodeSide, "JPEG")) {
        // Ends the decode normally and not through the error path. acceptablePixelSize has already
        // logged the reason, so decodeJpeg only returns null.
        d.refusal = "size";
        return;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // APP1 also carries other kinds of metadata, so the signature is checked. It stays at the
        // front of the copied data, where libexif looks for it.
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            d.exif.assign(reinterpret_cast<const char*>(m->data), m->data_length);
            break;
        }
    }
    d.orientation = exifOrientation(d.exif);
    // The bound is upright; the pixels are decoded as stored.
    PixelBound stored = d.bound;
    // Orientations 5 to 8 exchange the axes: an upright bound of 4096x2048 means 2048x4096 for the
    // stored pixels.
    if (d.orientation >= 5) std::swap(stored.width, stored.height);
    const PixelBound size = fittedSize(cinfo.image_width, cinfo.image_height, stored);
    const bool shrink = !sameSize(size, cinfo.image_width, cinfo.image_height);
    if (shrink) chooseJpegScale(cinfo, size);
    // libjpeg converts YCCK only as far as CMYK, so both kinds are requested as CMYK and turned
    // into RGB in the loop below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    jpeg_start_decompress(&cinfo);
    // The output size is taken after the start, when libjpeg has applied the chosen scale.
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (shrink) {
        d.image = std::make_shared<Image>(size.width, size.height, d.scale);
        d.shrinker = std::make_unique<RowShrinker>(w, h, *d.image, false);
    } else {
        d.image = std::make_shared<Image>(w, h, d.scale);
    }
    // Other pictures are decoded straight into the image and need no row buffer.
    if (cmyk || shrink) d.row.resize(static_cast<size_t>(w) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        uint8_t* out = shrink ? d.row.data() : d.image->mutableData() + static_cast<size_t>(y) * d.image->stride();
        JSAMPROW rowPtr = cmyk ? d.row.data() : out;
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted (the common case for such files).
            const bool inverted = cinfo.saw_Adobe_marker;
            // When a CMYK picture is also shrunk, source and destination are the same row. That
            // works because a pixel's four bytes are read before its four are written at the same
            // offset.
            for (int x = 0; x < w; ++x) {
                unsigned c = d.row[x * 4], m = d.row[x * 4 + 1], yy = d.row[x * 4 + 2], k = d.row[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // At this point 255 means no ink, so each colour is simply darkened by black: c =
                // 255, m = 0 and k = 128 give red 128 and green 0.
                uint32_t p = packArgb(255, (c * k + 127) / 255, (m * k + 127) / 255, (yy * k + 127) / 255);
                std::memcpy(out + x * 4, &p, 4);
            }
        }
        if (d.shrinker) d.shrinker->addRow(out);
    }
    jpeg_finish_decompress(&cinfo);
}

bool jpegDecodeProtected(JpegDecode& d) {
    // Arms the jump again for this frame. The one set while creating the decompressor belongs to a
    // function that has returned, and an error must not jump there.
    if (setjmp(d.err.jump)) return false;
    jpegDecodeBody(d);
    return true;
}

struct JpegEncode {
    jpeg_compress_struct cinfo;
    JpegError err;
    const Image* image = nullptr;
    int quality = 90;
    // Starts as null so that jpeg_mem_dest allocates the buffer itself. It belongs to the caller,
    // which releases it with free.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<uint8_t> row;
};

void jpegEncodeBody(JpegEncode& e) {
    jpeg_compress_struct& cinfo = e.cinfo;
    const Image& image = *e.image;
    jpeg_mem_dest(&cinfo, &e.out, &e.outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    cinfo.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which sets a quality of its own. The defaults in turn depend
    // on the input colour space assigned before them.
    jpeg_set_quality(&cinfo, e.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int w = image.pixelWidth();
    e.row.resize(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            // Over white: premultiplied colour plus white times (1 - alpha).
            uint32_t p = image.rawPixel(x, y);
            // A premultiplied colour is at most its alpha, so the sum stays within 255. Black at
            // alpha 128 becomes a grey of 127, and a fully transparent pixel becomes white.
            unsigned white = 255 - (p >> 24);
            e.row[x * 3] = static_cast<uint8_t>(((p >> 16) & 0xFF) + white);
            e.row[x * 3 + 1] = static_cast<uint8_t>(((p >> 8) & 0xFF) + white);
            e.row[x * 3 + 2] = static_cast<uint8_t>((p & 0xFF) + white);
        }
        JSAMPROW rowPtr = e.row.data();
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
}

bool jpegEncodeProtected(JpegEncode& e) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    jpegEncodeBody(e);
    return true;
}

// Separate from decoding so that decodeJpeg destroys the decompressor only after it was created.
bool jpegCreateDecompressProtected(JpegDecode& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    return true;
}

} // namespace

// Decodes in the stored orientation, shrinking on the way when a bound asks for it, and turns the
// picture upright last. That way only the pixels that are kept have to be turned.
std::shared_ptr<Image> decodeJpeg(std::string_view bytes, double scale, PixelBound bound) {
    auto d = std::make_unique<JpegDecode>();
    installErrorManager(d->err);
    // Set before the decompressor is created, as creating it can already report an error.
    d->cinfo.err = &d->err.pub;
    d->bytes = bytes;
    d->scale = scale;
    d->bound = bound;
    if (!jpegCreateDecompressProtected(*d)) {
        ZPLOG_WARN("JPEG: cannot start a decoder: {}", d->err.message);
        return nullptr;
    }
    const bool ok = jpegDecodeProtected(*d);
    // Runs after success and failure. The message used below lives in `d`, not in libjpeg's
    // memory.
    jpeg_destroy_decompress(&d->cinfo);
    if (!ok) {
        ZPLOG_WARN("JPEG: {}: {}", d->err.truncated ? "truncated data" : "cannot decode", d->err.message);
        return nullptr;
    }
    if (!d->refusal.empty()) return nullptr; // logged where refused
    if (d->orientation == 1) return d->image;
    return applyOrientation(*d->image, d->orientation);
}

std::string encodeJpeg(const Image& image, int quality) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0 || w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) {
        ZPLOG_WARN("JPEG: cannot encode a {}x{} picture", w, h);
        return {};
    }
    auto e = std::make_unique<JpegEncode>();
    installErrorManager(e->err);
    e->cinfo.err = &e->err.pub;
    e->image = &image;
    // libjpeg qualities run from 1 to 100; values outside are moved to the nearest end.
    e->quality = std::clamp(quality, 1, 100);
    const bool ok = jpegEncodeProtected(*e);
    jpeg_destroy_compress(&e->cinfo);
    std::string out;
    if (ok && e->out) out.assign(reinterpret_cast<const char*>(e->out), e->outSize);
    else ZPLOG_WARN("JPEG: cannot encode: {}", e->err.message);
    // libjpeg allocated the buffer with malloc. It is released whether or not encoding succeeded,
    // and may be null here.
    std::free(e->out);
    return out;
}

// Goes through the output pixels and looks up where each was stored. For orientation 6 a 4x2
// picture becomes 2x4, and output (0, 0) comes from stored (0, 1): the bottom left corner moves to
// the top left, a clockwise quarter turn. Values without a case copy the picture as it is.
std::shared_ptr<Image> applyOrientation(const Image& in, int orientation) {
    const int iw = in.pixelWidth(), ih = in.pixelHeight();
    const bool swap = orientation >= 5 && orientation <= 8;
    const int ow = swap ? ih : iw, oh = swap ? iw : ih;
    auto out = std::make_shared<Image>(ow, oh, in.scale());
    for (int y = 0; y < oh; ++y) {
        uint8_t* row = out->mutableData() + static_cast<size_t>(y) * out->stride();
        for (int x = 0; x < ow; ++x) {
            // Where the output pixel (x, y) was stored.
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = iw - 1 - x; break;
            case 3: sx = iw - 1 - x; sy = ih - 1 - y; break;
            case 4: sy = ih - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = ih - 1 - x; break;
            case 7: sx = iw - 1 - y; sy = ih - 1 - x; break;
            case 8: sx = iw - 1 - y; sy = x; break;
            default: break;
            }
            uint32_t p = in.rawPixel(sx, sy);
            std::memcpy(row + x * 4, &p, 4);
        }
    }
    return out;
}

// ---------------------------------------------------------------- GIF

namespace {

// All frames of an animation together stay under this many pixels.
constexpr int64_t kMaxAnimationPixels = 128LL * 1024 * 1024;

struct GifReader {
    std::string_view bytes;
    size_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    if (len <= 0) return 0;
    // Near the end fewer bytes are returned than asked for, and giflib takes a short count as a
    // read error.
    size_t n = std::min(static_cast<size_t>(len), r->bytes.size() - r->pos);
    std::memcpy(buf, r->bytes.data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

// Lets a unique_ptr own the giflib handle, so the early returns in decodeGif close it too.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0; // clipped to the canvas
};

} // namespace

// Keeps one canvas across the frames: each frame first applies what its predecessor left to
// dispose, then paints its visible pixels and is stored as a copy of the whole canvas. The frames
// in the result are therefore complete pictures, not differences.
std::shared_ptr<Image> decodeGif(std::string_view bytes, double scale, PixelBound bound) {
    GifReader reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gifRead, &error));
    if (!gif) {
        ZPLOG_WARN("GIF: unreadable header: {}", GifErrorString(error));
        return nullptr;
    }
    const int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    if (!acceptablePixelSize(screenWidth, screenHeight, kMaxDecodeSide, "GIF")) return nullptr;

    // Frames are composed at the size they come out at: each pixel takes the
    // screen pixel under its centre (the same pixel at full size).
    const PixelBound size = fittedSize(screenWidth, screenHeight, bound);
    const int width = size.width, height = size.height;
    // A targetY of -1 marks a screen row that no output row shows.
    std::vector<int> sourceX(static_cast<size_t>(width)), targetY(static_cast<size_t>(screenHeight), -1);
    // Shrinking 10 columns to 4 takes columns 1, 3, 6 and 8.
    for (int x = 0; x < width; ++x) sourceX[x] = static_cast<int>((2 * int64_t(x) + 1) * screenWidth / (2 * width));
    for (int y = 0; y < height; ++y)
        targetY[static_cast<int>((2 * int64_t(y) + 1) * screenHeight / (2 * height))] = y;
    std::vector<int> sourceY(static_cast<size_t>(height));
    for (int y = 0; y < screenHeight; ++y)
        if (targetY[y] >= 0) sourceY[targetY[y]] = y;

    std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);
    // The canvas as it was before a frame that asked for it to be restored.
    std::vector<uint32_t> saved;
    std::vector<GifByteType> line;
    std::vector<Image::Frame> frames;
    // Describes the next image only; an extension fills it in and it is reset after each frame.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    FrameRect lastRect;
    int lastDisposal = DISPOSAL_UNSPECIFIED;

    auto fail = [&](const char* what) -> std::shared_ptr<Image> {
        ZPLOG_WARN("GIF: {} (frame {}): {}", what, frames.size() + 1, GifErrorString(gif->Error));
        return nullptr;
    };
    auto inside = [](int v, int from, int length) { return v >= from && v < from + length; };

    bool done = false;
    while (!done) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            // Data that breaks off between records keeps the frames read so far, but without any
            // frame there is nothing to return. An error inside a record fails the whole picture.
            if (frames.empty()) return fail("unreadable record");
            ZPLOG_WARN("GIF: data ends after {} frames without a trailer", frames.size());
            break;
        }
        switch (type) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail("bad extension");
            // ext[0] is the block's length, and a control block needs four bytes after it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // The remaining sub-blocks have to be read until null comes back, or the next record
            // would not start where giflib expects it.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail("bad extension");
            }
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad frame descriptor");
            const GifImageDesc& desc = gif->Image;
            if (!acceptablePixelSize(desc.Width, desc.Height, kMaxDecodeSide, "GIF frame")) return nullptr;
            // A frame's own colour table takes precedence over the shared one.
            const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!colors || !colors->Colors) {
                ZPLOG_WARN("GIF: frame {} has no colour table", frames.size() + 1);
                return nullptr;
            }
            // The frame about to be added is counted in: at 500x500 output pixels 536 frames fit
            // and the 537th ends the loop. The break only leaves the switch, so `done` is needed
            // as well.
            if (static_cast<int64_t>(frames.size() + 1) * width * height > kMaxAnimationPixels) {
                ZPLOG_WARN("GIF: animation over {} pixels; keeping its first {} frames", kMaxAnimationPixels,
                           frames.size());
                done = true;
                break;
            }

            // What the previous frame asked to leave behind.
            if (lastDisposal == DISPOSE_BACKGROUND) {
                // Clears only the area of the previous frame, and to transparent, not to the
                // file's background colour.
                for (int y = 0; y < height; ++y) {
                    if (!inside(sourceY[y], lastRect.y, lastRect.h)) continue;
                    for (int x = 0; x < width; ++x)
                        if (inside(sourceX[x], lastRect.x, lastRect.w)) canvas[static_cast<size_t>(y) * width + x] = 0;
                }
            } else if (lastDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
            // Taken after the previous frame's disposal and before this frame paints, which is the
            // state to return to.
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;

            FrameRect r;
            // A frame may reach beyond the screen. Both edges are clamped, so one lying wholly
            // outside ends up with zero width or height and paints nothing.
            r.x = std::clamp(desc.Left, 0, screenWidth);
            r.y = std::clamp(desc.Top, 0, screenHeight);
            r.w = std::clamp(desc.Left + desc.Width, 0, screenWidth) - r.x;
            r.h = std::clamp(desc.Top + desc.Height, 0, screenHeight) - r.y;
            // One line at a time, painted where it shows.
            line.resize(static_cast<size_t>(desc.Width));
            auto paintLine = [&](int row) {
                const int y = desc.Top + row;
                if (!inside(y, r.y, r.h) || targetY[y] < 0) return;
                uint32_t* dst = &canvas[static_cast<size_t>(targetY[y]) * width];
                for (int x = 0; x < width; ++x) {
                    if (!inside(sourceX[x], r.x, r.w)) continue;
                    int index = line[sourceX[x] - desc.Left];
                    // Skipped pixels let the canvas show through, which is how a frame changes
                    // only part of the picture. An index beyond the colour table is treated the
                    // same way.
                    if (index == gcb.TransparentColor || index >= colors->ColorCount) continue;
                    const GifColorType& c = colors->Colors[index];
                    dst[x] = packArgb(255, c.Red, c.Green, c.Blue);
                }
            };
            // Interlaced rows arrive as 0, 8, 16 and so on, then 4, 12, then 2, 6, 10, then the
            // odd ones.
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            const int passes = desc.Interlace ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                for (int row = desc.Interlace ? start[pass] : 0; row < desc.Height; row += desc.Interlace ? step[pass] : 1) {
                    // Every row is decoded at its full width, even when it is not shown, because
                    // the compressed data has to be read in order.
                    if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return fail("bad frame data");
                    paintLine(row);
                }
            }

            auto frame = std::make_shared<Image>(width, height, scale);
            for (int y = 0; y < height; ++y)
                std::memcpy(frame->mutableData() + static_cast<size_t>(y) * frame->stride(),
                            &canvas[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
            // Delays are stored in hundredths of a second, so 5 means 0.05 s. A missing or zero
            // delay becomes 0.1 s.
            double delay = gcb.DelayTime > 0 ? gcb.DelayTime / 100.0 : 0.1;
            frames.push_back({frame, delay});
            // Disposal is put off until another frame arrives, so its area and mode are remembered
            // here.
            lastRect = r;
            lastDisposal = gcb.DisposalMode;
            gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            break;
        }
        case TERMINATE_RECORD_TYPE: done = true; break;
        default: break;
        }
    }
    if (frames.empty()) {
        ZPLOG_WARN("GIF: no frames");
        return nullptr;
    }
    const Image& first = *frames.front().image;
    // The result carries the first frame's pixels itself, so code that ignores animation can still
    // draw it. A file with a single frame stays a still image with an empty frame list.
    auto image = std::make_shared<Image>(first.pixelWidth(), first.pixelHeight(), scale);
    std::memcpy(image->mutableData(), first.data(), static_cast<size_t>(first.stride()) * first.pixelHeight());
    if (frames.size() > 1) image->setFrames(std::move(frames));
    return image;
}

} // namespace platform::codecs
