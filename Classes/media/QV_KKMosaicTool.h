#pragma once

#include "Image.h"
#include "QV_KKImageToolBase.h"
#include "View.h"

#include <memory>
#include <vector>

namespace platform {
class Canvas;
class ImageView;
} // namespace platform

// The pixellated copy of a picture: blocks of `block` x `block` pixels from
// its top-left corner (the last row and column of blocks cut by the edge),
// each filled with its mean colour. Same pixel size and scale.
platform::ImageRef qvKKMosaicPixellate(const platform::Image& image, int block);

// The brush's marks: straight segments joined in subpaths, stroked 20 points
// wide with round caps and joins. Added to a canvas path as the outline of
// that stroke (for clipping), in the coordinates the points are in.
class QV_KKMosaicPath {
public:
    static constexpr double kLineWidth = 20;

    void moveTo(platform::Point p);
    void lineTo(platform::Point p);
    bool isEmpty() const { return subpaths_.empty(); }
    const std::vector<std::vector<platform::Point>>& subpaths() const { return subpaths_; }
    // The stroke's outline as filled shapes of one winding (each segment a
    // rectangle with a disc at both ends), so a fill or a clip covers their
    // union.
    void addStrokeOutline(platform::Canvas& canvas) const;

private:
    std::vector<std::vector<platform::Point>> subpaths_;
};

// The picture with its pixellated copy over it, showing only where the
// finger went (a 20-point band).
class QV_KKMosaicView : public platform::View {
public:
    explicit QV_KKMosaicView(platform::Rect frame);
    static std::shared_ptr<QV_KKMosaicView> make(platform::Rect frame);
    ~QV_KKMosaicView() override;
    std::string className() const override { return "QV_KKMosaicView"; }
    void layoutSubviews() override;

    void setImage(platform::ImageRef pixellated);
    void setSurfaceImage(platform::ImageRef surface);
    const platform::ImageRef& image() const { return image_; }
    const platform::ImageRef& surfaceImage() const { return surfaceImage_; }
    const QV_KKMosaicPath& path() const { return path_; }

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

    std::shared_ptr<platform::ImageView> surfaceImageView;
    // Shows the pixellated copy through the brush's marks.
    std::shared_ptr<platform::ImageView> imageLayer;

private:
    void updateMask();

    platform::ImageRef image_;
    platform::ImageRef surfaceImage_;
    QV_KKMosaicPath path_;
};

// The mosaic brush: strokes reveal 50-pixel blocks of the picture; applying
// gives the picture at its own pixel size with the revealed band in it.
class QV_KKMosaicTool : public QV_KKImageToolBase {
public:
    static constexpr int kBlockPixels = 50;

    using QV_KKImageToolBase::QV_KKImageToolBase;
    ~QV_KKMosaicTool() override;

    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();
    static const QV_KKToolClass& toolClass();

    void setup() override;
    void cleanup() override;
    void executeWithCompletionBlock(Completion completion) override;
    // The result: the picture the tool started with, and its pixellated copy
    // where the brush went, the band scaled from the view's points to the
    // picture's pixels.
    platform::ImageRef buildImage() const;

    std::shared_ptr<QV_KKMosaicView> mosaicView;
    std::shared_ptr<platform::View> menuView;
};
