/*
 * Shows a choice of buttons as a sheet and reports the answer as a button index. The panel and
 * answer() work with positions, counted in the order shown; buttonIndexAtPosition() turns these
 * into the indices that the delegate and onClick receive. As with any shared_from_this() user, a
 * shared_ptr must own the sheet before show().
 */
#include "BottomSheet.h"

#include "AlertViewPanel.h"
#include "Window.h"

namespace platform {

std::shared_ptr<BottomSheet> BottomSheet::make(std::string title, std::weak_ptr<BottomSheetDelegate> delegate,
                                               std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
    auto sheet = std::make_shared<BottomSheet>(std::move(title), std::move(cancelButtonTitle),
                                               std::move(destructiveButtonTitle), std::move(otherButtonTitles));
    sheet->setDelegate(std::move(delegate));
    return sheet;
}

BottomSheet::BottomSheet(std::string title, std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : shown_(std::move(title), std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
             std::move(otherButtonTitles)) {}

BottomSheet::~BottomSheet() {
    if (panel_) panel_->onButton = nullptr;
}

// Further buttons count from 1 whether or not there is a destructive one: without it position 0
// becomes 1, and with it at position 0, position 1 stays 1.
int BottomSheet::buttonIndexAtPosition(size_t position) const {
    const int shownIndex = static_cast<int>(position);
    if (shownIndex == shown_.cancelButtonIndex()) return kCancelButtonIndex;
    if (shownIndex == shown_.destructiveButtonIndex()) return kDestructiveButtonIndex;
    // The further buttons follow the destructive one when there is one.
    return shown_.destructiveButtonIndex() < 0 ? shownIndex + 1 : shownIndex;
}

void BottomSheet::show() {
    if (isShown()) return;
    panel_ = shown_.makePanel();
    panel_->onButton = [this](size_t position) { answer(position); };
    enterList(shared_from_this(), panel_, Window::keyWindow());
}

bool BottomSheet::answer(size_t position) {
    if (!isShown() || position >= buttonTitles().size()) return false;
    // Keeps the sheet alive through the callbacks, as leaving the list may drop its last other
    // reference.
    auto keep = shared_from_this();
    const int buttonIndex = buttonIndexAtPosition(position);
    leaveList();
    if (auto d = delegate_.lock()) d->bottomSheetClickedButtonAtIndex(*this, buttonIndex);
    if (onClick) onClick(*this, buttonIndex);
    return true;
}

bool BottomSheet::handleBack() {
    const int cancel = shown_.cancelButtonIndex();
    // Without a cancel button this returns false and the sheet stays up.
    return cancel >= 0 && answer(static_cast<size_t>(cancel));
}

// Takes the sheet away without telling the delegate or onClick.
void BottomSheet::dismiss() {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
}

} // namespace platform
