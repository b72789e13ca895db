#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The group picture: a 200 x 200 picture (scale 1) composed of up to nine
// member pictures laid out in a fixed grid, and that grid. Class
// operations only; main thread (the loads of groupIconWithURLArray()
// complete there, and so does its completion).
//
// Cells for 2 to 4 pictures are 70 x 70, top-left corners in drawing order:
//   2: (20, 65) (110, 65)
//   3: (65, 20) (20, 110) (110, 110)
//   4: (20, 20) (110, 20) (20, 110) (110, 110)
// From 5 on they are 160/3 points a side on the columns and rows 10,
// 73.33 and 136.67; the rows that are not full are centred:
//   5: (41.67, 41.67) (105, 41.67), then the row y = 105
//   6: the rows y = 41.67 and y = 105
//   7: (73.33, 10), then the rows y = 73.33 and y = 136.67
//   8: (41.67, 10) (105, 10), then the rows y = 73.33 and y = 136.67
//   9 and more: all nine cells
class UIImage_QV_Addtions {
public:
    // One member picture: a picture, the name of one of the app's pictures
    // (QV_SkinManage::imageNamed()), or neither (std::monostate), which ends
    // the drawing there.
    using GroupIconItem = std::variant<platform::ImageRef, std::string, std::monostate>;

    // A transparent 200 x 200 bitmap; with a colour, the whole square
    // filled and its edge stroked (line width 1) in it. With fewer than two
    // items that is all. Otherwise the items are drawn in order, each
    // stretched into its cell of eachRectInGroupWithCount2() for the number
    // of items, until the cells run out (so the first nine at most) or an
    // item that is neither a picture nor a name comes. A null picture, or a
    // name the app has no picture for, leaves its cell empty.
    static platform::ImageRef groupIconWith(const std::vector<GroupIconItem>& items,
                                            const std::optional<platform::Color>& bgColor);

    // Loads every address through the API client's picture loader
    // (ZPServer::sharedServer().imageLoader; the downloads run off the main
    // loop) and, once every load has ended, calls `done` once, from the main
    // loop and never before this returns, with groupIconWith() of the
    // pictures in the order of the addresses on `bgColor`. A load that fails
    // contributes no picture. Without a loader (logged) `done` gets the
    // composition of no pictures: the background alone.
    static void groupIconWithURLArray(const std::vector<std::string>& urls,
                                      const std::optional<platform::Color>& bgColor,
                                      std::function<void(platform::ImageRef)> done);

    // The cells for `count` pictures, in drawing order (see above); the
    // nine cells for more than nine, none for fewer than two.
    static std::vector<platform::Rect> eachRectInGroupWithCount2(size_t count);
    // Appends to `rects` a square grid of `count` cells of side `width`,
    // n = floor(sqrt(count)) to a row: cell i at x = padding * (i mod n + 1)
    // + (i mod n) * width, y = padding * (i / n + 1) + (i / n) * width.
    static void getRects(std::vector<platform::Rect>& rects, double padding, double width, int32_t count);
    // The older fixed cells of 76 x 76 for 3 pictures ((62, 16), (16, 108),
    // (108, 108)) and 4 ((16, 16), (108, 16), (16, 108), (108, 108)); none
    // for any other count. The group picture does not use them.
    static std::vector<platform::Rect> eachRectInGroupWithCount(size_t count);

    static constexpr double kGroupIconSide = 200;
};
