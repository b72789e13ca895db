/*
 * Plays an imported audio file, the microphone and a synth tone through one render graph, and
 * records the microphone, optionally mixed with the file, to MP3 or WAVE. The source flags must be
 * set before setup(), which prepares the session, the buffers and the buses; start() then runs the
 * graph, whose render thread pulls blocks through the render methods. The file callback leaves its
 * block in mixFile_ and lastFileFrames_, from which the microphone callback makes the recorded
 * mix. The loaded file is swapped under fileLock_, while most other settings reach the render
 * thread as atomics. The output file is chosen while the graph is stopped.
 */
#include "MixerHostAudio.h"
#include "ZPMediaNotifications.h"

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioSession.h"
#include "Log.h"
#include "Mp3Writer.h"
#include "NotificationCenter.h"
#include "PitchShifter.h"
#include "RealFft.h"
#include "ReverbUnit.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace {

// Multiplying by 512 maps -32768 to -16777216, which is exactly -1.0 in 8.24.
constexpr int kMixerHostFixedShift = 9; // 16-bit to 8.24
// 1024 is 2 to the power 10, the 10 given to RealFft in initBuffer(); change the two together.
constexpr long kMixerHostPitchFrame = 1024;
constexpr long kMixerHostPitchOversampling = 4;
// The longest render block the working buffers can hold: the callbacks index them by the block's
// frame count without a check.
constexpr int kMixerHostWorkSamples = 2048;

struct MixerHostReverbPreset {
    float dry, wet, damping, width, roomSize;
};

// Reverb settings of effect types 2, 3 and 4.
constexpr MixerHostReverbPreset kMixerHostReverbPresets[] = {
    {0.5f, 0.3f, 0.45f, 0.3f, 0.3f},
    {0.5f, 0.4f, 0.45f, 0.5f, 0.5f},
    {0.5f, 0.4f, 0.45f, 0.7f, 0.7f},
};

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
int16_t mixerHostClamp16(long value) { return static_cast<int16_t>(std::clamp(value, -32768L, 32767L)); }

} // namespace

// sound_ starts as an empty sound and is only ever swapped with another one, so it is not null
// even before an import. The reverb may be null, and its users check for that.
MixerHostAudio::MixerHostAudio()
    : graph_(std::make_unique<platform::AudioRenderGraph>()), sound_(std::make_unique<MixerHostSoundStruct>()),
      reverb_(reverbUnitCreate()) {
    if (reverb_)
        reverbUnitSetParams(reverb_, 0.2f, 0.2f, 0.45f, 0.99f, 0.99f);
}

// The graph stops first because its callbacks use the writers and the reverb released after it.
MixerHostAudio::~MixerHostAudio() {
    graph_->stop();
    closeOutput();
    reverbUnitFree(reverb_);
}

// The order matters: the session step sets the sample rate the graph is configured with, and the
// buffers must exist before the callbacks that use them.
void MixerHostAudio::setup() {
    setupAudioSession();
    initBuffer();
    configureAndInitializeAudioProcessingGraph();
    setMixerOutputGain(1.0f);
}

void MixerHostAudio::setupAudioSession() {
    auto& session = platform::AudioSession::shared();
    // The session is made inactive while its category changes, then active again below.
    session.setActive(false);
    session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
    // The desktop's microphone always exists (it may hear silence).
    inputDeviceIsAvailable_ = true;
    if (graphSampleRate_.load() <= 0)
        graphSampleRate_.store(44100);
    session.setActive(true);
    graphSampleRate_.store(platform::AudioOutput::kSampleRate);
    displayNumberOfInputChannels_ = 1;
}

// The buffers are sized here, ahead of rendering, so that the callbacks do not have to allocate
// them.
void MixerHostAudio::initBuffer() {
    micBlock_.assign(kMixerHostWorkSamples, 0);
    writeBlock_.assign(kMixerHostWorkSamples, 0);
    pitchIn_.assign(kMixerHostPitchFrame, 0.0f);
    pitchOut_.assign(kMixerHostPitchFrame, 0.0f);
    mixFile_.assign(kMixerHostWorkSamples, 0);
    fft_ = std::make_unique<platform::RealFft>(10);
}

