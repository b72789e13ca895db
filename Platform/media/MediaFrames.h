#pragma once

// Inside the media layer only (the decoder and the camera): ffmpeg pictures
// made into images, and the turn that shows a picture upright. The ffmpeg
// types are only declared here; the sources that use them include ffmpeg.

#include "Image.h"

#include <memory>

struct AVFrame;
struct AVStream;
struct SwsContext;

namespace platform::mediaframes {

// The clockwise turn (0, 90, 180, 270) and mirroring that show a picture
// upright.
struct Orientation {
    int turn = 0;
    bool transposeFlip = false; // a mirrored quarter turn
    bool flipHorizontal = false;
    bool flipVertical = false;

    bool isIdentity() const { return turn == 0 && !flipHorizontal && !flipVertical; }
    bool swapsSides() const { return turn == 90 || turn == 270; }
};

// Read from the stream's display matrix as ffmpeg's own player reads it.
Orientation orientationOf(const AVStream* stream);

// The picture's pixels placed as the orientation says (the image itself
// when there is nothing to turn).
ImageRef oriented(const std::shared_ptr<Image>& picture, const Orientation& orientation);

// Converts decoded pictures of any pixel format to images (opaque
// premultiplied ARGB32), reusing one scaler while the format and sizes stay
// the same. One thread at a time.
class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The frame at `width` x `height` pixels (0: its own size); null with a
    // log line when its pixels cannot be converted.
    std::shared_ptr<Image> convert(const AVFrame& frame, int width = 0, int height = 0);

private:
    SwsContext* scaler_ = nullptr;
};

} // namespace platform::mediaframes
