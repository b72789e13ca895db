#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class View;
} // namespace platform

// The pushed QR screen of a user (type 1) or a group (type 2): a title bar
// with a save button, and the card link's QR code with the avatar in its
// middle on a pale body. Save renders the code into a picture for the
// photo album. Set the fields, init(), push. Main thread only.
class QV_ZPQRCode_QVViewController : public TGBaseViewController {
public:
    static constexpr double kQrSide = 300;
    static constexpr double kLogoSide = 70;

    int type = 0;
    std::string userId;
    std::string nickName;
    std::string roomJId;

    void init();
    void saveButtonAction();
    // The view drawn into a picture of its bounds (null for none).
    static platform::ImageRef generateViewImage(const std::shared_ptr<platform::View>& view);
    void saveToLibary(const platform::ImageRef& image);
    // The album's answer: a caption, or a toast.
    void imageDidFinishSavingWithError(bool saved);

    std::shared_ptr<platform::ImageView> qrImageView;
    // Made on first use.
    std::shared_ptr<platform::Button> saveButton();

private:
    std::shared_ptr<platform::Button> saveButton_;
};
