#pragma once

#include "TGBaseViewController.h"
#include "ZPCallScreenViews.h"

#include <string>

// The outgoing call screen of a one-to-one call: who is called, the kind of
// call and the hang-up button, which closes it. Set the fields, init(),
// push. The invitation, the ringing and the answer belong to the call
// signalling, which this screen does not carry yet. Main thread only.
class AskCallViewController : public TGBaseViewController {
public:
    static constexpr int kAudioCall = 100;
    static constexpr int kVideoCall = 110;

    // ---- entry fields
    std::string toUserId;
    std::string toUserName;
    // kAudioCall or kVideoCall.
    int type = kAudioCall;
    // The conference address the server gave for this call (clustering),
    // else empty.
    std::string meetUrl;

    void init();
    void viewDidLoad() override;
    // The hang-up button: the screen closes.
    void hangUp();

    bool isVideo() const { return type == kVideoCall; }

    ZPCallScreenViews views;
};
