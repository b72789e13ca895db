#pragma once

#include "TGBaseViewController.h"

#include <memory>

class QV_RoomData;

// A group's shared files, so far in its least form: the header with its
// title over an empty body. Listing, uploading and deleting come later.
//
// Create it with std::make_shared, set `room`, init(), push. Main thread
// only.
class QV_ZPFile_QVViewController : public TGBaseViewController {
public:
    QV_ZPFile_QVViewController();

    std::shared_ptr<QV_RoomData> room;

    void init();
};
