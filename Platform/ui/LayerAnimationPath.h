#pragma once

#include "Geometry.h"

#include <vector>

namespace platform {

// A path for a key-frame animation to follow, built like a Canvas path:
// moves, lines and cubic curves. Positions along it are paced by length.
class LayerAnimationPath {
public:
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void closePath();

    bool isEmpty() const { return points_.empty(); }
    double length() const { return total_; }
    // The point at a fraction (0..1) of the length.
    Point pointAt(double fraction) const;

private:
    void add(Point p, bool jump);

    // The path flattened to points; a jump starts a new sub-path.
    struct Vertex {
        Point p;
        double distance; // along the path so far
        bool jump;
    };
    std::vector<Vertex> points_;
    Point subpathStart_;
    double total_ = 0;
};

} // namespace platform
