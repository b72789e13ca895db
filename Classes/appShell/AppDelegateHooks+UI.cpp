/*
 * Connects the hook entries for toasts, alerts, the message overlay and the progress indicator to
 * this app's views. Each assignment replaces the entry held before, so installing again is
 * harmless to the table.
 */
#include "AppDelegateHooks.h"

#include "AlertController.h"
#include "QV_ZPProgressIndicator.h"
#include "Toast.h"
#include "ZPMyTools.h"

void installDesktopAppDelegateHooks() {
    auto& hooks = AppDelegateHooks::shared();
    hooks.toast = [](const std::string& text) { ZPMyTools::showTipView(text); };
    hooks.showMessageOverlay = [](const std::string& text, double seconds) {
        platform::Toast::show(text, seconds);
    };
    hooks.presentAlert = [](const std::shared_ptr<AppAlert>& alert) {
        auto controller = platform::AlertController::make(alert->title, alert->message);
        // The button's position is the index its delegate receives. The action captures the alert
        // by shared_ptr, which keeps it alive until the answer, even if the caller dropped it.
        for (std::size_t i = 0; i < alert->buttons.size(); ++i) {
            const long index = static_cast<long>(i);
            controller->addAction({alert->buttons[i], platform::AlertActionStyle::Default,
                                   [alert, index] { alert->tap(index); }});
        }
        controller->show();
    };
    hooks.presentBlockingAlert = [](const std::string& title, const std::string& message) {
        // No action is added, so the person has no button to dismiss it with.
        platform::AlertController::make(title, message)->show();
    };
    // The shared progress indicator (the profile fetch, the XMPP reconnect).
    hooks.setProgressIndicatorVisible = [](bool visible) {
        if (visible)
            QV_ZPProgressIndicator::sharedInstance()->start();
        else
            QV_ZPProgressIndicator::sharedInstance()->stop();
    };
    hooks.showProgressIndicatorWithText = [](const std::string& text) {
        QV_ZPProgressIndicator::sharedInstance()->start(text);
    };
}
