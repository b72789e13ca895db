#pragma once

#include "Image.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a media input holds, read when it opens.
struct MediaInfo {
    // Seconds; 0 when the input does not say.
    double duration = 0;
    bool hasVideo = false;
    // The picture's size in pixels as shown: turned by the display rotation
    // (0 x 0 without a picture).
    int width = 0;
    int height = 0;
    // Frames per second; 0 when unknown.
    double frameRate = 0;
};

// A stretch of a stream's sound: interleaved 16-bit samples at the rate
// and channel count asked for, starting `time` seconds into the stream.
struct AudioSamples {
    double time = 0;
    std::vector<int16_t> samples;
};

// One picture of a video, upright, with its presentation time in seconds
// from the start of the video.
struct VideoFrame {
    ImageRef image;
    double time = 0;
};

// Reads a video (or a sound file) with the ffmpeg libraries, the one reader
// of media files in the system: the player, the camera's file source and
// the app's first frames and lengths all go through it.
//
// Inputs are named by a path or a URL text. A text holding "http://" or
// "https://" must be an http or https address; a "file://" URL names its
// decoded path; anything else is a local file path (never another ffmpeg
// protocol). Addresses on the loopback host never go through a proxy.
//
// Reading blocks (on the disk or the network): a decoder belongs to one
// thread at a time, normally a worker's. Pictures come out in presentation
// order, turned upright by the stream's display rotation.
class MediaDecoder {
public:
    // Opens the input and its first video stream (an input without one
    // opens too: it has a duration only). Null, with *error set, when the
    // input cannot be read. `cancelled` (may be null) ends a blocking open
    // or read as soon as it turns true, from any thread.
    static std::unique_ptr<MediaDecoder> open(const std::string& pathOrUrl, std::string* error = nullptr,
                                              std::shared_ptr<const std::atomic<bool>> cancelled = nullptr);
    // Opens a live stream's address: an rtmp, http or https URL (an HLS
    // playlist is an http one). Nothing else opens: no file, no other
    // protocol, none chained ("file:", "concat:" and the like are refused),
    // and the input reads through its scheme's protocols only.
    static std::unique_ptr<MediaDecoder> openStream(const std::string& address, std::string* error = nullptr,
                                                    std::shared_ptr<const std::atomic<bool>> cancelled = nullptr);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    const MediaInfo& info() const;

    // The next picture; nullopt at the end of the input and on a failure
    // (then error() says what went wrong).
    std::optional<VideoFrame> nextFrame();
    // Moves so that the next picture is the one shown at `seconds`: the
    // last one whose time is not after it (the first for earlier times),
    // then those after it. False (error() set) when the input cannot move.
    bool seek(double seconds);
    // The picture shown at `seconds`; null (error() set) when there is none.
    ImageRef frameAt(double seconds);

    // Decodes the input's first audio stream too, as it is read for the
    // pictures, converted to `sampleRate` and `channels`; false when the
    // input has no sound that decodes.
    bool decodeAudio(int sampleRate, int channels);
    // The sound read since the last call, in stream order.
    std::vector<AudioSamples> takeAudio();

    // The last failure; empty when none.
    const std::string& error() const;

private:
    struct Impl;
    explicit MediaDecoder(std::unique_ptr<Impl> impl);
    static std::unique_ptr<MediaDecoder> openInput(const std::string& input, bool streamOnly, std::string* error,
                                                   std::shared_ptr<const std::atomic<bool>> cancelled);
    std::unique_ptr<Impl> impl_;
};

// The frame at `seconds` (0: the first), turned upright; null with *error set when the input cannot be read.
ImageRef videoFrameAt(const std::string& pathOrUrl, double seconds, std::string* error = nullptr);

} // namespace platform
