/*
 * Lays a background sound under a video, cuts a span out of a sound file and rewraps a file as
 * MPEG-4, all on FFmpeg's libraries. Pictures are copied as packets, while sound is decoded,
 * filtered and encoded again as AAC. On the sound path MediaComposerSound decodes packets into a
 * filter graph's source, and MediaComposerSoundMixer pulls the filtered samples from the sink,
 * encodes them and writes them out. The calls keep one order: open the sounds, create the output,
 * build the mixer, open the output, feed the sounds, drain to the end, finish. A failure leaves
 * its words in a local reason, which is copied to the caller's error when one was given.
 */
#include "MediaComposer.h"

#include "MediaComposerFiles.h"
#include "MediaEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

namespace {

// The encoder's rate and the unit of its time stamps. The aformat text in build() spells out the
// same number, so the two have to change together.
constexpr int kMediaComposerRate = 44100;

// Freeing the graph frees the filters in it too, so the source and sink pointers kept elsewhere
// are borrowed and die with it.
struct MediaComposerGraphFreer {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

// One decoded sound stream feeding a filter graph's source, its samples
// stamped from 0.
struct MediaComposerSound {
    int streamIndex = -1;
    mediaencoders::CodecPtr decoder;
    // Set by the mixer's build() and owned by its graph; push() needs it, so a sound is fed only
    // after the build.
    AVFilterContext* source = nullptr;
    // Samples decoded so far, which is also the next frame's stamp in units of one over the sample
    // rate. After the last packet it is the sound's whole length, and cutAudioSpan reads it as
    // that.
    int64_t nextPts = 0;

    // Lets FFmpeg choose the best sound stream along with a decoder for it. A false return means
    // no usable sound; composeBackgroundUnderVideo accepts that for the video's own sound but not
    // for the background.
    bool open(AVFormatContext* input, std::string& error) {
        const AVCodec* codec = nullptr;
        streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex < 0 || !codec) {
            error = "no sound";
            return false;
        }
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[streamIndex]->codecpar) < 0 ||
            avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            error = "the sound does not decode";
            return false;
        }
        decoder->pkt_timebase = input->streams[streamIndex]->time_base;
        return true;
    }

    // The abuffer arguments of the decoded samples.
    std::string bufferArguments() const {
        // The time base is one over the sample rate because push() stamps frames by counting
        // samples. A stereo float sound at 48000 Hz gives
        // "time_base=1/48000:sample_rate=48000:sample_fmt=fltp:channel_layout=stereo".
        AVChannelLayout layout{};
        // Some streams tell only how many channels they have, not which. Those get the usual
        // layout for the count, so 2 becomes stereo, and a count of 0 is taken as mono.
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&layout, decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 1);
        else
            av_channel_layout_copy(&layout, &decoder->ch_layout);
        char layoutText[128] = {};
        av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
        av_channel_layout_uninit(&layout);
        const char* format = av_get_sample_fmt_name(decoder->sample_fmt);
        char text[256];
        std::snprintf(text, sizeof text, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                      decoder->sample_rate, decoder->sample_rate, format ? format : "s16", layoutText);
        return text;
    }

    // A mono sound goes to both sides at its own level (a plain upmix would
    // lower it by 3 dB); the filters to start its chain with.
    std::string upmix() const { return decoder->ch_layout.nb_channels == 1 ? "pan=stereo|c0=c0|c1=c0," : ""; }

    // Decodes the packet (null: the end) into the source.
    bool push(const AVPacket* packet, AVFrame* frame, std::string& error) {
        // Each call receives until the decoder wants more input, so the next packet finds room. A
        // null packet makes the decoder give up the frames it still holds.
        int rc = avcodec_send_packet(decoder.get(), packet);
        if (rc < 0 && rc != AVERROR_EOF) {
            // A damaged packet is skipped, as players do.
            return true;
        }
        while ((rc = avcodec_receive_frame(decoder.get(), frame)) >= 0) {
            // The decoder's stamps are replaced by the running count: frames of 1024 samples get
            // 0, 1024, 2048. A start offset in the file therefore doesn't shift the sound.
            frame->pts = nextPts;
            nextPts += frame->nb_samples;
            // The source takes over the frame's data and leaves the frame blank, so the loop can
            // reuse it.
            if (av_buffersrc_add_frame(source, frame) < 0) {
                error = "the filter refused the sound";
                return false;
            }
        }
        // A null frame closes the source. Without it the filters would go on waiting for this
        // sound and the graph would never reach its end.
        if (!packet && av_buffersrc_add_frame(source, nullptr) < 0) {
            error = "the filter refused the end of the sound";
            return false;
        }
        // The last receive normally ends in EAGAIN between packets and in EOF after the null one;
        // other codes are real decoding failures.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        error = "the sound does not decode: " + mediaencoders::averror(rc);
        return false;
    }
};

