/*
 * Lays out one page per picture side by side and keeps the page indicator in step with the
 * scrolling. Both ways of giving pictures end in fillPages, which replaces the old pages and
 * starts loading all the new ones at once. prePage_ holds the page last settled on, so that the
 * end of a swipe can tell which page to fit again. A page's single tap goes through tapOnce, which
 * looks up the owner's target at that moment, so the target may be set before or after the pages.
 */
#include "HBImageViewList.h"

#include "ImageView.h"
#include "PageControl.h"
#include "Screen.h"

#include <algorithm>
#include <cmath>

HBImageViewList::HBImageViewList(const platform::Rect& frame) : platform::ScrollView(frame) {}

HBImageViewList::~HBImageViewList() = default;

std::shared_ptr<HBImageViewList> HBImageViewList::initWithFrame(const platform::Rect& frame) {
    auto list = std::make_shared<HBImageViewList>(frame);
    list->build();
    return list;
}

void HBImageViewList::build() {
    setBackgroundColor(platform::Color::blackColor());
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    std::weak_ptr<HBImageViewList> weak = std::static_pointer_cast<HBImageViewList>(shared_from_this());
    setDelegate(weak);

    // The indicator is only made here. It joins the list's superview in didMoveToSuperview, since
    // as a child of the list it would scroll away with the pages.
    pageControl_ = std::make_shared<platform::PageControl>();
    pageControl_->setPageIndicatorTintColor(platform::Color::lightGrayColor());
    pageControl_->setCurrentPageIndicatorTintColor(platform::Color::whiteColor());
    pageControl_->setHidesForSinglePage(true);
    pageControl_->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->pageControlChanged();
    });
}

// Pages stand one frame width apart: three pages of 320 start at 0, 320 and 640 in content 960
// wide. `load` runs for each page before this returns and is not kept, so callers may capture
// locals by reference.
void HBImageViewList::fillPages(size_t count, const std::function<void(HBImageScroller&, size_t)>& load) {
    for (const auto& page : pages_) page->removeFromSuperview();
    pages_.clear();
    const double width = frame().width();
    setContentSize({width * static_cast<double>(count), frame().height()});
    auto self = std::static_pointer_cast<HBImageViewList>(shared_from_this());
    for (size_t i = 0; i < count; ++i) {
        auto page = HBImageScroller::initWithFrame(
            platform::Rect(width * static_cast<double>(i), 0, bounds().width(), bounds().height()));
        addSubview(page);
        load(*page, i);
        page->QV_addTarget({self, &HBImageViewList::tapOnce});
        pages_.push_back(page);
    }
    pageControl_->setNumberOfPages(static_cast<int>(count));
    // The indicator's width depends on the number of dots, so one already showing is centred
    // again.
    if (pageControl_->superview()) placePageControl();
}

void HBImageViewList::QV_addImages(std::vector<std::shared_ptr<platform::ImageView>> images) {
    // Stored first because the lambda reads images_. A null view or one without an image still
    // gets its page, which keeps page numbers equal to positions in images_.
    images_ = std::move(images);
    fillPages(images_.size(), [this](HBImageScroller& page, size_t i) {
        if (images_[i] && images_[i]->image()) page.QV_setImage(images_[i]->image());
    });
}

void HBImageViewList::QV_addImagesURLWithSmallImage(const std::vector<std::string>& urls,
                                                    const std::vector<platform::ImageRef>& smallImages) {
    fillPages(urls.size(), [&](HBImageScroller& page, size_t i) {
        page.QV_setImageWithURLAndSmallImage(urls[i], i < smallImages.size() ? smallImages[i] : nullptr);
    });
}

void HBImageViewList::QV_addImagesURL(const std::vector<std::string>& urls) { QV_addImagesURLWithSmallImage(urls, {}); }

void HBImageViewList::QV_setImage(const std::shared_ptr<platform::ImageView>& image) {
    const auto it = std::find(images_.begin(), images_.end(), image);
    // The null check matters because images_ may itself hold null entries, which a null argument
    // would match.
    QV_setIndex(image && it != images_.end() ? static_cast<int32_t>(it - images_.begin()) : 0);
}

void HBImageViewList::QV_setIndex(int32_t index) {
    setContentOffset({platform::Screen::width() * index, 0});
    // Noted here so that the next swipe fits the page left behind and not an older one.
    prePage_ = index;
    pageControl_->setCurrentPage(index);
}

void HBImageViewList::QV_addTarget(ZPSelector<platform::ImageView> tapOnceAction) {
    tapOnceAction_ = std::move(tapOnceAction);
}

void HBImageViewList::tapOnce(platform::ImageView& imageView) { tapOnceAction_.perform(imageView); }

void HBImageViewList::scrollViewDidEndDecelerating(platform::ScrollView&) {
    const double width = frame().width();
    // Guards the division below.
    if (width <= 0) return;
    const auto page = static_cast<int32_t>(contentOffset().x / width);
    // A swipe that falls back to the same page keeps its zoom. prePage_ can lie outside pages_,
    // because QV_setIndex stores any number and fillPages may leave fewer pages; the sign is
    // tested before the cast, which would turn a negative into a huge index.
    if (page != prePage_ && prePage_ >= 0 && static_cast<size_t>(prePage_) < pages_.size())
        pages_[static_cast<size_t>(prePage_)]->QV_reset();
    prePage_ = page;
    pageControl_->setCurrentPage(page);
}

void HBImageViewList::pageControlChanged() {
    const double width = frame().width();
    scrollRectToVisible(platform::Rect(pageControl_->currentPage() * width, 0, width, frame().height()), true);
}

void HBImageViewList::placePageControl() {
    // Sizing comes first, since the centring uses the resulting width: 60 wide in a 320 list gives
    // x = 130.
    pageControl_->sizeToFit();
    const platform::Size size = pageControl_->frame().size;
    pageControl_->setFrame(platform::Rect((frame().width() - size.width) / 2,
                                          platform::Screen::height() - kPageControlBottomGap, size.width,
                                          size.height));
}

void HBImageViewList::didMoveToSuperview() {
    auto parent = superview();
    // Also called when the list is taken out of its superview, and then there is nothing to join.
    if (!parent) return;
    placePageControl();
    parent->addSubview(pageControl_);
}

void HBImageViewList::didMoveToWindow() {
    // The indicator is the list's sibling, so removing the list does not take it along.
    if (!window()) pageControl_->removeFromSuperview();
}
