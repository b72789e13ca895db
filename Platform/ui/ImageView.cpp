/*
 * Draws a still image or plays frames over it. startAnimating() copies the frames and their delays
 * into steps_, then scheduleStep() and advanceFrame() call each other through one timer per frame
 * until the passes are used up or stopAnimating() is called. displayedImage() chooses what draw()
 * paints, and changes to the picture ask for a redraw.
 */
#include "ImageView.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double kDefaultFrameTime = 1.0 / 30;
// Browsers and phone platforms treat tiny GIF delays as this.
constexpr double kMinimumGifDelay = 0.02;

} // namespace

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

// The base class is initialised before image_, so the size is read before the pointer is moved
// away. A null image gives an empty frame.
ImageView::ImageView(ImageRef image) : View(image ? Rect(Point{}, image->size()) : Rect()), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

ImageView::~ImageView() = default;

void ImageView::setImage(ImageRef image) {
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
    // A running animation of the old image's frames follows the new image.
    if (animating_ && animationImages_.empty()) {
        // Playback restarts at the first frame. If the new image has no frames, startAnimating()
        // finds no steps and the view stays still.
        stopAnimating();
        startAnimating();
    }
}

void ImageView::setHighlightedImage(ImageRef image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setContentMode(ImageContentMode mode) {
    if (mode == contentMode_) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImageRef> images) {
    bool wasAnimating = animating_;
    stopAnimating();
    animationImages_ = std::move(images);
    if (wasAnimating) startAnimating();
}

// The duration is read when the steps are built, so a change during playback waits for the next
// start. The repeat count is read at the end of each pass and so applies at once.
void ImageView::setAnimationDuration(double seconds) { animationDuration_ = std::max(0.0, seconds); }

void ImageView::setAnimationRepeatCount(int count) { animationRepeatCount_ = std::max(0, count); }

std::vector<ImageView::Step> ImageView::animationSteps() const {
    std::vector<Step> steps;
    if (!animationImages_.empty()) {
        // Four images over 2 seconds give 0.5 seconds each.
        double each = animationDuration_ > 0 ? animationDuration_ / static_cast<double>(animationImages_.size())
                                             : kDefaultFrameTime;
        for (const auto& image : animationImages_) steps.push_back({image, each});
    } else if (image_) {
        for (const auto& frame : image_->frames())
            steps.push_back({frame.image, std::max(frame.delay, kMinimumGifDelay)});
    }
    return steps;
}

void ImageView::startAnimating() {
    if (animating_) return;
    steps_ = animationSteps();
    if (steps_.empty()) return;
    animating_ = true;
    frameIndex_ = 0;
    passesDone_ = 0;
    setNeedsDisplay();
    scheduleStep();
}

void ImageView::stopAnimating() {
    timer_.reset();
    if (!animating_) return;
    animating_ = false;
    steps_.clear();
    frameIndex_ = 0;
    setNeedsDisplay();
}

void ImageView::scheduleStep() {
    // The token cancels the timer when this view goes away.
    timer_ = RunLoop::main().postAfter(steps_[frameIndex_].delay, [this] { advanceFrame(); });
}

void ImageView::advanceFrame() {
    if (!animating_) return;
    // With three steps and a repeat count of 2 the index runs 0, 1, 2, then passesDone_ becomes 1
    // and it runs 0, 1, 2 again; at 2 passes playback stops. A count of 0 never meets the test.
    if (frameIndex_ + 1 < steps_.size()) {
        ++frameIndex_;
    } else {
        ++passesDone_;
        if (animationRepeatCount_ > 0 && passesDone_ >= animationRepeatCount_) {
            // Done: back to the still image.
            stopAnimating();
            return;
        }
        frameIndex_ = 0;
    }
    setNeedsDisplay();
    scheduleStep();
}

ImageRef ImageView::displayedImage() const {
    // A null entry in the animation list falls through to the highlighted or still image for its
    // time.
    if (animating_ && frameIndex_ < steps_.size() && steps_[frameIndex_].image) return steps_[frameIndex_].image;
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const {
    // Without a still image the first animation image sets the size, whether or not it is playing.
    ImageRef shown = image_ ? image_ : (animationImages_.empty() ? nullptr : animationImages_.front());
    return shown ? shown->size() : Size{0, 0};
}

Size ImageView::intrinsicContentSize() const {
    ImageRef shown = image_ ? image_ : (animationImages_.empty() ? nullptr : animationImages_.front());
    // With nothing to show this gives -1 for both sides, unlike the 0 of sizeThatFits().
    return shown ? shown->size() : Size{-1, -1};
}

void ImageView::draw(Canvas& canvas, const Rect& bounds) {
    // The base draws first, so the image lies on top of it.
    View::draw(canvas, bounds);
    ImageRef shown = displayedImage();
    if (!shown || bounds.isEmpty()) return;
    canvas.drawImage(*shown, bounds, contentMode_);
}

} // namespace platform
