#pragma once

#include "RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Something that sounds through the output: adds its samples for a stretch
// of the output's timeline.
class AudioOutputSource {
public:
    virtual ~AudioOutputSource() = default;
    // Adds this source's samples for the output frames [first, first +
    // count) to `mix` (interleaved, AudioOutput::kChannels per frame).
    virtual void mixInto(int32_t* mix, int64_t first, size_t count) = 0;
};

// The one sound output: every playing source mixed into one SDL2 audio
// device (44.1 kHz, stereo, 16-bit), paced by the main run loop's clock.
// Frame n of the output's timeline belongs to a fixed instant of that
// clock, and the samples of each stretch are rendered and queued to the
// device when the clock reaches it (on a 20 ms timer while anything plays,
// and whenever a source starts or stops), so what is heard follows the
// clock exactly, a manual one in tests included. While nothing plays the
// timeline stands still. SDL's driver is its own choice or
// SDL_AUDIODRIVER's (tests use "disk", which writes the samples to
// SDL_DISKAUDIOFILE); with no usable device the samples go nowhere and
// the timing stays the same. Main thread only.
class AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    static AudioOutput& shared();

    // Renders and queues everything due up to the clock's now.
    void catchUp();
    // The first frame not yet rendered: the one that plays at the clock's
    // now (after catching up).
    int64_t currentFrame();
    // The source sounds from currentFrame() on, until removed. A source
    // removes itself before it goes away.
    void add(AudioOutputSource* source);
    // Renders what is due first, so the source is heard up to now.
    void remove(AudioOutputSource* source);

    // Whether an audio device is open (after the first source played).
    bool hasDevice() const { return device_ != 0; }
    // Closes the device and SDL's audio, drops the sources and the timeline.
    void resetForTesting();

private:
    AudioOutput() = default;
    void openDevice();
    void render(size_t frames);

    std::vector<AudioOutputSource*> sources_;
    int64_t rendered_ = 0;
    double epoch_ = 0.0; // monotonic time of frame 0
    TimerToken tick_;
    uint32_t device_ = 0;
    bool triedDevice_ = false;
    std::vector<int32_t> mix_;
    std::vector<int16_t> out_;
};

} // namespace platform
