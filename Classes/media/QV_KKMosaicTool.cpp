/*
 * Lets a finger paint a blocky, averaged copy of a picture over the picture itself, then renders
 * the outcome. setup averages the whole picture once and hands both images to a view that stacks
 * them; from then on touches merely extend a path, which updateMask turns into the mask of the
 * upper image. buildImage repeats that composition on a canvas of the picture's own size, with the
 * same outline as its clip. It reads the images and the path from the view, so it has to run
 * before cleanup drops the view.
 */
#include "QV_KKMosaicTool.h"

#include "Canvas.h"
#include "ImageView.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// ---- the pixellation

platform::ImageRef qvKKMosaicPixellate(const platform::Image& image, int block) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    auto out = std::make_shared<platform::Image>(width, height, image.scale());
    // An empty picture or a block of zero or less gives back the output as created; the divisions
    // below need a positive block.
    if (width <= 0 || height <= 0 || block <= 0) return out;
    // Blocks wider than 257 pixels would overflow the packed row sums.
    block = std::min(block, 257);
    // Rounds up so that a cut block at the right edge gets its own column: 120 pixels in blocks of
    // 50 give 169 / 50 = 3 columns, the last one 20 pixels wide.
    const int columns = (width + block - 1) / block;
    // Per block of the current band: the sums of the four premultiplied
    // channels (the mean of premultiplied values is the premultiplied mean).
    std::vector<uint64_t> sums(static_cast<size_t>(columns) * 4);
    for (int top = 0; top < height; top += block) {
        const int bottom = std::min(height, top + block);
        // The sums are reused from band to band, so those of the band above have to go first.
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(y) * image.stride());
            for (int c = 0; c < columns; ++c) {
                // Two channels a word: red and blue, alpha and green, each
                // 16 bits wide, which 50 pixels of 255 never overflow.
                uint32_t redBlue = 0, alphaGreen = 0;
                const int end = std::min(width, (c + 1) * block);
                for (int x = c * block; x < end; ++x) {
                    const uint32_t p = row[x];
                    // The mask leaves an empty byte above each channel for the carries. At the
                    // widest block a row adds up to at most 257 * 255 = 65535, the largest value
                    // 16 bits hold, so blue cannot spill into red.
                    redBlue += p & 0x00FF00FFu;
                    alphaGreen += (p >> 8) & 0x00FF00FFu;
                }
                uint64_t* s = &sums[static_cast<size_t>(c) * 4];
                // Slots 0 to 3 take alpha, red, green and blue; the packing of the means below
                // relies on this order.
                s[0] += alphaGreen >> 16;
                s[1] += redBlue >> 16;
                s[2] += alphaGreen & 0xFFFFu;
                s[3] += redBlue & 0xFFFFu;
            }
        }
        std::vector<uint32_t> means(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Counts the pixels really inside the block, so one cut by the right or bottom edge is
            // averaged over its own area.
            const uint64_t n = static_cast<uint64_t>(std::min(width, (c + 1) * block) - c * block) *
                               static_cast<uint64_t>(bottom - top);
            const uint64_t* s = &sums[static_cast<size_t>(c) * 4];
            // Adding n / 2 rounds to the nearest value: with n = 2500 a sum of 3750 gives 5000 /
            // 2500 = 2. A sum is at most 255 * n, so the mean fits the byte it is shifted into.
            const auto mean = [n](uint64_t v) { return static_cast<uint32_t>((v + n / 2) / n); };
            means[static_cast<size_t>(c)] = (mean(s[0]) << 24) | (mean(s[1]) << 16) | (mean(s[2]) << 8) | mean(s[3]);
        }
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(out->mutableData() + static_cast<size_t>(y) * out->stride());
            for (int c = 0; c < columns; ++c) {
                const int end = std::min(width, (c + 1) * block);
                std::fill(row + c * block, row + end, means[static_cast<size_t>(c)]);
            }
        }
    }
    return out;
}

// ---- the brush's marks

void QV_KKMosaicPath::moveTo(platform::Point p) { subpaths_.push_back({p}); }

void QV_KKMosaicPath::lineTo(platform::Point p) {
    // A line without a preceding moveTo starts a subpath at its own point.
    if (subpaths_.empty()) subpaths_.push_back({});
    subpaths_.back().push_back(p);
}

