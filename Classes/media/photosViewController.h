#pragma once

// The album pager: a user's album photos (the dictionaries of
// "user/photo/list", each with the full picture's address under "oUrl")
// full screen on black, one page per photo, swiped sideways; each page
// zooms 1 to 5. A page shows "reading photo n" until its picture covers
// it; every page's picture is loaded once, when the screen opens. A tap on
// a picture hides or shows the close button in the top right corner, which
// closes the screen. A swipe that ends 160 points or more into the next
// page turns to it. Main thread only.

#include "ScrollView.h"
#include "ViewController.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Label;
}
class QV_ZPImageView;

class photosViewController : public platform::ViewController,
                             public platform::ScrollViewDelegate,
                             public ZPSelectorTarget {
public:
    static constexpr int kPagerTag = 1;
    static constexpr double kCloseSide = 41;
    static constexpr const char* kCloseImage = "playback_close";
    static constexpr double kPageMaximumZoomScale = 5;
    // How far into the next page a swipe must end to turn to it.
    static constexpr int kTurnRemainder = 160;
    static constexpr double kLabelTopFraction = 0.45;
    static constexpr double kLabelHeight = 20;
    static constexpr double kLabelFontSize = 13;

    // Pushes a pager of `photos` on the app's view stack, animated; null
    // (nothing pushed) for an empty list.
    static std::shared_ptr<photosViewController> showPhotos(const nlohmann::json& photos);

    explicit photosViewController(nlohmann::json photos);
    ~photosViewController() override;

    nlohmann::json qv_photos;
    int32_t qv_page = 0;
    int32_t photoCount = 0;
    std::shared_ptr<platform::ScrollView> sv;
    std::shared_ptr<QV_ZPImageView> iv;
    std::vector<std::shared_ptr<QV_ZPImageView>> imageViews;
    std::vector<std::shared_ptr<platform::ScrollView>> pages;
    std::vector<std::shared_ptr<platform::Label>> loadingLabels;
    // The page a swipe ending at horizontal offset `x` turns to, on a
    // screen `width` points wide.
    static int32_t pageForOffset(double x, double width);

    void showImages();
    void setPage();
    void doReadNext();
    void actionImage(QV_ZPImageView&);
    void actionQuit(QV_ZPImageView&);
    void actionQuit();

    void scrollViewDidEndDecelerating(platform::ScrollView& scroll) override;
    void scrollViewDidScroll(platform::ScrollView& scroll) override;
    std::shared_ptr<platform::View> viewForZooming(platform::ScrollView& scroll) override;

protected:
    void viewDidLoad() override;

private:
    // Loads page i's picture unless it has been asked for already.
    void loadPage(int32_t i);
    std::vector<bool> requested_;
};
