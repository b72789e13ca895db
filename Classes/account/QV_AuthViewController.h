#pragma once

#include "Image.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
}

// The consent screen of a partner app that asks the person to sign in to
// it with this account: the partner's icon (sdkImage, when it handed one
// over), its name ("appName" of infoDic, else fromSchema, the calling
// URL's host) and the question, with "agree" and "cancel". Set the fields,
// then init(), then push.
//
// Both answers close the screen; the partner's sign-in itself (the open
// platform's authorisation) is not built in this app yet, so "agree" only
// says so.
class QV_AuthViewController : public TGBaseViewController {
public:
    QV_AuthViewController();
    ~QV_AuthViewController() override;

    nlohmann::json infoDic;
    platform::ImageRef sdkImage;
    std::string fromSchema;

    void init();
    // The partner's name as shown.
    std::string partnerName() const;
    void agree();

    std::shared_ptr<platform::ImageView> iconView;
    std::shared_ptr<platform::Label> promptLabel;
    std::shared_ptr<platform::Button> agreeButton;
    std::shared_ptr<platform::Button> cancelButton;
};
