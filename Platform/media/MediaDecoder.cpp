/*
 * Decodes the pictures of a local file or network stream one at a time, with the sound converted
 * alongside when asked for. An input text is first turned into a DecoderSource, which fixes the
 * protocols ffmpeg may use; openInput() then opens the container and the picture decoder.
 * nextFrame(), seek() and frameAt() all draw on Impl::decodeNext(), which hands out pending
 * pictures before it reads packets. Sound is gathered as a side effect of those reads and waits
 * for takeAudio(). The state in Impl has no lock, apart from the atomic cancel flag that another
 * thread may set.
 */
#include "MediaDecoder.h"

#include "FileSystem.h"
#include "Log.h"
#include "MediaFrames.h"
#include "Url.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <utility>

namespace platform {

namespace {

using mediaframes::FrameConverter;
using mediaframes::Orientation;

// Packets read without a picture coming out before a read gives up (for
// streams that never give one).
constexpr int kPacketsWithoutPicture = 5000;
// Presentation times closer than this are the same instant.
constexpr double kSameInstant = 1e-6;
// Microseconds a network read may wait.
constexpr const char* kNetworkReadTimeout = "15000000";

// What ffmpeg opens for an input text, and the protocols it may use for it.
// A local file is opened here first (a regular file only, without
// blocking) and ffmpeg reads it through that descriptor's /proc entry, so
// a device or a FIFO named as a video never blocks the thread.
struct DecoderSource {
    // What avformat_open_input is given: a network URL, or the /proc entry of `fd`.
    std::string url;
    const char* protocols;
    bool loopback = false;
    // Owned, -1 for a network source. It must stay open until avformat_open_input has returned,
    // because the /proc entry in `url` exists only that long.
    int fd = -1;

    DecoderSource(std::string u, const char* p, bool l = false, int f = -1)
        : url(std::move(u)), protocols(p), loopback(l), fd(f) {}
    // The moved-from source is left with -1, so the descriptor is closed once, by the last holder.
    DecoderSource(DecoderSource&& other) noexcept
        : url(std::move(other.url)), protocols(other.protocols), loopback(other.loopback),
          fd(std::exchange(other.fd, -1)) {}
    DecoderSource(const DecoderSource&) = delete;
    DecoderSource& operator=(const DecoderSource&) = delete;
    DecoderSource& operator=(DecoderSource&&) = delete;
    ~DecoderSource() {
        if (fd >= 0) ::close(fd);
    }
};

bool textHolds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Logs the failure even when the caller passed no `error` to fill.
void decoderFailure(std::string* error, const std::string& text) {
    ZPLOG_WARN("video: {}", text);
    if (error) *error = text;
}

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::optional<DecoderSource> localSource(const std::string& path, std::string* error) {
    const int fd = FileSystem::openRegularFile(path);
    if (fd < 0) {
        decoderFailure(error, "not a regular file");
        return std::nullopt;
    }
    return DecoderSource{"file:/proc/self/fd/" + std::to_string(fd), "file", false, fd};
}

std::optional<DecoderSource> decoderSource(const std::string& pathOrUrl, std::string* error) {
    // A NUL would cut the name short once it is passed on as a C string, so the name opened would
    // differ from the one given.
    if (pathOrUrl.empty() || pathOrUrl.find('\0') != std::string::npos) {
        decoderFailure(error, "no input named");
        return std::nullopt;
    }
    if (textHolds(pathOrUrl, "http://") || textHolds(pathOrUrl, "https://")) {
        const auto url = Url::parse(pathOrUrl);
        if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
            decoderFailure(error, "not an http or https URL");
            return std::nullopt;
        }
        const std::string host = url->host();
        return DecoderSource{url->string(), "http,https,tcp,tls,crypto",
                             host == "127.0.0.1" || host == "localhost" || host == "[::1]"};
    }
    if (pathOrUrl.rfind("file://", 0) == 0) {
        const auto url = Url::parse(pathOrUrl);
        const auto path = url ? url->decodedPath() : std::nullopt;
        // Percent-decoding can bring in a NUL that the check on the whole text could not see.
        if (!path || path->find('\0') != std::string::npos) {
            decoderFailure(error, "not a file URL");
            return std::nullopt;
        }
        return localSource(*path, error);
    }
    return localSource(pathOrUrl, error);
}

// A live stream's address: an rtmp, http or https URL (an HLS playlist is
// an http one), read through the protocols of its scheme only, so it never
// reaches a file or chains another protocol.
std::optional<DecoderSource> streamSource(const std::string& address, std::string* error) {
    const auto url = address.find('\0') == std::string::npos ? Url::parse(address) : std::nullopt;
    // A text that does not parse leaves the scheme empty and fails the check below, so `url` is
    // set from there on.
    const std::string scheme = url ? url->scheme() : std::string();
    if (scheme != "rtmp" && scheme != "rtmps" && scheme != "http" && scheme != "https") {
        decoderFailure(error, "not an rtmp, http or https address");
        return std::nullopt;
    }
    const std::string host = url->host();
    const bool loopback = host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    if (scheme == "rtmp" || scheme == "rtmps") return DecoderSource{url->string(), "rtmp,rtmps,tcp,tls", loopback};
    return DecoderSource{url->string(), "http,https,tcp,tls,crypto", loopback};
}

// ffmpeg polls this during blocking work; 1 makes the call under way give up with an error.
// Without a flag nothing is ever cancelled.
int interruptWhenCancelled(void* flag) {
    const auto* cancelled = static_cast<const std::atomic<bool>*>(flag);
    return cancelled && cancelled->load() ? 1 : 0;
}

} // namespace

