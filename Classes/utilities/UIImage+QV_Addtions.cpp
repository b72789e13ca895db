/*
 * Composes a 200 x 200 group picture by choosing grid cells from the number of items and drawing
 * each item into its cell. The layout builds a full 2 x 2 or 3 x 3 grid in row order, then erases
 * and shifts cells until as many remain as there are pictures. The asynchronous entry gathers
 * loads in one shared record and hands the pictures that arrived to the same synchronous drawing,
 * so both give the same layout for the same pictures. Its result is posted to the main run loop
 * rather than delivered directly.
 */
#include "UIImage+QV_Addtions.h"

#include "Canvas.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "RunLoop.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

#include <cmath>
#include <memory>

namespace {

using platform::ImageRef;
using platform::Rect;

// The two grids the cells are taken from: 2 x 2 and 3 x 3.
constexpr double kSmallGridPadding = 20;
// Two cells and three paddings fill the side exactly: 2 * 70 + 3 * 20 = 200.
constexpr double kSmallGridCell = 70;
constexpr double kLargeGridPadding = 10;
// Three cells and four paddings fill the side: 160 + 4 * 10 = 200. Changing the cell or the
// padding alone puts the grid off centre.
constexpr double kLargeGridCell = 160.0 / 3;
// A row that is not full moves by half a cell and a padding.
constexpr double kLargeGridHalfStep = (kLargeGridCell + kLargeGridPadding) / 2;

// The picture an item stands for: true with `picture` set (maybe null) for
// a picture or a name, false for an item that is neither.
bool pictureOfItem(const UIImage_QV_Addtions::GroupIconItem& item, ImageRef& picture) {
    if (const auto* image = std::get_if<ImageRef>(&item)) {
        picture = *image;
        return true;
    }
    if (const auto* name = std::get_if<std::string>(&item)) {
        picture = QV_SkinManage::imageNamed(*name);
        return true;
    }
    return false;
}

// Shifts a run of cells in place; the second loop condition keeps a run that reaches past the end
// within the vector.
void moveGroupCells(std::vector<Rect>& rects, size_t first, size_t count, double dx, double dy) {
    for (size_t i = first; i < first + count && i < rects.size(); ++i) {
        rects[i].origin.x += dx;
        rects[i].origin.y += dy;
    }
}

} // namespace

// ---- layout ------------------------------------------------------------------------

void UIImage_QV_Addtions::getRects(std::vector<Rect>& rects, double padding, double width, int32_t count) {
    // Besides giving no cells, this keeps n at 1 or more, so the modulo and division below never
    // divide by zero.
    if (count <= 0) return;
    const auto n = static_cast<int32_t>(std::sqrt(static_cast<double>(count)));
    for (int32_t i = 0; i < count; ++i) {
        // Integer division gives the row: with n = 3, cell 5 is column 2, row 1.
        const double column = i % n, row = i / n;
        rects.emplace_back(padding * (column + 1) + column * width, padding * (row + 1) + row * width, width, width);
    }
}

std::vector<Rect> UIImage_QV_Addtions::eachRectInGroupWithCount2(size_t count) {
    std::vector<Rect> rects;
    if (count < 2) return rects;
    if (count <= 4) {
        getRects(rects, kSmallGridPadding, kSmallGridCell, 4);
        if (count == 4) return rects;
        // One on top, centred, two below; for two, the lower pair moved to
        // the vertical middle.
        rects.erase(rects.begin());
        // Erasing the top left cell left the top right one first; x = 65 centres it, as 65 + 70 /
        // 2 = 100.
        rects[0].origin.x = 65;
        if (count == 2) {
            rects.erase(rects.begin());
            // The lower pair goes from y = 110 to 65, and 65 + 35 = 100 is the middle.
            moveGroupCells(rects, 0, rects.size(), 0, -45);
        }
        return rects;
    }
    getRects(rects, kLargeGridPadding, kLargeGridCell, 9);
    switch (count) {
    case 5:
    case 6:
        rects.erase(rects.begin(), rects.begin() + 3);
        // Two full rows remain at y = 73.33 and 136.67; half a step (31.67) up puts them at 41.67
        // and 105.
        moveGroupCells(rects, 0, rects.size(), 0, -kLargeGridHalfStep);
        if (count == 5) {
            rects.erase(rects.begin());
            // The two cells left in the upper row go from x = 73.33 and 136.67 to 41.67 and 105.
            moveGroupCells(rects, 0, 2, -kLargeGridHalfStep, 0);
        }
        break;
    case 7:
        // The right corner goes first, since erasing index 0 would renumber it; the middle cell of
        // the top row stays.
        rects.erase(rects.begin() + 2);
        rects.erase(rects.begin());
        break;
    case 8:
        rects.erase(rects.begin());
        moveGroupCells(rects, 0, 2, -kLargeGridHalfStep, 0);
        break;
    default: break; // nine and more: all nine
    }
    return rects;
}