// The filter graph from decoded sounds to AAC frames, and the encoder
// writing them to the output's sound stream.
class MediaComposerSoundMixer {
public:
    // Builds the graph from the description, whose labels [in0], [in1] follow the order of the
    // sounds and whose last filter must be left unlabelled. It also adds the AAC stream to the
    // output, so it has to run before the output is opened.
    bool build(std::vector<MediaComposerSound*> sounds, const std::string& description, AVFormatContext* output,
               std::string& error) {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) return fail(error, "no filter graph");
        // The names are from the description's side: the sources are outputs that feed it, and the
        // sink is the input it ends in.
        AVFilterInOut* outputs = nullptr;
        // Each entry is put at the front of the list, so walking backwards leaves it in the order
        // in0, in1.
        for (size_t i = sounds.size(); i-- > 0;) {
            const std::string nameText = "in" + std::to_string(i);
            const char* name = nameText.c_str();
            const std::string arguments = sounds[i]->bufferArguments();
            if (avfilter_graph_create_filter(&sounds[i]->source, avfilter_get_by_name("abuffer"), name,
                                             arguments.c_str(), nullptr, graph_.get()) < 0)
                return fail(error, "no sound source");
            AVFilterInOut* entry = avfilter_inout_alloc();
            // The name is copied because freeing the list frees its names as well; it must equal
            // the label in the description.
            entry->name = av_strdup(name);
            entry->filter_ctx = sounds[i]->source;
            entry->pad_idx = 0;
            entry->next = outputs;
            outputs = entry;
        }
        if (avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                         graph_.get()) < 0) {
            avfilter_inout_free(&outputs);
            return fail(error, "no sound sink");
        }
        AVFilterInOut* inputs = avfilter_inout_alloc();
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        // Whatever the description yields is brought to the format the encoder is opened with
        // below: planar float, 44100 Hz, stereo.
        const std::string full = description +
                                 ",aformat=sample_fmts=fltp:sample_rates=44100:channel_layouts=stereo[out]";
        int rc = avfilter_graph_parse_ptr(graph_.get(), full.c_str(), &inputs, &outputs, nullptr);
        // Parsing leaves in the two lists what it didn't link, so both are freed whether it worked
        // or not.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (rc < 0 || (rc = avfilter_graph_config(graph_.get(), nullptr)) < 0)
            return fail(error, "the sound filters do not build: " + mediaencoders::averror(rc));

        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) return fail(error, "no AAC encoder");
        encoder_.reset(avcodec_alloc_context3(codec));
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->sample_rate = kMediaComposerRate;
        av_channel_layout_default(&encoder_->ch_layout, 2);
        encoder_->bit_rate = 128000;
        encoder_->time_base = AVRational{1, kMediaComposerRate};
        // Containers with this flag keep the codec's setup in their header rather than in the
        // packets. The encoder must know before it opens.
        if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(encoder_.get(), codec, nullptr)) < 0)
            return fail(error, "the AAC encoder does not open: " + mediaencoders::averror(rc));
        // The AAC encoder takes frames of one fixed size, known only once it is open. The sink
        // regroups the samples to that size; only the last frame may be shorter.
        av_buffersink_set_frame_size(sink_, static_cast<unsigned>(encoder_->frame_size));
        stream_ = avformat_new_stream(output, nullptr);
        if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, encoder_.get()) < 0)
            return fail(error, "cannot add the sound stream");
        stream_->time_base = encoder_->time_base;
        output_ = output;
        return true;
    }

    // Encodes what the graph holds ready; at the end flushes the encoder.
    bool drain(bool end, std::string& error) {
        // Passing true for the end is allowed once, after all the sources are closed: it flushes
        // the encoder, which takes no frames afterwards.
        mediaencoders::FramePtr frame(av_frame_alloc());
        int rc;
        while ((rc = av_buffersink_get_frame(sink_, frame.get())) >= 0) {
            // Stamps count the samples sent to the encoder, so the written sound starts at 0 and
            // runs without gaps whatever stamps the filters gave. With 1024 samples a frame, the
            // second starts at 1024/44100, about 0.023 s.
            frame->pts = samples_;
            samples_ += frame->nb_samples;
            const bool sent = encode(frame.get(), error);
            av_frame_unref(frame.get());
            if (!sent) return false;
        }
        // EAGAIN means the graph needs more input and EOF that it has given everything; both are
        // normal ways out of the loop.
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) return fail(error, "the sound filters failed");
        return !end || encode(nullptr, error);
    }

