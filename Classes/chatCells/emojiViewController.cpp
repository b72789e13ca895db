// The emoticon panel: its pages (emoji keys, collected stickers, pack
// stickers), the bar's tabs and keys, and the two lists it asks the server
// for. The emoji table is read once when the panel is made; everything
// else is built anew whenever a list arrives.

#include "emojiViewController.h"

#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPEmoticonNotifications.h"
#include "ZPReply.h"
#include "ZPServer+Emoticon.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

using json = nlohmann::json;

namespace {

constexpr const char* kEmojiPanelPlaceholder = "message_placeholder";
constexpr const char* kEmojiPanelTabBackground = "biaoqing_btnbg1";
constexpr const char* kEmojiPanelTabSelected = "biaoqing_btnbg_sel";
// The dots are centred here in mainScrollView's coordinates. The emoji grid keeps clear of them by
// ending its last row 40 points above the bottom of the pages.
constexpr double kEmojiPanelDotsY = 156;

// A record's member as text: a string as it stands, a number in decimal,
// anything else (missing, null, a list) empty.
std::string emojiPanelText(const json& record, const char* key) {
    // find() on a JSON value that is not an object would not give a usable member, so the type is
    // tested first. A number such as 42 comes out as "42"; a boolean gives an empty string.
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// The objects of a reply's list; anything else is dropped with a log line.
std::vector<json> emojiPanelRecords(const json& list, const char* what) {
    std::vector<json> out;
    // A value that is not a list gives an empty result without a log line. The kept objects stay
    // in their order but close up over dropped ones, so an index into the result may differ from
    // one into the reply; whoever turns a tag back into a record has to filter the same way.
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        if (item.is_object()) out.push_back(item);
        else ZPLOG_INFO("emoticon panel: a {} entry that is no object dropped", what);
    }
    return out;
}

// Rounds up with integer division. With P stickers to a page, P records give (2P - 1) / P = 1
// page, P + 1 give 2P / P = 2, and no records give (P - 1) / P = 0.
size_t emojiPanelPagesFor(size_t count) {
    return (count + emojiViewController::kStickersPerPage - 1) / emojiViewController::kStickersPerPage;
}

// The frame is set at the origin merely to give the control its size; callers then move it with
// setCenter, which has to come after the size is known.
std::shared_ptr<platform::PageControl> emojiPanelDots(size_t pages) {
    auto dots = std::make_shared<platform::PageControl>();
    dots->setNumberOfPages(static_cast<int>(pages));
    dots->setCurrentPage(0);
    dots->setCurrentPageIndicatorTintColor(platform::Color::fromRgb(0x8C9094));
    dots->setPageIndicatorTintColor(platform::Color::fromRgb(0xCBCBCB));
    const auto size = platform::PageControl::sizeForNumberOfPages(static_cast<int>(pages));
    dots->setFrame(platform::Rect(0, 0, size.width, size.height));
    return dots;
}

// Both looks are stored per control state, so selectTab() has just the selected flag to flip and
// never touches images.
void emojiPanelTabBackgrounds(platform::Button& button) {
    button.setBackgroundImage(QV_SkinManage::imageNamed(kEmojiPanelTabBackground), platform::ControlState::Normal);
    button.setBackgroundImage(QV_SkinManage::imageNamed(kEmojiPanelTabSelected), platform::ControlState::Selected);
}

} // namespace

void HZBiaoQingBottomToolBtn::layoutSubviews() {
    Button::layoutSubviews();
    // Set after the base class has done its own layout, which could otherwise overwrite this
    // frame. The icon then fills the button less kImageInset on each side.
    imageView()->setFrame(bounds().inset(platform::EdgeInsets{kImageInset, kImageInset, kImageInset, kImageInset}));
}

// Making a panel takes two stages because createSubViews() and startObserving() call
// shared_from_this(), which needs a shared_ptr that already owns the object; a constructor cannot
// use it. Make panels through here, or the views, the first request and the observers are missing.
std::shared_ptr<emojiViewController> emojiViewController::initWithFrame(const platform::Rect& frame) {
    auto panel = std::make_shared<emojiViewController>(frame);
    panel->createSubViews();
    panel->requestCollectedList();
    panel->startObserving();
    return panel;
}

