/*
 * Opens a movie with libavformat and copies what its streams declare into a plain struct, so tests
 * compare fields without holding any ffmpeg object. The read flag turns true only after the stream
 * info was gathered; until then the fields keep their defaults.
 */
#pragma once

// What a written movie holds, as libavformat reads it: its length, the
// picture's codec, profile, level, size and display turn, the sound's
// codec, channels and rate, and where each stream starts.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

struct MovieStreams {
    bool read = false;
    double duration = 0;
    std::string videoCodec, audioCodec;
    int profile = -1, level = -1, width = 0, height = 0, channels = 0, sampleRate = 0;
    // av_display_rotation_get's angle (anticlockwise; 0 without a matrix).
    double rotation = 0;
    // In seconds; -1 means that no such stream was found.
    double videoStart = -1, audioStart = -1;
};

inline MovieStreams readMovieStreams(const std::string& path) {
    MovieStreams movie;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return movie;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        movie.read = true;
        // libavformat counts the duration in microseconds, so 2500000 becomes 2.5.
        movie.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
        // With several streams of one kind, a later one overwrites the codec, size and start of an
        // earlier one.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* s = format->streams[i];
            const AVCodecParameters* p = s->codecpar;
            // A start of 1024 in a time base of 1/44100 is about 0.023 s. An unset start counts as
            // 0, which keeps it apart from a missing stream.
            const double start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time * av_q2d(s->time_base);
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                movie.videoCodec = avcodec_get_name(p->codec_id);
                movie.profile = p->profile;
                movie.level = p->level;
                movie.width = p->width;
                movie.height = p->height;
                movie.videoStart = start;
                size_t size = 0;
                if (const uint8_t* matrix = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, &size))
                    movie.rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
                movie.audioCodec = avcodec_get_name(p->codec_id);
                movie.channels = p->ch_layout.nb_channels;
                movie.sampleRate = p->sample_rate;
                movie.audioStart = start;
            }
        }
    }
    avformat_close_input(&format);
    return movie;
}