struct MediaDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Index of the picture stream, -1 when there is none to decode.
    int stream = -1;
    double timeBase = 0;
    // Timestamp of the stream's start, subtracted so that times count from 0.
    int64_t startPts = 0;
    Orientation orientation;
    MediaInfo info;
    FrameConverter converter;
    // Decoded pictures not handed out yet (read ahead by a seek).
    std::deque<AVFrame*> pending;
    bool flushed = false; // the input ended and the decoder was told
    // No more pictures will come; stays set until a seek goes back into the input.
    bool ended = false;
    bool moved = false;   // pictures were read or the input was sought
    // Time of the last picture handed out, the base for estimating a picture without a timestamp.
    double lastTime = 0;
    // The interrupt callback holds a bare pointer to this flag. The shared pointer keeps it alive
    // until the destructor has closed the input.
    std::shared_ptr<const std::atomic<bool>> cancelled;
    std::string error;
    // The sound, when asked for.
    AVCodecContext* audioCodec = nullptr;
    // -1 while no sound is wanted or after its conversion failed. Packet indexes start at 0, so -1
    // matches none and the sound packets are passed over.
    int audioStream = -1;
    double audioTimeBase = 0;
    int64_t audioStartPts = 0;
    int audioRate = 0;
    int audioChannels = 0;
    SwrContext* resampler = nullptr;
    // Converted sound in the order read, growing until takeAudio() collects it or a seek discards
    // it.
    std::vector<AudioSamples> audio;

    ~Impl() {
        dropPending();
        swr_free(&resampler);
        avcodec_free_context(&audioCodec);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    void dropPending() {
        for (AVFrame* f : pending) av_frame_free(&f);
        pending.clear();
    }

    // Seconds from the stream's start, never negative. With a start of 9000 and a time base of
    // 1/90000, a timestamp of 13500 gives 0.05. Without a timestamp the picture is placed one
    // frame after the last one handed out: at 25 per second, 2.00 leads to 2.04.
    double timeOf(const AVFrame* f) {
        const int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return lastTime + (info.frameRate > 0 ? 1 / info.frameRate : 0);
        return std::max(0.0, static_cast<double>(pts - startPts) * timeBase);
    }

    // The next decoded picture (the caller frees it); null at the end.
    AVFrame* decodeNext() {
        if (!pending.empty()) {
            AVFrame* f = pending.front();
            pending.pop_front();
            return f;
        }
        if (ended || !codec) return nullptr;
        for (int reads = 0; reads < kPacketsWithoutPicture;) {
            // The decoder is asked for a picture before it is fed, since one packet may yield
            // several or none. EAGAIN means it needs another packet, and a decoder drained this
            // far accepts one.
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                AVFrame* out = av_frame_alloc();
                if (!out) return nullptr;
                // Moves the picture's references out and leaves `frame` blank for the next decode,
                // of picture or sound.
                av_frame_move_ref(out, frame);
                return out;
            }
            // Once flushed, the decoder gives its remaining pictures and then reports the end,
            // which leaves the loop here. Other decoder errors leave it too.
            if (received != AVERROR(EAGAIN) || flushed) break;
            const int rc = av_read_frame(format, packet);
            if (rc < 0) {
                if (rc != AVERROR_EOF) decoderFailure(&error, "read failed: " + averror(rc));
                // A null packet starts draining: pictures held back for reordering still come out,
                // also after a read error.
                avcodec_send_packet(codec, nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == stream) {
                ++reads;
                avcodec_send_packet(codec, packet); // a damaged packet is skipped
            } else if (packet->stream_index == audioStream) {
                decodeAudioPacket();
            }
            av_packet_unref(packet);
        }
        // Reached unflushed when the packet limit ran out or the decoder failed, which is an
        // error; a normal end of the input is not.
        if (!flushed) decoderFailure(&error, "no frame came out");
        ended = true;
        return nullptr;
    }

    // The packet's sound, converted; a damaged packet or one that does not
    // convert is skipped.
    void decodeAudioPacket() {
        // Runs inside decodeNext() and borrows its `frame`, which is blank then because no picture
        // was received.
        if (avcodec_send_packet(audioCodec, packet) < 0) return;
        while (avcodec_receive_frame(audioCodec, frame) == 0) {
            if (!resampler) openResampler();
            // An upper bound per channel, including samples the resampler still holds. The buffer
            // is sized for it and cut to what was made: 940 samples in stereo leave 1880 values.
            const int room = resampler ? swr_get_out_samples(resampler, frame->nb_samples) : 0;
            if (room > 0) {
                AudioSamples out;
                const int64_t pts = frame->best_effort_timestamp;
                out.time = pts == AV_NOPTS_VALUE ? 0 : std::max(0.0, double(pts - audioStartPts) * audioTimeBase);
                out.samples.resize(size_t(room) * size_t(audioChannels));
                // The output is interleaved 16-bit sound, so a single plane pointer is enough for
                // any number of channels.
                auto* target = reinterpret_cast<uint8_t*>(out.samples.data());
                const int made = swr_convert(resampler, &target, room,
                                             const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                if (made > 0) {
                    out.samples.resize(size_t(made) * size_t(audioChannels));
                    audio.push_back(std::move(out));
                }
            }
            av_frame_unref(frame);
        }
    }

    // Called with the first decoded sound frame, whose layout, sample format and rate describe the
    // input side.
    void openResampler() {
        AVChannelLayout in{};
        // A stream may give only a channel count. The default layout for that count then stands
        // in, with at least one channel.
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, audioChannels);
        const int rc = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, audioRate, &in,
                                           static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr_init(resampler) < 0) {
            decoderFailure(&error, "cannot convert the sound");
            swr_free(&resampler);
            audioStream = -1; // the pictures go on without it
        }
    }

    // Takes ownership of `f` and frees it whether or not the conversion works. The time is read
    // first, while the picture still exists.
    std::optional<VideoFrame> toVideoFrame(AVFrame* f) {
        VideoFrame out;
        out.time = timeOf(f);
        lastTime = out.time;
        auto image = converter.convert(*f);
        av_frame_free(&f);
        if (!image) {
            error = "cannot convert the frame's pixels";
            return std::nullopt;
        }
        out.image = mediaframes::oriented(image, orientation);
        return out;
    }
};

