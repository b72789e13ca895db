#pragma once

#include "ViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class ConferenceView;
}

// The call and meeting screen: its view is the conference component's view,
// filling the screen. It is not pushed: show() lays its view over the key
// window with the screen's bounds, makes it the meeting object's running
// meeting and joins the room; when the conference is over for the user (the
// view's hang-up, the conference ended or lost) it runs hangUp(), which
// takes it away and ends the meeting. The rest of the call screen (the mini
// window, invitations, pings, end messages) is not built here. Main thread
// only.
class ZPAVCallViewController : public platform::ViewController {
public:
    // ---- entry fields
    // The conference room.
    std::string roomNum;
    bool isAudio = false;
    bool isGroup = false;
    std::string toUserName;

    void loadView() override;

    void show();
    void hangUp();

    // The screen's view as the conference view.
    std::shared_ptr<platform::ConferenceView> conferenceView();
    // The user's own avatar address for the conference: "<downloadAvatarUrl>
    // avatar/o/<id mod 10000>/<id>.jpg"; empty without a user id.
    static std::string myHeadUrl();

    // The room on the conference component's default server; empty while
    // no server is configured.
    std::string conferenceAddress() const;
    // Whether the text can name a conference room: letters, digits and
    // ".", "_", "-", "@", at most 128 of them.
    static bool isRoomName(std::string_view text);

private:
    void join();
    bool hungUp_ = false;
};
