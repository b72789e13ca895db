/*
 * Moves camera or still pictures through a graph of pixel operations on the calling thread. A
 * frame enters at a source, and sendFrame hands it to each target in turn; a stage processes it,
 * stores the result, passes it on and then tells its observer, all within the one call. Frames are
 * shared between targets, so an operation writes into a new image or returns the frame it was
 * given. A group reaches its own targets through an outlet hung on its terminal stage. The camera
 * source also answers photo requests through a stage's observer and meters sound to a writer by
 * frame times.
 */
#include "FilterGraph.h"

#include "LiveBeautyFilter.h"
#include "MediaFrames.h"
#include "Microphone.h"
#include "RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform::filters {

FrameTarget::~FrameTarget() = default;
FrameSource::~FrameSource() = default;

void FrameSource::addTarget(std::shared_ptr<FrameTarget> target) {
    // Null targets and ones already listed are ignored, so a target gets each frame once from this
    // source however often it is added.
    if (!target || std::find(targets_.begin(), targets_.end(), target) != targets_.end()) return;
    targets_.push_back(std::move(target));
}

void FrameSource::removeTarget(const std::shared_ptr<FrameTarget>& target) {
    // Removing a target that is not listed changes nothing.
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

void FrameSource::removeAllTargets() { targets_.clear(); }

void FrameSource::sendFrame(const ImageRef& frame, double time) {
    // A target may rewire the graph while it is handed the frame: send to
    // the targets there were when the frame came.
    auto targets = targets_;
    // The copied list holds a share of each target, so one removed during the loop stays alive and
    // still gets this frame.
    for (auto& target : targets) target->newFrame(frame, time);
}

void FilterStage::newFrame(const ImageRef& frame, double time) {
    // A null frame stops here, before process(); a null result of process() is dropped by
    // deliverProcessed.
    if (!frame) return;
    deliverProcessed(process(frame), time);
}

void FilterStage::deliverProcessed(const ImageRef& frame, double time) {
    if (!frame) return;
    // Stored before the frame goes on, so a target or the observer that asks for
    // imageFromCurrentFramebuffer() already sees this frame.
    last_ = frame;
    // The request covers one frame. kept_ then stays until another request replaces it, while
    // last_ moves on with each frame.
    if (keepNext_) {
        kept_ = frame;
        keepNext_ = false;
    }
    sendFrame(frame, time);
    if (processedHandler_) {
        // The observer may replace or clear itself while it runs, as answerPhotos does; calling a
        // copy keeps the running function alive.
        auto handler = processedHandler_;
        handler(frame, time);
    }
}

void FilterStage::useNextFrameForImageCapture() { keepNext_ = true; }

// A kept picture takes precedence over later frames, even long after it was kept.
ImageRef FilterStage::imageFromCurrentFramebuffer() const { return kept_ ? kept_ : last_; }

void FilterStage::setFrameProcessedHandler(std::function<void(const ImageRef&, double)> handler) {
    processedHandler_ = std::move(handler);
}

// ---- pixel operations

namespace {

// Opaque premultiplied ARGB32 pixels as 32-bit words: 0xAARRGGBB.
struct FilterGraphRgb {
    // Plain ints, so that sums and differences can leave 0 ... 255 until filterGraphPack clamps
    // them.
    int a, r, g, b;
};

inline FilterGraphRgb filterGraphUnpack(uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

// Channels clamped to 0 ... alpha (premultiplied).
inline uint32_t filterGraphPack(int a, int r, int g, int b) {
    // Callers rely on this clamp for results out of range: unclamped, a negative value or one
    // above 255 would spill into the bits of the neighbouring channels.
    r = std::clamp(r, 0, a);
    g = std::clamp(g, 0, a);
    b = std::clamp(b, 0, a);
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Luminance (Rec. 709 weights) of 0 ... 255 channels, in 0 ... 255.
inline int filterGraphLuma(int r, int g, int b) { return (r * 54 + g * 183 + b * 19 + 128) >> 8; }

// Takes over the size and scale but not the picture; callers write each pixel themselves.
std::shared_ptr<Image> filterGraphBlank(const Image& like) {
    return std::make_shared<Image>(like.pixelWidth(), like.pixelHeight(), like.scale());
}

const uint32_t* filterGraphRow(const Image& image, int y) {
    // The stride counts bytes, so the row offset is added before the cast to 32-bit words.
    return reinterpret_cast<const uint32_t*>(image.data() + static_cast<ptrdiff_t>(y) * image.stride());
}

uint32_t* filterGraphRow(Image& image, int y) {
    return reinterpret_cast<uint32_t*>(image.mutableData() + static_cast<ptrdiff_t>(y) * image.stride());
}

// Each pixel through `op` (uint32_t -> uint32_t), row by row.
template <class Op>
ImageRef filterGraphMap(const ImageRef& frame, Op op) {
    // A null or empty frame comes back as it is. The other operations here do the same, so
    // filterGraphRow is not asked for a row that does not exist.
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    auto out = filterGraphBlank(*frame);
    const int w = frame->pixelWidth();
    // Rows are looked up one at a time in both images, because a stride may be wider than the
    // pixels of a row.
    for (int y = 0; y < frame->pixelHeight(); ++y) {
        const uint32_t* in = filterGraphRow(*frame, y);
        uint32_t* to = filterGraphRow(*out, y);
        for (int x = 0; x < w; ++x) to[x] = op(in[x]);
    }
    return out;
}

std::shared_ptr<Image> filterGraphCopy(const Image& frame) {
    auto out = filterGraphBlank(frame);
    // The pixels' bytes alone are copied, not the whole stride, so the two images need not share a
    // row length.
    const size_t bytes = static_cast<size_t>(frame.pixelWidth()) * 4;
    for (int y = 0; y < frame.pixelHeight(); ++y)
        std::memcpy(filterGraphRow(*out, y), filterGraphRow(frame, y), bytes);
    return out;
}

// The luminance plane of a frame, a byte a pixel.
std::vector<uint8_t> filterGraphLumaPlane(const Image& frame) {
    const int w = frame.pixelWidth(), h = frame.pixelHeight();
    // Packed without padding, w bytes a row; filterGraphGradient steps through it on that basis.
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = filterGraphRow(frame, y);
        uint8_t* to = plane.data() + static_cast<ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const auto c = filterGraphUnpack(in[x]);
            to[x] = static_cast<uint8_t>(filterGraphLuma(c.r, c.g, c.b));
        }
    }
    return plane;
}

// The Sobel gradient magnitude of a luminance plane at each pixel, 0 ... 1
// (edge pixels repeated outwards), written through `use(x, y, magnitude)`.
template <class Use>
void filterGraphGradient(const std::vector<uint8_t>& luma, int w, int h, Use use) {
    for (int y = 0; y < h; ++y) {
        // At the top and bottom the row itself stands in for the missing neighbour, so the frame's
        // border does not count as an edge.
        const uint8_t* up = luma.data() + static_cast<ptrdiff_t>(std::max(0, y - 1)) * w;
        const uint8_t* mid = luma.data() + static_cast<ptrdiff_t>(y) * w;
        const uint8_t* down = luma.data() + static_cast<ptrdiff_t>(std::min(h - 1, y + 1)) * w;
        for (int x = 0; x < w; ++x) {
            const int l = std::max(0, x - 1), r = std::min(w - 1, x + 1);
            const int gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
            const int gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
            // A straight black to white edge gives gx = 4 x 255, hence magnitude 1. Some corners
            // come out slightly above 1, so both users cap the value.
            use(x, y, std::sqrt(static_cast<float>(gx * gx + gy * gy)) / (4.0f * 255.0f));
        }
    }
}

// A Gaussian of `sigma` pixels in 16-bit fixed point: the blue, green and
// red channels as planes of their own, along the rows, then down the
// columns (each output row summed from the rows around it), loops over x
// that the compiler vectorises. Alpha is kept (the frames are opaque).
ImageRef filterGraphGaussian(const ImageRef& frame, double sigma) {
    if (!frame || sigma <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    if (w <= 0 || h <= 0) return frame;
    // The weights are cut off at 2.5 sigma: a sigma of 4 gives a radius of 10 and 21 taps.
    const int radius = std::max(1, static_cast<int>(std::ceil(2.5 * sigma)));
    std::vector<double> shape;
    double total = 0;
    for (int k = -radius; k <= radius; ++k) {
        shape.push_back(std::exp(-(k * k) / (2 * sigma * sigma)));
        total += shape.back();
    }
    std::vector<int32_t> weights;
    // Dividing by the total makes the weights add up to about 65536, which is 1 in this fixed
    // point, so flat areas keep their level. A sum of 255 x 65536 still fits in 32 bits.
    for (double v : shape) weights.push_back(static_cast<int32_t>(std::lround(v / total * 65536)));
    const int taps = 2 * radius + 1;
    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);

    // Two sets of planes, because the pass down the columns needs unblurred-by-column rows above
    // and below the one it writes: it reads across and writes its result back over planes.
    std::vector<uint8_t> planes(size * 3), across(size * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = frame->data() + static_cast<ptrdiff_t>(y) * frame->stride();
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) planes[static_cast<size_t>(ch) * size + static_cast<size_t>(at + x)] = row[4 * x + ch];
    }
    std::vector<int32_t> sum(static_cast<size_t>(w));
    // Has room for `radius` repeated edge pixels at either end, so the inner loop along a row
    // needs no bounds checks.
    std::vector<uint8_t> line(static_cast<size_t>(w + 2 * radius));
    auto store = [&](uint8_t* to) {
        // Adding 32768 rounds to the nearest level. The cap is for rounded weights that add up to
        // slightly more than 65536.
        for (int x = 0; x < w; ++x) to[x] = static_cast<uint8_t>(std::min(255, (sum[static_cast<size_t>(x)] + 32768) >> 16));
    };
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t* plane = planes.data() + static_cast<size_t>(ch) * size;
        uint8_t* mid = across.data() + static_cast<size_t>(ch) * size;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = plane + static_cast<ptrdiff_t>(y) * w;
            std::memcpy(line.data() + radius, row, static_cast<size_t>(w));
            for (int i = 0; i < radius; ++i) {
                line[static_cast<size_t>(i)] = row[0];
                line[static_cast<size_t>(radius + w + i)] = row[w - 1];
            }
            std::fill(sum.begin(), sum.end(), 0);
            for (int k = 0; k < taps; ++k) {
                const int32_t wk = weights[static_cast<size_t>(k)];
                // Starting at k makes from[x] the pixel at x - radius + k, since the row itself
                // begins at `radius` in the padded line.
                const uint8_t* from = line.data() + k;
                int32_t* s = sum.data();
                for (int x = 0; x < w; ++x) s[x] += wk * from[x];
            }
            store(mid + static_cast<ptrdiff_t>(y) * w);
        }
        uint8_t* out = planes.data() + static_cast<size_t>(ch) * size;
        for (int y = 0; y < h; ++y) {
            std::fill(sum.begin(), sum.end(), 0);
            for (int k = 0; k < taps; ++k) {
                const int32_t wk = weights[static_cast<size_t>(k)];
                // Rows beyond the top or bottom are replaced by the nearest real one, as the
                // padded line does sideways.
                const uint8_t* from = mid + static_cast<ptrdiff_t>(std::clamp(y - radius + k, 0, h - 1)) * w;
                int32_t* s = sum.data();
                for (int x = 0; x < w; ++x) s[x] += wk * from[x];
            }
            store(out + static_cast<ptrdiff_t>(y) * w);
        }
    }
    auto result = filterGraphBlank(*frame);
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = frame->data() + static_cast<ptrdiff_t>(y) * frame->stride();
        uint8_t* to = result->mutableData() + static_cast<ptrdiff_t>(y) * result->stride();
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            // Colour is limited to the pixel's unblurred alpha, which keeps the result valid as
            // premultiplied.
            for (int ch = 0; ch < 3; ++ch)
                to[4 * x + ch] = std::min(in[4 * x + 3], planes[static_cast<size_t>(ch) * size + static_cast<size_t>(at + x)]);
            to[4 * x + 3] = in[4 * x + 3];
        }
    }
    return result;
}

