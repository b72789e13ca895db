/*
 * Records pictures and sound into an MP4 file on a background thread. The caller's side turns
 * incoming times into offsets from the first picture or sound, brings sound to the configured
 * format and queues jobs; the worker thread takes them in order, scales, encodes and writes the
 * packets. A mutex guards the queue and the abandoned flag, while the encoder, scaler and file
 * belong to the thread from the moment it starts until it is joined. A recording is started, fed,
 * then either finished, which queues a last job that writes the file's index, or cancelled, which
 * drops the waiting jobs and deletes the file.
 */
#include "FilterGraph.h"

#include "Log.h"
#include "MediaEncoders.h"
#include "RunLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::filters {

namespace {

// Bits a second per pixel of the frame: some 1.2 Mbit/s at 368 x 800.
constexpr int64_t kMovieWriterBitsPerPixel = 4;

// Interleaved samples of `fromChannels` at `fromRate` as `channels` at
// `rate`: channels copied, duplicated or averaged down, the rate changed
// by linear interpolation.
std::vector<int16_t> movieWriterConvertSound(const int16_t* samples, int frames, int fromChannels, int fromRate,
                                             int channels, int rate) {
    std::vector<int16_t> mixed(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i) {
        const int16_t* in = samples + static_cast<ptrdiff_t>(i) * fromChannels;
        for (int c = 0; c < channels; ++c) {
            int value;
            if (channels == 1 && fromChannels > 1) {
                int sum = 0;
                // Summed as int, since two loud 16-bit samples already exceed int16_t: 30000 +
                // 30000 averages to 30000.
                for (int k = 0; k < fromChannels; ++k) sum += in[k];
                value = sum / fromChannels;
            } else {
                // From mono, both outputs read channel 0 (min(1, 0) = 0); from more than two
                // channels, stereo keeps the first two and drops the rest.
                value = in[std::min(c, fromChannels - 1)];
            }
            mixed[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(value);
        }
    }
    if (fromRate == rate || frames == 0) return mixed;
    // The block keeps its length in time: 441 frames at 44100 Hz become 480 at 48000 Hz.
    const auto outFrames = static_cast<int64_t>(std::llround(static_cast<double>(frames) * rate / fromRate));
    std::vector<int16_t> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
    for (int64_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * fromRate / rate;
        // Both neighbours are capped at the last input frame. In the 441 to 480 case, output 479
        // falls at 440.08, so a and b are both 440 and the last sample is held instead of reading
        // past the end.
        const auto a = std::min<int64_t>(static_cast<int64_t>(at), frames - 1);
        const auto b = std::min<int64_t>(a + 1, frames - 1);
        const double t = at - static_cast<double>(a);
        for (int c = 0; c < channels; ++c) {
            const double va = mixed[static_cast<size_t>(a * channels + c)];
            const double vb = mixed[static_cast<size_t>(b * channels + c)];
            out[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(va + (vb - va) * t));
        }
    }
    return out;
}

} // namespace

// The writer's thread: pictures scaled and encoded, sound encoded, the
// packets written into the file as they come; at the end the encoders'
// rest and the file's index.
class MovieWriter::Worker {
public:
    // The file's layout: the index first (`faststart`), the pictures'
    // clockwise display turn.
    struct Layout {
        bool faststart = false;
        int rotation = 0;
    };

    Worker(std::string path, const mediaencoders::EncoderSettings& settings, Layout layout)
        : path_(std::move(path)), settings_(settings), layout_(layout), encoder_(settings, 0) {}

