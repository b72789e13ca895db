#pragma once

// The small form in which a user without a live room names the room and
// writes its notice. It asks the server nothing: the create button hands
// the two texts to the delegate (the live-room list, which creates and
// opens the room) and closes the form. Create, set qv_userId and delegate,
// then init() and push. Main thread only.

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class TextField;
} // namespace platform

class ZPCreateLiveRoomDelegate {
public:
    virtual ~ZPCreateLiveRoomDelegate() = default;
    // The room's name and notice (the name again when no notice was written).
    virtual void createLiveRoomDelegate(const std::string& name, const std::string& notice) = 0;
};

class QV_CreateLiveRoomNVVC : public TGBaseViewController {
public:
    static constexpr double kAvatarSide = 65;
    static constexpr double kAvatarTop = 60;
    static constexpr double kSideMargin = 25;
    static constexpr double kFieldHeight = 44;
    static constexpr double kButtonHeight = 40;
    static constexpr double kButtonCornerRadius = 7;
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";

    QV_CreateLiveRoomNVVC();
    void init();

    std::weak_ptr<ZPCreateLiveRoomDelegate> delegate;
    // The user whose avatar the form shows.
    std::string qv_userId;

    std::shared_ptr<platform::ImageView> headImgView;
    std::shared_ptr<platform::TextField> titleField;
    std::shared_ptr<platform::TextField> noticeField;
    std::shared_ptr<platform::Button> createButton;

    // The create button: an empty name is refused with a toast; otherwise
    // the delegate gets the name and the notice and the form closes.
    void createButtonAction();
    // A tap on the body: the keyboard closes.
    void tapAction();
    // The return key: from the name to the notice, then the keyboard closes.
    bool textFieldShouldReturn(platform::TextField& field);

    void viewDidAppear(bool animated) override;
};
