#pragma once

#include "CollectionView.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class Button;
}

// The manager of the collected stickers: a grid of five a row of the
// panel's collected list (a copy, set by the opener as dataArray; item 0 is
// the panel's manage entry, which cannot be ticked), where the user ticks
// stickers and deletes them with the header's delete button, at most
// kMaxDelete in one "user/emoji/delete". The records leave the grid only
// when the server confirms; then the panel is told to reload its collected
// list (zpemoticon::kFavoritesRefreshNotification).
//
// Nothing is sent while nothing is ticked, and a ticked record without an
// id adds nothing to the joined ids. A failed delete is shown by the API
// client (the server's message; a transport error shows nothing) and
// leaves ticks and grid as they were.
//
// Create with std::make_shared, set dataArray, push.
class HZEmoticonManagerViewController : public TGBaseViewController,
                                        public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegate {
public:
    static constexpr const char* kTitleKey = "ZPSticker_CollectedTitle";
    static constexpr const char* kDeleteKey = "ZPSticker_Delete";
    static constexpr const char* kTooManyKey = "ZPSticker_AtMost100";
    static constexpr const char* kDeletedKey = "ZPAlert_DeleteOK";
    static constexpr std::size_t kMaxDelete = 100;
    static constexpr int kColumns = 5;
    static constexpr double kSpacing = 1;
    static constexpr double kDeleteButtonSide = 42;

    HZEmoticonManagerViewController();
    ~HZEmoticonManagerViewController() override;

    // The collected-sticker records ("url", "emojiId"), the manage entry
    // first.
    nlohmann::json dataArray = nlohmann::json::array();
    // The ticked records in the order they were ticked.
    nlohmann::json selDataArray = nlohmann::json::array();
    std::shared_ptr<platform::CollectionView> collectionView;
    std::shared_ptr<platform::Button> deleteBtn;

    void viewDidLoad() override;

    // "添加的单个表情(n)" with n the stickers in the grid (the manage entry
    // not counted).
    void updateTitle();
    // Whether the record is ticked.
    bool isTicked(const nlohmann::json& record) const;
    // The delete button: refused with a toast above kMaxDelete ticks;
    // otherwise the ticked records' ids, in tick order, joined by ","
    // (nothing is sent when no ticked record has an id).
    void deleteBtnClick();
    // Sends the ids to "user/emoji/delete"; an empty text sends nothing.
    void deleteFavoritWithString(const std::string& ids);

    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& view,
                                                              const platform::IndexPath& indexPath) override;
    // Ticks or unticks the record (not the manage entry).
    void didSelectItem(platform::CollectionView& view, const platform::IndexPath& indexPath) override;

    // The delete's confirmation: a notice, the favourites announced, the
    // deleted records out of the grid and the ticks.
    void favouritesDidDelete();

private:
    // The records whose ids the delete under way names: they leave the
    // grid on its confirmation (a ticked record without an id stays).
    nlohmann::json sending_ = nlohmann::json::array();
};
