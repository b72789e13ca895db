#include "HZMyEmotViewController.h"

#include "NotificationCenter.h"
#include "QV_ZPConnection.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPServer+Emoticon.h"
#include "ZPEmoticonNotifications.h"

HZMyEmotViewController::HZMyEmotViewController() = default;
HZMyEmotViewController::~HZMyEmotViewController() = default;

void HZMyEmotViewController::QV_getServerData() {
    _isLoading = true;
    ZPServer::sharedServer().emoticons().getMyEmjioListWithPageIndex(_page, asResult());
}

void HZMyEmotViewController::MyEmotSettingCellDidClickRemoveBtnDataDic(platform::Button&,
                                                                       const nlohmann::json& dataDic) {
    ZPServer::sharedServer().emoticons().deleteMyEmjioListWithCustomEmoId(
        ZPTextOrEmpty(ZPEntry(dataDic, "emoPackId")), asResult());
}

std::shared_ptr<platform::TableViewCell> HZMyEmotViewController::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = HZMyEmotSettingCell::cellWithTableView(table, indexPath);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    if (const nlohmann::json* pack = recordAt(indexPath)) cell->setDataDic(*pack);
    cell->delegate = std::dynamic_pointer_cast<HZMyEmotSettingCellDelegate>(shared_from_this());
    return cell;
}

void HZMyEmotViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                         const nlohmann::json&, const nlohmann::json& array) {
    if (!aDownload) return;
    if (aDownload->action == zpendpoints::kUserEmojiUserListPage) {
        endLoading();
        const nlohmann::json first = array.is_array() && !array.empty() ? array.front() : nlohmann::json();
        takePage(*aDownload, ZPValueIn(first, "imEmojiStore"));
    } else if (aDownload->action == zpendpoints::kUserEmojiUserListDelete) {
        beginPullDownRefresh();
        platform::NotificationCenter::defaultCenter().post(zpemoticon::kUpdateMyDownloadEmjioNotification);
    }
}