emojiViewController::emojiViewController(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::fromRgb(0xEBEBEB));
    readEmojiTable();
}

emojiViewController::~emojiViewController() = default;

// The three arrays grow together, one entry per table row, so an emoji's index is valid in all of
// them. A row lacking a name still adds "[]", which keeps them aligned. The English name smile,
// for instance, is stored as "[smile]".
void emojiViewController::readEmojiTable() {
    for (const auto& row : QV_ZPConstant::sharedConstant().emojiArray()) {
        imageArray.push_back(row.value("filename", ""));
        shortNameArrayE.push_back("[" + row.value("english", "") + "]");
        shortNameArrayC.push_back("[" + row.value("chinese", "") + "]");
    }
}

platform::Rect emojiViewController::standardFrame() {
    // A status bar higher than 20 points selects the taller panel. The top edge is the screen
    // height less the chosen height, so the panel rests on the bottom of the screen in both cases.
    const double h = platform::Screen::statusBarHeight() > 20 ? kTallHeight : kHeight;
    return platform::Rect(0, platform::Screen::height() - h, platform::Screen::width(), h);
}

namespace {
// A function-local static is built on first use, so the source can be set or read during start-up
// without depending on the order in which other globals are initialised.
std::function<std::shared_ptr<emojiViewController>()>& emojiPanelSharedSource() {
    static std::function<std::shared_ptr<emojiViewController>()> source;
    return source;
}
} // namespace

std::shared_ptr<emojiViewController> emojiViewController::sharedPanel() {
    const auto& source = emojiPanelSharedSource();
    // Null until a source has been set, and also whenever the source itself returns null; callers
    // have to test the result.
    return source ? source() : nullptr;
}

void emojiViewController::setSharedPanelSource(std::function<std::shared_ptr<emojiViewController>()> source) {
    emojiPanelSharedSource() = std::move(source);
}

void emojiViewController::startObserving() {
    auto self = std::static_pointer_cast<emojiViewController>(shared_from_this());
    // The callbacks hold the panel weakly, so being registered does not prolong its life; a
    // notification arriving after it is gone does nothing.
    std::weak_ptr<emojiViewController> weak = self;
    // A change of the collected stickers reloads both lists, since handleCollectedList() goes on
    // to request the packs. The pack notifications below ask for the pack list alone.
    platform::observe(self, zpemoticon::kFavoritesRefreshNotification, [weak] {
        if (auto panel = weak.lock()) panel->requestCollectedList();
    });
    for (const auto& name :
         {zpemoticon::kUpdateMyDownloadEmjioNotification, zpemoticon::kUpdateMyDownloadEmjioAddNotification}) {
        platform::observe(self, name, [weak] {
            if (auto panel = weak.lock()) panel->requestPackList();
        });
    }
}

// ---- building ------------------------------------------------------------------

void emojiViewController::placeEmojiGroup() {
    // Puts the emoji page in as tab 0. The filled group and its dots are kept across rebuilds and
    // moved into the new mainScrollView, which spares making a button for each emoji again. A
    // changed width makes the kept key frames wrong, so the group is then built afresh.
    const double w = bounds().width();
    if (emojiGroup_ && emojiDots_ && emojiGroup_->frame().width() == w) {
        emojiGroup_->removeFromSuperview();
        emojiGroup_->setContentOffset(platform::Point{0, 0});
        mainScrollView->addSubview(emojiGroup_);
        // The kept group and dots must take index 0 in their arrays, as a fresh build would,
        // because the other methods use the tab number as index into both.
        ScrollViewArray.push_back(emojiGroup_);
        emojiDots_->removeFromSuperview();
        emojiDots_->setCurrentPage(0);
        mainScrollView->addSubview(emojiDots_);
        pageControlArray.push_back(emojiDots_);
        return;
    }
    emojiGroup_ = makePageGroup(0);
    fillEmojiGroup(*emojiGroup_);
    // fillEmojiGroup() has just appended its dots. They are at the front because the array was
    // still empty: this runs before the dots of other tabs are added, and a rebuild clears the
    // array first.
    emojiDots_ = pageControlArray.empty() ? nullptr : pageControlArray.front();
}

