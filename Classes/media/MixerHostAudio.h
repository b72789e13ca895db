#pragma once

#include "AudioRenderGraph.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Mp3Writer;
class RealFft;
class WavWriter;
} // namespace platform
struct ReverbUnit;

// The imported file of bus 0. The buffers hold 8.24 samples: the whole
// file when read into memory, else the last block read from the stream.
struct MixerHostSoundStruct {
    int64_t writeNumber = 0;
    bool isStereo = false;
    int64_t frameCount = 0;
    int64_t sampleNumber = 0;
    int sampleRate = 0;
    std::vector<int32_t> audioDataLeft;
    std::vector<int32_t> audioDataRight;
    // The streamed file (decoded once, read a block at a time).
    std::vector<int16_t> audioFile;
    bool inMemory = true;
};

// The voice-effects engine: a four-bus mixer over the platform's render
// loop, with the imported file on bus 0, the microphone (with its level
// meter and an optional pitch or reverb effect) on bus 2 and a sine synth
// on bus 3, recording the microphone (or its mix with the file) to MP3 or
// WAVE. The owner sets the flags, then setup(), setOutputAudioFile(),
// start() (the loop runs, paused: nothing is written), play() to record,
// pause(), stop() to close the output.
//
// The render thread and the main thread share the flags, settings and
// readouts only through atomics; the imported file is swapped under a lock
// that the render thread only tries (a block that finds it taken plays
// silence). Outputs and the file are set while the loop is stopped
// (setImportAudioFile also while it runs).
class MixerHostAudio {
public:
    static constexpr int kBlockFrames = static_cast<int>(platform::AudioRenderGraph::kBlockFrames);
    static constexpr int kFileBus = 0;
    static constexpr int kMicBus = 2;
    static constexpr int kSynthBus = 3;
    // log10 of 32768: the level of a full-scale block is 1.
    static constexpr double kLevelScale = 4.515449934959718;
    static constexpr float kSynthNoteHz = 391.0f;
    static constexpr int kStreamBufferFrames = 4096;

    MixerHostAudio();
    ~MixerHostAudio();
    MixerHostAudio(const MixerHostAudio&) = delete;
    MixerHostAudio& operator=(const MixerHostAudio&) = delete;

    // ---- configuration (before setup)
    std::atomic<bool> isPlayer{false};
    std::atomic<bool> isRecorder{false};
    std::atomic<bool> isGenerator{false};
    std::atomic<bool> isOutputer{false};
    std::atomic<bool> isEffecter{false};
    std::atomic<bool> isMixSave{false};
    std::atomic<bool> isPlayMic{false};
    std::atomic<bool> isReadFileToMemory{false};
    std::atomic<bool> isIOS5{false};
    std::atomic<bool> isIOS6{false};
    std::atomic<bool> isHeadset{false};
    std::atomic<bool> isHeadsetTrue{false};
    std::atomic<bool> isIPad1{false};
    std::atomic<bool> isPaused{true};

    // ---- settings
    std::atomic<int> micFxType{0};
    std::atomic<float> micFxControl{0.5f};
    std::atomic<int> outputChanelIndex{0};
    std::atomic<float> volumeRecorder{1.0f};
    std::atomic<float> volumePlayer{1.0f};
    std::weak_ptr<void> delegate;

    // ---- readouts
    int graphSampleRate() const { return graphSampleRate_.load(); }
    bool inputDeviceIsAvailable() const { return inputDeviceIsAvailable_; }
    int displayNumberOfInputChannels() const { return displayNumberOfInputChannels_; }
    float displayInputLevelLeft() const { return displayInputLevelLeft_.load(); }
    float displayInputLevelRight() const { return displayInputLevelRight_.load(); }
    int displayInputFrequency() const { return displayInputFrequency_.load(); }
    double currentTime() const { return currentTime_.load(); }
    int64_t recordSamples() const { return recordSamples_.load(); }
    double timeLenRecord() const { return timeLenRecord_.load(); }
    bool isErroring() const { return isErroring_.load(); }
    const std::string& outputAudioFile() const { return outputAudioFile_; }
    bool isOutputMp3() const { return isOutputMp3_; }
    const std::string& importAudioFile() const { return importAudioFile_; }
    bool isPlaying() const { return playing_.load(); }
    bool interruptedDuringPlayback() const { return interruptedDuringPlayback_; }
    // Bus 0's file (read it only while the loop is stopped).
    const MixerHostSoundStruct& soundStructArray() const { return *sound_; }
    // Whether bus 0 has a file to play.
    bool hasImportedFile() const { return soundLoaded_.load(); }

