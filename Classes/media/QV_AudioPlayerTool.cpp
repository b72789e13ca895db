// The voice bubble's player: its views, loading (local file, cache or
// download), playback through the media layer, the one-sounding-player
// rule, the proximity switch and the events on the main run loop.

#include "QV_AudioPlayerTool.h"

#include "ActivityIndicatorView.h"
#include "AppPaths.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileSystem.h"
#include "Font.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "ProgressView.h"
#include "ProximitySensor.h"
#include "QV_SkinManage.h"
#include "RunLoop.h"

#include <algorithm>
#include <vector>

using platform::Rect;

namespace {

// The player that sounds now (at most one).
std::weak_ptr<QV_AudioPlayerTool>& audioPlayerToolSounding() {
    static std::weak_ptr<QV_AudioPlayerTool> sounding;
    return sounding;
}

// Room of the icon and the label from the bubble's edges.
constexpr double kAudioPlayerToolInset = 14;
constexpr double kAudioPlayerToolLabelWidth = 44;

} // namespace

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::initWithParentFrameIsLeft(
    const std::shared_ptr<platform::View>& parent, Rect frame, bool isLeft) {
    std::shared_ptr<QV_AudioPlayerTool> tool(new QV_AudioPlayerTool());
    tool->buildViews(parent);
    tool->setQv_isLeft(isLeft);
    tool->setQv_timeLen(0);
    tool->setQv_frame(frame);
    return tool;
}

QV_AudioPlayerTool::~QV_AudioPlayerTool() {
    if (download_) platform::HttpClient::shared().cancel(download_);
    if (player_) player_->stop();
    if (qv_tapView) qv_tapView->removeFromSuperview();
}

void QV_AudioPlayerTool::buildViews(const std::shared_ptr<platform::View>& parent) {
    qv_tapView = std::make_shared<platform::Button>();
    qv_tapView->setBackgroundColor(platform::Color::clearColor());
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    qv_tapView->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto tool = weak.lock()) tool->qv_switch();
    });
    qv_waveView = std::make_shared<platform::ImageView>();
    qv_waveView->setUserInteractionEnabled(false);
    qv_timeLenView = std::make_shared<platform::Label>();
    qv_timeLenView->setFont(platform::Font::systemFont(14));
    qv_timeLenView->setBackgroundColor(platform::Color::clearColor());
    qv_timeLenView->setUserInteractionEnabled(false);
    qv_progressView = std::make_shared<platform::ProgressView>();
    qv_progressView->setHidden(true);
    qv_progressView->setUserInteractionEnabled(false);
    qv_waitView = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    qv_waitView->setHidesWhenStopped(true);
    qv_waitView->setUserInteractionEnabled(false);
    qv_tapView->addSubview(qv_waveView);
    qv_tapView->addSubview(qv_timeLenView);
    qv_tapView->addSubview(qv_progressView);
    qv_tapView->addSubview(qv_waitView);
    if (parent) parent->addSubview(qv_tapView);
}

// ---- settings ------------------------------------------------------------------------------------

void QV_AudioPlayerTool::setQv_audioFile(const std::string& file) {
    if (file == audioFile_) return;
    qv_stop();
    audioFile_ = file;
}

void QV_AudioPlayerTool::setQv_timeLen(int64_t seconds) {
    timeLen_ = seconds;
    qv_timeLenView->setText(std::to_string(std::max<int64_t>(1, seconds)) + "\"");
}

void QV_AudioPlayerTool::setQv_isLeft(bool isLeft) {
    isLeft_ = isLeft;
    const std::string prefix = isLeft ? kLeftWavePrefix : kRightWavePrefix;
    std::vector<platform::ImageRef> frames;
    for (int i = 1; i <= kWaveFrames; ++i) frames.push_back(QV_SkinManage::imageNamed(prefix + std::to_string(i)));
    const bool animating = qv_waveView->isAnimating();
    qv_waveView->stopAnimating();
    qv_waveView->setImage(frames.back());
    qv_waveView->setAnimationImages(std::move(frames));
    qv_waveView->setAnimationDuration(kWaveCycleSeconds);
    if (animating) qv_waveView->startAnimating();
    qv_timeLenView->setTextAlignment(isLeft ? platform::TextAlignment::Right : platform::TextAlignment::Left);
    layoutViews();
}

