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

// Premultiplied ARGB32 in memory order: B G R A on little-endian machines.
inline uint32_t packArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

inline uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    unsigned v = (c * 255u + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

} // namespace

Format sniff(std::string_view b) {
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return Format::Jpeg;
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return Format::Gif;
    return Format::Unknown;
}

// ---------------------------------------------------------------- PNG

std::shared_ptr<Image> decodePng(std::string_view bytes, double scale) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        ZPLOG_WARN("PNG: unreadable header: {}", png.message);
        png_image_free(&png);
        return nullptr;
    }
    if (!acceptablePixelSize(png.width, png.height, kMaxDecodeSide, "PNG")) {
        png_image_free(&png);
        return nullptr;
    }
    // 16-bit samples without gamma information are sRGB, as every other
    // reader takes them (libpng would assume linear light).
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // 8-bit sRGB output with alpha, not premultiplied, in Cairo's byte order.
    png.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    auto image = std::make_shared<Image>(static_cast<int>(png.width), static_cast<int>(png.height), scale);
    if (!png_image_finish_read(&png, nullptr, image->mutableData(), image->stride(), nullptr)) {
        ZPLOG_WARN("PNG: cannot decode {}x{} picture: {}", png.width, png.height, png.message);
        png_image_free(&png);
        return nullptr;
    }
    png_image_free(&png);
    uint8_t* d = image->mutableData();
    const size_t n = static_cast<size_t>(image->pixelWidth()) * image->pixelHeight();
    for (size_t i = 0; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, d + i * 4, 4);
        uint8_t a = p >> 24;
        if (a == 255) continue;
        p = packArgb(a, premultiply((p >> 16) & 0xFF, a), premultiply((p >> 8) & 0xFF, a), premultiply(p & 0xFF, a));
        std::memcpy(d + i * 4, &p, 4);
    }
    return image;
}

std::string encodePng(const Image& image) {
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
    // One compression into a buffer of the largest possible size (asking for
    // the size first would compress the whole picture twice).
    // The buffer is left uninitialised: only what the encoder writes is read.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::unique_ptr<char[]> buffer(new char[size]);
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

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings stay quiet, except the end of data coming early: a truncated
// file fails instead of showing grey where its pixels are missing.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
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

void installErrorManager(JpegError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmitMessage;
    err.pub.output_message = jpegOutputMessage;
}

// Everything a decode touches lives here, outside the frames that a libjpeg
// error jumps over.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::string_view bytes;
    double scale = 1;
    std::shared_ptr<Image> image;
    std::vector<uint8_t> row;
    std::string exif;
    std::string refusal; // set when the picture is refused without an error
};

