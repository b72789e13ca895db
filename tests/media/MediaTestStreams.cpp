/*
 * Demuxes a whole file into memory without decoding it. One entry per stream is made first, in the
 * container's order, so that each packet's stream_index can then pick the entry its bytes are
 * appended to. The video lookup does the same full read and returns the packets of the first entry
 * whose codec name matches.
 */
#include "MediaTestStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediateststreams {

std::vector<Stream> streamsOf(const std::string& path) {
    std::vector<Stream> streams;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return streams;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return streams;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i)
        streams.push_back({avcodec_get_name(input->streams[i]->codecpar->codec_id), {}});
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        streams[static_cast<size_t>(packet->stream_index)].packets.emplace_back(
            reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
        // The bytes are already copied, so the reference av_read_frame handed over is dropped
        // before the next read.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return streams;
}

std::vector<std::string> videoPacketsOf(const std::string& path) {
    for (auto& stream : streamsOf(path))
        if (stream.codec == "mpeg4" || stream.codec == "h264") return stream.packets;
    return {};
}

} // namespace mediateststreams
