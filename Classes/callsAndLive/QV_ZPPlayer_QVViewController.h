#pragma once

// The live room as a viewer sees it: the room's stream plays full screen
// under the room's overlay (QV_ZPLiveRoom_QVViewController), a blurred
// cover and a spinner show until the first picture (player event 2004), a
// tap on the picture asks for a like, and the gift button opens the gift
// chooser. The live-room list opens it for every room whose anchor is not
// the user. Main thread only.

#include "QV_ChooseGiftView.h"
#include "QV_ZPLiveRoom_QVViewController.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Button;
class ImageView;
class LivePlayer;
class View;
} // namespace platform

class QV_ZPPlayer_QVViewController : public QV_ZPLiveRoom_QVViewController, public QV_ChooseGiftViewDelegate {
public:
    // The player's event: playback began.
    static constexpr int kPlayBeginEvent = 2004;
    static constexpr double kGiftViewHeight = 230;
    static constexpr double kSpinnerSide = 20;
    static constexpr const char* kGiftImage = "giftWhite";
    static constexpr const char* kCoverPlaceholder = "default_room";
    // The setting naming the cover pictures' host; without it the server's
    // upload address.
    static constexpr const char* kCoverImageHostSetting = "liveCoverImageHost";

    QV_ZPPlayer_QVViewController();
    ~QV_ZPPlayer_QVViewController() override;

    std::shared_ptr<platform::LivePlayer> player;
    std::weak_ptr<platform::View> displayView;
    std::shared_ptr<platform::ImageView> dimIamge;
    std::shared_ptr<platform::ActivityIndicatorView> activity;
    std::shared_ptr<QV_ChooseGiftView> selGiftView;
    std::shared_ptr<platform::Button> giftBtn;
    bool isPlayOK = false;

    // The cover's address: the image host, "/" and qv_imageUrl; empty
    // without a path.
    std::string coverAddress() const;

    void settingLive() override;
    void quitLiveRoom() override;
    void bgSCrollViewTapAction() override;
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // The chooser, once built, takes every catalogue that arrives.
    void giftCatalogueChanged() override;
    void showQV_ChooseGiftView();
    void hiddenSelGiftView();
    void giftButtonAction();
    // The player's listener.
    void onPlayEvent(int event, const std::map<std::string, std::string>& params);

    // The chooser's delegate.
    void QV_ChooseGiftViewDelegateGift(const QV_ZPLiveGiftRef& gift, unsigned count) override;
    bool hasRechargeButtonAction() const override { return true; }
    void rechargeButtonAction() override { QV_ZPLiveRoom_QVViewController::rechargeButtonAction(); }

    void viewDidLoad() override;
};
