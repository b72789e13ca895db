#pragma once

#include "QV_HWTFCodeView.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPUserObject;

// People standing together form a group by typing the same four-digit
// number: the face-to-face group screen. The number goes with the
// position the API client holds to "room/location/query" ("isQuery" 0),
// whose answer names the room (the server makes it) and its members so
// far, shown five to a row; a type-933 message (kMsgRoomFaceNotif) while
// the screen is open asks again with "isQuery" 1, and the answer replaces
// the grid. The join button sends "room/location/join"; its answer is
// stored as the group's row (its creator as owner), and the group's chat
// opens in place of this screen. Cancel sends "room/location/exit", which
// is no request of the screen's own, so closing it does not cancel it.
//
// Create it with std::make_shared, call init(), then push it. Main thread
// only.
class QV_ZPFaceCreateRoom_QVVC : public TGBaseViewController, public QV_HWTFCodeViewDelegate {
public:
    static constexpr unsigned kBackgroundRgb = 0x181E1F;
    static constexpr std::size_t kCodeLength = 4;
    static constexpr double kCodeMargin = 10;
    static constexpr double kCodeWidth = 150;
    static constexpr double kCodeHeight = 30;
    static constexpr double kMoveUp = 50;
    static constexpr double kMoveDuration = 0.5;
    static constexpr double kGridWidth = 330;
    static constexpr double kAvatarSide = 50;
    static constexpr double kColumnStep = 70;
    static constexpr double kRowStep = 80;
    static constexpr int kColumns = 5;
    static constexpr double kNameHeight = 20;
    static constexpr double kJoinTapInterval = 1;

    QV_ZPFaceCreateRoom_QVVC();
    ~QV_ZPFaceCreateRoom_QVVC() override;

    // Builds the screen and starts observing kMsgRoomFaceNotif.
    void init();

    std::shared_ptr<platform::Label> tip;
    std::shared_ptr<platform::Label> joinTip;
    std::shared_ptr<QV_HWTFCodeView> codeView;
    std::shared_ptr<platform::Button> btn;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::View> usersView;
    std::shared_ptr<platform::Button> cancelBtn;
    // The members of the last answer.
    nlohmann::json array = nlohmann::json::array();
    std::string jid;
    std::string password;
    // The last query answer, whole.
    nlohmann::json roomDic = nlohmann::json::object();

    // The code is complete: it is locked and queried ("isQuery" 0).
    void codeViewInputFnish(QV_HWTFCodeView& view, const std::string& code) override;
    // Someone joined: the same query with "isQuery" 1.
    void msgRoomFaceNotif(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // Redraws the member grid from `array`.
    void createUsers();
    void onJoin();
    void cancelAction();
    // Stores the join answer as the group's row and opens its chat.
    void insertRoom(const nlohmann::json& dict);
    void onNewRoom(const std::shared_ptr<QV_ZPUserObject>& row, const std::string& createName);

private:
    void query(int isQuery);
    void queryAnswered(const nlohmann::json& dict);
    void showMembers();
};
