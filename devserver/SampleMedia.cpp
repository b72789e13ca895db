// The media files the sample messages carry: drawn with Cairo and encoded
// with the ffmpeg libraries when the command runs, written where uploads
// live so the stack serves them back.

#include "SampleMedia.h"

#include "FileSystem.h"
#include "Model.h"

#include <cairo-pdf.h>
#include <cairo.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

namespace devserver {

namespace {

// Makes five small media files on disk (two PNGs, a WAV, an MP4 and a PDF) and records the address
// and size of each. makeSampleMedia drives the work: it creates a fresh folder, has a helper write
// each file, then reads the size back from disk, and the first failure ends the run. The pictures
// go from a draw function through an in-memory Cairo surface to PNG, while voice and video share
// sampleMediaEncode, which pulls frames from a callback and pushes them through encoder and muxer.
// The error string passed down should start empty, because several places fill it only when it
// still is.
constexpr double kSampleMediaPi = 3.14159265358979323846;

void sampleMediaColour(cairo_t* cr, unsigned rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

// The file is opened at its end, so the read position is its size in bytes. A file that cannot be
// opened gives -1, which makeSampleMedia rejects together with an empty one.
int64_t sampleMediaFileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<int64_t>(in.tellg()) : -1;
}

// A landscape: sky, sun, two hills and a caption band.
void sampleMediaDrawPicture(cairo_t* cr, int w, int h, double t) {
    // The opaque sky covers the whole surface, which lets the video draw frame after frame on one
    // surface without traces of the frame before.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.62, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.78, 0.9, 1.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context keeps its own reference to the pattern, so this gives up just the one held here.
    cairo_pattern_destroy(sky);
    sampleMediaColour(cr, 0xFFC83D);
    // t moves the sun from 20% of the width at 0 to 80% at 1. The still picture uses 0.3 at 800
    // wide, so the centre lies at 0.38 * 800 = 304.
    cairo_arc(cr, w * (0.2 + 0.6 * t), h * 0.28, h * 0.12, 0, 2 * kSampleMediaPi);
    cairo_fill(cr);
    sampleMediaColour(cr, 0x3E9B4F);
    cairo_move_to(cr, 0, h);
    // The curve starts and ends on the bottom edge; the fill closes the open path with a straight
    // line along it.
    cairo_curve_to(cr, w * 0.2, h * 0.45, w * 0.45, h * 0.5, w * 0.6, h);
    cairo_fill(cr);
    sampleMediaColour(cr, 0x2F7A3D);
    cairo_move_to(cr, w * 0.35, h);
    cairo_curve_to(cr, w * 0.6, h * 0.55, w * 0.85, h * 0.6, w, h * 0.75);
    cairo_line_to(cr, w, h);
    cairo_fill(cr);
}

// Draws through the callback into memory and saves the result. Cairo hands back error objects
// rather than null, so a failed surface needs no check of its own: drawing on it does nothing and
// the write reports the failure.
bool sampleMediaWritePng(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// A street map: blocks, roads, a river and a red pin in the middle.
void sampleMediaDrawMap(cairo_t* cr, int w, int h) {
    sampleMediaColour(cr, 0xF2EFE9);
    cairo_paint(cr);
    sampleMediaColour(cr, 0xAAD3DF);
    cairo_move_to(cr, 0, h * 0.75);
    cairo_curve_to(cr, w * 0.3, h * 0.6, w * 0.6, h * 0.95, w, h * 0.8);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_fill(cr);
    sampleMediaColour(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 10);
    for (double x : {0.2, 0.5, 0.8}) {
        cairo_move_to(cr, w * x, 0);
        cairo_line_to(cr, w * x, h);
    }
    for (double y : {0.25, 0.55}) {
        cairo_move_to(cr, 0, h * y);
        cairo_line_to(cr, w, h * y);
    }
    // Each move_to began a separate piece of one path, so this single stroke paints all five
    // roads.
    cairo_stroke(cr);
    sampleMediaColour(cr, 0xE94B3C);
    const double cx = w / 2.0, cy = h / 2.0;
    // Cairo's y axis points down and angles grow clockwise, so going from pi round to 0 draws the
    // upper half circle. On the 400 by 240 map it runs from (186, 98) to (214, 98), and the lines
    // to (200, 120) put the pin's tip exactly on the centre.
    cairo_arc(cr, cx, cy - 22, 14, kSampleMediaPi, 0);
    cairo_line_to(cr, cx, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
    sampleMediaColour(cr, 0xFFFFFF);
    cairo_arc(cr, cx, cy - 22, 5, 0, 2 * kSampleMediaPi);
    cairo_fill(cr);
}

// The page size is in points. The twelve lines stand 24 points apart, from y = 150 down to 414, so
// they fit well within the 842 points of height.
bool sampleMediaWritePdf(const std::string& path) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    sampleMediaColour(cr, 0x1F2A44);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, 60, 100);
    cairo_show_text(cr, "Sample document");
    cairo_set_font_size(cr, 14);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (int i = 0; i < 12; ++i) {
        cairo_move_to(cr, 60, 150 + 24 * i);
        cairo_show_text(cr, "A line of the local stack's sample file, sent as a chat message.");
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing the surface writes out what is left of the PDF, so the status is read both before
    // and after it; a write error that shows up only at the end still makes the result false.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_finish(surface);
    const bool finished = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return finished;
}

// Encodes frames through one encoder into a file whose container the name
// chooses; `feed` fills each frame and answers false after the last.
bool sampleMediaEncode(const std::string& path, AVCodecID codecId, const std::function<void(AVCodecContext*)>& setUp,
                       const std::function<bool(AVFrame*, int64_t index)>& feed, std::string* error) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0 || !out) {
        *error = "no container for " + path;
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(codecId);
    // Without an encoder, stream and context stay null, ok becomes false and control falls through
    // to the shared cleanup, whose free functions accept null.
    AVStream* stream = codec ? avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = stream && enc && frame && packet;
    if (!codec) *error = std::string("no encoder for ") + avcodec_get_name(codecId);
    if (ok) {
        setUp(enc);
        // Some containers want the codec's headers once in the file header instead of in the
        // stream. The encoder must know this before it is opened, and its parameters are copied to
        // the stream only after opening, when those headers exist.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
        if (ok) stream->time_base = enc->time_base;
    }
    // Writing the header may replace the stream's time base with one the muxer prefers, which is
    // why drain rescales each packet. If a base of 1/10 became 1/10240, time 5 would turn into
    // 5120.
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    const auto drain = [&] {
        // One frame sent may yield no packet or several, so this reads until the encoder has none
        // ready. The muxer takes over the packet's data, leaving the packet blank for the next
        // round.
        while (avcodec_receive_packet(enc, packet) >= 0) {
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) ok = false;
        }
    };
    if (ok) {
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            frame->format = enc->pix_fmt;
            frame->width = enc->width;
            frame->height = enc->height;
        } else {
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            // PCM encoders state no frame size, so 1024 samples are used. The voice's 24000
            // samples then make 23 full frames and a last one of 448.
            frame->nb_samples = enc->frame_size > 0 ? enc->frame_size : 1024;
            ok = av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) >= 0;
        }
        ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int64_t i = 0; ok; ++i) {
        // The encoder may still hold the buffer of the frame sent before; this gives the frame a
        // fresh buffer in that case, so that feed does not overwrite data in use.
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok || !feed(frame, i)) break;
        ok = avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    // A null frame tells the encoder that no more input comes, and the drain collects packets it
    // held back. This must precede the trailer, which completes the file.
    if (ok && avcodec_send_frame(enc, nullptr) >= 0) drain();
    if (ok) ok = av_write_trailer(out) >= 0;
    if (!ok && error->empty()) *error = "cannot encode " + path;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    // The output handle is a field of the format context, so it is closed before the context is
    // freed.
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