// The source flags are read once here, so turning one on later does not add its bus. Each bus
// format decides which fields its callback fills: left and right for the file, left alone for the
// microphone, mono16 for the synth. start() refuses to run until this has set configured_.
void MixerHostAudio::configureAndInitializeAudioProcessingGraph() {
    if (graph_->isRunning())
        return;
    graph_->setSampleRate(graphSampleRate_.load());
    if (isPlayer)
        graph_->setBus(kFileBus, platform::AudioBusFormat::Stereo824,
                       [this](platform::AudioBusBlock& block) { renderFilePlayer(block); });
    if (inputDeviceIsAvailable_ && isRecorder) {
        graph_->openMicrophone();
        graph_->setBus(kMicBus, platform::AudioBusFormat::Mono824,
                       [this](platform::AudioBusBlock& block) { renderMicInput(block); });
    }
    if (isGenerator)
        graph_->setBus(kSynthBus, platform::AudioBusFormat::Int16Mono,
                       [this](platform::AudioBusBlock& block) { renderSynth(block); });
    synthNoteOn_ = false;
    synthFrequency_ = 200.0f;
    synthPhase_ = 0.0;
    configured_ = true;
}

void MixerHostAudio::setMixerInput(int bus, float gain) {
    if (bus == kMicBus) {
        // The microphone is boosted, so 0.5 reaches the graph as 2.5. A gain of zero or less
        // becomes a tiny positive one, so muting hands the graph 0.00001 for this bus.
        gain *= 5.0f;
        if (gain <= 0.0f)
            gain = 0.00001f;
    }
    graph_->setBusGain(bus, gain);
}

float MixerHostAudio::mixerInputGain(int bus) const { return graph_->busGain(bus); }

void MixerHostAudio::setVolumeRecorder(float gain) {
    // The gain is kept unscaled, because play() passes it through setMixerInput() again and the
    // boost must apply only once.
    volumeRecorder = gain;
    setMixerInput(kMicBus, gain);
}

void MixerHostAudio::setVolumePlayer(float gain) {
    volumePlayer = gain;
    setMixerInput(kFileBus, gain);
}

// Leaves volumeRecorder and volumePlayer alone, so play() can restore them.
void MixerHostAudio::mute() {
    setMixerInput(kMicBus, 0.0f);
    setMixerInput(kFileBus, 0.0f);
}

void MixerHostAudio::setMixerOutputGain(float gain) { graph_->setOutputGain(gain); }

float MixerHostAudio::getMixerOutputLevel() const { return graph_->outputLevel(); }

void MixerHostAudio::setOutputAudioFile(const std::string& path) {
    if (path.empty())
        return;
    // The render thread may be writing to the current output, so the writers are not exchanged
    // under a running graph.
    if (graph_->isRunning()) {
        ZPLOG_WARN("mixer: the output is set while stopped; {} ignored", path);
        return;
    }
    closeOutput();
    outputAudioFile_ = path;
    isOutputMp3_ = path.find(".mp3") != std::string::npos;
    createOutput();
}

// The writer takes the graph's sample rate as it stands when it opens, so the session should be
// set up before. A WAVE file needs isOutputer to be on already, while an MP3 path opens its writer
// regardless. The WAVE file has one channel, since only the mono microphone block or mix is
// written.
void MixerHostAudio::createOutput() {
    isErroring_ = false;
    if (isOutputMp3_) {
        mp3_ = std::make_unique<platform::Mp3Writer>();
        if (!mp3_->open(outputAudioFile_, graphSampleRate_.load()))
            mp3_.reset();
    } else if (isOutputer) {
        wav_ = std::make_unique<platform::WavWriter>();
        if (!wav_->open(outputAudioFile_, graphSampleRate_.load(), 1))
            wav_.reset();
    }
}

// Missing writers are skipped, so calling this again does nothing.
void MixerHostAudio::closeOutput() {
    if (mp3_ && !mp3_->close()) {
        ZPLOG_WARN("mixer: the MP3 output did not close cleanly");
        isErroring_ = true;
    }
    mp3_.reset();
    // The writer's close is final: a failure is reported, not retried.
    if (wav_ && !wav_->close()) {
        ZPLOG_WARN("mixer: the WAVE output did not close cleanly");
        isErroring_ = true;
    }
    wav_.reset();
}