ImageRef filterGraphBilateral(const ImageRef& frame, double factor, int radius) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    // Past this factor every difference of one level weighs nothing: the
    // picture as it is, without the work.
    if (factor >= 255.0) return frame;
    // The smoothing works in place, so it gets a copy; the incoming frame may also be in the hands
    // of other targets.
    auto out = filterGraphCopy(*frame);
    smoothPixels(out->mutableData(), out->pixelWidth(), out->pixelHeight(), out->stride(), SmoothedPixels::Argb32,
                 Smoothing{radius, factor, true});
    return out;
}

} // namespace

// Hands on the same image, not a copy.
ImageRef PassThroughFilter::process(const ImageRef& frame) { return frame; }

ImageRef BilateralFilter::process(const ImageRef& frame) {
    // The settings are read for each frame, so a change takes effect with the next one.
    return filterGraphBilateral(frame, distanceNormalizationFactor, radius);
}

ImageRef BrightnessFilter::process(const ImageRef& frame) {
    const int add = static_cast<int>(std::lround(std::clamp(brightness, -1.0, 1.0) * 255));
    // Settings that round to less than one level skip the work and return the incoming image. The
    // default 0.25 becomes 64 levels.
    if (add == 0) return frame;
    return filterGraphMap(frame, [add](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // Brightness added to the colour, premultiplied like it.
        const int d = add * c.a / 255;
        return filterGraphPack(c.a, c.r + d, c.g + d, c.b + d);
    });
}

