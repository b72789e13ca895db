/*
 * Builds the gift panel and its cells, and serves the grid from qv_giftArray. A page is one
 * section of the grid, so section and row together give a gift's place in the array, both when a
 * cell is filled and when it is tapped. A tap goes through a timed lock to the delegate, while
 * balance changes arrive through an observer and end in setMoney(). initWithGiftData() has to
 * build the panel: setupUI() asks the delegate about recharging and needs a shared owner for
 * shared_from_this().
 */
#include "QV_ChooseGiftView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PageControl.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "UIImageView+ZIDadaCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using platform::AttributedString;
using platform::Color;
using platform::Font;
using platform::Rect;
using platform::Size;

const Color kOrange = Color::rgba(1.0, 0.5, 0.0);
constexpr const char* kCoinImage = "icon_dimen";
constexpr double kCoinSide = 16;
// The coin sits a little below the baseline, centred on the digits.
constexpr double kCoinDrop = -3;
constexpr double kBackdropBlur = 20;
const Color kBackdropTint = Color::blackColor().withAlpha(0.55);

constexpr double kGridInset = 10;
constexpr double kCellSpacing = 10;
constexpr double kCellHeight = 75;
constexpr int kColumnsPerPage = 4;
constexpr double kPictureWidth = 75;
constexpr double kPictureHeight = 42;
constexpr double kNameHeight = 15;
constexpr double kPriceHeight = 18;
constexpr double kPageControlWidth = 100;
constexpr double kPageControlHeight = 20;
constexpr double kRechargeWidth = 100;
constexpr double kRechargeRightInset = 18;

// The text followed by the wallet coin at 16 x 16.
AttributedString withCoin(const std::string& text) {
    auto coin = std::make_shared<platform::TextAttachment>();
    coin->image = QV_SkinManage::imageNamed(kCoinImage);
    coin->bounds = Rect(0, kCoinDrop, kCoinSide, kCoinSide);
    coin->name = kCoinImage;
    AttributedString shown(text);
    shown.append(AttributedString::withAttachment(std::move(coin)));
    return shown;
}

// Whole yuan, a half to the even one as "%.0f" rounds ("12" for 12.50).
std::string wholeNumber(ZPMoneyAmount value) {
    // Works in whole fen, 100 to the yuan, so no floating-point error can tip a half. The sign is
    // set aside, which makes negative amounts round like positive ones.
    const int64_t fen = value.fen();
    const int64_t magnitude = fen < 0 ? -fen : fen;
    int64_t yuan = magnitude / 100;
    const int64_t rest = magnitude % 100;
    // 1250 fen stay at 12 because 12 is even, 1350 go up to 14, and 1251 go up to 13 because the
    // rest is over a half.
    if (rest > 50 || (rest == 50 && yuan % 2 == 1)) ++yuan;
    // An amount that rounds to zero loses its sign: -30 fen give "0", not "-0".
    return (fen < 0 && yuan != 0 ? "-" : "") + std::to_string(yuan);
}

} // namespace

// ---- the gift cell ----------------------------------------------------------------------------

QV_ZPLiveGift_QVCell::QV_ZPLiveGift_QVCell() : platform::CollectionViewCell(kReuseIdentifier) {
    setBackgroundColor(Color::clearColor());
    qv_giftImgView = std::make_shared<platform::ImageView>();
    qv_giftImgView->setContentMode(platform::ImageContentMode::AspectFit);
    contentView()->addSubview(qv_giftImgView);
    // The labels start with empty frames; layoutSubviews() places them once the cell has its size.
    qv_nameLabel = UIFactory::QV_create_QVLabelWithText(Rect(), "");
    qv_nameLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_nameLabel->setTextColor(Color::whiteColor());
    qv_nameLabel->setFont(Font::systemFont(11));
    contentView()->addSubview(qv_nameLabel);
    qv_priceLabel = UIFactory::QV_create_QVLabelWithText(Rect(), "");
    qv_priceLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_priceLabel->setTextColor(Color::whiteColor());
    qv_priceLabel->setFont(Font::systemFont(13));
    contentView()->addSubview(qv_priceLabel);
}

