#pragma once

#include "Image.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class CaptureSession;
class ImageView;
} // namespace platform
class QV_ZPCamera_QVVC;

// Told the photo the camera screen took, or the video it recorded (the
// file and its length in whole seconds; this camera records none yet).
class QV_ZPCamera_QVVCDelegate {
public:
    virtual ~QV_ZPCamera_QVVCDelegate() = default;
    virtual void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) = 0;
    virtual void cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC& camera, const std::string& videoPath,
                                                int64_t timeLen) {
        (void)camera, (void)videoPath, (void)timeLen;
    }
};

// The camera screen: the running camera's picture filling the body, the
// shutter below it and a switch between the back and front cameras. In
// photo mode the shutter takes a photo, hands it to the delegate and closes
// the screen. The camera starts when the screen is built (the platform asks
// the user's permission first when it has not been given) and stops when
// it closes.
//
// Create it with std::make_shared, set the delegate and isPhoto, call
// init(), then push it. Main thread only.
class QV_ZPCamera_QVVC : public TGBaseViewController {
public:
    static constexpr double kShutterSide = 66;
    static constexpr const char* kShutterLabel = "camera.shutter";

    QV_ZPCamera_QVVC();
    ~QV_ZPCamera_QVVC() override;

    void setCameraDelegate(std::weak_ptr<QV_ZPCamera_QVVCDelegate> delegate) { cameraDelegate = std::move(delegate); }
    void setIsPhoto(bool photo) { isPhoto = photo; }

    std::weak_ptr<QV_ZPCamera_QVVCDelegate> cameraDelegate;
    bool isPhoto = true;

    void init();
    // The shutter: takes the photo (photo mode).
    void takePhoto();
    void switchCamera();
    void actionQuit() override;

    std::shared_ptr<platform::CaptureSession> session;
    std::shared_ptr<platform::ImageView> preview;
    std::shared_ptr<platform::Button> shutterButton;
    // Why the camera could not start; empty while it runs.
    std::string cameraError;

private:
    bool taking_ = false;
};
