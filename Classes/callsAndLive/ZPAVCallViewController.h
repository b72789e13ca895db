#pragma once

#include "ViewController.h"
#include "ZPCallScreenViews.h"

#include <string>
#include <string_view>

// The call and meeting screen: the room, the kind and the hang-up button.
// It is not pushed: show() lays its view over the key window with the
// screen's bounds and makes it the meeting object's running meeting;
// hangUp() takes it away and ends the meeting. The conference media
// itself is not carried yet. Main thread only.
class ZPAVCallViewController : public platform::ViewController {
public:
    // ---- entry fields
    // The conference room.
    std::string roomNum;
    bool isAudio = false;
    bool isGroup = false;
    std::string toUserName;

    void loadView() override;
    void viewDidLoad() override;

    void show();
    void hangUp();

    // The room on the conference component's default server; empty while
    // no server is configured.
    std::string conferenceAddress() const;
    // Whether the text can name a conference room: letters, digits and
    // ".", "_", "-", "@", at most 128 of them.
    static bool isRoomName(std::string_view text);

    ZPCallScreenViews views;
};
