#pragma once

#include "Geometry.h"
#include "Image.h"
#include "View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class GestureRecognizer;
class ImageView;
} // namespace platform

class QV_KKEmoticonTool;

// The sticker tool's handle: a white disc of 70 % of its size with a black
// rim.
class QV_KKScaleButton : public platform::View {
public:
    explicit QV_KKScaleButton(platform::Rect frame = {});
    std::string className() const override { return "QV_KKScaleButton"; }
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;
};

// One placed sticker: its picture with a delete button on the top-left
// corner and the scale-and-rotate handle on the bottom-right while active.
// Dragging the picture moves it; dragging the handle scales it (never
// below 0.2) and turns it about its centre, the handle staying under the
// finger. At most one sticker of the process is active.
class QV_KKEmoticonView : public platform::View {
public:
    static constexpr double kButtonSide = 32;
    static constexpr double kMinimumScale = 0.2;
    static constexpr const char* kDeleteLabel = "emoticonView.delete";
    static constexpr const char* kScaleLabel = "emoticonView.scale";

    static std::shared_ptr<QV_KKEmoticonView> initWithImage(const platform::ImageRef& image,
                                                            const std::shared_ptr<QV_KKEmoticonTool>& tool);
    QV_KKEmoticonView();
    ~QV_KKEmoticonView() override;
    std::string className() const override { return "QV_KKEmoticonView"; }

    void setAvtive(bool active);
    bool isActive() const;
    // Scales the picture by `factor` about the view's centre, then turns
    // the view by `arg`; the border stays 1 point and the corners 3 points
    // on screen.
    void setScale(double factor);

    static void setActiveEmoticonView(const std::shared_ptr<QV_KKEmoticonView>& view);
    static std::shared_ptr<QV_KKEmoticonView> activeEmoticonView();

    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::Button> deleteButton;
    std::shared_ptr<QV_KKScaleButton> scaleBtn;
    double scale = 1;
    double arg = 0;
    platform::Point initialPoint;
    double initialScale = 1;
    double initialArg = 0;
    std::weak_ptr<QV_KKEmoticonTool> tool;

private:
    void build(const platform::ImageRef& image);
    void placeButtons();
    void viewDidPan(platform::GestureRecognizer& gesture);
    void scaleBtnDidPan(platform::GestureRecognizer& gesture);
    void pushedDeleteBtn();
};