MediaDecoder::MediaDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaDecoder::~MediaDecoder() = default;

std::unique_ptr<MediaDecoder> MediaDecoder::open(const std::string& pathOrUrl, std::string* error,
                                                 std::shared_ptr<const std::atomic<bool>> cancelled) {
    return openInput(pathOrUrl, false, error, std::move(cancelled));
}

std::unique_ptr<MediaDecoder> MediaDecoder::openStream(const std::string& address, std::string* error,
                                                       std::shared_ptr<const std::atomic<bool>> cancelled) {
    return openInput(address, true, error, std::move(cancelled));
}

// Builds the Impl step by step; an early return destroys it, and its destructor copes with the
// parts still null.
std::unique_ptr<MediaDecoder> MediaDecoder::openInput(const std::string& input, bool streamOnly, std::string* error,
                                                      std::shared_ptr<const std::atomic<bool>> cancelled) {
    // Held to the end of the function, so a local file's descriptor outlasts the open call.
    const auto source = streamOnly ? streamSource(input, error) : decoderSource(input, error);
    if (!source) return nullptr;
    static std::once_flag network;
    std::call_once(network, [] { avformat_network_init(); });

    auto d = std::make_unique<Impl>();
    d->cancelled = std::move(cancelled);
    // Allocated here rather than by avformat_open_input so that the interrupt callback is in place
    // while the open itself blocks.
    d->format = avformat_alloc_context();
    if (!d->format || !d->packet || !d->frame) {
        decoderFailure(error, "out of memory");
        return nullptr;
    }
    d->format->interrupt_callback = {interruptWhenCancelled, const_cast<std::atomic<bool>*>(d->cancelled.get())};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", source->protocols, 0);
    av_dict_set(&options, "rw_timeout", kNetworkReadTimeout, 0);
    if (source->loopback) av_dict_set(&options, "http_proxy", "", 0);
    // On failure the library frees the context and sets d->format to null, so the destructor does
    // not close it again.
    const int rc = avformat_open_input(&d->format, source->url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        decoderFailure(error, "cannot open: " + averror(rc));
        return nullptr;
    }
    if (const int info = avformat_find_stream_info(d->format, nullptr); info < 0) {
        decoderFailure(error, "no stream information: " + averror(info));
        return nullptr;
    }
    // The container's duration is in microseconds: 12500000 gives 12.5 s.
    if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        d->info.duration = static_cast<double>(d->format->duration) / AV_TIME_BASE;

    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    // An input without a decodable picture stream still opens, and info() can be read. With no
    // codec, nextFrame() returns nothing and seek() fails.
    if (d->stream < 0 || !codec) {
        d->stream = -1;
        return std::unique_ptr<MediaDecoder>(new MediaDecoder(std::move(d)));
    }
    AVStream* stream = d->format->streams[d->stream];
    d->codec = avcodec_alloc_context3(codec);
    if (!d->codec || avcodec_parameters_to_context(d->codec, stream->codecpar) < 0 ||
        avcodec_open2(d->codec, codec, nullptr) < 0) {
        decoderFailure(error, "cannot open the decoder");
        return nullptr;
    }
    d->timeBase = av_q2d(stream->time_base);
    d->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    d->orientation = mediaframes::orientationOf(stream);
    d->info.hasVideo = true;
    // The reported size is that of the turned picture: 1920x1080 stored with a quarter turn is
    // 1080x1920.
    d->info.width = d->orientation.swapsSides() ? stream->codecpar->height : stream->codecpar->width;
    d->info.height = d->orientation.swapsSides() ? stream->codecpar->width : stream->codecpar->height;
    const AVRational rate = av_guess_frame_rate(d->format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) d->info.frameRate = av_q2d(rate);
    // The fallback when the container names no duration; this one counts in the stream's time
    // base, so 900000 at 1/90000 is 10 s.
    if (d->info.duration <= 0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        d->info.duration = static_cast<double>(stream->duration) * d->timeBase;
    return std::unique_ptr<MediaDecoder>(new MediaDecoder(std::move(d)));
}

const MediaInfo& MediaDecoder::info() const { return impl_->info; }
const std::string& MediaDecoder::error() const { return impl_->error; }

// Turns on the sound for the packets read from now on, so it belongs before the first nextFrame();
// packets already passed over are not read again. Once it has succeeded, later calls return true
// and keep the first rate and channels.
bool MediaDecoder::decodeAudio(int sampleRate, int channels) {
    Impl& d = *impl_;
    if (d.audioCodec || sampleRate <= 0 || channels <= 0) return d.audioCodec != nullptr;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return false;
    AVStream* s = d.format->streams[stream];
    d.audioCodec = avcodec_alloc_context3(codec);
    if (!d.audioCodec || avcodec_parameters_to_context(d.audioCodec, s->codecpar) < 0 ||
        avcodec_open2(d.audioCodec, codec, nullptr) < 0) {
        // Freeing also nulls the pointer, so a failed attempt does not pass for an open decoder in
        // the check above.
        avcodec_free_context(&d.audioCodec);
        return false;
    }
    d.audioStream = stream;
    d.audioTimeBase = av_q2d(s->time_base);
    d.audioStartPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    d.audioRate = sampleRate;
    d.audioChannels = channels;
    return true;
}

// Hands over what the picture reads have gathered so far and leaves the list empty.
std::vector<AudioSamples> MediaDecoder::takeAudio() { return std::exchange(impl_->audio, {}); }

// Nothing comes back both at the end and on a failure; error() holds the reason for a failure.
std::optional<VideoFrame> MediaDecoder::nextFrame() {
    Impl& d = *impl_;
    AVFrame* f = d.decodeNext();
    if (!f) return std::nullopt;
    d.moved = true;
    return d.toVideoFrame(f);
}

// Positions the decoder so that the next read gives the picture on show at `seconds`: the last one
// that starts at or before it, or the first one decoded when none does. Beyond the end that is the
// last picture.
bool MediaDecoder::seek(double seconds) {
    Impl& d = *impl_;
    if (!d.codec) {
        decoderFailure(&d.error, "no video stream");
        return false;
    }
    seconds = std::max(0.0, seconds);
    d.dropPending();
    // A fresh decoder asked for 0 is already there, so inputs that cannot seek still give their
    // first picture.
    if (d.moved || seconds > 0) {
        // With a start of 9000 and a time base of 1/90000, 2 s becomes 189000. The backward flag
        // lands on a keyframe at or before that, from which decoding can start.
        const auto target = d.startPts + static_cast<int64_t>(std::llround(seconds / d.timeBase));
        if (const int rc = av_seek_frame(d.format, d.stream, target, AVSEEK_FLAG_BACKWARD); rc < 0) {
            decoderFailure(&d.error, "cannot seek: " + averror(rc));
            return false;
        }
        // Both decoders still hold data from the old place; flushing drops it and also lets a
        // drained decoder accept packets again.
        avcodec_flush_buffers(d.codec);
        // Sound read before the move belongs to the old place.
        d.audio.clear();
        if (d.audioCodec) avcodec_flush_buffers(d.audioCodec);
        d.flushed = false;
        d.ended = false;
    }
    d.moved = true;
    // Decode up to the picture shown at `seconds`, keeping it (and the one
    // read past it) for the next reads.
    AVFrame* shown = nullptr;
    // With pictures at 0.96, 1.00 and 1.04, a seek to 1.02 keeps 0.96, replaces it with 1.00 and
    // meets 1.04, which is past the target. 1.04 is queued and 1.00 put in front, so the next
    // reads give 1.00, then 1.04. Sound met on the way is kept, so takeAudio() can return some
    // from before `seconds`.
    while (AVFrame* f = d.decodeNext()) {
        const double t = d.timeOf(f);
        if (t <= seconds + kSameInstant || !shown) {
            av_frame_free(&shown);
            shown = f;
            // An exact hit needs no look at the next picture.
            if (t >= seconds - kSameInstant) break;
            continue;
        }
        d.pending.push_back(f);
        break;
    }
    if (shown) d.pending.push_front(shown);
    // An earlier error does not fail the seek when a picture is ready.
    return !d.pending.empty() || d.error.empty();
}

// The picture is taken from the queue, so a nextFrame() afterwards goes on with the one that
// follows.
ImageRef MediaDecoder::frameAt(double seconds) {
    if (!seek(seconds)) return nullptr;
    auto frame = nextFrame();
    if (!frame) {
        if (impl_->error.empty()) impl_->error = "no frame at that time";
        return nullptr;
    }
    return frame->image;
}

// Opens and closes the input for one picture; for several from the same input, one decoder with
// frameAt() avoids reopening it.
ImageRef videoFrameAt(const std::string& pathOrUrl, double seconds, std::string* error) {
    auto decoder = MediaDecoder::open(pathOrUrl, error);
    if (!decoder) return nullptr;
    auto image = decoder->frameAt(seconds);
    if (!image && error) *error = decoder->error();
    return image;
}

} // namespace platform
