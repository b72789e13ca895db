#pragma once

// Shared by the editor tools' tests: the widget screens' fixture with the
// image editor presented over the home screen on a photo made here (four
// coloured quarters and a grey diagonal band, so every region of it is
// told apart), a tool started by tapping its toolbar item, the tool-level
// "ZP_Finish" tapped and the result waited for on the manual clock.

#include "Image.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKImageToolBase.h"
#include "QV_KKImageToolRegistry.h"
#include "QV_KKToolBarItem.h"
#include "WidgetScreensTest.h"

#include <memory>
#include <string>

class ImageToolTest : public WidgetScreensTest {
protected:
    class Delegate : public QV_KKImageEditor_QVViewControllerDelegate {
    public:
        void imageDidFinishEdittingWithImage(const platform::ImageRef& image) override { finished = image; }
        platform::ImageRef finished;
    };

    static platform::ImageRef makePhoto(platform::Size size = {1200, 800}) {
        return platform::Image::fromDrawing(size, 1, [size](platform::Canvas& c) {
            const double w = size.width / 2, h = size.height / 2;
            c.fillRect(platform::Rect(0, 0, w, h), platform::Color::fromRgb(0x3366CC));
            c.fillRect(platform::Rect(w, 0, w, h), platform::Color::fromRgb(0x33CC66));
            c.fillRect(platform::Rect(0, h, w, h), platform::Color::fromRgb(0xCC9933));
            c.fillRect(platform::Rect(w, h, w, h), platform::Color::fromRgb(0x993399));
            c.setStrokeColor(platform::Color::white(0.6));
            c.setLineWidth(size.width / 20);
            c.beginPath();
            c.moveTo({0, 0});
            c.lineTo({size.width, size.height});
            c.strokePath();
        });
    }

    // The editor on `photo`, presented and settled.
    void openEditor(platform::ImageRef photo) {
        this->photo = photo;
        delegate = std::make_shared<Delegate>();
        editor = QV_KKImageEditor_QVViewController::initWithImage(photo, delegate);
        editor->presentFrom(home);
        advance(platform::ViewController::kTransitionDuration + 0.05);
        driver->layout();
    }

    // Taps the toolbar item of `className` and lets the panels slide in.
    template <typename Tool> std::shared_ptr<Tool> startTool(const std::string& className, double settle = 0.35) {
        for (const auto& item : editor->toolItems())
            if (item->imgToolInfo && item->imgToolInfo->toolName == className) {
                EXPECT_TRUE(driver->tap(*item)) << className;
                break;
            }
        advance(settle);
        driver->layout();
        auto tool = std::dynamic_pointer_cast<Tool>(editor->currentTool());
        EXPECT_TRUE(tool) << className << " did not start";
        return tool;
    }

    // The tool-level "ZP_Finish", then the result's turn of the loop.
    void apply() {
        ASSERT_TRUE(editor->currentTool());
        editor->pushedDoneBtn();
        loop().runUntil([&] { return !editor->isApplying(); }, 5);
        advance(0.35);
        driver->layout();
    }

    // A point of the photo (its own points) in window coordinates, as the
    // image view shows it now.
    platform::Point onScreen(platform::Point inPhoto) const {
        const platform::Rect f = editor->imageView->frameInWindow();
        const platform::Size s = editor->imageView->image()->size();
        return {f.x() + inPhoto.x / s.width * f.width(), f.y() + inPhoto.y / s.height * f.height()};
    }

    // The pixel of `image` under a point of it (its own points).
    static platform::Color pixelAt(const platform::Image& image, platform::Point p) {
        return image.pixel(static_cast<int>(p.x * image.scale()), static_cast<int>(p.y * image.scale()));
    }

    platform::ImageRef photo;
    std::shared_ptr<Delegate> delegate;
    std::shared_ptr<QV_KKImageEditor_QVViewController> editor;
};
