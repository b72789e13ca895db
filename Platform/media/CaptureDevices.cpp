#include "CaptureDevices.h"

#include "Log.h"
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

void postAnswer(std::function<void(bool)> completion, bool granted) {
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), granted] { completion(granted); });
}

} // namespace

void CaptureAccessPrompt::answer(bool granted) {
    if (answered_) return;
    answered_ = true;
    auto owner = owner_.lock();
    if (!owner) return;
    owner->status(mediaType_) = granted ? CaptureAuthorization::Authorized : CaptureAuthorization::Denied;
    owner->openPrompt(mediaType_).reset();
    for (auto& completion : completions_) postAnswer(std::move(completion), granted);
    completions_.clear();
}

CaptureDevices::CaptureDevices() : cameras_(defaultCameras()) {}

CaptureDevices& CaptureDevices::shared() {
    auto& slot = sharedSlot<CaptureDevices>();
    if (!slot) slot.reset(new CaptureDevices());
    return *slot;
}

void CaptureDevices::resetForTesting() { sharedSlot<CaptureDevices>().reset(); }

std::optional<CameraDevice> CaptureDevices::camera(CameraPosition position) const {
    for (const auto& camera : cameras_) {
        if (camera.position == position) return camera;
    }
    return std::nullopt;
}

void CaptureDevices::setCameras(std::vector<CameraDevice> cameras) { cameras_ = std::move(cameras); }

CaptureAuthorization& CaptureDevices::status(CaptureMediaType type) {
    return type == CaptureMediaType::Video ? video_ : audio_;
}

std::shared_ptr<CaptureAccessPrompt>& CaptureDevices::openPrompt(CaptureMediaType type) {
    return type == CaptureMediaType::Video ? openVideoPrompt_ : openAudioPrompt_;
}

CaptureAuthorization CaptureDevices::authorizationStatus(CaptureMediaType type) const {
    return type == CaptureMediaType::Video ? video_ : audio_;
}

void CaptureDevices::setAuthorizationStatus(CaptureMediaType type, CaptureAuthorization status) {
    this->status(type) = status;
}

void CaptureDevices::setAccessPromptPresenter(std::function<void(std::shared_ptr<CaptureAccessPrompt>)> presenter) {
    presenter_ = std::move(presenter);
}

void CaptureDevices::requestAccess(CaptureMediaType type, std::function<void(bool granted)> completion) {
    const CaptureAuthorization now = status(type);
    if (now != CaptureAuthorization::NotDetermined) {
        postAnswer(std::move(completion), now == CaptureAuthorization::Authorized);
        return;
    }
    if (auto& open = openPrompt(type)) {
        open->completions_.push_back(std::move(completion));
        return;
    }
    if (!presenter_) {
        ZPLOG_WARN("capture: nobody to ask for access; answered no");
        postAnswer(std::move(completion), false);
        return;
    }
    std::shared_ptr<CaptureAccessPrompt> prompt(new CaptureAccessPrompt(type, weak_from_this()));
    prompt->completions_.push_back(std::move(completion));
    openPrompt(type) = prompt;
    presenter_(prompt);
}

} // namespace platform
