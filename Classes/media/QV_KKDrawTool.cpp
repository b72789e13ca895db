/*
 * Lets one finger draw or erase strokes on a transparent view over the editor's picture, then
 * merges the two into a new image. The colour slider feeds the preview dot, and drawLine takes its
 * colour back from that dot, while the width comes straight from its slider. Erasing has no flag
 * of its own: whether the eraser icon is visible is the mode. The setup step must come first, as
 * it creates the drawing view and panel and records the size buildImage later draws at.
 */
#include "QV_KKDrawTool.h"

#include "Canvas.h"
#include "ImageView.h"
#include "PanGestureRecognizer.h"
#include "QV_KKDrawingView.h"
#include "QV_KKImageEditorTheme.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"
#include "TapGestureRecognizer.h"
#include "View.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::AffineTransform;
using platform::Canvas;
using platform::Color;
using platform::GestureRecognizer;
using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// A slider over a track picture of its own size: the thumb alone is drawn
// on top (the track tints are clear).
class QV_KKDrawToolSlider : public platform::Slider {
public:
    explicit QV_KKDrawToolSlider(Rect frame) : Slider(frame) {
        setMinimumTrackTintColor(Color::clearColor());
        setMaximumTrackTintColor(Color::clearColor());
        setThumbTintColor(Color::whiteColor());
    }
    std::string className() const override { return "QV_KKDrawToolSlider"; }
    void setTrackImage(ImageRef image) {
        track_ = std::move(image);
        setNeedsDisplay();
    }
    // The track picture goes down first and the base class draws the thumb over it. The picture is
    // stretched to the bounds, so it should be made at the slider's own size.
    void draw(Canvas& canvas, const Rect& bounds) override {
        if (track_) canvas.drawImage(*track_, Rect(Point{}, bounds.size));
        Slider::draw(canvas, bounds);
    }

private:
    ImageRef track_;
};

// Hue, saturation and brightness (each 0..1) to red, green and blue.
Color drawToolColorFromHsb(double hue, double saturation, double brightness) {
    // Wraps the hue into one turn and spreads it over six sectors. Hue 0.25 at full saturation and
    // brightness gives h = 1.5, so sector 1 with f = 0.5 and q = 0.5, which is (0.5, 1, 0).
    const double h = (hue - std::floor(hue)) * 6;
    // The remainder matters when a tiny negative hue rounds up to a full turn: h is then 6 and
    // falls in sector 0, red, instead of the last case.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    // In each sector one channel stays at the brightness, one at the low value p, and the third
    // either falls (q) or rises (t) as f goes from 0 to 1.
    const double p = brightness * (1 - saturation), q = brightness * (1 - saturation * f),
                 t = brightness * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return Color::rgba(brightness, t, p);
    case 1: return Color::rgba(q, brightness, p);
    case 2: return Color::rgba(p, brightness, t);
    case 3: return Color::rgba(p, q, brightness);
    case 4: return Color::rgba(t, p, brightness);
    default: return Color::rgba(brightness, p, q);
    }
}

} // namespace

QV_KKDrawTool::~QV_KKDrawTool() = default;

const QV_KKToolClass& QV_KKDrawTool::toolClass() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKDrawTool>("QV_KKDrawTool");
    return row;
}

std::string QV_KKDrawTool::defaultTitle() { return localized("ZP_ImageEditDraw"); }

ImageRef QV_KKDrawTool::defaultIconImage() { return QV_SkinManage::imageNamed("ToolDraw"); }

uint64_t QV_KKDrawTool::orderNum() { return 1; }

// The first third of the slider is grey: 0 is black, 0.15 is half grey, and from 0.3 the clamp
// holds it at white. From 1/3 on it is a full-strength hue starting at red; value 1 gives (2/3) /
// 0.7 * 2/3, about 0.635, a blue.
Color QV_KKDrawTool::colorForValue(double value) {
    if (value < 1.0 / 3) return Color::white(std::clamp(value / 0.3, 0.0, 1.0));
    return drawToolColorFromHsb((value - 1.0 / 3) / 0.7 * 2.0 / 3, 1, 1);
}

ImageRef QV_KKDrawTool::colorTrackImage(Size size) {
    return platform::Image::fromDrawing(size, platform::Screen::scale(), [size](Canvas& c) {
        // The clip leaves a bar 5 points high with rounded ends, 5 points in from each side. For a
        // slider 34 high it runs from y 12 to 17.
        c.clipToRoundedRect(Rect(5, (size.height - 10) / 2, size.width - 10, 5), 5);
        c.fillLinearGradient(Point{5, 0}, Point{size.width - 5, 0},
                             {{0, Color::blackColor()},
                              {0.3, Color::whiteColor()},
                              {1.0 / 3, Color::redColor()},
                              {0.5, Color::rgba(1, 1, 0)},
                              {2.0 / 3, Color::greenColor()},
                              {5.0 / 6, Color::rgba(0, 1, 1)},
                              {1, Color::blueColor()}},
                             true);
    });
}

