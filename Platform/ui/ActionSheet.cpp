/*
 * Keeps all buttons in one list of titles and derives their roles from position and two flags.
 * Showing the sheet builds a panel, routes its taps to answer and enters the presentation list. An
 * answer leaves the list first and then tells the delegate and onClick, whereas
 * dismissWithClickedButtonIndex sends only the did-dismiss call and dismiss tells neither.
 */
#include "ActionSheet.h"

#include "ActionSheetDelegate.h"
#include "AlertViewPanel.h"
#include "Window.h"

namespace platform {

std::shared_ptr<ActionSheet> ActionSheet::make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
    auto sheet = std::make_shared<ActionSheet>(std::move(title), std::move(cancelButtonTitle),
                                               std::move(destructiveButtonTitle), std::move(otherButtonTitles));
    sheet->setDelegate(std::move(delegate));
    return sheet;
}

ActionSheet::ActionSheet(std::string title, std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)) {
    // An empty title means no such button: the flag stays false and the index query gives -1.
    if (!destructiveButtonTitle.empty()) {
        hasDestructive_ = true;
        buttons_.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
    if (!cancelButtonTitle.empty()) {
        hasCancel_ = true;
        buttons_.push_back(std::move(cancelButtonTitle));
    }
}

ActionSheet::~ActionSheet() {
    // The callback holds a plain `this`, and the panel is shared and may outlive the sheet, so the
    // callback is cleared here.
    if (panel_) panel_->onButton = nullptr;
}

int ActionSheet::addButtonWithTitle(std::string title) {
    if (hasCancel_) {
        // Keeps the cancel button last, as cancelButtonIndex relies on. With Delete, Copy, Cancel
        // the new title goes in at index 2; the count is then 4, and 4 - 2 gives that index.
        buttons_.insert(buttons_.end() - 1, std::move(title));
        return numberOfButtons() - 2;
    }
    buttons_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

int ActionSheet::cancelButtonIndex() const { return hasCancel_ ? numberOfButtons() - 1 : -1; }

int ActionSheet::destructiveButtonIndex() const { return hasDestructive_ ? 0 : -1; }

std::shared_ptr<AlertViewPanel> ActionSheet::makePanel() const {
    std::vector<AlertViewPanelButton> buttons;
    for (int i = 0; i < numberOfButtons(); ++i) {
        AlertActionStyle style = AlertActionStyle::Default;
        if (i == cancelButtonIndex()) style = AlertActionStyle::Cancel;
        if (i == destructiveButtonIndex()) style = AlertActionStyle::Destructive;
        buttons.push_back({buttons_[static_cast<size_t>(i)], style});
    }
    return AlertViewPanel::make(AlertViewPanel::Layout::Sheet, title_, "", std::move(buttons));
}

void ActionSheet::showInView(const View* view) {
    // A second call while shown would replace panel_ and lose hold of the panel on screen.
    if (isShown()) return;
    panel_ = makePanel();
    panel_->onButton = [this](size_t index) { answer(index); };
    // A null view, or one in no window, falls back to the key window.
    Window* window = view ? view->window() : nullptr;
    if (!window) window = Window::keyWindow();
    enterList(shared_from_this(), panel_, window);
}

bool ActionSheet::answer(size_t index) {
    if (!isShown() || index >= buttons_.size()) return false;
    // Leaving the list may drop the last reference to the sheet, and the calls below still use it.
    auto keep = shared_from_this();
    const int buttonIndex = static_cast<int>(index);
    leaveList();
    if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, buttonIndex);
    if (onClick) onClick(*this, buttonIndex);
    // Locked again because the click call or onClick may have released the delegate or set
    // another.
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
    return true;
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex) {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

void ActionSheet::dismiss() {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
}

} // namespace platform
