#pragma once

#include "ZPChatPart.h"

#include <memory>

namespace platform {
class View;
}

// The footer: the input bar (voice switch, text input, emoji and more keys,
// hold-to-talk), the more panel in the keyboard's place, the editing state
// and the footer's place over the keyboard. Least form for now: a white bar
// across the footer, no input.
class ZPChatComposer : public ZPChatPart {
public:
    static constexpr double kInputBarHeight = 58;

    using ZPChatPart::ZPChatPart;

    // Builds the input bar into the footer (again when the rights changed).
    void createFooterSubViews();
    // Ends editing; with `hideFace` the emoji and more panels go too.
    void hideKeyboard(bool hideFace);
    // The voice/keyboard switch.
    void recordSwitch();
    // The saved draft comes back into the input.
    void restoreDraft();
    // What goes into the saved draft when the chat closes.
    void saveDraft();

    std::shared_ptr<platform::View> inputBar;
};
