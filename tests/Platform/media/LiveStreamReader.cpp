/*
 * Pulls a live stream with libavformat on a worker thread and boils it down to one report. The
 * constructor starts the thread at once; it opens the input, notes the codecs, then counts packets
 * and decodes the sound until reading stops. Other threads may poll the atomic flags meanwhile,
 * but the report is plain data and is handed out by finish() after the join. The two functions at
 * the end deal with loopback ports: one picks a port, the other looks for a listener in the
 * kernel's table.
 */
#include "LiveStreamReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mediatest {

LiveStreamReader::LiveStreamReader(std::string url, bool listen) {
    // Started in the body, when the flags and the report that run() writes to are already
    // constructed. The thread owns its copy of the address.
    thread_ = std::thread([this, url = std::move(url), listen] { run(url, listen); });
}

// Cuts the read, since a std::thread still joinable at its destruction ends the process.
LiveStreamReader::~LiveStreamReader() { finish(true); }

// The join orders the thread's writes before the caller's reads, so the report needs no lock. A
// second call finds nothing to join and returns the same report, which lives as long as the
// reader.
const LiveStreamReport& LiveStreamReader::finish(bool cut) {
    if (cut) cut_ = true;
    if (thread_.joinable()) thread_.join();
    return report_;
}

void LiveStreamReader::run(const std::string& url, bool listen) {
    AVFormatContext* input = avformat_alloc_context();
    if (!input) return;
    // libavformat polls this while it blocks, and a non-zero answer aborts the call. It has to be
    // in place before the open, which is why the context is allocated by hand.
    input->interrupt_callback = {[](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
                                 &cut_};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "rtmp,tcp", 0);
    // In microseconds, so a silent peer holds a read for 20 seconds at most.
    av_dict_set(&options, "rw_timeout", "20000000", 0);
    if (listen) av_dict_set(&options, "listen", "1", 0);
    int result = avformat_open_input(&input, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result >= 0) result = avformat_find_stream_info(input, nullptr);
    if (result < 0) {
        report_.error = "the stream does not open";
        // A failed open has already freed the context and nulled the pointer, which makes this a
        // no-op; after a failed probe it does the closing.
        avformat_close_input(&input);
        done_ = true;
        return;
    }
    report_.opened = true;
    opened_ = true;
    int videoIndex = -1, audioIndex = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* codec = input->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
            videoIndex = static_cast<int>(i);
            report_.videoCodec = avcodec_get_name(codec->codec_id);
            report_.width = codec->width;
            report_.height = codec->height;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) {
            audioIndex = static_cast<int>(i);
            report_.audioCodec = avcodec_get_name(codec->codec_id);
            report_.channels = codec->ch_layout.nb_channels;
            report_.sampleRate = codec->sample_rate;
            report_.audioBitRate = codec->bit_rate;
        }
    }
    // The sound's decoder, for its tone.
    AVCodecContext* decoder = nullptr;
    if (audioIndex >= 0) {
        const AVCodecParameters* parameters = input->streams[audioIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        // Without a working decoder the pointer is null again: toneHz stays 0, while packets and
        // bytes are still counted.
        if (decoder && (avcodec_parameters_to_context(decoder, parameters) < 0 || avcodec_open2(decoder, codec, nullptr) < 0))
            avcodec_free_context(&decoder);
    }
    AVFrame* sound = av_frame_alloc();
    int64_t rises = 0, sounded = 0;
    float previous = 0;
    const auto hear = [&] {
        while (decoder && sound && avcodec_receive_frame(decoder, sound) >= 0) {
            // Planar floats keep each channel in its own plane, so data[0] is the first channel
            // without interleaving.
            if (sound->format != AV_SAMPLE_FMT_FLTP) continue;
            const auto* left = reinterpret_cast<const float*>(sound->data[0]);
            for (int i = 0; i < sound->nb_samples; ++i) {
                // Near-silent samples stay out of the count, so pauses don't lower the measured
                // frequency.
                if (std::fabs(left[i]) > 1e-3f) ++sounded;
                rises += previous < 0 && left[i] >= 0;
                previous = left[i];
            }
        }
    };
    AVPacket* packet = av_packet_alloc();
    int64_t firstAudio = AV_NOPTS_VALUE, lastAudioEnd = 0;
    while (packet && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            // Pushed before the count goes up, so numbers start at 0: a stream that opens on a key
            // frame lists 0 first.
            if (packet->flags & AV_PKT_FLAG_KEY) report_.keyFrames.push_back(report_.videoPackets);
            ++report_.videoPackets;
        } else if (packet->stream_index == audioIndex && packet->pts != AV_NOPTS_VALUE) {
            if (firstAudio == AV_NOPTS_VALUE) firstAudio = packet->pts;
            report_.audioBytes += packet->size;
            lastAudioEnd = packet->pts + packet->duration;
            if (decoder && avcodec_send_packet(decoder, packet) >= 0) hear();
        }
        av_packet_unref(packet);
    }
    // From the first packet's start to the last one's end. With a time base of 1/1000, a first pts
    // of 0 and a last packet at 977 lasting 23 give 1.0 second.
    if (audioIndex >= 0 && firstAudio != AV_NOPTS_VALUE)
        report_.audioSeconds = static_cast<double>(lastAudioEnd - firstAudio) * av_q2d(input->streams[audioIndex]->time_base);
    // Rises per sounded sample, times the rate: 1000 rises over 48000 sounded samples at 48000 Hz
    // make 1000 Hz.
    if (sounded > 0 && report_.sampleRate > 0) report_.toneHz = double(rises) * report_.sampleRate / double(sounded);
    av_frame_free(&sound);
    avcodec_free_context(&decoder);
    av_packet_free(&packet);
    avformat_close_input(&input);
    done_ = true;
}

// Binding to port 0 lets the kernel choose, and getsockname tells what it chose. The socket is
// closed again so that the caller can bind the port; 0 means that a step failed.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

bool isListening(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    // The table writes ports as four upper-case hex digits after a colon, so 1935 is looked for as
    // ":078F".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is LISTEN. Only the port's end of the local address is compared, so a listener
        // on another IPv4 address of the machine counts too.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted) return true;
    }
    return false;
}

} // namespace mediatest
