#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextView;
class View;
} // namespace platform

// The complaints and suggestions form: one text box with its hint, a link
// to the guide page on reporting violations (the product web site's
// "/agreement/privacyProtectGuide.html") and a finish button in the header.
//
// No service takes the text: finishing an empty box asks for text, and
// finishing a filled one says the text cannot be sent and keeps it on the
// screen (nothing claims it was submitted).
//
// Create, init(), push. Main thread only.
class QV_ComplaintViewController : public TGBaseViewController {
public:
    static constexpr double kCardHeight = 240;
    static constexpr const char* kGuidePath = "/agreement/privacyProtectGuide.html";

    QV_ComplaintViewController();
    ~QV_ComplaintViewController() override;
    void init();

    std::shared_ptr<platform::Button> finishBtn;
    std::shared_ptr<platform::View> bgView;
    std::shared_ptr<platform::TextView> textView;
    std::shared_ptr<platform::Label> placeHolderLabel;
    std::shared_ptr<platform::Button> guideButton;

    void finishAction();
    void guideAction();
    void textViewDidChange();
    // The guide page's address.
    static std::string guideUrl();

private:
    bool initialised_ = false;
};
