/*
 * Turns camera pictures and sound into an encoded live stream, with one thread for scaling and
 * encoding and another for each broadcast's network writes. Calls on the pipeline become jobs
 * worked off in order, so a start or stop takes effect between the pictures and sounds queued
 * around it. Encoded packets pass to the current sender, which holds copies of the encoder's
 * stream parameters and so can outlive it. An ended broadcast moves aside to drain while the next
 * one begins. Results go back as events, called straight from the thread that produced them.
 */
#include "LivePublishPipeline.h"

#include "LiveBeautyFilter.h"
#include "Log.h"
#include "MediaEncoders.h"
#include "MediaFrames.h"
#include "Url.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform::livepublish {

namespace {

// Pictures waiting for the pipeline thread before the oldest is dropped.
constexpr size_t kPicturesWaiting = 8;
// The beauty filter's reach, in pixels of the output.
constexpr int kBeautyRadius = 3;
// How long a network read or write may block, in microseconds.
constexpr const char* kSendTimeout = "10000000";
// A Sent event after this many pictures written.
constexpr int64_t kSentEvery = 30;
// Packets waiting for the network (some ten seconds of the stream) before
// the connection counts as lost: a live stream cannot fall further behind.
constexpr size_t kPacketsWaiting = 1000;

using mediaencoders::averror;
using mediaencoders::FramePtr;
using mediaencoders::Packets;
using mediaencoders::ParametersPtr;

// The host of an address, the most a log line names of it.
std::string hostOf(const std::string& url) {
    const auto parsed = Url::parse(url);
    return parsed ? parsed->host() : std::string("?");
}

} // namespace

// ---- encoding ----------------------------------------------------------------------------

// The publisher's presets as the shared encoders' settings.
mediaencoders::EncoderSettings livePublishEncoderSettings(const LiveAudioConfiguration& audio,
                                                          const LiveVideoConfiguration& video) {
    mediaencoders::EncoderSettings settings;
    settings.width = video.outputWidth;
    settings.height = video.outputHeight;
    settings.frameRate = video.frameRate;
    settings.maxKeyframeInterval = video.maxKeyframeInterval;
    settings.bitRate = video.bitRate;
    settings.maxBitRate = video.maxBitRate;
    settings.zeroLatency = true;
    settings.channels = audio.channels;
    settings.sampleRate = audio.sampleRate;
    settings.audioBitRate = audio.bitRate;
    return settings;
}

// ---- sending ----------------------------------------------------------------------------

