#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

// A screen the contacts tab opens that is not here yet: its title, a back
// button and a line saying it is coming. Set the title, then init().
class QV_ZPContactsComingScreen : public TGBaseViewController {
public:
    QV_ZPContactsComingScreen() : TGBaseViewController(kScreenDefaults) {}
    void init();
    std::shared_ptr<platform::Label> noticeLabel;
};