// Appends one horizontally paged group, placed at tab times the panel's width. Call it in tab
// order, since the position in ScrollViewArray must equal the tab number.
std::shared_ptr<platform::ScrollView> emojiViewController::makePageGroup(size_t tab) {
    const double w = bounds().width();
    auto group = std::make_shared<platform::ScrollView>(
        platform::Rect(w * static_cast<double>(tab), 0, w, kPagesHeight));
    group->setTag(static_cast<int>(tab));
    group->setPagingEnabled(true);
    group->setShowsHorizontalScrollIndicator(false);
    group->setShowsVerticalScrollIndicator(false);
    // The groups share their delegate with mainScrollView, so a swipe between stickers and a swipe
    // between tabs both end in scrollViewDidEndDecelerating().
    group->setDelegate(std::static_pointer_cast<emojiViewController>(shared_from_this()));
    mainScrollView->addSubview(group);
    ScrollViewArray.push_back(group);
    return group;
}

// Builds the pages, the bar and the two fixed tabs, leaving the emoji tab selected. It appends to
// the tab, group and dots arrays without clearing them, so a rebuild must empty them first, as
// setMyEmotIconDataArray() does.
void emojiViewController::createSubViews() {
    const double w = bounds().width();
    const double h = bounds().height();
    const double screenWidth = platform::Screen::width();
    auto self = std::static_pointer_cast<emojiViewController>(shared_from_this());
    std::weak_ptr<emojiViewController> weak = self;

    mainScrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, w, kPagesHeight));
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    mainScrollView->setBackgroundColor(platform::Color::fromRgb(0xF4F4F5));
    // Room for the emoji and collected tabs; setZuGifEmotDataArray() widens it once the number of
    // packs is known.
    mainScrollView->setContentSize(platform::Size{w * 2, kPagesHeight});
    mainScrollView->setDelegate(self);
    addSubview(mainScrollView);
    // The emoji group goes in before group 1, so that each group's index in ScrollViewArray is its
    // tab number. Group 1 stays empty here and is filled by setMyEmotIconDataArray().
    placeEmojiGroup();
    makePageGroup(1);

    bottomToolBar = std::make_shared<platform::View>(platform::Rect(0, kPagesHeight, screenWidth, h - kPagesHeight));
    bottomToolBar->setBackgroundColor(platform::Color::whiteColor());
    addSubview(bottomToolBar);

    addButton = std::make_shared<platform::Button>(platform::Rect(0, 0, kTabWidth, kBarHeight));
    addButton->setImage(QV_SkinManage::imageNamed("biaoqing_add"));
    addButton->setBackgroundImage(QV_SkinManage::imageNamed(kEmojiPanelTabBackground));
    // The panel owns this button and the button owns the handler, so capturing the panel strongly
    // would form a cycle that keeps both alive.
    addButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto panel = weak.lock()) panel->actionAdd();
    });
    bottomToolBar->addSubview(addButton);

    biaoqingScrollView =
        std::make_shared<platform::ScrollView>(platform::Rect(kTabWidth, 0, screenWidth - kTabWidth, kBarHeight));
    biaoqingScrollView->setShowsHorizontalScrollIndicator(false);
    biaoqingScrollView->setContentSize(platform::Size{kTabWidth * 3, kBarHeight});
    bottomToolBar->addSubview(biaoqingScrollView);

    for (size_t tab = 0; tab < bottomBarImgArr.size(); ++tab) {
        auto button = std::make_shared<platform::Button>(
            platform::Rect(kTabWidth * static_cast<double>(tab), 0, kTabWidth, kBarHeight));
        emojiPanelTabBackgrounds(*button);
        button->setImage(QV_SkinManage::imageNamed(bottomBarImgArr[tab]));
        // The tag carries the tab number: selectTab() subtracts kTabTag to get selIndex. Pack tabs
        // continue the same numbering from 2.
        button->setTag(kTabTag + static_cast<int>(tab));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto panel = weak.lock()) panel->bottomToolBtnAction(static_cast<platform::Button&>(control));
        });
        biaoqingScrollView->addSubview(button);
        bottomBarToolBtnArray.push_back(button);
    }
    // The new mainScrollView already stands at offset zero, so the state is set directly and no
    // scrolling is needed. It also replaces the pointer to a selected button from before a
    // rebuild.
    bottomBarToolSelBtn = bottomBarToolBtnArray[0];
    bottomBarToolSelBtn->setSelected(true);
    selIndex = 0;

    sendButton = std::make_shared<platform::Button>(platform::Rect(w - kSendWidth, 0, kSendWidth, kBarHeight));
    sendButton->setBackgroundColor(platform::Color::whiteColor());
    sendButton->setBackgroundImage(QV_SkinManage::imageNamed("biaoqing_btnbg2"));
    sendButton->setTitle(localized("ZP_Send"));
    for (auto state : {platform::ControlState::Normal, platform::ControlState::Highlighted})
        sendButton->setTitleColor(platform::Color::fromRgb(0x191919), state);
    sendButton->titleLabel()->setFont(platform::Font::systemFont(15));
    sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto panel = weak.lock()) panel->actionSend();
    });
    // Added after the tab strip, so the send button lies on top of its right end; the strip's
    // content gets extra width for that once packs are loaded.
    bottomToolBar->addSubview(sendButton);
}