class Sender {
public:
    // The encoder must be open already, because its codec parameters are copied here. The order of
    // the list matters: video becomes stream 0 and audio stream 1, the same numbers the packets
    // carry.
    Sender(unsigned broadcast, std::string url, const mediaencoders::Encoder& encoder,
           std::function<void(PipelineEvent)> deliver)
        : broadcast_(broadcast), url_(std::move(url)), deliver_(std::move(deliver)) {
        for (const AVCodecContext* codec : {encoder.video(), encoder.audio()}) {
            ParametersPtr parameters(avcodec_parameters_alloc());
            if (parameters) avcodec_parameters_from_context(parameters.get(), codec);
            parameters_.push_back(std::move(parameters));
            timeBases_.push_back(codec->time_base);
        }
        // Started last, since the thread reads the parameters and time bases without a lock.
        thread_ = std::thread([this] { run(); });
    }
    // The join waits for the sender thread, so abandoning comes first: otherwise an unfinished
    // stream would keep it waiting for packets forever.
    ~Sender() {
        abandon();
        if (thread_.joinable()) thread_.join();
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Called on the pipeline thread and never waits for the network. The limit counts only packets
    // the sender thread has not yet taken: 1000 waiting is still accepted, 1001 marks the
    // connection as overrun, and nothing clears that mark again.
    void send(Packets packets) {
        if (done_) return; // failed: nobody writes them
        std::lock_guard lock(mutex_);
        for (auto& packet : packets) queue_.push_back(std::move(packet));
        if (queue_.size() > kPacketsWaiting) overrun_ = true;
        wake_.notify_one();
    }
    // No more packets: the rest is written, then the stream closes.
    void finish() {
        // The flag changes under the mutex so that the sender thread cannot miss it between
        // testing its wait condition and falling asleep.
        std::lock_guard lock(mutex_);
        finishing_ = true;
        wake_.notify_one();
    }
    // Cuts a blocking connect or write short and ends at once.
    void abandon() {
        // Set before finish() wakes the thread, so the woken thread sees an abandoned stream and
        // not one to be written out.
        abandoned_ = true;
        finish();
    }
    bool done() const { return done_; }

private:
    static int interrupted(void* self) {
        // FFmpeg polls this during blocking network calls, and a nonzero answer makes them return
        // with an error. It runs without the mutex, which is why both flags are atomic.
        const auto* sender = static_cast<Sender*>(self);
        return sender->abandoned_ || sender->overrun_ ? 1 : 0;
    }

    void fail(const std::string& reason) {
        ZPLOG_WARN("live publisher: the stream to {} failed: {}", hostOf(url_), reason);
        PipelineEvent event;
        event.kind = PipelineEvent::Kind::Failed;
        event.broadcast = broadcast_;
        event.reason = reason;
        deliver_(std::move(event));
    }

    void sent() {
        PipelineEvent event;
        event.kind = PipelineEvent::Kind::Sent;
        event.broadcast = broadcast_;
        event.frames = frames_;
        event.bytes = bytes_;
        deliver_(std::move(event));
    }

    void run() {
        AVFormatContext* format = nullptr;
        write(format);
        // Every way out of write() ends here, so its early returns need no cleanup of their own.
        // After a normal end pb is already null and only the context is left to free.
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        // Set last, after the final event: the pipeline thread destroys a sender once it reads
        // true, and the join then has next to nothing to wait for.
        done_ = true;
    }

    // Connects, writes the stream until it is finished, closes it; a failure
    // is told (once) unless the stream was abandoned.
    void write(AVFormatContext*& format) {
        if (avformat_alloc_output_context2(&format, nullptr, "flv", nullptr) < 0 || !format) {
            if (!abandoned_) fail("no FLV muxer");
            return;
        }
        format->interrupt_callback = {&Sender::interrupted, this};
        for (size_t i = 0; i < parameters_.size(); ++i) {
            AVStream* stream = avformat_new_stream(format, nullptr);
            if (!stream || !parameters_[i] || avcodec_parameters_copy(stream->codecpar, parameters_[i].get()) < 0) {
                if (!abandoned_) fail("no stream for the encoder's packets");
                return;
            }
            // Only a suggestion to the muxer, which may choose another time base when the header
            // is written.
            stream->time_base = timeBases_[i];
        }
        AVDictionary* options = nullptr;
        // Limits which protocols FFmpeg may open for this address, including the ones that rtmp
        // and rtmps are layered on.
        av_dict_set(&options, "protocol_whitelist", "rtmp,rtmps,tcp,tls", 0);
        av_dict_set(&options, "rw_timeout", kSendTimeout, 0);
        int result = avio_open2(&format->pb, url_.c_str(), AVIO_FLAG_WRITE, &format->interrupt_callback, &options);
        // avio_open2 leaves the options it did not use in the dictionary, so it has to be freed
        // whether the open worked or not.
        av_dict_free(&options);
        if (result >= 0) result = avformat_write_header(format, nullptr);
        if (result < 0) {
            if (!abandoned_) fail("the server did not take the stream (" + averror(result) + ")");
            return;
        }
        ZPLOG_INFO("live publisher: sending to {}", hostOf(url_));
        PipelineEvent connected;
        connected.kind = PipelineEvent::Kind::Connected;
        connected.broadcast = broadcast_;
        deliver_(std::move(connected));

        // Each round takes everything that waits. The checks go by rank: abandoned ends silently,
        // overrun ends with a failure, and an empty queue can only mean that finish() was called
        // and all packets are written. A finish with packets still queued goes on writing them
        // first.
        for (;;) {
            Packets batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
                if (abandoned_) return;
                if (overrun_) {
                    // The event callback is outside code, so it is not called with the mutex held.
                    lock.unlock();
                    fail("the connection cannot keep up with the stream");
                    return;
                }
                if (queue_.empty()) break; // finished and written
                // Swapping empties the shared queue in one step, so the slow writes below run
                // unlocked and send() can go on adding packets.
                batch.swap(queue_);
            }
            for (auto& [packet, index] : batch) {
                // Read before writing, because av_interleaved_write_frame takes over the packet's
                // data and leaves the packet blank.
                const int64_t size = packet->size;
                const bool picture = index == 0;
                packet->stream_index = index;
                // Uses the stream's time base as it stands after the header. FLV counts
                // milliseconds, so a packet 1.5 seconds in gets the timestamp 1500, whatever unit
                // the encoder used.
                av_packet_rescale_ts(packet.get(), timeBases_[static_cast<size_t>(index)],
                                     format->streams[index]->time_base);
                result = av_interleaved_write_frame(format, packet.get());
                if (result < 0) {
                    // An overrun also interrupts the write, and its error would read like a lost
                    // connection, so the real reason is looked for first.
                    if (overrun_) fail("the connection cannot keep up with the stream");
                    else if (!abandoned_) fail("the connection was lost (" + averror(result) + ")");
                    return;
                }
                bytes_ += size;
                // The count rises for pictures alone, as the test stops early for sound. With
                // kSentEvery at 30, events follow pictures 30, 60, 90 and so on.
                if (picture && ++frames_ % kSentEvery == 0) sent();
            }
        }
        // The trailer also writes out packets the muxer still holds back for interleaving, so it
        // must come before the close. Closing here, and not in run(), lets a close error be
        // reported.
        result = av_write_trailer(format);
        if (result >= 0) result = avio_closep(&format->pb);
        // Brings the totals up to date for the pictures since the last multiple of kSentEvery.
        sent();
        if (result < 0 && !abandoned_) fail("the stream did not close (" + averror(result) + ")");
        else ZPLOG_INFO("live publisher: the stream to {} ended", hostOf(url_));
    }

