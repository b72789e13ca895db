/*
 * Builds a row of tabs from a list of titles and keeps an underline in step with them, beside an
 * optional filter button that slides a panel in. A different title list removes the old row and
 * builds a new one, reading qv_isShowMoreParaBtn and qv_preferred at that moment. A tab tap tells
 * the delegate first and then moves selection and underline, while the paging methods set the two
 * separately from a scroll offset. Panel buttons are looked up by tag on each call, so the panel's
 * reset methods do nothing until a panel is set.
 */
#include "QV_ZPTopSiftJobView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"

#include <fmt/format.h>

#include <climits>
#include <numbers>

namespace {

// Title left, arrow right: each moved across the other by the other's
// current width.
void siftRelayParaButton(platform::Button& button) {
    // The widths below are read from frames, so a title set just before must be laid out first.
    button.layoutIfNeeded();
    const double imageWidth = button.imageView()->frame().width();
    const double titleWidth = button.titleLabel()->frame().width();
    // Equal and opposite left and right insets shift the content without resizing it. With a
    // 10-point image and a 40-point title, the title moves 10 to the left and the image 40 to the
    // right.
    button.setTitleEdgeInsets(platform::EdgeInsets{0, -imageWidth, 0, imageWidth});
    button.setImageEdgeInsets(platform::EdgeInsets{0, titleWidth, 0, -titleWidth});
}

// Runs a method of the bar for a tap on one of its buttons, while the bar
// is there.
platform::Control::Action siftBarAction(const std::weak_ptr<platform::View>& bar,
                                        void (QV_ZPTopSiftJobView::*method)(platform::Button&)) {
    // The bar is captured weakly because it owns the buttons that hold this action. The locked
    // pointer keeps the bar alive while the method runs.
    return [bar, method](platform::Control& control) {
        auto self = std::static_pointer_cast<QV_ZPTopSiftJobView>(bar.lock());
        auto* button = dynamic_cast<platform::Button*>(&control);
        if (self && button) ((*self).*method)(*button);
    };
}

} // namespace

std::shared_ptr<QV_ZPTopSiftJobView> QV_ZPTopSiftJobView::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<QV_ZPTopSiftJobView>(frame);
}

QV_ZPTopSiftJobView::QV_ZPTopSiftJobView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::whiteColor());
}

QV_ZPTopSiftJobView::~QV_ZPTopSiftJobView() = default;

// ---- building

void QV_ZPTopSiftJobView::setQv_dataArray(std::vector<std::string> titles) {
    // Returns before any setting is read, so a changed qv_preferred or qv_isShowMoreParaBtn takes
    // effect only together with different titles.
    if (built_ && titles == dataArray_) return;
    // An empty list is turned away before the old row is removed, so the existing tabs stay, and
    // the division by the title count below never meets zero.
    if (titles.empty()) {
        ZPLOG_WARN("QV_ZPTopSiftJobView: no titles, nothing to build");
        return;
    }
    removeBuiltViews();
    dataArray_ = std::move(titles);
    built_ = true;

    const std::weak_ptr<View> weakSelf = weak_from_this();
    const double width = bounds().width();
    if (qv_isShowMoreParaBtn) {
        moreParaBtn_ =
            std::make_shared<platform::Button>(platform::Rect(width - kMoreParaBtnWidth, 0, kMoreParaBtnWidth, kItemHeight));
        moreParaBtn_->setImage(QV_SkinManage::imageNamed(kFilterImage));
        moreParaBtn_->addTarget(platform::ControlEvent::TouchUpInside,
                                siftBarAction(weakSelf, &QV_ZPTopSiftJobView::moreParaBtnClick));
        auto separator = std::make_shared<View>(platform::Rect(0, 0, kSeparatorWidth, kItemHeight));
        separator->setBackgroundColor(separatorColor());
        moreParaBtn_->addSubview(separator);
        addSubview(moreParaBtn_);
    }

    // The tabs share what the filter button leaves and are not rounded: a 375-point bar with the
    // button and 4 titles gives 325 / 4 = 81.25 each.
    const double tabsWidth = qv_isShowMoreParaBtn ? width - kMoreParaBtnWidth : width;
    itemBtnWidth = tabsWidth / static_cast<double>(dataArray_.size());
    for (size_t i = 0; i < dataArray_.size(); ++i) {
        auto button = std::make_shared<platform::Button>(
            platform::Rect(static_cast<double>(i) * itemBtnWidth, 0, itemBtnWidth, kItemHeight));
        button->setTag(kItemTagBase + static_cast<int>(i));
        button->setTitle(dataArray_[i]);
        button->titleLabel()->setFont(platform::Font::systemFont(kTitleFontSize));
        button->setTitleColor(titleColor());
        button->setTitleColor(selectedTitleColor(), platform::ControlState::Selected);
        button->addTarget(platform::ControlEvent::TouchUpInside,
                          siftBarAction(weakSelf, &QV_ZPTopSiftJobView::itemBtnClick));
        button->setSelected(i == qv_preferred);
        addSubview(button);
        btnArray.push_back(button);
    }

    // Top 38 plus height 2 ends at 40, the tabs' bottom edge. It is added after the tabs so that
    // it lies in front of them.
    bottomSlideLine_ = std::make_shared<View>(platform::Rect(0, kLineTop, itemBtnWidth, kLineHeight));
    bottomSlideLine_->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    addSubview(bottomSlideLine_);
    // Moves the line from x = 0 to the preferred tab. When qv_preferred is past the last tab this
    // changes nothing, and the line stays under the first tab with none selected.
    QV_resetBottomLineIndex(qv_preferred);
}

