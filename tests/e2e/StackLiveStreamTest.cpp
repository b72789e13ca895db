// The stack's RTMP server (nginx with the RTMP module) beside the API
// server: a stream's publish address, with its key, takes a stream that its
// play address gives back; anything else is refused, and a dead server cuts
// the publisher off.

#include "LocalStack.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr int kFrameRate = 10;
constexpr auto kFrameInterval = std::chrono::milliseconds(1000 / kFrameRate);
constexpr std::size_t kPlayedFrames = 5;

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point patienceEnd() {
    return SteadyClock::now() +
           std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(kPatienceSeconds));
}

// Ends a network call of libavformat that outlasts the patience.
int pastDeadline(void* deadline) { return SteadyClock::now() > *static_cast<SteadyClock::time_point*>(deadline); }

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};

// A publisher of a short generated FLV stream (Sorenson H.263 pictures of
// kSide × kSide, kFrameRate frames a second, a key frame every fifth)
// whose encoded frames are kept to compare with what a player receives.
class FlvPush {
public:
    explicit FlvPush(const std::string& url) { published_ = open(url); }

    ~FlvPush() {
        if (published_ && error_.empty()) av_write_trailer(out_.get());
        if (out_ && out_->pb) avio_closep(&out_->pb);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&encoder_);
    }

    bool published() const { return published_; }
    const std::string& error() const { return error_; }
    // The payloads of the frames sent so far.
    const std::vector<std::string>& sent() const { return sent_; }

    // Encodes and sends `count` more frames (a moving diagonal pattern),
    // flushing each; false, with error(), at the first that fails.
    bool push(int count) {
        deadline_ = patienceEnd();
        for (int i = 0; i < count; ++i, ++next_) {
            av_frame_make_writable(frame_);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) frame_->data[0][y * frame_->linesize[0] + x] = (x + y + next_ * 8) & 255;
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < kSide / 2; ++y)
                    for (int x = 0; x < kSide / 2; ++x) frame_->data[plane][y * frame_->linesize[plane] + x] = 128;
            frame_->pts = next_;
            if (avcodec_send_frame(encoder_, frame_) < 0) return fail("encoder refused a frame");
            while (avcodec_receive_packet(encoder_, packet_) == 0) {
                sent_.emplace_back(reinterpret_cast<const char*>(packet_->data), packet_->size);
                av_packet_rescale_ts(packet_, encoder_->time_base, out_->streams[0]->time_base);
                packet_->stream_index = 0;
                int r = av_interleaved_write_frame(out_.get(), packet_);
                if (r >= 0) {
                    avio_flush(out_->pb);
                    r = out_->pb->error;
                }
                if (r < 0) return fail("sending: " + avError(r));
            }
        }
        return true;
    }

private:
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    bool open(const std::string& url) {
        AVFormatContext* out = nullptr;
        if (avformat_alloc_output_context2(&out, nullptr, "flv", url.c_str()) < 0) return fail("no FLV muxer");
        out_.reset(out);
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
        encoder_ = avcodec_alloc_context3(codec);
        encoder_->width = kSide;
        encoder_->height = kSide;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->time_base = {1, kFrameRate};
        encoder_->gop_size = 5;
        if (avcodec_open2(encoder_, codec, nullptr) < 0) return fail("no FLV1 encoder");
        AVStream* stream = avformat_new_stream(out, nullptr);
        avcodec_parameters_from_context(stream->codecpar, encoder_);
        stream->time_base = encoder_->time_base;
        out->interrupt_callback.callback = pastDeadline;
        out->interrupt_callback.opaque = &deadline_;
        deadline_ = patienceEnd();
        if (const int r = avio_open2(&out->pb, url.c_str(), AVIO_FLAG_WRITE, &out->interrupt_callback, nullptr); r < 0)
            return fail("publish refused: " + avError(r));
        if (const int r = avformat_write_header(out, nullptr); r < 0) return fail("header: " + avError(r));
        frame_ = av_frame_alloc();
        frame_->width = kSide;
        frame_->height = kSide;
        frame_->format = AV_PIX_FMT_YUV420P;
        av_frame_get_buffer(frame_, 0);
        packet_ = av_packet_alloc();
        return true;
    }

    std::unique_ptr<AVFormatContext, FormatCloser> out_;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SteadyClock::time_point deadline_;
    std::vector<std::string> sent_;
    int next_ = 0;
    bool published_ = false;
    std::string error_;
};

// A player of a stream's address: once open it is playing, and it reads the
// stream's video packets.
class FlvPlay {
public:
    explicit FlvPlay(const std::string& url) {
        AVFormatContext* in = avformat_alloc_context();
        in->interrupt_callback.callback = pastDeadline;
        in->interrupt_callback.opaque = &deadline_;
        deadline_ = patienceEnd();
        // Named, not probed: probing would wait for the first frames.
        if (const int r = avformat_open_input(&in, url.c_str(), av_find_input_format("flv"), nullptr); r < 0) {
            error_ = avError(r);
            return;
        }
        in_.reset(in);
    }
    ~FlvPlay() {
        AVFormatContext* in = in_.release();
        if (in) avformat_close_input(&in);
    }

