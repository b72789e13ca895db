/*
 * Builds a horizontal pager holding one zoomable page per photo, and keeps parallel lists of
 * pages, labels and pictures in which index i stands for the same photo. Loading the view makes
 * the pager and the close button, then showImages fills the pager and asks for the pictures. When
 * a swipe comes to rest, its offset becomes a page number and the pager is set exactly on that
 * page. The pager and its pages share this object as their scroll delegate, so the callbacks tell
 * them apart by tag. The requested_ flags keep repeated scroll callbacks from asking for a picture
 * twice.
 */
#include "photosViewController.h"

#include "Application.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPNavigation.h"

#include <cmath>
#include <string>

namespace {

// The full picture's address of a photo, or "" when it names none.
std::string photosViewControllerAddress(const nlohmann::json& photo) {
    if (!photo.is_object()) return {};
    const auto found = photo.find("oUrl");
    // The type is checked first because get<std::string>() throws on a value that is not a string,
    // such as null.
    return found != photo.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

photosViewController::photosViewController(nlohmann::json photos) : qv_photos(std::move(photos)) {
    // size() is 1 for a bare string or number, which would make a page for a photo that can't be
    // indexed; anything but an array becomes an empty one.
    if (!qv_photos.is_array()) qv_photos = nlohmann::json::array();
}

// Runs by whatever route the pager goes away, also for one that showPhotos made but could not
// push.
photosViewController::~photosViewController() { platform::Application::shared().setStatusBarHidden(false); }

std::shared_ptr<photosViewController> photosViewController::showPhotos(const nlohmann::json& photos) {
    if (!photos.is_array() || photos.empty()) return nullptr;
    // viewDidLoad calls shared_from_this(), so the pager must be owned by a shared_ptr before its
    // view loads.
    auto pager = std::make_shared<photosViewController>(photos);
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_INFO("album pager: no view stack to show it on");
        return nullptr;
    }
    navigation->pushViewController(pager, true);
    return pager;
}

void photosViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    auto root = view();
    // A root view without a width yet would give pages of no width, so the screen's size stands
    // in.
    const platform::Rect bounds = root->bounds().size.width > 0 ? root->bounds() : platform::Screen::bounds();
    auto self = std::static_pointer_cast<photosViewController>(shared_from_this());
    sv = std::make_shared<platform::ScrollView>(bounds);
    sv->setBackgroundColor(platform::Color::blackColor());
    sv->setPagingEnabled(true);
    sv->setShowsHorizontalScrollIndicator(false);
    sv->setShowsVerticalScrollIndicator(false);
    // Equal limits keep the pager itself at scale 1; zooming belongs to the pages inside it.
    sv->setMinimumZoomScale(1);
    sv->setMaximumZoomScale(1);
    sv->setTag(kPagerTag);
    sv->setDelegate(self);
    root->addSubview(sv);

    iv = std::make_shared<QV_ZPImageView>(platform::Rect(bounds.width() - kCloseSide, 0, kCloseSide, kCloseSide));
    iv->setImage(QV_SkinManage::imageNamed(kCloseImage));
    iv->qv_delegate = self;
    // The cast picks the overload that takes the tapped view; the bare name would be ambiguous.
    iv->setDidTouch(static_cast<void (photosViewController::*)(QV_ZPImageView&)>(&photosViewController::actionQuit));
    root->addSubview(iv);
    showImages();
}

