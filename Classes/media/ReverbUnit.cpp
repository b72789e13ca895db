/*
 * Adds reverberation to interleaved 16-bit audio in place, with a separate filter model for each
 * channel so that one channel's tail never reaches another. reverbUnitProcess builds the models
 * when the format changes, then scales each sample down, sums it through the parallel combs, sends
 * the sum through the all-passes in turn and mixes the result with the dry signal. The unit keeps
 * the settings unscaled and the models keep scaled copies, so settings made before the first block
 * take effect when that block creates the models. Delay lines and positions carry over between
 * calls, so blocks have to come in playing order.
 */
#include "ReverbUnit.h"

#include <cmath>
#include <new>

namespace {

// Freeverb's fixed scalings of the settings.
constexpr float kReverbUnitFixedGain = 0.015f;
constexpr float kReverbUnitScaleWet = 3.0f;
constexpr float kReverbUnitScaleDry = 2.0f;
constexpr float kReverbUnitScaleDamp = 0.4f;
constexpr float kReverbUnitScaleRoom = 0.28f;
constexpr float kReverbUnitOffsetRoom = 0.7f;
constexpr float kReverbUnitAllPassFeedback = 0.5f;

// A decaying tail ends in subnormal floats, which are slow on most CPUs and
// inaudible: they become 0.
inline float reverbUnitFlushTiny(float value) {
    return std::fpclassify(value) == FP_SUBNORMAL ? 0.0f : value;
}

inline float reverbUnitComb(ReverbComb& comb, float input) {
    // The slot at index was written one whole buffer length ago, so it has to be read before it is
    // overwritten; that is the entire delay, 1116 samples in the first comb. The buffer must not
    // be empty, which reverbUnitInitModel ensures.
    const float output = reverbUnitFlushTiny(comb.buffer[comb.index]);
    // damp1 and damp2 add up to 1, so this is a weighted average of the new output and the last
    // one. The default damping 0.45 scales to damp1 0.18 and damp2 0.82.
    comb.filterStore = reverbUnitFlushTiny(output * comb.damp2 + comb.filterStore * comb.damp1);
    comb.buffer[comb.index] = input + comb.filterStore * comb.feedback;
    if (++comb.index >= comb.buffer.size()) comb.index = 0;
    return output;
}

inline float reverbUnitAllPass(ReverbAllPass& pass, float input) {
    const float buffered = reverbUnitFlushTiny(pass.buffer[pass.index]);
    // With feedback 0.5, a single input of 1 leaves at once as -1, comes back as 1 after one delay
    // and as 0.5 after two.
    pass.buffer[pass.index] = input + buffered * pass.feedback;
    if (++pass.index >= pass.buffer.size()) pass.index = 0;
    return buffered - input;
}

// The filters take the model's scaled settings.
void reverbUnitUpdateModel(ReverbModel& model) {
    // Width only scales the wet level here: 0 halves it and 1 leaves it whole. The defaults give
    // 1.71 * 0.78, about 1.33.
    model.wetInUse = model.wet * (model.width / 2.0f + 0.5f);
    model.roomSizeInUse = model.roomSize;
    model.dampingInUse = model.damping;
    model.gain = kReverbUnitFixedGain;
    for (ReverbComb& comb : model.combs) {
        comb.feedback = model.roomSizeInUse;
        comb.damp1 = model.dampingInUse;
        comb.damp2 = 1.0f - comb.damp1;
    }
}

void reverbUnitApplySettings(const ReverbUnit& unit, ReverbModel& model) {
    model.wet = unit.wet * kReverbUnitScaleWet;
    model.dry = unit.dry * kReverbUnitScaleDry;
    model.damping = unit.damping * kReverbUnitScaleDamp;
    // Room sizes from 0 to 1 become a comb feedback of 0.7 to 0.98, which stays below 1 so that
    // the tail dies away; the default 0.56 gives about 0.857.
    model.roomSize = unit.roomSize * kReverbUnitScaleRoom + kReverbUnitOffsetRoom;
    model.width = unit.width;
    reverbUnitUpdateModel(model);
}

// Cleared delay lines of the published lengths.
void reverbUnitInitModel(ReverbModel& model) {
    for (std::size_t i = 0; i < model.combs.size(); ++i) {
        model.combs[i] = ReverbComb{};
        model.combs[i].buffer.assign(ReverbModel::kCombLengths[i], 0.0f);
    }
    for (std::size_t i = 0; i < model.allPasses.size(); ++i) {
        model.allPasses[i] = ReverbAllPass{};
        model.allPasses[i].buffer.assign(ReverbModel::kAllPassLengths[i], 0.0f);
        model.allPasses[i].feedback = kReverbUnitAllPassFeedback;
    }
}

inline std::int16_t reverbUnitRunSample(ReverbModel& model, std::int16_t sample) {
    const float x = sample;
    const float input = x * model.gain;
    float out = 0.0f;
    for (ReverbComb& comb : model.combs) out += reverbUnitComb(comb, input);
    for (ReverbAllPass& pass : model.allPasses) out = reverbUnitAllPass(pass, out);
    // Starting from silence, the shortest comb returns nothing for 1116 samples, so until then the
    // result is the dry part alone: 10000 gives about 8600 with the default dry setting.
    const float result = out * model.wetInUse + x * model.dry;
    // Limited to the 16-bit range, then truncated. A tail driven unstable by
    // a very negative room size can reach infinities and NaN: NaN gives
    // silence rather than an undefined conversion.
    if (std::isnan(result)) return 0;
    if (result >= 32767.0f) return 32767;
    if (result <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(result);
}

bool reverbUnitInUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

} // namespace

ReverbUnit* reverbUnitCreate() { return new (std::nothrow) ReverbUnit(); }

int reverbUnitFree(ReverbUnit* unit) {
    delete unit;
    return 0;
}

int reverbUnitSetParams(ReverbUnit* unit, float dry, float wet, float damping, float width, float roomSize) {
    if (unit == nullptr) return -1;
    // Every check comes before the first store, so a refused call leaves no half-changed settings.
    // The room size test is negated because a NaN fails each comparison and is thereby refused
    // too.
    if (!reverbUnitInUnitRange(dry) || !reverbUnitInUnitRange(wet) || !reverbUnitInUnitRange(damping) ||
        !reverbUnitInUnitRange(width) || !(roomSize <= 1.0f))
        return -1;
    unit->dry = dry;
    unit->wet = wet;
    unit->damping = damping;
    unit->width = width;
    unit->roomSize = roomSize;
    for (ReverbModel& model : unit->models) reverbUnitApplySettings(*unit, model);
    return 0;
}

int reverbUnitProcess(ReverbUnit* unit, std::int16_t* samples, int totalSampleCount, int sampleRate,
                      int channelCount) {
    if (unit == nullptr || samples == nullptr || totalSampleCount <= 0 || channelCount < 1) return 0;
    if (sampleRate != unit->sampleRate || channelCount != unit->channelCount) {
        unit->models.clear();
        try {
            unit->models.resize(static_cast<std::size_t>(channelCount));
            for (ReverbModel& model : unit->models) {
                reverbUnitInitModel(model);
                reverbUnitApplySettings(*unit, model);
            }
        } catch (const std::bad_alloc&) {
            // Out of memory: this block stays dry and the next one tries again.
            unit->models.clear();
            // A valid block has at least one channel, so a stored count of 0 forces a rebuild next
            // time.
            unit->sampleRate = 0;
            unit->channelCount = 0;
            return 0;
        }
        unit->sampleRate = sampleRate;
        unit->channelCount = channelCount;
    }
    // The division drops the remainder: 1025 samples in two channels give 512 each, and the last
    // sample is not touched.
    const int perChannel = totalSampleCount / channelCount;
    for (int k = 0; k < channelCount; ++k) {
        ReverbModel& model = unit->models[static_cast<std::size_t>(k)];
        std::int16_t* sample = samples + k;
        for (int i = 0; i < perChannel; ++i, sample += channelCount) *sample = reverbUnitRunSample(model, *sample);
    }
    return 0;
}
