#include "QV_ZPWebviewProgress.h"

#include "Screen.h"

namespace {
namespace QV_ZPWebviewProgress_file {

// The stages of the line, as parts of the screen's width, and their times.
constexpr double kFirstStage = 0.6;
constexpr double kFirstStageSeconds = 0.4;
constexpr double kSecondStage = 0.8;
constexpr double kSecondStageSeconds = 1.0;
constexpr double kFinishSeconds = 0.2;

// Animates the line's width to `fraction` of the screen's, keeping where it
// lies and its height; `then` runs when that ended, with the line if it
// still exists.
void growTo(const std::weak_ptr<platform::View>& weak, double fraction, double seconds,
            std::function<void(platform::View&)> then) {
    auto line = weak.lock();
    if (!line) return;
    platform::View::animate(
        seconds,
        [&] {
            platform::Rect frame = line->frame();
            frame.size.width = platform::Screen::width() * fraction;
            line->setFrame(frame);
        },
        [weak, then = std::move(then)](bool finished) {
            auto shown = weak.lock();
            if (finished && shown && then) then(*shown);
        });
}

} // namespace QV_ZPWebviewProgress_file
} // namespace

QV_ZPWebviewProgress::QV_ZPWebviewProgress(platform::Rect frame) : platform::View(frame) {
    setHidden(true);
    setBackgroundColor(platform::Color::whiteColor());
}

void QV_ZPWebviewProgress::setLineColor(platform::Color color) {
    lineColor_ = color;
    setBackgroundColor(color);
}

void QV_ZPWebviewProgress::startLoadingAnimation() {
    using namespace QV_ZPWebviewProgress_file;
    setHidden(false);
    const std::weak_ptr<platform::View> weak = weak_from_this();
    growTo(weak, kFirstStage, kFirstStageSeconds, [weak](platform::View&) {
        growTo(weak, kSecondStage, kSecondStageSeconds, nullptr);
    });
}

void QV_ZPWebviewProgress::endLoadingAnimation() {
    using namespace QV_ZPWebviewProgress_file;
    growTo(weak_from_this(), 1.0, kFinishSeconds, [](platform::View& line) { line.setHidden(true); });
}