ImageRef StretchDistortionFilter::process(const ImageRef& frame) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    // Along each axis apart: a point at distance u (0 ... 1 of the half
    // frame) from the centre shows the picture from u / 2 + u / 2 x s(u),
    // s rising smoothly from 0 at a quarter to 1 at a half, so the middle
    // is magnified twice and the edges stay put.
    auto sourceOf = [](int count, double centre) {
        std::vector<int> from(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Distance from the centre in half frames, negative to the left or above.
            const double u = 2.0 * ((i + 0.5) / count) - 1.0 - (2.0 * centre - 1.0);
            const double m = std::abs(u);
            const double t = std::clamp((m - 0.25) / 0.25, 0.0, 1.0);
            const double s = t * t * (3 - 2 * t);
            // Of 100 pixels centred at 0.5, pixel 59 has u = 0.19 and s = 0, so it maps to 0.095
            // and shows pixel 54. From m = 0.5 outwards s is 1 and the point maps to itself.
            const double mapped = (u < 0 ? -1 : 1) * (0.5 * m + 0.5 * s * m) + (2.0 * centre - 1.0);
            // The clamp keeps the index inside the picture even when the centre lies outside the
            // frame.
            from[static_cast<size_t>(i)] = std::clamp(static_cast<int>((mapped / 2 + 0.5) * count), 0, count - 1);
        }
        return from;
    };
    // Since the axes are independent, the curve is worked out once per column and once per row
    // rather than per pixel.
    const auto fromX = sourceOf(w, center.x), fromY = sourceOf(h, center.y);
    auto out = filterGraphBlank(*frame);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = filterGraphRow(*frame, fromY[static_cast<size_t>(y)]);
        uint32_t* to = filterGraphRow(*out, y);
        // Takes the nearest source pixel without blending, so neighbouring output pixels can
        // repeat one.
        for (int x = 0; x < w; ++x) to[x] = in[fromX[static_cast<size_t>(x)]];
    }
    return out;
}