void MixerHostAudio::setImportAudioFile(const std::string& path) {
    if (!isPlayer)
        return;
    // A new path unloads the old sound at once, so a file that then fails to decode leaves silence
    // and not the previous music. An empty path just unloads.
    if (path != importAudioFile_) {
        auto empty = std::make_unique<MixerHostSoundStruct>();
        // Spinning is short because the render thread holds the lock for one block at most. The
        // old sound ends up in empty and is freed after the lock is released.
        while (fileLock_.test_and_set(std::memory_order_acquire)) {
        }
        soundLoaded_ = false;
        sound_.swap(empty);
        fileLock_.clear(std::memory_order_release);
        importAudioFile_.clear();
    }
    if (path.empty())
        return;
    importAudioFile_ = path;
    readAudioFilesIntoMemory();
    if (soundLoaded_)
        setMixerInput(kFileBus, 1.0f);
}

// Decodes and converts without the lock and takes it only for the final swap, so playback is not
// held up by a long file. On failure it returns before touching the current sound.
void MixerHostAudio::readAudioFilesIntoMemory() {
    std::string error;
    auto decoded = platform::decodeAudioFile(importAudioFile_, std::nullopt, &error);
    if (!decoded) {
        ZPLOG_WARN("mixer: the imported file does not open ({})", error);
        return;
    }
    if (decoded->channels != 1 && decoded->channels != 2) {
        ZPLOG_WARN("mixer: an imported file of {} channels is refused", decoded->channels);
        return;
    }
    graphSampleRate_ = isIOS6 ? decoded->sampleRate : 44100;
    auto sound = std::make_unique<MixerHostSoundStruct>();
    sound->isStereo = decoded->channels == 2;
    sound->frameCount = static_cast<int64_t>(decoded->frames());
    sound->sampleRate = decoded->sampleRate;
    sound->inMemory = isReadFileToMemory;
    const auto frames = static_cast<size_t>(sound->frameCount);
    // In memory, the whole file is converted to fixed point now, one array per channel. Otherwise
    // the 16-bit samples are kept as decoded and renderFilePlayer() converts them block by block,
    // so the arrays need only kStreamBufferFrames.
    if (sound->inMemory) {
        sound->audioDataLeft.resize(frames);
        if (sound->isStereo)
            sound->audioDataRight.resize(frames);
        const size_t channels = static_cast<size_t>(decoded->channels);
        for (size_t i = 0; i < frames; ++i) {
            // Decoded samples are interleaved: frame 3 of a stereo file has its left sample at 6
            // and its right one at 7. A sample of 1000 is stored as 512000.
            sound->audioDataLeft[i] = static_cast<int32_t>(decoded->samples[i * channels]) * (1 << kMixerHostFixedShift);
            if (sound->isStereo)
                sound->audioDataRight[i] =
                    static_cast<int32_t>(decoded->samples[i * channels + 1]) * (1 << kMixerHostFixedShift);
        }
    } else {
        sound->audioDataLeft.resize(kStreamBufferFrames);
        if (sound->isStereo)
            sound->audioDataRight.resize(kStreamBufferFrames);
        sound->audioFile = std::move(decoded->samples);
    }
    while (fileLock_.test_and_set(std::memory_order_acquire)) {
    }
    // The previous sound moves into the local pointer and is freed when this returns, outside the
    // lock.
    sound_.swap(sound);
    soundLoaded_ = true;
    fileLock_.clear(std::memory_order_release);
}

void MixerHostAudio::start() { start(0); }

void MixerHostAudio::start(int64_t frame) {
    if (!configured_ || graph_->isRunning())
        return;
    // All of this is reset before graph_->start(), after which the render thread uses it; with the
    // graph stopped no lock is needed. A frame past the end is pulled back to the end, where the
    // file is silent.
    sound_->sampleNumber = std::min(frame, sound_->frameCount);
    sound_->writeNumber = 0;
    // -1 means that no seek is waiting.
    seekTo_ = -1;
    lastFileFrames_ = 0;
    recordSamples_ = 0;
    timeLenRecord_ = 0.0;
    graph_->start();
    playing_ = true;
}

