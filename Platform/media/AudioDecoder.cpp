/*
 * Reads a local sound file through ffmpeg and gives its samples as interleaved 16-bit PCM.
 * decodeAudioFile() opens the file, picks one audio stream and feeds its packets to the decoder;
 * each decoded frame goes to an AudioSampleSink, which converts it and appends the result to the
 * PcmAudio both share. The sink builds its converter from the first frame, so the output's rate
 * and channel count are unknown until then. At the end the decoder is drained before the converter
 * is flushed, because draining can still hand frames to the converter.
 */
#include "AudioDecoder.h"

#include "FileSystem.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <utility>

#include <unistd.h>

namespace platform {
namespace {

// The ffmpeg free functions take the address of a pointer and null it. Here that is the deleter's
// own copy, which is enough because unique_ptr gives up its pointer as well.
struct AudioInputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AudioCodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AudioResamplerFreer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct AudioPacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AudioFrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

std::string audioErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A channel layout for a frame or stream: its own when it names one, else
// the usual layout of its channel count.
AVChannelLayout audioLayoutOf(const AVChannelLayout& given) {
    // The caller owns the returned layout and must uninit it, since a copied custom layout can
    // hold allocated memory. A channel count of zero is taken as mono.
    AVChannelLayout layout{};
    if (given.order != AV_CHANNEL_ORDER_UNSPEC && given.nb_channels > 0)
        av_channel_layout_copy(&layout, &given);
    else
        av_channel_layout_default(&layout, given.nb_channels > 0 ? given.nb_channels : 1);
    return layout;
}

// Decoded frames to 16-bit interleaved samples, the converter made from the
// first frame (some codecs tell their rate and layout only then).
class AudioSampleSink {
public:
    AudioSampleSink(std::optional<PcmFormat> format, PcmAudio& out) : format_(format), out_(out) {}

    bool add(const AVFrame& frame, std::string& error) {
        if (!resampler_ && !open(frame, error))
            return false;
        // extended_data is passed rather than data, because planar audio with more than eight
        // channels has its further planes only there.
        return convert(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, error);
    }
    // What the converter still holds (its filter's tail).
    bool flush(std::string& error) { return !resampler_ || convert(nullptr, 0, error); }

private:
    bool open(const AVFrame& frame, std::string& error) {
        AVChannelLayout in = audioLayoutOf(frame.ch_layout);
        // Set before any sample is converted, because convert() sizes the buffer by out_.channels.
        // With no format asked for, the frame's own rate and channel count stay and only the
        // sample type and interleaving may change.
        out_.sampleRate = format_ ? format_->sampleRate : frame.sample_rate;
        out_.channels = format_ ? format_->channels : in.nb_channels;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, out_.channels);
        SwrContext* raw = nullptr;
        int rc = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, out_.sampleRate, &in,
                                     static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        // Ownership passes to resampler_ before rc is looked at, so a converter that fails to
        // initialise is freed too. The reset on failure matters because add() and flush() take a
        // null resampler_ to mean that none is open.
        resampler_.reset(raw);
        if (rc >= 0)
            rc = swr_init(raw);
        if (rc < 0) {
            error = "cannot convert the samples: " + audioErrorText(rc);
            resampler_.reset();
            return false;
        }
        return true;
    }

    bool convert(const uint8_t** data, int count, std::string& error) {
        // An upper bound that includes samples the converter still holds. The vector grows by that
        // much and is then cut back to what was made: for stereo, room for 1100 frames and 1024
        // made, it grows by 2200 values and ends 2048 longer.
        int room = swr_get_out_samples(resampler_.get(), count);
        if (room <= 0)
            return true;
        size_t before = out_.samples.size();
        out_.samples.resize(before + static_cast<size_t>(room) * static_cast<size_t>(out_.channels));
        auto* target = reinterpret_cast<uint8_t*>(out_.samples.data() + before);
        // Null data with a count of 0, as flush() passes, makes the converter give out its
        // buffered tail.
        int made = swr_convert(resampler_.get(), &target, room, data, count);
        if (made < 0) {
            out_.samples.resize(before);
            error = "cannot convert the samples: " + audioErrorText(made);
            return false;
        }
        out_.samples.resize(before + static_cast<size_t>(made) * static_cast<size_t>(out_.channels));
        return true;
    }

