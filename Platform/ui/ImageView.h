#pragma once

#include "Canvas.h"
#include "Image.h"
#include "RunLoop.h"
#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Shows an image placed by a content mode, or plays a frame animation: an
// explicit list of images over a duration, or the frames of an animated
// image (a GIF) with their own delays. Frames advance on timers of the main
// run loop, so a manual clock steps them.
//
// Image views ignore touches unless user interaction is turned on.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    // Sized to the image.
    explicit ImageView(ImageRef image);
    ~ImageView() override;
    std::string className() const override { return "ImageView"; }

    ImageRef image() const { return image_; }
    void setImage(ImageRef image);
    // Shown instead of the image while highlighted (in a selected cell).
    ImageRef highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImageRef image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    ImageContentMode contentMode() const { return contentMode_; }
    void setContentMode(ImageContentMode mode);

    // ---- frame animation
    // Frames shown one after another, each for animationDuration / count.
    // Without them, an image with frames() plays those with their delays.
    const std::vector<ImageRef>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImageRef> images);
    // One pass over animationImages, in seconds; 0: 1/30 s per frame.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds);
    // Passes to play; 0 repeats until stopped.
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The frame on screen while animating (0 otherwise).
    size_t currentFrameIndex() const { return animating_ ? frameIndex_ : 0; }

    // What is drawn now: the current frame while animating, else the
    // highlighted image when highlighted and set, else the image.
    ImageRef displayedImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    struct Step {
        ImageRef image;
        double delay;
    };
    std::vector<Step> animationSteps() const;
    void scheduleStep();
    void advanceFrame();

    ImageRef image_;
    ImageRef highlightedImage_;
    bool highlighted_ = false;
    ImageContentMode contentMode_ = ImageContentMode::ScaleToFill;
    std::vector<ImageRef> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    std::vector<Step> steps_;
    size_t frameIndex_ = 0;
    int passesDone_ = 0;
    TimerToken timer_;
};

using ImageViewRef = std::shared_ptr<ImageView>;

} // namespace platform
