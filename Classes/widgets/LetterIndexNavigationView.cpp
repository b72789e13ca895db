/*
 * Turns a list of keys into a column of letters, and a finger's position into an index for the
 * delegate. setKeys() and setIsNeedSearchIcon() change the content and ask for a layout, which
 * gives the rows their frames. Touches are converted to the content view's coordinates and matched
 * against those frames, so a letter can be selected only after a layout.
 */
#include "LetterIndexNavigationView.h"

#include "ImageView.h"
#include "LayerAnimation.h"
#include "LetterEnlargeView.h"
#include "LetterIndexNavigationItem.h"
#include "QV_SkinManage.h"

#include <algorithm>

std::shared_ptr<LetterIndexNavigationView> LetterIndexNavigationView::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<LetterIndexNavigationView>(frame);
}

LetterIndexNavigationView::LetterIndexNavigationView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::clearColor());
}

LetterIndexNavigationView::~LetterIndexNavigationView() = default;

std::string LetterIndexNavigationView::displayText(const std::string& key) {
    return key == kDefaultGroupKey ? std::string(kDefaultGroupText) : key;
}

// ---- the parts

const std::shared_ptr<platform::View>& LetterIndexNavigationView::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<View>();
        contentView_->setBackgroundColor(platform::Color::clearColor());
        addSubview(contentView_);
    }
    return contentView_;
}

const std::shared_ptr<platform::View>& LetterIndexNavigationView::searchIconView() {
    if (!searchIconView_) {
        searchIconView_ = std::make_shared<View>();
        searchIconView_->setBackgroundColor(platform::Color::clearColor());
        auto image = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kSearchIconImage));
        image->setTag(kSearchIconImageTag);
        image->setContentMode(platform::ImageContentMode::AspectFit);
        image->setClipsToBounds(true);
        image->setBackgroundColor(platform::Color::clearColor());
        searchIconView_->addSubview(image);
    }
    return searchIconView_;
}

const std::shared_ptr<LetterEnlargeView>& LetterIndexNavigationView::enlargeView() {
    // Made here but not added: layoutSubviews() puts it into the content view, so it is in no view
    // before the first layout with keys.
    if (!enlargeView_) enlargeView_ = LetterEnlargeView::initWithFrame(enlargeViewFrame());
    return enlargeView_;
}

// ---- keys and the search icon

void LetterIndexNavigationView::setKeys(std::vector<std::string> keys) {
    // hasKeys_ lets a first empty list through, though it equals the initial keys_.
    if (hasKeys_ && keys == keys_) return;
    keys_ = std::move(keys);
    hasKeys_ = true;
    const auto& content = contentView();
    for (const auto& item : items_) item->removeFromSuperview();
    // Items someone else put there go too.
    const std::vector<std::shared_ptr<View>> children = content->subviews();
    // Walks a copy, so removing a child cannot disturb the loop.
    for (const auto& child : children)
        if (std::dynamic_pointer_cast<LetterIndexNavigationItem>(child)) child->removeFromSuperview();
    items_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) {
        auto item = LetterIndexNavigationItem::initWithFrame({});
        item->setText(displayText(keys_[i]));
        item->setIndex(static_cast<int64_t>(i));
        content->addSubview(item);
        items_.push_back(item);
    }
    setNeedsLayout();
}

void LetterIndexNavigationView::setIsNeedSearchIcon(bool need) {
    isNeedSearchIcon_ = need;
    const auto& icon = searchIconView();
    if (need) {
        if (!icon->superview()) contentView()->addSubview(icon);
    } else {
        icon->removeFromSuperview();
    }
    setNeedsLayout();
}

void LetterIndexNavigationView::layoutSubviews() {
    View::layoutSubviews();
    if (!hasKeys_) return;
    const double width = bounds().width();
    const double height = bounds().height();
    // The icon takes one row. With 26 letters, the icon and a height of 270 each row is 10 high;
    // at 500 the share of 18.5 is capped at 15, giving 405 of content starting at y 47.5.
    const size_t rows = keys_.size() + (isNeedSearchIcon_ ? 1 : 0);
    const double rowHeight = rows == 0 ? kMaxRowHeight : std::min(height / static_cast<double>(rows), kMaxRowHeight);
    double y = 0;
    if (isNeedSearchIcon_) {
        const auto& icon = searchIconView();
        icon->setFrame(platform::Rect(0, 0, width, rowHeight));
        if (auto image = icon->viewWithTag(kSearchIconImageTag))
            image->setFrame(platform::Rect((width - kSearchIconSide) / 2, 0, kSearchIconSide, kSearchIconSide));
        y = rowHeight;
    }
    for (const auto& item : items_) {
        item->setFrame(platform::Rect((width - kColumnWidth) / 2, y, kColumnWidth, rowHeight));
        item->setCornerRadius(rowHeight / 2);
        y += rowHeight;
    }
    const auto& content = contentView();
    content->setFrame(platform::Rect(0, (height - y) / 2, width, y));
    // Each layout hides the bubble, also during a touch; the next letter selected shows it again.
    const auto& bubble = enlargeView();
    content->addSubview(bubble);
    bubble->setHidden(true);
}

