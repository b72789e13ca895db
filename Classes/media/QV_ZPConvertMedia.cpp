/*
 * Turns decoded pictures and fully decoded PCM sound into one output file through a convert
 * writer, in two phases. openMedia() fills the readers that could be opened and then makes the
 * writer from the settings; convert() feeds it the pictures first, then the sound, and finishes
 * it. A reader or writer left null is how a refused input or output shows itself, so convert()
 * tests these pointers instead of an error code. The first audio file governs the length: pictures
 * stop at its duration, and the second file is heard only where the first has samples.
 */
#include "QV_ZPConvertMedia.h"

#include "AppPaths.h"
#include "AudioDecoder.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Label.h"
#include "Log.h"
#include "MediaConvertWriter.h"
#include "MediaDecoder.h"
#include "Photo.h"
#include "ProgressView.h"
#include "RunLoop.h"
#include "Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Sample frames handed to the writer at a time, as a reader delivers them.
constexpr size_t kConvertMediaBufferFrames = 1024;
// The still's JPEG quality.
constexpr double kConvertMediaStillQuality = 0.8;
// Where a still is cut from the frame's bitmap: from x 80, a square of the
// screen's width.
constexpr double kConvertMediaStillLeft = 80;

} // namespace

// The height has no default in the header, so it is taken from the screen here, its fraction
// dropped. It must be set before initRotateSize() reads it; later changes to the sizes do not
// reach rotateSize.
QV_ZPConvertMedia::QV_ZPConvertMedia() : videoHeight(static_cast<int32_t>(platform::Screen::width())) {
    initRotateSize();
}

QV_ZPConvertMedia::~QV_ZPConvertMedia() = default;

void QV_ZPConvertMedia::initRotateSize() {
    rotateSize = platform::Size{static_cast<double>(videoHeight), static_cast<double>(videoWidth)};
}

// The writer comes last because createWriter() takes its frame rate from the opened video reader.
void QV_ZPConvertMedia::openMedia(const std::string& video, const std::string& audio1, const std::string& audio2) {
    if (!video.empty()) readVideo(video);
    if (!audio1.empty()) readAudio1(audio1);
    if (!audio2.empty()) readAudio2(audio2);
    createWriter();
}

void QV_ZPConvertMedia::readVideo(const std::string& video) {
    videoPath_ = video;
    // Counts of 1 and -1 both go on to the decoder, which then decides; 0 or several leave
    // videoReader_ null and convert() skips the pictures.
    const int tracks = platform::mediaTrackCount(video, true);
    if (tracks != 1 && tracks != -1) {
        ZPLOG_WARN("media converter: the video has {} picture tracks; left out", tracks);
        return;
    }
    std::string error;
    auto reader = platform::MediaDecoder::open(video, &error);
    if (!reader || !reader->info().hasVideo) {
        ZPLOG_WARN("media converter: the video is not read: {}", reader ? "no pictures" : error);
        return;
    }
    videoReader_ = std::move(reader);
}

void QV_ZPConvertMedia::readAudio1(const std::string& path) {
    if (platform::mediaTrackCount(path, false) != 1) {
        ZPLOG_WARN("media converter: the first audio file has no single sound track; left out");
        return;
    }
    std::string error;
    // Decoded to the same rate and channel count that createWriter() gives the writer, so the
    // samples can be passed on unconverted.
    auto audio = platform::decodeAudioFile(
        path, platform::PcmFormat{audioSampleRate, audioChannels < 2 ? 1 : 2}, &error);
    if (!audio) {
        ZPLOG_WARN("media converter: the first audio file is not read: {}", error);
        return;
    }
    // Read before the next line moves the decoded sound out of `audio`.
    audio1Duration_ = audio->duration();
    audio1_ = std::make_unique<platform::PcmAudio>(std::move(*audio));
}

// Uses the first file's sample rate, so one frame index means the same moment in both files when
// addTwoAudio() blends them.
void QV_ZPConvertMedia::readAudio2(const std::string& path) {
    // Named like the video: the video's own sound.
    if (platform::mediaTrackCount(path, false) != 1) {
        ZPLOG_WARN("media converter: the second audio file has no single sound track; left out");
        return;
    }
    std::string error;
    // Two channels: the first is at every second sample.
    auto audio = platform::decodeAudioFile(path, platform::PcmFormat{audioSampleRate, 2}, &error);
    if (!audio) {
        ZPLOG_WARN("media converter: the second audio file is not read: {}", error);
        return;
    }
    audio2_ = std::make_unique<platform::PcmAudio>(std::move(*audio));
}

