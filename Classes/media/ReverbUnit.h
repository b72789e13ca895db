#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The voice-effects engine's reverb: the Freeverb reverberator (eight
// parallel low-pass-feedback combs, then four all-passes in series, with
// the published tunings), one per channel, run in place over interleaved
// 16-bit blocks. Plain computation: no platform calls, no locks; the one
// thread that renders the engine's blocks owns the unit.
//
// The delay lengths are in samples and stay the same at every sample rate.

// One comb: a delay line whose output is fed back through a one-pole
// low-pass (the filter store).
struct ReverbComb {
    std::vector<float> buffer;
    std::size_t index = 0;
    float feedback = 0.0f;
    float filterStore = 0.0f;
    float damp1 = 0.0f;
    float damp2 = 1.0f;
};

// One all-pass stage of the diffusion chain.
struct ReverbAllPass {
    std::vector<float> buffer;
    std::size_t index = 0;
    float feedback = 0.5f;
};

// One channel's reverberator. The plain members hold the scaled values as
// set; the "in use" members are what the filters run with.
struct ReverbModel {
    static constexpr std::array<std::size_t, 8> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<std::size_t, 4> kAllPassLengths{556, 441, 341, 225};

    float gain = 0.015f;
    float roomSize = 0.0f;
    float roomSizeInUse = 0.0f;
    float damping = 0.0f;
    float dampingInUse = 0.0f;
    float wet = 0.0f;
    float wetInUse = 0.0f;
    float dry = 0.0f;
    float width = 0.0f;
    std::array<ReverbComb, 8> combs;
    std::array<ReverbAllPass, 4> allPasses;
};

// The handle the engine owns: the last block's format, the five settings
// and one model per channel (none until the first block).
struct ReverbUnit {
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    float dry = 0.43f;
    float wet = 0.57f;
    float damping = 0.45f;
    float width = 0.56f;
    float roomSize = 0.56f;
    std::vector<ReverbModel> models;
};

// A new unit with the default settings and no models; null when memory is
// short. Release it with reverbUnitFree.
ReverbUnit* reverbUnitCreate();

// Frees the unit and its models; null is accepted. Returns 0.
int reverbUnitFree(ReverbUnit* unit);

// Stores the five settings and applies them to every existing model.
// Returns -1 and changes nothing when dry, wet, damping or width lies
// outside 0..1 (or is not a number) or the room size is above 1 (or not a
// number); a room size below 0 is taken as it is.
int reverbUnitSetParams(ReverbUnit* unit, float dry, float wet, float damping, float width, float roomSize);

// Runs an interleaved block of `totalSampleCount` samples in place. A
// change of sample rate or channel count (and the first block) drops the
// models and starts new ones, so the tail starts again from silence. Each
// channel takes totalSampleCount / channelCount samples; a remainder at
// the end of the block is left as it is. A block without samples or with
// fewer than one channel is left alone. Returns 0.
int reverbUnitProcess(ReverbUnit* unit, std::int16_t* samples, int totalSampleCount, int sampleRate,
                      int channelCount);