// Draws a wedge that widens to the right, as the stroke does with the slider's value: a cap of
// radius 1 on the left and one of radius r on the right, joined by straight sides. At a height of
// 34, r is 10.2 and both centres lie at y 15.
ImageRef QV_KKDrawTool::widthTrackImage(Size size) {
    return platform::Image::fromDrawing(size, platform::Screen::scale(), [size](Canvas& c) {
        const double b = size.height / 2 - 2, r = 0.3 * size.height;
        // The right centre is set in by r + 1, so the large cap ends one point before the
        // picture's edge.
        const Point left{6, b}, right{size.width - r - 1, b};
        c.beginPath();
        c.arc(left, 1, M_PI / 2, 3 * M_PI / 2);
        c.lineTo({right.x, b - r});
        c.arc(right, r, -M_PI / 2, M_PI / 2);
        c.closePath();
        c.setFillColor(QV_KKImageEditorTheme::theme().toolbarTextColor.withAlpha(0.5));
        c.fillPath();
    });
}

void QV_KKDrawTool::setup() {
    auto ed = editor.lock();
    if (!ed) return;
    // Kept for buildImage, which makes the result this size in image points, whatever size the
    // picture is shown at. Without a picture the view's own size stands in.
    originalImageSize = ed->imageView->image() ? ed->imageView->image()->size() : ed->imageView->bounds().size;

    drawingView = std::make_shared<QV_KKDrawingView>(ed->imageView->bounds());
    drawingView->setUserInteractionEnabled(true);
    // One finger draws: its touches stay here instead of dragging the
    // scroll view; two fingers pinch it, the content following them.
    drawingView->onTouchesBegan = [](const std::vector<platform::Touch>&) {};
    drawingView->onTouchesMoved = [](const std::vector<platform::Touch>&) {};
    drawingView->onTouchesEnded = [](const std::vector<platform::Touch>&) {};
    drawingView->onTouchesCancelled = [](const std::vector<platform::Touch>&) {};
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    pan->maximumNumberOfTouches = 1;
    // The tool holds the drawing view, which holds the recogniser and its handler, so a strong
    // pointer would form a cycle. The tool must already be owned by a shared_ptr here.
    std::weak_ptr<QV_KKDrawTool> weak = std::static_pointer_cast<QV_KKDrawTool>(shared_from_this());
    pan->addTarget([weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->drawingViewDidPan(g);
    });
    drawingView->addGestureRecognizer(pan);
    drawingPan_ = pan;
    ed->imageView->addSubview(drawingView);
    // The drawing view lies inside the image view and gets touches only if its parent accepts
    // them; cleanup turns this off again.
    ed->imageView->setUserInteractionEnabled(true);

    menuView = makePanel(kPanelHeight);
    // Needs menuView, whose width it lays the controls out by, so it follows makePanel.
    setMenu();
    slidePanelIn(menuView);
}

// Places two sliders on the left and the preview on the right. In a panel 320 wide the sliders run
// from x 10 to 240, and the preview is centred at x 285. The members are set before the two change
// handlers are called at the end, which read them.
void QV_KKDrawTool::setMenu() {
    const double w = menuView->bounds().width();
    auto color = std::make_shared<QV_KKDrawToolSlider>(Rect(10, 5, w - 90, 34));
    color->setAccessibilityLabel(kColorSliderLabel);
    color->setValue(0);
    color->setTrackImage(colorTrackImage(color->bounds().size));
    auto width = std::make_shared<QV_KKDrawToolSlider>(Rect(10, color->frame().maxY() + 5, w - 90, 34));
    width->setAccessibilityLabel(kWidthSliderLabel);
    width->setValue(kStartWidthValue);
    width->setTrackImage(widthTrackImage(width->bounds().size));
    std::weak_ptr<QV_KKDrawTool> weak = std::static_pointer_cast<QV_KKDrawTool>(shared_from_this());
    color->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->colorSliderDidChange();
    });
    width->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->widthSliderDidChange();
    });
    colorSlider = color;
    widthSlider = width;
    menuView->addSubview(colorSlider);
    menuView->addSubview(widthSlider);

    const Rect previewFrame(w - 35 - kPreviewSide / 2, 40 - kPreviewSide / 2, kPreviewSide, kPreviewSide);
    strokePreview = std::make_shared<View>(previewFrame);
    strokePreview->setCornerRadius(kPreviewSide / 2);
    strokePreview->setBorderWidth(1);
    strokePreview->setBorderColor(QV_KKImageEditorTheme::theme().toolbarTextColor);
    menuView->addSubview(strokePreview);

    // Has the preview's full frame and is never scaled, so it shows the widest stroke faintly
    // behind the current one and gives the tap the same area however small the dot gets.
    strokePreviewBackground = std::make_shared<View>(previewFrame);
    strokePreviewBackground->setCornerRadius(previewFrame.height() / 2);
    strokePreviewBackground->setAlpha(0.3);
    strokePreviewBackground->setAccessibilityLabel(kEraserLabel);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](GestureRecognizer& g) {
        if (g.state() != GestureRecognizer::State::Recognized) return;
        if (auto self = weak.lock()) self->eraserSwitch();
    });
    strokePreviewBackground->addGestureRecognizer(tap);
    menuView->addSubview(strokePreviewBackground);

    eraserIcon = std::make_shared<platform::ImageView>(previewFrame);
    eraserIcon->setImage(QV_SkinManage::imageNamed("eraser"));
    // A hidden icon means drawing, so the tool starts with the pen.
    eraserIcon->setHidden(true);
    menuView->addSubview(eraserIcon);

    // Brings the preview in line with the starting slider values; without these calls it would
    // have no colour and drawLine would fall back to black.
    colorSliderDidChange();
    widthSliderDidChange();
}

