#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class Switch;
class View;
} // namespace platform
class QV_RoomData;
class memberData;

// The owner's management of one group room, opened from the information
// page's management row: white cards on the grey page, from the top
//  1. the transfer (role picker type 7) and the administrators (type 2);
//  2. the sign-in switch, with the records row while it is on
//     (isShowSignIn 1);
//  3. eight switch cards, each with its caption under it (switchRows()).
// Every switch change is one "room/update" with its key and 0 or 1, the
// room record written first. The request keeps what it changed: when the
// server accepts, the room's switches are copied into its conversation row
// and, for the switches that have one, a room remind of the change's own
// type and value is posted (for the sign-in first "GroupSignInState", and
// then the room is read again and the cards rebuilt); when it refuses, the
// switch and the room record go back to what they were. The switches marked
// owner-only refuse a user whose role is no longer 1 with a toast and flip
// back, sending nothing.
//
// The administrator change ("room/set/admin", type 3 for an administrator,
// else 2) writes the member's new role into the member table and the room
// record once the server agreed (ZPRoomCommands::setAdministrator). The transfer ("room/transfer") records the
// new creator on the conversation row once the server agreed, then every
// pushed screen goes (popToRootViewController).
//
// Create with std::make_shared, set `room` (the information page's record:
// what is written here is seen there), init(), push. Main thread only.
class QV_ZPGroupManagement_QVVC : public TGBaseViewController, public ZPSelectorTarget {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kRowTextLeft = 15;
    static constexpr double kCardGap = 12;
    static constexpr double kCaptionGap = 2;
    static constexpr double kCaptionFont = 13;
    static constexpr double kBottomPadding = 40;
    static constexpr double kSwitchRight = 15;
    static constexpr int kTagSignIn = 2500;
    static constexpr int kTagNeedVerify = 2458;
    static constexpr int kTagShowMember = 2459;
    static constexpr int kTagAllowSendCard = 2460;
    static constexpr int kTagAllowInvite = 2461;
    static constexpr int kTagAllowUpload = 2462;
    static constexpr int kTagAllowConference = 2463;
    static constexpr int kTagAllowSpeakCourse = 2464;
    static constexpr int kTagAllowForceNotice = 2466;
    static platform::Color pageColor() { return platform::Color::fromRgb(0xF0EFF4); } // 240, 239, 244

    // One switch: its tag, row label and caption keys, the "room/update"
    // key and the room field of that name (none for the sign-in, whose
    // isShowSignIn is 1 when on), whether only the owner may change it, and
    // the room remind type posted after the server agreed (0: none).
    struct SwitchRow {
        int tag;
        const char* label;
        const char* caption;
        const char* key;
        bool QV_RoomData::*field;
        bool ownerOnly;
        int remindType;
    };
    // The sign-in switch first, then the eight switch cards in their order.
    static const std::vector<SwitchRow>& switchRows();
    static const SwitchRow* switchRow(int tag);
    // The room field a switch shows (the sign-in: isShowSignIn is 1).
    static bool fieldValue(const QV_RoomData& room, int tag);
    static void setFieldValue(QV_RoomData& room, int tag, bool on);

    QV_ZPGroupManagement_QVVC();
    ~QV_ZPGroupManagement_QVVC() override;

    std::shared_ptr<QV_RoomData> room;
    void init();

    // ---- built by createContentView
    std::shared_ptr<platform::View> cView;
    // The rows by their label key, the switches by tag, the captions in order.
    std::map<std::string, std::shared_ptr<platform::Button>> rows;
    std::map<int, std::shared_ptr<platform::Switch>> switches;
    std::vector<std::shared_ptr<platform::Label>> captions;
    std::vector<std::shared_ptr<platform::View>> cards;
    void createContentView();

    // The member of the administrator change or the transfer in flight.
    std::shared_ptr<memberData> currentMember;
    // Set by the first sign-in change; every later accepted change then
    // reads the room again.
    bool isSignIn = false;

    // ---- actions
    // The value-changed event of every switch.
    void switchViewAction(platform::Switch& sender);
    void roomTransferAction();
    void specifyAdministrator();
    void signInRecordMethod();
    // The role picker's answers.
    void specifyAdministratorDelegate(const std::shared_ptr<memberData>& member);
    void atSelectMemberDelegate(const std::shared_ptr<memberData>& member);

    // The signed-in user's role in the room (0 when not listed).
    int myRole() const;
    // The switch changes sent and not yet answered.
    int changesInFlight() const { return changesInFlight_; }

protected:
    void viewDidLoad() override;

private:
    // One "room/update" and what it changed.
    struct Change {
        int tag;
        bool value;
    };
    void sendChange(const Change& change);
    void changeAccepted(const Change& change);
    void changeRefused(const Change& change);
    void roomRead(const nlohmann::json& dict);
    void pushPicker(int type, void (QV_ZPGroupManagement_QVVC::*answer)(const std::shared_ptr<memberData>&));
    double addCard(double top, const std::vector<std::string>& keys, const std::vector<void (QV_ZPGroupManagement_QVVC::*)()>& actions);
    void addSwitch(platform::Button& row, int tag);
    double addCaption(double top, const std::string& text);
    int changesInFlight_ = 0;
};