void QV_ZPConvertMedia::createWriter() {
    removeFile(outputFileName);
    platform::ConvertWriterSettings settings;
    // Integer division rounds down to a multiple of 16: 490 / 16 * 16 is 480. The lower bound
    // keeps a size below 16 from becoming 0.
    settings.width = std::max(16, videoWidth / 16 * 16);
    settings.height = std::max(16, videoHeight / 16 * 16);
    settings.videoBitRate = videoEncodeBitRate;
    settings.maxKeyframeInterval = videoFrames;
    // Rounded to a whole rate, so 29.97 becomes 30; without a known rate the settings keep their
    // own default.
    if (videoReader_ && videoReader_->info().frameRate > 0)
        settings.frameRate = static_cast<int>(std::lround(videoReader_->info().frameRate));
    settings.sampleRate = audioSampleRate;
    settings.channels = audioChannels < 2 ? 1 : 2;
    settings.audioBitRate = audioEncodeBitRate;
    if (outputFileName.empty()) {
        ZPLOG_WARN("media converter: no output file named");
        return;
    }
    writer_ = platform::MediaConvertWriter::create(outputFileName, settings);
}

void QV_ZPConvertMedia::convert() {
    if (!writer_) return;
    if (videoReader_) convertVideo();
    if (audio1_) {
        if (audio2_)
            addTwoAudio();
        else
            convertOneAudio();
    }
    writer_->finish();
    // With the writer gone, another convert() returns at once.
    writer_.reset();
}

void QV_ZPConvertMedia::convertVideo() {
    // Cut to the first audio file's length; without one the whole video,
    // measured against its own length.
    const double limit = audio1_ ? audio1Duration_ : videoReader_->info().duration;
    setProgressValue(0);
    double start = 0;
    bool started = false;
    while (auto sample = videoReader_->nextFrame()) {
        if (!sample->image) continue;
        sampleTime_ = sample->time;
        // If the first picture is at 0.2 s, it is written at 0 and one at 1.2 s is written at 1.0.
        if (!started) {
            // The writer's timeline starts here, once, for every pass.
            start = sampleTime_;
            started = true;
        }
        const double elapsed = sampleTime_ - start;
        setProgressValue(limit > 0 ? std::min(1.0, elapsed / limit) : 0);
        // Tested before stamping, so a picture at or past the limit is neither written nor saved
        // as a still.
        if (audio1_ && elapsed >= limit) break;
        // Takes the source time, not `elapsed`, so stills are named by the video's own clock.
        auto stamped = changeSample(sample->image, sampleTime_);
        writer_->appendPicture(*stamped, elapsed);
    }
    if (!audio1_) setProgressValue(1);
}

void QV_ZPConvertMedia::convertOneAudio() {
    const auto& samples = audio1_->samples;
    // Counted in interleaved samples: 1024 frames of stereo are 2048 values. A step of whole
    // frames keeps left and right in place from buffer to buffer.
    const size_t step = kConvertMediaBufferFrames * static_cast<size_t>(audio1_->channels);
    for (size_t at = 0; at < samples.size(); at += step) {
        // The last buffer may be short: 2500 mono samples go out as 1024, 1024 and 452.
        const auto end = samples.begin() + static_cast<ptrdiff_t>(std::min(samples.size(), at + step));
        writer_->appendSound(std::vector<int16_t>(samples.begin() + static_cast<ptrdiff_t>(at), end));
    }
}

