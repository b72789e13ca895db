#include "VB_GKDYVideoPlayer.h"

#include "ImageView.h"
#include "LivePlayer.h"

VB_GKDYVideoPlayer::VB_GKDYVideoPlayer() = default;
VB_GKDYVideoPlayer::~VB_GKDYVideoPlayer() = default;

void VB_GKDYVideoPlayer::playVideoWithView(const std::shared_ptr<platform::ImageView>&, const std::string&) {}
void VB_GKDYVideoPlayer::removeVideo() {}
void VB_GKDYVideoPlayer::pause() {}
void VB_GKDYVideoPlayer::resume() {}
bool VB_GKDYVideoPlayer::isPlaying() const { return false; }
void VB_GKDYVideoPlayer::onPlayEvent(int, const std::map<std::string, std::string>&) {}
void VB_GKDYVideoPlayer::didEnterBackground() {}
void VB_GKDYVideoPlayer::willEnterForeground() {}
void VB_GKDYVideoPlayer::setStatus(GKDYVideoPlayerStatus newStatus) { status = newStatus; }
