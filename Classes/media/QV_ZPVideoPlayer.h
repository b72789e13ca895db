#pragma once

#include "NotificationCenter.h"
#include "QV_ZPActionSheet_QVVC.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class Slider;
class View;
} // namespace platform

class QV_ZPVideoPlayer_QVVC;
class QV_ZPWaitView;

// The app's video player. Over the view it is built on it lays a black
// placeholder with the video's first frame and a spinner, then the picture
// (played by a QV_ZPVideoPlayer_QVVC made on each start), a top bar with the
// close button and a bottom bar with play/pause, the elapsed and total time
// and the progress slider. A long press offers saving the video to the
// photo library (a remote one is downloaded first).
//
// `type`: 0 (chat) a tap on the picture toggles the bars, the end shows them
// and tells QV_didVideoPlayEnd; 1 (feed) the same tap, the end plays again;
// 2 (recorder previews, with isPreview) no tap, plays again, close leaves
// the status bar alone. Preview mode: no bars, a close and a send button.
// The back key (View::handleBack on the view built by initWithParent) is
// the close button: exitVideoPlayer().
//
// Callers set the entries, call initWithParent(), and then
// switchAfterStartDelay() (or qv_switch() themselves). The callbacks are posted to the main loop with the player,
// each only while the delegate lives and when it is set. Not reused after
// exitVideoPlayer(). Main thread only.
class QV_ZPVideoPlayer : public std::enable_shared_from_this<QV_ZPVideoPlayer>,
                         public QV_ZPActionSheet_QVVCDelegate {
public:
    using Callback = std::function<void(QV_ZPVideoPlayer&)>;

    QV_ZPVideoPlayer();
    ~QV_ZPVideoPlayer() override;

    // A local path or an address; setting it stops the controller and
    // decides isVideo by the name.
    const std::string& videoFile() const { return videoFile_; }
    void setVideoFile(const std::string& file);
    // The view everything is drawn into (made by initWithParent).
    const std::shared_ptr<platform::View>& parent() const { return parent_; }
    void setParent(const std::shared_ptr<platform::View>& view);
    bool isVideo() const { return isVideo_; }
    void setIsVideo(bool video);
    bool hidden() const { return hidden_; }
    // Hides or shows the play/pause button and the elapsed time.
    void setHidden(bool hidden);
    int timeLen() const { return timeLen_; }
    void setTimeLen(int seconds);

    std::shared_ptr<QV_ZPVideoPlayer_QVVC> player;
    // Between a play-begin and the next pause or end.
    bool isPlaying = false;
    std::weak_ptr<void> delegate;
    Callback didVideoOpen;
    Callback QV_didVideoPlayEnd;
    Callback didVideoPlayBegin;
    Callback didVideoPause;
    Callback didExitBtn;
    Callback didSendBtn;
    bool isStartFullScreenPlay = false;
    // The status bar hides while playing; never full screen.
    bool isShowHide = false;
    int type = 0;
    bool isEndPlay = false;
    bool isPreview = false;

    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::View> botView;
    std::shared_ptr<platform::Button> pauseBtn;
    std::shared_ptr<platform::Label> timeLab;
    std::shared_ptr<platform::Label> timeEnd;
    std::shared_ptr<platform::Slider> movieTimeControl;
    std::shared_ptr<platform::View> firstBaseView;
    std::shared_ptr<platform::ImageView> videoFirst;
    std::shared_ptr<QV_ZPWaitView> wait;
    std::shared_ptr<platform::Button> exitBtn;
    std::shared_ptr<platform::Button> disBtn;
    std::shared_ptr<platform::Button> sendBtn;

    void initWithParent(const std::shared_ptr<platform::View>& view);
    void qv_switch();
    // How long a player just built waits before it starts.
    static constexpr double kStartDelay = 0.2;
    // qv_switch() kStartDelay from now, if the player is still alive then.
    void switchAfterStartDelay();
    // The capture preview of the camera and the recorder, over `view` (a
    // full-screen view of the caller's): type 2 with the close and send
    // buttons, on `file`, its callbacks told while `delegate` lives,
    // started kStartDelay later.
    static std::shared_ptr<QV_ZPVideoPlayer> capturePreview(const std::shared_ptr<platform::View>& view,
                                                            const std::string& file, std::weak_ptr<void> delegate,
                                                            Callback send, Callback exit);
    void play();
    void pause();
    void stop();
    void exitVideoPlayer();
    void actionFullScreen();
    void adjust();
    static std::string formatTime(double seconds);

    // The long press's sheet and its one row.
    void longPress();
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    // Saves a local video to the photo library (the toast tells how it went).
    void saveVideo(const std::string& path);
    // Downloads a remote video to a fresh temporary file, saves it, and
    // removes the file.
    void playerDownload(const std::string& address);
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionSheetVC;

private:
    void start();
    // The downloaded copy when there is one, else videoFile.
    std::string playableSource() const;
    void doPlayBegin();
    void doPause();
    void doPlayEnd();
    void doVideoOpen();
    void didPlayEnd();
    void onClickVideo();
    void dismissVideoPlayer();
    void nowExitVideoPlayer();
    void didButtonWithSendVideo();
    // Saves the file; `temporaryFile` (when set) is removed afterwards.
    void saveVideoFile(const std::string& pathOrUrl, const std::string& temporaryFile);
    void savedPhotoImage(bool failed, const std::string& temporaryFile);
    void EnterBackground();
    void EnterForeground();
    std::shared_ptr<platform::Button> QV_create_QVButtonWithFrame(double x, double y, const std::string& image,
                                                                 std::function<void()> action);
    void tell(const Callback QV_ZPVideoPlayer::*callback);
    void stopObserving();

    std::string videoFile_;
    std::shared_ptr<platform::View> parent_;
    bool isVideo_ = false;
    bool hidden_ = false;
    int timeLen_ = 0;
    // Playing when the app went to the background.
    bool playingAtBackground_ = false;
    int exitFullScreenTarget_ = 0;
    platform::ObserverToken backgroundObserver_;
    platform::ObserverToken foregroundObserver_;
    platform::ObserverToken cancelObserver_;
};
