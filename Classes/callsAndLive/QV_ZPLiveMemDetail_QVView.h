#pragma once

// The card a live room opens over itself for a member: the avatar and
// nickname, a button to the member's profile and, by the roles of member
// and viewer, the admin, gag and kick buttons; on the anchor's card the
// room's name and notice, which the anchor can edit and save there. The
// card asks the server nothing: every action goes to its delegate (the
// room), which makes the requests and updates or closes the card.
// Refusals the card decides itself: an admin may neither gag nor kick
// another admin (the room's server refuses the same). Made by
// memDetailView(); lives until the room removes it. Main thread only.

#include "View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class TextView;
} // namespace platform
class QV_ZPLiveMem_QVObject;

class ZPLiveMemDetailDelegate {
public:
    virtual ~ZPLiveMemDetailDelegate() = default;
    // An action of QV_ZPLiveMemDetail_QVView (kActionClose to kActionGag)
    // for the member shown.
    virtual void memDetailViewDelegate(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member, std::int64_t actionType) = 0;
    // The anchor saved the room's name and notice (both hold text).
    virtual void memDetailViewUpdateRoom(const std::string& roomName, const std::string& notice) = 0;
};

class QV_ZPLiveMemDetail_QVView : public platform::View {
public:
    // What the card reports.
    static constexpr std::int64_t kActionClose = 0;
    static constexpr std::int64_t kActionProfile = 1;
    static constexpr std::int64_t kActionAdmin = 2;
    static constexpr std::int64_t kActionKick = 3;
    static constexpr std::int64_t kActionGag = 4;
    // Reported through memDetailViewUpdateRoom.
    static constexpr std::int64_t kActionSaveRoom = 5;

    static constexpr double kMainInsetX = 40;
    static constexpr double kMainTop = 70;
    static constexpr double kAvatarTop = 60;
    static constexpr double kAvatarSide = 65;
    static constexpr double kManageRowFromBottom = 100;
    static constexpr double kManageHeight = 30;
    static constexpr double kManageGap = 15;
    static constexpr double kAdminWidth = 100;
    static constexpr double kGagWidth = 80;
    static constexpr double kKickWidth = 50;
    static constexpr double kEditSide = 25;
    static constexpr double kEditFontSize = 11;
    // Seconds between accepted taps on the admin button, and the refusal's.
    static constexpr double kAdminTapInterval = 1;
    static constexpr double kRefusalSeconds = 1;
    static constexpr const char* kCloseImage = "closeicon";
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";

    // Builds the whole card for the member as seen by a viewer of role
    // myType (1, 2, 3; 0 when the room has no record of the viewer, which
    // is offered what 3 is), with or without the dimmed background.
    static std::shared_ptr<QV_ZPLiveMemDetail_QVView> memDetailView(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member,
                                                                   std::int64_t myType, bool grayBg,
                                                                   const platform::Rect& frame);
    explicit QV_ZPLiveMemDetail_QVView(const platform::Rect& frame);
    std::string className() const override { return "QV_ZPLiveMemDetail_QVView"; }

    // Store the text and show it in the matching text view; nothing given
    // is ignored.
    void setRoomName(const std::optional<std::string>& name);
    void setNotice(const std::optional<std::string>& text);
    // The admin and gag buttons follow the member record.
    void updateShow();

    // The taps.
    void manageGroupButtonAction(platform::Control& sender);
    void editNameAction();
    void editNoticeAction();

    std::weak_ptr<ZPLiveMemDetailDelegate> delegate;
    std::shared_ptr<QV_ZPLiveMem_QVObject> memData;
    std::int64_t myType = 0;
    bool isShowBg = false;
    std::string roomName;
    std::string notice;

    std::shared_ptr<platform::Control> bgControl;
    std::shared_ptr<platform::View> mainView;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::ImageView> headImgView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Button> hisPageButton;
    std::shared_ptr<platform::TextView> roomNameText;
    std::shared_ptr<platform::TextView> noticeText;
    std::shared_ptr<platform::Button> editName;
    std::shared_ptr<platform::Button> editNotice;
    std::shared_ptr<platform::Button> qv_managerButton;
    std::shared_ptr<platform::Button> qv_shutUpButton;
    std::shared_ptr<platform::Button> qv_kickButton;

private:
    void initWith(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member, std::int64_t viewerType, bool grayBg);
    void buildRoomTexts();
    void buildManageButtons();
    std::shared_ptr<platform::Button> systemButton(const platform::Rect& frame, const std::string& title);
    std::shared_ptr<platform::Button> manageButton(double x, double width, const std::string& title,
                                                   const std::string& selectedTitle);
    void toggleEdit(platform::Button& button, platform::TextView& text, platform::Button& other);
    void report(std::int64_t action);
    void saveRoom();
    std::weak_ptr<QV_ZPLiveMemDetail_QVView> weakSelf();
};
