#include "AudioSession.h"

#include "NotificationCenter.h"

namespace platform {

AudioSession& AudioSession::shared() {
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

void AudioSession::requestRecordPermission(std::function<void(bool granted)> answer) {
    if (permission_ != RecordPermission::Undetermined) {
        if (answer)
            answer(permission_ == RecordPermission::Granted);
        return;
    }
    bool showing = isAskingRecordPermission();
    waiting_.push_back(answer ? std::move(answer) : [](bool) {});
    if (!showing && presenter_)
        presenter_();
}

void AudioSession::answerRecordPermission(bool granted) {
    permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answer : waiting)
        answer(granted);
}

void AudioSession::changed() { NotificationCenter::defaultCenter().post(kAudioSessionDidChangeNotification); }

void AudioSession::resetForTesting() { *this = AudioSession(); }

} // namespace platform
