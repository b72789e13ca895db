/*
 * Builds a paged grid of action buttons from a fixed table, filtered by the chat flags and the
 * server's settings. Entries that pass take consecutive slots, so a hidden one leaves no hole and
 * the later ones move up. A ninth entry brings the second page, the paging and the page control,
 * whose dot follows the scroll view when it comes to rest. Flags and actions are read while the
 * layout is built, so changing them afterwards has no effect on the buttons.
 */
#include "QV_ZPSelectImageView.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <cmath>

QV_ZPSelectImageView::QV_ZPSelectImageView() = default;

// Call it once, on a view already owned by a shared_ptr: with two pages it calls
// shared_from_this(), which rules out calling it from the constructor. A second call would add
// another scroll view over the first.
void QV_ZPSelectImageView::initWithFrame(platform::Rect frame) {
    setFrame(frame);
    setBackgroundColor(platform::Color::whiteColor());
    const double width = platform::Screen::width();
    const bool tall = platform::Screen::statusBarHeight() > 20;

    qv_scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, frame.width(), frame.height()));
    qv_scrollView->setShowsHorizontalScrollIndicator(false);
    qv_scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(qv_scrollView);
    // Two screens wide because it scrolls with the content and has to run along the top of both
    // pages.
    auto line = std::make_shared<platform::View>(platform::Rect(0, 0, width * 2, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    qv_scrollView->addSubview(line);

    const auto& config = ZPServer::sharedServer().config;
    // Without a server config calls stay hidden, while location below stays shown. The two
    // settings also run opposite ways: 1 turns calls on, 0 turns location on.
    const bool callsOn = config && QV_VersionManageTool::intValueOf(config->isAudioStatus) == 1;
    const bool locationOn = !config || QV_VersionManageTool::intValueOf(config->isOpenPositionService) == 0;
    const bool redPacketsOn = ZPInteger(AppDelegateHooks::shared().isShowRedPacket) == 1;
    const bool personal = !qv_isGroupMessages && !qv_isDevice;

    struct Entry {
        const char* title;
        const char* image;
        const char* highlight;
        Action* action;
        bool shown;
    };
    // The order here is the order on screen. Seven entries are unconditional and exactly one of
    // shake and two-way recall joins them, so there are at least 8; the other four bring it to 12
    // at most, within the 16 slots of two pages. Count again before adding entries.
    const Entry entries[] = {
        {"ZP_Photo", "QV_photo_button_normal", "QV_photo_button_normal", &qv_onImage, true},
        {"ZP_Video", "im_video_button_normal", "im_video_button_press", &qv_onVideo, true},
        {"ZP_PhotoAndVideo", "QV_pickup_button_normal", "QV_pickup_button_normal", &onCamera, true},
        {qv_isGroup ? "Quvo_ZPSetting_QuvoVC_VideoMeeting" : "ZP_VideoChat", "QV_audio_button_normal",
         "QV_audio_button_normal", &qv_onAudioChat, callsOn && personal},
        {"ZP_Location", "QV_map_button_normal", "QV_map_button_normal", &onLocation, locationOn},
        {"ZP_SendGift", "QV_awarda_a_bonus_normal", "QV_awarda_a_bonus_normal", &qv_onGift, redPacketsOn && personal},
        {"ZP_Transfer", "QV_tool_transfer_button_bg", "QV_tool_transfer_button_bg", &qv_onTransfer,
         redPacketsOn && personal && !qv_isGroup},
        {"ZP_Shake", "QV_tool_shake", "QV_tool_shake", &onShake, !qv_isGroup},
        {"ZP_Card", "QV_card_button_normal", "QV_card_button_normal", &onCard, true},
        {"ZP_Collection", "QV_collection_button_normal", "QV_collection_button_normal", &onCollection, true},
        {"ZPChatComposer_TwoWayRecall", "QV_TwoWayWithdrawal", "QV_TwoWayWithdrawal", &onTwoWayWithdrawal,
         qv_isGroup},
        {"ZP_File", "QV_file_button_normal", "QV_file_button_normal", &onFile, true},
        {"ZP_SelectImageContact", "QV_ab_button_normal", "QV_ab_button_normal", &onAddressBook, true},
    };

    // Four columns with equal gaps, two rows centred in what the page
    // control leaves.
    const double gap = std::trunc((width - 200) / 5);
    // The same gap goes above the first row and between the rows. With a height of 230 and a low
    // status bar it is (230 - 40 - 130) / 2 = 30: the rows start at 30 and 2 x 30 + 65 = 125, and
    // the second ends at 190, where the 40 kept for the page control begin.
    const double rowTop = std::trunc((frame.height() - (tall ? 75 : 40) - 130) / 2);
    items_.clear();
    for (const auto& entry : entries) {
        if (!entry.shown) continue;
        // The slot number is the count of entries placed so far, not the place in the table. At a
        // width of 375 the gap is 35, so index 9 falls on page 1, column 1, row 0, with x = 375 +
        // 35 + 85 = 495.
        const int index = static_cast<int>(items_.size());
        const int page = index / kItemsPerPage;
        const int column = index % 4;
        const int row = (index % kItemsPerPage) / 4;
        const double x = page * width + gap + column * (kItemWidth + gap);
        const double y = row == 0 ? rowTop : 2 * rowTop + 65;
        // The helper also adds the item to the scroll view, which must therefore exist before this
        // loop. The action is passed by value, so the button keeps its own copy.
        auto view = QV_create_QVButtonWithImageHighlightTargetSelectorTitle(entry.image, entry.highlight,
                                                                            *entry.action, localized(entry.title));
        const platform::Rect slot(x, y, kItemWidth, kItemHeight);
        view->setFrame(slot);
        items_.push_back({entry.title, slot, view});
    }

    if (items_.size() > static_cast<size_t>(kItemsPerPage)) {
        qv_scrollView->setContentSize(platform::Size(width * 2, 0));
        qv_scrollView->setPagingEnabled(true);
        // The delegate is set only along with the page control, as a single page has no dot to
        // move.
        qv_scrollView->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(
            std::static_pointer_cast<QV_ZPSelectImageView>(shared_from_this())));
        qv_pageControl = std::make_shared<platform::PageControl>(
            platform::Rect(100, frame.height() - (tall ? 65 : 30), width - 200, 30));
        qv_pageControl->setNumberOfPages(2);
        qv_pageControl->setPageIndicatorTintColor(platform::Color::white(231 / 255.0));
        qv_pageControl->setCurrentPageIndicatorTintColor(
            ZPHouseStyle::kCaptionGrey);
        // This view holds the control as a subview, so the callback keeps a weak pointer; a strong
        // one would keep the panel alive for good.
        std::weak_ptr<platform::View> weak = weak_from_this();
        qv_pageControl->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectImageView&>(*self).actionPage();
        });
        addSubview(qv_pageControl);
    }
}

