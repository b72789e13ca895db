#pragma once

// Inside the media layer only: the one set of encoders for what the
// device films. Pictures go to H.264 (libx264), sound to AAC (ffmpeg's own
// encoder); the live publisher sends their packets as FLV over RTMP, the
// camera's movie writer puts them into MPEG-4 files. With them the owners
// and error text of ffmpeg's objects the media sources share. The ffmpeg
// types are only declared here; the sources that use them include ffmpeg.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::mediaencoders {

struct FrameFree {
    void operator()(AVFrame* frame) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
    void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

struct CodecFree {
    void operator()(AVCodecContext* codec) const;
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

struct ParametersFree {
    void operator()(AVCodecParameters* parameters) const;
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFree>;

// ffmpeg's text for an error code.
std::string averror(int code);

// An encoded packet and the stream it belongs to (0 the picture, 1 the
// sound), its times in its encoder's time base.
struct Packet {
    PacketPtr packet;
    int stream = 0;
};
using Packets = std::vector<Packet>;

struct EncoderSettings {
    int width = 0;
    int height = 0;
    int frameRate = 30;
    int maxKeyframeInterval = 60;
    int64_t bitRate = 0;
    int64_t maxBitRate = 0; // 0: no cap
    // Each picture's packet at once, as a live stream needs.
    bool zeroLatency = true;
    // An H.264 profile by libx264's name ("main") and a level times ten
    // (31 for 3.1); empty and 0 leave the encoder's choice.
    std::string profile;
    int level = 0;
    // Sound: 0 channels for none.
    int channels = 0;
    int sampleRate = 0;
    int64_t audioBitRate = 0;
};

// The picture's time base: milliseconds.
inline constexpr int kVideoTimeBaseDenominator = 1000;

// H.264 pictures (4:2:0, no B-frames, a global header) and, when the
// settings have sound, AAC. One thread at a time.
class Encoder {
public:
    // `startTime` on the timeline of the pictures and the sound: nothing
    // before it is encoded.
    Encoder(const EncoderSettings& settings, double startTime);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool open(std::string* error);
    const AVCodecContext* video() const { return video_.get(); }
    // Null without sound.
    const AVCodecContext* audio() const { return audio_.get(); }

    // A picture at `time` on the timeline (none before the start, none
    // that does not come after the last one).
    void picture(AVFrame* frame, double time, Packets& out);
    // Interleaved samples of the timeline from sample frame `firstFrame` on.
    void sound(const std::vector<int16_t>& samples, int64_t firstFrame, Packets& out);
    // What the encoders still hold.
    void flush(Packets& out);

private:
    static void drain(AVCodecContext* codec, int stream, Packets& out);

    EncoderSettings settings_;
    double startTime_;
    int64_t soundStart_; // the timeline's sample frame the encoding begins at
    int64_t soundPts_ = 0;
    int64_t lastVideoPts_ = -1;
    std::vector<int16_t> waiting_;
    CodecPtr video_;
    CodecPtr audio_;
};

// Images (premultiplied ARGB32) made into the encoder's 4:2:0 pictures at
// a size: copied into a padded frame (the scaler reads whole blocks), then
// scaled. One thread at a time.
class PictureScaler {
public:
    PictureScaler();
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // Null when the picture cannot be scaled.
    FramePtr scaled(const Image& image, int width, int height);

private:
    SwsContext* scaler_ = nullptr;
    FramePtr filmed_;
};

} // namespace platform::mediaencoders
