/*
 * Shows the short videos as a two-column grid under a strip of categories, with a see-through top
 * bar that slides away on scrolling down. Opening the screen, the two pull controls and the
 * category buttons all lead to QV_getServerData, which asks for the current page of the current
 * type; its answer ends in pageCame or pageFailed. The fields page, type, array and isLoading are
 * shared by all of these. The grid and the strip are built on first use and need the controller to
 * be owned by a shared_ptr, so init must follow make_shared.
 */
#include "ZPSmallVideoViewController.h"

#include "Application.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "GKDYVideoView.h"
#include "ImageView.h"
#include "Label.h"
#include "LoadMoreControl.h"
#include "Log.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_GKDYPlayer_QVViewController.h"
#include "QV_GKDYVideoModel.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "TextLayout.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"
#include "ZPSmallVideoCell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// Decides between the two sets of heights used throughout: a bar of 88 points when the status bar
// is taller than 20, otherwise 64.
bool zpSmallVideoTall() { return platform::Screen::statusBarHeight() > 20; }

// The pull-down control, 20 points higher on a screen with the taller
// status bar.
class ZPSmallVideoRefreshHeader : public platform::RefreshControl {
public:
    using platform::RefreshControl::RefreshControl;
    Rect frameInScrollView(const platform::ScrollView& scrollView) const override {
        Rect frame = platform::RefreshControl::frameInScrollView(scrollView);
        if (zpSmallVideoTall()) frame.origin.y -= 20;
        return frame;
    }
};

} // namespace

// The tag travels through the button into type and from there to the server as text; the title key
// is localized for the caption and the last entry names the picture. The table's order is the
// strip's order.
const std::vector<ZPSmallVideoViewController::Category>& ZPSmallVideoViewController::categories() {
    static const std::vector<Category> all = {
        {kAllVideos, "Quvo_ZPSearchUser_QuvoVC_All", "others"}, {1, "ZP_Food", "food"},
        {2, "ZP_Attractions", "sight"},                         {3, "ZP_Culture", "culture"},
        {4, "ZP_HaveFun", "fun"},                               {5, "ZP_Hotel", "hotel"},
        {6, "ZP_Shopping", "shop"},                             {7, "ZP_Movement", "sport"},
    };
    return all;
}

ZPSmallVideoViewController::ZPSmallVideoViewController() = default;

ZPSmallVideoViewController::~ZPSmallVideoViewController() {
    // The controls go first, then the grid they were attached to.
    if (collectionView_) {
        collectionView_->setRefreshHeader(nullptr);
        collectionView_->setRefreshFooter(nullptr);
    }
    header.reset();
    footer.reset();
}

// Built on the first call, which may come from init or viewDidLoad; later calls return the same
// grid with its controls attached.
const std::shared_ptr<platform::CollectionView>& ZPSmallVideoViewController::qv_collectionView() {
    if (collectionView_) return collectionView_;
    const double width = platform::Screen::width();
    platform::CollectionViewFlowLayout layout;
    layout.setSectionInset({});
    layout.setHeaderReferenceSize(platform::Size(width, headerHeight()));
    layout.setMinimumLineSpacing(1);
    layout.setMinimumInteritemSpacing(1);
    collectionView_ = std::make_shared<platform::CollectionView>(platform::Screen::bounds(), layout);
    collectionView_->setBackgroundColor(platform::Color::blackColor());
    collectionView_->setEmptyText(localized("ZPEmpty_ShortVideos"), localized("ZPEmpty_ShortVideosHint"));
    collectionView_->setShowsVerticalScrollIndicator(true);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    // The same size as sizeForItem gives; the two must be changed together.
    const platform::Size item(width * 0.5 - 2, kItemHeight);
    // The size is captured by value because cells are made long after this function has returned.
    collectionView_->registerCellClass(kCellIdentifier, [item] {
        return std::make_shared<ZPSmallVideoCell>(Rect(0, 0, item.width, item.height), kCellIdentifier);
    });
    auto self = std::static_pointer_cast<ZPSmallVideoViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
    return collectionView_;
}