    std::optional<PcmFormat> format_;
    // Belongs to the caller and must outlive the sink.
    PcmAudio& out_;
    std::unique_ptr<SwrContext, AudioResamplerFreer> resampler_;
};

} // namespace

std::optional<PcmAudio> decodeAudioFile(const std::string& path, std::optional<PcmFormat> format,
                                        std::string* error) {
    // The libraries' own messages would only repeat what `error` says.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    std::string reason;
    auto fail = [&](std::string text) -> std::optional<PcmAudio> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    // Zero does not stand for "keep the source's value"; passing no format at all does that.
    if (format && (format->sampleRate <= 0 || format->channels <= 0))
        return fail("no such sample format");

    // Local regular files only: a path never opens a network stream, and a
    // pipe or a device is refused before anything reads from it (opened
    // without blocking here; ffmpeg reads through the descriptor).
    const int fd = FileSystem::openRegularFile(path);
    if (fd < 0)
        return fail("cannot open " + path + ": not a regular file");
    // Names the descriptor just checked, so ffmpeg reads that same file even if the path is
    // replaced in the meantime.
    const std::string source = "file:/proc/self/fd/" + std::to_string(fd);
    AVDictionary* options = nullptr;
    // The whitelist also covers what a container refers to in turn, such as the entries of a
    // playlist.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawInput = nullptr;
    // ffmpeg opens its own descriptor from this name, so fd is closed right after, whether or not
    // the open worked. On failure the call has already freed the context, which is why rawInput
    // gets its owner only after the check.
    int rc = avformat_open_input(&rawInput, source.c_str(), nullptr, &options);
    av_dict_free(&options);
    ::close(fd);
    if (rc < 0)
        return fail("cannot open " + path + ": " + audioErrorText(rc));
    std::unique_ptr<AVFormatContext, AudioInputCloser> input(rawInput);
    if ((rc = avformat_find_stream_info(input.get(), nullptr)) < 0)
        return fail("cannot read " + path + ": " + audioErrorText(rc));
    const AVCodec* codec = nullptr;
    // With both hints at -1 ffmpeg picks the audio stream it rates best, and names a decoder for
    // it.
    int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return fail("no audio in " + path);
    std::unique_ptr<AVCodecContext, AudioCodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return fail("out of memory");
    // The stream's parameters go in before the codec is opened, since many decoders need the
    // container's rate, channels or setup data to start.
    if ((rc = avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar)) < 0 ||
        (rc = avcodec_open2(decoder.get(), codec, nullptr)) < 0)
        return fail("cannot decode " + path + ": " + audioErrorText(rc));

    PcmAudio out;
    AudioSampleSink sink(format, out);
    std::unique_ptr<AVPacket, AudioPacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, AudioFrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return fail("out of memory");
    // Packets that fail to decode are passed over, as a player skips a
    // damaged stretch; what decoded stays.
    auto drain = [&]() {
        // One packet may yield no frame or several. Any nonzero result ends the loop, a decoding
        // error included, and still counts as success; only a failed conversion makes drain()
        // return false and stops the whole decode.
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            bool added = sink.add(*frame, reason);
            av_frame_unref(frame.get());
            if (!added)
                return false;
        }
        return true;
    };
    // End of file and a read error both end this loop, so a file cut short keeps what was decoded
    // up to there.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        bool ok = true;
        if (packet->stream_index == stream) {
            // Taking out every ready frame after each packet is what keeps the decoder able to
            // accept the next one.
            avcodec_send_packet(decoder.get(), packet.get());
            ok = drain();
        }
        av_packet_unref(packet.get());
        if (!ok)
            return fail(reason);
    }
    // A null packet marks the end of input and makes the decoder release the frames it was holding
    // back.
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain() || !sink.flush(reason))
        return fail(reason);
    // Flushing a sink that never got a frame succeeds, so a stream that decoded to nothing is
    // caught here.
    if (out.frames() == 0)
        return fail("no samples in " + path);
    return out;
}

} // namespace platform
