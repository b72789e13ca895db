/*
 * Encodes timed pictures to H.264 and interleaved 16-bit sound to AAC through ffmpeg, and scales
 * BGRA images into the 4:2:0 frames the picture encoder takes. Encoder::open has to succeed before
 * pictures or sound go in; finished packets are then appended to the caller's list by drain, which
 * picture, sound and flush share. Picture times count milliseconds from the start time and sound
 * times count encoded sample frames, so both streams begin near zero on their own clocks. flush
 * comes last, because it ends the input of both encoders.
 */
#include "MediaEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::mediaencoders {

// ffmpeg's free functions take the address of a pointer and null it; here that is the deleter's
// own copy of the pointer.
void FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void CodecFree::operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
void ParametersFree::operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// ---- Encoder

Encoder::Encoder(const EncoderSettings& settings, double startTime)
    : settings_(settings), startTime_(startTime),
      soundStart_(settings.sampleRate > 0 ? std::llround(startTime * settings.sampleRate) : 0) {}

Encoder::~Encoder() = default;

// Writes *error without checking it, so the caller has to pass a string. Sound needs both a
// channel count and a sample rate; without either, audio_ stays null and sound() does nothing.
bool Encoder::open(std::string* error) {
    const bool withSound = settings_.channels > 0 && settings_.sampleRate > 0;
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = withSound ? avcodec_find_encoder_by_name("aac") : nullptr;
    if (!h264 || (withSound && !aac)) {
        *error = "no H.264 or AAC encoder";
        return false;
    }
    video_.reset(avcodec_alloc_context3(h264));
    if (withSound) audio_.reset(avcodec_alloc_context3(aac));
    if (!video_ || (withSound && !audio_)) {
        *error = "no memory for the encoders";
        return false;
    }
    AVCodecContext* v = video_.get();
    v->width = settings_.width;
    v->height = settings_.height;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = {1, kVideoTimeBaseDenominator};
    v->framerate = {settings_.frameRate, 1};
    v->gop_size = settings_.maxKeyframeInterval;
    // Without B-frames packets leave in presentation order, so no reordering delay arises.
    v->max_b_frames = 0;
    v->bit_rate = settings_.bitRate;
    if (settings_.maxBitRate > 0) {
        // libx264 applies a peak rate only together with a buffer size; this buffer holds one
        // second at the cap.
        v->rc_max_rate = settings_.maxBitRate;
        v->rc_buffer_size = static_cast<int>(settings_.maxBitRate);
    }
    // Puts the parameter sets into the codec's extradata, where container headers take them from.
    // Like the other settings it has to be set before avcodec_open2.
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(v->priv_data, "preset", "veryfast", 0);
    if (settings_.zeroLatency) av_opt_set(v->priv_data, "tune", "zerolatency", 0);
    if (!settings_.profile.empty()) av_opt_set(v->priv_data, "profile", settings_.profile.c_str(), 0);
    if (settings_.level > 0) v->level = settings_.level;
    int result = avcodec_open2(v, h264, nullptr);
    if (result < 0) {
        *error = "the H.264 encoder does not open: " + averror(result);
        return false;
    }
    if (!withSound) return true;
    AVCodecContext* a = audio_.get();
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = settings_.sampleRate;
    av_channel_layout_default(&a->ch_layout, settings_.channels);
    a->bit_rate = settings_.audioBitRate;
    a->time_base = {1, settings_.sampleRate};
    a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(a, aac, nullptr);
    if (result < 0) {
        *error = "the AAC encoder does not open: " + averror(result);
        return false;
    }
    return true;
}

void Encoder::picture(AVFrame* frame, double time, Packets& out) {
    // With a start time of 2.0, a picture at 2.04 gets pts 40. Times must strictly increase for
    // the encoder, so a picture that rounds to the last one's millisecond is dropped as well as an
    // earlier one.
    const int64_t pts = std::llround((time - startTime_) * kVideoTimeBaseDenominator);
    if (pts < 0 || pts <= lastVideoPts_) return;
    lastVideoPts_ = pts;
    frame->pts = pts;
    // Leaves the choice of picture type to the encoder; a type still set on the frame would be
    // taken as a request, for instance for a keyframe.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(video_.get(), frame) >= 0) drain(video_.get(), 0, out);
}

