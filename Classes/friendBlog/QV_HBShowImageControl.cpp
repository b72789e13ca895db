/*
 * Shows a post's pictures as a grid of tiles, with a badge counting its other files, and opens a
 * tapped picture full screen. QV_setImagesWithFiles sorts the items, drops the old tiles and has
 * layoutImages build new ones. A loaded tile leads through openTile and a zoom to showPager, and a
 * tap on a page runs QV_dismissImageAction, which zooms back. pictures_, tiles_ and drawnUrls_
 * share one index, so they must be filled and cleared together. The height methods repeat the
 * layout's filter and row arithmetic, so a change to one side needs the same change on the other.
 */
#include "QV_HBShowImageControl.h"

#include "ActivityIndicatorView.h"
#include "Application.h"
#include "HBImageViewList.h"
#include "ImageView.h"
#include "Label.h"
#include "NSImageUtil.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "UIImageView+ZIDadaCache.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kHBShowImagePlaceholder = "Default_Gray";
constexpr const char* kHBShowImageAttach = "f_attach";
constexpr const char* kHBShowImageAttachCount = "f_attach_count";
constexpr double kHBShowImageSpinnerSide = 20;

// The rows ⌈n / 3⌉ of n pictures take, gaps included.
double hbShowImageRowsHeight(size_t pictures, double tile) {
    // Four pictures give ceil(4 / 3) = 2 rows, seven give 3; each row counts one tile and one gap,
    // the last row included.
    return std::ceil(static_cast<double>(pictures) / 3) * (tile + QV_HBShowImageControl::kGap);
}

// Adds a single-tap recogniser calling `action` with the grid, while both
// live.
void hbShowImageOnTap(const std::shared_ptr<platform::View>& view, const std::weak_ptr<platform::View>& grid,
                      std::function<void(QV_HBShowImageControl&, platform::View&)> action) {
    view->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The grid is held weakly: it owns the tile, the tile its recogniser, and the recogniser this
    // closure, so a strong pointer would keep them all alive in a cycle.
    tap->addTarget([grid, action = std::move(action)](platform::GestureRecognizer& recognizer) {
        auto self = std::dynamic_pointer_cast<QV_HBShowImageControl>(grid.lock());
        if (self && recognizer.view()) action(*self, *recognizer.view());
    });
    view->addGestureRecognizer(tap);
}

} // namespace

QV_HBShowImageControl::QV_HBShowImageControl(const platform::Rect& frame) : platform::View(frame) {}
QV_HBShowImageControl::~QV_HBShowImageControl() {
    // Loads still running are cancelled, since their tiles have no grid to appear in any more.
    for (const auto& tile : tiles_) UIImageView_ZIDadaCache::cancel(tile);
}

// A third of what is left after 80 points: a screen 320 wide gives tiles of 80.
double QV_HBShowImageControl::tileSide(double screenWidth) { return (screenWidth - 80) / 3; }

void QV_HBShowImageControl::QV_setImagesFileStr(const std::vector<ObjUrlData>& files) {
    // An empty list leaves the present grid as it is; calling QV_setImagesWithFiles with an empty
    // list clears it.
    if (!files.empty()) QV_setImagesWithFiles(files);
}

void QV_HBShowImageControl::QV_setImagesWithFiles(const std::vector<ObjUrlData>& files) {
    pictures_.clear();
    otherFiles_.clear();
    // Only web addresses are loaded; an item without one is left out.
    for (const ObjUrlData& item : files) {
        if (!item.hasWebUrl()) continue;
        (item.isPicture() ? pictures_ : otherFiles_).push_back(item);
    }
    // Cancelling has to come before tiles_ is cleared, because the tiles are the handles the loads
    // are cancelled by.
    for (const auto& tile : tiles_) UIImageView_ZIDadaCache::cancel(tile);
    drawnUrls_.clear();
    tiles_.clear();
    removeAllSubviews();
    layoutImages();
}

float QV_HBShowImageControl::QV_heightForFileStr(const std::vector<ObjUrlData>& files) {
    return files.empty() ? 0 : QV_heightForFiles(files);
}

