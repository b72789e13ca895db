#pragma once

#include "AudioDecoder.h"
#include "RunLoop.h"
#include "WavFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AudioRecorder;

// What a recording is written as: linear PCM in a WAV file. Only 16-bit
// little-endian integer samples are written; other settings are refused.
struct AudioRecorderSettings {
    int sampleRate = 8000;
    int channels = 1;
    int bitDepth = 16;
    bool bigEndian = false;
    bool floatingPoint = false;
};

// Told when a recording ends, however it ended.
class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
};

// Records what the Microphone hears into a WAV file at the pace of the
// main run loop's clock: recording for 2 s of clock time writes 2 s of
// samples (on a 50 ms timer while recording and whenever the recorder is
// read or stopped). Recording needs an audio session that allows it
// (AudioSession::allowsRecording); without the record permission granted
// it records silence, as a phone does. Main thread only.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // Null (and the reason in `error`) for settings it cannot write.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, const AudioRecorderSettings& settings,
                                                 std::string* error = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::string& path() const { return path_; }
    const AudioRecorderSettings& settings() const { return settings_; }
    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }

    // Creates the file (anew after a stop); false when it cannot be written.
    bool prepareToRecord();
    // Starts or continues; false when the session does not allow recording
    // or the file cannot be written.
    bool record();
    // Stops writing; record() continues the same file.
    void pause();
    // Finishes the file and tells the delegate (at once, inside the call)
    // whether it was written whole. Nothing when no file is open.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded into the open file (paused spans not counted); 0
    // when none is open.
    double currentTime() const;

    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    bool isMeteringEnabled() const { return metering_; }
    // Measures what was recorded since the last call.
    void updateMeters();
    // Of the samples measured by updateMeters(), in dB of full scale:
    // -160 for silence (and without metering), 0 for the loudest.
    float peakPower(int channel) const;
    float averagePower(int channel) const;

private:
    AudioRecorder(std::string path, AudioRecorderSettings settings)
        : path_(std::move(path)), settings_(settings) {}
    void catchUp();
    void write(size_t frames);

    std::string path_;
    AudioRecorderSettings settings_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    WavWriter file_;
    bool recording_ = false;
    double recordedBefore_ = 0.0; // seconds of earlier spans
    double spanStart_ = 0.0;      // clock time the span under way began
    int64_t written_ = 0;         // frames in the file
    TimerToken pace_;
    // What the microphone hears, in the file's format; empty for silence.
    std::optional<PcmAudio> heard_;
    bool heardLoaded_ = false;
    bool hearing_ = false;
    size_t heardAt_ = 0; // next frame of heard_
    std::vector<int16_t> block_;
    bool metering_ = false;
    // Per channel, since the last updateMeters(): the largest magnitude,
    // the sum of squares and the count of samples.
    std::vector<int32_t> peakSince_;
    std::vector<double> squaresSince_;
    int64_t countSince_ = 0;
    std::vector<float> peakDb_;
    std::vector<float> averageDb_;
};

} // namespace platform
