#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The kinds of capture the user grants separately.
enum class CaptureMediaType { Video, Audio };

// The user's answer on a kind of capture, numbered as phone platforms
// number it.
enum class CaptureAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

enum class CameraPosition { Unspecified = 0, Back = 1, Front = 2 };

// One camera of the device. This desktop build has no camera hardware: a
// camera films a video file (looped) or, without one, a generated test
// pattern (CaptureSession.h).
struct CameraDevice {
    std::string uniqueId;
    std::string name;
    CameraPosition position = CameraPosition::Back;
    bool hasFlash = false;
    // The local video file it films (read on the main loop); empty: the
    // test pattern.
    std::string sourcePath;
    // The test pattern's size in pixels and rate in frames per second.
    int width = 640;
    int height = 480;
    double frameRate = 30;
};

// The question "may the app use the camera?" while it is on screen. The
// desktop window or a test answers it, once.
class CaptureDevices;

class CaptureAccessPrompt {
public:
    CaptureMediaType mediaType() const { return mediaType_; }
    // What the request that opened it wants the camera for; empty: the
    // app's general question.
    const std::string& purpose() const { return purpose_; }
    bool isAnswered() const { return answered_; }
    void allow() { answer(true); }
    void deny() { answer(false); }

private:
    friend class CaptureDevices;
    CaptureAccessPrompt(CaptureMediaType type, std::weak_ptr<CaptureDevices> owner, std::string purpose)
        : mediaType_(type), owner_(std::move(owner)), purpose_(std::move(purpose)) {}
    void answer(bool granted);

    CaptureMediaType mediaType_;
    std::weak_ptr<CaptureDevices> owner_;
    std::string purpose_;
    bool answered_ = false;
    std::vector<std::function<void(bool)>> completions_;
};

// The device's cameras and the user's capture permissions. By default a
// back camera with a flash and a front camera without, both filming the
// test pattern (or the video file $ZPCHAT_CAMERA_SOURCE names, read when
// the cameras are made). The permissions are the device's for the app
// (PrivacySettings, kept across restarts); the microphone's is the one the
// audio session asks for (AudioSession's record permission), so audio
// capture asks through that session's prompt. Main thread only.
class CaptureDevices : public std::enable_shared_from_this<CaptureDevices> {
public:
    static CaptureDevices& shared();

    // ---- cameras
    const std::vector<CameraDevice>& cameras() const { return cameras_; }
    size_t cameraCount() const { return cameras_.size(); }
    // The first camera at the position; nullopt when there is none.
    std::optional<CameraDevice> camera(CameraPosition position) const;
    // Replaces the cameras (a test's, or the desktop's set-up: an empty
    // list is a device without a camera).
    void setCameras(std::vector<CameraDevice> cameras);

    // ---- permissions
    CaptureAuthorization authorizationStatus(CaptureMediaType type) const;
    // Asks the user when nothing is decided yet (through the prompt
    // presenter, the audio session's for the microphone; one prompt per
    // kind at a time, later requests wait for its answer), which then
    // decides the status. `purpose` says what the device is wanted for
    // (the prompt shows it). `completion` gets whether access is granted,
    // always on a later turn of the main loop. With no presenter registered
    // nobody can be asked: the answer is no and the status stays
    // undetermined.
    void requestAccess(CaptureMediaType type, std::function<void(bool granted)> completion,
                       std::string purpose = {});
    void setAccessPromptPresenter(std::function<void(std::shared_ptr<CaptureAccessPrompt>)> presenter);
    // What the user decided earlier (the system settings' switch).
    void setAuthorizationStatus(CaptureMediaType type, CaptureAuthorization status);

    // Back to the default cameras, nothing decided (the kept answers
    // forgotten), no presenter; prompts still open are answered into
    // nothing.
    static void resetForTesting();
    // The devices as a new process has them: the default cameras, no
    // presenter, no open prompt; the kept answers stay.
    static void relaunchForTesting();

private:
    friend class CaptureAccessPrompt;
    CaptureDevices();

    std::vector<CameraDevice> cameras_;
    std::function<void(std::shared_ptr<CaptureAccessPrompt>)> presenter_;
    std::shared_ptr<CaptureAccessPrompt> openVideoPrompt_;
};

} // namespace platform
