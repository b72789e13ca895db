#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>

namespace platform {
class Label;
class View;
} // namespace platform

// Resetting (or, with isModify, changing) the password of a phone-number
// or account-name login (forgetType 0 or 1). Not built yet: a titled
// screen that says so, with the back button. Set the fields, then init(),
// then push.
class NoVek_forgetPwd_NoVekVC : public TGBaseViewController {
public:
    bool isModify = false;
    int64_t forgetType = 0;

    void init();
    std::shared_ptr<platform::Label> noticeLabel;

    // The centred notice that the reset is not available, on `body`.
    static std::shared_ptr<platform::Label> addUnavailableNotice(platform::View& body);
};