    const unsigned broadcast_;
    const std::string url_;
    std::function<void(PipelineEvent)> deliver_;
    std::vector<ParametersPtr> parameters_;
    std::vector<AVRational> timeBases_;

    // Guards queue_ and finishing_.
    std::mutex mutex_;
    std::condition_variable wake_;
    Packets queue_;
    bool finishing_ = false;
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> overrun_{false};
    std::atomic<bool> done_{false};
    // The two totals belong to the sender thread and need no lock; others learn them through Sent
    // events.
    int64_t frames_ = 0;
    int64_t bytes_ = 0;

    std::thread thread_;
};

// ---- the pipeline -----------------------------------------------------------------------

// The pipeline thread's picture work: the filmed picture scaled to the
// output's 4:2:0 pixels, and the preview made back from those.
struct Pipeline::Pictures {
    mediaencoders::PictureScaler scaler;
    mediaframes::FrameConverter preview;

    FramePtr scaled(const Image& image, int width, int height) { return scaler.scaled(image, width, height); }
};

Pipeline::Pipeline(LiveAudioConfiguration audio, LiveVideoConfiguration video,
                   std::function<void(PipelineEvent)> deliver)
    : audio_(audio), video_(video), deliver_(std::move(deliver)), pictures_(std::make_unique<Pictures>()) {
    // The libraries' own messages would only repeat what the failures say
    // (and an encoder's statistics).
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    // Started in the body, when every member the thread uses has been constructed.
    thread_ = std::thread([this] { run(); });
}

Pipeline::~Pipeline() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        wake_.notify_one();
    }
    thread_.join();
}

