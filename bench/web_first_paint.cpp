// A web page's first paint with the server's block-list answer held back
// 0, 50 and 200 ms, beside the same page loaded at once with no check: the
// page waits for the answer and then loads, so what it adds over the bare
// load is the answer's delay and little else.
//
// - Checked/<ms>: a web page screen for a loopback address, set up; the
//   "user/checkReportUrl" answer comes after <ms>; timed until the page
//   finished loading and painted.
// - NoCheck: a bare web view loading the same address, to its first paint.
//
// The printed ratios are Checked/<ms> over NoCheck, in real time (the work
// is the engine's, in its own processes). Both make a new view each round.
// Needs an X display; one is started (Xvfb) unless DISPLAY names one.

#include "QV_webpage_QVVC.h"
#include "ScreenBenchWorld.h"

#include "BenchRatios.h"
#include "HttpTestServer.h"
#include "WebEngine.h"
#include "WebView.h"
#include "XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kWebFirstPaintBenchMe = "10073";
constexpr int64_t kWebFirstPaintBenchDelays[] = {0, 50, 200};
constexpr double kWebFirstPaintBenchPatience = 30;
constexpr const char* kWebFirstPaintBenchPage =
    "<html><head><title>bench</title></head><body style=\"margin:0\">"
    "<h1>A page</h1><p>Some words to lay out and paint.</p></body></html>";

struct WebFirstPaintBenchWorld : ScreenBenchWorld {
    HttpTestServer http;
    std::string pageUrl;

    WebFirstPaintBenchWorld() : ScreenBenchWorld("zpchat-web-first-paint", kWebFirstPaintBenchMe) {
        TestReply page = TestReply::text(kWebFirstPaintBenchPage);
        page.contentType = "text/html";
        http.reply("GET", "/page", page);
        pageUrl = http.url("/page");
        ZPServer::sharedServer().config->apiUrl = http.url("/");
        showHome();
    }
    void answerAfter(int64_t ms) {
        TestReply answer = TestReply::json(R"({"resultCode":1})");
        answer.delaySeconds = static_cast<double>(ms) / 1000;
        http.reply("POST", "/user/checkReportUrl", answer);
    }
    // Spins the loop until the engine shows the page and has painted.
    bool painted(platform::WebEngine& engine) {
        return platform::RunLoop::main().runUntil(
            [&] { return engine.url() == pageUrl && !engine.isLoading() && engine.snapshotGeneration() > 0; },
            kWebFirstPaintBenchPatience);
    }
};

std::unique_ptr<WebFirstPaintBenchWorld>& webFirstPaintWorldSlot() {
    static std::unique_ptr<WebFirstPaintBenchWorld> w;
    return w;
}

WebFirstPaintBenchWorld& webFirstPaintWorld() {
    auto& w = webFirstPaintWorldSlot();
    if (!w) w = std::make_unique<WebFirstPaintBenchWorld>();
    return *w;
}

void Checked(benchmark::State& state) {
    auto& w = webFirstPaintWorld();
    w.answerAfter(state.range(0));
    for (auto _ : state) {
        auto page = std::make_shared<QV_webpage_QVVC>();
        page->url = w.pageUrl;
        page->init();
        w.window->addSubview(page->view());
        if (!w.painted(page->webView->engine())) state.SkipWithError("the page never painted");
        state.PauseTiming();
        page->view()->removeFromSuperview();
        page.reset();
        state.ResumeTiming();
    }
}

void NoCheck(benchmark::State& state) {
    auto& w = webFirstPaintWorld();
    for (auto _ : state) {
        auto view = std::make_shared<platform::WebView>(w.window->bounds());
        w.window->addSubview(view);
        view->engine().loadUrl(w.pageUrl);
        if (!w.painted(view->engine())) state.SkipWithError("the page never painted");
        state.PauseTiming();
        view->removeFromSuperview();
        view.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    zpchat::testing::ensureXDisplay();
    if (!platform::WebEngine::isAvailable()) return 1;
    std::vector<bench::Ratio> ratios;
    for (const int64_t ms : kWebFirstPaintBenchDelays) {
        benchmark::RegisterBenchmark("Checked", Checked)
            ->Arg(ms)
            ->Iterations(3)
            ->UseRealTime()
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back({"answer after " + std::to_string(ms) + " ms", "Checked/" + std::to_string(ms), "NoCheck"});
    }
    benchmark::RegisterBenchmark("NoCheck", NoCheck)
        ->Iterations(3)
        ->UseRealTime()
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter("first paint with the block-list check / without", "", ratios);
    const int status = bench::runRepeated(argc, argv, reporter);
    webFirstPaintWorldSlot().reset();
    return status;
}
