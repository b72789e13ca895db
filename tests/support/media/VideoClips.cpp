/*
 * Encodes a clip from a colour function: each frame is painted as RGB, converted to YUV 4:2:0,
 * encoded as MPEG-4 and handed to the muxer, with an optional PCM tone as a second stream.
 * Streams, codec parameters and rotation must all be in place before the container's header is
 * written, and packets come only after it. One flag, ok, carries any failure past the remaining
 * steps to a single clean-up at the end.
 */
#include "VideoClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mediatest {

namespace {

constexpr int kToneRate = 44100;

// The clip's tone as a PCM stream of the output (before its header).
AVStream* addToneStream(AVFormatContext* out) {
    AVStream* stream = avformat_new_stream(out, nullptr);
    if (!stream) return nullptr;
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = kToneRate;
    av_channel_layout_default(&stream->codecpar->ch_layout, 2);
    stream->codecpar->format = AV_SAMPLE_FMT_S16;
    stream->codecpar->bits_per_coded_sample = 16;
    // Bytes per sample frame: 2 channels of 2 bytes. writeTone() sizes its packets by the same 4.
    stream->codecpar->block_align = 4;
    stream->time_base = {1, kToneRate};
    return stream;
}

// Packets of 1024 frames of the tone, for `seconds`.
bool writeTone(AVFormatContext* out, AVStream* stream, double hz, double seconds) {
    const int64_t total = static_cast<int64_t>(seconds * kToneRate);
    // The last packet may be short: one second is 44100 frames, so 43 packets of 1024 and one of
    // 68.
    for (int64_t first = 0; first < total; first += 1024) {
        const int count = static_cast<int>(std::min<int64_t>(1024, total - first));
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, count * 4) < 0) {
            av_packet_free(&packet);
            return false;
        }
        auto* samples = reinterpret_cast<int16_t*>(packet->data);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(first + i) / kToneRate;
            // Left and right get the same value, interleaved. The time comes from the absolute
            // frame index, so the sine runs on without a jump between packets.
            samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * hz * t));
        }
        // Writing the header may have changed the stream's time base, so the 1/44100 ticks are
        // converted rather than used as they are.
        packet->pts = packet->dts = av_rescale_q(first, {1, kToneRate}, stream->time_base);
        packet->duration = av_rescale_q(count, {1, kToneRate}, stream->time_base);
        packet->stream_index = stream->index;
        const bool written = av_interleaved_write_frame(out, packet) >= 0;
        // The muxer has taken over the packet's data by now; this frees the packet structure.
        av_packet_free(&packet);
        if (!written) return false;
    }
    return true;
}

} // namespace

bool writeVideoClip(const std::string& path, const VideoClip& clip) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0 || !out) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = stream && enc && frame && packet;
    if (ok) {
        enc->width = clip.width;
        enc->height = clip.height;
        enc->time_base = {1, clip.fps};
        enc->framerate = {clip.fps, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->gop_size = 12;
        enc->bit_rate = 4000000;
        // Such containers keep the codec's headers once, in the file header. The encoder has to
        // know this before it is opened.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    }
    if (ok) {
        stream->time_base = enc->time_base;
        if (clip.rotation) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            ok = matrix != nullptr;
            if (matrix) {
                // Releases of the library disagree on the sense of the
                // setter; the getter's reading is what files carry.
                av_display_rotation_set(matrix, *clip.rotation);
                // Rounded to whole degrees, since the matrix holds fixed-point numbers. If -90 was
                // set but reads back as 90, the matrix is set again with 90 so that it reads -90.
                if (std::lround(av_display_rotation_get(matrix)) != std::lround(*clip.rotation))
                    av_display_rotation_set(matrix, -*clip.rotation);
            }
        }
    }
    // The stream is added now because the header lists the streams; its samples are written after
    // the video.
    AVStream* tone = ok && clip.toneHz ? addToneStream(out) : nullptr;
    ok = ok && (!clip.toneHz || tone);
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    auto drain = [&] {
        // Ends on any negative result: the encoder wants another frame, or has been flushed and is
        // empty.
        while (avcodec_receive_packet(enc, packet) >= 0) {
            // One frame, in ticks of the encoder's time base, so it must be set before the
            // rescale. With a stream time base of 1/1000, a 10 fps clip's duration becomes 100 and
            // the time of frame 2 becomes 200.
            packet->duration = 1;
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) ok = false;
        }
    };
    if (ok) {
        frame->format = enc->pix_fmt;
        frame->width = clip.width;
        frame->height = clip.height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
        ok = ok && sws;
    }
    // Packed rows of 3 bytes per pixel without padding, which is the stride given to the scaler
    // below.
    std::vector<uint8_t> rgb(static_cast<size_t>(clip.width) * clip.height * 3);
    for (int i = 0; ok && i < clip.frames; ++i) {
        for (int y = 0; y < clip.height; ++y) {
            for (int x = 0; x < clip.width; ++x) {
                const platform::Color c = clip.color(i, x, y);
                uint8_t* p = &rgb[(static_cast<size_t>(y) * clip.width + x) * 3];
                // The fraction is cut off: 1.0 gives 255 and 0.5 gives 127.
                p[0] = static_cast<uint8_t>(c.red * 255);
                p[1] = static_cast<uint8_t>(c.green * 255);
                p[2] = static_cast<uint8_t>(c.blue * 255);
            }
        }
        // The encoder may still hold the previous picture's buffer; the frame then gets a buffer
        // of its own, so painting does not alter what is being encoded.
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* src[1] = {rgb.data()};
        const int srcStride[1] = {clip.width * 3};
        sws_scale(sws, src, srcStride, 0, clip.height, frame->data, frame->linesize);
        frame->pts = i;
        ok = ok && avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    // A null frame flushes the encoder, which then gives out the packets it held back.
    if (ok && avcodec_send_frame(enc, nullptr) >= 0) drain();
    // Lasts as long as the video: 3 frames at 10 fps make 0.3 s.
    if (ok && tone) ok = writeTone(out, tone, *clip.toneHz, static_cast<double>(clip.frames) / clip.fps);
    if (ok) ok = av_write_trailer(out) >= 0;
    // Reached from every failure after the output context exists. These calls accept null, so
    // whatever was not created is skipped.
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

} // namespace mediatest
