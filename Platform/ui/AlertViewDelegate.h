#pragma once

namespace platform {

class AlertView;

// Hears which button of an AlertView was chosen. Held weakly by the alert.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The chosen button's index (the cancel button is 0 when there is one).
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) = 0;
    // After the alert left the screen.
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
        (void)alert;
        (void)buttonIndex;
    }
};

} // namespace platform
