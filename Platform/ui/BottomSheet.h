#pragma once

#include "ActionSheet.h"
#include "PresentationListItem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AlertViewPanel;
class BottomSheet;

// Hears which button of a BottomSheet was chosen. Held weakly by the sheet.
class BottomSheetDelegate {
public:
    virtual ~BottomSheetDelegate() = default;
    virtual void bottomSheetClickedButtonAtIndex(BottomSheet& sheet, int buttonIndex) = 0;
};

// The sheet rising from the bottom of the key window that numbers its
// choices by their kind: the destructive button 0, the further buttons from
// 1 in order (from 1 also when there is no destructive one), the cancel
// button -1. It is drawn as an ActionSheet is (an optional title, the
// destructive button first, the cancel button apart at the bottom); the
// presentation list and its answer(index) count the buttons in that shown
// order. The choice goes to the delegate and then onClick, once. While
// shown, the sheet keeps itself alive (through the presentation list).
class BottomSheet : public PresentationListItem, public std::enable_shared_from_this<BottomSheet> {
public:
    static constexpr int kDestructiveButtonIndex = 0;
    static constexpr int kCancelButtonIndex = -1;

    static std::shared_ptr<BottomSheet> make(std::string title, std::weak_ptr<BottomSheetDelegate> delegate,
                                             std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                             std::vector<std::string> otherButtonTitles);
    BottomSheet(std::string title, std::string cancelButtonTitle, std::string destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
    ~BottomSheet() override;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setDelegate(std::weak_ptr<BottomSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void(BottomSheet&, int buttonIndex)> onClick;

    // The index reported for the button shown at `position` (0 at the top).
    int buttonIndexAtPosition(size_t position) const;

    // Shows the sheet over the key window (only listed without one).
    void show();
    bool isVisible() const { return isShown(); }

    // ---- PresentationListItem
    std::string title() const override { return shown_.title(); }
    PresentationKind kind() const override { return PresentationKind::ActionSheet; }
    std::vector<std::string> buttonTitles() const override { return shown_.buttonTitles(); }
    using PresentationListItem::answer;
    bool answer(size_t position) override;
    void dismiss() override;
    // The back key chooses the cancel button; without one the sheet keeps
    // the key.
    bool handleBack() override;

private:
    // The buttons in shown order; never shown itself.
    ActionSheet shown_;
    int tag_ = 0;
    std::weak_ptr<BottomSheetDelegate> delegate_;
    std::shared_ptr<AlertViewPanel> panel_;
};

using BottomSheetRef = std::shared_ptr<BottomSheet>;

} // namespace platform
