#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class VideoPlayer;
class View;
} // namespace platform

// The full-screen video player, so far in its least form: over the view it
// is built on, a black cover with the video's pictures, its name at the
// top and a close button. qv_switch() opens the video (a local path or an
// address) when it is not open yet and plays it, or pauses a playing one.
// When the video has played to its end, `QV_didVideoPlayEnd` is sent to
// `delegate` (only while the delegate lives); the cover stays until closed.
//
// Set the entries, call initWithParent(), then qv_switch(). Main thread
// only.
class QV_ZPVideoPlayer : public std::enable_shared_from_this<QV_ZPVideoPlayer> {
public:
    QV_ZPVideoPlayer();
    ~QV_ZPVideoPlayer();

    int type = 0;
    // The controls hide while the video plays.
    bool isShowHide = false;
    // Playing starts full screen.
    bool isStartFullScreenPlay = false;
    // The end action, sent to the delegate with this player.
    std::function<void(QV_ZPVideoPlayer&)> QV_didVideoPlayEnd;
    std::weak_ptr<void> delegate;
    // A local path or an address.
    std::string videoFile;

    // Builds the cover full screen over `parent`.
    void initWithParent(const std::shared_ptr<platform::View>& parent);
    void qv_switch();
    // Stops playing and takes the cover away.
    void close();
    bool isPlaying() const;
    // The name shown: the last component of videoFile.
    std::string videoName() const;

    std::shared_ptr<platform::View> view;
    std::shared_ptr<platform::ImageView> pictureView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::VideoPlayer> player;

private:
    void playedToEnd();
    std::shared_ptr<void> pictures_;
};
