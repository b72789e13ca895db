#pragma once

#include "AppDelegateHooks.h"
#include "CollectionView.h"
#include "QV_ZPLiveGift_QVObject.h"
#include "RunLoop.h"
#include "ZPMoneyAmount.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class PageControl;
} // namespace platform

// Told what the gift chooser's user picked.
class QV_ChooseGiftViewDelegate {
public:
    virtual ~QV_ChooseGiftViewDelegate() = default;
    // A gift was tapped; the count is always 1.
    virtual void QV_ChooseGiftViewDelegateGift(const QV_ZPLiveGiftRef& gift, unsigned count) = 0;
    // Whether the delegate has rechargeButtonAction; the chooser asks once,
    // when it is built, and leaves its recharge link inert when not.
    virtual bool hasRechargeButtonAction() const { return false; }
    // The recharge link was tapped.
    virtual void rechargeButtonAction() {}
};

// One gift of the chooser's grid: its picture and, under it, its name and
// its price followed by the wallet coin.
class QV_ZPLiveGift_QVCell : public platform::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPLiveGift_QVCell";

    QV_ZPLiveGift_QVCell();
    std::string className() const override { return "QV_ZPLiveGift_QVCell"; }

    // Loads the gift's picture (no placeholder; a failed load leaves it
    // empty) and shows its name and price.
    void setGift(const QV_ZPLiveGift_QVObject& gift);
    void prepareForReuse() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ImageView> qv_giftImgView;
    std::shared_ptr<platform::Label> qv_nameLabel;
    std::shared_ptr<platform::Label> qv_priceLabel;
};

// The gift chooser: a panel along the bottom of the viewer's screen with
// the wallet balance (observed while the panel lives), a recharge link and
// the catalogue as a horizontally paged grid of 8 gifts a page (4 columns
// of 2, each column filled top to bottom). A tap on a gift hands it to the
// delegate, then further taps are ignored for 2 s. Main thread only.
class QV_ChooseGiftView : public platform::View,
                          public platform::CollectionViewDataSource,
                          public platform::CollectionViewDelegate {
public:
    static constexpr int kGiftsPerPage = 8;
    static constexpr double kTapLockSeconds = 2;
    static constexpr double kBarHeight = 25;

    // The panel over the frame, showing the balance at once; the gifts in
    // the order given.
    static std::shared_ptr<QV_ChooseGiftView> initWithGiftData(std::vector<QV_ZPLiveGiftRef> gifts,
                                                               std::weak_ptr<QV_ChooseGiftViewDelegate> delegate,
                                                               platform::Rect frame);
    ~QV_ChooseGiftView() override;
    std::string className() const override { return "QV_ChooseGiftView"; }

    // Replaces the catalogue shown (the room's arrived after the panel was
    // built): the grid and the page control start again at the first page.
    void setGifts(std::vector<QV_ZPLiveGiftRef> gifts);
    // Shows a balance: the whole number ("%.0f") and the coin.
    void setMoney(ZPMoneyAmount money);

    // ---- the grid's data source and delegate ---------------------------------------------------
    int numberOfSections(platform::CollectionView&) override;
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&,
                                                              const platform::IndexPath& indexPath) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView&, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, int section) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    bool isFlag = false;
    std::vector<QV_ZPLiveGiftRef> qv_giftArray;
    std::weak_ptr<QV_ChooseGiftViewDelegate> delegate;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::CollectionView> giftCollectView;
    std::shared_ptr<platform::PageControl> pageControl;
    std::shared_ptr<platform::Button> rechargeButton;

    // An empty panel, public for make_shared: initWithGiftData() builds it.
    explicit QV_ChooseGiftView(platform::Rect frame);

private:
    void setupUI();
    int pageCount() const;
    double cellWidth() const;

    platform::ObserverToken moneyObserver_;
    platform::TimerToken unlockTimer_;
};
