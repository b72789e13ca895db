// The viewer's live room: the player under the overlay, the cover and the
// spinner until the first picture, likes and gifts.

#include "QV_ZPPlayer_QVViewController.h"

#include "ActivityIndicatorView.h"
#include "BuildSettings.h"
#include "Button.h"
#include "ImageView.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "Screen.h"
#include "Window.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

using platform::Color;
using platform::Rect;

namespace {
constexpr double kCoverBlur = 8;
} // namespace

QV_ZPPlayer_QVViewController::QV_ZPPlayer_QVViewController() = default;

QV_ZPPlayer_QVViewController::~QV_ZPPlayer_QVViewController() {
    // The spinner sits on the key window and not in this controller's view, so it would stay on
    // screen if the room went away without quitLiveRoom. Both members may still be null here,
    // since settingLive creates them.
    if (activity) activity->removeFromSuperview();
    if (player) player->stopPlay();
}

// Slashes at the joint are trimmed from both sides and one is put back, so "host/" and "//a/b.jpg"
// give "host/a/b.jpg".
std::string QV_ZPPlayer_QVViewController::coverAddress() const {
    if (qv_imageUrl.empty()) return {};
    const auto& config = ZPServer::sharedServer().config;
    // The server's upload address is passed as the fallback, and is itself empty while no
    // configuration is loaded.
    std::string host = BuildSettings::shared().string(kCoverImageHostSetting, config ? config->uploadUrl : std::string());
    while (!host.empty() && host.back() == '/') host.pop_back();
    std::string path = qv_imageUrl;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    return host + "/" + path;
}

// Views are stacked in the order they are added: first the picture's container, then the cover
// over it, so the picture shows once onPlayEvent hides the cover. The controller must already be
// owned by a shared_ptr, because shared_from_this is used here.
void QV_ZPPlayer_QVViewController::settingLive() {
    const Rect bounds(0, 0, platform::Screen::width(), platform::Screen::height());
    auto container = std::make_shared<platform::View>(bounds);
    container->setBackgroundColor(Color::lightGrayColor());
    // The view tree owns the container; displayView is only a weak look at it and empties when the
    // container goes.
    displayView = container;
    player = platform::LivePlayer::create();
    std::weak_ptr<QV_ZPPlayer_QVViewController> weak =
        std::static_pointer_cast<QV_ZPPlayer_QVViewController>(shared_from_this());
    platform::LivePlayer::Delegate listener;
    // The listener holds the controller weakly. A strong capture would form a cycle, controller to
    // player to listener and back, and the destructor would never run.
    listener.onPlayEvent = [weak](int event, const std::map<std::string, std::string>& params) {
        if (auto self = weak.lock()) self->onPlayEvent(event, params);
    };
    player->setDelegate(std::move(listener));
    platform::LivePlayerView::attach(player, *container, 1);
    view()->addSubview(container);
    // A refused start is only logged. The cover and the spinner are still set up below and stay
    // until a begin event comes or the user leaves.
    if (player->startPlay(qv_liveUrl, platform::LivePlayer::PlayType::LiveStream) != 0)
        ZPLOG_WARN("live room: the stream address cannot be played");

    // The cover, blurred, until the first picture.
    dimIamge = std::make_shared<platform::ImageView>(bounds);
    dimIamge->setContentMode(platform::ImageContentMode::AspectFill);
    dimIamge->setClipsToBounds(true);
    const auto placeholder = QV_SkinManage::imageNamed(kCoverPlaceholder);
    // The placeholder is set at once, so there is something to show when no loader exists or the
    // cover address is empty.
    dimIamge->setImage(placeholder);
    const std::string cover = coverAddress();
    if (auto loader = ZPServer::sharedServer().imageLoader; loader && !cover.empty())
        loader->setImageWithUrl(dimIamge, cover, placeholder, ZPImageLoader::None, {});
    auto blur = std::make_shared<platform::View>(dimIamge->bounds());
    blur->setBackdropBlur(kCoverBlur);
    blur->setBackgroundColor(Color::rgba(1, 1, 1, 0.1));
    blur->setUserInteractionEnabled(false);
    dimIamge->addSubview(blur);
    view()->addSubview(dimIamge);

    // The spinner sits on the key window, above the overlay.
    if (!activity) {
        // The spinner is built once and reused; a second call of settingLive only centres it and
        // starts it again.
        activity = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::White);
        activity->setFrame(Rect(0, 0, kSpinnerSide, kSpinnerSide));
    }
    activity->setCenter({bounds.width() / 2, bounds.height() / 2});
    if (auto* window = platform::Window::keyWindow()) window->addSubview(activity);
    activity->setHidden(false);
    activity->startAnimating();
}

