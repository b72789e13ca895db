#pragma once

#include "Button.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "View.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class emojiViewController;

// What the emoticon panel reports to its host (the chat screen that shows
// it). Every operation is the host's to implement.
class emojiViewControllerDelegate {
public:
    virtual ~emojiViewControllerDelegate() = default;
    // An emoji key: its picture's name, its code as the English list has it
    // ("[smile]", whatever the device language) and yes.
    virtual void selectImageNameString(const std::string& imageName, const std::string& shortName,
                                       bool isSelectImage) = 0;
    // A delete key: one character or emoji backwards.
    virtual void faceViewDeleteAction() = 0;
    // The store button at the bar's left end.
    virtual void emojiFaceViewDidClickAddEmoticonButton(emojiViewController& panel,
                                                        const std::shared_ptr<platform::Button>& button) = 0;
    // Sending a sticker by its address; the panel never calls it.
    virtual void selectFavoritWithString(const std::string& url) = 0;
    // Deleting a collected sticker by its address; the panel never calls it.
    virtual void deleteFavoritWithString(const std::string& url) = 0;
    // A sticker view: the selected tab (0 emoji, 1 collected, 2 + k the k-th
    // pack), the sticker's index in that tab's list and its record. Index 0
    // of tab 1 is the manage entry ({"url": "first_jian"}).
    virtual void emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(emojiViewController& panel, int64_t zuIndex,
                                                                       int64_t index, const nlohmann::json& dataDic) = 0;
};

// The pack tab button of the panel's bar: its image sits 10 points inside
// every edge (a 44-point tab shows a 24-point icon).
class HZBiaoQingBottomToolBtn : public platform::Button {
public:
    static constexpr double kImageInset = 10;
    using Button::Button;
    std::string className() const override { return "HZBiaoQingBottomToolBtn"; }
    void layoutSubviews() override;
};

// The emoticon panel the chat screens show in place of the keyboard (the
// app delegate keeps one per login as `faceView`; the chat screen on show
// becomes its delegate). A paged area of one page group per tab (the emoji
// of the constants database, the collected stickers, one per sticker pack
// of the user) over a bar with the store button, the tab strip and the
// send key. It sends nothing itself: taps go to the delegate, the send key
// posts zpemoticon::kSendInputNotification. Main thread.
class emojiViewController : public platform::View, public platform::ScrollViewDelegate {
public:
    // The panel's height when the status bar is taller than 20 points, and
    // otherwise.
    static constexpr double kTallHeight = 253;
    static constexpr double kHeight = 218;
    // The paged area's height; the bar takes the rest.
    static constexpr double kPagesHeight = 174;
    static constexpr double kBarHeight = 44;
    static constexpr double kTabWidth = 44;
    static constexpr double kSendWidth = 55;
    // Emoji keys, and the tags of emoji keys (plus the emoji's index), tab
    // buttons (plus the tab) and sticker views (plus the record's index).
    static constexpr double kEmojiKeySide = 32;
    static constexpr int kEmojiKeyTag = 1234;
    static constexpr int kTabTag = 100;
    static constexpr int kStickerTag = 200;
    static constexpr int kStickersPerPage = 8;
    // The collected tab's first entry, which opens the manager.
    static constexpr const char* kManageEntryUrl = "first_jian";

    // Makes the panel: reads the emoji table, builds the pages, asks the
    // server for the collected stickers and starts observing.
    static std::shared_ptr<emojiViewController> initWithFrame(const platform::Rect& frame);
    explicit emojiViewController(const platform::Rect& frame);
    ~emojiViewController() override;
    std::string className() const override { return "emojiViewController"; }
    // The frame it takes on the current screen: the whole width along the
    // bottom edge.
    static platform::Rect standardFrame();
    // The app's shared panel (the app delegate's `faceView`), as the app
    // delegate names it when it is made; null before, or while it has none.
    static std::shared_ptr<emojiViewController> sharedPanel();
    static void setSharedPanelSource(std::function<std::shared_ptr<emojiViewController>()> source);

