#pragma once

#include "AnimationOptions.h"
#include "Color.h"
#include "Geometry.h"
#include "LayerAnimation.h"

#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;
class Timer;

// The animations running on one view (made by View on first use): property
// animations recorded by View::animate, and layer animations by key.
//
// A property animation goes from the value on screen when it was recorded
// to the new model value; the view's own property holds the end value at
// once, and what is drawn is computed from the run loop's clock when asked.
// One animate() call is a group: its completion runs once, from a timer at
// the group's end (finished), or when every one of its animations was
// replaced by a newer one of the same property or removed (not finished).
class ViewAnimation {
public:
    enum class Property { Center, Bounds, Transform, Alpha, BackgroundColor };
    struct Value {
        Point point;
        Rect rect;
        AffineTransform transform;
        double number = 0;
        std::optional<Color> color;
    };
    struct Spring {
        double damping = 1;         // ratio: 1 settles without overshoot
        double initialVelocity = 0; // the whole change per second
    };

    // One animate() call (shared by the views it animates).
    struct Group;

    explicit ViewAnimation(View& view);
    ~ViewAnimation();
    ViewAnimation(const ViewAnimation&) = delete;
    ViewAnimation& operator=(const ViewAnimation&) = delete;

    // The work behind View::animate / animateWithSpring.
    static void run(double duration, double delay, const AnimationOptions& options, std::optional<Spring> spring,
                    const std::function<void()>& changes, std::function<void(bool)> completion);
    // Runs `changes` with no animation, even inside an animation block.
    static void runWithoutAnimation(const std::function<void()>& changes);
    // Whether property changes made now are animated.
    static bool isCollecting();
    // Whether any view has an animation in flight (a window keeps drawing
    // while one has).
    static bool anyRunning();

    // Records a change of a property, while collecting.
    void record(Property property, const Value& from, const Value& to);
    // The value of a property on screen now (`model` when not animated),
    // without the layer animations.
    Value present(Property property, const Value& model) const;
    bool isAnimating(Property property) const;
    // In flight without allowUserInteraction: the view takes no touches.
    bool blocksInteraction() const;
    bool isEmpty() const;

    // Layer animations (View::addAnimation and friends).
    void addLayerAnimation(const LayerAnimation& animation, const std::string& key);
    void removeLayerAnimation(const std::string& key);
    void removeAll();
    const LayerAnimation* layerAnimation(const std::string& key) const;
    std::vector<std::string> layerAnimationKeys() const;
    // The layer animations applied on top of presentation values.
    AffineTransform applyLayer(AffineTransform transform) const;
    double applyLayer(double alpha) const;
    Point applyLayer(Point center) const;

private:
    struct Running {
        Property property;
        Value from, to;
        std::shared_ptr<Group> group;
    };
    struct Layer {
        std::string key;
        LayerAnimation animation;
        double added = 0;
        uint64_t id = 0;
        bool finished = false;
        std::weak_ptr<Timer> timer;
    };

    void drop(const Group* group);
    void layerEnded(uint64_t id);
    void stopLayer(Layer& layer, bool finished);
    template <class F>
    void forEachLayer(const std::string& prefix, F f) const;

    View& view_;
    std::vector<Running> running_;
    std::vector<Layer> layers_;
    uint64_t nextId_ = 1;
};

} // namespace platform
