#pragma once

#include "Color.h"
#include "Geometry.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// What the filter bar tells its owner, as it happens. An owner overrides
// the ones it can receive; the others do nothing.
class QV_ZPTopSiftJobViewDelegate {
public:
    virtual ~QV_ZPTopSiftJobViewDelegate() = default;
    // A tab other than the selected one was tapped, before the selection
    // moves; the button's tag - QV_ZPTopSiftJobView::kItemTagBase is the
    // tab's index.
    virtual void topItemBtnClick(platform::Button&) {}
    // A button of the parameter panel was tapped, after its arrow started
    // to turn.
    virtual void paraItemBtnClick(platform::Button&) {}
};

// The bar of equal-width text tabs under a screen's header: a white bar,
// 40 points high, whose selected tab has a grey title (light grey for the
// others) and a 2-point underline in the skin's theme colour that slides
// under it. An optional filter button (50 x 40, "ic_filter_display", a
// hairline along its left edge) at the right end opens a parameter panel
// over the bar.
//
// Set qv_delegate, qv_isShowMoreParaBtn and qv_preferred, then the titles
// (setQv_dataArray), which builds the bar: tab i is tagged
// kItemTagBase + i, any number of tabs. The selected tab is the buttons'
// selected state; the bar keeps no index of its own.
//
// The parameter panel: this bar has none (initMoreParaView() builds
// nothing), so the panel operations find no buttons and do nothing. A bar
// with a panel derives from this one, builds it in initMoreParaView() and
// hands it over with setMoreParaView(); its buttons are tagged
// kParaTagBase upwards and report through paraItemBtnClick().
//
// Main thread only.
class QV_ZPTopSiftJobView : public platform::View {
public:
    static constexpr int kItemTagBase = 100;
    static constexpr int kParaTagBase = 200;
    static constexpr double kItemHeight = 40;
    static constexpr double kTitleFontSize = 16;
    static constexpr double kLineTop = 38;
    static constexpr double kLineHeight = 2;
    static constexpr double kMoreParaBtnWidth = 50;
    static constexpr double kSeparatorWidth = 0.5;
    // The underline's slide to a tapped tab, the panel's slide and the
    // turn of a parameter button's arrow.
    static constexpr double kLineSlideSeconds = 0.2;
    static constexpr double kPanelSlideSeconds = 0.3;
    static constexpr double kArrowTurnSeconds = 0.5;
    static constexpr const char* kFilterImage = "ic_filter_display";
    static platform::Color separatorColor() { return platform::Color::white(0.9); }
    static platform::Color titleColor() { return platform::Color::lightGrayColor(); }
    static platform::Color selectedTitleColor() { return platform::Color::grayColor(); }

    // A white bar with nothing in it yet.
    static std::shared_ptr<QV_ZPTopSiftJobView> initWithFrame(const platform::Rect& frame);

    explicit QV_ZPTopSiftJobView(const platform::Rect& frame);
    ~QV_ZPTopSiftJobView() override;
    std::string className() const override { return "QV_ZPTopSiftJobView"; }

    // Read when the titles are set.
    bool qv_isShowMoreParaBtn = false;
    // The tab selected when the bar is built (none when past the last).
    uint64_t qv_preferred = 0;
    std::weak_ptr<QV_ZPTopSiftJobViewDelegate> qv_delegate;
    // The width of one tab.
    double itemBtnWidth = 0;
    // The tab buttons, left to right.
    std::vector<std::shared_ptr<platform::Button>> btnArray;

    const std::vector<std::string>& qv_dataArray() const { return dataArray_; }
    // Builds the bar from the titles (at least one; none is logged and
    // builds nothing). Titles equal to the ones shown change nothing;
    // other titles build the bar again in place of the old tabs.
    void setQv_dataArray(std::vector<std::string> titles);

    // The underline under that tab at once, that tab the only selected
    // one; an index past the tabs changes nothing.
    void QV_resetBottomLineIndex(uint64_t index);
    // For a paged scroll view with pages one screen wide: the underline at
    // itemBtnWidth x offset / screen width; and each tab selected exactly
    // when offset / screen width is its index (between pages: none). The
    // second leaves the underline where it is.
    void QV_moveBottomSlideLine(double offset);
    void QV_resetItemBtnWith(double offset);

    // The panel slides (kPanelSlideSeconds) to x = 0, or out to x = the
    // bar's width.
    void QV_showMoreParaView(bool show);
    // The last tapped parameter button's arrow turned back.
    void QV_resetSelParaBtnTransform();
    // The parameter button with that tag: a value when itemId is not 0
    // (selected), else the text of "no value" (unselected).
    void QV_resetWithIndexItemIdItemValue(int64_t tag, int32_t itemId, const std::string& value);
    // The parameter button with that tag: the text of "no range"
    // (unselected) for 0 and 0, else "min-max", or "<min/1000>k-<max/1000>k"
    // when both are 1000 or more (selected).
    void QV_resetWithIndexMinMax(int64_t tag, int64_t min, int64_t max);
    // Every parameter button with a default title back to it, unselected,
    // its arrow turned back.
    void QV_resetAllParaBtn();

    // Tap actions: a tab, the filter button, a parameter button, the
    // panel's hide control.
    void itemBtnClick(platform::Button& button);
    void moreParaBtnClick(platform::Button& button);
    void paraItemBtnClick(platform::Button& button);
    void hideMoreParaBtnClick(platform::Button& button);

    // The underline and the filter button (null until built, or without
    // the button).
    const std::shared_ptr<platform::View>& bottomSlideLine() const { return bottomSlideLine_; }
    const std::shared_ptr<platform::Button>& moreParaBtn() const { return moreParaBtn_; }

protected:
    // Builds the parameter panel on the filter button's first tap; this
    // bar has no panel and builds nothing.
    virtual void initMoreParaView();
    // Takes the panel into the bar (in front of the tabs) with its
    // buttons' default titles, by tag - kParaTagBase.
    void setMoreParaView(std::shared_ptr<platform::View> panel, std::vector<std::string> defaultTitles);
    const std::shared_ptr<platform::View>& moreParaView() const { return moreParaView_; }

private:
    // The panel's button with that tag, or null.
    platform::Button* paraButton(int64_t tag) const;
    // Removes what an earlier build added.
    void removeBuiltViews();

    std::vector<std::string> dataArray_;
    bool built_ = false;
    std::vector<std::string> paraDataArray_;
    std::shared_ptr<platform::View> bottomSlideLine_;
    std::shared_ptr<platform::Button> moreParaBtn_;
    std::shared_ptr<platform::View> moreParaView_;
    int64_t paraSelIndex_ = 0;
};