void Encoder::sound(const std::vector<int16_t>& samples, int64_t firstFrame, Packets& out) {
    if (!audio_) return;
    const int channels = settings_.channels;
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // Cuts off what lies before the start: with soundStart_ 44100, firstFrame 44000 and 1024
    // frames, the first 100 are skipped. A chunk wholly before the start is skipped entire.
    // firstFrame serves only this cut, so the caller has to deliver sound without gaps.
    const int64_t skip = std::clamp<int64_t>(soundStart_ - firstFrame, 0, frames);
    waiting_.insert(waiting_.end(), samples.begin() + skip * channels, samples.begin() + frames * channels);
    // The AAC encoder takes blocks of a fixed length. What does not fill a block stays in waiting_
    // for the next call: 5000 stereo values with blocks of 1024 frames give two blocks and leave
    // 904 values.
    const int size = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    size_t used = 0;
    while (waiting_.size() - used >= static_cast<size_t>(size * channels)) {
        FramePtr frame(av_frame_alloc());
        if (!frame) break;
        frame->nb_samples = size;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = settings_.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) break;
        // Splits the interleaved samples into one float plane for each channel, as the planar
        // format wants; dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < size; ++i)
                plane[i] = static_cast<float>(waiting_[used + static_cast<size_t>(i * channels + c)]) / 32768.0f;
        }
        used += static_cast<size_t>(size * channels);
        frame->pts = soundPts_;
        soundPts_ += size;
        if (avcodec_send_frame(audio_.get(), frame.get()) >= 0) drain(audio_.get(), 1, out);
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(used));
}

void Encoder::flush(Packets& out) {
    // A null frame tells an encoder that its input has ended, so that it releases the packets it
    // holds back; it accepts no frames after that.
    if (avcodec_send_frame(video_.get(), nullptr) >= 0) drain(video_.get(), 0, out);
    if (audio_ && avcodec_send_frame(audio_.get(), nullptr) >= 0) drain(audio_.get(), 1, out);
}

void Encoder::drain(AVCodecContext* codec, int stream, Packets& out) {
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        // A negative result ends the loop: normally the encoder wants more input or, after a
        // flush, has nothing left.
        if (!packet || avcodec_receive_packet(codec, packet.get()) < 0) return;
        out.push_back({std::move(packet), stream});
    }
}

// ---- PictureScaler

PictureScaler::PictureScaler() : filmed_(av_frame_alloc()) {}

PictureScaler::~PictureScaler() { sws_freeContext(scaler_); }

FramePtr PictureScaler::scaled(const Image& image, int width, int height) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (!filmed_ || w <= 0 || h <= 0 || width <= 0 || height <= 0) return nullptr;
    // The padded copy is allocated anew only when the image size changes; otherwise its pixels are
    // overwritten in place.
    if (filmed_->width != w || filmed_->height != h) {
        av_frame_unref(filmed_.get());
        filmed_->width = w;
        filmed_->height = h;
        filmed_->format = AV_PIX_FMT_BGRA;
        if (av_frame_get_buffer(filmed_.get(), 0) < 0) return nullptr;
    }
    // Copied row by row, since the image's stride and the frame's padded line size can differ.
    for (int y = 0; y < h; ++y)
        std::memcpy(filmed_->data[0] + static_cast<ptrdiff_t>(y) * filmed_->linesize[0],
                    image.data() + static_cast<ptrdiff_t>(y) * image.stride(), static_cast<size_t>(w) * 4);
    FramePtr out(av_frame_alloc());
    if (!out) return nullptr;
    out->width = width;
    out->height = height;
    out->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(out.get(), 0) < 0) return nullptr;
    // Returns the same context while sizes and formats stay the same, otherwise frees it and makes
    // another. The result must therefore replace scaler_ even when it is null.
    scaler_ = sws_getCachedContext(scaler_, w, h, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
    if (!scaler_) return nullptr;
    sws_scale(scaler_, filmed_->data, filmed_->linesize, 0, h, out->data, out->linesize);
    return out;
}

} // namespace platform::mediaencoders
