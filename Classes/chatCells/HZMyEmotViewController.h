#pragma once

#include "HZMyEmotSettingCell.h"
#include "HZStickerPackListViewController.h"

// My sticker packs: the packs the user added, 20 a page (the reply's first
// element holds them under "imEmojiStore"), each row with a remove button.
// Removing waits for the server, asks nothing first, and on the
// confirmation reloads page 0 and announces
// zpemoticon::kUpdateMyDownloadEmjioNotification (the emoticon panel and the
// store reload on it).
//
// Create with std::make_shared and push; the first page loads with the view.
class HZMyEmotViewController : public HZStickerPackListViewController, public HZMyEmotSettingCellDelegate {
public:
    static constexpr const char* kTitleKey = "ZPSticker_MineTitle";

    HZMyEmotViewController();
    ~HZMyEmotViewController() override;

    // "user/emojiUserList/page" for the current page.
    void QV_getServerData() override;

    void MyEmotSettingCellDidClickRemoveBtnDataDic(platform::Button& removeBtn, const nlohmann::json& dataDic) override;

    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override {
        return HZMyEmotSettingCell::kRowHeight;
    }

protected:
    const char* titleKey() const override { return kTitleKey; }
    const char* emptyTextKey() const override { return "ZPEmpty_StickerPacks"; }
    const char* emptyHintKey() const override { return "ZPEmpty_StickerPacksHint"; }
};
