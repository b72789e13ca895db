#pragma once

#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a converted movie is encoded as.
struct ConvertWriterSettings {
    // The picture: H.264 Main 3.1 (libx264) at this size (even sides).
    int width = 0;
    int height = 0;
    int64_t videoBitRate = 0;
    int maxKeyframeInterval = 15;
    // The rate the encoder's rate control plans for.
    int frameRate = 30;
    // The sound: AAC at this rate, 1 channel (mono) or 2 (stereo).
    int sampleRate = 44100;
    int channels = 1;
    int64_t audioBitRate = 0;
};

// Writes an MPEG-4 movie laid out for streaming (the index first) from
// pictures and sound handed over on the calling thread, encoding as they
// come: the converter's writer. The file is removed unless finished.
class MediaConvertWriter {
public:
    // Null (the reason in *error) when the encoders or the file do not open.
    static std::unique_ptr<MediaConvertWriter> create(const std::string& path, const ConvertWriterSettings& settings,
                                                      std::string* error = nullptr);
    ~MediaConvertWriter();
    MediaConvertWriter(const MediaConvertWriter&) = delete;
    MediaConvertWriter& operator=(const MediaConvertWriter&) = delete;

    // A picture `time` seconds into the movie, scaled to the movie's size;
    // one not after the last is dropped.
    void appendPicture(const Image& image, double time);
    // Interleaved samples at the settings' rate and channels, following
    // the sound appended before (the first at the movie's start).
    void appendSound(const std::vector<int16_t>& samples);
    // The encoders' rest and the index; false (the reason in *error) when
    // anything failed to be written.
    bool finish(std::string* error = nullptr);

private:
    struct Impl;
    explicit MediaConvertWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// How many streams of pictures (`video`) or of sound a local file or a
// file:// URL holds; 0 for one that cannot be read, -1 for a network address
// (not probed).
int mediaTrackCount(const std::string& pathOrUrl, bool video);

} // namespace platform