// Lays the emoji keys out in pages of columns by rows, with a delete key in the last slot of each
// full page and another right after the last emoji. Slots count keys of both kinds, so a slot
// number runs ahead of the emoji index from the second page on.
void emojiViewController::fillEmojiGroup(platform::ScrollView& group) {
    const double w = group.bounds().width();
    const double side = kEmojiKeySide;
    const int columns = std::max(1, static_cast<int>(std::floor((w - side) / 50)));
    const int rows = static_cast<int>(std::floor((kPagesHeight + 5) / 50));
    // The columns keep 25 points free at both sides: what is left of the width is split over the
    // columns - 1 gaps, so the last key ends at w - 25. A single column has no gap, hence the test
    // against dividing by zero.
    const double gx = columns > 1 ? (w - side * columns - 50) / (columns - 1) : 0;
    // Rows start at 8 and the last one ends at kPagesHeight - 40, leaving the strip below for the
    // dots. The division needs at least two rows, so kPagesHeight must not drop below 95.
    const double gy = (kPagesHeight - 48 - side * rows) / (rows - 1);
    const size_t perPage = static_cast<size_t>(columns * rows);
    auto weak = std::weak_ptr<emojiViewController>(std::static_pointer_cast<emojiViewController>(shared_from_this()));

    auto slotFrame = [&](size_t slot) {
        // With 7 columns and 3 rows, for example, slot 24 is in column 24 % 7 = 3 and overall row
        // 24 / 7 = 3, which is row 0 of page 1.
        const size_t column = slot % columns;
        const size_t overallRow = slot / columns;
        const size_t page = overallRow / rows;
        const size_t row = overallRow % rows;
        return platform::Rect(static_cast<double>(page) * w + 25 + static_cast<double>(column) * (side + gx),
                              8 + static_cast<double>(row) * (side + gy), side, side);
    };
    auto addDeleteKey = [&](size_t slot) {
        auto key = std::make_shared<platform::Button>(slotFrame(slot));
        auto image = QV_SkinManage::imageNamed("icon_emoji_deleteBtn");
        key->setImage(image, platform::ControlState::Normal);
        key->setImage(image, platform::ControlState::Highlighted);
        key->setAccessibilityLabel("icon_emoji_deleteBtn");
        key->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto panel = weak.lock()) panel->actionDelete();
        });
        group.addSubview(key);
    };

    size_t slot = 0;
    size_t lastPage = 0;
    for (size_t i = 0; i < imageArray.size(); ++i) {
        // The page's last slot goes to a delete key and the emoji moves on to the next page. With
        // 21 slots to a page, emoji 20 meets slot 20, the delete key takes it, and the emoji lands
        // in slot 21, the first of page 1.
        if (slot % perPage == perPage - 1) addDeleteKey(slot++);
        auto key = std::make_shared<platform::Button>(slotFrame(slot));
        const auto& image = QV_SkinManage::imageNamed(imageArray[i]);
        key->setBackgroundImage(image, platform::ControlState::Normal);
        key->setBackgroundImage(image, platform::ControlState::Highlighted);
        // The tag holds the emoji's index in the table, not its slot, so actionSelect() can look
        // up the arrays without allowing for delete keys.
        key->setTag(kEmojiKeyTag + static_cast<int>(i));
        key->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto panel = weak.lock()) panel->actionSelect(static_cast<platform::Button&>(control));
        });
        group.addSubview(key);
        lastPage = slot / perPage;
        ++slot;
    }
    // This key stays on the last emoji's page, because the loop never leaves an emoji in a page's
    // final slot. An empty table gets no delete key, though it still counts as one page below.
    if (!imageArray.empty()) addDeleteKey(slot);

    const size_t pages = lastPage + 1;
    group.setContentSize(platform::Size{w * static_cast<double>(pages), kPagesHeight});
    auto dots = emojiPanelDots(pages);
    dots->setCenter(platform::Point{bounds().width() / 2, kEmojiPanelDotsY});
    mainScrollView->addSubview(dots);
    pageControlArray.push_back(dots);
}

