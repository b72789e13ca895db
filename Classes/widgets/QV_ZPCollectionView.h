#pragma once

#include "CollectionView.h"

#include <cstdint>
#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// The grid of the app's collection screens. It always bounces vertically,
// so that pull gestures work on short or empty grids, and it can cover an
// empty grid with a placeholder: the picture "no_data_for_the_time_being",
// a line saying there is no data ("ZP_NoData") or that the network failed
// ("ZP_NetWorkError"), and a "ZP_LoadAgain" button that asks the delegate
// of that moment (a QV_ZPServerDataLoading) to load again.
//
// Each part of the placeholder is made once, on the first showing after
// it was hidden; a later showing changes only the text. Main thread only.
class QV_ZPCollectionView : public platform::CollectionView {
public:
    // Placeholder kinds.
    static constexpr uint64_t kNoData = 0;
    static constexpr uint64_t kNetworkError = 1;

    static std::shared_ptr<QV_ZPCollectionView> initWithFrame(const platform::Rect& frame);
    static std::shared_ptr<QV_ZPCollectionView> initWithFrameCollectionViewLayout(
        const platform::Rect& frame, platform::CollectionViewFlowLayout layout);

    explicit QV_ZPCollectionView(platform::Rect frame = {}, platform::CollectionViewFlowLayout layout = {});
    ~QV_ZPCollectionView() override;
    std::string className() const override { return "QV_ZPCollectionView"; }

    // Shows the placeholder of that kind; a kind other than the two keeps
    // the text as it was.
    void qv_showEmptyImage(uint64_t kind);
    // Removes the placeholder and forgets its parts; nothing when none is
    // shown.
    void qv_hideEmptyImage();
    // While the placeholder is up it says the grid is empty, and the grid's
    // empty text (CollectionView::setEmptyText) stays hidden.
    bool saysItIsEmpty() override;

    // The placeholder's parts while it is shown, else null.
    const std::shared_ptr<platform::ImageView>& emptyImg() const { return emptyImg_; }
    const std::shared_ptr<platform::Label>& tipLabel() const { return tipLabel_; }
    const std::shared_ptr<platform::Button>& reloadBtn() const { return reloadBtn_; }

private:
    std::shared_ptr<platform::ImageView> emptyImg_;
    std::shared_ptr<platform::Label> tipLabel_;
    std::shared_ptr<platform::Button> reloadBtn_;
};
