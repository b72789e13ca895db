#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
class TextField;
} // namespace platform
class ZPAddressBook;

// The create-group form, so far in its least form: its title, the group's
// name field (roomName, which the opener may preset) and, for a group of
// phone contacts (isAddressBook), the names of the contacts it will offer
// as the first members (addressBookArr). Creating the group is not here
// yet. Create, set the fields, init(), push. Main thread only.
class QV_ZPNewRoom_QVVC : public TGBaseViewController {
public:
    QV_ZPNewRoom_QVVC() : TGBaseViewController(kScreenDefaults) {}
    void init();

    bool isAddressBook = false;
    std::vector<std::shared_ptr<ZPAddressBook>> addressBookArr;
    std::shared_ptr<platform::TextField> roomName;
    std::shared_ptr<platform::Label> membersLabel;
};
