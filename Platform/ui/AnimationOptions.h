#pragma once

namespace platform {

// The pace of a view animation.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// How View::animate runs its changes.
struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Animated views take touches while they move (they do not otherwise).
    bool allowUserInteraction = false;
    // Animations always start from what is on screen; kept for callers.
    bool beginFromCurrentState = false;
    // Runs again and again until replaced or removed (the completion then
    // reports not finished).
    bool repeat = false;
    // Runs forwards and then backwards (each repetition when repeating).
    bool autoreverse = false;
};

} // namespace platform
