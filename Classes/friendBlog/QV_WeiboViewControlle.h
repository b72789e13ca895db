#pragma once

#include "TGBaseViewController.h"

#include <memory>

class QV_ZPUserObject;

// The friend-circle feed, in its least form: the header, for the user
// whose feed it shows. The posts come with the feed screens.
// Set `user`, then init() and push. Main thread only.
class QV_WeiboViewControlle : public TGBaseViewController {
public:
    QV_WeiboViewControlle() : TGBaseViewController(kScreenDefaults) {}
    void init();

    std::shared_ptr<QV_ZPUserObject> user;
};