// Before setMenu has made the icon this answers false.
bool QV_KKDrawTool::isErasing() const { return eraserIcon && !eraserIcon->isHidden(); }

void QV_KKDrawTool::colorSliderDidChange() {
    // While erasing, the preview keeps the eraser's colour. A colour picked meanwhile is not lost,
    // since eraserSwitch calls this again when it returns to the pen and the slider is read then.
    if (isErasing()) return;
    const Color c = colorForValue(colorSlider->value());
    strokePreview->setBackgroundColor(c);
    strokePreviewBackground->setBackgroundColor(c);
    colorSlider->setThumbTintColor(c);
}

void QV_KKDrawTool::widthSliderDidChange() {
    // The lower limit keeps the scale, and the division below, away from zero when the slider is
    // at its left end.
    const double s = std::max(widthSlider->value(), 0.05);
    strokePreview->setTransform(AffineTransform::scaling(s, s));
    // The transform shrinks the border along with the dot, so it is made thicker to match: at s =
    // 0.5 a border of 4 shows as 2.
    strokePreview->setBorderWidth(2 / s);
}

void QV_KKDrawTool::eraserSwitch() {
    // Flipping the icon comes first, because isErasing and colorSliderDidChange both go by its
    // visibility.
    eraserIcon->setHidden(!eraserIcon->isHidden());
    if (isErasing()) {
        const Color c = QV_KKImageEditorTheme::theme().toolbarTextColor;
        strokePreview->setBackgroundColor(c);
        strokePreviewBackground->setBackgroundColor(c);
    } else {
        colorSliderDidChange();
    }
}

void QV_KKDrawTool::drawingViewDidPan(GestureRecognizer& gesture) {
    const Point p = gesture.locationInView(drawingView.get());
    const auto state = gesture.state();
    // Without this the first segment would start where the previous stroke ended. The stroke
    // therefore begins with a segment from a point to itself.
    if (state == GestureRecognizer::State::Began) prevDraggingPosition = p;
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed)
        drawLine(prevDraggingPosition, p);
    // Each segment starts where the last one ended, which joins them into one stroke. The end of
    // the pan adds no segment.
    prevDraggingPosition = p;
}

void QV_KKDrawTool::drawLine(Point from, Point to) {
    if (!drawingView) return;
    // The same product gives the preview its diameter, so the dot shows the real width at the size
    // the picture is displayed: value 0.5 draws half of kPreviewSide. The stroke never gets
    // thinner than 1 point.
    const double width = std::max(widthSlider->value() * kPreviewSide, 1.0);
    // The preview's background is the current colour. While erasing it is the toolbar's text
    // colour, passed on together with the erase flag.
    const Color color = strokePreview->backgroundColor().value_or(Color::blackColor());
    drawingView->drawLine(from, to, width, color, isErasing());
}

ImageRef QV_KKDrawTool::buildImage() const {
    auto ed = editor.lock();
    if (!ed) return nullptr;
    // Falls back to the editor's original image when the view shows none; with neither, the result
    // is null.
    ImageRef image = ed->imageView->image() ? ed->imageView->image() : ed->originalImage;
    if (!image) return nullptr;
    const Size size = originalImageSize;
    ImageRef strokes = drawingView ? drawingView->strokesImage() : nullptr;
    return platform::Image::fromDrawing(size, image->scale(), [&](Canvas& c) {
        c.drawImage(*image, Rect(Point{}, image->size()));
        if (strokes) c.drawImage(*strokes, Rect(Point{}, size));
    });
}

void QV_KKDrawTool::executeWithCompletionBlock(Completion completion) {
    std::weak_ptr<QV_KKDrawTool> weak = std::static_pointer_cast<QV_KKDrawTool>(shared_from_this());
    // The image is built on a later turn of the main run loop, so the completion runs after this
    // call has returned. If the tool has been destroyed by then, the completion is not called at
    // all.
    platform::RunLoop::main().post([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        if (completion) completion(self->buildImage(), std::nullopt, nullptr);
    });
}

void QV_KKDrawTool::cleanup() {
    // Takes the view off the screen but keeps the pointer, so a buildImage still waiting in the
    // run loop can read the strokes.
    if (drawingView) drawingView->removeFromSuperview();
    if (auto ed = editor.lock()) ed->imageView->setUserInteractionEnabled(false);
    if (menuView) slidePanelOut(menuView);
}
