/*
 * Puts camera pictures and microphone sound on one timeline for the pipeline, and turns the
 * pipeline's events into states, counts and preview pictures. The timeline starts when the
 * publisher is made and runs on across captures and broadcasts. Each filmed picture drives the
 * rest: it first brings the sound up to its own time, then follows it into the pipeline. Events
 * come back by way of the main loop, and a broadcast number tells those of the current broadcast
 * from leftovers of earlier ones. Capture and broadcasting are switched separately.
 */
#include "LivePublisher.h"

#include "AudioSession.h"
#include "CaptureSession.h"
#include "LivePublishPipeline.h"
#include "Log.h"
#include "Microphone.h"
#include "Url.h"

#include <cmath>

namespace platform {

using livepublish::PipelineEvent;

namespace {

const char* stateName(LiveState state) {
    switch (state) {
    case LiveState::Ready: return "ready";
    case LiveState::Pending: return "connecting";
    case LiveState::Started: return "sending";
    case LiveState::Stopped: return "stopped";
    case LiveState::Error: return "error";
    case LiveState::Refreshing: return "reconnecting";
    }
    return "?";
}

} // namespace

LiveVideoConfiguration LiveVideoConfiguration::preset(int quality) {
    // Presets 0 to 2 differ in their rates; all film 360 x 640 and send
    // 368 x 640. Any other number is preset 2.
    struct Rates {
        // The keyframe interval is counted in frames and comes to two seconds in each row: 30 at
        // 15 frames a second, 48 at 24, 60 at 30.
        int frameRate, minFrameRate, bitRate, minBitRate, maxBitRate, keyframeInterval;
    };
    static constexpr Rates kPresets[] = {
        {15, 10, 512000, 409600, 614400, 30},
        {24, 15, 614400, 512000, 716800, 48},
        {30, 15, 819200, 512000, 921600, 60},
    };
    const Rates& rates = kPresets[quality >= 0 && quality < 3 ? quality : 2];
    LiveVideoConfiguration video;
    video.frameRate = video.maxFrameRate = rates.frameRate;
    video.minFrameRate = rates.minFrameRate;
    video.bitRate = rates.bitRate;
    video.minBitRate = rates.minBitRate;
    video.maxBitRate = rates.maxBitRate;
    video.maxKeyframeInterval = rates.keyframeInterval;
    return video;
}

// Rates are shown in thousands, so 512000 bits a second reads "512 kbit/s". Before the first
// accepted address the host is empty and the text begins with "no stream".
std::string LiveDebugInfo::text() const {
    return (host.empty() ? std::string("no stream") : host) + " · " + stateName(state) + " · " +
           std::to_string(width) + "x" + std::to_string(height) + " · " + std::to_string(frameRate) + " fps · " +
           std::to_string(std::lround(bitRate() / 1000)) + " kbit/s · " + std::to_string(sentFrames) + "/" +
           std::to_string(capturedFrames) + " frames sent";
}

// The pipeline is added after construction because its callback needs a weak pointer, which exists
// only once a shared_ptr owns the publisher. The callback runs on the pipeline's threads, so it
// only posts to the main loop; an event arriving after the publisher has gone is dropped.
std::shared_ptr<LivePublisher> LivePublisher::create(LiveAudioConfiguration audio, LiveVideoConfiguration video) {
    std::shared_ptr<LivePublisher> publisher(new LivePublisher(audio, video));
    std::weak_ptr<LivePublisher> weak = publisher;
    publisher->pipeline_ = std::make_unique<livepublish::Pipeline>(audio, video, [weak](PipelineEvent event) {
        RunLoop::main().post([weak, event = std::move(event)] {
            if (auto self = weak.lock()) self->handle(event);
        });
    });
    return publisher;
}

LivePublisher::LivePublisher(LiveAudioConfiguration audio, LiveVideoConfiguration video)
    : audio_(audio), video_(video), origin_(RunLoop::main().clock().monotonicNow()) {}

LivePublisher::~LivePublisher() {
    // Capture stops first, so that no picture is handed to a pipeline that is being taken down.
    if (capture_) capture_->stop();
    pipeline_.reset(); // ends its threads, cutting a broadcast off
}

double LivePublisher::clockNow() const { return RunLoop::main().clock().monotonicNow(); }

double LivePublisher::timeline() const { return clockNow() - origin_; }

// ---- capture ----------------------------------------------------------------------------

void LivePublisher::setRunning(bool running) {
    // Stopping capture does not end a broadcast: it stays open but gets neither pictures nor sound
    // until capture runs again.
    if (running == running_) return;
    running_ = running;
    // Makes the answer to a microphone request from an earlier run out of date.
    ++hearing_;
    heard_.reset();
    if (!running) {
        if (capture_) capture_->stop();
        capture_.reset();
        if (shown_) {
            shown_.reset();
            observers_.notify(nullptr);
        }
        return;
    }
    // Sound resumes from the present, so time spent stopped is not filled in afterwards. At 44100
    // samples a second, starting 2.5 seconds into the timeline gives frame 110250.
    soundFrame_ = std::llround(timeline() * audio_.sampleRate);
    capture_ = CaptureSession::create(position_);
    capture_->setOutputSize(video_.captureWidth, video_.captureHeight);
    capture_->setMaximumFrameRate(video_.frameRate);
    capture_->setMirrorsFrontCamera(true);
    std::weak_ptr<LivePublisher> weak = weak_from_this();
    // Holds the publisher weakly, because the publisher owns the capture session and a strong
    // pointer would keep both alive.
    capture_->setFrameHandler([weak](const VideoFrame& frame) {
        if (auto self = weak.lock()) self->filmed(frame);
    });
    capture_->setErrorHandler([](const std::string& reason) { ZPLOG_WARN("live publisher: the camera stopped: {}", reason); });
    std::string error;
    if (!capture_->start(&error)) ZPLOG_WARN("live publisher: the camera does not film: {}", error);
    auto& session = AudioSession::shared();
    session.setCategory(AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    hear();
}

// Without permission or a recording heard_ stays empty, and takeSound() then sends zeros, so the
// stream has a sound track either way. When access is still undecided, this asks and runs again
// once it is granted.
void LivePublisher::hear() {
    auto& devices = CaptureDevices::shared();
    const PcmFormat format{audio_.sampleRate, audio_.channels};
    switch (devices.authorizationStatus(CaptureMediaType::Audio)) {
    case CaptureAuthorization::Authorized:
        if (auto sound = Microphone::hear(format); sound && !sound->samples.empty()) heard_ = std::move(sound->samples);
        return;
    case CaptureAuthorization::Denied:
    case CaptureAuthorization::Restricted:
        ZPLOG_WARN("live publisher: microphone access is not allowed; sending silence");
        return;
    case CaptureAuthorization::NotDetermined:
        break;
    }
    std::weak_ptr<LivePublisher> weak = weak_from_this();
    devices.requestAccess(CaptureMediaType::Audio, [weak, run = hearing_](bool granted) {
        auto self = weak.lock();
        // The answer may come after capture was stopped and restarted. If run 1 asked, the stop
        // makes the number 2 and the restart 3, so the answer carrying 1 is ignored.
        if (!self || !self->running_ || self->hearing_ != run) return;
        if (granted) self->hear();
        else ZPLOG_WARN("live publisher: microphone access refused; sending silence");
    });
}

void LivePublisher::filmed(const VideoFrame& frame) {
    if (!running_ || !frame.image) return;
    const double now = timeline();
    // Sound goes in ahead of the picture, so the pipeline has it up to this moment before it
    // encodes the picture.
    takeSound(now);
    if (broadcasting_) ++capturedFrames_;
    pipeline_->picture(frame.image, now, beauty_);
}

// Hands over the sound between the last call and `until`. The end is worked out from the whole
// timeline and not from added-up intervals, so rounding errors do not accumulate. At 44100 samples
// a second, going from frame 2940 to 0.1 seconds (frame 4410) gives 1470 frames, or 2940 samples
// in stereo.
void LivePublisher::takeSound(double until) {
    const int64_t end = std::llround(until * audio_.sampleRate);
    if (end <= soundFrame_) return;
    const auto channels = static_cast<size_t>(audio_.channels);
    std::vector<int16_t> samples(static_cast<size_t>(end - soundFrame_) * channels, 0);
    if (heard_) {
        // The microphone's sound, round and round.
        const auto frames = static_cast<int64_t>(heard_->size() / channels);
        // A recording shorter than one frame gives zero frames; the test then skips the loop and
        // with it a division by zero.
        for (int64_t f = soundFrame_; f < end && frames > 0; ++f) {
            // The place in the recording follows from the timeline: with 1000 recorded frames,
            // frame 2300 takes number 300. Whole frames are copied, which keeps the channels in
            // order.
            const auto from = static_cast<size_t>(f % frames) * channels;
            std::copy_n(heard_->begin() + static_cast<ptrdiff_t>(from), channels,
                        samples.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(f - soundFrame_) * channels));
        }
    }
    pipeline_->sound(std::move(samples), soundFrame_);
    soundFrame_ = end;
}

// A position without a camera changes nothing. Otherwise it is remembered, so it also holds for
// the next time capture starts.
void LivePublisher::setCaptureDevicePosition(CameraPosition position) {
    if (!CaptureDevices::shared().camera(position)) return;
    position_ = position;
    if (capture_) capture_->setPosition(position);
}

std::shared_ptr<void> LivePublisher::observePictures(std::function<void(const ImageRef&)> observer) {
    return observers_.observe(std::move(observer));
}

// ---- broadcasting -----------------------------------------------------------------------

void LivePublisher::startLive(const LiveStreamInfo& stream) {
    stopLive();
    // Counted up even if the address is then refused, so late events of the previous broadcast no
    // longer match.
    const unsigned broadcast = ++broadcast_;
    const auto url = Url::parse(stream.url);
    const std::string scheme = url ? url->scheme() : std::string();
    // The host right after the scheme: "rtmp:///x" names none.
    const bool named = url && !url->host().empty() && stream.url.size() > scheme.size() + 3 &&
                       stream.url[scheme.size() + 3] != '/';
    if ((scheme != "rtmp" && scheme != "rtmps") || !named) {
        ZPLOG_WARN("live publisher: refused a stream address that is not an rtmp one");
        changeState(LiveState::Error);
        return;
    }
    host_ = url->host();
    broadcasting_ = true;
    broadcastStart_ = clockNow();
    capturedFrames_ = sentFrames_ = sentBytes_ = 0;
    // Posted before the pipeline hears of the broadcast, so Pending reaches the delegate ahead of
    // any Connected or Failed event.
    changeState(LiveState::Pending);
    pipeline_->start(broadcast, stream.url, timeline());
}

void LivePublisher::stopLive() {
    if (!broadcasting_) return;
    // From here on a late Connected or Failed event is ignored and cannot replace the stopped
    // state. The broadcast number stays, so that closing counts are still taken.
    broadcasting_ = false;
    pipeline_->stop(broadcast_, false);
    changeState(LiveState::Stopped);
}

void LivePublisher::changeState(LiveState state) {
    // Posted in order, so a broadcast's states come before the next one's.
    std::weak_ptr<LivePublisher> weak = weak_from_this();
    RunLoop::main().post([weak, state] {
        if (auto self = weak.lock()) self->deliverState(state);
    });
}

void LivePublisher::deliverState(LiveState state) {
    // Stored before the delegate is called, so a delegate asking for debugInfo() sees the new
    // state.
    state_ = state;
    if (delegate_.onStateChange) delegate_.onStateChange(state);
}

void LivePublisher::handle(const PipelineEvent& event) {
    switch (event.kind) {
    case PipelineEvent::Kind::Picture:
        if (!running_) return; // filmed before capture stopped
        shown_ = event.picture;
        observers_.notify(shown_);
        return;
    case PipelineEvent::Kind::Sent:
        // Does not ask for broadcasting_, because the last totals arrive after stopLive(), while
        // the sender writes out what was left.
        if (event.broadcast != broadcast_) return;
        sentFrames_ = event.frames;
        sentBytes_ = event.bytes;
        return;
    case PipelineEvent::Kind::Connected:
        if (event.broadcast != broadcast_ || !broadcasting_) return;
        deliverState(LiveState::Started);
        return;
    case PipelineEvent::Kind::Failed:
        if (event.broadcast != broadcast_ || !broadcasting_) return;
        // Cleared before the delegate hears of the error, so a startLive() from inside the
        // callback does not report Stopped first.
        broadcasting_ = false;
        // Has the pipeline let go of the encoder and sender, which would otherwise go on encoding
        // for a connection that has ended.
        pipeline_->stop(event.broadcast, true);
        deliverState(LiveState::Error);
        return;
    }
}

// ---- debug information ------------------------------------------------------------------

void LivePublisher::setShowsDebugInfo(bool shows) {
    showsDebugInfo_ = shows;
    // The old timer is let go first, so turning this on twice does not leave two of them
    // reporting.
    debugTimer_.reset();
    if (!shows) return;
    std::weak_ptr<LivePublisher> weak = weak_from_this();
    debugTimer_ = RunLoop::main().scheduleTimer(1, true, [weak] {
        auto self = weak.lock();
        if (self && self->delegate_.onDebugInfo) self->delegate_.onDebugInfo(self->debugInfo());
    });
}

LiveDebugInfo LivePublisher::debugInfo() const {
    LiveDebugInfo info;
    info.host = host_;
    info.state = state_;
    info.width = video_.outputWidth;
    info.height = video_.outputHeight;
    info.frameRate = video_.frameRate;
    info.capturedFrames = capturedFrames_;
    info.sentFrames = sentFrames_;
    info.sentBytes = sentBytes_;
    // Falls to 0 when the broadcast ends, while the host and the counts keep the values of the
    // last one.
    info.elapsed = broadcasting_ ? clockNow() - broadcastStart_ : 0;
    return info;
}

} // namespace platform
