#pragma once

#include "PageControl.h"
#include "ScrollView.h"
#include "View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The chat's more panel, shown in the keyboard's place: a paged grid of
// actions (four columns, two rows, eight a page, at most two pages) whose
// set depends on the chat's kind and the server's switches. The opener sets
// the flags and the actions first and then calls initWithFrame(), which
// builds the layout once. Main thread only.
class QV_ZPSelectImageView : public platform::View, public platform::ScrollViewDelegate {
public:
    using Action = std::function<void()>;

    static constexpr double kItemWidth = 50;
    static constexpr double kItemHeight = 65;
    static constexpr int kItemsPerPage = 8;
    // The page width the indicator counts with, on every screen size.
    static constexpr double kIndicatorPageWidth = 320;

    QV_ZPSelectImageView();
    std::string className() const override { return "QV_ZPSelectImageView"; }

    bool qv_isGroup = false;
    bool qv_isGroupMessages = false;
    bool qv_isDevice = false;
    Action qv_onImage, qv_onVideo, onCamera, qv_onAudioChat, onLocation, qv_onGift, qv_onTransfer, onShake, onCard,
        onCollection, onTwoWayWithdrawal, onFile, onAddressBook;

    std::shared_ptr<platform::ScrollView> qv_scrollView;
    // Present only with two pages.
    std::shared_ptr<platform::PageControl> qv_pageControl;

    // Builds the layout for the flags and actions set before.
    void initWithFrame(platform::Rect frame);

    // One item: a 50 x 50 image button over its title, in the scroll view.
    std::shared_ptr<platform::View> QV_create_QVButtonWithImageHighlightTargetSelectorTitle(
        const std::string& image, const std::string& highlight, Action action, const std::string& title);

    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // The page control's own action: nothing.
    void actionPage() {}

    // What the panel shows, in order: the title key and the slot's frame
    // in the scroll view.
    struct Item {
        std::string title;
        platform::Rect frame;
        std::shared_ptr<platform::View> view;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};