const std::shared_ptr<platform::ScrollView>& ZPSmallVideoViewController::qv_headView() {
    if (headView_) return headView_;
    headView_ = std::make_shared<platform::ScrollView>(Rect(0, 0, platform::Screen::width(), headerHeight()));
    headView_->setShowsHorizontalScrollIndicator(false);
    // The strip is owned by this controller and owns the buttons, so the handlers hold it weakly
    // to avoid a cycle.
    std::weak_ptr<ZPSmallVideoViewController> weak =
        std::static_pointer_cast<ZPSmallVideoViewController>(shared_from_this());
    double right = 0;
    // A caption longer than the 56 points under its picture gets the width
    // it needs, and its category the room beside the next one.
    const platform::Font captionFont = platform::Font::systemFont(13);
    double x = 20;
    const auto& all = categories();
    for (size_t k = 0; k < all.size(); ++k) {
        const auto& category = all[k];
        const std::string title = localized(category.titleKey);
        // Rounded up so that a fraction of a point does not cut the text off.
        const double captionWidth =
            std::max(56.0, std::ceil(platform::TextLayout::measure(title, captionFont, 0).width));
        // Leaves 4 points between captions. A caption of 56 takes a slot of 60; one of 80 takes
        // 84.
        const double slot = std::max(60.0, captionWidth + 4);
        // The button is always 40 wide and sits in the middle of its slot's extra room: a slot of
        // 84 moves it (84 - 60) / 2 = 12 points to the right.
        auto button = std::make_shared<platform::Button>(Rect(x + (slot - 60) / 2, stripTop(), 40, 60));
        x += slot;
        button->setTag(static_cast<int>(category.tag));
        button->setTitle(title);
        // The title is kept on the button for updateWithButton to read, but drawn clear, as the
        // caption label below the picture shows the text.
        button->setTitleColor(platform::Color::clearColor());
        auto picture = std::make_shared<platform::ImageView>(Rect(0, 0, 40, 40));
        picture->setImage(QV_SkinManage::imageNamed(category.image));
        button->addSubview(picture);
        // Centred under the picture and allowed to stick out on both sides: a width of 56 starts
        // at -8, one of 80 at -20.
        auto caption = std::make_shared<platform::Label>(Rect((40 - captionWidth) / 2, 40, captionWidth, 20));
        caption->setText(title);
        caption->setTextAlignment(platform::TextAlignment::Center);
        caption->setTextColor(platform::Color::whiteColor());
        caption->setFont(captionFont);
        button->addSubview(caption);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto grid = weak.lock();
            auto* pressed = dynamic_cast<platform::Button*>(&control);
            if (grid && pressed) grid->updateWithButton(*pressed);
        });
        headView_->addSubview(button);
        categoryButtons.push_back(button);
        right = button->frame().maxX();
    }
    // Leaves 20 points after the last button, like the 20 before the first. With eight slots of 60
    // the last button ends at 480 and the content is 500 wide.
    headView_->setContentSize(platform::Size(right + 20, headerHeight()));
    return headView_;
}

void ZPSmallVideoViewController::init() {
    array.clear();
    type = kAllVideos;
    // The first request goes out before the pull controls exist, which is why stopLoading checks
    // both for null.
    QV_getServerData();
    std::weak_ptr<ZPSmallVideoViewController> weak =
        std::static_pointer_cast<ZPSmallVideoViewController>(shared_from_this());
    footer = std::make_shared<platform::LoadMoreControl>([weak] {
        if (auto grid = weak.lock()) grid->QV_scrollToPageDown();
    });
    // The getter builds the grid here if the view has not been loaded yet.
    qv_collectionView()->setRefreshFooter(footer);
    header = std::make_shared<ZPSmallVideoRefreshHeader>([weak] {
        if (auto grid = weak.lock()) grid->QV_scrollToPageUp();
    });
    qv_collectionView()->setRefreshHeader(header);
}

void ZPSmallVideoViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::blackColor());
    // The grid goes in before the bar, which has to lie above it to be seen and tapped while the
    // videos pass beneath.
    view()->addSubview(qv_collectionView());
    buildTopBar();
}

void ZPSmallVideoViewController::buildTopBar() {
    const double width = platform::Screen::width();
    const bool tall = zpSmallVideoTall();
    std::weak_ptr<ZPSmallVideoViewController> weak =
        std::static_pointer_cast<ZPSmallVideoViewController>(shared_from_this());
    qv_navigationView = std::make_shared<platform::View>(Rect(0, 0, width, tall ? 88 : 64));
    qv_navigationView->setBackgroundColor(platform::Color::clearColor());

    // Keeps 40 points free on each side; the back button ends at 38.
    qv_titleLabel = std::make_shared<platform::Label>(Rect(40, tall ? 56 : 32, width - 80, 20));
    qv_titleLabel->setBackgroundColor(platform::Color::clearColor());
    qv_titleLabel->setTextColor(platform::Color::whiteColor());
    qv_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_titleLabel->setText(localized("ZP_Recommended"));
    qv_navigationView->addSubview(qv_titleLabel);

    qv_backBtn = std::make_shared<platform::Button>(Rect(10, tall ? 50 : 26, 28, 28));
    qv_backBtn->setBackgroundImage(QV_SkinManage::imageNamed("title_back"));
    qv_backBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto grid = weak.lock()) grid->actionQuit();
    });
    qv_navigationView->addSubview(qv_backBtn);

    // The button is much larger than its picture to be easy to hit. The plus appears 36 points
    // from the right edge and, with the lower status bar, at 10 + 20 = 30 from the top, level with
    // the middle of the back button.
    qv_addBtn = std::make_shared<platform::Button>(Rect(width - 100, tall ? 34 : 10, 100, 100));
    auto plus = std::make_shared<platform::ImageView>(Rect(64, 20, 20, 20));
    plus->setImage(QV_SkinManage::imageNamed("ic_add"));
    qv_addBtn->addSubview(plus);
    qv_addBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto grid = weak.lock()) grid->addVideoAction();
    });
    qv_navigationView->addSubview(qv_addBtn);

    view()->addSubview(qv_navigationView);
    view()->bringSubviewToFront(qv_navigationView);
}