std::shared_ptr<platform::View> QV_ZPSelectImageView::QV_create_QVButtonWithImageHighlightTargetSelectorTitle(
    const std::string& image, const std::string& highlight, Action action, const std::string& title) {
    auto container = std::make_shared<platform::View>(platform::Rect(0, 0, kItemWidth, kItemHeight));
    auto button = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        image, highlight, [action](platform::Control&) {
            // An action the opener left unset makes the button do nothing; calling an empty
            // std::function would throw.
            if (action) action();
        });
    button->setFrame(platform::Rect(0, 0, kItemWidth, kItemWidth));
    container->addSubview(button);
    // The label is wider than its 50-point container, and the offset (50 - 80) / 2 = -15 keeps it
    // centred under the button.
    auto label = std::make_shared<platform::Label>(platform::Rect(-15, 55, 80, 15));
    label->setText(title);
    label->setFont(platform::Font::systemFont(12));
    // A title longer than the label (as English ones are) is set a little
    // smaller rather than cut.
    label->setAdjustsFontSizeToFitWidth(true);
    // The title may shrink to three quarters, from 12 to 9 points.
    label->setMinimumScaleFactor(0.75);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(platform::Color::white(150 / 255.0));
    container->addSubview(label);
    if (qv_scrollView) qv_scrollView->addSubview(container);
    return container;
}

void QV_ZPSelectImageView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (!qv_pageControl) return;
    const double x = scrollView.contentOffset().x;
    int page = static_cast<int>(std::trunc(x / kIndicatorPageWidth));
    // Rounds to the nearest page: an offset of 200 gives 0 with 200 left over, which is at least
    // 160, so page 1; an offset of 375 gives 1 with 55 left over and stays at 1.
    if (static_cast<int>(std::trunc(std::fmod(x, kIndicatorPageWidth))) >= 160) ++page;
    qv_pageControl->setCurrentPage(page);
}
