#pragma once

// Shared by the tests of the image browser, its zoom transition and the
// action sheet: the widget fixture (key window, app home, Chinese texts) on
// a 375 x 667 screen, with the image loader, the notices, the photo library
// and the worker pool reset around each test; pictures made by drawing.

#include "Canvas.h"
#include "DialogUtil.h"
#include "Image.h"
#include "PhotoLibrary.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "WidgetViewsTest.h"
#include "WorkerPool.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequestCache.h"

#include <string>
#include <vector>

class ImageBrowserTest : public WidgetViewsTest {
protected:
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }

    void SetUp() override {
        WidgetViewsTest::SetUp();
        resetBrowserShared();
    }
    void TearDown() override {
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        resetBrowserShared();
        WidgetViewsTest::TearDown();
    }

    static void resetBrowserShared() {
        ZIDadaImageDownloader::resetForTesting();
        ZIDadaRequestCache::resetForTesting();
        DialogUtil::resetForTesting();
        platform::PhotoLibrary::resetForTesting();
    }

    // A picture of `size` points at scale 1: its left half `left`, its right
    // half `right`.
    static platform::ImageRef picture(platform::Size size, platform::Color left = platform::Color::redColor(),
                                      platform::Color right = platform::Color::redColor()) {
        return platform::Image::fromDrawing(size, 1, [&](platform::Canvas& canvas) {
            canvas.fillRect(platform::Rect(0, 0, size.width / 2, size.height), left);
            canvas.fillRect(platform::Rect(size.width / 2, 0, size.width - size.width / 2, size.height), right);
        });
    }

    // The texts of the notices shown now.
    static std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (const auto& hud : platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ProgressHud}))
            texts.push_back(hud->message());
        return texts;
    }

    // Lets the photo library's save finish and its completion run.
    void settleWorkers() {
        platform::WorkerPool::shared().waitIdle();
        driver->settle();
    }
};
