#pragma once

#include "TGBaseViewController.h"

// The daily sign-in page in its least form: the header with its title and
// a back button; the sign-in red packet comes with the wallet screens.
// Create, init(), push. Main thread only.
class QV_Signature_QVViewController : public TGBaseViewController {
public:
    static constexpr const char* kTitleKey = "Quvo_SignRedPacket_Quvo";
    void init();
};