// Builds one cell of a sticker page. The index counts through the whole list, not the page: its
// remainder gives the place on the page, while the tag keeps the full index for viewOnTap().
std::shared_ptr<platform::View> emojiViewController::makeStickerItem(const json& record, size_t index, bool isPack) {
    const double w = bounds().width();
    // Four cells of 60 points leave five equal gaps. At a width of 375 the gap is (375 - 240) / 5
    // = 27, so columns start at 27, 114, 201 and 288; cell 5 sits in column 1 of the second row,
    // at 114, 84.
    const double u = (w - 240) / 5;
    const size_t j = index % kStickersPerPage;
    auto item = std::make_shared<platform::View>(platform::Rect(u + static_cast<double>(j % 4) * (60 + u),
                                                                8 + static_cast<double>(j / 4) * 76, 60, 68));
    item->setTag(kStickerTag + static_cast<int>(index));
    auto weak = std::weak_ptr<emojiViewController>(std::static_pointer_cast<emojiViewController>(shared_from_this()));
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::View> weakItem = item;
    // The handler belongs to the item's own recognizer, so the item is held weakly to avoid a
    // cycle. States other than Ended are ignored, so that one tap is reported once.
    tap->addTarget([weak, weakItem](platform::GestureRecognizer& recognizer) {
        if (recognizer.state() != platform::GestureRecognizer::State::Ended) return;
        auto panel = weak.lock();
        auto view = weakItem.lock();
        if (panel && view) panel->viewOnTap(*view);
    });
    item->addGestureRecognizer(tap);

    const auto placeholder = QV_SkinManage::imageNamed(kEmojiPanelPlaceholder);
    auto image = std::make_shared<platform::ImageView>(isPack ? platform::Rect(4, 0, 52, 52)
                                                              : platform::Rect(0, 0, 60, 60));
    image->setContentMode(platform::ImageContentMode::AspectFit);
    item->addSubview(image);
    if (isPack) {
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(image, emojiPanelText(record, "thumbnailUrl"),
                                                                       HBImageLayoutNormal, placeholder);
        auto caption = std::make_shared<platform::Label>(platform::Rect(4, 57, 52, 11));
        caption->setText(emojiPanelText(record, "emoMean"));
        caption->setTextAlignment(platform::TextAlignment::Center);
        caption->setFont(platform::Font::systemFont(11));
        caption->setTextColor(platform::Color::fromRgb(0x6F7378));
        item->addSubview(caption);
    } else if (record.is_object() && record.contains("url") && record["url"].is_string() &&
               record["url"].get<std::string>() == kManageEntryUrl) {
        // The entry handleCollectedList() puts in front is known by its url value, which is a
        // marker and not an image to load, so a bundled icon is shown.
        image->setImage(QV_SkinManage::imageNamed("icon_emot_jian"));
        image->setAccessibilityLabel("icon_emot_jian");
    } else {
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(image, emojiPanelText(record, "url"),
                                                                       HBImageLayoutNormal, placeholder);
    }
    return item;
}

void emojiViewController::fillStickerGroup(platform::ScrollView& group, const std::vector<json>& records,
                                           bool isPack) {
    const double w = bounds().width();
    const double h = bounds().height();
    // No records means no pages and a content width of zero. The index runs on across pages, and
    // the inner loop stops at the end of the list, leaving the last page partly filled.
    const size_t pages = emojiPanelPagesFor(records.size());
    group.setContentSize(platform::Size{w * static_cast<double>(pages), kPagesHeight});
    for (size_t page = 0; page < pages; ++page) {
        auto pageView = std::make_shared<platform::View>(platform::Rect(w * static_cast<double>(page), 0, w, h));
        pageView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        for (size_t j = 0; j < kStickersPerPage; ++j) {
            const size_t index = page * kStickersPerPage + j;
            if (index >= records.size()) break;
            pageView->addSubview(makeStickerItem(records[index], index, isPack));
        }
        group.addSubview(pageView);
    }
}

