#pragma once

#include "Geometry.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_RoomData;
class QV_ZPChat_QVViewController;
class QV_ZPMessageObject;

// A request to let people into a group that verifies joins, as its owner
// sees it: the sender's avatar, name, the number asked for and the reason,
// a grid of the people to be let in, and the confirm button. The request is
// the JSON object in the notice's objectId ("userIds", "userNames",
// "reason", comma-separated lists). Names pair with the ids only when both
// lists are as long; otherwise each id shows the name stored for it. Ids
// that name no user are left out: the confirm sends the ids shown, with
// "room/member/update"; once the server agreed they are stored as members
// (role 3) and held by the room record, and the notice is marked confirmed
// (fileName "1", its "ZP_ToConfirm" text replaced by "ZP_VerifyConfirmed")
// in the store and in the chat's row. A confirmed notice opens with the
// button disabled. Create it with std::make_shared, set `chatVC` (the chat
// the notice was tapped in), `msg` (the notice) and `room`, init(), push.
// Main thread only.
class QV_ZPVerifyDetail_QVVC : public TGBaseViewController {
public:
    static constexpr double kAvatarSide = 80;
    static constexpr double kCellSide = 52;
    static constexpr double kRowStep = 77;
    static constexpr double kMinGap = 15;
    static constexpr double kButtonHeight = 50;
    static constexpr const char* kConfirmedMark = "1";

    // Where the grid places its avatars on a screen of that width.
    struct Grid {
        int columns = 0;
        double gap = 0;
        std::vector<platform::Rect> cells;
        double height = 0;
    };
    static Grid gridLayout(double screenWidth, std::size_t count);

    QV_ZPVerifyDetail_QVVC();
    ~QV_ZPVerifyDetail_QVVC() override;

    std::weak_ptr<QV_ZPChat_QVViewController> chatVC;
    std::shared_ptr<QV_ZPMessageObject> msg;
    std::shared_ptr<QV_RoomData> room;

    // ---- built by init()
    std::shared_ptr<platform::Button> confirmBtn;
    // The people shown, in the request's order, with their names.
    std::vector<std::string> userIds;
    std::vector<std::string> userNames;
    std::shared_ptr<platform::ImageView> senderAvatar;
    std::vector<std::shared_ptr<platform::Label>> infoLabels;
    std::vector<std::shared_ptr<platform::ImageView>> gridAvatars;

    void init();
    bool isConfirmed() const;
    void QV_confirmBtnAction();

private:
    void customView();
    std::shared_ptr<platform::View> createImages();
    void confirmed();
    void showButtonState();
    std::string requestRoomId() const;
};