    // A file being finished is completed first.
    ~Worker() {
        // Without a queued finish the thread would wait for jobs forever, so it is told to stop
        // before the join.
        if (!finishing_) abandon();
        if (thread_.joinable()) thread_.join();
        closeFile();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Encoders, file and header, on the caller's thread; then the thread.
    bool open(std::string* error) {
        // The libraries' own messages would only repeat what the failures
        // say (and the encoder's statistics).
        static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
        (void)quiet;
        if (!encoder_.open(error)) return false;
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path_.c_str()) < 0 || !format_) {
            *error = "no MPEG-4 muxer";
            return false;
        }
        // A private option of the MP4 muxer, hence set on priv_data, and before the header is
        // written, when the muxer reads it.
        if (layout_.faststart) av_opt_set(format_->priv_data, "movflags", "faststart", 0);
        // Video comes first, so its stream gets index 0; write() relies on that and on timeBases_
        // having the same order.
        for (const AVCodecContext* codec : {encoder_.video(), encoder_.audio()}) {
            if (!codec) continue;
            AVStream* stream = avformat_new_stream(format_, nullptr);
            if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
                *error = "no stream for the encoder's packets";
                return false;
            }
            // Only a request: avformat_write_header may choose another time base for the stream.
            // The encoder's own is kept in timeBases_ so that write() can convert from it.
            stream->time_base = codec->time_base;
            timeBases_.push_back(codec->time_base);
            if (codec == encoder_.video() && layout_.rotation % 360 != 0) {
                auto* matrix = reinterpret_cast<int32_t*>(
                    av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
                // Stored so that libavformat reads it back as the clockwise
                // turn (a rotation of -degrees), as a phone's movie has it.
                if (matrix) av_display_rotation_set(matrix, static_cast<double>(layout_.rotation));
            }
        }
        int result = avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE);
        if (result >= 0) result = avformat_write_header(format_, nullptr);
        if (result < 0) {
            *error = "the movie file does not open: " + mediaencoders::averror(result);
            return false;
        }
        // Started last, so that the thread sees the encoder, format and time bases complete
        // without locking.
        thread_ = std::thread([this] { run(); });
        return true;
    }

    // The image must not be null, as run() dereferences it; newFrame() checks that.
    void picture(ImageRef image, double time) {
        Job job;
        job.image = std::move(image);
        job.time = time;
        push(std::move(job));
    }
    void sound(std::vector<int16_t> samples, int64_t firstFrame) {
        Job job;
        job.kind = Job::Kind::Sound;
        job.samples = std::move(samples);
        job.firstFrame = firstFrame;
        push(std::move(job));
    }
    // Queued behind the pictures and sound already waiting, so these are still encoded. finishing_
    // makes the destructor wait for the job instead of abandoning it.
    void finish(std::function<void(bool, std::string)> done) {
        Job job;
        job.kind = Job::Kind::Finish;
        job.done = std::move(done);
        finishing_ = true;
        push(std::move(job));
    }
    // Waits for the thread to end (after finish()); the file's error, if any.
    std::string wait() {
        // The join also makes error_ readable here without a lock, since the thread that writes it
        // has ended.
        if (thread_.joinable()) thread_.join();
        return error_;
    }
    // Drops what waits and ends the thread at once.
    void abandon() {
        std::lock_guard lock(mutex_);
        // run() looks at the flag only between jobs, so a job already in hand is still carried
        // out.
        abandoned_ = true;
        jobs_.clear();
        wake_.notify_one();
    }

