#pragma once

#include "TGBaseViewController.h"

// The user's courses: saved series of chat messages, opened, renamed,
// deleted, or replayed into a conversation.
//
// Create it with std::make_shared, call init(), then push it. Main thread
// only.
class QV_ZPCourseList_QVVC : public TGBaseViewController {
public:
    QV_ZPCourseList_QVVC();
    ~QV_ZPCourseList_QVVC() override;

    void init();
};
