#pragma once

#include "PresentationListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ActionSheetDelegate;
class AlertViewPanel;
class View;

// The index-based sheet rising from the bottom: buttons numbered from 0,
// the destructive one first when there is one, then the others in order,
// the cancel button last. The choice goes to the delegate and onClick.
// While shown, the sheet keeps itself alive (through the presentation
// list).
class ActionSheet : public PresentationListItem, public std::enable_shared_from_this<ActionSheet> {
public:
    static std::shared_ptr<ActionSheet> make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                             std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                             std::vector<std::string> otherButtonTitles);
    ActionSheet(std::string title, std::string cancelButtonTitle, std::string destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
    ~ActionSheet() override;

    std::string title() const override { return title_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void(ActionSheet&, int buttonIndex)> onClick;

    // Added before the cancel button; returns the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const;      // -1 without one
    int destructiveButtonIndex() const; // -1 without one

    // Shows the sheet in the view's window (the key window when the view is
    // in none).
    void showInView(const View* view);
    void show() { showInView(nullptr); }
    bool isVisible() const { return isShown(); }
    void dismissWithClickedButtonIndex(int buttonIndex);
    // The drawn sheet: the title and the buttons in this numbering, the
    // cancel and destructive ones in their styles (its onButton unset).
    std::shared_ptr<AlertViewPanel> makePanel() const;

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::ActionSheet; }
    std::vector<std::string> buttonTitles() const override { return buttons_; }
    using PresentationListItem::answer;
    bool answer(size_t index) override;
    void dismiss() override;
    // The back key chooses the cancel button; without one the sheet keeps
    // the key.
    bool handleBack() override { return hasCancel_ && answer(static_cast<size_t>(cancelButtonIndex())); }

private:
    std::string title_;
    std::vector<std::string> buttons_;
    bool hasCancel_ = false;
    bool hasDestructive_ = false;
    int tag_ = 0;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::shared_ptr<AlertViewPanel> panel_;
};

using ActionSheetRef = std::shared_ptr<ActionSheet>;

} // namespace platform
