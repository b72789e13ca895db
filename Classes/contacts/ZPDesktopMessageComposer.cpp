/*
 * Shows a text message's recipients and body on a pushed screen and passes the person's choice
 * back to the composer that asked. install() registers a presenter that makes a new screen for
 * each composer and runs init() before pushing it. The screen then keeps the composer in composer_
 * until send() or actionQuit() takes it out, so this screen answers it at most once.
 */
#include "ZPDesktopMessageComposer.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "ZPNavigation.h"

#include <utility>

using platform::Color;
using platform::Rect;

void ZPDesktopMessageComposer::install() {
    platform::MessageComposer::setPresenter([](const std::shared_ptr<platform::MessageComposer>& composer) {
        const auto navigation = ZPNavigation::appNavigator();
        if (!composer) return;
        // With nothing to push onto, the composer is cancelled at once, so it still gets an
        // answer.
        if (!navigation) {
            ZPLOG_WARN("text composer: no navigation to show it on; cancelled");
            composer->cancel();
            return;
        }
        auto screen = std::make_shared<ZPDesktopMessageComposer>();
        screen->init(composer);
        navigation->pushViewController(screen, true);
    });
}

void ZPDesktopMessageComposer::init(const std::shared_ptr<platform::MessageComposer>& composer) {
    // Stored before the early return below, so that leaving the screen can still cancel the
    // composer when there is no body view to fill.
    composer_ = composer;
    setTitle(localized("ZPDesktop_SmsComposerTitle"));
    createHeadAndFoot();
    if (!qv_tableBody || !composer) return;
    const double width = qv_tableBody->bounds().width();
    std::string to;
    // The separator goes in only once `to` has text: "111" and "222" become "111, 222".
    for (const auto& number : composer->recipients) to += (to.empty() ? "" : ", ") + number;
    recipientsLabel = std::make_shared<platform::Label>(Rect(15, 10, width - 30, 40));
    recipientsLabel->setNumberOfLines(0);
    recipientsLabel->setFont(platform::Font::systemFont(15));
    recipientsLabel->setText(localized("ZPDesktop_SmsRecipients") + " " + to);
    qv_tableBody->addSubview(recipientsLabel);
    bodyLabel = std::make_shared<platform::Label>(Rect(15, 60, width - 30, 120));
    bodyLabel->setNumberOfLines(0);
    bodyLabel->setFont(platform::Font::systemFont(15));
    bodyLabel->setTextColor(Color::white(0.2));
    bodyLabel->setBackgroundColor(Color::white(0.95));
    bodyLabel->setText(composer->body);
    qv_tableBody->addSubview(bodyLabel);

    // The screen holds the buttons and the buttons hold these handlers; a shared pointer captured
    // here would close that circle and keep the screen alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Leaves three gaps of 15: at width 375 each button is 165 wide, Cancel covers 15 to 180 and
    // Send 195 to 360.
    const double buttonWidth = (width - 45) / 2;
    cancelButton = std::make_shared<platform::Button>(Rect(15, 200, buttonWidth, 44));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(Color::white(0.2));
    cancelButton->setBackgroundColor(Color::white(0.9));
    cancelButton->setCornerRadius(6);
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<ZPDesktopMessageComposer>(weak.lock())) self->actionQuit();
    });
    qv_tableBody->addSubview(cancelButton);
    sendButton = std::make_shared<platform::Button>(Rect(30 + buttonWidth, 200, buttonWidth, 44));
    sendButton->setTitle(localized("ZP_Send"));
    sendButton->setTitleColor(Color::whiteColor());
    sendButton->setBackgroundColor(Color::rgba(0.310, 0.773, 0.341));
    sendButton->setCornerRadius(6);
    sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<ZPDesktopMessageComposer>(weak.lock())) self->send();
    });
    qv_tableBody->addSubview(sendButton);
}

void ZPDesktopMessageComposer::send() {
    // composer_ is emptied before the call, so a second tap, or a quit set off from inside send(),
    // finds null and gives no second answer.
    auto composer = std::exchange(composer_, nullptr);
    if (composer) composer->send();
    TGBaseViewController::actionQuit();
}

void ZPDesktopMessageComposer::actionQuit() {
    // Closed without sending: the composer's cancel.
    if (auto composer = std::exchange(composer_, nullptr)) composer->cancel();
    TGBaseViewController::actionQuit();
}
