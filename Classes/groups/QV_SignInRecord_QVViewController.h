#pragma once

#include "TGBaseViewController.h"

#include <string>

// The sign-in records of one group room: every member's consecutive
// sign-in days, searchable, with the prize exchange for ticked members.
//
// Create it with std::make_shared, set `roomId` (the room's server id),
// call init(), then push it. Main thread only.
class QV_SignInRecord_QVViewController : public TGBaseViewController {
public:
    QV_SignInRecord_QVViewController();
    ~QV_SignInRecord_QVViewController() override;

    std::string roomId;

    void init();
};
