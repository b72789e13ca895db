#pragma once

#include "MessageComposer.h"
#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
class Label;
} // namespace platform

// The desktop window's text-message composer: the recipients and the body
// of a platform::MessageComposer, with Send and Cancel. The person's answer
// goes to the composer and the screen closes; the back button cancels.
// Nothing is sent anywhere. `install()` makes it the presenter of every
// composer (the desktop executable does so at start). Main thread only.
class ZPDesktopMessageComposer : public TGBaseViewController {
public:
    ZPDesktopMessageComposer() : TGBaseViewController(kScreenDefaults) {}
    static void install();

    void init(const std::shared_ptr<platform::MessageComposer>& composer);
    void actionQuit() override;
    void send();

    std::shared_ptr<platform::Label> recipientsLabel;
    std::shared_ptr<platform::Label> bodyLabel;
    std::shared_ptr<platform::Button> sendButton;
    std::shared_ptr<platform::Button> cancelButton;

private:
    std::shared_ptr<platform::MessageComposer> composer_;
};
