#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform

// The QR card, so far in its least form: a white card with the person's
// nickname and id (type 1, a user card) and a close button; presented
// modally. Set the fields, init(), present. Main thread only.
class QV_QRCode_QVViewController : public TGBaseViewController {
public:
    static constexpr int kTypeUser = 1;

    int type = 0;
    std::string qv_userId;
    std::string qv_nickName;

    void init();
    // The close button: dismisses the card.
    void onClose();

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> idLabel;
    std::shared_ptr<platform::Button> closeButton;
};