    // ---- operations
    void setup();
    void setOutputAudioFile(const std::string& path);
    void setImportAudioFile(const std::string& path);
    void start();
    void pause();
    void play();
    bool stop();
    // Removes the output file when it exists.
    void deleteOutput();
    void setVolumeRecorder(float gain);
    void setVolumePlayer(float gain);
    void mute();
    void setMixerOutputGain(float gain);
    void seek(double seconds);
    void playSynthNote();
    void stopSynthNote();
    // The mixer's output level (average power, dB).
    float getMixerOutputLevel() const;
    // The gain of a mixer bus as set.
    float mixerInputGain(int bus) const;
    // The audio session's interruption: begins (while playing) and ends;
    // flag bit 0 means the session may resume.
    void beginInterruption();
    void endInterruptionWithFlags(unsigned flags);

    // The render loop (tests step it through renderBlocks).
    platform::AudioRenderGraph& graph() { return *graph_; }

    // The level of a block of 16-bit samples: log10(mean |x|) / log10(32768);
    // 0 for silence.
    static float levelOfBlock(const int16_t* samples, int count);

private:
    void setupAudioSession();
    void initBuffer();
    void configureAndInitializeAudioProcessingGraph();
    void setMixerInput(int bus, float gain);
    void readAudioFilesIntoMemory();
    void createOutput();
    void closeOutput();
    void start(int64_t frame);

    // Render-thread steps.
    void renderFilePlayer(platform::AudioBusBlock& block);
    void renderMicInput(platform::AudioBusBlock& block);
    void renderSynth(platform::AudioBusBlock& block);
    void applyPitchEffect(int16_t* samples, int count);
    void writeOutput(const int16_t* samples, int count);

    std::unique_ptr<platform::AudioRenderGraph> graph_;
    std::atomic<int> graphSampleRate_{0};
    bool inputDeviceIsAvailable_ = false;
    int displayNumberOfInputChannels_ = 0;
    std::atomic<float> displayInputLevelLeft_{0.0f};
    std::atomic<float> displayInputLevelRight_{0.0f};
    std::atomic<int> displayInputFrequency_{0};
    std::atomic<double> currentTime_{0.0};
    std::atomic<int64_t> recordSamples_{0};
    std::atomic<double> timeLenRecord_{0.0};
    std::atomic<bool> isErroring_{false};
    std::atomic<bool> playing_{false};
    bool interruptedDuringPlayback_ = false;
    bool configured_ = false;
    std::string outputAudioFile_;
    bool isOutputMp3_ = false;
    std::string importAudioFile_;

    // Bus 0's file: swapped by the main thread under fileLock_, which the
    // render thread only tries.
    std::unique_ptr<MixerHostSoundStruct> sound_;
    std::atomic_flag fileLock_ = ATOMIC_FLAG_INIT;
    std::atomic<bool> soundLoaded_{false};
    std::atomic<int64_t> seekTo_{-1};
    // The file's samples of the block the file player gave last (8.24)
    // and how many there were, for the mix (render thread).
    std::vector<int32_t> mixFile_;
    int64_t lastFileFrames_ = 0;

    std::unique_ptr<platform::Mp3Writer> mp3_;
    std::unique_ptr<platform::WavWriter> wav_;

    // Work buffers, made at set-up.
    std::vector<int16_t> micBlock_;
    std::vector<int16_t> writeBlock_;
    std::vector<float> pitchIn_;
    std::vector<float> pitchOut_;
    std::unique_ptr<platform::RealFft> fft_;
    ReverbUnit* reverb_ = nullptr;

    // The synth (render thread).
    std::atomic<bool> synthNoteOn_{false};
    std::atomic<float> synthFrequency_{200.0f};
    double synthPhase_ = 0.0;
    float synthEnvelope_ = 0.0f;
};
