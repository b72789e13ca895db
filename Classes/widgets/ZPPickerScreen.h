#pragma once

#include "TGBaseViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// The body of a plain picker screen: the header with the back button and a
// title, one row a choice in the body, and, for pickers of several
// choices, a confirm button on the right of the header. A tap on a row of
// a single-choice picker is the choice (didTapRow); on a multiple-choice
// picker it marks or unmarks the row, in the order of the taps (chosen),
// and the confirm button ends the choice (didConfirm). Main thread only.
class ZPPickerScreen : public TGBaseViewController {
public:
    ZPPickerScreen() : TGBaseViewController(kScreenDefaults) {}
    static constexpr double kRowHeight = 56;
    static constexpr const char* kChosenMark = "\u2713 ";

    // Builds the header and the body; call once from the screen's init().
    void buildPicker(const std::string& title, bool multiple);
    // The rows, replacing those shown; the marks go.
    void setRows(const std::vector<std::string>& titles, double top = 0);

    // A tap on row `index` (the rows' buttons call it).
    void tapRow(std::size_t index);
    // The confirm button.
    void confirm() { didConfirm(); }

    bool multiple = false;
    std::vector<std::shared_ptr<platform::Button>> rows;
    std::shared_ptr<platform::Button> confirmButton;
    // The marked rows, in the order they were marked.
    std::vector<std::size_t> chosen;

protected:
    virtual void didTapRow(std::size_t index) { (void)index; }
    virtual void didConfirm() {}

private:
    std::vector<std::string> titles_;
};
