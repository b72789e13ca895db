/*
 * Runs the tick-and-delete grid on three lists of JSON records: dataArray is what the grid shows,
 * selDataArray what is ticked, and sending_ what the running delete named. A tap changes only
 * selDataArray; the delete button turns it into an id string and a batch, and the server's
 * confirmation removes that batch from both other lists. Records are matched by their whole value,
 * not by id or position, so equal records share one tick.
 */
#include "HZEmoticonManagerViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "HZEmotManagerCell.h"
#include "HZStickerCells.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Emoticon.h"
#include "ZPEmoticonNotifications.h"

#include <algorithm>

namespace {

// Erases every record equal to the given one, not just the first. The record must not be a
// reference into the same list, since erasing would move or destroy it during the loop.
void hzEmoticonManagerRemove(nlohmann::json& list, const nlohmann::json& record) {
    if (!list.is_array()) return;
    for (auto it = list.begin(); it != list.end();) {
        if (*it == record) it = list.erase(it);
        else ++it;
    }
}

bool hzEmoticonManagerContains(const nlohmann::json& list, const nlohmann::json& record) {
    return list.is_array() && std::find(list.begin(), list.end(), record) != list.end();
}

} // namespace

HZEmoticonManagerViewController::HZEmoticonManagerViewController() : TGBaseViewController(kScreenDefaults) {}
HZEmoticonManagerViewController::~HZEmoticonManagerViewController() = default;

void HZEmoticonManagerViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    updateTitle();

    const platform::Rect bounds = view()->bounds();
    // The button's closure holds the screen weakly: the screen owns the button, so a strong
    // pointer would form a cycle and keep both alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    deleteBtn = UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectorTarget(
        {bounds.width() - kDeleteButtonSide - UIFactory::sharedUIFactory().globelEdgeInset,
         platform::Screen::statusBarHeight() > 20 ? 45.0 : 21.0, kDeleteButtonSide, kDeleteButtonSide},
        localized(kDeleteKey), platform::Font::systemFont(15), ZPHouseStyle::kTitleText,
        std::nullopt, std::nullopt, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<HZEmoticonManagerViewController&>(*self).deleteBtnClick();
        });
    UIControl_QV_Custom::setCustom_acceptEventInterval(*deleteBtn, 1);
    if (qv_tableHeader) qv_tableHeader->addSubview(deleteBtn);

    const double header = qv_heightHeader;
    // Only the four gaps between five columns are taken off: a width of 375 gives (375 - 4) / 5 =
    // 74.2 points an item.
    const double side = std::max(0.0, bounds.width() - (kColumns - 1) * kSpacing) / kColumns;
    // Needs a shared_ptr to own the screen already, otherwise shared_from_this throws.
    auto self = std::static_pointer_cast<HZEmoticonManagerViewController>(shared_from_this());
    collectionView = hzStickerGrid(platform::Rect(0, header, bounds.width(), std::max(0.0, bounds.height() - header)),
                                   side, kSpacing, {}, HZEmotManagerCell::kIdentifier,
                                   [] { return std::make_shared<HZEmotManagerCell>(); }, self);
    view()->addSubview(collectionView);
}

void HZEmoticonManagerViewController::updateTitle() {
    const size_t count = dataArray.is_array() ? dataArray.size() : 0;
    // One is taken off for the manage entry, so 6 records show "(5)". The test for zero keeps an
    // empty list from wrapping the unsigned count.
    setTitle(localized(kTitleKey) + "(" + std::to_string(count > 0 ? count - 1 : 0) + ")");
}

bool HZEmoticonManagerViewController::isTicked(const nlohmann::json& record) const {
    return hzEmoticonManagerContains(selDataArray, record);
}

void HZEmoticonManagerViewController::deleteBtnClick() {
    // Exactly kMaxDelete ticks still go through; one more shows the alert and leaves the ticks
    // alone. Ticked records without an id count towards the limit too.
    if (selDataArray.size() > kMaxDelete) {
        AppDelegateHooks::shared().showAlert(localized(kTooManyKey));
        return;
    }
    std::string ids;
    nlohmann::json batch = nlohmann::json::array();
    // Builds the id text and the batch side by side so that both name the same records: ticks with
    // the ids "7", "" and "12" give "7,12" and a batch of two.
    for (const auto& record : selDataArray) {
        const std::string id = ZPTextOrEmpty(ZPEntry(record, "emojiId"));
        if (id.empty()) continue;
        if (!ids.empty()) ids += ",";
        ids += id;
        batch.push_back(record);
    }
    if (ids.empty()) return;
    // Set before the request goes out, because favouritesDidDelete reads it to learn which records
    // to remove. Ticks made while the server works are not in the batch and so survive the
    // confirmation.
    sending_ = std::move(batch);
    deleteFavoritWithString(ids);
}

void HZEmoticonManagerViewController::deleteFavoritWithString(const std::string& ids) {
    if (ids.empty()) return;
    ZPServer::sharedServer().emoticons().QV_userEmojiDeleteWithId(ids,
                                                      zpreply(weak_from_this()).onOk([this] { favouritesDidDelete(); }));
}

int HZEmoticonManagerViewController::numberOfItems(platform::CollectionView&, int) {
    return dataArray.is_array() ? static_cast<int>(dataArray.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> HZEmoticonManagerViewController::cellForItem(
    platform::CollectionView& view, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<HZEmotManagerCell>(view.dequeueReusableCell(HZEmotManagerCell::kIdentifier));
    if (!cell) return nullptr;
    const auto item = static_cast<size_t>(indexPath.row);
    if (!dataArray.is_array() || indexPath.row < 0 || item >= dataArray.size()) return cell;
    cell->setDataDic(dataArray[item]);
    // Set on each pass, since a reused cell still carries the tick state of the record it showed
    // before.
    cell->choseBtn->setSelected(isTicked(dataArray[item]));
    return cell;
}

void HZEmoticonManagerViewController::didSelectItem(platform::CollectionView& view,
                                                    const platform::IndexPath& indexPath) {
    view.deselectItem(indexPath);
    const auto item = static_cast<size_t>(indexPath.row);
    // Row 0 is the manage entry, so it is turned away together with negative rows; the check comes
    // before the index is used.
    if (indexPath.row <= 0 || !dataArray.is_array() || item >= dataArray.size()) return;
    const nlohmann::json record = dataArray[item];
    const bool ticked = !isTicked(record);
    if (ticked) selDataArray.push_back(record);
    else hzEmoticonManagerRemove(selDataArray, record);
    // Updates just the tapped item if the grid has a cell for it; otherwise cellForItem restores
    // the tick from selDataArray when the item is next built.
    if (auto cell = std::dynamic_pointer_cast<HZEmotManagerCell>(view.cellForItem(indexPath)))
        cell->choseBtn->setSelected(ticked);
}

void HZEmoticonManagerViewController::favouritesDidDelete() {
    AppDelegateHooks::shared().showAlert(localized(kDeletedKey));
    platform::post(zpemoticon::kFavoritesRefreshNotification);
    // The loop walks sending_ while the other two lists shrink, so the record reference stays
    // valid. Trimming selDataArray as well keeps deleted ids out of the next request.
    for (const auto& record : sending_) {
        hzEmoticonManagerRemove(dataArray, record);
        hzEmoticonManagerRemove(selDataArray, record);
    }
    sending_ = nlohmann::json::array();
    // Reloading waits until both lists are trimmed, because cells take their picture from one and
    // their tick from the other; the title then counts what is left.
    if (collectionView) collectionView->reloadData();
    updateTitle();
}
