#include "DesktopPermissionPrompts.h"

#include "AlertView.h"
#include "AudioSession.h"
#include "CaptureDevices.h"
#include "LocationService.h"
#include "QV_ZPConstant.h"

#include <memory>

namespace {

// One question with "Don't Allow" (index 0) and "OK" (index 1): the
// request's purpose, else the general question of the key.
void desktopPermissionAsk(const std::string& purpose, const char* messageKey, std::function<void(bool)> answer) {
    auto alert = platform::AlertView::make(localized("ZPDesktop_PermissionTitle"),
                                           purpose.empty() ? localized(messageKey) : purpose, {},
                                           localized("ZPDesktop_DontAllow"), {localized("ZPDesktop_Allow")});
    alert->onClick = [answer = std::move(answer)](platform::AlertView&, int index) { answer(index == 1); };
    alert->show();
}

} // namespace

void installDesktopPermissionPrompts() {
    platform::AudioSession::shared().setRecordPermissionPresenter([] {
        desktopPermissionAsk(platform::AudioSession::shared().recordPermissionPurpose(), "ZPDesktop_MicrophoneQuestion",
                             [](bool granted) { platform::AudioSession::shared().answerRecordPermission(granted); });
    });
    platform::CaptureDevices::shared().setAccessPromptPresenter([](std::shared_ptr<platform::CaptureAccessPrompt> prompt) {
        if (!prompt) return;
        desktopPermissionAsk(prompt->purpose(), "ZPDesktop_CameraQuestion", [prompt](bool granted) {
            if (granted) prompt->allow();
            else prompt->deny();
        });
    });
    platform::LocationService::setPromptPresenter(
        [](const std::shared_ptr<platform::LocationAuthorizationPrompt>& prompt) {
            if (!prompt) return;
            desktopPermissionAsk({}, "ZPDesktop_LocationQuestion", [prompt](bool granted) {
                using Status = platform::LocationAuthorizationStatus;
                const bool always = prompt->scope() == platform::LocationAuthorizationPrompt::Scope::Always;
                prompt->answer(!granted ? Status::Denied : always ? Status::AuthorizedAlways : Status::AuthorizedWhenInUse);
            });
        });
}