ImageRef GrayscaleFilter::process(const ImageRef& frame) {
    return filterGraphMap(frame, [](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // Weighted after premultiplying, so the grey already fits the pixel's alpha. Pure opaque
        // red becomes 54.
        const int l = filterGraphLuma(c.r, c.g, c.b);
        return filterGraphPack(c.a, l, l, l);
    });
}

ImageRef GaussianBlurFilter::process(const ImageRef& frame) { return filterGraphGaussian(frame, blurRadiusInPixels); }

ImageRef XYDerivativeFilter::process(const ImageRef& frame) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    const auto luma = filterGraphLumaPlane(*frame);
    auto out = filterGraphBlank(*frame);
    uint32_t* first = filterGraphRow(*out, 0);
    // The stride in pixels, because `first` is indexed in 32-bit words.
    const ptrdiff_t step = out->stride() / 4;
    const float strength = static_cast<float>(edgeStrength) * 255.0f;
    filterGraphGradient(luma, w, h, [&](int x, int y, float magnitude) {
        // At strength 1 a magnitude of 0.5 gives level 128. The cap comes before the cast to int;
        // the output is opaque whatever the input's alpha.
        const int v = static_cast<int>(std::min(255.0f, magnitude * strength + 0.5f));
        first[y * step + x] = filterGraphPack(255, v, v, v);
    });
    return out;
}

ImageRef SepiaFilter::process(const ImageRef& frame) {
    const float k = static_cast<float>(std::clamp(intensity, 0.0, 1.0));
    return filterGraphMap(frame, [k](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // The three rows are one luminance scaled by 1.2, 1 and 0.8. Opaque white gives 306, 255
        // and 204, and packing cuts the red to 255, which leaves a yellowish tone.
        const float r = 0.3588f * c.r + 0.7044f * c.g + 0.1368f * c.b;
        const float g = 0.2990f * c.r + 0.5870f * c.g + 0.1140f * c.b;
        const float b = 0.2392f * c.r + 0.4696f * c.g + 0.0912f * c.b;
        auto mix = [k](int from, float to) { return static_cast<int>(from + (to - from) * k + 0.5f); };
        return filterGraphPack(c.a, mix(c.r, r), mix(c.g, g), mix(c.b, b));
    });
}

