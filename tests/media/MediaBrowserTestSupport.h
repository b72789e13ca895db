#pragma once

// Shared by the tests of the photo page, the image browser, the image
// selector and the album pager: the widget screens' fixture (the app's
// navigator, Chinese texts, the toasts recorded) on a 375 x 812 screen, a
// loopback server for picture addresses, and the image loader, the code
// reader, the photo library and the notices reset around each test.

#include "Canvas.h"
#include "DialogUtil.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "Image.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QrCodeReader.h"
#include "WidgetScreensTest.h"
#include "WorkerPool.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequestCache.h"

#include <functional>
#include <string>

class MediaBrowserTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        WidgetScreensTest::SetUp();
        resetBrowserShared();
    }
    void TearDown() override {
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        resetBrowserShared();
        platform::HttpClient::shared().resetForTesting();
        WidgetScreensTest::TearDown();
    }
    static void resetBrowserShared() {
        ZIDadaImageDownloader::resetForTesting();
        ZIDadaRequestCache::resetForTesting();
        DialogUtil::resetForTesting();
        platform::PhotoLibrary::resetForTesting();
        platform::QrCodeReader::resetForTesting();
    }

    // A picture of `size` points at scale 1 in one colour.
    static platform::ImageRef picture(platform::Size size, platform::Color color = platform::Color::redColor()) {
        return platform::Image::fromDrawing(size, 1, [&](platform::Canvas& canvas) {
            canvas.fillRect(platform::Rect(platform::Point{}, size), color);
        });
    }
    static TestReply imageReply(std::string bytes, const char* type = "image/png") {
        TestReply reply;
        reply.body = std::move(bytes);
        reply.contentType = type;
        return reply;
    }
    // Runs the loop (and the worker pool) until `done`, with a generous limit.
    bool waitFor(const std::function<bool()>& done) {
        const bool ok = loop().runUntil(
            [&] {
                platform::WorkerPool::shared().waitIdle();
                return done();
            },
            10);
        driver->settle();
        return ok;
    }
    // The rendered colour at a window point.
    platform::Color pixelAt(platform::Point p) {
        driver->layout();
        return PixelProbe(window->snapshot()).at(p);
    }

    HttpTestServer http;
};
