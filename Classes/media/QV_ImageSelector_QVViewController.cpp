/*
 * Fills a two-column grid with the opener's entries and keeps one position, selectIndex, as the
 * choice. The opener's lists have to be in place before the view loads, since customView loads the
 * grid just once. Cells send touches back through selectors, and the touched view's tag says which
 * entry is meant. The marks on screen follow selectIndex in two ways: cellForItem reads it when a
 * cell is filled, and didSelectView updates cells already showing. Confirming reads the lists, and
 * actionQuit empties them, so closing has to come last.
 */
#include "QV_ImageSelector_QVViewController.h"

#include "Application.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ImageSelector_QVCollectionCell.h"
#include "QV_SkinManage.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "View.h"

QV_ImageSelector_QVViewController::QV_ImageSelector_QVViewController() = default;

QV_ImageSelector_QVViewController::~QV_ImageSelector_QVViewController() = default;

// customView runs last because it sizes the grid from qv_tableBody's bounds, after the header and
// footer heights and the head and foot are set.
void QV_ImageSelector_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    platform::Application::shared().setStatusBarHidden(false);
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = standardFooterHeight();
    qv_isGotoBack = true;
    qv_isFreeOnClose = true;
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(backgroundColor());
    qv_tableBody->setScrollEnabled(true);
    // Overwrites whatever the opener put in selectIndex before the view loaded, so the first entry
    // starts out chosen.
    selectIndex = 0;
    customView();
}

void QV_ImageSelector_QVViewController::customView() {
    const double W = platform::Screen::width(), H = platform::Screen::height();
    // Two squares and three gaps fill the screen's width: at 375 points a side is (375 - 30) / 2 =
    // 172.5, and 10 + 172.5 + 10 + 172.5 + 10 is 375 again. Changing kGap in only one of the two
    // places would break the pair.
    const double side = itemSide(W);
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize({side, side});
    layout.setSectionInset(platform::EdgeInsets{kGap, kGap, 0, kGap});
    layout.setMinimumLineSpacing(kGap);
    layout.setMinimumInteritemSpacing(kGap);
    const platform::Size body = qv_tableBody->bounds().size;
    collectionView = QV_ZPCollectionView::initWithFrameCollectionViewLayout(platform::Rect(0, 0, body.width, body.height),
                                                                            std::move(layout));
    collectionView->setAllowsSelection(true);
    collectionView->setBackgroundColor(backgroundColor());
    collectionView->setContentSize({0, body.height + 10});
    collectionView->registerCellClass(QV_ImageSelector_QVCollectionCell::kReuseIdentifier, [] {
        return std::make_shared<QV_ImageSelector_QVCollectionCell>();
    });
    // shared_from_this needs the screen to be owned by a shared_ptr already, so this method can't
    // be called from the constructor.
    auto self = std::static_pointer_cast<QV_ImageSelector_QVViewController>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
    qv_tableBody->addSubview(collectionView);
    collectionView->reloadData();

    // The rise runs from the screen's foot to the button's top, so the space left below is the
    // rise less the height: 66 - 38 = 28 points with a tall status bar, 49 - 38 = 11 otherwise.
    const double rise = platform::Screen::statusBarHeight() > 20 ? kConfirmRiseTall : kConfirmRise;
    confirmButton = std::make_shared<platform::Button>(
        platform::Rect((W - kConfirmWidth) / 2, H - rise, kConfirmWidth, kConfirmHeight));
    confirmButton->setTitle(localized("ZP_Confirm"), platform::ControlState::Normal);
    confirmButton->setTitle(localized("ZP_Confirm"), platform::ControlState::Highlighted);
    confirmButton->titleLabel()->setFont(platform::Font::systemFont(kConfirmFontSize));
    confirmButton->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    confirmButton->setTitleColor(platform::Color::whiteColor());
    confirmButton->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    confirmButton->setCornerRadius(kConfirmCornerRadius);
    confirmButton->setAccessibilityLabel(kConfirmLabel);
    // The screen owns the button and the button owns this handler; a strong pointer here would be
    // a cycle that keeps the screen alive after closing.
    std::weak_ptr<QV_ImageSelector_QVViewController> weak = self;
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->submitImage();
    });
    // Added to the screen's view and not to the grid, so the button stays in place while the
    // squares scroll.
    view()->addSubview(confirmButton);
}

// ---- the grid

int QV_ImageSelector_QVViewController::numberOfItems(platform::CollectionView&, int) {
    // The section is ignored: the whole list is one section, and changeCellSelected likewise looks
    // in section 0.
    return static_cast<int>(imageFileNameArray.size());
}

