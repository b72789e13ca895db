#pragma once

#include "Geometry.h"
#include "Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class MediaConvertWriter;
class MediaDecoder;
class ProgressView;
struct PcmAudio;
} // namespace platform

// Re-encodes a video into an MPEG-4 file of H.264 (Main 3.1) and AAC: a logo
// stamped into every frame, a still saved every few seconds, the sound taken
// from a separate audio file and another audio file blended into it.
// Synchronous on the calling thread (normally the main thread); the progress
// goes into a caller's progress view and label, and each report lets the
// main loop handle what is pending once, so the window redraws meanwhile.
//
// Used once: created, configured, opened, converted. An input without
// exactly one track of its kind is left out; a writer that cannot be made
// leaves nothing written. No error reaches the caller (the log says why).
class QV_ZPConvertMedia {
public:
    QV_ZPConvertMedia();
    ~QV_ZPConvertMedia();
    QV_ZPConvertMedia(const QV_ZPConvertMedia&) = delete;
    QV_ZPConvertMedia& operator=(const QV_ZPConvertMedia&) = delete;

    // ---- settings, before openMedia() --------------------------------------
    // The output; a file there is replaced.
    std::string outputFileName;
    int32_t audioSampleRate = 44100;
    int32_t audioEncodeBitRate = 64000;
    // Reduced to multiples of 16 when written.
    int32_t videoWidth = 480;
    int32_t videoHeight; // the screen's width in points
    int32_t videoEncodeBitRate = 300000;
    // The longest key-frame interval, in frames.
    int32_t videoFrames = 15;
    // Below 2 mono, else stereo.
    int32_t audioChannels = 1;
    // Seconds between saved stills (Documents/convert_video_<s>.jpg); 0 none.
    int32_t saveVideoToImage = 0;
    platform::ImageRef logoImage;
    // In frame pixels, the origin at the frame's bottom left.
    platform::Rect logoRect;
    std::shared_ptr<platform::ProgressView> progress;
    std::shared_ptr<platform::Label> progressText;

    // Carried for the caller; the conversion reads none of them.
    std::string inputVideoFile;
    std::string inputAudioFile1;
    std::string inputAudioFile2;
    std::weak_ptr<void> delegate;
    std::function<void()> onFinish;
    platform::Size rotateSize;

    // The video (a path, or a URL when it holds "://"), the audio file whose
    // sound and length the output takes, and the one blended into it (the
    // video's own sound when it names the video); each may be empty.
    // Prepares the readers and the writer.
    void openMedia(const std::string& video, const std::string& audio1, const std::string& audio2);
    // Runs the whole conversion; returns when the file is finished.
    void convert();

private:
    void initRotateSize();
    void readVideo(const std::string& video);
    void readAudio1(const std::string& path);
    void readAudio2(const std::string& path);
    void createWriter();
    void convertVideo();
    void convertOneAudio();
    void addTwoAudio();
    // The frame with the logo drawn in; the still taken from it before.
    platform::ImageRef changeSample(const platform::ImageRef& frame, double time);
    void saveToImage(double time, const platform::ImageRef& image);
    void setProgressValue(double value);
    static void removeFile(const std::string& path);

    std::string videoPath_;
    std::unique_ptr<platform::MediaDecoder> videoReader_;
    std::unique_ptr<platform::PcmAudio> audio1_;
    std::unique_ptr<platform::PcmAudio> audio2_;
    std::unique_ptr<platform::MediaConvertWriter> writer_;
    // [0, duration] of the first audio file, in seconds.
    double audio1Duration_ = 0;
    double sampleTime_ = 0;
    std::string lastImagePath_;
};