ImageRef ColorInvertFilter::process(const ImageRef& frame) {
    return filterGraphMap(frame, [](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // Full intensity in premultiplied form is alpha, so the complement is taken from it: at
        // alpha 128 a channel of 28 becomes 100.
        return filterGraphPack(c.a, c.a - c.r, c.a - c.g, c.a - c.b);
    });
}

ImageRef SaturationFilter::process(const ImageRef& frame) {
    const float s = static_cast<float>(std::max(0.0, saturation));
    return filterGraphMap(frame, [s](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // Each channel is moved away from the pixel's grey or towards it. With grey 100 and
        // saturation 2, a channel of 120 becomes 140 and one of 90 becomes 80.
        const float l = static_cast<float>(filterGraphLuma(c.r, c.g, c.b));
        // Below 0 the cast rounds towards 0, where the channel is clamped anyway.
        auto mix = [&](int v) { return static_cast<int>(l + (v - l) * s + 0.5f); };
        return filterGraphPack(c.a, mix(c.r), mix(c.g), mix(c.b));
    });
}

ImageRef LuminanceThresholdFilter::process(const ImageRef& frame) {
    const int level = static_cast<int>(std::lround(std::clamp(threshold, 0.0, 1.0) * 255));
    return filterGraphMap(frame, [level](uint32_t p) {
        const auto c = filterGraphUnpack(p);
        // The comparison is strict: a threshold of 0.5 rounds to level 128, so 128 turns black and
        // 129 white. A threshold of 1 gives black throughout.
        const int v = filterGraphLuma(c.r, c.g, c.b) > level ? c.a : 0;
        return filterGraphPack(c.a, v, v, v);
    });
}

ImageRef HazeFilter::process(const ImageRef& frame) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    auto out = filterGraphBlank(*frame);
    for (int y = 0; y < h; ++y) {
        // The haze's share at this row; the colour c seen through it was
        // (c - d) / (1 - d).
        const double d = std::clamp(distance + slope * ((y + 0.5) / h), -0.95, 0.95);
        // Limiting d to 0.95 keeps this finite, at 20 at most.
        const float scale = static_cast<float>(1 / (1 - d));
        const float lift = static_cast<float>(d);
        const uint32_t* in = filterGraphRow(*frame, y);
        uint32_t* to = filterGraphRow(*out, y);
        for (int x = 0; x < w; ++x) {
            const auto c = filterGraphUnpack(in[x]);
            // White is alpha in premultiplied form, so the haze is scaled by it. With d = 0.2 and
            // an opaque pixel, 51 is taken off and the rest multiplied by 1.25: 151 becomes 125
            // and 255 stays 255.
            const float off = lift * c.a;
            to[x] = filterGraphPack(c.a, static_cast<int>((c.r - off) * scale + 0.5f),
                                    static_cast<int>((c.g - off) * scale + 0.5f),
                                    static_cast<int>((c.b - off) * scale + 0.5f));
        }
    }
    return out;
}

ImageRef BeautifyFilter::process(const ImageRef& frame) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    // Skin: smoothed strongly where the picture is flat, the original kept
    // on edges (eyes, hair, outlines), then lifted a little and warmed.
    const auto smoothed = filterGraphBilateral(frame, 4.0, 4);
    // Edges are measured on the unsmoothed frame, where fine outlines still have their full
    // contrast.
    const auto luma = filterGraphLumaPlane(*frame);
    auto out = filterGraphBlank(*frame);
    filterGraphGradient(luma, w, h, [&](int x, int y, float magnitude) {
        // From a magnitude of 0.25 the original is kept whole; below that the smoothed pixel mixes
        // in proportionally.
        const float keep = std::min(1.0f, magnitude * 4.0f);
        const auto o = filterGraphUnpack(filterGraphRow(*frame, y)[x]);
        const auto s = filterGraphUnpack(filterGraphRow(*smoothed, y)[x]);
        auto mix = [keep](int orig, int smooth, float lift) {
            const float v = smooth + (orig - smooth) * keep;
            return static_cast<int>(v + (255.0f - v) * lift + 0.5f);
        };
        // The lift closes part of the gap to 255, most for red and least for blue, which gives the
        // warmth. A flat area of 105 becomes 120, 117, 114. Edges are lifted as well.
        filterGraphRow(*out, y)[x] = filterGraphPack(o.a, mix(o.r, s.r, 0.10f), mix(o.g, s.g, 0.08f), mix(o.b, s.b, 0.06f));
    });
    return out;
}

