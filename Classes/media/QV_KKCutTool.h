#pragma once

#include "QV_KKImageToolBase.h"
#include "View.h"

#include <array>
#include <memory>

namespace platform {
class PanGestureRecognizer;
} // namespace platform

// What the crop grid draws: the mask colour everywhere but the crop
// rectangle, and over the rectangle its border and the two inner lines each
// way (thirds).
class QV_KKCutGridLayer : public platform::View {
public:
    static constexpr double kLineWidth = 0.8;

    explicit QV_KKCutGridLayer(platform::Rect frame);
    std::string className() const override { return "QV_KKCutGridLayer"; }
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

    platform::Color bgColor = platform::Color::clearColor();
    platform::Color gridColor = platform::Color::clearColor();
    platform::Rect clippingRect;
};

// A corner knob: 75 x 75 points that take the drag, a red dot of a third
// of that in the middle.
class QV_KKCutCircle : public platform::View {
public:
    static constexpr double kSide = 75;

    QV_KKCutCircle();
    std::string className() const override { return "QV_KKCutCircle"; }
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

    std::shared_ptr<platform::PanGestureRecognizer> pan;
};

// The crop grid over the image view, in the image view's parent. Its knobs
// (tags 1 left-top, 2 left-bottom, 3 right-top, 4 right-bottom) sit in the
// same parent above it; dragging one moves its two edges, dragging inside
// the rectangle moves it whole. The rectangle never gets smaller than a
// tenth of the grid each way nor leaves the grid.
class QV_KKCutGridView : public platform::View {
public:
    static constexpr double kMinimumFraction = 0.1;
    enum Knob { kLeftTop = 1, kLeftBottom = 2, kRightTop = 3, kRightBottom = 4 };

    explicit QV_KKCutGridView(platform::Rect frame);
    // Made in `parent` with its knobs; the rectangle is the whole bounds.
    static std::shared_ptr<QV_KKCutGridView> initWithSuperview(const std::shared_ptr<platform::View>& parent,
                                                               platform::Rect frame);
    ~QV_KKCutGridView() override;
    std::string className() const override { return "QV_KKCutGridView"; }
    void layoutSubviews() override;

    platform::Rect clippingRect() const { return clippingRect_; }
    // Stores the rectangle, puts the knobs on its corners and redraws.
    void setClippingRect(const platform::Rect& rect);
    void setBgColor(platform::Color color);
    void setGridColor(platform::Color color);
    // Takes the knobs away with the grid (hides View::removeFromSuperview:
    // call it on the grid view).
    void removeFromSuperview();

    // A knob dragged to `location` (grid coordinates).
    void moveKnob(int tag, platform::Point location);

    std::shared_ptr<QV_KKCutGridLayer> gridLayer;
    std::shared_ptr<QV_KKCutCircle> ltView, lbView, rtView, rbView;

private:
    void panGrid(platform::PanGestureRecognizer& pan);

    platform::Rect clippingRect_;
    std::shared_ptr<platform::PanGestureRecognizer> pan_;
    // The drag that moves the rectangle: whether it began inside, and the
    // rectangle then.
    bool dragInside_ = false;
    platform::Rect dragStart_;
};

// The crop tool: a grid over the picture, shown at 70 % to leave room for
// the knobs; applying gives the part under the rectangle at the picture's
// full resolution.
class QV_KKCutTool : public QV_KKImageToolBase {
public:
    using QV_KKImageToolBase::QV_KKImageToolBase;
    ~QV_KKCutTool() override;

    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();
    static const QV_KKToolClass& toolClass();

    void setup() override;
    void cleanup() override;
    void executeWithCompletionBlock(Completion completion) override;

    std::shared_ptr<QV_KKCutGridView> gridView;
    std::shared_ptr<platform::View> menuContainer;
};