// The graph keeps running, but the file and microphone callbacks return early, so the file
// position and the recorded length stand still.
void MixerHostAudio::pause() {
    mute();
    isPaused = true;
}

// Only undoes pause(); it does not start a stopped graph.
void MixerHostAudio::play() {
    if (!graph_->isRunning())
        return;
    setMixerInput(kFileBus, volumePlayer);
    setMixerInput(kMicBus, volumeRecorder);
    isPaused = false;
}

bool MixerHostAudio::stop() {
    if (graph_->isRunning()) {
        // The graph stops before the output closes, so that no block is written to a closing file.
        graph_->stop();
        playing_ = false;
        if (isOutputer)
            closeOutput();
    }
    return true;
}

void MixerHostAudio::deleteOutput() {
    // The error_code overloads do not throw, so a file that is missing or cannot be removed is
    // passed over.
    std::error_code ec;
    if (!outputAudioFile_.empty() && std::filesystem::exists(outputAudioFile_, ec))
        std::filesystem::remove(outputAudioFile_, ec);
}

void MixerHostAudio::seek(double seconds) {
    if (!graph_->isRunning() || !soundLoaded_)
        return;
    // Frames are counted at the file's own rate: 1.5 seconds at 44100 is frame 66150. The render
    // thread picks the target up at its next unpaused block and limits it to the file's length; of
    // several seeks before that, the last one counts.
    const int rate = sound_->sampleRate > 0 ? sound_->sampleRate : graphSampleRate_.load();
    seekTo_ = std::max<int64_t>(0, std::llround(seconds * rate));
}

void MixerHostAudio::playSynthNote() {
    synthFrequency_ = kSynthNoteHz;
    synthNoteOn_ = true;
}

// The tone does not end at once: renderSynth() fades it out.
void MixerHostAudio::stopSynthNote() { synthNoteOn_ = false; }

// Remembers that playback was running and tells the observers; the graph itself is not touched
// here.
void MixerHostAudio::beginInterruption() {
    if (!playing_)
        return;
    interruptedDuringPlayback_ = true;
    platform::post(zpmedia::kMixerHostAudioObjectPlaybackStateDidChange, this);
}

void MixerHostAudio::endInterruptionWithFlags(unsigned flags) {
    if (!(flags & 1u))
        return;
    platform::AudioSession::shared().setActive(true);
    if (interruptedDuringPlayback_) {
        // Cleared before posting, so each remembered interruption is announced as over only once.
        interruptedDuringPlayback_ = false;
        platform::post(zpmedia::kMixerHostAudioObjectPlaybackStateDidChange, this);
    }
}

// The base-10 logarithm of the mean absolute sample, divided by kLevelScale. Samples 100 and -100
// have a mean of 100, giving 2 / kLevelScale. The mean is an integer, so a block averaging below 1
// counts as silence, which also keeps the logarithm away from zero.
float MixerHostAudio::levelOfBlock(const int16_t* samples, int count) {
    if (count <= 0)
        return 0.0f;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(static_cast<int>(samples[i]));
    const int64_t mean = sum / count;
    if (mean <= 0)
        return 0.0f;
    return static_cast<float>(std::log10(static_cast<double>(mean)) / kLevelScale);
}

// ---- the render thread