void QV_ZPPlayer_QVViewController::viewDidLoad() {
    // The base class goes first, because toolBar is used a few lines below.
    QV_ZPLiveRoom_QVViewController::viewDidLoad();
    isPlayOK = false;
    std::weak_ptr<QV_ZPPlayer_QVViewController> weak =
        std::static_pointer_cast<QV_ZPPlayer_QVViewController>(shared_from_this());
    // The button is 40 wide and leaves 40 free at the right end: on a bar 320 wide it covers 240
    // to 280.
    giftBtn = std::make_shared<platform::Button>(Rect(toolBar->bounds().width() - 80, 0, 40, 40));
    giftBtn->setImage(QV_SkinManage::imageNamed(kGiftImage));
    giftBtn->setImage(QV_SkinManage::imageNamed(kGiftImage), platform::ControlState::Highlighted);
    giftBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->giftButtonAction();
    });
    toolBar->addSubview(giftBtn);
}

void QV_ZPPlayer_QVViewController::onPlayEvent(int event, const std::map<std::string, std::string>&) {
    // Other player events change nothing here. A repeated begin event is harmless, as it only
    // hides what is already hidden and sets the flag again.
    if (event != kPlayBeginEvent) return;
    if (activity) {
        activity->stopAnimating();
        activity->setHidden(true);
    }
    if (dimIamge) dimIamge->setHidden(true);
    isPlayOK = true;
}

// ---- likes and the gift chooser ------------------------------------------------------------------

void QV_ZPPlayer_QVViewController::bgSCrollViewTapAction() {
    // An open chooser takes the tap and closes, whether or not the user is editing. A like is sent
    // only when neither is the case; while editing with no chooser, the tap goes straight to the
    // base class, which gets it in every case.
    if (!editing) {
        if (isGiftViewShow)
            hiddenSelGiftView();
        else
            sendPraise();
    } else if (isGiftViewShow) {
        hiddenSelGiftView();
    }
    QV_ZPLiveRoom_QVViewController::bgSCrollViewTapAction();
}

void QV_ZPPlayer_QVViewController::giftButtonAction() { showQV_ChooseGiftView(); }

void QV_ZPPlayer_QVViewController::showQV_ChooseGiftView() {
    // The chooser is built on first use and afterwards only hidden and shown. It spans the bottom
    // 230 of the screen, so on a screen 800 high it starts at 570.
    if (!selGiftView) {
        const double w = platform::Screen::width();
        const double h = platform::Screen::height();
        selGiftView = QV_ChooseGiftView::initWithGiftData(
            giftArray, std::static_pointer_cast<QV_ZPPlayer_QVViewController>(shared_from_this()),
            Rect(0, h - kGiftViewHeight, w, kGiftViewHeight));
        view()->addSubview(selGiftView);
    }
    isGiftViewShow = true;
    selGiftView->setHidden(false);
}

void QV_ZPPlayer_QVViewController::hiddenSelGiftView() {
    if (selGiftView) selGiftView->setHidden(true);
    // The flag must change together with the view's visibility, since the tap handler decides by
    // the flag alone.
    isGiftViewShow = false;
}

void QV_ZPPlayer_QVViewController::giftCatalogueChanged() {
    // A chooser opened before the catalogue came shows it now.
    if (!selGiftView) return;
    selGiftView->setGifts(giftArray);
}

void QV_ZPPlayer_QVViewController::QV_ChooseGiftViewDelegateGift(const QV_ZPLiveGiftRef& gift, unsigned) {
    giveGift(gift);
}

// ---- alerts and leaving ----------------------------------------------------------------------------

void QV_ZPPlayer_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    QV_ZPLiveRoom_QVViewController::alertView(alert, buttonIndex);
}

void QV_ZPPlayer_QVViewController::quitLiveRoom() {
    if (activity) {
        activity->setHidden(true);
        activity->stopAnimating();
        activity->removeFromSuperview();
    }
    // The player is stopped and released before the base class leaves the room, so the destructor
    // finds no player to stop a second time.
    if (player) {
        player->stopPlay();
        player.reset();
    }
    QV_ZPLiveRoom_QVViewController::quitLiveRoom();
}
