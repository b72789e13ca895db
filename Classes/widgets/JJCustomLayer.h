#pragma once

#include "Image.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>

// One round head of a composed group picture (JJHeaders): the member's
// image stretched into a circle of the view's width, optionally cut with a
// concave notch where a neighbouring head sits.
//
// The notch is the part of the disc inside a second circle of the same
// radius r whose centre lies 2 r cos(alpha) from the disc's centre (alpha:
// JJHeadersConfig::share().headerClipHalfAngle()). With `degrees` 0 it
// faces straight down; the outline is turned about the centre by
// `degrees`, clockwise on screen, so 90 faces left and 270 right.
//
// The view stands for a drawing layer: it draws the head in draw() through
// drawInContext(), takes no touches, and keeps no subviews. The head is
// drawn into an offscreen image at contentsScale() first. Main thread only.
class JJCustomLayer : public platform::View {
public:
    static std::shared_ptr<JJCustomLayer> createWithImage(platform::ImageRef image, int64_t degrees, bool isClip);

    explicit JJCustomLayer(platform::Rect frame = {});
    ~JJCustomLayer() override;
    std::string className() const override { return "JJCustomLayer"; }

    // Sets the three and the contents scale (the screen's scale).
    void updateWithImage(platform::ImageRef image, int64_t degrees, bool isClip);

    // The direction of the notch, degrees clockwise from straight down.
    int64_t degrees() const { return degrees_; }
    void setDegrees(int64_t degrees);
    // The member's image (none draws nothing).
    const platform::ImageRef& image() const { return image_; }
    void setImage(platform::ImageRef image);
    // Whether the notch is cut.
    bool isClip() const { return isClip_; }
    void setIsClip(bool isClip);
    // The scale of the offscreen image the head is drawn in.
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);

    // Draws the head into the view's bounds on `context`: the outline as
    // the clip of an offscreen image of the frame's size, the image
    // stretched over it, and that image drawn at (0, 0, width, height).
    void drawInContext(platform::Canvas& context) const;
    // Adds the head's outline to the context's current path (own
    // coordinates).
    void addOutline(platform::Canvas& context) const;

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    int64_t degrees_ = 0;
    platform::ImageRef image_;
    bool isClip_ = true;
    double contentsScale_ = 1;
};
