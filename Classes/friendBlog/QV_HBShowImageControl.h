#pragma once

#include "View.h"
#include "WeiboData.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class ViewController;
} // namespace platform
class HBImageViewList;
class NSImageUtil;
class QV_HBShowImageControl;

// Told what happens in a post's picture grid. Every operation is optional.
class QV_HBShowImageControlDelegate {
public:
    virtual ~QV_HBShowImageControlDelegate() = default;
    // The tiles exist (their pictures may still be on the way).
    virtual void QV_showImageControlFinishLoad(QV_HBShowImageControl& control) { (void)control; }
    virtual void QV_lookImageAction(QV_HBShowImageControl& control) { (void)control; }
    virtual void QV_lookFileAction(QV_HBShowImageControl& control, const std::vector<ObjUrlData>& files) {
        (void)control;
        (void)files;
    }
};

// The pictures of a post (or of a saved favourite): up to nine tiles in a
// grid, with a badge counting the post's other files below them; a tapped
// tile zooms out into a full-screen pager of the pictures. Only items with
// an http(s) address are drawn. Main thread only.
class QV_HBShowImageControl : public platform::View {
public:
    // One picture's tile.
    static constexpr double kSingleWidth = 200;
    static constexpr double kSingleHeight = 120;
    static constexpr double kGap = 5;
    // What files alone add to the height.
    static constexpr double kFileRowHeight = 40;

    explicit QV_HBShowImageControl(const platform::Rect& frame = {});
    ~QV_HBShowImageControl() override;
    std::string className() const override { return "QV_HBShowImageControl"; }

    std::weak_ptr<QV_HBShowImageControlDelegate> delegate;
    // The items whose address is zoomed when the tile of the same index is
    // tapped.
    std::vector<ObjUrlData> qv_larges;
    // A single picture in the favourites' style (a square tile).
    bool qv_isCollect = false;
    std::weak_ptr<platform::ViewController> qv_controller;

    // Nothing happens for an empty list.
    void QV_setImagesFileStr(const std::vector<ObjUrlData>& files);
    // Rebuilds the grid from the items with an address.
    void QV_setImagesWithFiles(const std::vector<ObjUrlData>& files);
    // The height the grid needs for those items (0 for none).
    static float QV_heightForFileStr(const std::vector<ObjUrlData>& files);
    static float QV_heightForFiles(const std::vector<ObjUrlData>& files);
    // The side of a tile on a screen of that width.
    static double tileSide(double screenWidth);

    // The tiles in drawing order, and the pager while it shows.
    const std::vector<std::shared_ptr<platform::ImageView>>& tiles() const { return tiles_; }
    const std::shared_ptr<HBImageViewList>& pager() const { return pager_; }
    // A tap on the tile at that index: the zoom, then the pager.
    void openTile(size_t index);
    // Closes the pager from the page that holds the tapped view.
    void QV_dismissImageAction(platform::View& tappedPage);

private:
    void layoutImages();
    // When the zoom has ended: the pager over the window at that page.
    void showPager(size_t index);
    void pagerTapped(platform::ImageView& page);

    std::vector<ObjUrlData> pictures_;
    std::vector<ObjUrlData> otherFiles_;
    std::vector<std::shared_ptr<platform::ImageView>> tiles_;
    std::vector<std::string> drawnUrls_;
    std::shared_ptr<NSImageUtil> zoom_;
    std::shared_ptr<HBImageViewList> pager_;
};
