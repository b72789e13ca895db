#pragma once

#include "TGBaseViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Button;
}
class QV_ZPUserObject;

// The report screen, so far in its least form: the header and one row per
// reason; a tap hands the reported row and the reason's id (1 to the
// number of reasons) to onReport and closes the screen.
//
// Create it with std::make_shared, set `user` and onReport, init(), push.
// Main thread only.
class QV_ZPReportUser_QVVC : public TGBaseViewController {
public:
    static constexpr double kRowHeight = 50;

    QV_ZPReportUser_QVVC();

    std::shared_ptr<QV_ZPUserObject> user;
    // A web page is reported: its reasons instead of a person's.
    bool isUrl = false;
    std::function<void(const std::shared_ptr<QV_ZPUserObject>& user, int reasonId)> onReport;

    void init();
    // The reasons' text keys, reason id 1 first.
    static const std::vector<std::string>& reasons();
    static const std::vector<std::string>& urlReasons();
    void chooseReason(int reasonId);

    std::vector<std::shared_ptr<platform::Button>> rows;
};