// A dequeued cell may still hold another position's data, so the selectors, delegate, index, mark
// and picture are all set again for this row.
std::shared_ptr<platform::CollectionViewCell> QV_ImageSelector_QVViewController::cellForItem(
    platform::CollectionView& grid, const platform::IndexPath& at) {
    auto cell = std::dynamic_pointer_cast<QV_ImageSelector_QVCollectionCell>(
        grid.dequeueReusableCell(QV_ImageSelector_QVCollectionCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ImageSelector_QVCollectionCell>();
    // A row outside the list gets the cell without new contents; this guards the array access
    // below.
    if (at.row < 0 || static_cast<size_t>(at.row) >= imageFileNameArray.size()) return cell;
    cell->didImageView = &QV_ImageSelector_QVViewController::didImageView;
    cell->didSelectView = &QV_ImageSelector_QVViewController::didSelectView;
    cell->setDelegate(std::static_pointer_cast<QV_ImageSelector_QVViewController>(shared_from_this()));
    cell->setIndex(at.row);
    // This restores the yellow border and mark when a chosen square scrolls back into view, as
    // changeCellSelected reaches only cells the grid can hand out.
    cell->setIsSelected(cellIsSelectedIndex(at.row));
    const std::string& entry = imageFileNameArray[static_cast<size_t>(at.row)];
    // Membership goes by the exact string, so the opener must write a path the same way in both
    // lists for it to be read from disk.
    cell->refreshCellWithImagePath(entry, ownFiles.count(entry) > 0);
    return cell;
}

// ---- choosing

void QV_ImageSelector_QVViewController::changeCellSelected(int64_t index, bool selected) {
    // Changes the look of one cell and leaves selectIndex alone. When the grid has no cell for the
    // position nothing happens, and cellForItem sets the right state once the square is shown.
    if (!collectionView) return;
    auto cell = std::dynamic_pointer_cast<QV_ImageSelector_QVCollectionCell>(
        collectionView->cellForItem(platform::IndexPath{0, static_cast<int>(index)}));
    if (cell) cell->setIsSelected(selected);
}

// The old mark is cleared before the new one is set. Touching the mark already chosen, say 2 while
// selectIndex is 2, therefore turns it off and on again and leaves it chosen; in the other order
// it would end up unmarked.
void QV_ImageSelector_QVViewController::didSelectView(QV_ZPImageView& mark) {
    changeCellSelected(selectIndex, false);
    changeCellSelected(mark.tag(), true);
    selectIndex = mark.tag();
}

void QV_ImageSelector_QVViewController::didImageView(QV_ZPImageView& picture) {
    // The frame is taken in the coordinates of the screen's view, where the full screen picture is
    // added, so the picture grows out of its square and later shrinks back to it.
    rememberedFrame_ = picture.convertRectTo(picture.bounds(), view().get());
    showFullScreenViewImage(picture.image());
}

void QV_ImageSelector_QVViewController::showFullScreenViewImage(const platform::ImageRef& image) {
    // A picture still open is dropped without animation, so there is at most one in the member.
    if (fullScreenImageView) fullScreenImageView->removeFromSuperview();
    fullScreenImageView = std::make_shared<platform::ImageView>(rememberedFrame_);
    fullScreenImageView->setBackgroundColor(platform::Color::blackColor());
    fullScreenImageView->setContentMode(platform::ImageContentMode::AspectFit);
    fullScreenImageView->setUserInteractionEnabled(true);
    fullScreenImageView->setImage(image);
    std::weak_ptr<QV_ImageSelector_QVViewController> weak =
        std::static_pointer_cast<QV_ImageSelector_QVViewController>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& r) {
        auto screen = weak.lock();
        if (screen && r.state() == platform::GestureRecognizer::State::Ended) screen->hiddenFullScreenImage();
    });
    fullScreenImageView->addGestureRecognizer(tap);
    view()->addSubview(fullScreenImageView);
    // The animation holds the view itself and not the member, which may be emptied or replaced
    // before the block has run.
    auto shown = fullScreenImageView;
    platform::View::animate(kFullScreenDuration, [shown] { shown->setFrame(platform::Screen::bounds()); });
}

void QV_ImageSelector_QVViewController::hiddenFullScreenImage() {
    // Emptying the member first makes a second tap during the shrinking return at once. The local
    // pointer, captured by both blocks, keeps the view alive until it is removed.
    auto shown = std::move(fullScreenImageView);
    if (!shown) return;
    // Copied, so a touch on another picture in the meantime does not change where this one shrinks
    // to.
    const platform::Rect back = rememberedFrame_;
    platform::View::animate(
        kFullScreenDuration, [shown, back] { shown->setFrame(back); },
        [shown](bool) { shown->removeFromSuperview(); });
}

// ---- confirming

void QV_ImageSelector_QVViewController::submitImage() {
    // The entry is copied out before the steps below. The delegate is told first, then the files
    // that were not chosen are deleted, and actionQuit comes last because it clears the lists
    // deleteOtherImage reads. With an empty list the delegate gets an empty optional.
    std::optional<std::string> chosen;
    if (selectIndex >= 0 && static_cast<size_t>(selectIndex) < imageFileNameArray.size())
        chosen = imageFileNameArray[static_cast<size_t>(selectIndex)];
    if (auto told = imgDelegete.lock()) told->imageSelectorDidiSelectImage(chosen);
    deleteOtherImage();
    actionQuit();
}

void QV_ImageSelector_QVViewController::deleteOtherImage() {
    for (size_t i = 0; i < imageFileNameArray.size(); ++i) {
        // The chosen entry is spared by its position: with three own files and selectIndex 1,
        // positions 0 and 2 go.
        if (static_cast<int64_t>(i) == selectIndex) continue;
        const std::string& entry = imageFileNameArray[i];
        // Only the opener's own files; a page's entries name no file of ours.
        if (!ownFiles.count(entry) || !platform::FileSystem::exists(entry) || platform::FileSystem::isDirectory(entry))
            continue;
        // A failed removal is only logged; the loop goes on and the screen still closes.
        if (!platform::FileSystem::removeItem(entry)) ZPLOG_INFO("image selector: a still could not be deleted");
    }
}

void QV_ImageSelector_QVViewController::actionQuit() {
    // Once the list is empty the grid counts 0 items, and the range check in cellForItem covers a
    // request for an old row.
    imageFileNameArray.clear();
    ownFiles.clear();
    TGBaseViewController::actionQuit();
}
