#pragma once

#include "ZPPickerScreen.h"

#include <memory>
#include <vector>

class ZPAddressBook;

// The screen that invites phone contacts by SMS, so far in its least form:
// its title and one row a phone contact ("name  number"), several to mark.
// init(), push. Main thread only.
class QV_ZPInviteAddressBook_QVVC : public ZPPickerScreen {
public:
    void init();

    std::vector<std::shared_ptr<ZPAddressBook>> contacts;
};
