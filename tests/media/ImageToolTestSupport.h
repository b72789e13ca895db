#pragma once

// Shared by the draw, text and sticker tools' tests: the image editor's
// fixture (the editor over the home screen on its 3000 x 2000 PNG photo),
// a tool started by tapping its toolbar item, the tool-level "ZP_Finish"
// and its result waited for on the manual clock, and places of the photo
// on screen.

#include "ImageEditorTestSupport.h"
#include "QV_KKImageToolBase.h"

#include <memory>
#include <string>

class ImageToolTest : public ImageEditorTest {
protected:
    // Taps the toolbar item of `className` and lets the panels slide in.
    template <typename Tool> std::shared_ptr<Tool> startTool(const std::string& className, double settle = 0.35) {
        if (!editor) open();
        auto item = toolItem(className);
        EXPECT_TRUE(item && driver->tap(*item)) << className;
        advance(settle);
        driver->layout();
        auto tool = std::dynamic_pointer_cast<Tool>(editor->currentTool());
        EXPECT_TRUE(tool) << className << " did not start";
        return tool;
    }

    // The tool-level "ZP_Finish", then the result's turn of the loop.
    void apply() {
        ASSERT_TRUE(editor->currentTool());
        ASSERT_TRUE(tapFinish());
        loop().runUntil([&] { return !editor->isApplying(); }, 5);
        advance(0.35);
        driver->layout();
    }

    // A point of the photo (its own points) in window coordinates, as the
    // image view shows it now.
    platform::Point onScreen(platform::Point inPhoto) const {
        const platform::Rect f = shownFrame();
        const platform::Size s = editor->imageView->image()->size();
        return {f.x() + inPhoto.x / s.width * f.width(), f.y() + inPhoto.y / s.height * f.height()};
    }

    // The pixel of `image` under a point of it (its own points).
    static platform::Color pixelAt(const platform::Image& image, platform::Point p) {
        return image.pixel(static_cast<int>(p.x * image.scale()), static_cast<int>(p.y * image.scale()));
    }
};