private:
    struct Job {
        // Picture uses image and time, Sound uses samples and firstFrame, Finish uses done.
        enum class Kind { Picture, Sound, Finish } kind = Kind::Picture;
        ImageRef image;
        double time = 0;
        std::vector<int16_t> samples;
        int64_t firstFrame = 0;
        std::function<void(bool, std::string)> done;
    };

    void push(Job job) {
        std::lock_guard lock(mutex_);
        if (abandoned_) return;
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                // The predicate catches a push or abandon that came before the wait began, as well
                // as spurious wake-ups.
                wake_.wait(lock, [this] { return abandoned_ || !jobs_.empty(); });
                if (abandoned_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The lock is released by now, so callers can go on queueing while a job is encoded.
            // Finish ends the loop; jobs queued after it would never be taken.
            if (job.kind == Job::Kind::Finish) {
                complete(std::move(job.done));
                return;
            }
            mediaencoders::Packets packets;
            if (job.kind == Job::Kind::Picture) {
                auto frame = scaler_.scaled(*job.image, settings_.width, settings_.height);
                // A dropped frame leaves lastPictureTime_ alone, so the next gap is measured from
                // the last picture that was encoded.
                if (!frame) {
                    ZPLOG_WARN("movie writer: a frame could not be scaled; dropped");
                    continue;
                }
                // Each frame lasts until the next one (the last as long as
                // the one before it).
                if (lastPictureTime_ >= 0 && job.time > lastPictureTime_)
                    pictureDuration_ = std::max<int64_t>(
                        1, std::llround((job.time - lastPictureTime_) * mediaencoders::kVideoTimeBaseDenominator));
                lastPictureTime_ = job.time;
                encoder_.picture(frame.get(), job.time, packets);
            } else {
                encoder_.sound(job.samples, job.firstFrame, packets);
            }
            write(packets);
        }
    }

    void write(mediaencoders::Packets& packets) {
        for (auto& [packet, index] : packets) {
            // After the first failure the remaining packets are skipped; the error is kept and
            // reported when the recording finishes.
            if (!error_.empty()) return;
            // Filled in before the rescaling below, because pictureDuration_ counts in the
            // encoder's time base, not the stream's.
            if (index == 0 && packet->duration <= 0) packet->duration = pictureDuration_;
            packet->stream_index = index;
            av_packet_rescale_ts(packet.get(), timeBases_[static_cast<size_t>(index)],
                                 format_->streams[index]->time_base);
            // Takes over the packet's data and may hold it back to order the two streams by time.
            const int result = av_interleaved_write_frame(format_, packet.get());
            if (result < 0) error_ = "the movie file could not be written (" + mediaencoders::averror(result) + ")";
        }
    }

    void complete(std::function<void(bool, std::string)> done) {
        mediaencoders::Packets packets;
        // The encoders still hold delayed packets; they must be in the file before the trailer,
        // which writes the index.
        encoder_.flush(packets);
        write(packets);
        if (error_.empty()) {
            const int result = av_write_trailer(format_);
            if (result < 0) error_ = "the movie file did not close (" + mediaencoders::averror(result) + ")";
        }
        // Closed before done is posted, so the callback finds a finished file.
        closeFile();
        if (!error_.empty()) ZPLOG_WARN("movie writer: {}", error_);
        if (done) {
            // The error is copied into the closure, as the worker may be gone when the main loop
            // runs it.
            RunLoop::main().post([done = std::move(done), error = error_] { done(error.empty(), error); });
        }
    }

    void closeFile() {
        // Runs after completion and again from the destructor; the null pointer makes the second
        // call do nothing.
        if (!format_) return;
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }

    const std::string path_;
    const mediaencoders::EncoderSettings settings_;
    const Layout layout_;
    mediaencoders::Encoder encoder_;
    mediaencoders::PictureScaler scaler_;
    AVFormatContext* format_ = nullptr;
    std::vector<AVRational> timeBases_;
    double lastPictureTime_ = -1;
    // Used until two pictures have given a real gap: 1/30 s at 30 frames a second. Reads
    // settings_, which must therefore stay declared above it.
    int64_t pictureDuration_ = mediaencoders::kVideoTimeBaseDenominator / std::max(1, settings_.frameRate);
    std::string error_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool abandoned_ = false;
    bool finishing_ = false; // the caller's
    std::thread thread_;
};

// Clearing the lowest bit rounds each side down to even: 369 x 801 becomes 368 x 800. A side of 1
// or less is raised to 2.
MovieWriter::MovieWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(std::max(2, width & ~1)), height_(std::max(2, height & ~1)) {}

MovieWriter::~MovieWriter() {
    // A recording never finished is dropped; one finishing completes.
    if (recording_) cancelRecording();
}

// To be called before startRecording(): the encoder gets its format there, while appendSound()
// converts to the values held here.
void MovieWriter::setAudioSettings(int channels, int sampleRate, int bitRate) {
    audioChannels_ = std::clamp(channels, 0, 2);
    audioRate_ = std::max(0, sampleRate);
    audioBitRate_ = std::max(0, bitRate);
}