// ---- pages ---------------------------------------------------------------------------------------

void ZPSmallVideoViewController::QV_getServerData() {
    // Set before the request is made; both pulls are ignored until stopLoading clears it.
    isLoading = true;
    // All videos are asked for with a JSON null, a category with its tag as a string, so tag 1 is
    // sent as "1".
    const nlohmann::json lable = type == kAllVideos ? nlohmann::json() : nlohmann::json(std::to_string(type));
    auto answer = zpreply(weak_from_this())
                      .onOk([this](const nlohmann::json&, const nlohmann::json& list) { pageCame(list); })
                      .onFail([this] { return pageFailed(); })
                      .onError([this] { return pageFailed(); });
    // The page is sent as it stands and moves on only in pageCame, so a page that failed is asked
    // for again by the next pull at the bottom.
    ZPServer::sharedServer().blog().QV_circleMsgPureVideoPageIndex(static_cast<int>(page), lable, answer);
}

void ZPSmallVideoViewController::pageCame(const nlohmann::json& list) {
    stopLoading();
    // The old videos stay visible until the first page has arrived, and are replaced only then.
    // Further pages are appended.
    if (page == 0) array.clear();
    if (list.is_array()) {
        for (auto& video : QV_GKDYVideoModel::modelsFromArray(list)) array.push_back(std::move(video));
    } else if (!list.is_null()) {
        ZPLOG_WARN("short-video grid: the page is no list, nothing added");
    }
    // Uses the field and not the getter, so an answer never builds the grid by itself. The reload
    // must follow the changes to array, which the grid's item count and cells are read from.
    if (collectionView_) collectionView_->reloadData();
    // Counts up after an empty page too; after page 0 the next pull at the bottom asks for page 1.
    ++page;
}

int ZPSmallVideoViewController::pageFailed() {
    // Silent; the pulls can ask again.
    stopLoading();
    return 0;
}

// The common end of an answered, failed or overlong load: frees the pulls and stops both controls,
// whichever was pulled.
void ZPSmallVideoViewController::stopLoading() {
    isLoading = false;
    if (header) header->endRefreshing();
    if (footer) footer->endRefreshing();
}

void ZPSmallVideoViewController::QV_scrollToPageDown() {
    if (isLoading) return;
    QV_getServerData();
}

void ZPSmallVideoViewController::QV_scrollToPageUp() {
    if (isLoading) return;
    // Makes pageCame replace the list instead of adding to it. The type is left alone, so a
    // refresh stays in the chosen category.
    page = 0;
    QV_getServerData();
    std::weak_ptr<ZPSmallVideoViewController> weak =
        std::static_pointer_cast<ZPSmallVideoViewController>(shared_from_this());
    // Ends the spinning after kPullDownStop even if no answer has come by then; if one has,
    // stopping again changes nothing that matters to the list.
    pullDownStop_ = platform::RunLoop::main().postAfter(kPullDownStop, [weak] {
        if (auto grid = weak.lock()) grid->stopLoading();
    });
}

void ZPSmallVideoViewController::updateWithButton(platform::Button& button) {
    // The label exists only once the view has loaded.
    if (qv_titleLabel) qv_titleLabel->setText(button.title());
    type = button.tag();
    // Another category starts from its first page, and its answer then clears the videos of the
    // one before.
    page = 0;
    QV_getServerData();
}

// ---- leaving -------------------------------------------------------------------------------------