// The picture, name and price rows are stacked without gaps: 42 + 15 + 18 = 75, which is
// kCellHeight. Changing one of these heights means changing the cell height too. The picture keeps
// its fixed width and is centred, so a cell 81.25 wide leaves 3.125 on either side.
void QV_ZPLiveGift_QVCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    qv_giftImgView->setFrame(Rect((w - kPictureWidth) / 2, 0, kPictureWidth, kPictureHeight));
    qv_nameLabel->setFrame(Rect(0, kPictureHeight, w, kNameHeight));
    qv_priceLabel->setFrame(Rect(0, kPictureHeight + kNameHeight, w, kPriceHeight));
}

void QV_ZPLiveGift_QVCell::setGift(const QV_ZPLiveGift_QVObject& gift) {
    // A missing picture address, name or price is passed on as an empty string, so a gift with
    // gaps still replaces everything the cell showed before.
    UIImageView_ZIDadaCache::setImageWithURL(qv_giftImgView, gift.qv_photo.value_or(""));
    qv_nameLabel->setText(gift.qv_name.value_or(""));
    qv_priceLabel->setAttributedText(withCoin(gift.price.value_or("")));
}

void QV_ZPLiveGift_QVCell::prepareForReuse() {
    platform::CollectionViewCell::prepareForReuse();
    // The load is cancelled before the picture is cleared, so that a late result for the previous
    // gift does not land in the reused cell. Clearing matters as well because cellForItem() leaves
    // a cell unfilled when its entry is null.
    UIImageView_ZIDadaCache::cancel(qv_giftImgView);
    qv_giftImgView->setImage(nullptr);
    qv_nameLabel->setText("");
    qv_priceLabel->setText("");
}

// ---- the panel --------------------------------------------------------------------------------

QV_ChooseGiftView::QV_ChooseGiftView(Rect frame) : platform::View(frame) {}

QV_ChooseGiftView::~QV_ChooseGiftView() = default;

std::shared_ptr<QV_ChooseGiftView> QV_ChooseGiftView::initWithGiftData(std::vector<QV_ZPLiveGiftRef> gifts,
                                                                       std::weak_ptr<QV_ChooseGiftViewDelegate> delegate,
                                                                       Rect frame) {
    auto view = std::make_shared<QV_ChooseGiftView>(frame);
    view->qv_giftArray = std::move(gifts);
    // Stored before setupUI(), which looks at the delegate to decide whether the recharge link
    // gets an action.
    view->delegate = std::move(delegate);
    view->isFlag = false;
    view->setupUI();
    // The panel keeps the observer's token, so a strong pointer in the callback could keep the
    // panel alive through its own member.
    std::weak_ptr<QV_ChooseGiftView> weak = view;
    view->moneyObserver_ = platform::observe(zpappshell::kMyMoneyChangedNotification, [weak](const MyMoneyChange& change) {
        if (auto self = weak.lock()) self->setMoney(change.newValue);
    });
    return view;
}