bool MovieWriter::startRecording(std::string* error) {
    if (recording_) return true;
    // An earlier recording may still be finishing; destroying its worker blocks until that file is
    // complete, before the path is opened again.
    worker_.reset();
    mediaencoders::EncoderSettings settings;
    settings.width = width_;
    settings.height = height_;
    settings.frameRate = std::max(1, video_.frameRate);
    settings.maxKeyframeInterval = std::max(1, video_.maxKeyframeInterval);
    // The 64-bit constant comes first, so the whole product is 64-bit: 4 x 368 x 800 = 1177600
    // bits a second.
    settings.bitRate = video_.bitRate > 0 ? video_.bitRate : kMovieWriterBitsPerPixel * width_ * height_;
    settings.profile = video_.profile;
    settings.level = video_.level;
    settings.zeroLatency = live_;
    if (hasAudio()) {
        settings.channels = audioChannels_;
        settings.sampleRate = audioRate_;
        settings.audioBitRate = audioBitRate_;
    }
    auto worker = std::make_unique<Worker>(path_, settings, Worker::Layout{optimizedForNetwork_, rotation_});
    std::string reason;
    if (!worker->open(&reason)) {
        // Destroyed first, which closes the file before it is removed.
        worker.reset();
        std::remove(path_.c_str());
        ZPLOG_WARN("movie writer: {}", reason);
        if (error) *error = reason;
        return false;
    }
    worker_ = std::move(worker);
    recording_ = true;
    started_ = true;
    // -1 means no time yet; the first picture or sound sets the origin.
    firstTime_ = -1;
    lastTime_ = -1;
    return true;
}

void MovieWriter::newFrame(const ImageRef& frame, double time) {
    if (!recording_ || !frame) return;
    if (firstTime_ < 0) firstTime_ = time;
    const double at = time - firstTime_;
    // Keeps picture times strictly rising: frames at 10.00, 10.04 and 10.04 give 0, 0.04 and a
    // drop. The test for a negative offset is needed separately, because lastTime_ starts at -1
    // and -0.5 would pass the second one.
    if (at < 0 || at <= lastTime_) return;
    lastTime_ = at;
    worker_->picture(frame, at);
}

void MovieWriter::appendSound(const int16_t* interleaved, int frames, int channels, int sampleRate, double time) {
    if (!recording_ || !hasAudio() || !interleaved || frames <= 0 || channels <= 0 || sampleRate <= 0) return;
    if (firstTime_ < 0) firstTime_ = time;
    // Copied in either case, because the worker reads the samples after this call has returned.
    auto samples = channels == audioChannels_ && sampleRate == audioRate_
                       ? std::vector<int16_t>(interleaved, interleaved + static_cast<ptrdiff_t>(frames) * channels)
                       : movieWriterConvertSound(interleaved, frames, channels, sampleRate, audioChannels_, audioRate_);
    // The position counts frames at the output rate from the shared origin: sound 0.5 s in at
    // 44100 Hz starts at frame 22050.
    worker_->sound(std::move(samples), std::llround((time - firstTime_) * audioRate_));
}

void MovieWriter::finishRecording(std::function<void(bool ok, std::string error)> done) {
    if (!recording_) {
        if (done) RunLoop::main().post([done = std::move(done)] { done(false, "not recording"); });
        return;
    }
    // Cleared first, so later pictures and sound are refused. The worker is kept, as it is still
    // writing.
    recording_ = false;
    worker_->finish(std::move(done));
}

bool MovieWriter::finishRecordingAndWait(std::string* error) {
    if (!recording_) {
        if (error) *error = "not recording";
        return false;
    }
    recording_ = false;
    // No callback is passed, so nothing is posted to the main loop; the result comes back through
    // wait().
    worker_->finish({});
    const std::string reason = worker_->wait();
    worker_.reset();
    if (!reason.empty() && error) *error = reason;
    return reason.empty();
}

void MovieWriter::cancelRecording() {
    recording_ = false;
    if (worker_) worker_->abandon();
    // Joins the thread and closes the file, so nothing writes to it when it is removed.
    worker_.reset();
    if (started_) std::remove(path_.c_str());
    started_ = false;
}

// The offset of the last accepted picture, without that picture's own duration; sound alone leaves
// it at 0.
double MovieWriter::recordedSeconds() const { return lastTime_ > 0 ? lastTime_ : 0; }

} // namespace platform::filters
