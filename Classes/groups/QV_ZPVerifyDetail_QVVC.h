#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Label;
}
class QV_RoomData;
class QV_ZPChat_QVViewController;
class QV_ZPMessageObject;

// A request to join a group that waits for the owner's or an
// administrator's confirmation, so far in its least form: the header bar
// with its title and back button over the request's notice text.
// Confirming it comes with the group screens. Create it with
// std::make_shared, set `chatVC` (the chat the notice was tapped in), `msg`
// (the notice) and `room`, init(), push. Main thread only.
class QV_ZPVerifyDetail_QVVC : public TGBaseViewController {
public:
    QV_ZPVerifyDetail_QVVC();
    ~QV_ZPVerifyDetail_QVVC() override;

    std::weak_ptr<QV_ZPChat_QVViewController> chatVC;
    std::shared_ptr<QV_ZPMessageObject> msg;
    std::shared_ptr<QV_RoomData> room;

    void init();

    std::shared_ptr<platform::Label> noticeLabel;
};
