#pragma once

#include "View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Button;
class SearchBar;
class TextField;

// What a search bar asks and tells. Every hook is optional; a missing
// "should" hook allows.
struct SearchBarDelegate {
    std::function<bool(SearchBar&)> shouldBeginEditing;
    std::function<void(SearchBar&)> textDidBeginEditing;
    std::function<void(SearchBar&)> textDidEndEditing;
    // After typing changed the text (not after setText).
    std::function<void(SearchBar&, const std::string& text)> textDidChange;
    // The keyboard's search (return) key.
    std::function<void(SearchBar&)> searchButtonClicked;
    // The cancel button. Without this hook the bar stops editing itself.
    std::function<void(SearchBar&)> cancelButtonClicked;
};

// A rounded search field with a placeholder and, beside it, a cancel
// button. The cancel button shows while showsCancelButton is on, or while
// editing when showsCancelButtonWhileEditing (the default) is.
class SearchBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kCancelWidth = 60;

    explicit SearchBar(Rect frame = {});
    ~SearchBar() override;
    std::string className() const override { return "SearchBar"; }

    const std::string& text() const;
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);

    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    bool showsCancelButtonWhileEditing() const { return whileEditing_; }
    void setShowsCancelButtonWhileEditing(bool shows);
    bool isCancelButtonShown() const;
    bool isEditing() const;

    Color barTintColor() const { return barTint_; }
    void setBarTintColor(Color c);

    SearchBarDelegate& delegate() { return delegate_; }
    // The field and the cancel button (subviews once the bar is in a view
    // tree).
    std::shared_ptr<TextField> searchField();
    std::shared_ptr<Button> cancelButton();

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    // The text, or the placeholder while empty.
    std::string visibleText() const override;

private:
    void attachSubviews();
    void updateCancelButton();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    SearchBarDelegate delegate_;
    bool showsCancelButton_ = false;
    bool whileEditing_ = true;
    Color barTint_ = Color::white(0.94);
};

} // namespace platform