    bool playing() const { return in_ != nullptr; }
    const std::string& error() const { return error_; }

    // The payloads of the next `count` video packets (fewer when the stream
    // ends or the patience runs out), and their stream's parameters.
    std::vector<std::string> readVideo(std::size_t count) {
        std::vector<std::string> payloads;
        deadline_ = patienceEnd();
        AVPacket* packet = av_packet_alloc();
        while (payloads.size() < count && av_read_frame(in_.get(), packet) >= 0) {
            const AVCodecParameters* codec = in_->streams[packet->stream_index]->codecpar;
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                payloads.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
                codecId = codec->codec_id;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return payloads;
    }

    AVCodecID codecId = AV_CODEC_ID_NONE;

private:
    std::unique_ptr<AVFormatContext, FormatCloser> in_;
    SteadyClock::time_point deadline_;
    std::string error_;
};

class StackLiveStreamTest : public ::testing::Test {
protected:
    static LocalStack::Options stackOptions() {
        LocalStack::Options options;
        options.apiKey = "live-stream-key";
        options.rtmp = true;
        options.xmppLogLevel = "info";
        options.logRequests = false;
        return options;
    }

    void SetUp() override { avformat_network_init(); }

    LocalStack stack{stackOptions()};
};

TEST_F(StackLiveStreamTest, StreamPublishedWithItsKeyIsPlayedBackFromThePlayAddress) {
    const devserver::LiveStream stream = stack.api().createLiveStream(7);
    EXPECT_EQ(stream.playUrl, stack.rtmp().applicationUrl() + "/" + stream.name);

    FlvPush push(stream.publishUrl);
    ASSERT_TRUE(push.published()) << push.error();
    // A player's open returns with the first frame after it joined: it
    // plays on a thread of its own while the stream goes on at its pace.
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::string playError;
    auto played = std::async(std::launch::async, [&] {
        FlvPlay play(stream.playUrl);
        playError = play.error();
        auto payloads = play.playing() ? play.readVideo(kPlayedFrames) : std::vector<std::string>{};
        codec = play.codecId;
        return payloads;
    });
    const auto end = patienceEnd();
    while (push.push(1) && played.wait_for(kFrameInterval) == std::future_status::timeout && SteadyClock::now() < end) {
    }
    const std::vector<std::string> received = played.get();
    ASSERT_TRUE(push.error().empty()) << push.error();
    ASSERT_EQ(received.size(), kPlayedFrames) << playError;
    EXPECT_EQ(codec, AV_CODEC_ID_FLV1);
    // What the player got is what was sent from the moment it joined.
    const auto& sent = push.sent();
    const auto first = std::find(sent.begin(), sent.end(), received.front());
    ASSERT_NE(first, sent.end());
    ASSERT_GE(sent.end() - first, static_cast<std::ptrdiff_t>(kPlayedFrames));
    EXPECT_EQ(received, std::vector<std::string>(first, first + kPlayedFrames));

    // The key is in no log, and the configuration that holds the stack's
    // secret is the owner's alone.
    const std::string key = stream.publishUrl.substr(stream.publishUrl.find("?key=") + 5);
    EXPECT_EQ(stack.rtmp().logText().find(key), std::string::npos);
    EXPECT_EQ(zpchat::testing::fileMode(stack.rtmp().configFile()) & 0777, 0600u);
}

TEST_F(StackLiveStreamTest, PublishWithoutTheStreamsOwnKeyIsRefused) {
    const devserver::LiveStream stream = stack.api().createLiveStream(7);
    const devserver::LiveStream other = stack.api().createLiveStream(8);
    const std::string otherKey = other.publishUrl.substr(other.publishUrl.find("?key=") + 5);
    const std::string base = stack.rtmp().applicationUrl() + "/";
    const struct {
        const char* what;
        std::string url;
    } refused[] = {
        {"no key (the play address)", stream.playUrl},
        {"a wrong key", stream.playUrl + "?key=0123456789abcdef0123456789abcdef"},
        {"an empty key", stream.playUrl + "?key="},
        {"another stream's key", stream.playUrl + "?key=" + otherKey},
        {"the name given twice, the second one's key", stream.playUrl + "?name=" + other.name + "&key=" + otherKey},
        {"an unknown name", base + "unknown?key=" + otherKey},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        FlvPush push(c.url);
        EXPECT_FALSE(push.published());
    }
    FlvPush owner(stream.publishUrl);
    EXPECT_TRUE(owner.published()) << owner.error();
}

TEST_F(StackLiveStreamTest, KilledServerCutsThePublisherOff) {
    const devserver::LiveStream stream = stack.api().createLiveStream(7);
    FlvPush push(stream.publishUrl);
    ASSERT_TRUE(push.published()) << push.error();
    ASSERT_TRUE(push.push(2)) << push.error();

    stack.rtmp().kill();
    // The first frames may still fit in the socket's buffer; the reset
    // that answers them ends the stream.
    const auto deadline = patienceEnd();
    bool sending = true;
    while (sending && SteadyClock::now() < deadline) sending = push.push(1);
    EXPECT_FALSE(sending);
    EXPECT_FALSE(FlvPush(stream.publishUrl).published());
}

} // namespace
