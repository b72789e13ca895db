#pragma once

// What the build-time picture generators share: a table of pictures, each
// drawn with Cairo in points, written as <name>@2x.png and <name>@3x.png
// into the folder named on the command line. The generators are one
// program, `zpchat_pictures <generator> <output folder>`
// (PictureGenerators.cpp), so that their common code is compiled once.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pictures {

struct Picture {
    const char* name;
    std::function<void(platform::Canvas&)> draw;
    // Empty: the generator fills in its own default size.
    platform::Size size{};
};

// Strokes in `color`, `width` points wide, with round caps and joins: the
// line icons' pen.
inline void roundPen(platform::Canvas& c, platform::Color color, double width) {
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.setLineCap(platform::LineCap::Round);
    c.setLineJoin(platform::LineJoin::Round);
}

// An open line through `points` with the round pen (a tick, a chevron).
inline void strokePolyline(platform::Canvas& c, std::initializer_list<platform::Point> points, platform::Color color,
                           double width) {
    c.beginPath();
    bool first = true;
    for (const platform::Point& point : points) {
        if (first) c.moveTo(point);
        else c.lineTo(point);
        first = false;
    }
    roundPen(c, color, width);
    c.strokePath();
}

// A closed shape through `points`, filled.
inline void fillPolygon(platform::Canvas& c, const std::vector<platform::Point>& points, platform::Color color) {
    if (points.empty()) return;
    c.beginPath();
    c.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) c.lineTo(points[i]);
    c.closePath();
    c.setFillColor(color);
    c.fillPath();
}

// A straight line from `from` to `to` with the round pen.
inline void strokeLine(platform::Canvas& c, platform::Point from, platform::Point to, platform::Color color,
                       double width) {
    strokePolyline(c, {from, to}, color, width);
}

using Table = std::vector<Picture>;

// One generator's table, known to the pictures program by the generator's
// name (its file's): each file registers its own at start-up.
struct Group {
    const char* name;
    std::function<Table()> table;
};

inline std::vector<Group>& groups() {
    static std::vector<Group> all;
    return all;
}

struct Registration {
    Registration(const char* name, std::function<Table()> table) { groups().push_back({name, std::move(table)}); }
};

// Draws each picture of `table` at 2x and 3x into `folder`.
inline int writePictures(const std::string& folder, const Table& table) {
    for (const auto& picture : table) {
        for (int scale : {2, 3}) {
            platform::Canvas canvas(picture.size, scale);
            picture.draw(canvas);
            const std::string path = folder + "/" + picture.name + "@" + std::to_string(scale) + "x.png";
            if (!canvas.writePng(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

} // namespace pictures