private:
    // One frame in may give no packet or several, as the encoder holds some back. A null frame
    // brings out the rest.
    bool encode(AVFrame* frame, std::string& error) {
        if (avcodec_send_frame(encoder_.get(), frame) < 0) return fail(error, "the AAC encoder refused a frame");
        mediaencoders::PacketPtr packet(av_packet_alloc());
        int rc;
        while ((rc = avcodec_receive_packet(encoder_.get(), packet.get())) >= 0) {
            if (!composerfiles::writePacket(output_, packet.get(), encoder_->time_base, stream_->index, error))
                return false;
            av_packet_unref(packet.get());
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || fail(error, "the AAC encoder failed");
    }
    static bool fail(std::string& error, std::string text) {
        error = std::move(text);
        return false;
    }

    std::unique_ptr<AVFilterGraph, MediaComposerGraphFreer> graph_;
    AVFilterContext* sink_ = nullptr;
    mediaencoders::CodecPtr encoder_;
    // Both this stream and the output below belong to the caller's output, which has to outlive
    // the encoding.
    AVStream* stream_ = nullptr;
    AVFormatContext* output_ = nullptr;
    int64_t samples_ = 0;
};

// Reads every packet of the input's sound stream into the sound's source,
// encoding what comes out.
bool mediaComposerFeedSound(AVFormatContext* input, MediaComposerSound& sound, MediaComposerSoundMixer& mixer,
                            std::string& error) {
    mediaencoders::PacketPtr packet(av_packet_alloc());
    mediaencoders::FramePtr frame(av_frame_alloc());
    int rc;
    while ((rc = av_read_frame(input, packet.get())) >= 0) {
        // Packets of other streams are passed over. Draining after each packet keeps decoded sound
        // from piling up in the graph.
        const bool ok = packet->stream_index != sound.streamIndex ||
                        (sound.push(packet.get(), frame.get(), error) && mixer.drain(false, error));
        av_packet_unref(packet.get());
        if (!ok) return false;
    }
    if (rc != AVERROR_EOF) {
        error = "cannot read the sound: " + mediaencoders::averror(rc);
        return false;
    }
    // Closes this source but leaves the encoder open, so the caller still has to call drain(true).
    return sound.push(nullptr, frame.get(), error) && mixer.drain(false, error);
}

// Fixed notation with six decimals, as the filter texts take it: 0.5 becomes "0.500000", and times
// are exact to a microsecond.
std::string mediaComposerNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}


} // namespace