std::vector<Rect> UIImage_QV_Addtions::eachRectInGroupWithCount(size_t count) {
    constexpr double kSide = 76;
    if (count == 3) return {Rect(62, 16, kSide, kSide), Rect(16, 108, kSide, kSide), Rect(108, 108, kSide, kSide)};
    if (count == 4)
        return {Rect(16, 16, kSide, kSide), Rect(108, 16, kSide, kSide), Rect(16, 108, kSide, kSide),
                Rect(108, 108, kSide, kSide)};
    return {};
}

// ---- drawing -----------------------------------------------------------------------

ImageRef UIImage_QV_Addtions::groupIconWith(const std::vector<GroupIconItem>& items,
                                             const std::optional<platform::Color>& bgColor) {
    const platform::Size size{kGroupIconSide, kGroupIconSide};
    return platform::Image::fromDrawing(size, 1.0, [&](platform::Canvas& canvas) {
        if (bgColor) {
            const Rect square(platform::Point{}, size);
            canvas.fillRect(square, *bgColor);
            canvas.strokeRect(square, *bgColor, 1);
        }
        if (items.size() < 2) return;
        const auto cells = eachRectInGroupWithCount2(items.size());
        // There are never more cells than items, so items[i] stays in range; items past the ninth
        // are not looked at.
        for (size_t i = 0; i < cells.size(); ++i) {
            ImageRef picture;
            if (!pictureOfItem(items[i], picture)) {
                ZPLOG_WARN("group picture: item {} is neither a picture nor a name; drawing stops", i);
                // Leaves only the drawing callback, so the background and the cells already drawn
                // stay in the picture.
                return;
            }
            if (picture && picture->pixelWidth() > 0 && picture->pixelHeight() > 0)
                canvas.drawImage(*picture, cells[i]);
        }
    });
}

void UIImage_QV_Addtions::groupIconWithURLArray(const std::vector<std::string>& urls,
                                                const std::optional<platform::Color>& bgColor,
                                                std::function<void(ImageRef)> done) {
    // One slot per address, so that the pictures keep the addresses' order
    // whatever order the loads end in; the composition is made when the
    // last one has ended, once.
    struct Loads {
        std::vector<ImageRef> pictures;
        std::vector<bool> ended;
        size_t remaining = 0;
        std::optional<platform::Color> background;
        std::function<void(ImageRef)> done;

        void finish() {
            std::vector<GroupIconItem> items;
            // Failed loads are left out before the layout is chosen: five addresses with two
            // failures give the three-picture layout, and a single success gives the background
            // alone.
            for (const ImageRef& picture : pictures)
                if (picture) items.emplace_back(picture);
            // The picture is composed here at once, and only the call of done waits for the loop.
            // Posting keeps done from running inside the caller even when nothing had to be
            // loaded.
            platform::RunLoop::main().post(
                [composed = groupIconWith(items, background), done = std::move(done)] {
                    if (done) done(composed);
                });
        }
    };
    auto loads = std::make_shared<Loads>();
    loads->pictures.resize(urls.size());
    loads->ended.resize(urls.size(), false);
    // Set to the full count before the first load starts, so a load that completes immediately
    // cannot bring it to zero early.
    loads->remaining = urls.size();
    loads->background = bgColor;
    loads->done = std::move(done);

    const std::shared_ptr<ZPImageLoader> loader = ZPServer::sharedServer().imageLoader;
    if (!loader || urls.empty()) {
        if (!loader) ZPLOG_WARN("group picture: no image loader is installed; the background alone");
        loads->finish();
        return;
    }
    for (size_t i = 0; i < urls.size(); ++i) {
        // Each callback holds a share of the record, which keeps it alive after this method
        // returns.
        loader->loadImageWithUrl(urls[i], ZPImageLoader::RetryFailed, [loads, i](ImageRef picture, bool failed) {
            // A second report would lower the count again and could finish before the other loads
            // have ended.
            if (loads->ended[i]) return; // a load reports once
            loads->ended[i] = true;
            if (!failed) loads->pictures[i] = std::move(picture);
            if (--loads->remaining == 0) loads->finish();
        });
    }
}
