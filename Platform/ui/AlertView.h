#pragma once

#include "PresentationListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AlertViewDelegate;
class AlertViewPanel;
class TextField;

// The index-based alert: a title, a message and buttons numbered from 0, the
// cancel button first when there is one, then the others in order. The
// choice goes to the delegate and to onClick. While shown, the alert keeps
// itself alive (through the presentation list).
class AlertView : public PresentationListItem, public std::enable_shared_from_this<AlertView> {
public:
    // Which text fields the alert asks with.
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    AlertView(std::string title, std::string message, std::string cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);
    ~AlertView() override;

    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string message() const override { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    // Called with the chosen index, after the delegate.
    std::function<void(AlertView&, int buttonIndex)> onClick;

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    // 0 with a cancel button, else -1.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }

    Style alertViewStyle() const { return style_; }
    // Makes the style's text fields (before show()).
    void setAlertViewStyle(Style style);
    // The style's fields: the text (or password) first, then the password.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;
    std::vector<std::shared_ptr<TextField>> textFields() const override { return fields_; }

    // Shows the alert over the key window.
    void show();
    bool isVisible() const { return isShown(); }
    // Takes the alert away as if the button had been chosen, telling the
    // delegate's didDismiss (not its clicked).
    void dismissWithClickedButtonIndex(int buttonIndex);

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::Alert; }
    std::vector<std::string> buttonTitles() const override { return buttons_; }
    using PresentationListItem::answer;
    bool answer(size_t index) override;
    void dismiss() override;
    // The back key chooses the cancel button; without one the alert keeps
    // the key.
    bool handleBack() override { return hasCancel_ && answer(static_cast<size_t>(cancelButtonIndex())); }

private:
    std::string title_;
    std::string message_;
    std::vector<std::string> buttons_;
    bool hasCancel_ = false;
    int tag_ = 0;
    std::weak_ptr<AlertViewDelegate> delegate_;
    Style style_ = Style::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<AlertViewPanel> panel_;
};

using AlertViewRef = std::shared_ptr<AlertView>;

} // namespace platform