// Adds the dots of a sticker tab; call it once per tab in tab order, as the array index is the tab
// number. A single page hides the dots but still adds the control, since leaving it out would
// shift the later tabs.
void emojiViewController::dealWithPageControlWithIndexCountPage(size_t index, size_t count, size_t page) {
    const double w = bounds().width();
    const size_t pages = emojiPanelPagesFor(count);
    auto dots = emojiPanelDots(pages);
    dots->setCurrentPage(static_cast<int>(page));
    dots->setHidden(pages <= 1);
    // The dots belong to mainScrollView rather than the tab's group, so they stay put while its
    // stickers are swiped. For tab 1 at a width of 375 the centre is 375 + 187.5 = 562.5.
    dots->setCenter(platform::Point{w * static_cast<double>(index) + w / 2, kEmojiPanelDotsY});
    mainScrollView->addSubview(dots);
    pageControlArray.push_back(dots);
}

// Rebuilds the whole panel around the new collected list. This also drops the pack tabs and
// returns to the emoji tab, so callers that want packs shown must follow it with
// setZuGifEmotDataArray() or a pack request.
void emojiViewController::setMyEmotIconDataArray(std::vector<json> list) {
    MyEmotIconDataArray = std::move(list);
    // The arrays are emptied before createSubViews() appends again from tab 0. Removing the two
    // root views takes the old tabs and pages off screen with them; the emoji group survives
    // through emojiGroup_.
    bottomBarToolBtnArray.clear();
    ScrollViewArray.clear();
    pageControlArray.clear();
    if (mainScrollView) mainScrollView->removeFromSuperview();
    if (bottomToolBar) bottomToolBar->removeFromSuperview();
    createSubViews();
    fillStickerGroup(*ScrollViewArray[1], MyEmotIconDataArray, false);
    dealWithPageControlWithIndexCountPage(1, MyEmotIconDataArray.size(), 0);
}

// Replaces the pack tabs alone. The first two entries of each array are the emoji and collected
// tabs, so createSubViews() and the collected tab's dots must already be in place; pack k becomes
// tab k + 2 in all three arrays.
void emojiViewController::setZuGifEmotDataArray(std::vector<json> list) {
    ZuGifEmotDataArray = std::move(list);
    const double w = bounds().width();
    auto weak = std::weak_ptr<emojiViewController>(std::static_pointer_cast<emojiViewController>(shared_from_this()));
    while (bottomBarToolBtnArray.size() > 2) {
        bottomBarToolBtnArray.back()->removeFromSuperview();
        bottomBarToolBtnArray.pop_back();
    }
    while (ScrollViewArray.size() > 2) {
        ScrollViewArray.back()->removeFromSuperview();
        ScrollViewArray.pop_back();
    }
    while (pageControlArray.size() > 2) {
        pageControlArray.back()->removeFromSuperview();
        pageControlArray.pop_back();
    }
    const double packs = static_cast<double>(ZuGifEmotDataArray.size());
    // The tabs take packs + 2 widths; the additional tab width and kSendWidth let the last one be
    // scrolled out from under the send button.
    biaoqingScrollView->setContentSize(platform::Size{kTabWidth * packs + kTabWidth * 3 + kSendWidth, kBarHeight});
    const auto placeholder = QV_SkinManage::imageNamed(kEmojiPanelPlaceholder);
    for (size_t k = 0; k < ZuGifEmotDataArray.size(); ++k) {
        const auto& pack = ZuGifEmotDataArray[k];
        auto button = std::make_shared<HZBiaoQingBottomToolBtn>(
            platform::Rect(kTabWidth * static_cast<double>(k + 2), 0, kTabWidth, kBarHeight));
        emojiPanelTabBackgrounds(*button);
        button->setTag(kTabTag + static_cast<int>(k + 2));
        button->setImage(placeholder);
        // The icon becomes the button's own image, so that a change of
        // state keeps it.
        std::weak_ptr<platform::Button> weakButton = button;
        // The download may finish after a rebuild has discarded the button, hence the weak
        // pointer. Without an image the placeholder stays.
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
            button->imageView(), emojiPanelText(pack, "emoPackThumbnailUrl"), HBImageLayoutNormal, placeholder,
            nullptr, [weakButton](const platform::ImageRef& image, const std::string&, const auto&, bool) {
                if (auto b = weakButton.lock(); b && image) b->setImage(image);
            });
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto panel = weak.lock()) panel->bottomToolBtnAction(static_cast<platform::Button&>(control));
        });
        biaoqingScrollView->addSubview(button);
        bottomBarToolBtnArray.push_back(button);

        auto group = makePageGroup(k + 2);
        // The member is tested before it is read, because the const operator[] of nlohmann::json
        // has no defined result for a missing key. A pack without the list gets an empty page and
        // hidden dots.
        const auto items = emojiPanelRecords(pack.contains("imEmojiStoreListInfo") ? pack["imEmojiStoreListInfo"]
                                                                                   : json(),
                                             "sticker");
        fillStickerGroup(*group, items, true);
        dealWithPageControlWithIndexCountPage(k + 2, items.size(), 0);
    }
    mainScrollView->setContentSize(platform::Size{w * (packs + 2), kPagesHeight});
    // A tab that went away leaves the panel on the emoji tab.
    if (selIndex >= static_cast<int64_t>(bottomBarToolBtnArray.size())) selectTab(bottomBarToolBtnArray[0]);
}

