/*
 * Joins movie segments into one file in two ways. mergeMovies decodes the segments that open with
 * pictures and encodes them anew at one size and frame rate, with their sound placed on a common
 * timeline; concatenateMovies copies the packets unchanged, which needs segments with matching
 * pictures. Both keep a cursor, the movie time at which the current segment begins, and shift the
 * segment's times by it. MovieExport runs mergeMovies on the worker pool and shares a cancel flag
 * and a progress value with it.
 */
#include "MovieMerge.h"

#include "FileSystem.h"

#include "Log.h"
#include "MediaComposerFiles.h"
#include "MediaDecoder.h"
#include "MediaEncoders.h"
#include "WorkerPool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

constexpr int kMovieMergeSoundRate = 44100;
constexpr int kMovieMergeChannels = 2;
constexpr int64_t kMovieMergeSoundBitRate = 128000;
// Bits a second per pixel of the picture, as the camera's writer uses.
constexpr int64_t kMovieMergeBitsPerPixel = 4;

bool movieMergeCancelled(const MovieMerge& merge) { return merge.cancelled && merge.cancelled->load(); }

void movieMergeReport(const MovieMerge& merge, double share) {
    if (merge.progress) merge.progress(std::clamp(share, 0.0, 1.0));
}

// "file://" URLs name their decoded path; anything else is a path already.
std::string movieMergeLocalPath(const std::string& segment) {
    constexpr std::string_view scheme = "file://";
    if (!segment.starts_with(scheme)) return segment;
    std::string path;
    for (size_t i = scheme.size(); i < segment.size(); ++i) {
        // "%20" becomes a space. A percent sign without two characters after it, or with ones that
        // strtol does not read in full, is kept as it stands.
        if (segment[i] == '%' && i + 2 < segment.size()) {
            const std::string hex = segment.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                path += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        path += segment[i];
    }
    return path;
}

// The movie being encoded: the encoders' packets written into the output.
class MovieMergeWriter {
public:
    // The encoders open first, because the streams copy their finished parameters, extradata
    // included; the output opens last, when both streams are described.
    bool open(const std::string& path, int width, int height, int frameRate, std::string& error) {
        mediaencoders::EncoderSettings settings;
        settings.width = width;
        settings.height = height;
        settings.frameRate = frameRate;
        // Allows two seconds at most between keyframes, which bounds how far a seek has to decode.
        settings.maxKeyframeInterval = 2 * frameRate;
        // A 1280 x 720 picture gets 3,686,400 bits a second. The 64-bit constant comes first so
        // that the product is not computed in int.
        settings.bitRate = kMovieMergeBitsPerPixel * width * height;
        settings.zeroLatency = false;
        settings.channels = kMovieMergeChannels;
        settings.sampleRate = kMovieMergeSoundRate;
        settings.audioBitRate = kMovieMergeSoundBitRate;
        width_ = width;
        height_ = height;
        // One picture's length in the encoder's milliseconds: 33 at 30 pictures a second, and at
        // least 1 for very high rates.
        frameDuration_ = std::max<int64_t>(1, mediaencoders::kVideoTimeBaseDenominator / frameRate);
        encoder_ = std::make_unique<mediaencoders::Encoder>(settings, 0);
        if (!encoder_->open(&error) || !output_.create("mov", path, error)) return false;
        // The order matters: the picture becomes stream 0 and the sound stream 1, the numbers the
        // encoder puts on its packets and the indexes into timeBases_.
        for (const AVCodecContext* codec : {encoder_->video(), encoder_->audio()}) {
            AVStream* stream = avformat_new_stream(output_.get(), nullptr);
            if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
                error = "cannot add a stream";
                return false;
            }
            stream->time_base = codec->time_base;
            if (codec == encoder_->video()) stream->avg_frame_rate = AVRational{frameRate, 1};
            timeBases_.push_back(codec->time_base);
        }
        return output_.open(error);
    }

    bool picture(const Image& image, double time, std::string& error) {
        auto frame = scaler_.scaled(image, width_, height_);
        if (!frame) {
            error = "a picture could not be scaled";
            return false;
        }
        mediaencoders::Packets packets;
        encoder_->picture(frame.get(), time, packets);
        return write(packets, error);
    }

    // Sound from sample frame `at` of the movie's timeline on: a gap before
    // it is filled with silence, what overlaps the sound written is dropped.
    bool sound(const std::vector<int16_t>& samples, int64_t at, std::string& error) {
        const int64_t frames = static_cast<int64_t>(samples.size()) / kMovieMergeChannels;
        mediaencoders::Packets packets;
        // With 1000 frames written, a chunk at 1500 first gets 500 frames of silence. An empty
        // chunk therefore pads the sound up to `at` and adds nothing more.
        if (at > soundFrames_) {
            encoder_->sound(std::vector<int16_t>(static_cast<size_t>((at - soundFrames_) * kMovieMergeChannels), 0),
                            soundFrames_, packets);
            soundFrames_ = at;
        }
        // After a filled gap this is 0. For an overlap, with 1000 frames written, a chunk of 300
        // at 900 loses its first 100 and adds 200, so the encoder receives sound without gaps or
        // repeats.
        const int64_t skip = std::clamp<int64_t>(soundFrames_ - at, 0, frames);
        if (skip < frames) {
            encoder_->sound(std::vector<int16_t>(samples.begin() + skip * kMovieMergeChannels,
                                                 samples.begin() + frames * kMovieMergeChannels),
                            soundFrames_, packets);
            soundFrames_ += frames - skip;
        }
        return write(packets, error);
    }
    int64_t soundFrames() const { return soundFrames_; }

    // The packets the encoders still hold have to be written before the output is finished; when
    // that write fails, the output is not finished.
    bool finish(std::string& error) {
        mediaencoders::Packets packets;
        encoder_->flush(packets);
        return write(packets, error) && output_.finish(error);
    }

private:
    bool write(mediaencoders::Packets& packets, std::string& error) {
        for (auto& [packet, index] : packets) {
            // A picture packet without a length gets one frame's, so that the last picture, which
            // has no successor to end it, is shown for a time as well.
            if (index == 0 && packet->duration <= 0) packet->duration = frameDuration_;
            if (!composerfiles::writePacket(output_.get(), packet.get(), timeBases_[static_cast<size_t>(index)], index,
                                            error))
                return false;
        }
        return true;
    }

    std::unique_ptr<mediaencoders::Encoder> encoder_;
    mediaencoders::PictureScaler scaler_;
    composerfiles::Output output_;
    // The encoders' time bases by stream index. Kept apart from the streams, whose own time base
    // ffmpeg may change when it writes the header.
    std::vector<AVRational> timeBases_;
    int width_ = 0;
    int height_ = 0;
    int64_t frameDuration_ = 1;
    // Sample frames handed to the encoder so far, silence included: the place on the timeline
    // where the next sound belongs.
    int64_t soundFrames_ = 0;
};

