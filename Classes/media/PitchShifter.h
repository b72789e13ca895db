#pragma once

// The pitch effect of the voice-effects engine: a phase vocoder. Each frame
// of N samples (a Hann window, a new frame every N / oversampling samples)
// is transformed, every bin's true frequency is estimated from its phase
// advance since the previous frame, the bins are moved to k x shift and the
// frame is resynthesised and overlap-added. The output lags the input by
// N - N / oversampling samples (768 for N 1024 and oversampling 4) and is
// silent until the first frame completes. It also reports the dominant input
// frequency: the mean over the call's frames of the strongest bin's
// estimate.
//
// Only the engine's render thread calls it, one block at a time.

#include <cstddef>
#include <vector>

namespace platform {
class PackedRealFft;
}

class PitchShifter {
public:
    // Frames of up to this many samples.
    static constexpr long kMaxFrameSize = 4096;

    PitchShifter();

    // Shifts sampleCount samples of `input` into `output` (as many samples;
    // the two may be the same array). frameSize is a power of two up to
    // kMaxFrameSize that `fft` was made for; oversampling divides it.
    // *dominantFrequency receives the mean dominant frequency of the frames
    // completed in this call, 0 when none did. A change of frame size or
    // oversampling starts again from silence. Refused (silence out, false,
    // a log line) when the sizes or the rates do not fit.
    bool process(long sampleCount, long frameSize, long oversampling, const float* input, float* output,
                 const platform::PackedRealFft& fft, float* dominantFrequency, float shiftFactor, float sampleRate);

private:
    void reset(long frameSize, long oversampling);
    void processFrame(const platform::PackedRealFft& fft, float shiftFactor, float sampleRate, float* dominant);

    long frameSize_ = 0;
    long oversampling_ = 0;
    long position_ = 0;
    std::vector<float> inFifo_;
    std::vector<float> outFifo_;
    std::vector<float> workspace_;
    std::vector<float> lastPhase_;
    std::vector<float> sumPhase_;
    std::vector<float> outAccum_;
    std::vector<float> analysisMagnitude_;
    std::vector<float> analysisFrequency_;
    std::vector<float> synthesisMagnitude_;
    std::vector<float> synthesisFrequency_;
    std::vector<float> window_;
};

// The app's one shifter (the engine's), for the engine's render thread.
bool pitchShiftBlock(long sampleCount, long frameSize, long oversampling, const float* input, float* output,
                     const platform::PackedRealFft& fft, float* dominantFrequency, float shiftFactor, float sampleRate);
