#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Posted (no object, no user info) whenever the shared session's category,
// activation or output override changes.
inline constexpr const char* kAudioSessionDidChangeNotification = "AudioSessionDidChangeNotification";

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
enum class AudioSessionPortOverride { None, Speaker };
// Where sound comes out.
enum class AudioRoute { Speaker, Receiver };
enum class RecordPermission { Undetermined, Denied, Granted };

// setActive(false, ...) option: other apps are told they may sound again.
inline constexpr unsigned kAudioSessionNotifyOthersOnDeactivation = 1;

// The app's audio session as a phone keeps it: the category, whether it is
// active, the output override and the microphone permission. This desktop
// build has one output, so the state is kept and read (the recorder needs
// a recording category and an active session) rather than routed. The
// microphone permission is the device's one for the app (PrivacySettings,
// kept across restarts), the same that capture asks for
// (CaptureDevices' audio). Main thread only.
class AudioSession {
public:
    static AudioSession& shared();

    AudioSessionCategory category() const { return category_; }
    bool setCategory(AudioSessionCategory category);
    bool isActive() const { return active_; }
    bool setActive(bool active, unsigned options = 0);
    // Whether the last deactivation had kAudioSessionNotifyOthersOnDeactivation.
    bool notifiedOthersOnDeactivation() const { return notifiedOthers_; }
    bool overrideOutputAudioPort(AudioSessionPortOverride port);
    AudioSessionPortOverride outputPortOverride() const { return override_; }
    // The earpiece while playing and recording without the speaker
    // override, else the loudspeaker.
    AudioRoute currentRoute() const;
    // A recording category on an active session.
    bool allowsRecording() const;

    // The microphone permission. Undetermined until the user answers the
    // prompt that the first request shows; the answer is kept.
    RecordPermission recordPermission() const;
    // Answers at once (inside the call) when the permission is known;
    // otherwise when the prompt is answered. `purpose` says what the
    // microphone is wanted for (the prompt shows it; empty: the app's
    // general question).
    void requestRecordPermission(std::function<void(bool granted)> answer, std::string purpose = {});
    // Whether the permission prompt waits for an answer.
    bool isAskingRecordPermission() const { return !waiting_.empty(); }
    // The purpose of the request that opened the prompt.
    const std::string& recordPermissionPurpose() const { return purpose_; }
    // The prompt's answer (the user's: a test or the desktop window):
    // kept, and given to every waiting request.
    void answerRecordPermission(bool granted);
    // Called when a request shows the prompt (the desktop window presents it).
    void setRecordPermissionPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
    bool hasRecordPermissionPresenter() const { return static_cast<bool>(presenter_); }
    // Sets the permission as if the user had answered before (the system
    // settings' switch); Undetermined forgets the answer.
    void setRecordPermission(RecordPermission permission);

    // A fresh session as a new process has it: nothing waits, no
    // presenter; the kept answer stays.
    void relaunchForTesting();

    // A fresh session with nothing decided: the kept answer is forgotten.
    void resetForTesting();

private:
    AudioSession() = default;
    void changed();

    AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
    bool active_ = false;
    bool notifiedOthers_ = false;
    AudioSessionPortOverride override_ = AudioSessionPortOverride::None;
    std::vector<std::function<void(bool)>> waiting_;
    std::string purpose_;
    std::function<void()> presenter_;
};

} // namespace platform
