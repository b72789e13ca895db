/*
 * Keeps the app's audio state and queues the requests for microphone access. The setters for
 * category, activation and override store a value and post a notification if it differs. The
 * permission itself lives in PrivacySettings, not in the object; requests made before it is known
 * wait in waiting_ until answerRecordPermission() settles them all.
 */
#include "AudioSession.h"

#include "NotificationCenter.h"
#include "PrivacySettings.h"

namespace platform {

namespace {

// Kept as the capture authorisation numbers (CaptureDevices.h): 1
// restricted, 2 denied, 3 authorised.
constexpr int kMicrophoneRestricted = 1;
constexpr int kMicrophoneDenied = 2;
constexpr int kMicrophoneAuthorized = 3;

} // namespace

AudioSession& AudioSession::shared() {
    // Not deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* session = new AudioSession();
    return *session;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    if (category_ != category) {
        category_ = category;
        changed();
    }
    return true;
}

// Each deactivation records its option, even on a session already inactive, while the notification
// is posted only when the state flips.
bool AudioSession::setActive(bool active, unsigned options) {
    if (!active)
        notifiedOthers_ = (options & kAudioSessionNotifyOthersOnDeactivation) != 0;
    if (active_ != active) {
        active_ = active;
        changed();
    }
    return true;
}

bool AudioSession::overrideOutputAudioPort(AudioSessionPortOverride port) {
    if (override_ != port) {
        override_ = port;
        changed();
    }
    return true;
}

AudioRoute AudioSession::currentRoute() const {
    return category_ == AudioSessionCategory::PlayAndRecord && override_ == AudioSessionPortOverride::None
               ? AudioRoute::Receiver
               : AudioRoute::Speaker;
}

bool AudioSession::allowsRecording() const {
    return active_ && (category_ == AudioSessionCategory::Record || category_ == AudioSessionCategory::PlayAndRecord);
}

// Restricted reads as Denied, since RecordPermission has no value for it. No kept answer, or an
// unknown number, reads as Undetermined.
RecordPermission AudioSession::recordPermission() const {
    const auto kept = PrivacySettings::answer(PrivacySettings::kMicrophone);
    if (kept == kMicrophoneAuthorized) return RecordPermission::Granted;
    if (kept == kMicrophoneDenied || kept == kMicrophoneRestricted) return RecordPermission::Denied;
    return RecordPermission::Undetermined;
}

void AudioSession::setRecordPermission(RecordPermission permission) {
    PrivacySettings::setAnswer(PrivacySettings::kMicrophone,
                               permission == RecordPermission::Granted  ? std::optional<int>(kMicrophoneAuthorized)
                               : permission == RecordPermission::Denied ? std::optional<int>(kMicrophoneDenied)
                                                                        : std::nullopt);
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer, std::string purpose) {
    if (const RecordPermission known = recordPermission(); known != RecordPermission::Undetermined) {
        if (answer)
            answer(known == RecordPermission::Granted);
        return;
    }
    // Read before the push, because a non-empty queue is what marks a prompt as open.
    bool showing = isAskingRecordPermission();
    // An empty answer is replaced by one that does nothing, so the request still counts as waiting
    // and can be called later.
    waiting_.push_back(answer ? std::move(answer) : [](bool) {});
    if (showing) return;
    purpose_ = std::move(purpose);
    if (presenter_) presenter_();
}

void AudioSession::answerRecordPermission(bool granted) {
    setRecordPermission(granted ? RecordPermission::Granted : RecordPermission::Denied);
    purpose_.clear();
    // Taken out of the member first, so an answer that makes a new request does not change the
    // list being walked. Such a request is answered at once, as the permission is already stored.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answer : waiting)
        answer(granted);
}

void AudioSession::changed() { NotificationCenter::defaultCenter().post(kAudioSessionDidChangeNotification); }

// Assigns in place, so references from shared() stay valid. Waiting requests are dropped without
// an answer.
void AudioSession::relaunchForTesting() { *this = AudioSession(); }

void AudioSession::resetForTesting() {
    *this = AudioSession();
    setRecordPermission(RecordPermission::Undetermined);
}

} // namespace platform
