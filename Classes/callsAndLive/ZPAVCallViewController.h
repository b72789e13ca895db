#pragma once

#include "AppDelegateHooks.h"
#include "Geometry.h"
#include "NotificationCenter.h"
#include "RunLoop.h"
#include "ViewController.h"
#include "ZPNetworkMonitor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Button;
class ConferenceView;
struct ConferenceParticipant;
class Label;
class PanGestureRecognizer;
class View;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPSelectFriends_QVVC;

// The call and meeting screen: one-to-one audio and video calls and
// meetings alike. Its view is the conference component's view, filling the
// screen. It is not pushed: its opener sets the entry fields and calls
// show(), which lays the view over the key window with the screen's bounds.
// Loading the view makes it the meeting object's running meeting (the
// screen keeps itself until it quits), builds the mini window in the app
// delegate's floating container (hidden), joins the room half a second
// later, watches the network (its loss quits at once) and, in a one-to-one
// call, sends a keep-alive (123) every 3 seconds.
//
// Over the conference view: the shrink button (the call goes into the mini
// window, which shows the call time and is dragged about, snapping to a side)
// and, in meetings, the invite button (the friend picker for one's own room,
// the members of a group's room otherwise; the picks get 115 or 120).
//
// The conference terminated (the view's hang-up, the conference ended or
// lost) or hangUp(): a one-to-one call sends its end (104 or 114 with the
// seconds since joining), then the screen quits. A 103, 104, 113 or 114 from
// the peer quits without an end message; a peer that has pinged once and
// then stays silent for ten of the user's pings ends the call with its end
// message and the alert "ZP_AVAbnormalDisconnection". A peer that never
// pings is never declared lost. Every call joins on the component's default
// server (meetUrl is kept, not joined on). Main thread only.
class ZPAVCallViewController : public platform::ViewController, public AppAlertDelegate {
public:
    static constexpr double kJoinDelay = 0.5;
    static constexpr double kNoRoomQuitDelay = 0.5;
    static constexpr double kPingSeconds = 3;
    // Pings sent without one in return before the peer counts as lost.
    static constexpr int kMissedPingLimit = 10;
    static constexpr long kAbnormalAlertTag = 2457;
    static constexpr double kMiniWindowWidth = 80;
    static constexpr double kMiniWindowHeight = 100;
    static constexpr double kMiniWindowTop = 50;
    static constexpr double kMiniWindowMargin = 10;
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kSnapDuration = 0.5;
    static constexpr double kStatusBarRestoreDelay = 1;
    static constexpr const char* kHideImage = "callHide";
    static constexpr const char* kShowImage = "callShow";
    static constexpr const char* kInviteImage = "audio_invite";

    ZPAVCallViewController();
    ~ZPAVCallViewController() override;

    // ---- entry fields
    // The conference room.
    std::string roomNum;
    bool isAudio = false;
    bool isGroup = false;
    // One-to-one: the peer; its end messages and pings alone count.
    std::string toUserId;
    // The name the conference shows for the user; the room's when empty.
    std::string toUserName;
    // One-to-one: the meeting-server address the invitation carried.
    std::string meetUrl;

    void loadView() override;
    void viewDidLoad() override;

    // Sizes the view to the screen and lays it over the key window.
    void show();
    // A group meeting's screen of that room over the key window (its title
    // toUserName), unless a call runs already (QV_ZPMeetingObject::isMeeting):
    // then nothing, and false.
    static bool showMeeting(const std::string& roomNum, bool isAudio, const std::string& toUserName);
    // The user hangs up: as the conference's termination.
    void hangUp();
    // Closes the screen; runs once.
    void actionQuit();

    // ---- the conference's events (its delegate)
    void conferenceJoined();
    void conferenceTerminated();

    // ---- the mini window
    void hideAudioView();
    void showAudioView();
    void panAction(platform::PanGestureRecognizer& gesture);

    // ---- invitations (meetings)
    void onInvite();
    void meetingAddMember(QV_ZPSelectFriends_QVVC& picker);

    // ---- pings and messages
    void sendPing();
    void pingTimerAction();
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg);
    void networkStatusChange();

    // The abnormal-disconnection alert's answer.
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // The screen's view as the conference view.
    std::shared_ptr<platform::ConferenceView> conferenceView();
    // The user's own avatar address for the conference: "<downloadAvatarUrl>
    // avatar/o/<id mod 10000>/<id>.jpg"; empty without a user id.
    static std::string myHeadUrl();
    static std::string getMyHeadUrl() { return myHeadUrl(); }
    // The name a participant's tile shows here: mine for my own tile; for
    // another, my remark for that user, else the stored nickname, else (in
    // a group's meeting) the member's card or user name; empty when nothing
    // is known (the tile keeps the name it joined with).
    std::string participantName(const platform::ConferenceParticipant& participant) const;
    // Another user's name as this user knows them: my remark, else the
    // stored nickname, else (given a group's room) the member's card or
    // user name there; empty when nothing is known.
    static std::string nameKnownHere(const std::string& userId, const std::string& roomJid);
    // "mm:ss" of a call time in seconds (minutes past 99 as they come).
    static std::string callTimeText(int64_t seconds);

    // The room on the conference component's default server; empty while
    // no server is configured.
    std::string conferenceAddress() const;
    // Whether the text can name a conference room: letters, digits and
    // ".", "_", "-", "@", at most 128 of them.
    static bool isRoomName(std::string_view text);

    // Meeting links: the handler of the conference component's opened URLs
    // (a link to the meeting link host with a "room"), which asks the user
    // before the meeting opens. The app delegate registers it at launch.
    static void registerMeetingLinks();
    // Whether the URL is a meeting link; its room and whether it is a video
    // meeting ("type" "video").
    struct MeetingLink {
        std::string room;
        bool isVideo = false;
    };
    static std::optional<MeetingLink> meetingLinkOf(const std::string& url);
    // Opens the meeting screen of a link (asked first); false for no
    // meeting link.
    static bool openMeetingLink(const std::string& url);

    // ---- state, read by tests and the opener
    int64_t timerIndex = 0;
    int pingTimerIndex = 0;
    int pingCount = 0;
    bool isOldVersion = true;
    platform::TimerToken timer;
    platform::TimerToken pingTimer;
    std::shared_ptr<platform::View> subWindow;
    std::shared_ptr<platform::Button> suspensionBtn;
    std::shared_ptr<platform::Label> suspensionLabel;
    // The call time over the full screen, shown from the join.
    std::shared_ptr<platform::Label> callClockLabel;
    platform::Rect subWindowFrame;
    std::shared_ptr<platform::Button> hideBtn;
    std::shared_ptr<platform::Button> recorderBtn;
    std::shared_ptr<QV_ZPSelectFriends_QVVC> selVC;
    bool hasQuit() const { return quit_; }

private:
    void join();
    void buildMiniWindow();
    void addButtons();
    void sendEndMessage();
    void stopPingTimer();

    std::shared_ptr<ZPAVCallViewController> self_;
    bool loaded_ = false;
    bool quit_ = false;
    platform::ObserverToken newMsgObserver_;
    std::unique_ptr<ZPNetworkMonitor::Registration> network_;
};
