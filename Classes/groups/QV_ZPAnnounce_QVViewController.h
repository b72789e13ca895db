#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace platform {
class Label;
}
class QV_RoomData;

// The group's announcements, so far in its least form: the header with its
// title and back button over one line per announcement, newest first.
// Publishing and deleting (for administrators, isAdmin) come later.
//
// Create it with std::make_shared, set isAdmin, room, notices and the title,
// call init(), then push it. Main thread only.
class QV_ZPAnnounce_QVViewController : public TGBaseViewController {
public:
    static constexpr double kRowHeight = 44;

    QV_ZPAnnounce_QVViewController();
    ~QV_ZPAnnounce_QVViewController() override;

    bool isAdmin = false;
    std::shared_ptr<QV_RoomData> room;
    // The announcements as the room's reply lists them ("text" of each).
    nlohmann::json notices = nlohmann::json::array();

    void init();

    std::vector<std::shared_ptr<platform::Label>> rows;
};