constexpr int kSampleVoiceRate = 8000;
constexpr int kSampleVoiceSeconds = 3;

// A voice-like clip: three rising tones with a soft start and end each.
bool sampleMediaWriteVoice(const std::string& path, std::string* error) {
    int64_t written = 0;
    // 8000 samples a second for 3 seconds make 24000. The time base of 1/8000 lets a frame's time
    // simply be the number of samples written before it.
    const int64_t total = static_cast<int64_t>(kSampleVoiceRate) * kSampleVoiceSeconds;
    return sampleMediaEncode(
        path, AV_CODEC_ID_PCM_S16LE,
        [](AVCodecContext* enc) {
            enc->sample_fmt = AV_SAMPLE_FMT_S16;
            enc->sample_rate = kSampleVoiceRate;
            enc->time_base = {1, kSampleVoiceRate};
            av_channel_layout_default(&enc->ch_layout, 1);
        },
        [&](AVFrame* frame, int64_t) {
            if (written >= total) return false;
            const int n = static_cast<int>(std::min<int64_t>(frame->nb_samples, total - written));
            // Shortening the last frame ends the clip exactly at total.
            frame->nb_samples = n;
            auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
            for (int s = 0; s < n; ++s) {
                const double t = static_cast<double>(written + s) / kSampleVoiceRate;
                const int note = static_cast<int>(t);
                const double local = t - note;
                // The envelope is zero at each whole second, where the pitch changes, so the notes
                // join without a click. At sample 12000, t is 1.5, note 1 and local 0.5: the
                // envelope peaks at 1 and the frequency is 330 * 1.25 = 412.5 Hz.
                const double envelope = std::sin(kSampleMediaPi * local);
                const double freq = 330.0 * std::pow(1.25, note);
                samples[s] = static_cast<int16_t>(12000 * envelope * std::sin(2 * kSampleMediaPi * freq * t));
            }
            frame->pts = written;
            written += n;
            return true;
        },
        error);
}

