#pragma once

#include <string>

namespace platform {

// Composition and export of local media files with the ffmpeg libraries
// (libavformat, libavcodec, libavfilter). Every operation blocks on the disk
// and belongs on a worker; inputs are local regular files only (never a URL
// of any protocol). The output is written at `outputPath` (created or
// truncated); on a failure it is removed and *error says why.

// A background sound laid under a video.
struct BackgroundMix {
    std::string videoPath;
    std::string backgroundPath;
    // The video's own sound mixed in too (when the video has one).
    bool keepOwnSound = false;
    // Gains, 1 the level as recorded.
    double ownVolume = 1;
    double backgroundVolume = 1;
};

// A QuickTime movie of the video's first picture stream as it stands (its
// packets copied, never re-encoded) and one AAC sound (the native encoder,
// 44.1 kHz stereo): the background from its start, cut at the video's end
// and never repeated, mixed with the video's own sound when asked, each at
// its volume. Fails for a video without a picture stream and a background
// without sound.
bool composeBackgroundUnderVideo(const BackgroundMix& mix, const std::string& outputPath, std::string* error = nullptr);

// The sound of [start, end) seconds of a sound or video file as an M4A file
// (AAC, 44.1 kHz stereo). Fails for an empty span and for a source without
// sound.
bool cutAudioSpan(const std::string& sourcePath, double start, double end, const std::string& outputPath,
                  std::string* error = nullptr);

// An MPEG-4 copy of the file's picture and sound streams, packets copied as
// they stand. Fails when the source has neither or a stream's codec cannot
// be carried in MPEG-4.
bool remuxToMpeg4(const std::string& sourcePath, const std::string& outputPath, std::string* error = nullptr);

} // namespace platform
