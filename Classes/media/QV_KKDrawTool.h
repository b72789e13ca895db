#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Image.h"
#include "QV_KKImageToolBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class GestureRecognizer;
class ImageView;
class Slider;
class View;
} // namespace platform

class QV_KKDrawingView;

// The editor's freehand drawing tool. One finger draws strokes over the
// image (two still pan and pinch the editor's scroll view); a bottom panel
// holds the colour slider, the width slider and the round stroke preview,
// which a tap turns into the eraser (it clears strokes, never the photo).
// On apply the strokes are merged into the image at the size it had when
// the tool started. Main thread only.
class QV_KKDrawTool : public QV_KKImageToolBase {
public:
    static constexpr double kPanelHeight = 80;
    static constexpr double kPreviewSide = 65;       // the widest stroke, in points
    static constexpr double kStartWidthValue = 0.1;
    static constexpr const char* kColorSliderLabel = "drawTool.color";
    static constexpr const char* kWidthSliderLabel = "drawTool.width";
    static constexpr const char* kEraserLabel = "drawTool.eraser";

    using QV_KKImageToolBase::QV_KKImageToolBase;
    ~QV_KKDrawTool() override;

    static const QV_KKToolClass& toolClass();
    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();

    void setup() override;
    void cleanup() override;
    // The merged image goes to the completion on the next turn of the main
    // loop.
    void executeWithCompletionBlock(Completion completion) override;

    // The brush colour for a colour-slider value (0..1): greys up to 1/3
    // (white from 0.3), then the hues from red to blue.
    static platform::Color colorForValue(double value);
    // One stroke segment in the drawing view's coordinates, in the current
    // colour and width (or erasing).
    void drawLine(platform::Point from, platform::Point to);
    // The image the tool started with, the strokes stretched over it, at its
    // size and scale.
    platform::ImageRef buildImage() const;
    bool isErasing() const;

    // The sliders' backgrounds, of a slider's size at the screen's scale.
    static platform::ImageRef colorTrackImage(platform::Size size);
    static platform::ImageRef widthTrackImage(platform::Size size);

    std::shared_ptr<QV_KKDrawingView> drawingView;
    platform::Size originalImageSize;
    platform::Point prevDraggingPosition;
    std::shared_ptr<platform::View> menuView;
    std::shared_ptr<platform::Slider> colorSlider;
    std::shared_ptr<platform::Slider> widthSlider;
    std::shared_ptr<platform::View> strokePreview;
    std::shared_ptr<platform::View> strokePreviewBackground;
    std::shared_ptr<platform::ImageView> eraserIcon;

private:
    void setMenu();
    void colorSliderDidChange();
    void widthSliderDidChange();
    void eraserSwitch();
    void drawingViewDidPan(platform::GestureRecognizer& gesture);

    std::shared_ptr<platform::GestureRecognizer> drawingPan_;
};
