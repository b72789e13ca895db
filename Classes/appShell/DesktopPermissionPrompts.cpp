/*
 * Permission questions and a privacy page are both shown as alerts.
 * installDesktopPermissionPrompts gives the microphone, camera and location services a presenter
 * each; all three go through desktopPermissionAsk, whose answer returns to the waiting request.
 * The page is driven by kDesktopPrivacyRows, where each row joins a text key with a function that
 * reads the present answer and one that writes a new one. The page keeps no state of its own: it
 * reads the services whenever it is drawn or tapped.
 */
#include "DesktopPermissionPrompts.h"

#include "AlertView.h"
#include "Application.h"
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
    // Only index 1 grants; any other index the alert reports is passed on as a refusal. The answer
    // is moved into the closure because the tap comes after this call has returned.
    alert->onClick = [answer = std::move(answer)](platform::AlertView&, int index) { answer(index == 1); };
    alert->show();
}

// ---- the app's page of the system settings ----------------------------------------------------------

enum class DesktopPrivacyAnswer { NotAsked, Allowed, NotAllowed };

// One kind of permission on the page. The members are plain function pointers, so only lambdas
// without captures fit.
struct DesktopPrivacyRow {
    // The row's keys are this followed by "Allowed", "NotAllowed" or "NotAsked".
    const char* keyStem;
    DesktopPrivacyAnswer (*read)();
    // Sets allowed or not allowed and nothing else, so a tap cannot bring a row back to NotAsked.
    void (*write)(bool allowed);
};

DesktopPrivacyAnswer desktopMicrophoneAnswer() {
    switch (platform::AudioSession::shared().recordPermission()) {
    case platform::RecordPermission::Granted: return DesktopPrivacyAnswer::Allowed;
    case platform::RecordPermission::Denied: return DesktopPrivacyAnswer::NotAllowed;
    case platform::RecordPermission::Undetermined: break;
    }
    return DesktopPrivacyAnswer::NotAsked;
}

// Restricted and Denied fold into one answer, so the page shows them alike.
DesktopPrivacyAnswer desktopCameraAnswer() {
    switch (platform::CaptureDevices::shared().authorizationStatus(platform::CaptureMediaType::Video)) {
    case platform::CaptureAuthorization::Authorized: return DesktopPrivacyAnswer::Allowed;
    case platform::CaptureAuthorization::Denied:
    case platform::CaptureAuthorization::Restricted: return DesktopPrivacyAnswer::NotAllowed;
    case platform::CaptureAuthorization::NotDetermined: break;
    }
    return DesktopPrivacyAnswer::NotAsked;
}

// Both grants read as allowed; the page does not tell which one is held.
DesktopPrivacyAnswer desktopLocationAnswer() {
    using Status = platform::LocationAuthorizationStatus;
    switch (platform::LocationService::authorizationStatus()) {
    case Status::AuthorizedAlways:
    case Status::AuthorizedWhenInUse: return DesktopPrivacyAnswer::Allowed;
    case Status::Denied:
    case Status::Restricted: return DesktopPrivacyAnswer::NotAllowed;
    case Status::NotDetermined: break;
    }
    return DesktopPrivacyAnswer::NotAsked;
}

// The order here is the order on the page, and the tap handler finds a row by its position. A new
// kind needs a row and a text for each of its three states.
const DesktopPrivacyRow kDesktopPrivacyRows[] = {
    {"ZPDesktop_PrivacyMicrophone", desktopMicrophoneAnswer,
     [](bool allowed) {
         platform::AudioSession::shared().setRecordPermission(allowed ? platform::RecordPermission::Granted
                                                                      : platform::RecordPermission::Denied);
     }},
    {"ZPDesktop_PrivacyCamera", desktopCameraAnswer,
     [](bool allowed) {
         platform::CaptureDevices::shared().setAuthorizationStatus(
             platform::CaptureMediaType::Video,
             allowed ? platform::CaptureAuthorization::Authorized : platform::CaptureAuthorization::Denied);
     }},
    {"ZPDesktop_PrivacyLocation", desktopLocationAnswer,
     [](bool allowed) {
         // The page grants only while-in-use. A person who held AuthorizedAlways and taps the row
         // off and on again ends with AuthorizedWhenInUse.
         platform::LocationService::setKeptAuthorizationStatus(
             allowed ? platform::LocationAuthorizationStatus::AuthorizedWhenInUse
                     : platform::LocationAuthorizationStatus::Denied);
     }},
};

std::string desktopPrivacyRowTitle(const DesktopPrivacyRow& row) {
    const DesktopPrivacyAnswer answer = row.read();
    const char* state = answer == DesktopPrivacyAnswer::Allowed      ? "Allowed"
                        : answer == DesktopPrivacyAnswer::NotAllowed ? "NotAllowed"
                                                                     : "NotAsked";
    // A camera not asked about yet gives the key "ZPDesktop_PrivacyCameraNotAsked".
    return localized(std::string(row.keyStem) + state);
}

// The page: "Done" (index 0), then one row a kind. A tap on a row allows
// what is not allowed (or not asked yet) and takes back what is allowed,
// then shows the page again.
void showDesktopPrivacyPage() {
    std::vector<std::string> rows;
    for (const DesktopPrivacyRow& row : kDesktopPrivacyRows) rows.push_back(desktopPrivacyRowTitle(row));
    auto alert = platform::AlertView::make(localized("ZPDesktop_PrivacyTitle"), localized("ZPDesktop_PrivacyMessage"),
                                           {}, localized("ZPDesktop_PrivacyDone"), std::move(rows));
    alert->onClick = [](platform::AlertView&, int index) {
        // Rows start at index 1, after "Done". With three rows, 1 to 3 pass and index 3 is the
        // location row.
        if (index < 1 || index > static_cast<int>(std::size(kDesktopPrivacyRows))) return;
        const DesktopPrivacyRow& row = kDesktopPrivacyRows[index - 1];
        // The state is read afresh, so a change made since the page was drawn counts.
        row.write(row.read() != DesktopPrivacyAnswer::Allowed);
        // The titles were fixed when this alert was made, so showing the new state takes a new
        // alert.
        showDesktopPrivacyPage();
    };
    alert->show();
}

} // namespace

void installDesktopPermissionPrompts() {
    // The microphone's presenter is given no prompt object, so both purpose and answer go through
    // the shared session. The camera and location callbacks hold their prompt until the tap.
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
            // The purpose is left empty here, so location always shows its general question.
            desktopPermissionAsk({}, "ZPDesktop_LocationQuestion", [prompt](bool granted) {
                using Status = platform::LocationAuthorizationStatus;
                // A grant never exceeds what was asked for: AuthorizedAlways is given only to a
                // request of that scope.
                const bool always = prompt->scope() == platform::LocationAuthorizationPrompt::Scope::Always;
                prompt->answer(!granted ? Status::Denied : always ? Status::AuthorizedAlways : Status::AuthorizedWhenInUse);
            });
        });
    platform::Application::shared().registerUrlHandler("app-settings", [](const std::string&) {
        showDesktopPrivacyPage();
        return true;
    });
}