// A segment opened for decoding, with its length.
struct MovieMergeSegment {
    std::string path;
    std::unique_ptr<MediaDecoder> decoder;
    // In seconds; 0 when the input does not say, and then the length is taken from the pictures
    // while decoding.
    double duration = 0;
};

MovieMergeResult movieMergeFailure(std::string error) {
    MovieMergeResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

// The limits follow the picture's direction, and a square counts as landscape. With limits of 1280
// and 720, 1920 x 1080 becomes 1280 x 720 and 1080 x 1920 becomes 720 x 1280; a smaller picture is
// never enlarged.
void movieMergeRenderSize(int width, int height, int maxLongSide, int maxShortSide, int* outWidth, int* outHeight) {
    const bool landscape = width >= height;
    const double maxW = landscape ? maxLongSide : maxShortSide;
    const double maxH = landscape ? maxShortSide : maxLongSide;
    double scale = 1;
    if (width > 0 && height > 0) scale = std::min({1.0, maxW / width, maxH / height});
    // 4:2:0 pictures store colour for blocks of 2 x 2 pixels, so both sides must be even: 405
    // becomes 404. The floor of 2 also covers a size of zero.
    auto even = [](double side) { return std::max(2, static_cast<int>(std::lround(side)) & ~1); };
    *outWidth = even(width * scale);
    *outHeight = even(height * scale);
}

// Opens the segments before encoding anything, because the first usable one decides the movie's
// size and the sum of the lengths is the measure for progress. A segment that does not open or has
// no pictures is left out; the merge fails only when none remains.
MovieMergeResult mergeMovies(const MovieMerge& merge) {
    composerfiles::silenceLibraries();
    std::vector<MovieMergeSegment> segments;
    double total = 0;
    for (const std::string& name : merge.segments) {
        if (movieMergeCancelled(merge)) return movieMergeFailure("cancelled");
        MovieMergeSegment segment;
        segment.path = movieMergeLocalPath(name);
        std::string error;
        // The decoder gets the cancel flag too, so a blocking open or read ends without waiting
        // for the checks between pictures.
        segment.decoder = MediaDecoder::open(segment.path, &error, merge.cancelled);
        if (!segment.decoder || !segment.decoder->info().hasVideo) {
            ZPLOG_WARN("movie merge: {} left out ({})", segment.path, segment.decoder ? "no pictures" : error);
            continue;
        }
        // Has to come before the first picture is read, since sound is decoded along with the
        // pictures. A false result is no failure: such a segment gets silence.
        segment.decoder->decodeAudio(kMovieMergeSoundRate, kMovieMergeChannels);
        segment.duration = segment.decoder->info().duration;
        total += segment.duration;
        segments.push_back(std::move(segment));
    }
    if (segments.empty()) return movieMergeFailure("no segment with pictures");
    // Failures from here on still report the length of the segments that were opened; total is
    // final by now, so it is captured by value.
    auto failure = [total](std::string error) {
        MovieMergeResult failed = movieMergeFailure(std::move(error));
        failed.segmentSeconds = total;
        return failed;
    };

    const int frameRate = std::max(1, merge.frameRate);
    MovieMergeResult result;
    movieMergeRenderSize(segments.front().decoder->info().width, segments.front().decoder->info().height,
                         merge.maxLongSide, merge.maxShortSide, &result.width, &result.height);
    std::string error;
    MovieMergeWriter writer;
    if (!writer.open(merge.outputPath, result.width, result.height, frameRate, error)) return failure(error);
    movieMergeReport(merge, 0);

    // Moves on only when a segment is done; it is added to the decoder's times, which start at 0
    // in each segment.
    double cursor = 0;
    int64_t slot = 0; // the next picture's place, 1/frameRate s each
    // Computed from the slot number and not summed up, so rounding errors do not grow over a long
    // movie.
    auto slotTime = [&](int64_t n) { return static_cast<double>(n) / frameRate; };
    for (auto& segment : segments) {
        MediaDecoder& decoder = *segment.decoder;
        ImageRef shown; // the last picture decoded
        double length = segment.duration;
        auto takeSound = [&]() {
            for (const AudioSamples& chunk : decoder.takeAudio()) {
                // A chunk 0.5 s into a segment that begins at 2.0 s lands on sample frame 110250.
                // The writer evens out small gaps and overlaps that rounding or the segment's own
                // times leave.
                const auto at = static_cast<int64_t>(std::llround((cursor + chunk.time) * kMovieMergeSoundRate));
                if (!writer.sound(chunk.samples, at, error)) return false;
            }
            return true;
        };
        // Slots up to `until` (movie time) show the picture shown now.
        auto fill = [&](double until) {
            // At 30 pictures a second, a picture at 0 followed by one at 0.1 fills slots 0, 1 and
            // 2; slot 3 falls on 0.1 and goes to the next one. The small tolerance keeps rounding
            // from giving it to the old picture. Until a segment has a picture the slot stands
            // still, so its first picture also covers the slots before it.
            for (; shown && slotTime(slot) < until - 1e-9; ++slot) {
                if (!writer.picture(*shown, slotTime(slot), error)) return false;
                if (total > 0) movieMergeReport(merge, slotTime(slot) / total);
            }
            return true;
        };
        // How long a picture stays is known only when the next one arrives, so each is held in
        // `shown` and written then. Of several pictures that fall between two slots, only the last
        // is encoded.
        while (auto frame = decoder.nextFrame()) {
            if (movieMergeCancelled(merge)) return failure("cancelled");
            const double at = cursor + frame->time;
            if (!fill(at) || !takeSound()) return failure(error);
            shown = frame->image;
            if (length <= 0) length = frame->time + 1.0 / frameRate;
        }
        // A segment that breaks off is not a failure of the merge: what was read stays in, and the
        // last picture fills the rest of the length.
        if (!decoder.error().empty()) ZPLOG_WARN("movie merge: {} read in part ({})", segment.path, decoder.error());
        // No later picture ends the last one, so the segment's length does. The sound read after
        // the last picture is collected here too.
        if (!takeSound() || !fill(cursor + length)) return failure(error);
        cursor += length;
        // A segment with less sound than pictures leaves silence to the end.
        const auto end = static_cast<int64_t>(std::llround(cursor * kMovieMergeSoundRate));
        if (writer.soundFrames() < end && !writer.sound({}, end, error)) return failure(error);
        ++result.segments;
    }
    if (!writer.finish(error)) return failure(error);
    movieMergeReport(merge, 1);
    // Set only after the output is finished, so an early return leaves it false.
    result.ok = true;
    result.duration = cursor;
    result.segmentSeconds = total;
    return result;
}

// Decodes nothing, so the segments keep their quality, but the output's stream parameters are
// those of the first segment and hold for the rest as well.
MovieMergeResult concatenateMovies(const MovieMerge& merge) {
    composerfiles::silenceLibraries();
    std::string error;
    composerfiles::Output output;
    if (!output.create("mov", merge.outputPath, error)) return movieMergeFailure(error);
    MovieMergeResult result;
    // The output's streams, made from the first segment that opens: its
    // picture and its sound.
    int outVideo = -1, outAudio = -1;
    // Points into the first input, so that input has to stay open in `inputs` until the copying is
    // done.
    const AVCodecParameters* videoParameters = nullptr;
    std::vector<composerfiles::Input> inputs;
    for (const std::string& name : merge.segments) {
        const std::string path = movieMergeLocalPath(name);
        composerfiles::Input input = composerfiles::openInput(path, error);
        if (!input || av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0) {
            ZPLOG_WARN("movie merge: {} left out ({})", path, input ? "no pictures" : error);
            continue;
        }
        inputs.push_back(std::move(input));
    }
    if (inputs.empty()) return movieMergeFailure("no segment with pictures");
    {
        AVFormatContext* first = inputs.front().get();
        const int v = av_find_best_stream(first, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int a = av_find_best_stream(first, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        AVStream* stream = composerfiles::copyStream(output.get(), first->streams[v], error);
        if (!stream) return movieMergeFailure(error);
        outVideo = stream->index;
        videoParameters = first->streams[v]->codecpar;
        result.width = videoParameters->width;
        result.height = videoParameters->height;
        // The output has sound only when the first usable segment has some.
        if (a >= 0) {
            if (!(stream = composerfiles::copyStream(output.get(), first->streams[a], error)))
                return movieMergeFailure(error);
            outAudio = stream->index;
        }
    }
    if (!output.open(error)) return movieMergeFailure(error);

    double cursor = 0;
    mediaencoders::PacketPtr packet(av_packet_alloc());
    for (auto& input : inputs) {
        const int v = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int a = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const AVCodecParameters* here = input->streams[v]->codecpar;
        // One output stream has one codec and one picture size, so a segment that differs ends the
        // whole call.
        if (here->codec_id != videoParameters->codec_id || here->width != videoParameters->width ||
            here->height != videoParameters->height)
            return movieMergeFailure("the segments' pictures differ: they cannot be copied into one stream");
        // The container gives its length in microseconds; an unknown one counts as 0 and does not
        // move the cursor.
        const double length = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
        int rc;
        while ((rc = av_read_frame(input.get(), packet.get())) >= 0) {
            const int index = packet->stream_index;
            // Packets of further streams get -1 and are dropped, as is sound when the output has
            // no sound stream. A segment without sound has a negative `a`, which matches no
            // packet.
            const int target = index == v ? outVideo : (index == a ? outAudio : -1);
            bool ok = true;
            if (target >= 0) {
                const AVRational base = input->streams[index]->time_base;
                // The cursor expressed in the stream's own units: 2 s in a base of 1/90000 is an
                // offset of 180000.
                const int64_t offset = av_rescale_q(std::llround(cursor * AV_TIME_BASE), AV_TIME_BASE_Q, base);
                // The value for "no time" must stay as it is; with the offset added it would pass
                // for a real time.
                if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
                if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
                ok = composerfiles::writePacket(output.get(), packet.get(), base, target, error);
            }
            // Releases the packet's data before the next read reuses it, and before the return on
            // a failed write.
            av_packet_unref(packet.get());
            if (!ok) return movieMergeFailure(error);
        }
        // The end of the file is the normal way out of the loop. Other read errors fail the call,
        // whereas mergeMovies keeps what it could read.
        if (rc != AVERROR_EOF) return movieMergeFailure("cannot read a segment: " + mediaencoders::averror(rc));
        cursor += length;
        ++result.segments;
    }
    if (!output.finish(error)) return movieMergeFailure(error);
    result.ok = true;
    result.duration = cursor;
    return result;
}

MovieExport::MovieExport() : state_(std::make_shared<State>()) {}

// Dropping the last reference to the task cancels its work.
MovieExport::~MovieExport() { cancel(); }

std::shared_ptr<MovieExport> MovieExport::start(MovieMerge merge, std::function<void(const MovieMergeResult&)> done) {
    auto task = std::make_shared<MovieExport>();
    auto state = task->state_;
    // Replaces a cancel flag or progress function the caller may have set. Both use the shared
    // state and not the task, so the worker can go on using them after the task is gone.
    merge.cancelled = state->cancelled;
    merge.progress = [state](double share) { state->progress.store(share); };
    auto result = std::make_shared<MovieMergeResult>();
    // Weak, so that the running work does not keep the task alive; otherwise a caller letting go
    // of it would never reach the destructor that cancels.
    std::weak_ptr<MovieExport> weak = task;
    // Copied out first, because `merge` is moved into the work while the completion still needs
    // the path.
    const std::string outputPath = merge.outputPath;
    WorkerPool::shared().run([merge = std::move(merge), result] { *result = mergeMovies(merge); },
                             [weak, state, result, outputPath, done = std::move(done)] {
                                 auto self = weak.lock();
                                 if (self) self->finished_ = true;
                                 // After a cancel `done` is not called, whether the merge stopped
                                 // early or had already succeeded.
                                 if (state->cancelled->load()) {
                                     // Cancelled after the work had already written the
                                     // whole file: nobody will hear of it, so it goes too.
                                     if (result->ok) FileSystem::removeItem(outputPath);
                                     return;
                                 }
                                 if (!result->ok) ZPLOG_WARN("movie merge failed: {}", result->error);
                                 if (done) done(*result);
                             });
    return task;
}

// Only raises the flag and does not wait: the work stops when it next looks at it.
void MovieExport::cancel() { state_->cancelled->store(true); }

} // namespace platform
