/*
 * Shifts the pitch of a sample stream while its length stays the same. process() checks the
 * arguments, pushes samples one by one through an input and an output queue that share one
 * position, and calls processFrame() whenever the input queue holds a whole frame. processFrame()
 * turns the frame into magnitudes and frequencies, moves them to new bins and adds the rebuilt
 * wave to an accumulator that feeds the output queue. Queues, phases and accumulator live on
 * between calls, so the blocks of one sound must come in order.
 */
#include "PitchShifter.h"

#include "Log.h"
#include "RealFft.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPitchShifterPi = 3.14159265358979323846;

// A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1536 & 1535 is 1024.
// 1 is turned down as well, so half a frame is at least one bin.
bool pitchShifterIsPowerOfTwo(long n) { return n > 1 && (n & (n - 1)) == 0; }

}  // namespace

// Buffers get their largest size here, so neither reset() nor processFrame() allocates. The
// workspace is doubled because the unpacked spectrum needs n + 2 floats.
PitchShifter::PitchShifter()
    : inFifo_(kMaxFrameSize), outFifo_(kMaxFrameSize), workspace_(2 * kMaxFrameSize),
      lastPhase_(kMaxFrameSize / 2 + 1), sumPhase_(kMaxFrameSize / 2 + 1), outAccum_(2 * kMaxFrameSize),
      analysisMagnitude_(kMaxFrameSize), analysisFrequency_(kMaxFrameSize), synthesisMagnitude_(kMaxFrameSize),
      synthesisFrequency_(kMaxFrameSize), window_(kMaxFrameSize) {}

void PitchShifter::reset(long frameSize, long oversampling) {
    // The window is left out because it is computed afresh below.
    for (auto* v : {&inFifo_, &outFifo_, &workspace_, &lastPhase_, &sumPhase_, &outAccum_, &analysisMagnitude_,
                    &analysisFrequency_, &synthesisMagnitude_, &synthesisFrequency_})
        std::fill(v->begin(), v->end(), 0.0f);
    frameSize_ = frameSize;
    oversampling_ = oversampling;
    // Starting at the latency means the first frame is made of silence plus one step of input: for
    // 1024 and 4, positions 768 to 1023.
    position_ = frameSize - frameSize / oversampling;
    for (long j = 0; j < frameSize; ++j)
        window_[static_cast<size_t>(j)] =
            static_cast<float>(-0.5 * std::cos(2.0 * kPitchShifterPi * static_cast<double>(j) / frameSize) + 0.5);
}

bool PitchShifter::process(long sampleCount, long frameSize, long oversampling, const float* input, float* output,
                           const platform::PackedRealFft& fft, float* dominantFrequency, float shiftFactor,
                           float sampleRate) {
    // The order matters: oversampling is known to be at least 1 before it divides frameSize.
    const bool fits = sampleCount >= 0 && (sampleCount == 0 || (input && output)) &&
                      pitchShifterIsPowerOfTwo(frameSize) && frameSize <= kMaxFrameSize && oversampling >= 1 &&
                      frameSize % oversampling == 0 && fft.valid() && fft.size() == frameSize &&
                      std::isfinite(shiftFactor) && shiftFactor >= 0.0f && std::isfinite(sampleRate) &&
                      sampleRate > 0.0f;
    if (dominantFrequency) *dominantFrequency = 0.0f;
    if (!fits) {
        ZPLOG_WARN("pitch shifter: refused a block (frame {}, oversampling {}, fft {}, shift {}, rate {})",
                   frameSize, oversampling, fft.size(), shiftFactor, sampleRate);
        if (output && sampleCount > 0) std::fill(output, output + sampleCount, 0.0f);
        return false;
    }
    // frameSize_ starts at 0, so the first accepted block also lands here and builds the window.
    if (frameSize != frameSize_ || oversampling != oversampling_) reset(frameSize, oversampling);

    const long latency = frameSize - frameSize / oversampling;
    float frequencySum = 0.0f;
    long frames = 0;
    for (long i = 0; i < sampleCount; ++i) {
        // The input is read before the output is written, which is what lets both be the same
        // array.
        const float sample = input[i];
        inFifo_[static_cast<size_t>(position_)] = sample;
        output[i] = outFifo_[static_cast<size_t>(position_ - latency)];
        ++position_;
        if (position_ >= frameSize) {
            position_ = latency;
            float dominant = 0.0f;
            processFrame(fft, shiftFactor, sampleRate, &dominant);
            frequencySum += dominant;
            ++frames;
        }
    }
    if (dominantFrequency && frames > 0) *dominantFrequency = frequencySum / static_cast<float>(frames);
    return true;
}