bool composeBackgroundUnderVideo(const BackgroundMix& mix, const std::string& outputPath, std::string* error) {
    composerfiles::silenceLibraries();
    std::string reason;
    // Reads the reason when it is called, so each failing step sets the reason first.
    auto fail = [&]() {
        if (error) *error = reason;
        return false;
    };
    composerfiles::Input video = composerfiles::openInput(mix.videoPath, reason);
    if (!video) return fail();
    const int videoIndex = av_find_best_stream(video.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        reason = "no picture stream in " + mix.videoPath;
        return fail();
    }
    composerfiles::Input background = composerfiles::openInput(mix.backgroundPath, reason);
    if (!background) return fail();
    MediaComposerSound backgroundSound;
    if (!backgroundSound.open(background.get(), reason)) {
        reason = "the background: " + reason;
        return fail();
    }
    MediaComposerSound ownSound;
    // A video without sound, or with sound that doesn't decode, is no failure: the background is
    // then the only sound.
    const bool withOwn = mix.keepOwnSound && ownSound.open(video.get(), reason);

    const AVStream* pictures = video->streams[videoIndex];
    // The length in seconds, 0 when unknown. The picture stream's own duration wins over the
    // container's, which may count a longer sound: 900000 ticks of 1/90000 s are 10 s. Unknown
    // durations are negative in FFmpeg and fail the tests.
    double length = video->duration > 0 ? static_cast<double>(video->duration) / AV_TIME_BASE : 0;
    if (pictures->duration > 0) length = static_cast<double>(pictures->duration) * av_q2d(pictures->time_base);

    composerfiles::Output output;
    if (!output.create("mov", outputPath, reason)) return fail();
    AVStream* picturesOut = composerfiles::copyStream(output.get(), pictures, reason);
    if (!picturesOut) return fail();

    // Cuts the sounds at the pictures' end; with an unknown length nothing is cut. A shorter
    // background simply ends early, as nothing here repeats it.
    const std::string trim = length > 0 ? "atrim=end=" + mediaComposerNumber(length) + "," : std::string();
    // For a mono background at volume 0.3 under a 10 s video this gives
    // "[in0]pan=stereo|c0=c0|c1=c0,atrim=end=10.000000,volume=0.300000".
    const std::string backgroundChain =
        "[in0]" + backgroundSound.upmix() + trim + "volume=" + mediaComposerNumber(mix.backgroundVolume);
    std::string description = backgroundChain;
    std::vector<MediaComposerSound*> sounds{&backgroundSound};
    if (withOwn) {
        // With normalize=0 amix adds the two sounds at the volumes asked for instead of scaling
        // them down by the number of inputs. With duration=longest the mix lasts until both have
        // ended.
        description = backgroundChain + "[bg];[in1]" + ownSound.upmix() + trim +
                      "volume=" + mediaComposerNumber(mix.ownVolume) +
                      "[own];[bg][own]amix=inputs=2:duration=longest:normalize=0";
        // Second in the list, which is what makes it [in1] in the description.
        sounds.push_back(&ownSound);
    }
    MediaComposerSoundMixer mixer;
    if (!mixer.build(sounds, description, output.get(), reason) || !output.open(reason)) return fail();

    // The video file once through: its pictures copied, its own sound into
    // the mix; then the background.
    mediaencoders::PacketPtr packet(av_packet_alloc());
    mediaencoders::FramePtr frame(av_frame_alloc());
    int rc;
    // The background isn't fed yet, so the mix has nothing to pair the own sound with, and its
    // decoded samples wait inside the graph during this pass.
    while ((rc = av_read_frame(video.get(), packet.get())) >= 0) {
        bool ok = true;
        if (packet->stream_index == videoIndex)
            ok = composerfiles::writePacket(output.get(), packet.get(), pictures->time_base, picturesOut->index, reason);
        else if (withOwn && packet->stream_index == ownSound.streamIndex)
            ok = ownSound.push(packet.get(), frame.get(), reason) && mixer.drain(false, reason);
        av_packet_unref(packet.get());
        if (!ok) return fail();
    }
    if (rc != AVERROR_EOF) {
        reason = "cannot read " + mix.videoPath + ": " + mediaencoders::averror(rc);
        return fail();
    }
    // Closed before the background is fed, so the mix can run on with the background alone once
    // the own sound is used up.
    if (withOwn && !ownSound.push(nullptr, frame.get(), reason)) return fail();
    if (!mediaComposerFeedSound(background.get(), backgroundSound, mixer, reason) || !mixer.drain(true, reason) ||
        !output.finish(reason))
        return fail();
    return true;
}

