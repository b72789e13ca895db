#pragma once

#include "HBImageScroller.h"
#include "Image.h"
#include "ScrollView.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class PageControl;
} // namespace platform

// The full-screen image browser: a black, horizontally paging scroll view
// with one HBImageScroller per picture, and a page indicator (grey dots, the
// current one white, none for a single picture) that lies over the list in
// its superview, kPageControlBottomGap above the screen's foot, and leaves
// with the list. A page that is swiped away is fitted again. A single tap
// on any page goes to the owner's method with that page's picture view.
// The owner ends the browser by removing the list. Main thread only.
class HBImageViewList : public platform::ScrollView, public platform::ScrollViewDelegate {
public:
    static constexpr double kPageControlBottomGap = 100;

    static std::shared_ptr<HBImageViewList> initWithFrame(const platform::Rect& frame);
    // Use the initialiser: the list builds its parts once it is owned.
    explicit HBImageViewList(const platform::Rect& frame);
    ~HBImageViewList() override;
    std::string className() const override { return "HBImageViewList"; }

    // One page per image view, showing its image (a page stays empty for a
    // view without one). The views are kept for QV_setImage.
    void QV_addImages(std::vector<std::shared_ptr<platform::ImageView>> images);
    // One page per picture address, each loaded as
    // HBImageScroller::QV_setImageWithURLAndSmallImage does, with the small
    // picture of the same position (none past the end of `smallImages`).
    void QV_addImagesURLWithSmallImage(const std::vector<std::string>& urls,
                                       const std::vector<platform::ImageRef>& smallImages);
    void QV_addImagesURL(const std::vector<std::string>& urls);
    // Turns to the page of the image view given to QV_addImages (by
    // identity), or to page 0 when it is not one of them.
    void QV_setImage(const std::shared_ptr<platform::ImageView>& image);
    void QV_setIndex(int32_t index);
    // Where single taps go (held weakly).
    void QV_addTarget(ZPSelector<platform::ImageView> tapOnceAction);
    const ZPSelector<platform::ImageView>& target() const { return tapOnceAction_; }
    void setTarget(ZPSelector<platform::ImageView> tapOnceAction) { QV_addTarget(std::move(tapOnceAction)); }

    const std::vector<std::shared_ptr<HBImageScroller>>& qv_imageViews() const { return pages_; }
    const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
    // The page shown last.
    int32_t prePage() const { return prePage_; }

    void scrollViewDidEndDecelerating(platform::ScrollView&) override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

private:
    void build();
    // New pages, `load` giving page i its picture.
    void fillPages(size_t count, const std::function<void(HBImageScroller&, size_t)>& load);
    void tapOnce(platform::ImageView& imageView);
    void pageControlChanged();
    void placePageControl();

    std::vector<std::shared_ptr<platform::ImageView>> images_;
    std::vector<std::shared_ptr<HBImageScroller>> pages_;
    std::shared_ptr<platform::PageControl> pageControl_;
    int32_t prePage_ = 0;
    ZPSelector<platform::ImageView> tapOnceAction_;
};