ImageRef CropFilter::process(const ImageRef& frame) {
    if (!frame || frame->pixelWidth() <= 0 || frame->pixelHeight() <= 0) return frame;
    const int w = frame->pixelWidth(), h = frame->pixelHeight();
    // The start is held inside the frame and the end at least one pixel after it, so a region that
    // is empty or off the frame still yields a picture. In a width of 640, origin 0.25 and width
    // 0.5 give columns 160 to 479.
    const int x0 = std::clamp(static_cast<int>(std::lround(cropRegion.origin.x * w)), 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(std::lround(cropRegion.origin.y * h)), 0, h - 1);
    // The far edge is rounded from the sum, not from the width, so regions that adjoin in
    // fractions also adjoin in pixels.
    const int x1 = std::clamp(static_cast<int>(std::lround((cropRegion.origin.x + cropRegion.size.width) * w)), x0 + 1, w);
    const int y1 = std::clamp(static_cast<int>(std::lround((cropRegion.origin.y + cropRegion.size.height) * h)), y0 + 1, h);
    if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return frame;
    auto out = std::make_shared<Image>(x1 - x0, y1 - y0, frame->scale());
    for (int y = y0; y < y1; ++y)
        std::memcpy(filterGraphRow(*out, y - y0), filterGraphRow(*frame, y) + x0, static_cast<size_t>(x1 - x0) * 4);
    return out;
}

// ---- FilterGroup

// Hangs on the terminal filter and hands its frames out as the group's.
class FilterGroup::Outlet : public FrameTarget {
public:
    explicit Outlet(FilterGroup* group) : group_(group) {}
    // Calls deliverProcessed rather than the group's newFrame, which would send the frame into the
    // chain again without end.
    void newFrame(const ImageRef& frame, double time) override { group_->deliverProcessed(frame, time); }

private:
    // A plain pointer, because the group owns the outlet and a shared one would keep the group
    // alive for good. The group must unhook the outlet before it goes.
    FilterGroup* group_;
};

FilterGroup::FilterGroup() : outlet_(std::make_shared<Outlet>(this)) {}

FilterGroup::~FilterGroup() {
    // The terminal stage can outlive the group when others hold it, and would otherwise call an
    // outlet pointing at a destroyed group.
    if (terminal_) terminal_->removeTarget(outlet_);
}

void FilterGroup::newFrame(const ImageRef& frame, double time) {
    if (!frame) return;
    // process() is not used on this path: the stages pass the frame along as each other's targets,
    // and the outlet brings the result back.
    if (initial_) initial_->newFrame(frame, time);
    else deliverProcessed(frame, time);
}

ImageRef FilterGroup::process(const ImageRef& frame) {
    ImageRef out = frame;
    // Follows the order of adding and ignores a separately set initial or terminal filter. The
    // stages store nothing and their observers are not called.
    for (auto& filter : filters_) {
        if (!out) break;
        out = filter->process(out);
    }
    return out;
}

void FilterGroup::addFilter(std::shared_ptr<FilterStage> filter) {
    if (!filter) return;
    // After adding A and then B, A feeds B and the outlet has moved from A to B, so A's unfinished
    // picture no longer leaves the group.
    if (!filters_.empty()) filters_.back()->addTarget(filter);
    filters_.push_back(filter);
    if (!initial_) initial_ = filter;
    setTerminalFilter(std::move(filter));
}

// Changes where frames enter; the links between stages and the list used by process() stay as they
// are.
void FilterGroup::setInitialFilter(std::shared_ptr<FilterStage> filter) { initial_ = std::move(filter); }

void FilterGroup::setTerminalFilter(std::shared_ptr<FilterStage> filter) {
    // Taken off the old stage first, or the group would send on a frame from both stages.
    if (terminal_) terminal_->removeTarget(outlet_);
    terminal_ = std::move(filter);
    attachOutlet();
}

void FilterGroup::attachOutlet() {
    if (terminal_) terminal_->addTarget(outlet_);
}

// ---- CameraSource