void jpegDecodeBody(JpegDecode& d) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(d.bytes.data()),
                 static_cast<unsigned long>(d.bytes.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (!acceptablePixelSize(cinfo.image_width, cinfo.image_height, kMaxDecodeSide, "JPEG")) {
        d.refusal = "size";
        return;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            d.exif.assign(reinterpret_cast<const char*>(m->data), m->data_length);
            break;
        }
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    d.image = std::make_shared<Image>(w, h, d.scale);
    if (cmyk) d.row.resize(static_cast<size_t>(w) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        uint8_t* out = d.image->mutableData() + static_cast<size_t>(y) * d.image->stride();
        JSAMPROW rowPtr = cmyk ? d.row.data() : out;
        jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted (the common case for such files).
            const bool inverted = cinfo.saw_Adobe_marker;
            for (int x = 0; x < w; ++x) {
                unsigned c = d.row[x * 4], m = d.row[x * 4 + 1], yy = d.row[x * 4 + 2], k = d.row[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                uint32_t p = packArgb(255, (c * k + 127) / 255, (m * k + 127) / 255, (yy * k + 127) / 255);
                std::memcpy(out + x * 4, &p, 4);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
}

bool jpegDecodeProtected(JpegDecode& d) {
    if (setjmp(d.err.jump)) return false;
    jpegDecodeBody(d);
    return true;
}

int exifOrientation(const std::string& exif) {
    if (exif.empty()) return 1;
    ExifData* ed = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(exif.data()),
                                           static_cast<unsigned int>(exif.size()));
    if (!ed) return 1;
    int orientation = 1;
    ExifEntry* e = exif_data_get_entry(ed, EXIF_TAG_ORIENTATION);
    if (e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2)
        orientation = exif_get_short(e->data, exif_data_get_byte_order(ed));
    exif_data_unref(ed);
    return (orientation >= 1 && orientation <= 8) ? orientation : 1;
}

struct JpegEncode {
    jpeg_compress_struct cinfo;
    JpegError err;
    const Image* image = nullptr;
    int quality = 90;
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
    jpeg_set_quality(&cinfo, e.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int w = image.pixelWidth();
    e.row.resize(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            // Over white: premultiplied colour plus white times (1 - alpha).
            uint32_t p = image.rawPixel(x, y);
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

bool jpegCreateDecompressProtected(JpegDecode& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    return true;
}

} // namespace

std::shared_ptr<Image> decodeJpeg(std::string_view bytes, double scale) {
    auto d = std::make_unique<JpegDecode>();
    installErrorManager(d->err);
    d->cinfo.err = &d->err.pub;
    d->bytes = bytes;
    d->scale = scale;
    if (!jpegCreateDecompressProtected(*d)) {
        ZPLOG_WARN("JPEG: cannot start a decoder: {}", d->err.message);
        return nullptr;
    }
    const bool ok = jpegDecodeProtected(*d);
    jpeg_destroy_decompress(&d->cinfo);
    if (!ok) {
        ZPLOG_WARN("JPEG: {}: {}", d->err.truncated ? "truncated data" : "cannot decode", d->err.message);
        return nullptr;
    }
    if (!d->refusal.empty()) return nullptr; // logged where refused
    int orientation = exifOrientation(d->exif);
    if (orientation == 1) return d->image;
    return applyOrientation(*d->image, orientation);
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
    e->quality = std::clamp(quality, 1, 100);
    const bool ok = jpegEncodeProtected(*e);
    jpeg_destroy_compress(&e->cinfo);
    std::string out;
    if (ok && e->out) out.assign(reinterpret_cast<const char*>(e->out), e->outSize);
    else ZPLOG_WARN("JPEG: cannot encode: {}", e->err.message);
    std::free(e->out);
    return out;
}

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
    size_t n = std::min(static_cast<size_t>(len), r->bytes.size() - r->pos);
    std::memcpy(buf, r->bytes.data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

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

std::shared_ptr<Image> decodeGif(std::string_view bytes, double scale) {
    GifReader reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gifRead, &error));
    if (!gif) {
        ZPLOG_WARN("GIF: unreadable header: {}", GifErrorString(error));
        return nullptr;
    }
    int width = gif->SWidth, height = gif->SHeight;
    if (!acceptablePixelSize(width, height, kMaxDecodeSide, "GIF")) return nullptr;

    std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);
    std::vector<uint32_t> saved;
    std::vector<GifByteType> indices;
    std::vector<Image::Frame> frames;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    FrameRect lastRect;
    int lastDisposal = DISPOSAL_UNSPECIFIED;

    auto fail = [&](const char* what) -> std::shared_ptr<Image> {
        ZPLOG_WARN("GIF: {} (frame {}): {}", what, frames.size() + 1, GifErrorString(gif->Error));
        return nullptr;
    };

    bool done = false;
    while (!done) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            if (frames.empty()) return fail("unreadable record");
            ZPLOG_WARN("GIF: data ends after {} frames without a trailer", frames.size());
            break;
        }
        switch (type) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail("bad extension");
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail("bad extension");
            }
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad frame descriptor");
            const GifImageDesc& desc = gif->Image;
            if (!acceptablePixelSize(desc.Width, desc.Height, kMaxDecodeSide, "GIF frame")) return nullptr;
            const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!colors || !colors->Colors) {
                ZPLOG_WARN("GIF: frame {} has no colour table", frames.size() + 1);
                return nullptr;
            }
            indices.resize(static_cast<size_t>(desc.Width) * desc.Height);
            if (desc.Interlace) {
                static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int row = start[pass]; row < desc.Height; row += step[pass])
                        if (DGifGetLine(gif.get(), &indices[static_cast<size_t>(row) * desc.Width], desc.Width) ==
                            GIF_ERROR)
                            return fail("bad frame data");
            } else {
                for (int row = 0; row < desc.Height; ++row)
                    if (DGifGetLine(gif.get(), &indices[static_cast<size_t>(row) * desc.Width], desc.Width) ==
                        GIF_ERROR)
                        return fail("bad frame data");
            }
            if (static_cast<int64_t>(frames.size() + 1) * width * height > kMaxAnimationPixels) {
                ZPLOG_WARN("GIF: animation over {} pixels; keeping its first {} frames", kMaxAnimationPixels,
                           frames.size());
                done = true;
                break;
            }

            // What the previous frame asked to leave behind.
            if (lastDisposal == DISPOSE_BACKGROUND) {
                for (int y = lastRect.y; y < lastRect.y + lastRect.h; ++y)
                    std::fill_n(&canvas[static_cast<size_t>(y) * width + lastRect.x], lastRect.w, 0u);
            } else if (lastDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
                canvas = saved;
            }
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;

            FrameRect r;
            r.x = std::clamp(desc.Left, 0, width);
            r.y = std::clamp(desc.Top, 0, height);
            r.w = std::clamp(desc.Left + desc.Width, 0, width) - r.x;
            r.h = std::clamp(desc.Top + desc.Height, 0, height) - r.y;
            for (int y = r.y; y < r.y + r.h; ++y) {
                const GifByteType* src = &indices[static_cast<size_t>(y - desc.Top) * desc.Width];
                uint32_t* dst = &canvas[static_cast<size_t>(y) * width];
                for (int x = r.x; x < r.x + r.w; ++x) {
                    int index = src[x - desc.Left];
                    if (index == gcb.TransparentColor || index >= colors->ColorCount) continue;
                    const GifColorType& c = colors->Colors[index];
                    dst[x] = packArgb(255, c.Red, c.Green, c.Blue);
                }
            }

            auto frame = std::make_shared<Image>(width, height, scale);
            for (int y = 0; y < height; ++y)
                std::memcpy(frame->mutableData() + static_cast<size_t>(y) * frame->stride(),
                            &canvas[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
            double delay = gcb.DelayTime > 0 ? gcb.DelayTime / 100.0 : 0.1;
            frames.push_back({frame, delay});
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
    auto image = std::make_shared<Image>(first.pixelWidth(), first.pixelHeight(), scale);
    std::memcpy(image->mutableData(), first.data(), static_cast<size_t>(first.stride()) * first.pixelHeight());
    if (frames.size() > 1) image->setFrames(std::move(frames));
    return image;
}

} // namespace platform::codecs
