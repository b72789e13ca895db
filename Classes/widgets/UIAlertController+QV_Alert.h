#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AlertController;
class ImagePicker;
class View;
class ViewController;
} // namespace platform

// Two ready-made system alerts (class operations; main thread).
class UIAlertController_QV_Alert {
public:
    // What the two-button alert reports.
    static constexpr int64_t kOtherButton = 1;
    static constexpr int64_t kCancelButton = 2;

    // The photo-source sheet's texts.
    static constexpr const char* kPhotoMessage = "ZP_ChoosePhoto";
    static constexpr const char* kAlbumTitle = "ZP_PhotoAlbum";
    static constexpr const char* kCameraTitle = "ZP_TakePhoto";
    static constexpr const char* kPhotoCancelTitle = "ZP_Cencal";

    // An alert with the title and message: a cancel button when a cancel
    // title is given (reported as kCancelButton), then the other button
    // (reported as kOtherButton). The block gets the report after the
    // alert has gone; without a block the buttons just close it. Presented
    // animated by `controller`, or over the key window without one.
    static std::shared_ptr<platform::AlertController>
    showAlertViewWithTitle(const std::string& title, const std::string& message, platform::ViewController* controller,
                           std::function<void(int64_t)> block, const std::optional<std::string>& cancelButtonTitle,
                           const std::string& otherButtonTitles);

    // An alert titled `title` with one text field, "ZP_Cencal" and
    // "ZP_Confirm": Confirm hands the field's text (empty too) to
    // `confirmed`. Not shown yet: the caller shows it.
    static std::shared_ptr<platform::AlertController> textAlert(const std::string& title,
                                                                std::function<void(const std::string&)> confirmed);

    // A sheet asking where a photo comes from: "相册" opens the picker on
    // the photo library, "拍照" would open it on the camera (the picker
    // here reads the library only, so it shows nothing and logs why),
    // "取消" closes. Presented animated by `controller`, or over the key
    // window without one. `sourceView` anchors a pop-over on a tablet,
    // which this app does not run on; it is not used.
    static std::shared_ptr<platform::AlertController>
    showPhotoAlerControllerPicker(const std::shared_ptr<platform::ImagePicker>& picker,
                                  platform::ViewController* controller,
                                  const std::shared_ptr<platform::View>& sourceView);
};