    // The emoji table of the constants database, read once when the panel
    // is made, index-aligned and in the table's order: the picture names
    // ("filename"), and the codes "[english]" and "[chinese]". The emoji
    // label and the chat's input read the codes from the app's panel.
    std::vector<std::string> imageArray;
    std::vector<std::string> shortNameArrayE;
    std::vector<std::string> shortNameArrayC;

    std::weak_ptr<emojiViewControllerDelegate> delegate;

    // The collected tab's records (the manage entry first, then the user's
    // stickers: "url", "emojiId") and the user's packs ("emoPackThumbnailUrl",
    // "imEmojiStoreListInfo" of items "thumbnailUrl", "emoMean", "fileUrl").
    std::vector<nlohmann::json> MyEmotIconDataArray;
    std::vector<nlohmann::json> ZuGifEmotDataArray;
    // The selected tab: 0 emoji, 1 collected, 2 + k the k-th pack.
    int64_t selIndex = 0;

    std::shared_ptr<platform::ScrollView> mainScrollView;
    std::vector<std::shared_ptr<platform::ScrollView>> ScrollViewArray;
    std::vector<std::shared_ptr<platform::PageControl>> pageControlArray;
    std::shared_ptr<platform::View> bottomToolBar;
    std::shared_ptr<platform::ScrollView> biaoqingScrollView;
    std::vector<std::string> bottomBarImgArr{"biaoqing_emjio", "biaoqing_shoucang"};
    std::vector<std::shared_ptr<platform::Button>> bottomBarToolBtnArray;
    std::shared_ptr<platform::Button> bottomBarToolSelBtn;
    std::shared_ptr<platform::Button> sendButton;
    std::shared_ptr<platform::Button> addButton;

    // Builds the paged area and the bar anew with the emoji tab filled, the
    // emoji tab selected at its first page.
    void createSubViews();
    // Shows the collected list: a whole rebuild with the collected tab
    // filled.
    void setMyEmotIconDataArray(std::vector<nlohmann::json> list);
    // Shows the packs: one tab and page group each after the two fixed tabs.
    void setZuGifEmotDataArray(std::vector<nlohmann::json> list);
    // Page dots of group `index` for `count` stickers.
    void dealWithPageControlWithIndexCountPage(size_t index, size_t count, size_t pages);

    void bottomToolBtnAction(platform::Button& button);
    // Switches to tab `index` (0 emoji, 1 collected, 2 + k the k-th pack);
    // an index without a tab changes nothing.
    void selectType(int64_t index);
    void viewOnTap(const platform::View& view);
    void actionSelect(const platform::Button& button);
    void actionDelete();
    void actionAdd();
    void actionSend();

    // Ask the server again: the collected list (the packs follow), or the
    // packs alone.
    void requestCollectedList();
    void requestPackList();

    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

private:
    void readEmojiTable();
    void startObserving();
    std::shared_ptr<platform::ScrollView> makePageGroup(size_t tab);
    void fillEmojiGroup(platform::ScrollView& group);
    void fillStickerGroup(platform::ScrollView& group, const std::vector<nlohmann::json>& records, bool isPack);
    std::shared_ptr<platform::View> makeStickerItem(const nlohmann::json& record, size_t index, bool isPack);
    void selectTab(const std::shared_ptr<platform::Button>& button);
    void handleCollectedList(const nlohmann::json& array);
    void handlePackList(const nlohmann::json& array);
    // The emoji tab's pages and dots, made once per panel and width: a
    // rebuild (at sign-in, and each time a chat screen asks for the
    // stickers again) puts them back at their first page instead of
    // making the 1,849 keys again.
    void placeEmojiGroup();
    std::shared_ptr<platform::ScrollView> emojiGroup_;
    std::shared_ptr<platform::PageControl> emojiDots_;
};