// Clears btnArray as well as the views, because a tab's position in that list must equal its index
// in the new row. The parameter panel is left alone; setMoreParaView() replaces that.
void QV_ZPTopSiftJobView::removeBuiltViews() {
    for (const auto& button : btnArray) button->removeFromSuperview();
    btnArray.clear();
    if (moreParaBtn_) moreParaBtn_->removeFromSuperview();
    moreParaBtn_.reset();
    if (bottomSlideLine_) bottomSlideLine_->removeFromSuperview();
    bottomSlideLine_.reset();
}

// ---- selection and the underline

void QV_ZPTopSiftJobView::QV_resetBottomLineIndex(uint64_t index) {
    // Also covers a bar that is not built yet, as btnArray is then empty.
    if (index >= btnArray.size() || !bottomSlideLine_) return;
    const platform::Button& target = *btnArray[index];
    platform::Rect line = bottomSlideLine_->frame();
    line.origin.x = target.frame().x();
    bottomSlideLine_->setFrame(line);
    for (const auto& button : btnArray) button->setSelected(button.get() == &target);
}

void QV_ZPTopSiftJobView::QV_moveBottomSlideLine(double offset) {
    if (!bottomSlideLine_) return;
    platform::Rect line = bottomSlideLine_->frame();
    // On a 375-point screen with 81.25-point tabs, an offset of 187.5 puts the line at 40.625,
    // halfway between the first two tabs.
    line.origin.x = itemBtnWidth * offset / platform::Screen::width();
    bottomSlideLine_->setFrame(line);
}

void QV_ZPTopSiftJobView::QV_resetItemBtnWith(double offset) {
    // The page number is raised by the tag base so it can be compared with the tags. On a
    // 375-point screen, offset 750 gives 102 and selects tab 2, while 600 gives 101.6 and matches
    // no tab.
    const double page = offset / platform::Screen::width() + kItemTagBase;
    for (const auto& button : btnArray) button->setSelected(page == static_cast<double>(button->tag()));
}

void QV_ZPTopSiftJobView::itemBtnClick(platform::Button& button) {
    // A tap on the selected tab ends here, so the delegate does not hear of it.
    if (button.isSelected()) return;
    // The delegate may drop the bar or rebuild it while it is told.
    const auto keepSelf = shared_from_this();
    const auto keepButton = button.shared_from_this();
    if (auto delegate = qv_delegate.lock()) delegate->topItemBtnClick(button);
    // Compared by tag and not by pointer: if the delegate rebuilt the row, btnArray holds new
    // buttons, and the one with the tapped tag is selected.
    for (const auto& tab : btnArray) tab->setSelected(tab->tag() == button.tag());
    if (!bottomSlideLine_) return;
    // The animation holds the line itself and a plain x value, so it needs neither the bar nor the
    // button afterwards.
    const auto line = bottomSlideLine_;
    const double x = button.frame().x();
    View::animate(kLineSlideSeconds, [line, x] {
        platform::Rect frame = line->frame();
        frame.origin.x = x;
        line->setFrame(frame);
    });
}

// ---- the parameter panel

void QV_ZPTopSiftJobView::initMoreParaView() {}

void QV_ZPTopSiftJobView::setMoreParaView(std::shared_ptr<platform::View> panel,
                                          std::vector<std::string> defaultTitles) {
    // The old panel leaves the bar before its pointer is replaced. A null panel just removes the
    // old one, and the new panel's frame is left as its builder set it.
    if (moreParaView_) moreParaView_->removeFromSuperview();
    moreParaView_ = std::move(panel);
    paraDataArray_ = std::move(defaultTitles);
    if (moreParaView_) addSubview(moreParaView_);
}

