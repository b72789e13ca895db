#pragma once

// The list of live rooms, in its first form: the title and the header's
// button that starts a room of the user's own, which for now opens the
// create form directly; what the form hands over is shown as a toast. The
// rooms, their requests and the way into a room come with the room screen.
// Create, then init() and push. Main thread only.

#include "QV_CreateLiveRoomNVVC.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
}

class QV_ZPLive_QVViewController : public TGBaseViewController, public ZPCreateLiveRoomDelegate {
public:
    static constexpr double kCreateButtonSide = 24;
    static constexpr const char* kCreateImage = "im_003_more_button_normal";

    QV_ZPLive_QVViewController();
    void init();

    // The header's button: opens the create form.
    std::shared_ptr<platform::Button> createButton;
    void createButtonAction();

    // The form's name and notice, shown as a toast until rooms are created.
    void createLiveRoomDelegate(const std::string& name, const std::string& notice) override;
};
