/*
 * Holds an index-based alert's contents and runs it from showing to its answer. show() builds a
 * new panel from the current title, message, buttons and text fields and enters the presentation
 * list; a tap comes back through answer(), which leaves the list before it tells the delegate and
 * onClick. The alert shares its text fields with the panel, so typed text can still be read in
 * those callbacks. It must be owned by a shared_ptr, since showing and leaving call
 * shared_from_this().
 */
#include "AlertView.h"

#include "AlertViewDelegate.h"
#include "AlertViewPanel.h"
#include "TextField.h"
#include "Window.h"

namespace platform {

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<AlertView>(std::move(title), std::move(message), std::move(cancelButtonTitle),
                                             std::move(otherButtonTitles));
    alert->setDelegate(std::move(delegate));
    return alert;
}

AlertView::AlertView(std::string title, std::string message, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)) {
    // An empty cancel title means no cancel button: "No" with {"Yes"} gives No 0 and Yes 1, while
    // "" with {"Yes"} gives Yes 0.
    if (!cancelButtonTitle.empty()) {
        hasCancel_ = true;
        buttons_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

AlertView::~AlertView() {
    // The panel's callback holds a raw pointer to this alert, so it is cleared in case something
    // else keeps the panel alive longer.
    if (panel_) panel_->onButton = nullptr;
}

int AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

void AlertView::setAlertViewStyle(Style style) {
    style_ = style;
    // Fields of the earlier style are dropped with their text, even when the same style is set
    // again.
    fields_.clear();
    auto makeField = [this](bool secure, const char* placeholder) {
        auto field = std::make_shared<TextField>();
        field->setSecureTextEntry(secure);
        field->setPlaceholder(placeholder);
        fields_.push_back(field);
    };
    switch (style) {
    case Style::Default: break;
    case Style::SecureTextInput: makeField(true, ""); break;
    case Style::PlainTextInput: makeField(false, ""); break;
    case Style::LoginAndPasswordInput:
        makeField(false, "Login");
        makeField(true, "Password");
        break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(fields_.size())) return nullptr;
    return fields_[static_cast<size_t>(index)];
}

void AlertView::show() {
    if (isShown()) return;
    std::vector<AlertViewPanelButton> buttons;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons.push_back({buttons_[i], hasCancel_ && i == 0 ? AlertActionStyle::Cancel : AlertActionStyle::Default});
    }
    panel_ = AlertViewPanel::make(AlertViewPanel::Layout::Alert, title_, message_, std::move(buttons),
                                              fields_);
    panel_->onButton = [this](size_t index) { answer(index); };
    enterList(shared_from_this(), panel_, Window::keyWindow());
}

bool AlertView::answer(size_t index) {
    if (!isShown() || index >= buttons_.size()) return false;
    // The presentation list may hold the last reference; without this one, leaveList() could
    // destroy the alert before the callbacks use it.
    auto keep = shared_from_this();
    const int buttonIndex = static_cast<int>(index);
    leaveList();
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (onClick) onClick(*this, buttonIndex);
    // The delegate is locked again because the click handlers may have released or replaced it.
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
    return true;
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex) {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

void AlertView::dismiss() {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
}

} // namespace platform