// Decodes the source from its beginning to its end and lets the filter keep the span, so the cut
// falls on samples rather than on packet borders. An end beyond the sound's end just gives a
// shorter result.
bool cutAudioSpan(const std::string& sourcePath, double start, double end, const std::string& outputPath,
                  std::string* error) {
    composerfiles::silenceLibraries();
    std::string reason;
    auto fail = [&]() {
        if (error) *error = reason;
        return false;
    };
    // The comparisons are written negated so that NaN is refused too, along with a negative start
    // and an end at or before the start.
    if (!(start >= 0) || !(end > start)) {
        reason = "an empty span";
        return fail();
    }
    composerfiles::Input input = composerfiles::openInput(sourcePath, reason);
    if (!input) return fail();
    MediaComposerSound sound;
    if (!sound.open(input.get(), reason)) return fail();
    composerfiles::Output output;
    if (!output.create("ipod", outputPath, reason)) return fail();
    MediaComposerSoundMixer mixer;
    // Trimming keeps the original stamps, so asetpts moves the span to 0: from 1.5 to 4 the filter
    // passes 2.5 s of sound.
    const std::string description = "[in0]" + sound.upmix() + "atrim=start=" + mediaComposerNumber(start) +
                                    ":end=" + mediaComposerNumber(end) + ",asetpts=PTS-STARTPTS";
    if (!mixer.build({&sound}, description, output.get(), reason) || !output.open(reason) ||
        !mediaComposerFeedSound(input.get(), sound, mixer, reason) || !mixer.drain(true, reason))
        return fail();
    // Known only after decoding, when nextPts holds the total. At 48000 Hz a start of 5 s is
    // sample 240000, so a 4 s sound with 192000 samples fails here; so does a start exactly at the
    // end.
    if (sound.nextPts <= static_cast<int64_t>(start * sound.decoder->sample_rate)) {
        reason = "the span starts after the sound ends";
        return fail();
    }
    return output.finish(reason) || fail();
}

// Copies the packets as they are, with no decoding, so the codecs themselves must be ones MPEG-4
// can hold.
bool remuxToMpeg4(const std::string& sourcePath, const std::string& outputPath, std::string* error) {
    composerfiles::silenceLibraries();
    std::string reason;
    auto fail = [&]() {
        if (error) *error = reason;
        return false;
    };
    composerfiles::Input input = composerfiles::openInput(sourcePath, reason);
    if (!input) return fail();
    composerfiles::Output output;
    if (!output.create("mp4", outputPath, reason)) return fail();
    // From input stream number to output stream number, -1 for streams left out. Video, subtitles
    // and sound in that order map to 0, -1, 1.
    std::vector<int> mapping(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* in = input->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        // Cover art is reported as a video stream, but it is a single still picture and isn't
        // carried over.
        if ((in->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
        // The query answers 1 for yes, 0 for no and a negative number when it can't tell. Anything
        // but yes ends the whole job rather than silently dropping a stream.
        if (avformat_query_codec(output.get()->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
            reason = std::string("MPEG-4 cannot carry ") + avcodec_get_name(in->codecpar->codec_id);
            return fail();
        }
        AVStream* out = composerfiles::copyStream(output.get(), in, reason);
        if (!out) return fail();
        mapping[i] = out->index;
    }
    if (output.get()->nb_streams == 0) {
        reason = "no picture or sound in " + sourcePath;
        return fail();
    }
    if (!output.open(reason)) return fail();
    mediaencoders::PacketPtr packet(av_packet_alloc());
    int rc;
    while ((rc = av_read_frame(input.get(), packet.get())) >= 0) {
        const int target = mapping[static_cast<size_t>(packet->stream_index)];
        // Packets of left-out streams count as done. The others go with their input stream's time
        // base, the unit their stamps are in.
        const bool ok = target < 0 || composerfiles::writePacket(output.get(), packet.get(),
                                                               input->streams[packet->stream_index]->time_base,
                                                               target, reason);
        av_packet_unref(packet.get());
        if (!ok) return fail();
    }
    if (rc != AVERROR_EOF) {
        reason = "cannot read " + sourcePath + ": " + mediaencoders::averror(rc);
        return fail();
    }
    return output.finish(reason) || fail();
}

} // namespace platform
