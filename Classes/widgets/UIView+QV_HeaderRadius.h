#pragma once

namespace platform {
class View;
}

// Rounded corners for any view (class operations; main thread).
class UIView_QV_HeaderRadius {
public:
    // Clips the view to its bounds with that corner radius.
    static void radiusWithAngle(platform::View& view, double radius);
    // Clips the view to its bounds with the avatar radius of the style
    // factory (UIFactory::headViewCornerRadius); the argument is not used,
    // so all avatars look alike whatever the caller passes.
    static void headRadiusWithAngle(platform::View& view, double radius);
};
