#pragma once

#include "QV_ZPSelectFriends_QVVC.h"
#include "TGBaseViewController.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class QV_RoomData;
class QV_ZPMsgAndUserObject;
class QV_ZPRoomObject;
class QV_ZPUserObject;

// The screens the messages tab's plus menu, row avatars and shared links
// open (the add-friend page and the public-account search are the
// contacts tab's, QV_AddFriend_QVController.h, QV_ZPSearchUser_QVVC.h), in
// their least form: the header with the screen's title and the
// entry properties their callers set. Their bodies come with the groups,
// contacts and wallet screens (people nearby: QV_ZPNear_QVVC.h). Create,
// set the entry properties, init(), push. Main thread only.

// Advice on reaching the internet, opened from the no-network bar: a white
// card with the title, the subtitle and the points to check.
class QV_NoInternet_QVController : public TGBaseViewController {
public:
    void init();
    // The close button: pops the page.
    void didDissVC();
    std::shared_ptr<platform::Label> titleLabel, subtitleLabel, detailLabel;
};

// The pink bar under the messages tab's search field while the device has
// no network: an icon, the text and an arrow.
class QV_TopPrompt_QVView : public platform::View {
public:
    static constexpr double kHeight = 50;
    static constexpr double kInset = 10;
    static platform::Color backgroundTint() { return platform::Color::fromRgb(0xF9DCDA); }
    static platform::Color textColor() { return platform::Color::fromRgb(0x3A404C); }

    static std::shared_ptr<QV_TopPrompt_QVView> initWithFrame(const platform::Rect& frame);
    explicit QV_TopPrompt_QVView(const platform::Rect& frame) : View(frame) {}
    std::string className() const override { return "QV_TopPrompt_QVView"; }
    void layoutSubviews() override;

    std::shared_ptr<platform::ImageView> qv_iconImgView;
    std::shared_ptr<platform::Label> qv_promptLabel;
    std::shared_ptr<platform::ImageView> qv_accessoryImgView;
};
