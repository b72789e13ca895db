#pragma once

#include "QV_ZPSelectFriends_QVVC.h"
#include "TGBaseViewController.h"
#include "View.h"
#include "ZPHouseStyle.h"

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

// The messages tab's help while the device has no network: the bar under
// the search field and the advice page it opens. The screens the tab's plus
// menu, row avatars and shared links open are their own folders' (the
// add-friend page and the public-account search: QV_AddFriend_QVController.h,
// QV_ZPSearchUser_QVVC.h; a group's members: QV_ZPRoomMember_QVVC.h; the
// scanner, collecting money, people nearby: QV_ZPScanQR_QVViewController.h,
// QV_ZPCollectMoney_QVVC.h, QV_ZPNear_QVVC.h). Main thread only.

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
    static platform::Color textColor() { return ZPHouseStyle::kBodyText; }

    static std::shared_ptr<QV_TopPrompt_QVView> initWithFrame(const platform::Rect& frame);
    explicit QV_TopPrompt_QVView(const platform::Rect& frame) : View(frame) {}
    std::string className() const override { return "QV_TopPrompt_QVView"; }
    void layoutSubviews() override;

    std::shared_ptr<platform::ImageView> qv_iconImgView;
    std::shared_ptr<platform::Label> qv_promptLabel;
    std::shared_ptr<platform::ImageView> qv_accessoryImgView;
};
