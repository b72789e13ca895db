#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>

namespace platform {
class View;
}

// The contacts tab (the main screen's addressbookVC): the header and the
// new-friends entry with its red dot. The contact list itself comes with
// the contacts screens. Create, then init().
class QV_Addressbook_QVController : public TGBaseViewController {
public:
    QV_Addressbook_QVController();
    ~QV_Addressbook_QVController() override;

    void init();
    // Shows the new-friends red dot for a count above 0, hides it for 0.
    void showNewMsgCount(int64_t count);

    std::shared_ptr<platform::View> newFriendDot;
};

// The list of friend requests; created with init() and pushed.
class QV_ZPNewFriend_QVViewController : public TGBaseViewController {
public:
    void init();
};
