#pragma once

// Reads a published live stream back with libavformat, on a thread of its
// own, while the test's main loop drives the publisher: what the stream
// holds (codecs, sizes, key frames, the sound's rate and tone).

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace mediatest {

struct LiveStreamReport {
    bool opened = false;
    std::string error;
    std::string videoCodec;
    std::string audioCodec;
    int width = 0;
    int height = 0;
    int channels = 0;
    int sampleRate = 0;
    // The sound's bit rate as the stream announces it (0: not said).
    int64_t audioBitRate = 0;
    // The sound's bytes and its length in seconds, as read.
    int64_t audioBytes = 0;
    double audioSeconds = 0;
    // The sound decoded: the first channel's frequency, from its rising
    // zero crossings over its sounded samples (0 without sound).
    double toneHz = 0;
    int videoPackets = 0;
    // The numbers of the video packets that are key frames.
    std::vector<int> keyFrames;
};

class LiveStreamReader {
public:
    // Reads `url` until it ends, fails or `stopped` turns true; `listen`
    // makes the reader the RTMP server a publisher connects to.
    LiveStreamReader(std::string url, bool listen);
    ~LiveStreamReader();
    LiveStreamReader(const LiveStreamReader&) = delete;
    LiveStreamReader& operator=(const LiveStreamReader&) = delete;

    bool isOpen() const { return opened_; }
    bool isDone() const { return done_; }
    // Waits for the thread's end (cutting the read short first when `cut`).
    const LiveStreamReport& finish(bool cut = false);

private:
    void run(const std::string& url, bool listen);

    std::atomic<bool> opened_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> cut_{false};
    LiveStreamReport report_;
    std::thread thread_;
};

// A loopback TCP port nobody listens on now.
int freeLoopbackPort();
// Whether a socket listens on the loopback port (read from /proc/net/tcp,
// so asking connects to nothing).
bool isListening(int port);

} // namespace mediatest