void ZPSmallVideoViewController::openVideoAt(int64_t index) {
    // An index outside the list, such as one from a row that is no longer there, opens nothing.
    if (index < 0 || index >= static_cast<int64_t>(array.size())) return;
    auto home = std::make_shared<QV_GKDYHome_QVViewController>();
    // The player screen carries the chosen category's title on; before the view has loaded there
    // is no label, and the default title is used.
    home->qv_titleStr = qv_titleLabel ? qv_titleLabel->text() : localized("ZP_Recommended");
    home->init();
    // Receives the whole loaded list with the tapped position, not just the one video.
    home->showVideos(array, index);
    ZPNavigation::push(home);
}

void ZPSmallVideoViewController::actionQuit() {
    // The status bar is brought back before leaving, and also when there is no navigator to
    // dismiss the screen.
    platform::Application::shared().setStatusBarHidden(false);
    if (auto navigator = ZPNavigation::appNavigator())
        navigator->QV_dismiss_QVViewController(shared_from_this(), true);
}

void ZPSmallVideoViewController::addVideoAction() {
    auto recorder = std::make_shared<QV_ZPRecordVideo_QVVC>();
    recorder->init();
    ZPNavigation::push(recorder);
}

// ---- grid ----------------------------------------------------------------------------------------

int ZPSmallVideoViewController::numberOfItems(platform::CollectionView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::CollectionViewCell> ZPSmallVideoViewController::cellForItem(
    platform::CollectionView& grid, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZPSmallVideoCell>(grid.dequeueReusableCell(kCellIdentifier));
    const auto row = static_cast<size_t>(indexPath.item());
    // A row beyond the list leaves the cell as it was dequeued instead of reading past the end of
    // array.
    if (cell && row < array.size()) cell->setupDataWithModel(array[row]);
    return cell;
}

std::shared_ptr<platform::View> ZPSmallVideoViewController::viewForSupplementaryElement(
    platform::CollectionView&, platform::CollectionElementKind kind, const platform::IndexPath&) {
    // Only the section header is provided; other kinds get no view.
    if (kind != platform::CollectionElementKind::SectionHeader) return nullptr;
    if (!headerView_) headerView_ = std::make_shared<platform::View>(Rect(0, 0, platform::Screen::width(), headerHeight()));
    // Loops over a copy, since removing a subview changes the list being walked. The header and
    // the strip are then used again, so asking repeatedly never stacks up strips.
    for (const auto& old : std::vector<std::shared_ptr<platform::View>>(headerView_->subviews())) old->removeFromSuperview();
    headerView_->addSubview(qv_headView());
    return headerView_;
}

void ZPSmallVideoViewController::didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) {
    openVideoAt(indexPath.item());
}

std::optional<platform::Size> ZPSmallVideoViewController::sizeForItem(platform::CollectionView&,
                                                                     const platform::IndexPath&) {
    // Two cells fit side by side: on a width of 375 each is 185.5, and 371 plus the insets of 1 on
    // each side and the gap of 1 makes 374.
    return platform::Size(platform::Screen::width() * 0.5 - 2, kItemHeight);
}

std::optional<platform::EdgeInsets> ZPSmallVideoViewController::insetForSection(platform::CollectionView&, int) {
    return platform::EdgeInsets{1, 1, 1, 1};
}

std::optional<platform::Size> ZPSmallVideoViewController::referenceSizeForHeader(platform::CollectionView&, int) {
    // Must agree with the height of the strip, which uses the same headerHeight.
    return platform::Size(platform::Screen::width(), headerHeight());
}

void ZPSmallVideoViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    const double barHeight = zpSmallVideoTall() ? 88 : 64;
    double barTop = 0;
    // Hidden only when scrolled past the bar's own height and not moving up. With a bar of 64,
    // going from 100 to 120 hides it, and going back to 119 shows it again; near the top it is
    // always shown.
    if (y > barHeight && y >= qv_lastOffsetY) barTop = -barHeight;
    // Scroll events come in quick succession; comparing with the current place starts a slide only
    // when the target differs.
    if (qv_navigationView && qv_navigationView->frame().y() != barTop) {
        auto bar = qv_navigationView;
        platform::View::animate(kSlideDuration, [bar, barTop] {
            Rect frame = bar->frame();
            frame.origin.y = barTop;
            bar->setFrame(frame);
        });
    }
    qv_lastOffsetY = y;
}

// The strip's buttons start right below the top bar, so these values must match the bar's heights
// in buildTopBar.
double ZPSmallVideoViewController::stripTop() { return zpSmallVideoTall() ? 88 : 64; }

// kHeaderHeight is meant for the bar of 64; the taller bar adds 88 - 64 = 24 points.
double ZPSmallVideoViewController::headerHeight() { return kHeaderHeight + stripTop() - 64; }
