#pragma once

#include "Geometry.h"
#include "LayerAnimationPath.h"
#include "TimingFunction.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A number ("opacity", "transform.rotation.z"...) or a point ("position").
using AnimationValue = std::variant<double, Point>;

// What an animation shows outside its active time.
enum class FillMode { Removed, Forwards, Backwards, Both };

// An animation of one key path of a view's on-screen state, added with
// View::addAnimation(animation, key). It changes only what is drawn (the
// presentation), never the view's own properties.
//
// Key paths: "transform.rotation.z" (radians), "transform.translation.x",
// "transform.translation.y", "transform.scale" (also ".x" / ".y"): applied
// on top of the view's transform; "opacity": replaces the alpha;
// "position": replaces the centre (superview coordinates). With `additive`
// the opacity multiplies the alpha and the position adds to the centre.
//
// Basic animations go from fromValue to toValue; byValue stands for the
// missing end relative to the other (or to the neutral value: 0, or 1 for
// scale, the view's own alpha or centre). Key-frame animations go through
// `values` at `keyTimes` (fractions of the duration; even when absent or
// of another length), or follow `path` for "position".
class LayerAnimation {
public:
    enum class Kind { Basic, Keyframe };
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    static LayerAnimation basic(std::string keyPath);
    static LayerAnimation keyframe(std::string keyPath);

    Kind kind = Kind::Basic;
    std::string keyPath;
    std::optional<AnimationValue> fromValue, toValue, byValue;
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::optional<LayerAnimationPath> path;

    double duration = 0.25;
    // Seconds after being added that it starts.
    double beginTime = 0;
    // Repetitions (fractions allowed); kRepeatForever for an endless one.
    double repeatCount = 1;
    bool autoreverses = false;
    // Each repetition starts where the previous one ended.
    bool cumulative = false;
    bool additive = false;
    TimingFunction timingFunction;
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::Removed;
    // Runs once when the animation stops: finished, or removed / replaced
    // before its end (false).
    std::function<void(bool finished)> onStop;

    // The active time after beginTime (infinite when it repeats forever).
    double activeDuration() const;
    // The value `elapsed` seconds after it was added, or none when it shows
    // nothing then. `neutral` stands for a missing from or to value.
    std::optional<AnimationValue> valueAt(double elapsed, const AnimationValue& neutral) const;
};

} // namespace platform