void QV_ZPConvertMedia::addTwoAudio() {
    const double limit = audio1Duration_;
    const auto& first = audio1_->samples;
    const auto& second = audio2_->samples;
    const size_t channels = static_cast<size_t>(audio1_->channels);
    const size_t step = kConvertMediaBufferFrames * channels;
    setProgressValue(0);
    for (size_t at = 0; at < first.size(); at += step) {
        std::vector<int16_t> buffer(first.begin() + static_cast<ptrdiff_t>(at),
                                    first.begin() + static_cast<ptrdiff_t>(std::min(first.size(), at + step)));
        // Dividing by the channels first gives frames: stereo position 4096 is frame 2048, about
        // 0.046 s at 44100.
        sampleTime_ = static_cast<double>(at / channels) / audio1_->sampleRate;
        setProgressValue(limit > 0 ? std::min(1.0, sampleTime_ / limit) : 0);
        // Each sample with the second file's first channel at the same frame,
        // at half level each, until the second file ends.
        for (size_t i = 0; i < buffer.size(); ++i) {
            // Stereo samples 10 and 11 are both frame 5 and both take second[10], so left and
            // right get the same added sound.
            const size_t t = 2 * ((at + i) / channels);
            // The samples left over keep their full level, and later buffers stop here at their
            // first sample.
            if (t >= second.size()) break;
            // Added as int because the sum may not fit 16 bits: 30000 + 20000 is 50000, halved to
            // 25000.
            buffer[i] = static_cast<int16_t>((static_cast<int>(buffer[i]) + second[t]) / 2);
        }
        writer_->appendSound(buffer);
    }
    setProgressValue(1);
}

platform::ImageRef QV_ZPConvertMedia::changeSample(const platform::ImageRef& frame, double time) {
    if (saveVideoToImage != 0) saveToImage(time, frame);
    if (!logoImage) return frame;
    const platform::Size size{static_cast<double>(frame->pixelWidth()), static_cast<double>(frame->pixelHeight())};
    // Scale 1 makes canvas units equal frame pixels, the units of logoRect.
    platform::Canvas canvas(size, 1);
    canvas.drawImage(*frame, platform::Rect(platform::Point{}, size));
    // The rectangle's origin is the bottom left; the canvas's the top left.
    const platform::Rect at{logoRect.x(), size.height - logoRect.y() - logoRect.height(), logoRect.width(),
                            logoRect.height()};
    // In a frame 480 high, a logo 50 high at y 10 is drawn at 480 - 10 - 50 = 420 from the top.
    canvas.drawImage(*logoImage, at);
    auto stamped = canvas.makeImage();
    // convertVideo() dereferences the result, so a failed drawing falls back to the plain frame.
    return stamped ? stamped : frame;
}

void QV_ZPConvertMedia::saveToImage(double time, const platform::ImageRef& image) {
    const auto second = static_cast<int>(std::floor(time));
    // The test for 0 or less comes first and guards the remainder. With an interval of 5, times
    // 0.3 and 5.04 pass as seconds 0 and 5, while 6.2 does not.
    if (saveVideoToImage <= 0 || second % saveVideoToImage != 0) return;
    char name[64];
    std::snprintf(name, sizeof name, "convert_video_%d.jpg", second);
    const std::string path = platform::AppPaths::documents() + "/" + name;
    // Every frame within one second gives the same name, so the first one written ends the work
    // for that second.
    if (path == lastImagePath_) return;
    const double side = platform::Screen::width();
    auto still = Photo::imageAtRect(image, platform::Rect{kConvertMediaStillLeft, 0, side, side});
    if (!still) return;
    if (!platform::FileSystem::writeAtomically(path, still->jpegData(kConvertMediaStillQuality))) {
        ZPLOG_WARN("media converter: the still {} is not written", name);
        return;
    }
    // Set only after a successful write, so a later frame of the same second tries again after a
    // failure.
    lastImagePath_ = path;
}

// The text shows the value read back from the progress view when there is one. Pending main-loop
// work runs inside this call, in the middle of a conversion, so it must not replace the readers or
// the writer.
void QV_ZPConvertMedia::setProgressValue(double value) {
    if (progress) progress->setProgress(value);
    if (progressText) {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f%%", (progress ? progress->progress() : value) * 100);
        progressText->setText(text);
    }
    // The window redraws between samples of the synchronous conversion.
    platform::RunLoop::main().runOnce(0);
}

void QV_ZPConvertMedia::removeFile(const std::string& path) {
    if (!path.empty() && platform::FileSystem::exists(path)) platform::FileSystem::removeItem(path);
}