void QV_AudioPlayerTool::setQv_frame(Rect frame) {
    frame_ = frame;
    layoutViews();
}

void QV_AudioPlayerTool::layoutViews() {
    qv_tapView->setFrame(frame_);
    const double w = frame_.width(), h = frame_.height();
    const double iconY = (h - kWaveSide) / 2;
    const double labelWidth = std::max(0.0, std::min(kAudioPlayerToolLabelWidth, w - kWaveSide - 2 * kAudioPlayerToolInset));
    // Received: the waves at the left, the length at the right; mine the
    // other way round.
    if (isLeft_) {
        qv_waveView->setFrame(Rect(kAudioPlayerToolInset, iconY, kWaveSide, kWaveSide));
        qv_timeLenView->setFrame(Rect(w - kAudioPlayerToolInset - labelWidth, 0, labelWidth, h));
    } else {
        qv_waveView->setFrame(Rect(w - kAudioPlayerToolInset - kWaveSide, iconY, kWaveSide, kWaveSide));
        qv_timeLenView->setFrame(Rect(kAudioPlayerToolInset, 0, labelWidth, h));
    }
    qv_progressView->setFrame(Rect(kAudioPlayerToolInset, h - 4, std::max(0.0, w - 2 * kAudioPlayerToolInset), 2));
    const double spin = std::min(20.0, h);
    qv_waitView->setFrame(Rect((w - spin) / 2, (h - spin) / 2, spin, spin));
}

void QV_AudioPlayerTool::setQv_isOpenProximityMonitoring(bool on) {
    proximityMonitoring_ = on;
    updateProximity();
}

// ---- loading ------------------------------------------------------------------------------------

bool QV_AudioPlayerTool::isRemoteAddress(const std::string& file) {
    return file.starts_with("http://") || file.starts_with("https://");
}

std::string QV_AudioPlayerTool::cachePathForURL(const std::string& url) {
    return platform::AppPaths::caches() + "/voice/" + platform::md5Hex(url);
}

void QV_AudioPlayerTool::qv_switch() {
    if (download_) return; // on its way; it plays when it arrives
    if (!player_) {
        if (audioFile_.empty()) {
            ZPLOG_INFO("voice player: no file to play");
            return;
        }
        if (!isRemoteAddress(audioFile_)) {
            loadLocalFile(audioFile_);
        } else if (const std::string cached = cachePathForURL(audioFile_); platform::FileSystem::exists(cached)) {
            loadLocalFile(cached);
        } else {
            startDownload();
        }
        return;
    }
    if (player_->isPlaying()) pause();
    else play();
}

void QV_AudioPlayerTool::loadLocalFile(const std::string& path) {
    std::string error;
    auto player = platform::AudioPlayer::create(path, &error);
    if (!player) {
        ZPLOG_WARN("voice player: the file does not play ({})", error);
        return;
    }
    player_ = std::move(player);
    player_->setDelegate(std::static_pointer_cast<platform::AudioPlayerDelegate>(shared_from_this()));
    deliver(&QV_AudioPlayerToolDelegate::didAudioOpen);
    play();
}