// Appends to the canvas's current path without beginning or painting one, so the caller decides
// what the outline is used for.
void QV_KKMosaicPath::addStrokeOutline(platform::Canvas& canvas) const {
    const double r = kLineWidth / 2;
    // Discs drawn in Cairo's positive direction; rectangles turned to match,
    // so that overlaps add up under the non-zero rule instead of cancelling.
    const auto disc = [&](platform::Point c) {
        // Starting at the arc's first point keeps a stray line from joining the disc to the shape
        // before it.
        canvas.moveTo({c.x + r, c.y});
        canvas.arc(c, r, 0, 2 * std::numbers::pi, true);
        canvas.closePath();
    };
    for (const auto& points : subpaths_) {
        // A subpath that never moved marks nothing.
        for (size_t i = 1; i < points.size(); ++i) {
            const platform::Point p = points[i - 1], q = points[i];
            disc(p);
            // A point inside a subpath gets a disc from both segments that meet there; that rounds
            // the join, and the double cover is harmless under the non-zero rule.
            disc(q);
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double length = std::hypot(dx, dy);
            // Two equal points have no direction to divide by; their discs already mark the spot.
            if (length < 1e-9) continue;
            // The segment's normal, scaled to half the line width. From (0,0) to (30,40) the
            // length is 50, so the offset is (-8, 6) and the corners are (-8,6), (22,46), (38,34)
            // and (8,-6).
            const double nx = -dy / length * r, ny = dx / length * r;
            platform::Point corners[4] = {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny},
                                          {p.x - nx, p.y - ny}};
            // Sums to twice the signed area, whose sign tells which way the corners turn; the
            // example above gives -2000. Swapping corners 1 and 3 reverses the turn and keeps the
            // same rectangle.
            double area = 0;
            for (int k = 0; k < 4; ++k) {
                const auto& a = corners[k];
                const auto& b = corners[(k + 1) % 4];
                area += a.x * b.y - b.x * a.y;
            }
            if (area < 0) std::swap(corners[1], corners[3]);
            canvas.moveTo(corners[0]);
            for (int k = 1; k < 4; ++k) canvas.lineTo(corners[k]);
            canvas.closePath();
        }
    }
}

// ---- the view

QV_KKMosaicView::QV_KKMosaicView(platform::Rect frame) : platform::View(frame) {}
QV_KKMosaicView::~QV_KKMosaicView() = default;

// The picture goes in first and the pixellated layer above it. Both stretch to the same bounds, so
// a block lies exactly over the pixels it was averaged from. The mask is set at once, before any
// touch.
std::shared_ptr<QV_KKMosaicView> QV_KKMosaicView::make(platform::Rect frame) {
    auto view = std::make_shared<QV_KKMosaicView>(frame);
    view->setClipsToBounds(true);
    view->surfaceImageView = std::make_shared<platform::ImageView>(view->bounds());
    view->surfaceImageView->setContentMode(platform::ImageContentMode::ScaleToFill);
    view->addSubview(view->surfaceImageView);
    view->imageLayer = std::make_shared<platform::ImageView>(view->bounds());
    view->imageLayer->setContentMode(platform::ImageContentMode::ScaleToFill);
    view->addSubview(view->imageLayer);
    view->updateMask();
    return view;
}

void QV_KKMosaicView::layoutSubviews() {
    if (surfaceImageView) surfaceImageView->setFrame(bounds());
    if (imageLayer) imageLayer->setFrame(bounds());
}

void QV_KKMosaicView::setImage(platform::ImageRef pixellated) {
    image_ = std::move(pixellated);
    if (imageLayer) imageLayer->setImage(image_);
}

void QV_KKMosaicView::setSurfaceImage(platform::ImageRef surface) {
    surfaceImage_ = std::move(surface);
    if (surfaceImageView) surfaceImageView->setImage(surfaceImage_);
}

// Has to follow every change of path_: the closure holds its own copy of the marks, so it neither
// depends on the view's lifetime nor sees later points.
void QV_KKMosaicView::updateMask() {
    if (!imageLayer) return;
    // The marks are in this view's coordinates, which the layer shares.
    QV_KKMosaicPath marks = path_;
    imageLayer->setMaskPath([marks](platform::Canvas& canvas, const platform::Rect&) { marks.addStrokeOutline(canvas); });
}

