// The view half of the version check: leaving the app after a fade.

#include "QV_AppVersionUpdate.h"

#include "View.h"
#include "Window.h"

#include <cstdlib>

void QV_AppVersionUpdate::exitApplication() {
    std::weak_ptr<QV_AppVersionUpdate> weak = weak_from_this();
    auto finish = [weak](bool) {
        auto self = weak.lock();
        if (self && self->endProcess) {
            self->endProcess(0);
            return;
        }
        std::exit(0);
    };
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        finish(true);
        return;
    }
    const double width = window->frame().width();
    platform::View::animate(
        2.0,
        [window, width] {
            window->setAlpha(0);
            window->setFrame(platform::Rect(0, width, 0, 0));
        },
        finish);
}
