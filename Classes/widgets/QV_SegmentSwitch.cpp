/*
 * Stacks a background pill, a slider and a row of buttons, and keeps one segment selected. Taps
 * and changes of index from code both end in clickBtn(), which moves the selected state, slides
 * the slider and calls the owner's block. The selection is held as an index, as the last selected
 * button and as that button's own selected flag. Button tags carry the segment index, and red dots
 * are found again by their tag among a button's subviews.
 */
#include "QV_SegmentSwitch.h"

#include "Button.h"
#include "Label.h"
#include "Log.h"

std::shared_ptr<QV_SegmentSwitch> QV_SegmentSwitch::initWithFrameTitlesSlideColor(
    const platform::Rect& frame, const std::vector<std::string>& titles, platform::Color slideColor) {
    auto segmentSwitch = std::make_shared<QV_SegmentSwitch>(frame);
    // Built only once a shared_ptr owns the switch, because setupUI() takes a weak pointer to it,
    // which would be empty inside the constructor.
    segmentSwitch->setupUI(titles, slideColor);
    return segmentSwitch;
}

std::shared_ptr<QV_SegmentSwitch> QV_SegmentSwitch::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<QV_SegmentSwitch>(frame);
}

QV_SegmentSwitch::QV_SegmentSwitch(const platform::Rect& frame) : View(frame) {}

QV_SegmentSwitch::~QV_SegmentSwitch() = default;

void QV_SegmentSwitch::setupUI(const std::vector<std::string>& titles, platform::Color slideColor) {
    // Also keeps the division by the number of titles below from dividing by zero.
    if (titles.empty()) {
        ZPLOG_WARN("QV_SegmentSwitch: no titles, nothing to build");
        return;
    }
    if (qv_bgView) {
        ZPLOG_WARN("QV_SegmentSwitch: built already");
        return;
    }
    const platform::Rect area = bounds();
    qv_bgView = std::make_shared<View>(area);
    qv_bgView->setBackgroundColor(backgroundFillColor());
    qv_bgView->setBorderWidth(kBorderWidth);
    qv_bgView->setBorderColor(backgroundBorderColor());
    qv_bgView->setCornerRadius(kCornerRadius);
    qv_bgView->setClipsToBounds(true);
    addSubview(qv_bgView);

    // A switch 240 wide with 3 titles gets segments 80 wide, at x 0, 80 and 160.
    const double width = area.width() / static_cast<double>(titles.size());
    qv_slideView = std::make_shared<View>(
        platform::Rect(0, -kSlideOverhang, width, area.height() + 2 * kSlideOverhang));
    qv_slideView->setBackgroundColor(slideColor);
    qv_slideView->setCornerRadius(qv_bgView->cornerRadius());
    qv_slideView->setClipsToBounds(true);
    // Added to the switch and not to the pill, which clips to its bounds and would cut off the
    // overhang.
    addSubview(qv_slideView);

    // The switch owns the buttons and they own their handlers, so a strong pointer here would keep
    // the switch alive for good.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button =
            std::make_shared<platform::Button>(platform::Rect(static_cast<double>(i) * width, 0, width, area.height()));
        button->setTag(kSegmentTagBase + static_cast<int>(i));
        button->setTitle(titles[i]);
        button->titleLabel()->setFont(platform::Font::named(kTitleFontName, kTitleFontSize));
        button->setTitleColor(titleColor());
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Selected);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weakSelf](platform::Control& control) {
            auto self = std::static_pointer_cast<QV_SegmentSwitch>(weakSelf.lock());
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) self->clickBtn(*tapped);
        });
        addSubview(button);
        buttons_.push_back(button);
    }
    // Segment 0 is selected directly, without clickBtn(), so building neither animates nor calls
    // the block.
    currentIndex_ = 0;
    qv_lastSelectBtn = buttons_.front();
    qv_lastSelectBtn->setSelected(true);
}

platform::Button* QV_SegmentSwitch::segmentAt(int64_t index) const {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<uint64_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<size_t>(index)].get();
}

void QV_SegmentSwitch::clickBtn(platform::Button& button) {
    // The block may take the switch away.
    const auto keepSelf = shared_from_this();
    const auto keepButton = std::static_pointer_cast<platform::Button>(button.shared_from_this());
    // Deselecting comes first, so that a tap on the segment already selected leaves it selected.
    if (qv_lastSelectBtn) qv_lastSelectBtn->setSelected(false);
    button.setSelected(true);
    const int64_t index = button.tag() - kSegmentTagBase;
    if (qv_slideView) {
        const auto slider = qv_slideView;
        // The shift counts from the slider's original place at x 0, not from where it is now:
        // segment 2 at width 80 gives 160.
        const double dx = button.frame().width() * static_cast<double>(index);
        View::animate(kSlideSeconds, [slider, dx] { slider->setTransform(platform::AffineTransform::translation(dx, 0)); });
    }
    // Set before the block runs, so the block reads the new index from qv_currentIndex().
    currentIndex_ = index;
    if (QV_onClickBtn) QV_onClickBtn(index);
    qv_lastSelectBtn = keepButton;
}

void QV_SegmentSwitch::setQv_currentIndex(int64_t index) {
    // Unlike a tap, setting the current index again does not call the block.
    if (index == currentIndex_) return;
    platform::Button* button = segmentAt(index);
    if (!button) {
        ZPLOG_WARN("QV_SegmentSwitch: no segment {} of {}", index, buttons_.size());
        return;
    }
    currentIndex_ = index;
    clickBtn(*button);
}

void QV_SegmentSwitch::QV_setRedDotWithSegmentIndex(int64_t index, bool isHidden) {
    platform::Button* button = segmentAt(index);
    if (!button) return;
    std::shared_ptr<View> dot;
    for (const auto& child : button->subviews())
        if (child->tag() == kRedDotTag) dot = child;
    if (!dot) {
        // The dot is placed from the title's frame, so the button must be laid out first. A title
        // ending at x 60 with its middle at y 14 puts the dot at (62, 11). It is placed only when
        // made; later calls just show or hide it.
        button->layoutIfNeeded();
        const platform::Rect title = button->titleLabel()->frame();
        dot = std::make_shared<View>(platform::Rect(title.maxX() + kRedDotGap, title.midY() - kRedDotSide / 2,
                                                    kRedDotSide, kRedDotSide));
        dot->setTag(kRedDotTag);
        dot->setBackgroundColor(redDotColor());
        dot->setCornerRadius(kRedDotSide / 2);
        button->addSubview(dot);
    }
    dot->setHidden(isHidden);
}
