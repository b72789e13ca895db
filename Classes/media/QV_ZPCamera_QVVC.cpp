#include "QV_ZPCamera_QVVC.h"

#include "Button.h"
#include "CaptureSession.h"
#include "ImageView.h"
#include "Log.h"
#include "MediaDecoder.h"
#include "ScrollView.h"

QV_ZPCamera_QVVC::QV_ZPCamera_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPCamera_QVVC::~QV_ZPCamera_QVVC() {
    if (session) session->stop();
}

void QV_ZPCamera_QVVC::init() {
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(platform::Color::blackColor());
    const platform::Rect body = qv_tableBody->bounds();
    preview = std::make_shared<platform::ImageView>(
        platform::Rect(0, 0, body.width(), body.height() - kShutterSide - 40));
    preview->setContentMode(platform::ImageContentMode::AspectFill);
    preview->setClipsToBounds(true);
    qv_tableBody->addSubview(preview);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    shutterButton = std::make_shared<platform::Button>(platform::Rect(
        (body.width() - kShutterSide) / 2, body.height() - kShutterSide - 20, kShutterSide, kShutterSide));
    shutterButton->setBackgroundColor(platform::Color::whiteColor());
    shutterButton->setCornerRadius(kShutterSide / 2);
    shutterButton->setBorderWidth(4);
    shutterButton->setBorderColor(platform::Color::lightGrayColor());
    shutterButton->setAccessibilityLabel(kShutterLabel);
    shutterButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPCamera_QVVC&>(*self).takePhoto();
    });
    qv_tableBody->addSubview(shutterButton);

    auto switcher = std::make_shared<platform::Button>(
        platform::Rect(body.width() - 70, body.height() - kShutterSide / 2 - 20 - 18, 56, 36));
    switcher->setTitle("⟲");
    switcher->setTitleColor(platform::Color::whiteColor());
    switcher->setAccessibilityLabel("camera.switch");
    switcher->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPCamera_QVVC&>(*self).switchCamera();
    });
    qv_tableBody->addSubview(switcher);

    session = platform::CaptureSession::create(platform::CameraPosition::Back);
    session->setFrameHandler([weak](const platform::VideoFrame& frame) {
        if (auto self = weak.lock()) {
            auto& camera = static_cast<QV_ZPCamera_QVVC&>(*self);
            if (camera.preview) camera.preview->setImage(frame.image);
        }
    });
    session->setErrorHandler([weak](const std::string& error) {
        ZPLOG_WARN("camera: {}", error);
        if (auto self = weak.lock()) static_cast<QV_ZPCamera_QVVC&>(*self).cameraError = error;
    });
    if (!session->start(&cameraError)) ZPLOG_WARN("camera: not started: {}", cameraError);
}

void QV_ZPCamera_QVVC::switchCamera() {
    if (session) session->rotateCamera();
}

void QV_ZPCamera_QVVC::takePhoto() {
    if (!session || !isPhoto || taking_) return;
    taking_ = true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    session->capturePhoto([weak](platform::ImageRef photo, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        auto& camera = static_cast<QV_ZPCamera_QVVC&>(*self);
        camera.taking_ = false;
        if (!photo) {
            ZPLOG_WARN("camera: no photo: {}", error);
            camera.cameraError = error;
            return;
        }
        if (auto delegate = camera.cameraDelegate.lock()) delegate->cameraVC(camera, photo);
        camera.actionQuit();
    });
}

void QV_ZPCamera_QVVC::actionQuit() {
    if (session) session->stop();
    TGBaseViewController::actionQuit();
}
