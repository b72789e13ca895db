#pragma once

#include "HZAddEmoticonCell.h"
#include "HZStickerPackListViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The sticker store: the server's sticker packs, 20 a page, each row with
// its add button or the mark that the user has it. Adding waits for the
// server: its confirmation reloads page 0 (so the row shows the mark) and
// announces zpemoticon::kUpdateMyDownloadEmjioAddNotification, on which the
// emoticon panel reloads its pack tabs. The settings button in the header
// opens my sticker packs; a pack removed there
// (zpemoticon::kUpdateMyDownloadEmjioNotification) reloads page 0 here too,
// for as long as the store lives.
//
// Create with std::make_shared and push; the first page loads with the view.
class HZAddEmoticonViewController : public HZStickerPackListViewController, public HZAddEmoticonDelegate {
public:
    static constexpr const char* kTitleKey = "ZPSticker_StoreTitle";
    static constexpr const char* kSettingImage = "biaoqing_setting";
    static constexpr double kSettingButtonSide = 42;

    HZAddEmoticonViewController();
    ~HZAddEmoticonViewController() override;

    // The header's settings button.
    std::shared_ptr<platform::Button> settingBtn;

    void viewDidLoad() override;
    // "user/emojiUserStoreList/page" for the current page.
    void QV_getServerData() override;
    // Opens my sticker packs.
    void settingBtnClick();

    void addEmoticonDidClickWithAddBtnAndAleadyBtnDataDic(platform::Button& addBtn, platform::Button& aleadyAddBtn,
                                                          const nlohmann::json& dataDic) override;

    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override {
        return HZAddEmoticonCell::kRowHeight;
    }

protected:
    const char* titleKey() const override { return kTitleKey; }
    const char* emptyTextKey() const override { return "ZPEmpty_StickerStore"; }
};
