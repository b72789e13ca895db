#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Button;
class View;
}

// The contacts tab (the main screen's addressbookVC): the header and the
// new-friends entry with its red dot, and, so far in their least form, the
// stored friends (remark, else nickname; not the new-friends entry
// "10001" nor the payment notices "1100"), one row each, read again each
// time the tab appears and when the list changed
// (QV_ZPUserObject::kNewFriendNotification); a tap opens the chat with
// that friend. The searchable contact list comes with the contacts
// screens. Create, then init().
class QV_Addressbook_QVController : public TGBaseViewController {
public:
    static constexpr double kRowHeight = 56;

    QV_Addressbook_QVController();
    ~QV_Addressbook_QVController() override;

    void init();
    void viewWillAppear(bool animated) override;
    // Reads the friends from the store and rebuilds their rows.
    void reloadFriends();
    std::vector<std::shared_ptr<platform::Button>> friendRows;
    // Shows the new-friends red dot for a count above 0, hides it for 0.
    void showNewMsgCount(int64_t count);

    std::shared_ptr<platform::View> newFriendDot;
};

// The list of friend requests; created with init() and pushed.
class QV_ZPNewFriend_QVViewController : public TGBaseViewController {
public:
    void init();
};
