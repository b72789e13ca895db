/*
 * Opens media inputs through a checked descriptor and writes output files that disappear unless
 * they are completed. An Output is used in a fixed order: create() allocates the container
 * context, streams are added to it, open() writes the header, packets go in through writePacket(),
 * and finish() writes the trailer. Failures come back as a false or null result with the reason in
 * `error`.
 */
#include "MediaComposerFiles.h"

#include "FileSystem.h"
#include "MediaEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform::composerfiles {

void InputCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }

// Opens a local regular file (a pipe or a device is refused before anything
// reads it; ffmpeg reads through the descriptor and the file protocol only).
Input openInput(const std::string& path, std::string& error) {
    const int fd = FileSystem::openRegularFile(path);
    if (fd < 0) {
        error = "cannot open " + path + ": not a regular file";
        return nullptr;
    }
    // The path names the file that was checked, even if `path` is renamed or replaced in between.
    // The file protocol opens its own descriptor from it, so this one can be closed as soon as the
    // open call returns.
    const std::string source = "file:/proc/self/fd/" + std::to_string(fd);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, source.c_str(), nullptr, &options);
    av_dict_free(&options);
    ::close(fd);
    if (rc < 0) {
        error = "cannot open " + path + ": " + mediaencoders::averror(rc);
        return nullptr;
    }
    // Ownership starts here, so the returns below close the context. A failed avformat_open_input
    // has already freed its own.
    Input input(raw);
    if ((rc = avformat_find_stream_info(input.get(), nullptr)) < 0) {
        error = "cannot read " + path + ": " + mediaencoders::averror(rc);
        return nullptr;
    }
    return input;
}

Output::~Output() {
    if (!context_) return;
    // The I/O handle is reached through the context, so it is closed before the context is freed;
    // the unfinished file is removed last.
    if (!(context_->oformat->flags & AVFMT_NOFILE)) avio_closep(&context_->pb);
    avformat_free_context(context_);
    if (!finished_) std::remove(path_.c_str());
}

bool Output::create(const char* format, const std::string& path, std::string& error) {
    path_ = path;
    int rc = avformat_alloc_output_context2(&context_, nullptr, format, nullptr);
    if (rc < 0 || !context_) {
        error = "no " + std::string(format) + " writer";
        return false;
    }
    return true;
}

bool Output::open(std::string& error) {
    int rc = avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + path_ + ": " + mediaencoders::averror(rc);
        return false;
    }
    if ((rc = avformat_write_header(context_, nullptr)) < 0) {
        error = "cannot start " + path_ + ": " + mediaencoders::averror(rc);
        return false;
    }
    return true;
}

bool Output::finish(std::string& error) {
    const int rc = av_write_trailer(context_);
    if (rc < 0) {
        error = "cannot finish " + path_ + ": " + mediaencoders::averror(rc);
        return false;
    }
    finished_ = true;
    return true;
}

// Copies a stream's parameters (and its display rotation) into a new stream.
AVStream* copyStream(AVFormatContext* output, const AVStream* in, std::string& error) {
    AVStream* out = avformat_new_stream(output, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
        error = "cannot add a stream";
        return nullptr;
    }
    // The source container's tag may be invalid in the new one; with 0 the muxer picks its own.
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
        if (uint8_t* copy = av_stream_new_side_data(out, AV_PKT_DATA_DISPLAYMATRIX, size))
            std::copy(matrix, matrix + size, copy);
    }
    return out;
}

bool writePacket(AVFormatContext* output, AVPacket* packet, AVRational from, int streamIndex,
                              std::string& error) {
    // The muxer may change a stream's time base when the header is written, so it is read here for
    // each packet. A pts of 3000 in 1/90000 becomes 512 in 1/15360.
    av_packet_rescale_ts(packet, from, output->streams[streamIndex]->time_base);
    packet->stream_index = streamIndex;
    packet->pos = -1;
    // The call takes over the packet's reference and leaves the packet blank, even on an error.
    const int rc = av_interleaved_write_frame(output, packet);
    if (rc < 0) {
        error = "cannot write a packet: " + mediaencoders::averror(rc);
        return false;
    }
    return true;
}


// The log level is global to the process; the static's initializer sets it once, whichever thread
// comes first.
void silenceLibraries() {
    // The libraries' own messages would only repeat what the errors say.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
}

} // namespace platform::composerfiles
