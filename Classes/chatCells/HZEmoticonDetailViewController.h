#pragma once

#include "CollectionView.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>

// The read-only grid of one sticker pack: four square stickers a row, 15
// points in from the sides and 15 below the header. The opener sets
// dataArray (the pack's "imEmojiStoreListInfo") and the title (its
// "emoPackName") and pushes it. Tapping a sticker does nothing.
class HZEmoticonDetailViewController : public TGBaseViewController,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegate {
public:
    static constexpr double kSideInset = 15;
    static constexpr int kColumns = 4;

    HZEmoticonDetailViewController();
    ~HZEmoticonDetailViewController() override;

    // The sticker items ("fileUrl", ...).
    nlohmann::json dataArray = nlohmann::json::array();
    std::shared_ptr<platform::CollectionView> collectionView;

    void viewDidLoad() override;

    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& view,
                                                              const platform::IndexPath& indexPath) override;
};