void QV_ChooseGiftView::setupUI() {
    const double w = bounds().width();
    const double h = bounds().height();

    // Added first so that it lies beneath everything else, and closed to touches because it is
    // only a backdrop.
    auto blur = std::make_shared<platform::View>(bounds());
    blur->setBackdropBlur(kBackdropBlur);
    blur->setBackgroundColor(kBackdropTint);
    blur->setUserInteractionEnabled(false);
    addSubview(blur);

    moneyLabel = UIFactory::QV_create_QVLabelWithText(Rect(5, 0, 100, kBarHeight), "");
    moneyLabel->setFont(Font::systemFont(14));
    moneyLabel->setTextColor(kOrange);
    addSubview(moneyLabel);
    // Shows the present balance; the observer set up afterwards only brings later changes.
    setMoney(AppDelegateHooks::shared().myMoney());

    // Stays empty without a delegate that offers recharging, and a delegate assigned later does
    // not change that. The action holds the delegate weakly, so a tap after the delegate is gone
    // does nothing.
    platform::Control::Action recharge;
    if (auto target = delegate.lock(); target && target->hasRechargeButtonAction()) {
        recharge = [weak = delegate](platform::Control&) {
            if (auto d = weak.lock()) d->rechargeButtonAction();
        };
    }
    char title[256];
    // The buffer bounds the title: a longer localized word is cut to 255 bytes, which can also
    // cost the arrows.
    std::snprintf(title, sizeof title, "%s >>", localized("ZPLiveVC_Recharge").c_str());
    rechargeButton = UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectorTarget(
        Rect(w - kRechargeWidth, 0, kRechargeWidth, kBarHeight), std::string(title), Font::systemFont(14), kOrange,
        std::nullopt, std::nullopt, std::move(recharge));
    rechargeButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
    rechargeButton->setTitleEdgeInsets({0, 0, 0, kRechargeRightInset});
    addSubview(rechargeButton);

    platform::CollectionViewFlowLayout layout;
    layout.setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
    layout.setMinimumLineSpacing(kCellSpacing);
    layout.setMinimumInteritemSpacing(kCellSpacing);
    // One bar height is left above for the balance and the recharge link, and one below for the
    // page control. A panel 230 high leaves a grid of 180, which holds two rows: 10 + 75 + 10 + 75
    // + 10.
    giftCollectView = std::make_shared<platform::CollectionView>(Rect(0, kBarHeight, w, h - 2 * kBarHeight), layout);
    giftCollectView->setBackgroundColor(Color::clearColor());
    giftCollectView->setPagingEnabled(true);
    giftCollectView->setAlwaysBounceHorizontal(true);
    giftCollectView->setAlwaysBounceVertical(false);
    giftCollectView->setShowsHorizontalScrollIndicator(false);
    giftCollectView->setShowsVerticalScrollIndicator(false);
    giftCollectView->registerCellClass(QV_ZPLiveGift_QVCell::kReuseIdentifier,
                                       [] { return std::make_shared<QV_ZPLiveGift_QVCell>(); });
    // The grid is held by the panel, so it gets only weak pointers back; strong ones would form a
    // cycle that keeps both alive.
    auto self = std::static_pointer_cast<QV_ChooseGiftView>(shared_from_this());
    giftCollectView->setDataSource(std::weak_ptr<platform::CollectionViewDataSource>(self));
    giftCollectView->setDelegate(std::weak_ptr<platform::CollectionViewDelegate>(self));
    addSubview(giftCollectView);

    const Rect grid = giftCollectView->frame();
    pageControl = std::make_shared<platform::PageControl>();
    // Centred under the grid. With a panel of 375 by 230 it sits at x 137.5, y 205, and its height
    // of 20 fits in the 25 left below.
    pageControl->setFrame(Rect(grid.midX() - kPageControlWidth / 2, grid.maxY(), kPageControlWidth, kPageControlHeight));
    pageControl->setNumberOfPages(pageCount());
    pageControl->setCurrentPage(0);
    addSubview(pageControl);
}

// Needs moneyLabel, so it can only be called once setupUI() has created the label.
void QV_ChooseGiftView::setMoney(ZPMoneyAmount money) { moneyLabel->setAttributedText(withCoin(wholeNumber(money))); }

void QV_ChooseGiftView::setGifts(std::vector<QV_ZPLiveGiftRef> gifts) {
    // Replaced before the reload, because the grid's questions are answered from this array. The
    // checks below cover a panel that was constructed without setupUI().
    qv_giftArray = std::move(gifts);
    if (giftCollectView) giftCollectView->reloadData();
    if (pageControl) {
        pageControl->setNumberOfPages(pageCount());
        pageControl->setCurrentPage(0);
    }
}

int QV_ChooseGiftView::pageCount() const {
    // Rounds up, so a started page counts: 17 gifts give 24 / 8 = 3 pages, 16 give 23 / 8 = 2, and
    // none give 0.
    return static_cast<int>((qv_giftArray.size() + kGiftsPerPage - 1) / kGiftsPerPage);
}

int QV_ChooseGiftView::numberOfSections(platform::CollectionView&) { return pageCount(); }

int QV_ChooseGiftView::numberOfItems(platform::CollectionView&, int section) {
    const auto first = static_cast<size_t>(section) * kGiftsPerPage;
    // With 17 gifts, section 2 starts at 16 and holds 1 item, while section 3 would start at 24
    // and holds none. Without this check the subtraction below would wrap round, as it is
    // unsigned.
    if (section < 0 || first >= qv_giftArray.size()) return 0;
    return static_cast<int>(std::min<size_t>(kGiftsPerPage, qv_giftArray.size() - first));
}

