#include "QV_ZPVideoPlayer.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "VideoPlayer.h"
#include "View.h"

namespace {

constexpr double kVideoPlayerBarHeight = 44;

} // namespace

QV_ZPVideoPlayer::QV_ZPVideoPlayer() = default;

QV_ZPVideoPlayer::~QV_ZPVideoPlayer() {
    if (player) player->close();
}

std::string QV_ZPVideoPlayer::videoName() const {
    std::string name = videoFile;
    while (!name.empty() && name.back() == '/') name.pop_back();
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void QV_ZPVideoPlayer::initWithParent(const std::shared_ptr<platform::View>& parent) {
    if (!parent) return;
    const platform::Rect bounds = parent->bounds();
    view = std::make_shared<platform::View>(bounds);
    view->setBackgroundColor(platform::Color::blackColor());
    view->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);

    pictureView = std::make_shared<platform::ImageView>(bounds);
    pictureView->setContentMode(platform::ImageContentMode::AspectFit);
    view->addSubview(pictureView);

    const double top = platform::Screen::statusBarHeight();
    titleLabel = std::make_shared<platform::Label>(
        platform::Rect(70, top, bounds.width() - 140, kVideoPlayerBarHeight));
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setTextColor(platform::Color::whiteColor());
    titleLabel->setText(videoName());
    view->addSubview(titleLabel);

    std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
    closeButton = std::make_shared<platform::Button>(platform::Rect(8, top, 62, kVideoPlayerBarHeight));
    closeButton->setTitle(localized("ZPChatSide_Close"));
    closeButton->setTitleColor(platform::Color::whiteColor());
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->close();
    });
    view->addSubview(closeButton);
    parent->addSubview(view);
}

void QV_ZPVideoPlayer::qv_switch() {
    if (!player) {
        if (videoFile.empty()) {
            ZPLOG_WARN("video player: no video to play");
            return;
        }
        player = platform::VideoPlayer::create();
        std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
        platform::VideoPlayer::Delegate hooks;
        hooks.statusChanged = [](platform::VideoPlayer::Status status) {
            if (status == platform::VideoPlayer::Status::Failed) ZPLOG_WARN("video player: the video cannot be played");
        };
        hooks.playedToEnd = [weak] {
            if (auto self = weak.lock()) self->playedToEnd();
        };
        player->setDelegate(std::move(hooks));
        pictures_ = player->observePictures([weak](const platform::ImageRef& picture) {
            if (auto self = weak.lock())
                if (self->pictureView) self->pictureView->setImage(picture);
        });
        player->open(videoFile);
        player->play();
        return;
    }
    if (player->isPlaying())
        player->pause();
    else
        player->play();
}

bool QV_ZPVideoPlayer::isPlaying() const { return player && player->isPlaying(); }

void QV_ZPVideoPlayer::playedToEnd() {
    auto target = delegate.lock();
    if (target && QV_didVideoPlayEnd) QV_didVideoPlayEnd(*this);
}

void QV_ZPVideoPlayer::close() {
    if (player) player->pause();
    pictures_.reset();
    if (view) view->removeFromSuperview();
}