void MixerHostAudio::renderFilePlayer(platform::AudioBusBlock& block) {
    // Cleared first, so that each early exit makes the microphone mix treat the file as silent
    // instead of reusing the last block.
    lastFileFrames_ = 0;
    if (fileLock_.test_and_set(std::memory_order_acquire))
        return; // the file is being replaced: this block is silent
    auto& sound = *sound_;
    if (!isPaused && soundLoaded_.load(std::memory_order_relaxed)) {
        // Takes the waiting seek and clears it in one step, so a seek made at the same moment is
        // not lost.
        const int64_t target = seekTo_.exchange(-1);
        if (target >= 0)
            sound.sampleNumber = std::min(target, sound.frameCount);
        // The time at the start of this block, before the position moves on.
        if (sound.sampleRate > 0)
            currentTime_ = static_cast<double>(sound.sampleNumber) / sound.sampleRate;
        // With 300 frames left and a block of 1024, only 300 are filled; at the end of the file
        // this is 0.
        const int64_t frames = std::min<int64_t>(static_cast<int64_t>(block.frames), sound.frameCount - sound.sampleNumber);
        const int channelIndex = outputChanelIndex.load(std::memory_order_relaxed);
        const size_t channels = sound.isStereo ? 2 : 1;
        for (int64_t j = 0; j < frames; ++j) {
            const auto at = static_cast<size_t>(sound.sampleNumber + j);
            int32_t left = 0;
            int32_t right = 0;
            int32_t forMix = 0;
            if (sound.inMemory) {
                left = sound.audioDataLeft[at];
                right = sound.isStereo ? sound.audioDataRight[at] : left;
                forMix = left;
            } else {
                // When streaming, the channel arrays are scratch space counted from the start of
                // the block, while audioFile is read at the file position.
                const auto jj = static_cast<size_t>(j);
                sound.audioDataLeft[jj] = static_cast<int32_t>(sound.audioFile[at * channels]) * (1 << kMixerHostFixedShift);
                left = sound.audioDataLeft[jj];
                right = left;
                if (sound.isStereo) {
                    sound.audioDataRight[jj] =
                        static_cast<int32_t>(sound.audioFile[at * channels + 1]) * (1 << kMixerHostFixedShift);
                    right = sound.audioDataRight[jj];
                }
                forMix = sound.isStereo && channelIndex != -1 ? right : left;
            }
            if (sound.isStereo) {
                // For stereo files, -1 plays the left channel on both sides, 0 keeps stereo, and
                // other values play the right channel on both sides. Mono files are not affected.
                if (channelIndex == -1)
                    right = left;
                else if (channelIndex != 0)
                    left = right;
            }
            block.left[j] = left;
            block.right[j] = right;
            // One channel is kept for the mono recording, before any bus gain, which is why
            // renderMicInput() applies the player volume itself.
            mixFile_[static_cast<size_t>(j)] = forMix;
        }
        sound.sampleNumber += frames;
        sound.writeNumber = frames;
        lastFileFrames_ = frames;
    }
    fileLock_.clear(std::memory_order_release);
}

void MixerHostAudio::renderMicInput(platform::AudioBusBlock& block) {
    if (isPaused.load(std::memory_order_relaxed))
        return;
    const int n = static_cast<int>(block.frames);
    int16_t* samples = micBlock_.data();
    graph_->renderInput(samples, block.frames);
    // Measured before the effects, so the level shows the raw voice.
    displayInputLevelLeft_ = levelOfBlock(samples, n);
    if (isEffecter.load(std::memory_order_relaxed)) {
        const int type = micFxType.load(std::memory_order_relaxed);
        if (type == 1) {
            applyPitchEffect(samples, n);
        } else if (type >= 2 && type <= 4 && reverb_) {
            // Types 2 to 4 index the presets as 0 to 2. Types outside 1 to 4 leave the voice
            // unchanged.
            const auto& preset = kMixerHostReverbPresets[type - 2];
            reverbUnitSetParams(reverb_, preset.dry, preset.wet, preset.damping, preset.width, preset.roomSize);
            reverbUnitProcess(reverb_, samples, n, graphSampleRate_.load(std::memory_order_relaxed), 1);
        }
    }
    if (isOutputer.load(std::memory_order_relaxed)) {
        const int16_t* toWrite = samples;
        if (isMixSave.load(std::memory_order_relaxed) && isPlayer.load(std::memory_order_relaxed)) {
            float gain = volumePlayer.load(std::memory_order_relaxed);
            if (isHeadset.load(std::memory_order_relaxed) && isHeadsetTrue.load(std::memory_order_relaxed))
                gain *= 2.0f;
            const double micGain = isIPad1.load(std::memory_order_relaxed) ? 2.0 : 1.0;
            // The mix reads the file only as far as the file player got:
            // past its last frame the file is silent.
            for (int j = 0; j < n; ++j) {
                // Both sources are added in fixed point and halved. Microphone 1000 and file 2000
                // with gains of 1 give 1500; with the headset doubling the file gain, 2500. Louder
                // sums are limited to 16 bits.
                const double mic = static_cast<double>(samples[j]) * (1 << kMixerHostFixedShift);
                const double file = j < lastFileFrames_ ? static_cast<double>(mixFile_[static_cast<size_t>(j)]) : 0.0;
                const double mixed = (mic * micGain + gain * file) * 0.5;
                writeBlock_[static_cast<size_t>(j)] = mixerHostClamp16(std::lround(mixed / (1 << kMixerHostFixedShift)));
            }
            toWrite = writeBlock_.data();
        }
        writeOutput(toWrite, n);
        // fetch_add() returns the count before this block, so n is added once more. At 44100,
        // 88200 samples are 2 seconds.
        const int64_t total = recordSamples_.fetch_add(n) + n;
        timeLenRecord_ = static_cast<double>(total) / graphSampleRate_.load(std::memory_order_relaxed);
    }
    // With this off the voice is still recorded, just not heard.
    if (isPlayMic.load(std::memory_order_relaxed))
        for (int j = 0; j < n; ++j)
            block.left[j] = static_cast<int32_t>(samples[j]) * (1 << kMixerHostFixedShift);
}

