#pragma once

#include "TGBaseViewController.h"

#include <memory>

class QV_ZPUserObject;
class ZPFriendRemarkSave;

// The settings of one friend, so far in its least form: the header with its
// back button and the remark-and-labels entry (createMarkAndSignle), whose
// hand-back sends the friend's remark and description. Create, set `user`,
// init(), push. Main thread only.
class QV_UserSettingViewController : public TGBaseViewController {
public:
    QV_UserSettingViewController() : TGBaseViewController(kScreenDefaults) {}
    std::shared_ptr<QV_ZPUserObject> user;
    void init();

    // Opens the remark-and-labels screen of `user`.
    void createMarkAndSignle();
    // Its hand-back: the remark and the description are sent.
    void QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    std::shared_ptr<ZPFriendRemarkSave> remarkSave;
};