void PitchShifter::processFrame(const platform::PackedRealFft& fft, float shiftFactor, float sampleRate, float* dominant) {
    const long n = frameSize_;
    const long half = n / 2;
    const long step = n / oversampling_;
    const double binSpacing = static_cast<double>(sampleRate) / static_cast<double>(n);
    const double expected = 2.0 * kPitchShifterPi * static_cast<double>(step) / static_cast<double>(n);
    float* ws = workspace_.data();

    for (long j = 0; j < n; ++j) ws[j] = window_[static_cast<size_t>(j)] * inFifo_[static_cast<size_t>(j)];
    fft.forward(ws);
    // The packed transform keeps the Nyquist term in the first pair: bin 0 is
    // DC alone and bin N/2 the Nyquist term alone.
    ws[n] = ws[1];
    ws[n + 1] = 0.0f;
    ws[1] = 0.0f;

    float maxMagnitude = 0.0f;
    for (long k = 0; k <= half; ++k) {
        const double re = ws[2 * k];
        const double im = ws[2 * k + 1];
        const double magnitude = 2.0 * std::sqrt(re * re + im * im);
        const double phase = std::atan2(im, re);
        double d = phase - lastPhase_[static_cast<size_t>(k)];
        lastPhase_[static_cast<size_t>(k)] = static_cast<float>(phase);
        d -= static_cast<double>(k) * expected;
        // Wraps the phase difference into -pi to pi by taking off an even multiple of pi. With d
        // at 3.5 pi, q is 3, becomes 4, and -0.5 pi remains; the negative branch mirrors this.
        long q = static_cast<long>(d / kPitchShifterPi);
        if (q >= 0)
            q += q & 1;
        else
            q -= q & 1;
        d -= kPitchShifterPi * static_cast<double>(q);
        // The leftover phase becomes a distance in bins: with oversampling 4, pi / 2 means one
        // whole bin above k.
        d = static_cast<double>(oversampling_) * d / (2.0 * kPitchShifterPi);
        analysisFrequency_[static_cast<size_t>(k)] = static_cast<float>(k * binSpacing + d * binSpacing);
        analysisMagnitude_[static_cast<size_t>(k)] = static_cast<float>(magnitude);
        if (analysisMagnitude_[static_cast<size_t>(k)] > maxMagnitude) {
            maxMagnitude = analysisMagnitude_[static_cast<size_t>(k)];
            *dominant = analysisFrequency_[static_cast<size_t>(k)];
        }
    }

    std::fill(synthesisMagnitude_.begin(), synthesisMagnitude_.begin() + n, 0.0f);
    std::fill(synthesisFrequency_.begin(), synthesisFrequency_.begin() + n, 0.0f);
    for (long k = 0; k <= half; ++k) {
        // The target is cut to a whole bin. At shift 0.5, bins 2 and 3 both land in 1: their
        // magnitudes add up and bin 3's frequency stays. At 1.5, bin 2 receives nothing. Targets
        // above N / 2 are dropped.
        const long target = static_cast<long>(static_cast<double>(k) * shiftFactor);
        if (target <= half) {
            synthesisMagnitude_[static_cast<size_t>(target)] += analysisMagnitude_[static_cast<size_t>(k)];
            synthesisFrequency_[static_cast<size_t>(target)] = analysisFrequency_[static_cast<size_t>(k)] * shiftFactor;
        }
    }

    for (long k = 0; k <= half; ++k) {
        // Reverses the analysis: the offset from the bin's centre becomes a phase advance per
        // step, added to a running sum so that successive frames join smoothly.
        double d = (synthesisFrequency_[static_cast<size_t>(k)] - static_cast<double>(k) * binSpacing) / binSpacing;
        d = 2.0 * kPitchShifterPi * d / static_cast<double>(oversampling_) + static_cast<double>(k) * expected;
        sumPhase_[static_cast<size_t>(k)] = static_cast<float>(sumPhase_[static_cast<size_t>(k)] + d);
        const double magnitude = synthesisMagnitude_[static_cast<size_t>(k)];
        const double phase = sumPhase_[static_cast<size_t>(k)];
        ws[2 * k] = static_cast<float>(magnitude * std::cos(phase));
        ws[2 * k + 1] = static_cast<float>(magnitude * std::sin(phase));
    }
    std::fill(ws + n + 2, ws + 2 * n, 0.0f);

    // Back into the packed layout: the Nyquist term's real part in the first
    // pair's second slot.
    ws[1] = ws[n];
    fft.inverse(ws);
    for (long j = 0; j < n; ++j) ws[j] *= 0.25f;

    // Evens out the gain of overlapping frames; for 1024 and 4 it is 2 / (512 x 4), or 1 / 1024.
    const double overlapScale = 2.0 / (static_cast<double>(half) * static_cast<double>(oversampling_));
    for (long j = 0; j < n; ++j)
        outAccum_[static_cast<size_t>(j)] +=
            static_cast<float>(window_[static_cast<size_t>(j)] * ws[j] * overlapScale);
    // The first step of the accumulator has now received its last frame and goes out.
    std::copy(outAccum_.begin(), outAccum_.begin() + step, outFifo_.begin());
    // Entries from n on are never added to, so this move pulls zeros into the tail for the next
    // frame.
    std::copy(outAccum_.begin() + step, outAccum_.begin() + step + n, outAccum_.begin());
    // Keeps the newest N - step samples, so the next sample belongs at the latency position.
    std::copy(inFifo_.begin() + step, inFifo_.begin() + n, inFifo_.begin());
}

bool pitchShiftBlock(long sampleCount, long frameSize, long oversampling, const float* input, float* output,
                     const platform::PackedRealFft& fft, float* dominantFrequency, float shiftFactor, float sampleRate) {
    // Lives as long as the program, so the phases and queues carry over from one block to the
    // next.
    static PitchShifter shifter;
    return shifter.process(sampleCount, frameSize, oversampling, input, output, fft, dominantFrequency, shiftFactor,
                           sampleRate);
}