float QV_HBShowImageControl::QV_heightForFiles(const std::vector<ObjUrlData>& files) {
    // What the grid draws: the items with a web address.
    size_t drawn = 0;
    size_t pictures = 0;
    for (const ObjUrlData& item : files) {
        if (!item.hasWebUrl()) continue;
        ++drawn;
        if (item.isPicture()) ++pictures;
    }
    if (drawn == 0) return 0;
    // Fewer pictures than drawn items means at least one other file, so the badge row is added
    // once, however many files there are.
    const double base = pictures < drawn ? kFileRowHeight : 0;
    if (pictures == 0) return static_cast<float>(base);
    if (pictures == 1) return static_cast<float>(base + kSingleHeight);
    // Five pictures and one file on a screen 320 wide come to 2 * (80 + kGap) + kFileRowHeight.
    return static_cast<float>(hbShowImageRowsHeight(pictures, tileSide(platform::Screen::width())) + base);
}

// Expects pictures_ and otherFiles_ filled and the old tiles gone, since it appends to tiles_ and
// drawnUrls_. The grid must be owned by a shared_ptr by now, or the weak pointer the taps use is
// empty.
void QV_HBShowImageControl::layoutImages() {
    const double side = tileSide(platform::Screen::width());
    const size_t n = pictures_.size();
    const std::weak_ptr<platform::View> weak = weak_from_this();
    const platform::ImageRef placeholder = QV_SkinManage::imageNamed(kHBShowImagePlaceholder);
    for (size_t i = 0; i < n; ++i) {
        platform::Rect frame;
        if (n == 1) {
            frame = qv_isCollect ? platform::Rect(0, 0, side, side) : platform::Rect(0, 0, kSingleWidth, kSingleHeight);
        } else {
            // Four pictures form a 2 by 2 square: picture 2 goes to column 0 of row 1. That is
            // still two rows, so hbShowImageRowsHeight holds for it. With five, picture 4 lands in
            // column 1 of row 1.
            const size_t columns = n == 4 ? 2 : 3;
            frame = platform::Rect((side + kGap) * static_cast<double>(i % columns),
                                   (side + kGap) * static_cast<double>(i / columns), side, side);
        }
        auto tile = std::make_shared<platform::ImageView>(frame);
        tile->setContentMode(platform::ImageContentMode::AspectFill);
        tile->setClipsToBounds(true);
        auto spinner = std::make_shared<platform::ActivityIndicatorView>(
            platform::ActivityIndicatorViewStyle::Gray,
            platform::Rect((frame.width() - kHBShowImageSpinnerSide) / 2, (frame.height() - kHBShowImageSpinnerSide) / 2,
                           kHBShowImageSpinnerSide, kHBShowImageSpinnerSide));
        tile->addSubview(spinner);
        spinner->startAnimating();
        addSubview(tile);
        const std::string& url = pictures_[i].url;
        drawnUrls_.push_back(url);
        tiles_.push_back(tile);

        // The answer may come after the grid was rebuilt or let go, so the callback keeps neither
        // the tile nor its spinner alive.
        std::weak_ptr<platform::ImageView> weakTile = tile;
        std::weak_ptr<platform::ActivityIndicatorView> weakSpinner = spinner;
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
            tile, url, HBImageLayoutNormal, placeholder, nullptr,
            [weak, weakTile, weakSpinner](const platform::ImageRef& image, const std::string&,
                                          const std::optional<ZIDadaError>&, bool finished) {
                // The spinner goes on any answer, a failed one included; a tile without a finished
                // picture keeps the placeholder and gets no tap.
                if (auto s = weakSpinner.lock()) {
                    s->stopAnimating();
                    s->removeFromSuperview();
                }
                auto t = weakTile.lock();
                if (!t || !image || !finished) return;
                // Loaded: the tile opens the pager.
                hbShowImageOnTap(t, weak, [](QV_HBShowImageControl& grid, platform::View& tapped) {
                    // The position is looked up at tap time by the view itself, so it is right for
                    // the tiles as they stand then.
                    for (size_t k = 0; k < grid.tiles().size(); ++k)
                        if (grid.tiles()[k].get() == &tapped) grid.openTile(k);
                });
            });
    }
    if (n > 0) {
        // Told once the tiles are in place; their pictures may still be loading.
        if (auto d = delegate.lock()) d->QV_showImageControlFinishLoad(*this);
    }

    if (otherFiles_.empty()) return;
    // The badge sits 5 points below the rows. With no pictures it starts at 5, and a single
    // picture, which does not follow the tile grid, has its own fixed offset.
    const double y = n == 0 ? 5 : n == 1 ? 125 : hbShowImageRowsHeight(n, side) + 5;
    auto badge = std::make_shared<platform::ImageView>(platform::Rect(0, y, 44, 29));
    badge->setImage(QV_SkinManage::imageNamed(kHBShowImageAttach));
    badge->setAccessibilityLabel(kHBShowImageAttach);
    auto disc = std::make_shared<platform::ImageView>(platform::Rect(22, 10, 18, 18));
    disc->setImage(QV_SkinManage::imageNamed(kHBShowImageAttachCount));
    badge->addSubview(disc);
    // Same frame as the disc and added after it, so the number is drawn centred on top.
    auto count = std::make_shared<platform::Label>(platform::Rect(22, 10, 18, 18));
    count->setBackgroundColor(platform::Color::clearColor());
    count->setTextAlignment(platform::TextAlignment::Center);
    count->setTextColor(platform::Color::whiteColor());
    count->setFont(platform::Font::systemFont(12));
    count->setText(std::to_string(otherFiles_.size()));
    badge->addSubview(count);
    addSubview(badge);
    hbShowImageOnTap(badge, weak, [](QV_HBShowImageControl& grid, platform::View&) {
        if (auto d = grid.delegate.lock()) d->QV_lookFileAction(grid, grid.otherFiles_);
    });
}