// Meant to run once per pager, after sv exists: it appends to the lists without clearing them.
void photosViewController::showImages() {
    photoCount = static_cast<int32_t>(qv_photos.size());
    if (photoCount == 0) return;
    const double W = sv->frame().width(), H = sv->frame().height();
    sv->setContentSize({W * photoCount, H});
    auto self = std::static_pointer_cast<photosViewController>(shared_from_this());
    // Sized before the loop, because loadPage ignores an index beyond the end of requested_.
    requested_.assign(static_cast<size_t>(photoCount), false);
    for (int32_t i = 0; i < photoCount; ++i) {
        auto page = std::make_shared<platform::ScrollView>(platform::Rect(W * i, 0, W, H));
        page->setPagingEnabled(false);
        page->setBackgroundColor(platform::Color::blackColor());
        page->setShowsHorizontalScrollIndicator(false);
        page->setShowsVerticalScrollIndicator(false);
        page->setDelegate(self);
        page->setMinimumZoomScale(1);
        page->setMaximumZoomScale(kPageMaximumZoomScale);
        sv->addSubview(page);
        pages.push_back(page);

        auto label = std::make_shared<platform::Label>(platform::Rect(0, H * kLabelTopFraction, W, kLabelHeight));
        label->setTextColor(platform::Color::whiteColor());
        label->setFont(platform::Font::systemFont(kLabelFontSize));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(platform::Color::clearColor());
        label->setText(localized("photosViewController_Reading1") + std::to_string(i + 1) +
                       localized("photosViewController_Reading2") + "..");
        page->addSubview(label);
        loadingLabels.push_back(label);

        auto picture = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, W, H));
        picture->setContentMode(platform::ImageContentMode::AspectFit);
        picture->setUserInteractionEnabled(true);
        picture->qv_delegate = self;
        picture->setDidTouch(&photosViewController::actionImage);
        picture->qv_changeAlpha = false;
        // Added after the label, so that the picture lies over it.
        page->addSubview(picture);
        imageViews.push_back(picture);
        // Comes after the push_back above, since loadPage looks the view up in imageViews.
        loadPage(i);
    }
}

void photosViewController::loadPage(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(requested_.size()) || requested_[static_cast<size_t>(i)]) return;
    // Marked before the address is checked, so a photo without one is logged once and not tried
    // again.
    requested_[static_cast<size_t>(i)] = true;
    const std::string address = photosViewControllerAddress(qv_photos[static_cast<size_t>(i)]);
    if (address.empty()) {
        ZPLOG_INFO("album pager: photo {} names no picture", i);
        return;
    }
    auto& picture = imageViews[static_cast<size_t>(i)];
    picture->setImage(nullptr);
    UIImageView_ZIDadaCache::setImageWithURL(picture, address);
}

// On a screen 375 wide, x = 500 is one whole page and 125 over, so page 1; x = 700 is one page and
// 325 over, at least 160, so page 2. A width of zero or less gives page 0 instead of a division by
// zero.
int32_t photosViewController::pageForOffset(double x, double width) {
    if (width <= 0) return 0;
    const auto whole = static_cast<int32_t>(x / width);
    const auto remainder = static_cast<int32_t>(std::fmod(x, width));
    return whole + (remainder >= kTurnRemainder ? 1 : 0);
}

void photosViewController::scrollViewDidEndDecelerating(platform::ScrollView& scroll) {
    // A zoomed page reports its own offset, which says nothing about the place in the album.
    if (scroll.tag() != kPagerTag) return;
    qv_page = pageForOffset(scroll.contentOffset().x, platform::Screen::width());
    setPage();
    doReadNext();
}

void photosViewController::setPage() {
    sv->setContentOffset({platform::Screen::width() * qv_page, 0});
    // Each picture is asked for once: turning to a page shows what came.
    loadPage(qv_page);
}

void photosViewController::doReadNext() {
    // The last page has no next one; an empty album stops here too, as 0 is not below -1.
    if (qv_page < photoCount - 1) loadPage(qv_page + 1);
}

// Called for every movement of the pager and of a zoomed page, so it relies on loadPage returning
// at once for a page already asked for.
void photosViewController::scrollViewDidScroll(platform::ScrollView&) { doReadNext(); }

// The page is found by its address, and its index then gives the picture to scale; null for the
// pager means nothing zooms.
std::shared_ptr<platform::View> photosViewController::viewForZooming(platform::ScrollView& scroll) {
    if (scroll.tag() == kPagerTag) return nullptr;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == &scroll) return imageViews[i];
    return nullptr;
}

void photosViewController::actionImage(QV_ZPImageView&) { iv->setHidden(!iv->isHidden()); }

void photosViewController::actionQuit(QV_ZPImageView&) { actionQuit(); }

void photosViewController::actionQuit() {
    // Holds the pager until the end of the method, even if the stack drops its own reference
    // meanwhile.
    auto keep = shared_from_this();
    // Slid off the view stack (not only its view taken away), so that the
    // screen below takes touches again.
    if (auto* stack = dynamic_cast<ZPNavigation*>(navigationController()))
        stack->QV_dismiss_QVViewController(keep, true);
    else if (auto* own = navigationController())
        own->popViewController(true);
}
