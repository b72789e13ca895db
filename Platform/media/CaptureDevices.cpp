/*
 * Lists the cameras and decides who may use camera and microphone. The camera's status is kept
 * here through PrivacySettings and asked for with a CaptureAccessPrompt, while microphone requests
 * go to AudioSession, which holds its own queue and presenter. On either path completions are
 * posted to the main run loop, so they do not run inside requestAccess() or the prompt's answer.
 */
#include "CaptureDevices.h"

#include "AudioSession.h"
#include "Log.h"
#include "PrivacySettings.h"
#include "RunLoop.h"
#include "SharedSlot.h"

#include <cstdlib>

namespace platform {

namespace {

std::vector<CameraDevice> defaultCameras() {
    CameraDevice back;
    back.uniqueId = "camera-back";
    back.name = "Back Camera";
    back.position = CameraPosition::Back;
    back.hasFlash = true;
    CameraDevice front;
    front.uniqueId = "camera-front";
    front.name = "Front Camera";
    front.position = CameraPosition::Front;
    // Both film the video file the environment names, when it names one.
    if (const char* film = std::getenv("ZPCHAT_CAMERA_SOURCE"); film && *film)
        back.sourcePath = front.sourcePath = film;
    return {back, front};
}

// The completion is moved into the posted task, so it outlives the prompt or request that held it.
void postAnswer(std::function<void(bool)> completion, bool granted) {
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), granted] { completion(granted); });
}

CaptureAuthorization cameraStatus() {
    const auto kept = PrivacySettings::answer(PrivacySettings::kCamera);
    // The stored number is checked before the cast: one outside Restricted to Authorized, or none,
    // counts as not yet asked.
    if (!kept || *kept < static_cast<int>(CaptureAuthorization::Restricted) ||
        *kept > static_cast<int>(CaptureAuthorization::Authorized))
        return CaptureAuthorization::NotDetermined;
    return static_cast<CaptureAuthorization>(*kept);
}

// NotDetermined is stored as no answer at all, which cameraStatus() reads back as the same.
void setCameraStatus(CaptureAuthorization status) {
    PrivacySettings::setAnswer(PrivacySettings::kCamera, status == CaptureAuthorization::NotDetermined
                                                             ? std::nullopt
                                                             : std::optional<int>(static_cast<int>(status)));
}

} // namespace

void CaptureAccessPrompt::answer(bool granted) {
    // Only the first answer counts; a second one neither changes the stored status nor calls
    // anyone.
    if (answered_) return;
    answered_ = true;
    auto owner = owner_.lock();
    // The prompt holds its owner weakly, so one left over from before relaunchForTesting() does
    // not touch the stored status.
    if (!owner) return;
    setCameraStatus(granted ? CaptureAuthorization::Authorized : CaptureAuthorization::Denied);
    // With the prompt closed and the status stored before any completion runs, a completion that
    // asks again gets the known answer instead of joining this prompt.
    owner->openVideoPrompt_.reset();
    for (auto& completion : completions_) postAnswer(std::move(completion), granted);
    completions_.clear();
}

CaptureDevices::CaptureDevices() : cameras_(defaultCameras()) {}

// Built on first use and again after relaunchForTesting() empties the slot, so a reference should
// not be kept across that call.
CaptureDevices& CaptureDevices::shared() {
    auto& slot = sharedSlot<CaptureDevices>();
    if (!slot) slot.reset(new CaptureDevices());
    return *slot;
}

// Relaunching alone leaves the stored answers in place; here both the camera's and the
// microphone's are forgotten as well.
void CaptureDevices::resetForTesting() {
    relaunchForTesting();
    setCameraStatus(CaptureAuthorization::NotDetermined);
    AudioSession::shared().setRecordPermission(RecordPermission::Undetermined);
}

void CaptureDevices::relaunchForTesting() { sharedSlot<CaptureDevices>().reset(); }

