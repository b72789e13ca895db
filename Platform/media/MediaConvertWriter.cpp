/*
 * Encodes pictures and sound as they are handed over and muxes the packets into an MP4 file.
 * create() opens the encoders, adds one stream for each and writes the header; the append calls
 * then run their input through the encoder and pass whatever packets come out to Impl::write().
 * finish() drains the encoders and writes the trailer. The first write failure is kept in
 * Impl::error, stops later writes and becomes the result of finish().
 */
#include "MediaConvertWriter.h"

#include "Log.h"
#include "MediaComposerFiles.h"
#include "MediaEncoders.h"
#include "Url.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

struct MediaConvertWriter::Impl {
    Impl(std::string path, const mediaencoders::EncoderSettings& settings)
        : path(std::move(path)), settings(settings), encoder(settings, 0) {}

    // The packets into the file, each picture lasting until the next one.
    void write(mediaencoders::Packets& packets) {
        for (auto& [packet, index] : packets) {
            // After a failure the remaining packets are skipped, so the first reason is the one
            // reported.
            if (!error.empty()) return;
            // A picture packet without a duration gets the latest gap measured in appendPicture(),
            // or one frame at the nominal rate before two pictures have come. Both are in units of
            // the video time base.
            if (index == 0 && packet->duration <= 0) packet->duration = pictureDuration;
            const AVCodecContext* codec = index == 0 ? encoder.video() : encoder.audio();
            composerfiles::writePacket(output.get(), packet.get(), codec->time_base, index, error);
        }
    }

    std::string path;
    mediaencoders::EncoderSettings settings;
    mediaencoders::Encoder encoder;
    mediaencoders::PictureScaler scaler;
    composerfiles::Output output;
    // Below 0 until a picture is accepted: a first picture at time 0 passes the order check, and
    // no gap is measured from it.
    double lastPictureTime = -1;
    int64_t pictureDuration = 0;
    bool finished = false;
    std::string error;
};

MediaConvertWriter::MediaConvertWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaConvertWriter::~MediaConvertWriter() = default;

std::unique_ptr<MediaConvertWriter> MediaConvertWriter::create(const std::string& path,
                                                               const ConvertWriterSettings& settings,
                                                               std::string* error) {
    composerfiles::silenceLibraries();
    mediaencoders::EncoderSettings encoding;
    // Sides are rounded down to even numbers, at least 2: 641 becomes 640, and 1 becomes 0 and
    // then 2.
    encoding.width = std::max(2, settings.width & ~1);
    encoding.height = std::max(2, settings.height & ~1);
    encoding.frameRate = std::max(1, settings.frameRate);
    encoding.maxKeyframeInterval = std::max(1, settings.maxKeyframeInterval);
    encoding.bitRate = settings.videoBitRate;
    // The encoder may hold pictures back, so an append can give no packets and finish() has to
    // flush.
    encoding.zeroLatency = false;
    encoding.profile = "main";
    encoding.level = 31;
    encoding.channels = settings.channels < 2 ? 1 : 2;
    encoding.sampleRate = std::max(1, settings.sampleRate);
    encoding.audioBitRate = settings.audioBitRate;
    auto impl = std::make_unique<Impl>(path, encoding);
    impl->pictureDuration = mediaencoders::kVideoTimeBaseDenominator / encoding.frameRate;
    std::string reason;
    // If the encoders fail, create() on the output is not reached; it then has no context and its
    // destructor leaves the path alone.
    bool ok = impl->encoder.open(&reason) && impl->output.create("mp4", path, reason);
    if (ok) {
        AVFormatContext* format = impl->output.get();
        // The index goes first on a second pass over the file, which is
        // reopened by its name.
        if (!format->url || !*format->url) {
            av_freep(&format->url);
            // The context frees its url with the library's allocator, so the copy must come from
            // av_strdup.
            format->url = av_strdup(path.c_str());
        }
        // The muxer reads this option when the header is written, so it is set before
        // output.open().
        av_opt_set(format->priv_data, "movflags", "faststart", 0);
        // The order fixes the stream indexes, picture 0 and sound 1, by which write() chooses the
        // codec and its time base.
        for (const AVCodecContext* codec : {impl->encoder.video(), impl->encoder.audio()}) {
            AVStream* stream = avformat_new_stream(format, nullptr);
            if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
                reason = "no stream for the encoder's packets";
                ok = false;
                break;
            }
            stream->time_base = codec->time_base;
        }
    }
    ok = ok && impl->output.open(reason);
    if (!ok) {
        ZPLOG_WARN("convert writer: {}", reason);
        if (error) *error = reason;
        return nullptr;
    }
    return std::unique_ptr<MediaConvertWriter>(new MediaConvertWriter(std::move(impl)));
}

void MediaConvertWriter::appendPicture(const Image& image, double time) {
    Impl& d = *impl_;
    if (d.finished || time <= d.lastPictureTime) return;
    auto frame = d.scaler.scaled(image, d.settings.width, d.settings.height);
    if (!frame) {
        ZPLOG_WARN("convert writer: a frame could not be scaled; dropped");
        return;
    }
    // The gap is taken from the last accepted picture. A picture that failed to scale never moved
    // lastPictureTime, so its span falls into the next gap. Pictures at 1.0 and 1.5 s give half of
    // the time base denominator; the minimum of 1 keeps a tiny gap from rounding to 0.
    if (d.lastPictureTime >= 0)
        d.pictureDuration = std::max<int64_t>(
            1, std::llround((time - d.lastPictureTime) * mediaencoders::kVideoTimeBaseDenominator));
    d.lastPictureTime = time;
    mediaencoders::Packets packets;
    d.encoder.picture(frame.get(), time, packets);
    d.write(packets);
}

void MediaConvertWriter::appendSound(const std::vector<int16_t>& samples) {
    Impl& d = *impl_;
    if (d.finished || samples.empty()) return;
    mediaencoders::Packets packets;
    d.encoder.sound(samples, 0, packets);
    d.write(packets);
}

// Further calls do no work and return the first outcome. When a packet failed, the trailer is not
// written, so the output stays unfinished and is removed with the writer.
bool MediaConvertWriter::finish(std::string* error) {
    Impl& d = *impl_;
    if (!d.finished) {
        d.finished = true;
        mediaencoders::Packets packets;
        d.encoder.flush(packets);
        d.write(packets);
        if (d.error.empty()) d.output.finish(d.error);
        if (!d.error.empty()) ZPLOG_WARN("convert writer: {}", d.error);
    }
    if (error) *error = d.error;
    return d.error.empty();
}

int mediaTrackCount(const std::string& pathOrUrl, bool video) {
    std::string path = pathOrUrl;
    if (pathOrUrl.find("://") != std::string::npos) {
        if (pathOrUrl.rfind("file://", 0) != 0) return -1;
        const auto url = Url::parse(pathOrUrl);
        const auto decoded = url ? url->decodedPath() : std::nullopt;
        if (!decoded) return 0;
        path = *decoded;
    }
    std::string error;
    const auto input = composerfiles::openInput(path, error);
    if (!input) return 0;
    const AVMediaType kind = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    int count = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        // Cover art is stored as a picture stream but is not a track: a song with a cover has 0
        // picture tracks and 1 sound track.
        if (stream->codecpar->codec_type == kind && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) ++count;
    }
    return count;
}

} // namespace platform
