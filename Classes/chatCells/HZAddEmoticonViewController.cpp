/*
 * Runs the sticker store screen: it asks the server for packs page by page, shows each as a store
 * row and adds a pack to the user's own when its button is tapped. The base class keeps the page
 * number, the loading state and the records; this class supplies the request, the cells and the
 * button that opens the user's own packs.
 */
#include "HZAddEmoticonViewController.h"

#include "Button.h"
#include "HZMyEmotViewController.h"
#include "NotificationCenter.h"
#include "QV_ZPConnection.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Emoticon.h"
#include "ZPEmoticonNotifications.h"

HZAddEmoticonViewController::HZAddEmoticonViewController() = default;
HZAddEmoticonViewController::~HZAddEmoticonViewController() = default;

void HZAddEmoticonViewController::viewDidLoad() {
    HZStickerPackListViewController::viewDidLoad();
    // Both the button and the observer hold the screen weakly, so neither keeps it alive nor calls
    // it once it is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    settingBtn = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        kSettingImage, std::nullopt, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<HZAddEmoticonViewController&>(*self).settingBtnClick();
        });
    const double width = view()->bounds().width();
    settingBtn->setFrame({width - kSettingButtonSide - UIFactory::sharedUIFactory().globelEdgeInset,
                          platform::Screen::statusBarHeight() > 20 ? 45.0 : 21.0, kSettingButtonSide,
                          kSettingButtonSide});
    UIControl_QV_Custom::setCustom_acceptEventInterval(*settingBtn, 1);
    if (qv_tableHeader) qv_tableHeader->addSubview(settingBtn);
    qv_addObserver(zpemoticon::kUpdateMyDownloadEmjioNotification, [weak] {
        if (auto self = weak.lock()) static_cast<HZAddEmoticonViewController&>(*self).QV_scrollToPageUp();
    });
}

void HZAddEmoticonViewController::QV_getServerData() {
    _isLoading = true;
    ZPServer::sharedServer().emoticons().getEmjioStoreListWithPageIndex(
        _page, packReply().onOk([this](const ZPReply::Request& request, const nlohmann::json&,
                                       const nlohmann::json& array) {
            // Loading ends before the page is taken in, and the request goes along with the
            // records so that takePage can tell which request they answer.
            endLoading();
            takePage(*request, array);
        }));
}

void HZAddEmoticonViewController::settingBtnClick() {
    ZPNavigation::push(std::make_shared<HZMyEmotViewController>());
}

void HZAddEmoticonViewController::addEmoticonDidClickWithAddBtnAndAleadyBtnDataDic(platform::Button&,
                                                                                   platform::Button&,
                                                                                   const nlohmann::json& dataDic) {
    ZPServer::sharedServer().emoticons().AddEmjioListToMineWithCustomEmoId(
        ZPTextOrEmpty(ZPEntry(dataDic, "emoPackId")), packReply().onOk([this] {
            // The row's buttons are left alone here. The list is loaded again once the server has
            // accepted the pack, and the new record's status then switches the row to its mark.
            beginPullDownRefresh();
            platform::NotificationCenter::defaultCenter().post(zpemoticon::kUpdateMyDownloadEmjioAddNotification);
        }));
}

std::shared_ptr<platform::TableViewCell> HZAddEmoticonViewController::cellForRow(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath) {
    auto cell = HZAddEmoticonCell::cellWithTableView(table, indexPath);
    if (const nlohmann::json* pack = recordAt(indexPath)) cell->setDataDic(*pack);
    // Set for every row, reused ones included. The cell keeps it weakly, so rows do not hold the
    // screen alive.
    cell->delegate = std::dynamic_pointer_cast<HZAddEmoticonDelegate>(shared_from_this());
    return cell;
}