std::shared_ptr<platform::CollectionViewCell> QV_ChooseGiftView::cellForItem(platform::CollectionView& collection,
                                                                              const platform::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<QV_ZPLiveGift_QVCell>(
        collection.dequeueReusableCell(QV_ZPLiveGift_QVCell::kReuseIdentifier));
    // Section 1, row 3 is gift 11. didSelectItem() uses the same sum, and the two must stay alike
    // or a tap would pick another gift than the one shown.
    const auto index = static_cast<size_t>(indexPath.section) * kGiftsPerPage + static_cast<size_t>(indexPath.row);
    if (index < qv_giftArray.size() && qv_giftArray[index]) cell->setGift(*qv_giftArray[index]);
    return cell;
}

double QV_ChooseGiftView::cellWidth() const {
    // Takes off both insets and the three gaps between four columns: a panel 375 wide gives (375 -
    // 20 - 30) / 4 = 81.25.
    return (bounds().width() - 2 * kGridInset - (kColumnsPerPage - 1) * kCellSpacing) / kColumnsPerPage;
}

std::optional<Size> QV_ChooseGiftView::sizeForItem(platform::CollectionView&, const platform::IndexPath&) {
    return Size(cellWidth(), kCellHeight);
}

// A full page is exactly as wide as the grid: 4 columns with their
// spacing and insets. The last page may hold fewer columns; its right inset
// widens it to a full page, so that paging comes to rest on it as on the
// others instead of part-way back on the page before.
std::optional<platform::EdgeInsets> QV_ChooseGiftView::insetForSection(platform::CollectionView& collection,
                                                                       int section) {
    platform::EdgeInsets insets{kGridInset, kGridInset, kGridInset, kGridInset};
    const double gridHeight = giftCollectView ? giftCollectView->bounds().height() : 0;
    // One spacing is added because n rows have only n - 1 gaps: a grid of 180 gives (160 + 10) /
    // 85 = 2 rows. At least 1 is kept, since the next line divides by it.
    const int rows = std::max(1, static_cast<int>((gridHeight - 2 * kGridInset + kCellSpacing) /
                                                  (kCellHeight + kCellSpacing)));
    // Rounds up to whole columns: with 2 rows, 5 gifts take 3 columns and a single gift takes 1.
    const int columns = (numberOfItems(collection, section) + rows - 1) / rows;
    // A single column 81.25 wide lacks three, so the right inset grows by 3 * 91.25 to 283.75, and
    // 10 + 81.25 + 283.75 is the full 375.
    if (columns > 0 && columns < kColumnsPerPage)
        insets.right += (kColumnsPerPage - columns) * (cellWidth() + kCellSpacing);
    return insets;
}

void QV_ChooseGiftView::didSelectItem(platform::CollectionView& collection, const platform::IndexPath& indexPath) {
    // Comes before the lock check, so that a tap that is ignored does not leave its cell selected.
    collection.deselectItem(indexPath);
    if (isFlag) return;
    // Locked before the delegate is called, so a tap that arrives during that call is dropped too.
    // The timer holds the panel weakly and does not prolong its life.
    isFlag = true;
    std::weak_ptr<QV_ChooseGiftView> weak = std::static_pointer_cast<QV_ChooseGiftView>(shared_from_this());
    unlockTimer_ = platform::RunLoop::main().postAfter(kTapLockSeconds, [weak] {
        if (auto self = weak.lock()) self->isFlag = false;
    });
    const auto index = static_cast<size_t>(indexPath.section) * kGiftsPerPage + static_cast<size_t>(indexPath.row);
    if (index >= qv_giftArray.size()) return;
    if (auto target = delegate.lock()) target->QV_ChooseGiftViewDelegateGift(qv_giftArray[index], 1);
}

void QV_ChooseGiftView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    const double w = bounds().width();
    // Keeps the division below from a zero width, as in a panel not yet given a size.
    if (w <= 0) return;
    // The grid is as wide as the panel, so the offset divided by that width is the page: 750 / 375
    // gives page 2, counted from 0. An offset of 700 still counts as page 1.
    pageControl->setCurrentPage(static_cast<int>(std::floor(scrollView.contentOffset().x / w)));
}
