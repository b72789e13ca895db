#pragma once

// Shared by the image editor's tests: the widget screens' fixture with the
// editor presented over the home screen, on a 3000 x 2000 photo made here
// and read back from its PNG file: red grows from left to right, green from
// top to bottom, and blue is a checker of 10-pixel cells.

#include "Button.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "PixelProbe.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKImageToolRegistry.h"
#include "QV_KKToolBarItem.h"
#include "WidgetScreensTest.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

// Records what the editor hands back.
class ImageEditorTestDelegate : public QV_KKImageEditor_QVViewControllerDelegate {
public:
    void imageDidFinishEdittingWithImage(const platform::ImageRef& image) override { images.push_back(image); }
    std::vector<platform::ImageRef> images;
};

class ImageEditorTest : public WidgetScreensTest {
protected:
    static constexpr int kPhotoWidth = 3000;
    static constexpr int kPhotoHeight = 2000;
    static constexpr int kChecker = 10;

    // The photo's colour at pixel (x, y).
    static platform::Color photoColor(int x, int y) {
        return platform::Color::rgba(std::round(x * 255.0 / (kPhotoWidth - 1)) / 255,
                                     std::round(y * 255.0 / (kPhotoHeight - 1)) / 255,
                                     ((x / kChecker + y / kChecker) % 2) ? 1.0 : 0.0, 1);
    }

    // Made once for the suite: drawn pixel by pixel, written as PNG, read.
    static const platform::ImageRef& photo() {
        static const platform::ImageRef made = [] {
            auto drawn = std::make_shared<platform::Image>(kPhotoWidth, kPhotoHeight, 1.0);
            for (int y = 0; y < kPhotoHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(drawn->mutableData() + static_cast<size_t>(y) * drawn->stride());
                const uint32_t g = static_cast<uint32_t>(std::lround(y * 255.0 / (kPhotoHeight - 1)));
                for (int x = 0; x < kPhotoWidth; ++x) {
                    const uint32_t r = static_cast<uint32_t>(std::lround(x * 255.0 / (kPhotoWidth - 1)));
                    const uint32_t b = ((x / kChecker + y / kChecker) % 2) ? 255u : 0u;
                    row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
                }
            }
            const std::string path = std::filesystem::temp_directory_path().string() + "/image-editor-photo-" +
                                     std::to_string(::getpid()) + ".png";
            platform::FileSystem::writeAtomically(path, drawn->pngData(platform::PngEffort::Fast));
            auto read = platform::Image::fromFile(path, 1.0);
            platform::FileSystem::removeItem(path);
            return read;
        }();
        return made;
    }

    void SetUp() override {
        WidgetScreensTest::SetUp();
        told = std::make_shared<ImageEditorTestDelegate>();
    }

    // The editor on the photo (or `image`), presented over the home screen.
    std::shared_ptr<QV_KKImageEditor_QVViewController> open(platform::ImageRef image = nullptr) {
        editor = QV_KKImageEditor_QVViewController::initWithImage(image ? image : photo(), told);
        editor->presentFrom(home);
        settle();
        return editor;
    }
    void settle() {
        advance(platform::ViewController::kTransitionDuration + 0.05);
        driver->settle();
    }
    // The editor's image view's frame in the window.
    platform::Rect shownFrame() const { return editor->imageView->frameInWindow(); }
    platform::Color shownAt(platform::Point p) {
        driver->layout();
        return PixelProbe(window->snapshot()).at(p);
    }
    // The tool-level or editor-level buttons.
    bool tapFinish() { return driver->tap(editor->finishButton); }
    bool tapCancel() { return driver->tap(editor->cancelButton); }
    std::shared_ptr<QV_KKToolBarItem> toolItem(const std::string& className) const {
        for (const auto& item : editor->toolItems())
            if (item->imgToolInfo && item->imgToolInfo->toolName == className) return item;
        return nullptr;
    }
    // The editor opened, then the toolbar item of `className` tapped and
    // settled: the tool it started (null, with a failure, when none did).
    template <typename Tool> std::shared_ptr<Tool> openAndTapTool(const std::string& className) {
        open();
        auto item = toolItem(className);
        EXPECT_TRUE(item) << className;
        if (!item) return nullptr;
        EXPECT_TRUE(driver->tap(item));
        settle();
        return std::dynamic_pointer_cast<Tool>(editor->currentTool());
    }

    std::shared_ptr<ImageEditorTestDelegate> told;
    std::shared_ptr<QV_KKImageEditor_QVViewController> editor;
};
