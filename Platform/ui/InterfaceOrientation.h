#pragma once

namespace platform {

// The way the interface stands on the device, numbered as the phone
// platform numbers it.
enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

} // namespace platform
