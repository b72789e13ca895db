#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <vector>

class QV_ZPLabelObject;
class QV_ZPUserObject;

// Told the visibility chosen in the who-can-see picker: the option index
// (0 to 3; the visibility is index + 1), the users the picks give, the
// picked labels and the picked single friends.
class VisibelDelegate {
public:
    virtual ~VisibelDelegate() = default;
    virtual void seeVisibel(int index, const std::vector<std::shared_ptr<QV_ZPUserObject>>& users,
                            const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels,
                            const std::vector<std::shared_ptr<QV_ZPUserObject>>& friends) = 0;
};

// The who-can-see picker (being built).
class WhoCanSeeViewController : public TGBaseViewController {
public:
    WhoCanSeeViewController() : TGBaseViewController(kScreenDefaults) {}

    std::weak_ptr<VisibelDelegate> qv_visibelDelegate;
    int type = 1;
    // The composer's own lists, edited in place.
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPLabelObject>>> qv_selLabelsArray;
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPUserObject>>> qv_mailListUserArray;
};
