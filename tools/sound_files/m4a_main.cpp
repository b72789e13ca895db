// Build-time encoder of the app's ring tones:
//
//   zpchat_m4a_sound <input sound file> <output .m4a>
//
// decodes the input (any format the media layer reads: the Ogg Vorbis files
// of Debian's sound-theme-freedesktop) and writes it as AAC-LC in an MPEG-4
// audio file at 44.1 kHz, the channels of the input (at most two). Exits
// non-zero, with the reason, when the input does not decode or the output
// cannot be encoded or written.
#include "AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The rate is used for decoding, for the encoder and as the unit of the timestamps, so these have
// to change together.
constexpr int kM4aSampleRate = 44100;
constexpr int kM4aBitRate = 96000;

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// avformat_free_context does not close the file, so it is closed first. pb is still null when main
// returns before avio_open.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

int fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

// Every packet the encoder has ready, into the file.
bool drain(AVCodecContext* codec, AVFormatContext* out, AVStream* stream, AVPacket* packet) {
    // EAGAIN means that the encoder wants more input and EOF that it has been flushed; both end
    // the loop as success. Any other negative result is a real error.
    while (true) {
        const int result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        // The encoder counts in samples, but the muxer may have chosen another time base for the
        // stream when the header was written.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so it can be reused
        // without an unref.
        if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input sound> <output.m4a>\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    std::string error;
    // The first pass only finds out the channel count. The second decodes again, converted to the
    // encoder's rate and to one or two channels.
    const auto probe = platform::decodeAudioFile(input, std::nullopt, &error);
    if (!probe) return fail(input + ": " + error);
    const int channels = std::clamp(probe->channels, 1, 2);
    const auto audio = platform::decodeAudioFile(input, platform::PcmFormat{kM4aSampleRate, channels}, &error);
    if (!audio) return fail(input + ": " + error);

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return fail("no AAC encoder");
    AVFormatContext* rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, "ipod", output.c_str()) < 0 || !rawOut)
        return fail(output + ": no MPEG-4 audio muxer");
    std::unique_ptr<AVFormatContext, OutputFree> out(rawOut);
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(aac));
    if (!codec) return fail("no encoder context");
    // Planar float: each channel has its own plane, which is why the loop below separates the
    // interleaved samples.
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = kM4aSampleRate;
    codec->bit_rate = kM4aBitRate;
    av_channel_layout_default(&codec->ch_layout, channels);
    // One tick is one sample, so a frame's pts is simply the index of its first sample.
    codec->time_base = AVRational{1, kM4aSampleRate};
    // MPEG-4 keeps the codec configuration in the file header instead of in the packets. The flag
    // takes effect only when set before avcodec_open2.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec.get(), aac, nullptr) < 0) return fail("the AAC encoder does not open");
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    // Copied after the encoder is open, because opening it fills in the configuration data that
    // the header needs.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0)
        return fail("no output stream");
    stream->time_base = codec->time_base;
    if (avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE) < 0) return fail(output + ": cannot be written");
    if (avformat_write_header(out.get(), nullptr) < 0) return fail(output + ": no header written");

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!frame || !packet) return fail("out of memory");
    // A frame_size of 0 means the encoder sets no fixed size; 1024 samples is the usual AAC frame.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    const auto total = static_cast<int64_t>(audio->frames());
    // Cuts the sound into full frames and pads the last with silence. With 2500 samples per
    // channel and frames of 1024, `first` is 0, 1024 and 2048, and the last frame has 452 real
    // samples and 572 zeros.
    for (int64_t first = 0; first < total; first += frameSize) {
        const int count = static_cast<int>(std::min<int64_t>(frameSize, total - first));
        // The encoder may still hold a reference to the previous buffer, so each round drops ours
        // and allocates a new one. The unref also resets the fields, so they are all set again.
        av_frame_unref(frame.get());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kM4aSampleRate;
        frame->nb_samples = frameSize;
        if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
            return fail("out of memory");
        for (int ch = 0; ch < channels; ++ch) {
            auto* plane = reinterpret_cast<float*>(frame->data[ch]);
            // The samples lie interleaved: in stereo, first = 1024, i = 2 and ch = 1 read index
            // 1026 * 2 + 1 = 2053. Dividing by 32768 maps -32768 to -1.0.
            for (int i = 0; i < frameSize; ++i)
                plane[i] = i < count ? audio->samples[static_cast<size_t>((first + i) * channels + ch)] / 32768.0f
                                     : 0.0f;
        }
        frame->pts = first;
        if (avcodec_send_frame(codec.get(), frame.get()) < 0 || !drain(codec.get(), out.get(), stream, packet.get()))
            return fail(output + ": encoding failed");
    }
    // A null frame tells the encoder that no more input follows; drain then collects the packets
    // it was still holding back.
    if (avcodec_send_frame(codec.get(), nullptr) < 0 || !drain(codec.get(), out.get(), stream, packet.get()))
        return fail(output + ": encoding failed");
    // The trailer completes the file's index, so it can only come after the last packet.
    if (av_write_trailer(out.get()) < 0) return fail(output + ": no trailer written");
    return 0;
}
