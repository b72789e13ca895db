/*
 * Round-trips a synthesized tone through real files: FFmpeg encodes it into a container,
 * platform::decodeAudioFile reads it back, and the result is compared with the source. A lossless
 * file must return the same samples, while a lossy one is judged by its length and by its pitch,
 * taken from counted sign changes. The encoding helper folds its FFmpeg failures into one bool,
 * which the test asserts before it decodes anything.
 */
#include "AudioDecoder.h"
#include "MediaAudioTestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using platform::PcmAudio;
using platform::PcmFormat;

namespace {

// Encodes `tone` with the named encoder into the container that the
// path's extension names (what the app is sent or ships: CAF, M4A, MP3).
bool encodeToneFile(const std::string& path, const char* encoderName, const PcmAudio& tone) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    AVFormatContext* out = nullptr;
    if (!codec || avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0)
        return false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = tone.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, tone.channels);
    encoder->sample_fmt = codec->sample_fmts[0];
    encoder->bit_rate = 128000;
    encoder->time_base = {1, tone.sampleRate};
    // Such containers keep the codec setup in their own header instead of in the packets, so the
    // flag has to be set before avcodec_open2 produces that setup.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    SwrContext* convert = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The chain stops at the first failure, and its order matters: the stream parameters come from
    // an opened encoder, and the header needs both those parameters and an open file.
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, encoder) >= 0 &&
              avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0 &&
              swr_alloc_set_opts2(&convert, &encoder->ch_layout, encoder->sample_fmt, tone.sampleRate,
                                  &encoder->ch_layout, AV_SAMPLE_FMT_S16, tone.sampleRate, 0, nullptr) >= 0 &&
              swr_init(convert) >= 0;
    stream->time_base = encoder->time_base;
    auto drain = [&] {
        // A nonzero result here means the encoder wants more input or is fully flushed, so it ends
        // the loop without touching ok; only a failed write clears it.
        while (ok && avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(out, packet) >= 0;
        }
    };
    // A frame_size of 0 means the encoder takes any count, so 1024 is just a chunk size.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    const bool smallLast = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    for (size_t at = 0; ok && at < tone.frames(); at += static_cast<size_t>(frameSize)) {
        int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(frameSize), tone.frames() - at));
        AVFrame* frame = av_frame_alloc();
        // With 1024-sample frames, 44100 samples leave 68 for the 44th. An encoder that can't take
        // a short last frame gets all 1024, the rest staying as the silence filled in below.
        frame->nb_samples = smallLast ? count : frameSize;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = tone.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0 &&
             av_samples_set_silence(frame->data, 0, frame->nb_samples, tone.channels, encoder->sample_fmt) >= 0;
        const auto* in = reinterpret_cast<const uint8_t*>(tone.samples.data() + at * static_cast<size_t>(tone.channels));
        // Both rates are equal, so only the sample format changes and exactly count samples must
        // come out.
        ok = ok && swr_convert(convert, frame->data, count, &in, count) == count;
        frame->pts = static_cast<int64_t>(at);
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        av_frame_free(&frame);
        drain();
    }
    // A null frame starts the flush, letting the last drain collect packets the encoder still
    // holds before the trailer is written.
    ok = ok && avcodec_send_frame(encoder, nullptr) >= 0;
    drain();
    ok = ok && av_write_trailer(out) >= 0;
    swr_free(&convert);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

// How often the first channel changes sign in the middle half of `audio`, per second.
double signChangesPerSecond(const PcmAudio& audio) {
    size_t from = audio.frames() / 4;
    size_t to = audio.frames() * 3 / 4;
    int changes = 0;
    for (size_t i = from + 1; i < to; ++i) {
        int16_t a = audio.samples[(i - 1) * static_cast<size_t>(audio.channels)];
        int16_t b = audio.samples[i * static_cast<size_t>(audio.channels)];
        changes += (a < 0) != (b < 0);
    }
    // For 441 Hz at 44100, the middle half is 22050 frames with about 441 changes, giving 441 *
    // 44100 / 22050 = 882 per second.
    return changes * static_cast<double>(audio.sampleRate) / static_cast<double>(to - from);
}

} // namespace

using AudioDecoderTest = MediaAudioTest;

TEST_F(AudioDecoderTest, DecodesTheFormatsTheAppPlaysIntoTheOutputFormat) {
    const PcmAudio tone = makeTone(44100, 2, 1.0, 441.0, [](double) { return 0.5; });
    struct Case {
        const char* file;
        const char* encoder;
        bool lossless;
    };
    for (const Case& c : {Case{"tone.caf", "alac", true}, Case{"tone.m4a", "aac", false},
                          Case{"tone.mp3", "libmp3lame", false}}) {
        SCOPED_TRACE(c.file);
        std::string path = folder.pathOf(c.file);
        ASSERT_TRUE(encodeToneFile(path, c.encoder, tone));
        auto decoded = platform::decodeAudioFile(path, PcmFormat{44100, 2});
        ASSERT_TRUE(decoded);
        if (c.lossless) {
            EXPECT_TRUE(decoded->samples == tone.samples);
            continue;
        }
        // Lossy coders add a little silence at either end.
        EXPECT_NEAR(decoded->duration(), 1.0, 0.1);
        EXPECT_NEAR(signChangesPerSecond(*decoded), 882.0, 10.0);
    }
}
