#pragma once

// Inside the media layer only: the live publisher's threads. One pipeline
// thread takes the camera's pictures and the microphone's sound in order,
// scales each picture to the output size, smooths it when the beauty
// filter is on, hands it back as the preview and, while a broadcast goes,
// encodes pictures (libx264) and sound (ffmpeg's own AAC encoder). Each
// broadcast has a sender thread of its own that connects to the address,
// writes the FLV stream over RTMP as packets come and closes it at the
// end, so a slow network never holds the pictures up.

#include "Image.h"
#include "LivePublisher.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::mediaencoders {
class Encoder;
}

namespace platform::livepublish {

// What the threads tell the session (delivered on the main loop by the
// session's hook).
struct PipelineEvent {
    enum class Kind { Picture, Connected, Failed, Sent };
    Kind kind = Kind::Picture;
    unsigned broadcast = 0;
    ImageRef picture;    // Picture
    std::string reason;  // Failed
    int64_t frames = 0;  // Sent: pictures written so far
    int64_t bytes = 0;   // Sent: packet bytes written so far
};

class Sender;

class Pipeline {
public:
    // `deliver` is called on the pipeline's threads.
    Pipeline(LiveAudioConfiguration audio, LiveVideoConfiguration video, std::function<void(PipelineEvent)> deliver);
    // Ends the threads; a broadcast still sending is cut off.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // A picture filmed `time` seconds into the session's timeline. When
    // the thread falls behind, the oldest pictures waiting are dropped.
    void picture(ImageRef image, double time, bool beauty);
    // Interleaved samples of the session's timeline from sample frame
    // `firstFrame` on.
    void sound(std::vector<int16_t> samples, int64_t firstFrame);
    // A broadcast to `url` from `time` on.
    void start(unsigned broadcast, std::string url, double time);
    // Ends the broadcast: what is encoded is sent first, unless abandoned.
    void stop(unsigned broadcast, bool abandon);

private:
    struct Job {
        enum class Kind { Picture, Sound, Start, Stop } kind = Kind::Picture;
        ImageRef image;
        double time = 0;
        bool beauty = false;
        std::vector<int16_t> samples;
        int64_t firstFrame = 0;
        unsigned broadcast = 0;
        std::string url;
        bool abandon = false;
    };
    void push(Job job);
    void run();
    void process(Job& job);
    void filmed(const Job& job);
    void begin(const Job& job);
    void end(bool abandon);

    LiveAudioConfiguration audio_;
    LiveVideoConfiguration video_;
    std::function<void(PipelineEvent)> deliver_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool quitting_ = false;

    // The pipeline thread's own.
    struct Pictures;
    std::unique_ptr<Pictures> pictures_;
    std::unique_ptr<mediaencoders::Encoder> encoder_;
    std::shared_ptr<Sender> sender_;
    std::vector<std::shared_ptr<Sender>> closing_; // ended broadcasts still sending
    unsigned broadcast_ = 0;

    std::thread thread_;
};

} // namespace platform::livepublish