// Only pictures are ever dropped; sound, starts and stops always stay and keep their order. With 8
// pictures waiting, a ninth removes the oldest and joins the back, leaving 8 again.
void Pipeline::push(Job job) {
    std::lock_guard lock(mutex_);
    if (job.kind == Job::Kind::Picture) {
        size_t waiting = 0;
        for (const Job& queued : jobs_) waiting += queued.kind == Job::Kind::Picture;
        if (waiting >= kPicturesWaiting) {
            const auto oldest = std::find_if(jobs_.begin(), jobs_.end(),
                                             [](const Job& queued) { return queued.kind == Job::Kind::Picture; });
            jobs_.erase(oldest);
        }
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void Pipeline::picture(ImageRef image, double time, bool beauty) {
    Job job;
    job.kind = Job::Kind::Picture;
    job.image = std::move(image);
    job.time = time;
    job.beauty = beauty;
    push(std::move(job));
}

void Pipeline::sound(std::vector<int16_t> samples, int64_t firstFrame) {
    Job job;
    job.kind = Job::Kind::Sound;
    job.samples = std::move(samples);
    job.firstFrame = firstFrame;
    push(std::move(job));
}

void Pipeline::start(unsigned broadcast, std::string url, double time) {
    Job job;
    job.kind = Job::Kind::Start;
    job.broadcast = broadcast;
    job.url = std::move(url);
    job.time = time;
    push(std::move(job));
}

void Pipeline::stop(unsigned broadcast, bool abandon) {
    Job job;
    job.kind = Job::Kind::Stop;
    job.broadcast = broadcast;
    job.abandon = abandon;
    push(std::move(job));
}

// The mutex is held only while a job is taken out, so callers of push() do not wait for scaling or
// encoding. Quitting is tested before the queue, so jobs still waiting at that point are
// discarded.
void Pipeline::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
            if (quitting_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        process(job);
        // Looked at after each job, so a sender that has finished may stay in the list until the
        // next job arrives.
        std::erase_if(closing_, [](const std::shared_ptr<Sender>& sender) { return sender->done(); });
    }
    end(true);
    closing_.clear(); // each sender, abandoned, ends at once
}

void Pipeline::process(Job& job) {
    switch (job.kind) {
    case Job::Kind::Picture:
        filmed(job);
        break;
    case Job::Kind::Sound:
        // Sound outside a broadcast is discarded, whereas pictures are still processed for the
        // preview.
        if (encoder_ && sender_) {
            Packets packets;
            encoder_->sound(job.samples, job.firstFrame, packets);
            sender_->send(std::move(packets));
        }
        break;
    case Job::Kind::Start:
        begin(job);
        break;
    case Job::Kind::Stop:
        // The number keeps a late stop from ending a newer broadcast: once 2 has begun, a stop for
        // 1 does nothing.
        if (job.broadcast == broadcast_) end(job.abandon);
        break;
    }
}

void Pipeline::filmed(const Job& job) {
    if (!job.image) return;
    FramePtr frame = pictures_->scaled(*job.image, video_.outputWidth, video_.outputHeight);
    if (!frame) {
        ZPLOG_WARN("live publisher: a picture could not be scaled; dropped");
        return;
    }
    // Smooths the brightness plane in place, before both the preview and the encoder read the
    // frame, so viewers get the same picture the preview shows.
    if (job.beauty) smoothLuma(frame->data[0], frame->width, frame->height, frame->linesize[0], kBeautyRadius);
    PipelineEvent shown;
    shown.kind = PipelineEvent::Kind::Picture;
    shown.picture = pictures_->preview.convert(*frame);
    // A preview that could not be made does not keep the picture from being encoded.
    if (shown.picture) deliver_(std::move(shown));
    if (encoder_ && sender_) {
        Packets packets;
        encoder_->picture(frame.get(), job.time, packets);
        sender_->send(std::move(packets));
    }
}

// The previous broadcast is finished, not cut off, and may still be sending while this one
// connects. If the encoder fails to open, both encoder_ and sender_ stay empty, so later pictures
// serve the preview alone and a stop finds nothing to end.
void Pipeline::begin(const Job& job) {
    end(false);
    broadcast_ = job.broadcast;
    auto encoder = std::make_unique<mediaencoders::Encoder>(livePublishEncoderSettings(audio_, video_), job.time);
    std::string error;
    if (!encoder->open(&error)) {
        ZPLOG_WARN("live publisher: {}", error);
        PipelineEvent failed;
        failed.kind = PipelineEvent::Kind::Failed;
        failed.broadcast = job.broadcast;
        failed.reason = error;
        deliver_(std::move(failed));
        return;
    }
    encoder_ = std::move(encoder);
    // The sender gets its own copy of the callback, which can therefore be called from several
    // threads at the same time.
    sender_ = std::make_shared<Sender>(job.broadcast, job.url, *encoder_, deliver_);
}

// Flushed packets must be queued before finish(), since the sender thread leaves as soon as it is
// finishing and finds its queue empty. Moving the sender out leaves sender_ null, so a second call
// does nothing.
void Pipeline::end(bool abandon) {
    if (encoder_ && sender_ && !abandon) {
        Packets packets;
        encoder_->flush(packets);
        sender_->send(std::move(packets));
    }
    encoder_.reset();
    if (!sender_) return;
    if (abandon) sender_->abandon();
    else sender_->finish();
    closing_.push_back(std::move(sender_));
}

} // namespace platform::livepublish
