#include "DesktopPermissionPrompts.h"

#include "AlertView.h"
#include "AudioSession.h"
#include "CaptureDevices.h"
#include "LocationService.h"
#include "QV_ZPConstant.h"

#include <memory>

namespace {

// One question with "Don't Allow" (index 0) and "OK" (index 1).
void desktopPermissionAsk(const char* messageKey, std::function<void(bool)> answer) {
    auto alert = platform::AlertView::make(localized("ZPDesktop_PermissionTitle"), localized(messageKey), {},
                                           localized("ZPDesktop_DontAllow"), {localized("ZPDesktop_Allow")});
    alert->onClick = [answer = std::move(answer)](platform::AlertView&, int index) { answer(index == 1); };
    alert->show();
}

} // namespace

void installDesktopPermissionPrompts() {
    platform::AudioSession::shared().setRecordPermissionPresenter([] {
        desktopPermissionAsk("ZPDesktop_MicrophoneQuestion",
                             [](bool granted) { platform::AudioSession::shared().answerRecordPermission(granted); });
    });
    platform::CaptureDevices::shared().setAccessPromptPresenter([](std::shared_ptr<platform::CaptureAccessPrompt> prompt) {
        if (!prompt) return;
        const bool camera = prompt->mediaType() == platform::CaptureMediaType::Video;
        desktopPermissionAsk(camera ? "ZPDesktop_CameraQuestion" : "ZPDesktop_MicrophoneQuestion",
                             [prompt](bool granted) {
                                 if (granted) prompt->allow();
                                 else prompt->deny();
                             });
    });
    platform::LocationService::setPromptPresenter(
        [](const std::shared_ptr<platform::LocationAuthorizationPrompt>& prompt) {
            if (!prompt) return;
            desktopPermissionAsk("ZPDesktop_LocationQuestion", [prompt](bool granted) {
                using Status = platform::LocationAuthorizationStatus;
                const bool always = prompt->scope() == platform::LocationAuthorizationPrompt::Scope::Always;
                prompt->answer(!granted ? Status::Denied : always ? Status::AuthorizedAlways : Status::AuthorizedWhenInUse);
            });
        });
}