// The first camera at that position wins, and the caller gets a copy that later setCameras() calls
// do not affect.
std::optional<CameraDevice> CaptureDevices::camera(CameraPosition position) const {
    for (const auto& camera : cameras_) {
        if (camera.position == position) return camera;
    }
    return std::nullopt;
}

void CaptureDevices::setCameras(std::vector<CameraDevice> cameras) { cameras_ = std::move(cameras); }

CaptureAuthorization CaptureDevices::authorizationStatus(CaptureMediaType type) const {
    if (type == CaptureMediaType::Video) return cameraStatus();
    const auto kept = PrivacySettings::answer(PrivacySettings::kMicrophone);
    // Read from the store directly, because AudioSession reports a restricted microphone as
    // Denied.
    if (kept == static_cast<int>(CaptureAuthorization::Restricted)) return CaptureAuthorization::Restricted;
    switch (AudioSession::shared().recordPermission()) {
    case RecordPermission::Granted: return CaptureAuthorization::Authorized;
    case RecordPermission::Denied: return CaptureAuthorization::Denied;
    case RecordPermission::Undetermined: break;
    }
    return CaptureAuthorization::NotDetermined;
}

void CaptureDevices::setAuthorizationStatus(CaptureMediaType type, CaptureAuthorization status) {
    if (type == CaptureMediaType::Video) {
        setCameraStatus(status);
    } else if (status == CaptureAuthorization::Restricted) {
        // Written past AudioSession, whose RecordPermission cannot express Restricted.
        PrivacySettings::setAnswer(PrivacySettings::kMicrophone, static_cast<int>(status));
    } else {
        AudioSession::shared().setRecordPermission(status == CaptureAuthorization::Authorized ? RecordPermission::Granted
                                                   : status == CaptureAuthorization::Denied
                                                       ? RecordPermission::Denied
                                                       : RecordPermission::Undetermined);
    }
}

void CaptureDevices::setAccessPromptPresenter(std::function<void(std::shared_ptr<CaptureAccessPrompt>)> presenter) {
    presenter_ = std::move(presenter);
}

void CaptureDevices::requestAccess(CaptureMediaType type, std::function<void(bool granted)> completion,
                                   std::string purpose) {
    const CaptureAuthorization now = authorizationStatus(type);
    if (now != CaptureAuthorization::NotDetermined) {
        postAnswer(std::move(completion), now == CaptureAuthorization::Authorized);
        return;
    }
    if (type == CaptureMediaType::Audio) {
        AudioSession& session = AudioSession::shared();
        // A prompt already open is joined even without a presenter. With neither, the request
        // would wait with nobody to ask, so it is refused; the refusal is not stored and a later
        // request can still ask.
        if (!session.isAskingRecordPermission() && !session.hasRecordPermissionPresenter()) {
            ZPLOG_WARN("capture: nobody to ask for the microphone; answered no");
            postAnswer(std::move(completion), false);
            return;
        }
        session.requestRecordPermission(
            [completion = std::move(completion)](bool granted) mutable { postAnswer(std::move(completion), granted); },
            std::move(purpose));
        return;
    }
    if (openVideoPrompt_) {
        // One prompt serves all requests made while it is open, and its answer goes to each of
        // them. The purpose shown stays that of the first.
        openVideoPrompt_->completions_.push_back(std::move(completion));
        return;
    }
    if (!presenter_) {
        ZPLOG_WARN("capture: nobody to ask for the camera; answered no");
        postAnswer(std::move(completion), false);
        return;
    }
    std::shared_ptr<CaptureAccessPrompt> prompt(new CaptureAccessPrompt(type, weak_from_this(), std::move(purpose)));
    prompt->completions_.push_back(std::move(completion));
    // Set before the presenter runs, since it may answer at once: answer() clears this member, and
    // setting it afterwards would leave an answered prompt open, with later requests queued on it
    // for good. The completion is added earlier for the same reason.
    openVideoPrompt_ = prompt;
    presenter_(prompt);
}

} // namespace platform
