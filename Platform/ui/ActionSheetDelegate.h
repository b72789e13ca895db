#pragma once

namespace platform {

class ActionSheet;

// Hears which button of an ActionSheet was chosen. Held weakly by the sheet.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) = 0;
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {
        (void)sheet;
        (void)buttonIndex;
    }
};

} // namespace platform
