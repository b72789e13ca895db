#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>

namespace platform {
class Label;
}

// Resetting the password of an account-name login by its security
// questions, from step forgetStep. Not built yet: a titled screen that
// says so, with the back button. Set the fields, then init(), then push.
class QV_ForgetPwdForUserViewController : public TGBaseViewController {
public:
    int64_t forgetStep = 1;

    void init();
    std::shared_ptr<platform::Label> noticeLabel;
};