void QV_AudioPlayerTool::startDownload() {
    const std::string url = audioFile_;
    const std::string path = cachePathForURL(url);
    platform::FileSystem::createDirectories(platform::AppPaths::caches() + "/voice");
    platform::HttpRequest request = platform::HttpRequest::download(url, path);
    request.timeout = kDownloadTimeout;
    request.owner = this;
    qv_waitView->startAnimating();
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    const uint64_t generation = generation_;
    download_ = platform::HttpClient::shared().start(std::move(request), [weak, generation, path](
                                                                              const platform::HttpResponse& response) {
        auto tool = weak.lock();
        if (!tool || tool->generation_ != generation) return;
        tool->download_ = 0;
        tool->qv_waitView->stopAnimating();
        if (!response.isSuccess()) {
            if (response.error != platform::HttpError::None)
                ZPLOG_INFO("voice download failed ({})", platform::httpErrorName(response.error));
            else
                ZPLOG_INFO("voice download: status {}", response.status);
            return;
        }
        tool->loadLocalFile(path);
        // A download that does not play is no voice: not kept.
        if (!tool->player_) platform::FileSystem::removeItem(path);
    });
}

// ---- playback -----------------------------------------------------------------------------------

void QV_AudioPlayerTool::play() {
    if (!player_ || player_->isPlaying()) return;
    // One voice at a time.
    if (auto other = audioPlayerToolSounding().lock(); other && other.get() != this) other->pause();
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::Playback);
    session.setActive(true);
    player_->play();
    audioPlayerToolSounding() = weak_from_this();
    qv_waveView->startAnimating();
    updateProximity();
    deliver(&QV_AudioPlayerToolDelegate::didAudioPlayBegin);
}

void QV_AudioPlayerTool::pause() {
    if (!player_ || !player_->isPlaying()) return;
    player_->pause();
    playbackStopped();
}

void QV_AudioPlayerTool::playbackStopped() {
    qv_waveView->stopAnimating();
    if (audioPlayerToolSounding().lock().get() == this) audioPlayerToolSounding().reset();
    updateProximity();
}

void QV_AudioPlayerTool::qv_stop() {
    if (download_) {
        platform::HttpClient::shared().cancel(download_);
        download_ = 0;
        qv_waitView->stopAnimating();
    }
    ++generation_;
    if (!player_) return;
    pause();
    player_->stop();
    player_.reset();
}

void QV_AudioPlayerTool::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool) {
    if (&player != player_.get()) return;
    playbackStopped();
    deliver(&QV_AudioPlayerToolDelegate::didAudioPlayEnd);
}

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::soundingPlayer() { return audioPlayerToolSounding().lock(); }

// ---- proximity ----------------------------------------------------------------------------------

void QV_AudioPlayerTool::updateProximity() {
    auto& sensor = platform::ProximitySensor::shared();
    const bool want = proximityMonitoring_ && qv_isPlaying();
    if (want && !proximityObserver_.isActive()) {
        std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
        proximityObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kProximityStateDidChangeNotification, [weak](const platform::Notification&) {
                if (auto tool = weak.lock()) tool->proximityChanged();
            });
        sensor.setMonitoringEnabled(true);
        proximityChanged();
    } else if (!want && proximityObserver_.isActive()) {
        proximityObserver_.reset();
        sensor.setMonitoringEnabled(false);
        auto& session = platform::AudioSession::shared();
        if (session.category() == platform::AudioSessionCategory::PlayAndRecord)
            session.setCategory(platform::AudioSessionCategory::Playback);
    }
}

void QV_AudioPlayerTool::proximityChanged() {
    // Held to the ear: the earpiece; else the loudspeaker.
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::ProximitySensor::shared().proximityState()
                            ? platform::AudioSessionCategory::PlayAndRecord
                            : platform::AudioSessionCategory::Playback);
    session.overrideOutputAudioPort(platform::AudioSessionPortOverride::None);
}

// ---- events -------------------------------------------------------------------------------------

void QV_AudioPlayerTool::deliver(void (QV_AudioPlayerToolDelegate::*event)()) {
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    const uint64_t generation = generation_;
    platform::RunLoop::main().post([weak, generation, event] {
        auto tool = weak.lock();
        if (!tool || tool->generation_ != generation) return;
        if (auto target = tool->delegate.lock()) ((*target).*event)();
    });
}