// ---- taps and swipes ----------------------------------------------------------

void emojiViewController::selectTab(const std::shared_ptr<platform::Button>& button) {
    // The old button is cleared before the new one is set, so choosing the tab that is already
    // selected leaves it selected.
    if (bottomBarToolSelBtn) bottomBarToolSelBtn->setSelected(false);
    button->setSelected(true);
    bottomBarToolSelBtn = button;
    selIndex = button->tag() - kTabTag;
    mainScrollView->setContentOffset(platform::Point{bounds().width() * static_cast<double>(selIndex), 0}, false);
}

void emojiViewController::bottomToolBtnAction(platform::Button& button) {
    // The control arrives as a plain reference, while selectTab() keeps a shared pointer, so the
    // owning pointer is looked up by address. A button that is no longer among the tabs is
    // ignored.
    for (const auto& candidate : bottomBarToolBtnArray)
        if (candidate.get() == &button) return selectTab(candidate);
}

void emojiViewController::selectType(int64_t index) {
    // The negative test comes first: cast to size_t, -1 would turn into a huge number. Indexes
    // past the last tab are ignored too, such as a pack tab whose list has not arrived yet.
    if (index < 0 || static_cast<size_t>(index) >= bottomBarToolBtnArray.size()) return;
    selectTab(bottomBarToolBtnArray[static_cast<size_t>(index)]);
}

void emojiViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    const double w = bounds().width();
    if (w <= 0 || !mainScrollView) return;
    // The tab comes from mainScrollView's offset whichever view was swiped: 750 at a width of 375
    // gives tab 2. A pull past the left edge makes the offset negative, which is held at 0 before
    // the cast to an unsigned type.
    const auto d = static_cast<size_t>(std::max(0.0, std::floor(mainScrollView->contentOffset().x / w)));
    // The tab's own group gives the sticker page, so an offset of 375 in a group 375 wide marks
    // dot 1. The width is tested because it is the divisor.
    if (d < pageControlArray.size() && d < ScrollViewArray.size() && scrollView.bounds().width() > 0)
        pageControlArray[d]->setCurrentPage(
            static_cast<int>(ScrollViewArray[d]->contentOffset().x / scrollView.bounds().width()));
    // Selecting the tab brings the bar's highlight and selIndex in line with the swipe, and sets
    // the offset to the exact start of the tab.
    if (d < bottomBarToolBtnArray.size()) selectTab(bottomBarToolBtnArray[d]);
}