constexpr int kSampleVideoWidth = 360;
constexpr int kSampleVideoHeight = 640;
constexpr int kSampleVideoFps = 10;
constexpr int kSampleVideoSeconds = 2;

// A portrait clip of the landscape with the sun moving across.
bool sampleMediaWriteVideo(const std::string& path, std::string* error) {
    const int w = kSampleVideoWidth, h = kSampleVideoHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Cairo's RGB24 pixels take 32 bits in native byte order, which on a little-endian machine lie
    // in memory as blue, green, red and an unused byte, hence BGRA. YUV420P halves the colour
    // planes both ways, which suits the even 360 by 640.
    SwsContext* sws =
        sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int frames = kSampleVideoFps * kSampleVideoSeconds;
    const bool ok = sws && sampleMediaEncode(
        path, AV_CODEC_ID_MPEG4,
        [&](AVCodecContext* enc) {
            enc->width = w;
            enc->height = h;
            enc->time_base = {1, kSampleVideoFps};
            enc->framerate = {kSampleVideoFps, 1};
            enc->pix_fmt = AV_PIX_FMT_YUV420P;
            enc->gop_size = 10;
            enc->bit_rate = 800000;
        },
        [&](AVFrame* frame, int64_t i) {
            if (i >= frames) return false;
            cairo_t* cr = cairo_create(surface);
            sampleMediaDrawPicture(cr, w, h, static_cast<double>(i) / frames);
            cairo_destroy(cr);
            // Pending drawing must reach the pixels before they are read directly.
            cairo_surface_flush(surface);
            const uint8_t* src[1] = {cairo_image_surface_get_data(surface)};
            const int stride[1] = {cairo_image_surface_get_stride(surface)};
            sws_scale(sws, src, stride, 0, h, frame->data, frame->linesize);
            frame->pts = i;
            return true;
        },
        error);
    sws_freeContext(sws);
    cairo_surface_destroy(surface);
    if (!sws && error->empty()) *error = "no picture converter for the sample video";
    return ok;
}

} // namespace

bool makeSampleMedia(const std::string& uploadFolder, const std::string& baseUrl, SampleMediaFiles* media,
                     std::string* error) {
    media->baseUrl = baseUrl;
    // A new id for each call keeps earlier sample files in place. The same id goes into the folder
    // and the URLs, so the two must change together.
    const std::string id = model::randomHex(16);
    const std::string folder = uploadFolder + "/files/" + id;
    if (!platform::FileSystem::createDirectories(folder)) {
        *error = "cannot make " + folder;
        return false;
    }
    // Fills in the file's name, address and size after it was written. baseUrl must end in a
    // slash, as none is added here.
    const auto finish = [&](SampleFile& file, const std::string& name) {
        file.fileName = name;
        file.url = baseUrl + "files/" + id + "/" + name;
        file.size = sampleMediaFileSize(folder + "/" + name);
        if (file.size <= 0) *error = "cannot write " + folder + "/" + name;
        return file.size > 0;
    };

    // Supplies a general reason only if no helper gave one, as when a PNG or the PDF fails to
    // write. It returns false so that callers can return it directly; files already made stay in
    // the folder.
    const auto failed = [&](const char* what) {
        if (error->empty()) *error = std::string("cannot make the sample ") + what;
        return false;
    };
    media->picture.width = 800;
    media->picture.height = 600;
    if (!sampleMediaWritePng(folder + "/picture.png", 800, 600,
                             [](cairo_t* cr) { sampleMediaDrawPicture(cr, 800, 600, 0.3); }) ||
        !finish(media->picture, "picture.png"))
        return failed("picture");
    media->map.width = 400;
    media->map.height = 240;
    if (!sampleMediaWritePng(folder + "/map.png", 400, 240, [](cairo_t* cr) { sampleMediaDrawMap(cr, 400, 240); }) ||
        !finish(media->map, "map.png"))
        return failed("map snapshot");
    media->voice.seconds = kSampleVoiceSeconds;
    if (!sampleMediaWriteVoice(folder + "/voice.wav", error) || !finish(media->voice, "voice.wav"))
        return failed("voice");
    media->video.width = kSampleVideoWidth;
    media->video.height = kSampleVideoHeight;
    media->video.seconds = kSampleVideoSeconds;
    if (!sampleMediaWriteVideo(folder + "/video.mp4", error) || !finish(media->video, "video.mp4"))
        return failed("video");
    if (!sampleMediaWritePdf(folder + "/sample-document.pdf") || !finish(media->document, "sample-document.pdf"))
        return failed("document");
    return true;
}

} // namespace devserver