void QV_ZPTopSiftJobView::moreParaBtnClick(platform::Button&) {
    // Asked on each tap for as long as no panel has been set, so an override must call
    // setMoreParaView() for the panel to appear.
    if (!moreParaView_) initMoreParaView();
    QV_showMoreParaView(true);
}

void QV_ZPTopSiftJobView::hideMoreParaBtnClick(platform::Button&) { QV_showMoreParaView(false); }

void QV_ZPTopSiftJobView::QV_showMoreParaView(bool show) {
    if (!moreParaView_) return;
    const auto panel = moreParaView_;
    // The bar's width as x places the panel just past the right edge. It is moved out, not hidden
    // or removed.
    const double x = show ? 0 : bounds().width();
    View::animate(kPanelSlideSeconds, [panel, x] {
        platform::Rect frame = panel->frame();
        frame.origin.x = x;
        panel->setFrame(frame);
    });
}

void QV_ZPTopSiftJobView::paraItemBtnClick(platform::Button& button) {
    const auto keepSelf = shared_from_this();
    const auto keepButton = button.shared_from_this();
    const auto arrow = button.imageView();
    View::animate(kArrowTurnSeconds,
                  [arrow] { arrow->setTransform(platform::AffineTransform::rotation(std::numbers::pi)); });
    // Stored before the delegate is told, so that a QV_resetSelParaBtnTransform() call from inside
    // the delegate turns back this button's arrow.
    paraSelIndex_ = button.tag();
    if (auto delegate = qv_delegate.lock()) delegate->paraItemBtnClick(button);
}

platform::Button* QV_ZPTopSiftJobView::paraButton(int64_t tag) const {
    // The range is tested before the cast to int, where a large tag could turn into a valid one:
    // 4294967496 would commonly become 200. The returned pointer does not own the button, so use
    // it only while the panel keeps it.
    if (!moreParaView_ || tag < INT_MIN || tag > INT_MAX) return nullptr;
    return dynamic_cast<platform::Button*>(moreParaView_->viewWithTag(static_cast<int>(tag)).get());
}

void QV_ZPTopSiftJobView::QV_resetSelParaBtnTransform() {
    // Set back at once, without the animation that paraItemBtnClick() uses for the turn.
    if (platform::Button* button = paraButton(paraSelIndex_))
        button->imageView()->setTransform(platform::AffineTransform::identity());
}

void QV_ZPTopSiftJobView::QV_resetWithIndexItemIdItemValue(int64_t tag, int32_t itemId, const std::string& value) {
    platform::Button* button = paraButton(tag);
    if (!button) return;
    // With itemId 0 the passed value is ignored and the default text is shown.
    button->setTitle(itemId != 0 ? value : localized("Quvo_ZPTopSiftJobView_Default"));
    button->setSelected(itemId != 0);
    // Must follow setTitle(), since the insets depend on the new title's width.
    siftRelayParaButton(*button);
}

void QV_ZPTopSiftJobView::QV_resetWithIndexMinMax(int64_t tag, int64_t min, int64_t max) {
    platform::Button* button = paraButton(tag);
    if (!button) return;
    if (min == 0 && max == 0) {
        button->setTitle(localized("Quvo_ZPTopSiftJobView_FaceToFace"));
        button->setSelected(false);
    } else {
        button->setSelected(true);
        // One bound under 1000 keeps both in full, so 500 and 3000 give "500-3000". Otherwise
        // whole thousands are shown and the rest is dropped: 5000 and 12000 give "5k-12k", 1500
        // and 2500 give "1k-2k".
        button->setTitle(min < 1000 || max < 1000 ? fmt::format("{}-{}", min, max)
                                                  : fmt::format("{}k-{}k", min / 1000, max / 1000));
    }
    siftRelayParaButton(*button);
}

void QV_ZPTopSiftJobView::QV_resetAllParaBtn() {
    for (size_t i = 0; i < paraDataArray_.size(); ++i) {
        platform::Button* button = paraButton(kParaTagBase + static_cast<int64_t>(i));
        // Default title i belongs to tag 200 + i. A tag without a button is skipped, so the
        // buttons after it are still reset.
        if (!button) continue;
        button->imageView()->setTransform(platform::AffineTransform::identity());
        button->setSelected(false);
        button->setTitle(paraDataArray_[i]);
        siftRelayParaButton(*button);
    }
}