void emojiViewController::viewOnTap(const platform::View& view) {
    // Turns the tag back into a list index. Tags repeat from tab to tab, so selIndex decides which
    // list is meant: below 2 the collected list, otherwise pack selIndex - 2.
    const int64_t index = view.tag() - kStickerTag;
    json records;
    if (selIndex < 2) {
        records = json(MyEmotIconDataArray);
    } else if (static_cast<size_t>(selIndex - 2) < ZuGifEmotDataArray.size()) {
        const auto& pack = ZuGifEmotDataArray[static_cast<size_t>(selIndex - 2)];
        // The same filter as in setZuGifEmotDataArray() is needed here, since the tags number the
        // records left after it; reading the raw list would be off by one after each dropped
        // entry.
        records = json(emojiPanelRecords(pack.contains("imEmojiStoreListInfo") ? pack["imEmojiStoreListInfo"] : json(),
                                         "sticker"));
    }
    if (index < 0 || !records.is_array() || static_cast<size_t>(index) >= records.size()) return;
    // In the collected tab index 0 is the manage entry, so the host receives that record as well
    // and the stickers themselves start at 1.
    if (auto host = delegate.lock())
        host->emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(*this, selIndex, index,
                                                                    records[static_cast<size_t>(index)]);
}

void emojiViewController::actionSelect(const platform::Button& button) {
    const int64_t index = button.tag() - kEmojiKeyTag;
    if (index < 0 || static_cast<size_t>(index) >= imageArray.size()) return;
    // The host gets the image name and the bracketed English name of the same emoji. The delegate
    // is held weakly, so a tap after the host is gone has no effect.
    if (auto host = delegate.lock())
        host->selectImageNameString(imageArray[static_cast<size_t>(index)],
                                    shortNameArrayE[static_cast<size_t>(index)], true);
}

void emojiViewController::actionDelete() {
    if (auto host = delegate.lock()) host->faceViewDeleteAction();
}

void emojiViewController::actionAdd() {
    if (auto host = delegate.lock()) host->emojiFaceViewDidClickAddEmoticonButton(*this, addButton);
}

void emojiViewController::actionSend() {
    // Unlike the other keys this one goes out as a notification and not through the delegate, so
    // it works without a delegate set.
    platform::post(zpemoticon::kSendInputNotification);
}

// ---- the server's lists -------------------------------------------------------

void emojiViewController::requestCollectedList() {
    ZPServer::sharedServer().emoticons().QV_userEmojiListWithPageIndex(
        0, zpreply(weak_from_this()).onOk([this](const json&, const json& array) { handleCollectedList(array); }));
}

void emojiViewController::requestPackList() {
    ZPServer::sharedServer().emoticons().getMyEmjioListWithPageIndex(
        0, zpreply(weak_from_this()).onOk([this](const json&, const json& array) { handlePackList(array); }));
}

void emojiViewController::handleCollectedList(const json& array) {
    auto favourites = emojiPanelRecords(array, "collected sticker");
    // The profile receives the stickers before the manage entry is put in front, so that entry
    // exists in the panel's list alone. A reply that is no list stores an empty one.
    if (auto me = ZPServer::sharedServer().myself) me->profile().favorites = json(favourites);
    std::vector<json> list;
    list.push_back(json{{"url", kManageEntryUrl}});
    list.insert(list.end(), favourites.begin(), favourites.end());
    setMyEmotIconDataArray(std::move(list));
    // Asked for after the rebuild, which has just removed the pack tabs; the reply brings them
    // back.
    requestPackList();
}

void emojiViewController::handlePackList(const json& array) {
    // An empty reply means there are no packs: their tabs are removed, while the collected tab
    // stays as it is.
    if (!array.is_array() || array.empty()) {
        setZuGifEmotDataArray({});
        return;
    }
    const json& first = array.front();
    if (!first.is_object() || !first.contains("imEmojiStore") || !first["imEmojiStore"].is_array()) {
        ZPLOG_INFO("emoticon panel: a pack list without \"imEmojiStore\" left alone");
        return;
    }
    // The list is passed as a copy, so the setter can move it into the member it came from. The
    // rebuild has to come first, because it clears the pack tabs that the next call adds; it also
    // puts the panel back on the emoji tab.
    setMyEmotIconDataArray(MyEmotIconDataArray);
    setZuGifEmotDataArray(emojiPanelRecords(first["imEmojiStore"], "sticker pack"));
}
