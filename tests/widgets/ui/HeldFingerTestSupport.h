#pragma once

// One finger held on a window, for tests that look at a view while it is
// pressed: put down at a point, moved, then lifted or taken away by the
// system, each step sent through the window's touch delivery as a person's
// finger would be (the view under the first point gets the sequence).

#include "Geometry.h"
#include "RunLoop.h"
#include "View.h"
#include "Window.h"

class HeldFinger {
public:
    HeldFinger(platform::Window& window, platform::Point at) : window_(window) {
        touch_.locationInWindow = at;
        touch_.previousLocationInWindow = at;
        touch_.timestamp = platform::RunLoop::main().clock().monotonicNow();
        window_.layoutIfNeeded();
        window_.sendTouchesBegan({touch_});
    }
    void moveTo(platform::Point to) {
        touch_.previousLocationInWindow = touch_.locationInWindow;
        touch_.locationInWindow = to;
        window_.sendTouchesMoved({touch_});
    }
    // Lifts the finger where it is, or after moving it to `at`.
    void lift() { window_.sendTouchesEnded({touch_}); }
    void liftAt(platform::Point at) {
        moveTo(at);
        lift();
    }
    void cancel() { window_.sendTouchesCancelled({touch_}); }

private:
    platform::Window& window_;
    platform::Touch touch_;
};
