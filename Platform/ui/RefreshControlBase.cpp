/*
 * Keeps the state, titles and handler that the concrete refresh controls share. Subclasses move
 * the state through setState(), which updates the label and then reports to onStateChange, call
 * insetDidChange() when their room changes and start the work with runHandler().
 */
#include "RefreshControlBase.h"

#include "ScrollView.h"

namespace platform {

RefreshControlBase::RefreshControlBase(std::function<void()> handler)
    : View(Rect(0, 0, 0, kDefaultHeight)), handler_(std::move(handler)) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(14));
    titleLabel_->setTextColor(Color::white(0.4));
    titleLabel_->setTextAlignment(TextAlignment::Center);
}

RefreshControlBase::~RefreshControlBase() = default;

void RefreshControlBase::setHeight(double h) {
    height_ = h;
    insetDidChange();
}

void RefreshControlBase::setTitle(RefreshState state, std::string title) {
    titles_[state] = std::move(title);
    // A title for another state is only stored; setState() shows it once that state is entered.
    if (state == state_) titleLabel_->setText(titles_[state]);
}

std::string RefreshControlBase::title(RefreshState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshControlBase::layoutSubviews() {
    // Added here rather than in the constructor, where the control is not
    // yet owned and cannot take subviews.
    if (titleLabel_->superview().get() != this) addSubview(titleLabel_);
    titleLabel_->setFrame(bounds());
}

void RefreshControlBase::didMoveToSuperview() { setNeedsLayout(); }

// Null when detached or inside another kind of view, so callers must check.
ScrollView* RefreshControlBase::scrollView() const { return dynamic_cast<ScrollView*>(superview().get()); }

void RefreshControlBase::setState(RefreshState state) {
    // Setting the current state again reports nothing, so repeated scroll callbacks stay silent.
    if (state == state_) return;
    state_ = state;
    titleLabel_->setText(title(state));
    if (onStateChange) onStateChange(state);
}

void RefreshControlBase::runHandler() {
    if (handler_) {
        auto handler = handler_; // the handler may replace itself
        handler();
    }
}

void RefreshControlBase::insetDidChange() {
    if (auto* s = scrollView()) s->refreshControlsInsetChanged();
}

} // namespace platform
