#pragma once

#include "View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TextField;
class Window;

enum class PresentationKind { Alert, ActionSheet, EditMenu, Toast, ProgressHud };

// Something shown over the screens: an alert, a sheet, an edit menu, a toast
// or a progress indicator. While shown it is in PresentationList::shared()
// and its view is in a window; tests and the desktop window read it there
// and answer it as a person would by tapping one of its buttons.
class PresentationListItem {
public:
    virtual ~PresentationListItem();

    virtual PresentationKind kind() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string message() const { return {}; }
    // The buttons a person can choose, by index.
    virtual std::vector<std::string> buttonTitles() const { return {}; }
    // The text fields of an alert asking for input.
    virtual std::vector<std::shared_ptr<TextField>> textFields() const { return {}; }
    // Chooses a button: its handler runs once and the item goes away.
    // False when there is no such button or the item is no longer shown.
    virtual bool answer(size_t index) = 0;
    // The first button with this title.
    bool answer(const std::string& buttonTitle);
    // Takes the item away without choosing anything.
    virtual void dismiss() = 0;
    // The back key came to the item (Window::handleBack): an item that can
    // be closed closes as its cancel would and returns true; the default
    // keeps the key and does nothing (false), as a progress indicator does.
    virtual bool handleBack() { return false; }

    // The view standing for the item in its window (null when it was shown
    // with no window to show it in, or once it is gone).
    std::shared_ptr<View> presentationView() const { return view_; }
    bool isShown() const { return shown_; }

protected:
    // Enters the list (at its end) and puts `view` on top of `window`
    // (filling the window when `fill`). Without a window the item is only
    // listed.
    void enterList(std::shared_ptr<PresentationListItem> self, std::shared_ptr<View> view, Window* window,
                   bool fill = true);
    // Leaves the list and takes the view out of its window.
    void leaveList();
    // Enters the list without showing a view (the view is shown some other
    // way, as a presented controller's).
    void enterListOnly(std::shared_ptr<PresentationListItem> self, std::shared_ptr<View> view);

private:
    std::shared_ptr<View> view_;
    bool shown_ = false;
};

using PresentationListItemRef = std::shared_ptr<PresentationListItem>;

} // namespace platform