std::shared_ptr<CameraSource> CameraSource::create(CameraPosition position, int presetWidth, int presetHeight) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<CameraSource> source(new CameraSource());
    source->session_ = CaptureSession::create(position);
    source->presetWidth_ = std::max(0, presetWidth);
    source->presetHeight_ = std::max(0, presetHeight);
    // The source owns the session and the session holds these handlers; a strong reference in them
    // would form a cycle and neither would be freed.
    std::weak_ptr<CameraSource> weak = source;
    source->session_->setFrameHandler([weak](const VideoFrame& frame) {
        if (auto self = weak.lock()) self->frameArrived(frame);
    });
    source->session_->setErrorHandler([weak](const std::string& reason) {
        if (auto self = weak.lock()) self->answerPhotos(nullptr, nullptr, reason);
    });
    return source;
}

CameraSource::~CameraSource() {
    // The handlers go before the stop, so that nothing reported while stopping comes back here.
    session_->setFrameHandler({});
    session_->setErrorHandler({});
    session_->stop();
}

void CameraSource::applyOutputSize(CameraPosition position) {
    const auto camera = CaptureDevices::shared().camera(position);
    if (!camera) return;
    int w = presetWidth_, h = presetHeight_;
    // Without a source path the session is asked for the final upright size. A portrait file gets
    // 0 by 0 instead, because frameArrived turns its pictures and then scales them.
    if (camera->sourcePath.empty()) {
        // The test pattern is made at the size asked, upright.
        if (w <= 0 || h <= 0) {
            w = camera->width;
            h = camera->height;
        }
        // A preset of 1280 x 720 is asked for as 720 x 1280 in portrait.
        if (portrait_ && w > h) std::swap(w, h);
        session_->setOutputSize(w, h);
    } else {
        // A file's pictures come as the file has them, turned here.
        session_->setOutputSize(portrait_ ? 0 : w, portrait_ ? 0 : h);
    }
}

void CameraSource::setPortrait(bool portrait) {
    portrait_ = portrait;
    applyOutputSize(session_->position());
}

void CameraSource::setHorizontallyMirrorFrontFacingCamera(bool mirror) { session_->setMirrorsFrontCamera(mirror); }

bool CameraSource::startCameraCapture(std::string* error) {
    // Applied again on each start, so the session begins with the current preset and orientation.
    applyOutputSize(session_->position());
    return session_->start(error);
}

void CameraSource::stopCameraCapture() {
    session_->stop();
    // Requests still waiting would get no frame any more, so they are answered with the reason.
    answerPhotos(nullptr, nullptr, "the camera stopped");
}

bool CameraSource::rotateCamera() {
    const CameraPosition next =
        session_->position() == CameraPosition::Front ? CameraPosition::Back : CameraPosition::Front;
    // Checked before anything changes: without a second camera the current one keeps its output
    // size.
    if (!CaptureDevices::shared().camera(next)) return false;
    // Takes the next position explicitly, since the session still reports the old one until it has
    // rotated.
    applyOutputSize(next);
    return session_->rotateCamera();
}

bool CameraSource::hasFlash() const {
    auto device = session_->device();
    return device && device->hasFlash;
}

void CameraSource::capturePhotoProcessedUpToFilter(std::shared_ptr<FilterStage> stage,
                                                   std::function<void(ImageRef, std::string)> done) {
    if (!done) return;
    if (!stage || !session_->isRunning()) {
        // Posted so that `done` is not called from inside this function. `running` is read now, as
        // the state may differ by the time the loop gets there.
        RunLoop::main().post([done = std::move(done), running = session_->isRunning()] {
            done(nullptr, running ? "no stage to capture from" : "the camera is not running");
        });
        return;
    }
    // Registered before the observer is set, as the observer answers by searching this list. The
    // stage is held weakly, so waiting does not keep it alive.
    photoRequests_.push_back({stage, std::move(done)});
    stage->useNextFrameForImageCapture();
    std::weak_ptr<CameraSource> weak = weak_from_this();
    // A shared pointer inside the stage's own observer would make the stage keep itself alive. The
    // plain one is valid when used, because the stage itself makes the call.
    FilterStage* raw = stage.get();
    stage->setFrameProcessedHandler([weak, raw](const ImageRef& frame, double) {
        if (auto self = weak.lock()) self->answerPhotos(raw, frame, {});
    });
}

