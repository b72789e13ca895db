#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

// A screen of a title, a back button and a line saying the screen is
// coming ("ZPContacts_NotYetHere"); no screen of the contacts tab opens it
// now. Set the title, then init().
class QV_ZPContactsComingScreen : public TGBaseViewController {
public:
    QV_ZPContactsComingScreen() : TGBaseViewController(kScreenDefaults) {}
    void init();
    std::shared_ptr<platform::Label> noticeLabel;
};