// Starts a new subpath, so separate strokes are not joined by a line. Just the first touch of the
// event is followed.
void QV_KKMosaicView::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (touches.empty()) return;
    path_.moveTo(touches.front().locationIn(*this));
    updateMask();
}

void QV_KKMosaicView::touchesMoved(const std::vector<platform::Touch>& touches) {
    if (touches.empty()) return;
    path_.lineTo(touches.front().locationIn(*this));
    updateMask();
}

// Nothing is left to finish when a finger lifts, as each move has already updated the mask; a
// cancelled stroke keeps its marks.
void QV_KKMosaicView::touchesEnded(const std::vector<platform::Touch>&) {}
void QV_KKMosaicView::touchesCancelled(const std::vector<platform::Touch>&) {}

// ---- the tool

QV_KKMosaicTool::~QV_KKMosaicTool() = default;

std::string QV_KKMosaicTool::defaultTitle() { return localized("ZP_ImageEditMosaic"); }
platform::ImageRef QV_KKMosaicTool::defaultIconImage() { return QV_SkinManage::imageNamed("ToolMasaic"); }
uint64_t QV_KKMosaicTool::orderNum() { return 0; }

// Built on the first call and kept for the life of the process, so references to the row stay
// valid.
const QV_KKToolClass& QV_KKMosaicTool::toolClass() {
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKMosaicTool>("QV_KKMosaicTool");
    return row;
}

void QV_KKMosaicTool::setup() {
    auto e = editor.lock();
    // Without an editor or its image view nothing is built, and buildImage later returns null.
    if (!e || !e->imageView) return;
    const auto picture = e->originalImage;
    mosaicView = QV_KKMosaicView::make(e->imageView->bounds());
    mosaicView->setSurfaceImage(picture);
    if (picture) mosaicView->setImage(qvKKMosaicPixellate(*picture, kBlockPixels));
    e->imageView->addSubview(mosaicView);
    // Lets touches through to the mosaic view inside the image view; cleanup switches this off
    // again.
    e->imageView->setUserInteractionEnabled(true);
    menuView = makePanel();
    slidePanelIn(menuView);
}

void QV_KKMosaicTool::cleanup() {
    if (mosaicView) mosaicView->removeFromSuperview();
    mosaicView.reset();
    if (auto e = editor.lock(); e && e->imageView) e->imageView->setUserInteractionEnabled(false);
    slidePanelOut(menuView);
    menuView.reset();
}

// Calls back before returning, with a null image when there was no picture to work on.
void QV_KKMosaicTool::executeWithCompletionBlock(Completion completion) {
    auto image = buildImage();
    if (completion) completion(std::move(image), std::nullopt, nullptr);
}

platform::ImageRef QV_KKMosaicTool::buildImage() const {
    if (!mosaicView || !mosaicView->surfaceImage()) return nullptr;
    const auto& surface = mosaicView->surfaceImage();
    const platform::Size size = surface->size();
    platform::Canvas canvas(size, surface->scale());
    canvas.drawImage(*surface, platform::Rect(0, 0, size.width, size.height));
    const platform::Rect bounds = mosaicView->bounds();
    if (mosaicView->image() && !mosaicView->path().isEmpty() && bounds.width() > 0 && bounds.height() > 0) {
        canvas.save();
        // Maps view points to picture units before the path is added. With a view 300 wide and a
        // picture 1200 wide the factor is 4, so the 20-point band becomes 80 units wide. The two
        // axes scale separately, as the view's own stretching does.
        canvas.scaleBy(size.width / bounds.width(), size.height / bounds.height());
        canvas.beginPath();
        mosaicView->path().addStrokeOutline(canvas);
        // The clip has to be set before the pixellated copy is drawn, and restore lifts it
        // together with the scaling.
        canvas.clipToPath();
        canvas.drawImage(*mosaicView->image(), platform::Rect(0, 0, bounds.width(), bounds.height()));
        canvas.restore();
    }
    return canvas.makeImage();
}