// ---- selecting

void LetterIndexNavigationView::findAndSelectItemWithTouchPoint(platform::Point point) {
    // The delegate may take the bar away while it is told.
    const auto keepSelf = shared_from_this();
    // The icon reports 0 and returns early, so a letter selected before it in the same touch keeps
    // its highlight, and the bubble stays as it was.
    if (isNeedSearchIcon_ && searchIconView()->frame().contains(point)) {
        if (auto listener = delegate.lock()) listener->LetterIndexNavigationView(*this, 0);
        return;
    }
    // A copy, because the delegate may call setKeys() and replace items_ during the loop.
    const std::vector<std::shared_ptr<LetterIndexNavigationItem>> items = items_;
    for (const auto& item : items) {
        if (!item->frame().contains(point)) continue;
        // Off before on, so that the same letter selected again ends up lit; the colours follow at
        // the item's next layout.
        if (selectedItem_) selectedItem_->setIsHighlighted(false);
        item->setIsHighlighted(true);
        showEnlargeView(item->text());
        // Held strongly, so it can still be unhighlighted after setKeys() has dropped it.
        selectedItem_ = item;
        if (auto listener = delegate.lock())
            listener->LetterIndexNavigationView(*this, item->index() + (isNeedSearchIcon_ ? 1 : 0));
    }
}

void LetterIndexNavigationView::showEnlargeView(const std::string& text) {
    const auto& bubble = enlargeView();
    // The fade goes first, so a stop handler run during the removal cannot leave the bubble
    // hidden.
    bubble->removeAnimation(kFadeAnimationKey);
    bubble->setHidden(false);
    bubble->setLetter(text);
}

void LetterIndexNavigationView::unHighlightAllItem() {
    if (selectedItem_) selectedItem_->setIsHighlighted(false);
}

void LetterIndexNavigationView::fadeEnlargeView() {
    const auto& bubble = enlargeView();
    if (bubble->isHidden()) return;
    // The bubble stays up while its picture fades, and is hidden at the
    // end (a new letter shown meanwhile calls the fade off).
    auto fade = platform::LayerAnimation::basic("opacity");
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = kFadeSeconds;
    fade.timingFunction = platform::TimingFunction::linear();
    // Weak, so that the handler does not keep the bubble alive.
    std::weak_ptr<LetterEnlargeView> weakBubble = bubble;
    fade.onStop = [weakBubble](bool finished) {
        if (auto shown = weakBubble.lock(); shown && finished) shown->setHidden(true);
    };
    bubble->addAnimation(fade, kFadeAnimationKey);
}

// ---- touches

platform::Point LetterIndexNavigationView::contentLocation(const std::vector<platform::Touch>& touches) {
    // Rows start at y 0, so this point misses all of them.
    if (touches.empty()) return {-1, -1};
    return touches.front().locationIn(*contentView());
}

void LetterIndexNavigationView::touchesBegan(const std::vector<platform::Touch>& touches) {
    // Both steps below may call the delegate, which could drop the bar; this reference keeps it
    // alive until the end.
    const auto keepSelf = shared_from_this();
    if (auto listener = delegate.lock()) listener->tableViewIndexTouchesBegan(*this);
    findAndSelectItemWithTouchPoint(contentLocation(touches));
}

void LetterIndexNavigationView::touchesMoved(const std::vector<platform::Touch>& touches) {
    const platform::Point point = contentLocation(touches);
    // The bubble lies in the content view, so the point's y fits its frame directly, while x stays
    // as it was. touchesBegan() does not move it, so a new touch first shows it at its previous
    // height.
    const auto& bubble = enlargeView();
    platform::Rect frame = bubble->frame();
    frame.origin.y = point.y;
    bubble->setFrame(frame);
    // Comes last, as the delegate may drop the bar in this call and no member is used afterwards.
    findAndSelectItemWithTouchPoint(point);
}

void LetterIndexNavigationView::touchesEnded(const std::vector<platform::Touch>& touches) {
    const auto keepSelf = shared_from_this();
    // The delegate hears of the end before the letter is unhighlighted; a cancelled touch clears
    // up the same way without telling it.
    if (auto listener = delegate.lock()) listener->tableViewIndexTouchesEnd(*this);
    touchesCancelled(touches);
}

void LetterIndexNavigationView::touchesCancelled(const std::vector<platform::Touch>&) {
    unHighlightAllItem();
    fadeEnlargeView();
}