// An MP3 writer takes precedence over a WAVE one. A failed write does not stop rendering;
// isErroring_ stays set until createOutput() clears it.
void MixerHostAudio::writeOutput(const int16_t* samples, int count) {
    bool ok = true;
    if (mp3_)
        ok = mp3_->write(samples, static_cast<size_t>(count));
    else if (wav_)
        ok = wav_->write(samples, static_cast<size_t>(count));
    if (!ok)
        isErroring_ = true;
}

void MixerHostAudio::applyPitchEffect(int16_t* samples, int count) {
    // The pitch buffers hold 1024 samples, so no more than that go through the shifter.
    const long n = std::min<long>(count, kMixerHostPitchFrame);
    for (long i = 0; i < n; ++i)
        pitchIn_[static_cast<size_t>(i)] = samples[i];
    float dominant = 0.0f;
    // A control of 0 gives 0.5, an octave down; one third leaves the pitch as it is; 1 gives 2.0,
    // an octave up.
    const float factor = micFxControl.load(std::memory_order_relaxed) * 1.5f + 0.5f;
    pitchShiftBlock(n, kMixerHostPitchFrame, kMixerHostPitchOversampling, pitchIn_.data(), pitchOut_.data(), *fft_,
                    &dominant, factor, static_cast<float>(graphSampleRate_.load(std::memory_order_relaxed)));
    displayInputFrequency_ = static_cast<int>(dominant);
    for (long i = 0; i < n; ++i)
        samples[i] = mixerHostClamp16(std::lround(pitchOut_[static_cast<size_t>(i)]));
}

void MixerHostAudio::renderSynth(platform::AudioBusBlock& block) {
    const double rate = graphSampleRate_.load(std::memory_order_relaxed);
    const double frequency = synthFrequency_.load(std::memory_order_relaxed);
    const bool on = synthNoteOn_.load(std::memory_order_relaxed);
    const double cycle = 2.0 * std::numbers::pi * frequency;
    for (size_t j = 0; j < block.frames; ++j) {
        // Half of full scale, so the tone peaks at about 16383 when the envelope is 1.
        block.mono16[j] = static_cast<int16_t>(std::sin(synthPhase_) * 32767.0 * 0.5 * synthEnvelope_);
        // The envelope avoids clicks: it rises from 0 to 1 in 1000 samples, about 23 ms at 44100,
        // and falls back in 40000, about 0.9 seconds.
        if (on)
            synthEnvelope_ = std::min(1.0f, synthEnvelope_ + 0.001f);
        else
            synthEnvelope_ = std::max(0.0f, synthEnvelope_ - 0.000025f);
        synthPhase_ += cycle / rate;
        // The phase wraps after one second's worth of turns. At 200 Hz that is 200 whole turns, so
        // the sine goes on without a jump.
        if (synthPhase_ >= cycle)
            synthPhase_ -= cycle;
    }
}
