#pragma once

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "RunLoop.h"

#include <memory>
#include <string>

namespace platform {

class AudioPlayer;

// Told when a player has played its last loop to the end.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

// Plays one sound file through the shared AudioOutput. The file is decoded
// whole when the player is made (any format the ffmpeg libraries read:
// WAV, CAF, M4A, MP3, Ogg, ...), so a player exists only for a file that
// decodes. Position, loops and the end follow the main run loop's clock:
// playing for 0.5 s of clock time plays 0.5 s of samples, and the end comes
// by a timer at the instant the last loop ends. Main thread only.
class AudioPlayer : public AudioOutputSource, public std::enable_shared_from_this<AudioPlayer> {
public:
    // Null (and the reason in `error`) when the file cannot be read or
    // holds no audio.
    static std::shared_ptr<AudioPlayer> create(const std::string& path, std::string* error = nullptr);
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::string& path() const { return path_; }
    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The file is ready as soon as the player exists: always true.
    bool prepareToPlay() { return true; }
    // Starts or resumes at currentTime(); true when playing.
    bool play();
    // Stops sounding and keeps the position.
    void pause();
    // As pause(); the position stays too (play() resumes there).
    void stop();
    bool isPlaying() const { return playing_; }

    // Seconds of one pass through the file.
    double duration() const { return audio_.duration(); }
    // Seconds into the current pass; 0 again after the end.
    double currentTime() const;
    // Moves the position (held within 0 ... duration()), playing or not.
    void setCurrentTime(double seconds);

    // How many times the file plays again after the current pass: 0 plays
    // once, a negative number for ever. Set while playing, it counts from
    // the pass under way.
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops);

    float volume() const { return volume_; }
    void setVolume(float volume);

    void mixInto(int32_t* mix, int64_t first, size_t count) override;

private:
    AudioPlayer(std::string path, PcmAudio audio) : path_(std::move(path)), audio_(std::move(audio)) {}
    // Folds the time played since the last start into position_ and loopsLeft_.
    void settle();
    // Sounds from position_ with loopsLeft_ loops to go, from the clock's now.
    void startSpan();
    void finish();

    std::string path_;
    PcmAudio audio_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;
    bool playing_ = false;
    // Where the player stands when not playing (or stood at the last start).
    double position_ = 0.0;
    int loopsLeft_ = 0;
    // The span under way: from output frame spanFrame_ and clock time
    // spanTime_, the file's frame spanOffset_ of a pass with spanLoops_
    // loops after it.
    int64_t spanFrame_ = 0;
    double spanTime_ = 0.0;
    int64_t spanOffset_ = 0;
    int spanLoops_ = 0;
    TimerToken endTimer_;
};

} // namespace platform