void CameraSource::answerPhotos(FilterStage* stage, const ImageRef& photo, const std::string& error) {
    std::vector<std::pair<std::function<void(ImageRef, std::string)>, bool>> answered; // done, stage still there
    for (auto it = photoRequests_.begin(); it != photoRequests_.end();) {
        auto held = it->stage.lock();
        // Requests for another living stage keep waiting. Those whose stage is gone are answered
        // whichever stage this call is for, and a null `stage` answers all.
        if (stage && held && held.get() != stage) {
            ++it;
            continue;
        }
        // Ends the observation after one photo; a single frame answers every request waiting on
        // that stage.
        if (held) held->setFrameProcessedHandler({});
        answered.emplace_back(std::move(it->done), held != nullptr);
        it = photoRequests_.erase(it);
    }
    for (auto& [done, present] : answered) {
        const ImageRef result = present ? photo : nullptr;
        // A request whose stage has gone gets no photo, and the passed error if there is one.
        const std::string reason = present || !error.empty() ? error : std::string("the stage is gone");
        RunLoop::main().post([done = std::move(done), result, reason] { done(result, reason); });
    }
}

// The flag is read in setAudioEncodingTarget, so it has to be set before the writer is, or that
// writer gets silence.
void CameraSource::addAudioInputsAndOutputs() { audioOpen_ = true; }

void CameraSource::setAudioEncodingTarget(std::shared_ptr<MovieWriter> writer) {
    audioTarget_ = std::move(writer);
    // Marks the sound as not begun; the next frame sets its start.
    soundStart_ = -1;
    soundSent_ = 0;
    sound_.clear();
    if (!audioTarget_ || !audioTarget_->hasAudio()) return;
    // The format comes from the writer, so its audio settings must be in place before it is handed
    // over.
    soundChannels_ = audioTarget_->audioChannels();
    soundRate_ = audioTarget_->audioSampleRate();
    if (!audioOpen_) return; // no microphone: silence
    if (auto heard = Microphone::hear(PcmFormat{soundRate_, soundChannels_})) sound_ = std::move(heard->samples);
}

void CameraSource::frameArrived(const VideoFrame& frame) {
    ImageRef image = frame.image;
    if (!image) return;
    // Pictures that already arrive upright, such as the test pattern, are not turned.
    if (portrait_ && image->pixelWidth() > image->pixelHeight()) {
        mediaframes::Orientation turn;
        turn.turn = 90;
        image = mediaframes::oriented(std::const_pointer_cast<Image>(image), turn);
        if (image && presetWidth_ > 0 && presetHeight_ > 0) {
            // The smaller preset side becomes the width, whichever order the preset was given in.
            const int w = std::min(presetWidth_, presetHeight_), h = std::max(presetWidth_, presetHeight_);
            if (image->pixelWidth() != w || image->pixelHeight() != h)
                image = image->resized(Size{double(w), double(h)}, 1.0);
        }
    }
    if (!image) return;
    // 0 for the first frame or when time does not advance; feedSound then assumes a thirtieth of a
    // second.
    const double interval = lastFrameTime_ >= 0 && frame.time > lastFrameTime_ ? frame.time - lastFrameTime_ : 0;
    lastFrameTime_ = frame.time;
    sendFrame(image, frame.time);
    feedSound(frame.time, interval);
}

void CameraSource::feedSound(double time, double interval) {
    if (!audioTarget_ || soundChannels_ <= 0 || soundRate_ <= 0) return;
    if (soundStart_ < 0) {
        soundStart_ = time;
        soundSent_ = 0;
    }
    // The sound under this frame, until the next one is due.
    const double frameLength = interval > 0 ? interval : 1.0 / 30;
    // Counted from the start rather than added up frame by frame, so rounding does not build up.
    // At 44100 Hz and 30 frames a second each frame brings 1470 samples per channel, and a late
    // frame brings more to fill the gap.
    const int64_t due = std::llround((time + frameLength - soundStart_) * soundRate_);
    const int64_t count = due - soundSent_;
    // Frames that come sooner than expected may already be covered by sound sent earlier.
    if (count <= 0) return;
    std::vector<int16_t> chunk = Microphone::looped(sound_, soundChannels_, soundSent_, count);
    // Derived from the samples already sent, not from the frame's time, so each chunk begins
    // exactly where the last one ended even if frames come unevenly.
    const double at = soundStart_ + static_cast<double>(soundSent_) / soundRate_;
    soundSent_ += count;
    // The writer may be let go while it takes the sound.
    auto writer = audioTarget_;
    writer->appendSound(chunk.data(), static_cast<int>(count), soundChannels_, soundRate_, at);
}

// ---- PictureSource

void PictureSource::processImage() {
    // Each call sends the picture again; without one nothing is sent.
    if (image_) sendFrame(image_, 0);
}

} // namespace platform::filters
