/*
 * Runs one user's side of a conference over HTTP: form posts for joining, muting and leaving, raw
 * posts for pictures and sound, and one long-lived event stream for what the server and the others
 * do. The state goes from Idle through Joining to Joined and ends in Terminated. The join reply
 * brings the participant id and key that the later requests carry, but the client counts as joined
 * when the stream delivers "joined". Stream bytes pass through a line parser to the event handler,
 * which updates the participant list and feeds one sound queue per speaker. Observers are called
 * directly when the list changes, while delegate calls are posted to the main run loop.
 */
#include "ConferenceClient.h"

#include "AudioOutput.h"
#include "Base64.h"
#include "ConferenceComponent.h"
#include "HttpClient.h"
#include "Log.h"
#include "AudioSession.h"
#include "Microphone.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace platform {

namespace {

using json = nlohmann::json;

// Form fields carry text, so flags travel as 1 and 0; flagOf reads the same forms back.
std::string flag(bool on) { return on ? "1" : "0"; }

// A JSON value that may come as a text or a number, as text.
std::string textOf(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // An id sent as 42 in one event and as "42" in another gives the same text, so lookups by id
    // match either way.
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

// A whole number, or `fallback` when there is none.
int64_t numberOf(const json& object, const char* name, int64_t fallback) {
    const auto it = object.find(name);
    // A value that is present but not a whole number, such as 16000.0 or "16000", gives the
    // fallback just as a missing one does.
    return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

// A flag that may come as a Boolean or as 0/1.
bool flagOf(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    // A number other than zero counts as true. Among texts just "1" and "true" do, so "yes" reads
    // as false.
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return *it == "1" || *it == "true";
    return false;
}

} // namespace

// What one other participant says, queued on the output's timeline: 16 kHz
// mono chunks turned into the output's rate and channels (linear
// interpolation, continuous across chunks) and played one after the other
// from kAudioLeadSeconds after the first arrived. A gap (a chunk late) starts
// the queue again with the same lead.
class ConferenceClient::RemoteSound : public AudioOutputSource {
public:
    // The output was handed a plain pointer to this object, so it has to be taken out before the
    // object goes. Erasing an entry of sounds_ is therefore enough to silence a participant.
    ~RemoteSound() override { stop(); }

    // Resamples one chunk and appends it to the queue, joining the output on the first chunk that
    // holds samples. An empty chunk or a rate of zero or less changes nothing.
    void add(const std::vector<int16_t>& chunk, int rate) {
        if (chunk.empty() || rate <= 0) return;
        AudioOutput& output = AudioOutput::shared();
        if (!sounding_) {
            output.add(this);
            sounding_ = true;
        }
        const int64_t now = output.currentFrame();
        // The queue ends at next_ plus its length in frames. If that is not past now, it has run
        // dry and restarts one lead ahead; at an output rate of 48000 the 0.2 s lead is 9600
        // frames. A new object has next_ 0 and no samples, so its first chunk normally takes this
        // path too.
        if (next_ + static_cast<int64_t>(queued_.size() / AudioOutput::kChannels) <= now) {
            queued_.clear();
            next_ = now + static_cast<int64_t>(kAudioLeadSeconds * AudioOutput::kSampleRate);
        }
        // Input samples per output frame. From 16000 to 48000 this is 1/3, so between neighbouring
        // samples 0 and 300 the frames come out as 0, 100, 200 and 300.
        const double step = static_cast<double>(rate) / AudioOutput::kSampleRate;
        // Output frame o of this chunk lies at input position o * step; the
        // position carries over from the chunk before.
        double at = position_;
        const auto last = static_cast<double>(chunk.size() - 1);
        for (; at < static_cast<double>(chunk.size()); at += step) {
            // Positions between the last sample and the end of the chunk have no right-hand
            // neighbour yet, so they hold the last sample instead of reading past the vector.
            const double clamped = std::min(at, last);
            const auto i = static_cast<size_t>(clamped);
            const double fraction = clamped - static_cast<double>(i);
            const double a = chunk[i];
            const double b = i + 1 < chunk.size() ? chunk[i + 1] : a;
            const auto v = static_cast<int16_t>(std::lround(a + (b - a) * fraction));
            // The mono value is repeated for each output channel, so the queue holds whole frames
            // and its size stays a multiple of kChannels. The erasures in mixInto rely on that.
            for (int c = 0; c < AudioOutput::kChannels; ++c) queued_.push_back(v);
        }
        // How far the next frame reaches into the following chunk. With a step of 1.5 and 4
        // samples the positions are 0, 1.5 and 3; the next would be 4.5, so the following chunk
        // starts at 0.5. Starting at 0 each time would shift the timing at every chunk border.
        position_ = at - static_cast<double>(chunk.size());
    }

    void stop() {
        if (sounding_) AudioOutput::shared().remove(this);
        sounding_ = false;
        queued_.clear();
    }

    // Adds the queued frames that fall in [first, first + count) to the mix and consumes them.
    // Samples are added, not assigned, so that several participants can sound together in the
    // wider 32-bit mix. Frames before next_ are left as they are, which gives the silence of the
    // lead.
    void mixInto(int32_t* mix, int64_t first, size_t count) override {
        constexpr int kChannels = AudioOutput::kChannels;
        const int64_t end = first + static_cast<int64_t>(count);
        // Frames whose time has passed unheard are dropped.
        while (next_ < first && !queued_.empty()) {
            queued_.erase(queued_.begin(), queued_.begin() + kChannels);
            ++next_;
        }
        while (next_ < end && !queued_.empty()) {
            for (int c = 0; c < kChannels; ++c) mix[(next_ - first) * kChannels + c] += queued_[size_t(c)];
            queued_.erase(queued_.begin(), queued_.begin() + kChannels);
            ++next_;
        }
    }

private:
    bool sounding_ = false;
    // Moves forward with each frame played or dropped, so when the queue is empty it marks where
    // the next chunk would be placed.
    int64_t next_ = 0; // the output frame of queued_'s first frame
    // Input position, in samples of the coming chunk, at which its first output frame lies.
    double position_ = 0;
    std::deque<int16_t> queued_;
};

std::shared_ptr<ConferenceClient> ConferenceClient::create() {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr, because report() and leave() take weak references to it.
    return std::shared_ptr<ConferenceClient>(new ConferenceClient());
}

ConferenceClient::ConferenceClient() {
    ConferenceParticipant own;
    own.isLocal = true;
    // The user's own entry stays at the front for the whole life of the client. Many methods use
    // participants_.front() without a check, and removal and termination both spare this entry.
    participants_.push_back(std::move(own));
}

ConferenceClient::~ConferenceClient() {
    // The handlers of requests owned by this client capture a plain this, so those requests are
    // cancelled before the members go away.
    HttpClient::shared().cancelAll(this);
    stopMedia();
}

std::shared_ptr<void> ConferenceClient::observeChanges(std::function<void()> observer) {
    // The list keeps a weak reference and the caller holds the strong one. Dropping the returned
    // token ends the observation, and the dead entry is swept out at the next change.
    auto held = std::make_shared<std::function<void()>>(std::move(observer));
    observers_.push_back(held);
    return held;
}

void ConferenceClient::changed() {
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    // Walks a copy, because an observer may call observeChanges() and so grow the list during the
    // loop. The lock below keeps a function alive while it runs, even if it drops its own token.
    const auto observers = observers_;
    for (const auto& weak : observers)
        if (auto observer = weak.lock()) (*observer)();
}

void ConferenceClient::report(std::function<void(Delegate&)> call) {
    // The posted call holds the client weakly: if the client is gone by then, the event is
    // dropped. The delegate is looked up when the call runs, so one set in the meantime receives
    // it.
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    RunLoop::main().post([weak, call = std::move(call)] {
        if (auto self = weak.lock()) call(self->delegate_);
    });
}

std::string ConferenceClient::serviceUrl(const std::string& path) const {
    // Puts exactly one slash between server and path when the server setting ends in one slash or
    // none. The test for empty comes first because back() on an empty string is undefined.
    return server_ + (server_.empty() || server_.back() != '/' ? "/" : "") + path;
}

ConferenceParticipant* ConferenceClient::find(const std::string& id) {
    // An empty id matches nobody; otherwise it would find the user's own entry before the join.
    // The returned pointer goes into the vector and is invalid once participants are added or
    // removed.
    const auto it = std::find_if(participants_.begin(), participants_.end(),
                                 [&](const ConferenceParticipant& p) { return !id.empty() && p.id == id; });
    return it == participants_.end() ? nullptr : &*it;
}

void ConferenceClient::join(ConferenceJoinOptions options) {
    // A failed join and a missing server setting leave the state at Idle, so join() can be tried
    // again. After Terminated it cannot, and a new client is needed.
    if (state_ != State::Idle) {
        ZPLOG_INFO("conference: a join runs already");
        return;
    }
    options_ = std::move(options);
    ConferenceParticipant& own = participants_.front();
    own.userId = options_.userId;
    own.displayName = options_.displayName;
    own.avatarUrl = options_.avatarUrl;
    own.audioMuted = options_.audioMuted;
    own.videoMuted = options_.videoMuted;
    changed();

    server_ = ConferenceComponent::defaultConferenceOptions().serverUrl;
    if (server_.empty()) {
        ZPLOG_WARN("conference: no conference server is configured");
        return report([](Delegate& d) {
            if (d.loadConfigError) d.loadConfigError("no conference server is configured");
        });
    }
    state_ = State::Joining;
    report([](Delegate& d) {
        if (d.conferenceWillJoin) d.conferenceWillJoin();
    });
    // The camera starts before the server answers, so the user's own picture can be shown while
    // joining. sendPicture uploads nothing until the state is Joined.
    if (!own.videoMuted) startCamera();
    HttpRequest request = HttpRequest::postForm(serviceUrl("conference/join"),
                                                {{"userId", options_.userId},
                                                 {"token", options_.token},
                                                 {"room", options_.room},
                                                 {"displayName", options_.displayName},
                                                 {"email", options_.email},
                                                 {"avatar", options_.avatarUrl},
                                                 {"audioMuted", flag(options_.audioMuted)},
                                                 {"videoMuted", flag(options_.videoMuted)}});
    request.owner = this;
    HttpClient::shared().start(std::move(request), [this](const HttpResponse& r) { joinReplied(r); });
}

void ConferenceClient::joinReplied(const HttpResponse& r) {
    if (state_ != State::Joining) return;
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which is not an
    // object, so id and key stay empty and the join counts as failed.
    const auto reply = json::parse(r.body, nullptr, false);
    const std::string id = reply.is_object() ? textOf(reply, "participant") : std::string();
    const std::string key = reply.is_object() ? textOf(reply, "key") : std::string();
    // Success needs a good status and both values. A reply with HTTP 200 but no key is therefore
    // reported as refused, with 200 in the message.
    if (!r.isSuccess() || id.empty() || key.empty()) {
        std::string error = r.error != HttpError::None ? std::string("the conference server cannot be reached: ") +
                                                             httpErrorName(r.error)
                                                       : "the conference server refused the join (HTTP " +
                                                             std::to_string(r.status) + ")";
        if (reply.is_object() && reply.contains("error") && reply["error"].is_string())
            error += ": " + reply["error"].get<std::string>();
        ZPLOG_WARN("conference: {}", error);
        state_ = State::Idle;
        // Stops the camera that join() started, since no conference will use it.
        stopMedia();
        return report([error](Delegate& d) {
            if (d.conferenceFailed) d.conferenceFailed(error);
        });
    }
    // Set before the others are added, because addParticipant uses it to skip the user's own entry
    // in the server's list.
    participantId_ = id;
    key_ = key;
    participants_.front().id = id;
    if (const auto others = reply.find("participants"); others != reply.end() && others->is_array())
        for (const auto& info : *others) addParticipant(info);
    changed();
    // The state stays Joining here; the "joined" event on the stream completes the join.
    openEvents();
}

void ConferenceClient::openEvents() {
    HttpRequest request = HttpRequest::stream(
        serviceUrl("conference/events?" + PercentEncoding::encodeForm({{"participant", participantId_}, {"key", key_}})));
    request.owner = this;
    HttpHandlers handlers;
    handlers.onResponse = [](const HttpResponse& r) {
        if (r.status != 200) ZPLOG_WARN("conference: the event stream was refused (HTTP {})", r.status);
    };
    handlers.onData = [this](std::string_view chunk) {
        // Restarts the countdown for whatever bytes arrive, before they are parsed, so keep-alive
        // lines and half a line count as signs of life too.
        armSilence();
        pending_.append(chunk);
        take();
    };
    handlers.onComplete = [this](const HttpResponse& r) {
        // The request is already over, so its id is cleared first and terminate() does not try to
        // cancel it.
        stream_ = 0;
        ZPLOG_INFO("conference: the event stream ended ({}, HTTP {})", httpErrorName(r.error), r.status);
        terminate("lost");
    };
    armSilence();
    stream_ = HttpClient::shared().start(std::move(request), std::move(handlers));
}

void ConferenceClient::armSilence() {
    // The new token takes the place of the one before, so at most one countdown is held, and it
    // measures the time since the latest chunk or since the stream was opened.
    silence_ = RunLoop::main().postAfter(kStreamTimeoutSeconds, [this] {
        ZPLOG_WARN("conference: nothing came on the event stream for {} s", kStreamTimeoutSeconds);
        terminate("lost");
    });
}

// Server-sent events: "event:" and "data:" lines, a blank line ending each;
// lines starting with ":" only keep the stream alive.
void ConferenceClient::take() {
    // A chunk may end in the middle of a line; the rest waits in pending_ for the next one. The
    // state is tested on each pass because an event handled below can terminate the conference,
    // after which the remaining lines must not be acted on.
    for (std::size_t end; state_ != State::Terminated && (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (!event_.empty() || !data_.empty()) {
                // Name and data are moved out before handling, so the next event starts from empty
                // fields even when this one is skipped.
                const std::string event = std::exchange(event_, {});
                const auto data = json::parse(std::exchange(data_, {}), nullptr, false);
                if (data.is_object())
                    handle(event, data);
                else
                    ZPLOG_WARN("conference: an event \"{}\" without a JSON object; skipped", event);
            }
            continue;
        }
        if (line.front() == ':') continue;
        const auto colon = line.find(':');
        const std::string field = line.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        // One space after the colon belongs to the format, not to the value: "event: muted" gives
        // the field "event" and the value "muted".
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (field == "event")
            event_ = value;
        else if (field == "data")
            data_ += value;
    }
}

void ConferenceClient::addParticipant(const json& info) {
    if (!info.is_object()) return;
    const std::string id = textOf(info, "participant");
    if (id.empty() || id == participantId_) return;
    // A participant already known is updated in place, keeping its position and its latest
    // picture. This matters because the join reply and the "joined" event can both list the same
    // people.
    ConferenceParticipant* p = find(id);
    if (!p) {
        participants_.emplace_back();
        p = &participants_.back();
        p->id = id;
    }
    p->userId = textOf(info, "userId");
    p->displayName = textOf(info, "displayName");
    p->avatarUrl = textOf(info, "avatar");
    p->audioMuted = flagOf(info, "audioMuted");
    p->videoMuted = flagOf(info, "videoMuted");
    if (p->videoMuted) p->picture = nullptr;
}

void ConferenceClient::removeParticipant(const std::string& id) {
    // Destroying the sound also takes it out of the audio output, so whatever was still queued is
    // not played.
    sounds_.erase(id);
    std::erase_if(participants_, [&](const ConferenceParticipant& p) { return !p.isLocal && p.id == id; });
}

void ConferenceClient::handle(const std::string& event, const json& data) {
    const std::string id = textOf(data, "participant");
    if (event == "joined") {
        if (const auto others = data.find("participants"); others != data.end() && others->is_array())
            for (const auto& info : *others) addParticipant(info);
        changed();
        // A repeated "joined" event refreshes the list but does not report the join or start the
        // microphone again.
        if (state_ == State::Joining) {
            state_ = State::Joined;
            if (!participants_.front().audioMuted) sendAudioChunk(); // starts the microphone
            report([](Delegate& d) {
                if (d.conferenceJoined) d.conferenceJoined();
            });
        }
    } else if (event == "participantJoined") {
        addParticipant(data);
        changed();
    } else if (event == "participantLeft") {
        removeParticipant(id);
        changed();
    } else if (event == "muted") {
        // The user's own flags are set locally by setAudioMuted and setVideoMuted, so an event
        // about the own id is ignored here.
        if (ConferenceParticipant* p = find(id); p && !p->isLocal) {
            p->audioMuted = flagOf(data, "audioMuted");
            p->videoMuted = flagOf(data, "videoMuted");
            if (p->videoMuted) p->picture = nullptr;
            if (p->audioMuted) sounds_.erase(id);
            changed();
        }
    } else if (event == "picture") {
        ConferenceParticipant* p = find(id);
        // Pictures and mutes are separate events. One that arrives for a muted participant is
        // dropped, or it would bring back the picture that muting cleared.
        if (!p || p->isLocal || p->videoMuted) return;
        const auto bytes = base64DecodeStrict(textOf(data, "jpeg"));
        auto picture = bytes ? Image::decode(asStringView(*bytes)) : nullptr;
        if (!picture) {
            ZPLOG_WARN("conference: a picture of {} does not decode; skipped", id);
            return;
        }
        p->picture = std::move(picture);
        changed();
    } else if (event == "audio") {
        ConferenceParticipant* p = find(id);
        if (!p || p->isLocal || p->audioMuted) return;
        const auto bytes = base64DecodeStrict(textOf(data, "pcm"));
        const int64_t channels = numberOf(data, "channels", 1);
        const int64_t rate = numberOf(data, "rate", kAudioSampleRate);
        // The rate is checked while still 64 bits wide, so the later narrowing to int cannot
        // change it and the resampling step stays positive.
        if (!bytes || channels != 1 || rate < 8000 || rate > 48000) {
            ZPLOG_WARN("conference: sound of {} that is not mono PCM; skipped", id);
            return;
        }
        // Two bytes make a sample, low byte first: 0x34 then 0x12 gives 0x1234, which is 4660. A
        // single byte left over at the end is ignored.
        std::vector<int16_t> samples(bytes->size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
        auto& sound = sounds_[id];
        if (!sound) sound = std::make_unique<RemoteSound>();
        sound->add(samples, static_cast<int>(rate));
    } else if (event == "terminated") {
        const auto reason = data.find("reason");
        terminate(reason != data.end() && reason->is_string() && !reason->empty() ? reason->get<std::string>()
                                                                                  : "ended");
    }
}

void ConferenceClient::leave() {
    if (state_ == State::Terminated) return;
    // Without a completed join, no leave request is sent: what is pending is cancelled and the end
    // is reported as "left", with no conferenceLeft before it.
    if (state_ != State::Joined || key_.empty()) {
        HttpClient::shared().cancelAll(this);
        return terminate("left");
    }
    // Camera and microphone stop at once, without waiting for the server to confirm.
    stopMedia();
    HttpRequest request =
        HttpRequest::postForm(serviceUrl("conference/leave"), {{"participant", participantId_}, {"key", key_}});
    // The stream brings terminated; should it not, the reply ends it. The
    // leave goes out even when the client goes away meanwhile (no owner).
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    HttpClient::shared().start(std::move(request), [weak](const HttpResponse&) {
        if (auto self = weak.lock()) self->terminate("left");
    });
    report([](Delegate& d) {
        if (d.conferenceLeft) d.conferenceLeft();
    });
}

void ConferenceClient::terminate(const std::string& reason) {
    // The stream's end, the silence timer, a server event and the reply to a leave can all arrive
    // here. The first one wins and its reason is the one reported; later calls do nothing.
    if (state_ == State::Terminated) return;
    state_ = State::Terminated;
    silence_.reset();
    if (stream_) HttpClient::shared().cancel(stream_);
    stream_ = 0;
    stopMedia();
    sounds_.clear();
    const bool hadOthers = participants_.size() > 1;
    // Keeps the user's own entry at the front and drops all others. Observers are told just when
    // there was somebody to drop.
    participants_.resize(1);
    if (hadOthers) changed();
    ZPLOG_INFO("conference: terminated in room {} ({})", options_.room, reason);
    report([reason](Delegate& d) {
        if (d.conferenceTerminated) d.conferenceTerminated(reason);
    });
}

void ConferenceClient::stopMedia() {
    if (camera_) camera_->stop();
    camera_.reset();
    audioTimer_.reset();
    // An empty microphone_ is what makes the next sendAudioChunk call ask for permission and
    // listen afresh, so it is cleared together with the timer.
    microphone_.clear();
}

void ConferenceClient::setAudioMuted(bool muted) {
    ConferenceParticipant& own = participants_.front();
    if (own.audioMuted == muted) return;
    own.audioMuted = muted;
    if (muted) {
        audioTimer_.reset();
        microphone_.clear();
    } else if (state_ == State::Joined) {
        sendAudioChunk();
    }
    changed();
    sendMute();
}

void ConferenceClient::setVideoMuted(bool muted) {
    ConferenceParticipant& own = participants_.front();
    if (own.videoMuted == muted) return;
    own.videoMuted = muted;
    if (muted) {
        if (camera_) camera_->stop();
        camera_.reset();
        own.picture = nullptr;
    } else if (state_ == State::Joining || state_ == State::Joined) {
        startCamera();
    }
    changed();
    sendMute();
}

void ConferenceClient::sendMute() {
    if (state_ != State::Joined) return;
    const ConferenceParticipant& own = participants_.front();
    HttpRequest request = HttpRequest::postForm(serviceUrl("conference/mute"),
                                                {{"participant", participantId_},
                                                 {"key", key_},
                                                 {"audioMuted", flag(own.audioMuted)},
                                                 {"videoMuted", flag(own.videoMuted)}});
    request.owner = this;
    HttpClient::shared().start(std::move(request), [](const HttpResponse& r) {
        if (!r.isSuccess()) ZPLOG_WARN("conference: a mute was not taken (HTTP {})", r.status);
    });
}

void ConferenceClient::startCamera() {
    if (camera_) return;
    camera_ = CaptureSession::create(CameraPosition::Front);
    // Falls back to the back camera when there is no front device. If that cannot start either,
    // the session is dropped below, and since a held session makes this method return early,
    // dropping it lets a later unmute try again.
    if (!camera_->device()) camera_ = CaptureSession::create(CameraPosition::Back);
    camera_->setOutputSize(kPictureWidth, kPictureHeight);
    camera_->setMaximumFrameRate(kPicturesPerSecond);
    camera_->setFrameHandler([this](const VideoFrame& frame) { sendPicture(frame); });
    camera_->setErrorHandler([](const std::string& error) { ZPLOG_WARN("conference: the camera stopped ({})", error); });
    std::string error;
    if (!camera_->start(&error)) {
        ZPLOG_WARN("conference: no camera ({})", error);
        camera_.reset();
    }
}

void ConferenceClient::sendPicture(const VideoFrame& frame) {
    ConferenceParticipant& own = participants_.front();
    if (own.videoMuted || !frame.image) return;
    // Each frame updates the user's own view, including those that are not uploaded because of the
    // limit below.
    own.picture = frame.image;
    changed();
    const double now = RunLoop::main().clock().monotonicNow();
    // A little slack for the camera's own timer landing a hair early.
    if (state_ != State::Joined || pictureInFlight_ || now - lastPictureAt_ < 0.99 / kPicturesPerSecond) return;
    lastPictureAt_ = now;
    pictureInFlight_ = true;
    HttpRequest request = HttpRequest::postRaw(
        serviceUrl("conference/media?" +
                   PercentEncoding::encodeForm({{"participant", participantId_}, {"key", key_}, {"kind", "picture"}})),
        frame.image->jpegData(kPictureQuality), "image/jpeg");
    request.owner = this;
    // Runs for a failed reply as well, so one lost picture does not block those after it.
    HttpClient::shared().start(std::move(request), [this](const HttpResponse&) { pictureInFlight_ = false; });
}

// Sends the next chunk of what the microphone hears and sets the timer for
// the one after; the first call starts hearing. The microphone is heard
// only with the app's record permission: while the person has not answered
// yet, the timer looks again; a refusal sends nothing (logged once).
void ConferenceClient::sendAudioChunk() {
    if (state_ != State::Joined || participants_.front().audioMuted) return;
    // Empty means that hearing has not begun. This call then sets it up and returns without
    // sending; the first chunk goes out when the timer next fires, 0.1 s later.
    if (microphone_.empty()) {
        const RecordPermission permission = AudioSession::shared().recordPermission();
        if (permission != RecordPermission::Granted) {
            if (permission == RecordPermission::Undetermined) {
                // The timer repeats, so one that is already waiting for the answer is kept rather
                // than replaced from within its own call.
                if (!audioTimer_)
                    audioTimer_ = RunLoop::main().scheduleTimer(kAudioChunkSeconds, true, [this] { sendAudioChunk(); });
                return;
            }
            // After a refusal the polling ends. Unmuting again calls this method anew and checks
            // the permission once more.
            audioTimer_.reset();
            if (!microphoneRefusalLogged_) ZPLOG_INFO("conference: the microphone is not allowed; nothing is heard");
            microphoneRefusalLogged_ = true;
            return;
        }
        audioTimer_.reset();
        if (auto heard = Microphone::hear({kAudioSampleRate, 1})) microphone_ = std::move(heard->samples);
        if (microphone_.empty()) return; // silence: nothing to send
        microphoneAt_ = 0;
        audioTimer_ = RunLoop::main().scheduleTimer(kAudioChunkSeconds, true, [this] { sendAudioChunk(); });
        return;
    }
    // 16000 * 0.1 gives 1600 samples, so each body is 3200 bytes, low byte first, the order in
    // which the "audio" event is read.
    const auto count = static_cast<size_t>(kAudioSampleRate * kAudioChunkSeconds);
    std::string body(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(microphone_[microphoneAt_]);
        body[2 * i] = static_cast<char>(v & 0xff);
        body[2 * i + 1] = static_cast<char>(v >> 8);
        // The samples are read round and round. With 4000 of them, the third chunk takes 3200 to
        // 3999 and then 0 to 799, and the fourth starts at 800. The remainder is defined because
        // an empty buffer has returned above.
        microphoneAt_ = (microphoneAt_ + 1) % microphone_.size();
    }
    HttpRequest request = HttpRequest::postRaw(
        serviceUrl("conference/media?" +
                   PercentEncoding::encodeForm({{"participant", participantId_}, {"key", key_}, {"kind", "audio"}})),
        std::move(body), "application/octet-stream");
    request.owner = this;
    HttpClient::shared().start(std::move(request), [](const HttpResponse&) {});
}

} // namespace platform
