#pragma once

#include "TGBaseViewController.h"

// People standing together form a group by typing the same four-digit
// number: the face-to-face group screen.
//
// Create it with std::make_shared, call init(), then push it. Main thread
// only.
class QV_ZPFaceCreateRoom_QVVC : public TGBaseViewController {
public:
    QV_ZPFaceCreateRoom_QVVC();
    ~QV_ZPFaceCreateRoom_QVVC() override;

    void init();
};
