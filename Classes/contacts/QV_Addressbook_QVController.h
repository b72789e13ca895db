#pragma once

#include "QV_ZPNewFriend_QVViewController.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>

namespace platform {
class Button;
}
class QV_AddressbookSwitch_QVController;
class QV_SegmentSwitch;
class QV_ZPFriend_QVViewController;

// The contacts tab (the main screen's addressbookVC, built once after
// login and kept until logout): the title bar with the add button and,
// below it, the pager of the friend list (on screen), the group list and
// the new-friend list; all three are loaded when the tab is built and stay
// subscribed to their notifications. The page selector (addressSwitch) is
// built but not placed: the group and new-friend lists open from the
// friend list's header rows. Create, then init().
class QV_Addressbook_QVController : public TGBaseViewController {
public:
    static constexpr const char* kAddImage = "QV_addressbook_add";
    static constexpr double kAddButtonThrottleSeconds = 1;

    QV_Addressbook_QVController();
    ~QV_Addressbook_QVController() override;

    void init();
    void setupSwitchVC();
    void buildTop();
    // The add button: the add-friend page when the configuration allows
    // searching for friends, else the button hides for the tab's life.
    void onMore();
    void onSearch();
    // The red dot of the new-friend segment: shown for a count above 0.
    void showNewMsgCount(int64_t count);
    bool isNewFriendDotShown() const;
    // Closes any open keyboard in the pager.
    void switchVCHandler();

    std::shared_ptr<platform::Button> addButton;
    std::shared_ptr<platform::Button> moreBtn;
    std::shared_ptr<QV_AddressbookSwitch_QVController> switchVC;
    std::shared_ptr<QV_SegmentSwitch> addressSwitch;
    // Page 0.
    std::shared_ptr<QV_ZPFriend_QVViewController> friendVC() const;

private:
    void segmentTapped(int64_t index);
    bool newFriendDotShown_ = false;
};