void QV_HBShowImageControl::openTile(size_t index) {
    // Guards both tiles_ and drawnUrls_, which have the same length.
    if (index >= tiles_.size()) return;
    if (auto d = delegate.lock()) d->QV_lookImageAction(*this);
    // The large picture of the same position; the tile's own address when
    // the host gave fewer.
    const std::string url = index < qv_larges.size() && qv_larges[index].hasWebUrl() ? qv_larges[index].url
                                                                                    : drawnUrls_[index];
    // Kept as a member because the same object runs the way back when the pager is dismissed.
    zoom_ = std::make_shared<NSImageUtil>();
    const std::weak_ptr<platform::View> weak = weak_from_this();
    zoom_->showBigImageWithUrl(url, tiles_[index], [weak, index](const std::shared_ptr<platform::View>& backView) {
        auto self = std::dynamic_pointer_cast<QV_HBShowImageControl>(weak.lock());
        // The grid may have left the screen during the zoom. showPager uses window() without a
        // check, so it must not be reached without one.
        if (!self || !self->window()) return;
        if (backView) backView->setHidden(true);
        self->showPager(index);
    });
}

void QV_HBShowImageControl::showPager(size_t index) {
    pager_ = HBImageViewList::initWithFrame(platform::Screen::bounds());
    pager_->QV_addTarget({std::static_pointer_cast<QV_HBShowImageControl>(shared_from_this()),
                          &QV_HBShowImageControl::pagerTapped});
    // The pager gets its pages in tile order, which lets QV_dismissImageAction use a page's index
    // as a tile's index.
    pager_->QV_addImages(tiles_);
    pager_->QV_setIndex(static_cast<int32_t>(index));
    window()->shared_from_this()->addSubview(pager_);
    platform::Application::shared().setStatusBarHidden(true);
}

void QV_HBShowImageControl::pagerTapped(platform::ImageView& page) { QV_dismissImageAction(page); }

void QV_HBShowImageControl::QV_dismissImageAction(platform::View& tappedPage) {
    platform::Application::shared().setStatusBarHidden(false);
    if (!pager_) return;
    const auto& pages = pager_->qv_imageViews();
    // The page count stands for "not found". The search uses the tapped page, not the index first
    // opened, because the user may have moved on: opening tile 0 and tapping page 2 zooms back to
    // tile 2. A tap on a view inside a page counts for that page.
    size_t index = pages.size();
    for (size_t k = 0; k < pages.size(); ++k) {
        if (&tappedPage == pages[k].get() || tappedPage.isDescendantOf(*pages[k])) {
            index = k;
            break;
        }
    }
    if (index >= pages.size() || index >= tiles_.size()) return;
    // The tapped page and the page list may go with the pager, so after this point just the index
    // is used.
    pager_->setTarget({});
    pager_->removeFromSuperview();
    pager_.reset();
    // The transition finishes on its views after the object is let go.
    if (zoom_) zoom_->goBackToViewWithImageUrl(tiles_[index], drawnUrls_[index]);
    zoom_.reset();
}
