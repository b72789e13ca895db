/*
 * Loads the user's packs page by page and deletes one when its row's remove button is tapped.
 * Replies go through packReply to the list code of the base class, which supplies the records for
 * the rows; a confirmed delete starts a refresh instead of editing the list in place.
 */
#include "HZMyEmotViewController.h"

#include "NotificationCenter.h"
#include "QV_ZPConnection.h"
#include "ZPJsonRead.h"
#include "ZPServer+Emoticon.h"
#include "ZPEmoticonNotifications.h"

HZMyEmotViewController::HZMyEmotViewController() = default;
HZMyEmotViewController::~HZMyEmotViewController() = default;

void HZMyEmotViewController::QV_getServerData() {
    _isLoading = true;
    ZPServer::sharedServer().emoticons().getMyEmjioListWithPageIndex(
        _page, packReply().onOk([this](const ZPReply::Request& request, const nlohmann::json&,
                                       const nlohmann::json& array) {
            endLoading();
            // An empty or non-array reply leaves this null, and takePage is still called for the
            // request.
            const nlohmann::json first = array.is_array() && !array.empty() ? array.front() : nlohmann::json();
            takePage(*request, ZPValueIn(first, "imEmojiStore"));
        }));
}

void HZMyEmotViewController::MyEmotSettingCellDidClickRemoveBtnDataDic(platform::Button&,
                                                                       const nlohmann::json& dataDic) {
    ZPServer::sharedServer().emoticons().deleteMyEmjioListWithCustomEmoId(
        ZPTextOrEmpty(ZPEntry(dataDic, "emoPackId")), packReply().onOk([this] {
            beginPullDownRefresh();
            platform::NotificationCenter::defaultCenter().post(zpemoticon::kUpdateMyDownloadEmjioNotification);
        }));
}

std::shared_ptr<platform::TableViewCell> HZMyEmotViewController::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = HZMyEmotSettingCell::cellWithTableView(table, indexPath);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // Without a record for the row, the cell keeps whatever it last showed.
    if (const nlohmann::json* pack = recordAt(indexPath)) cell->setDataDic(*pack);
    // Set for reused cells too. The cast is dynamic because the delegate interface is not a base
    // of the type shared_from_this returns.
    cell->delegate = std::dynamic_pointer_cast<HZMyEmotSettingCellDelegate>(shared_from_this());
    return cell;
}
