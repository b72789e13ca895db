#pragma once

// The live streams of the stack's RTMP server (nginx with the RTMP module,
// RtmpConfig.h): each has a name, the user it belongs to and a publish key.
// Anyone may play rtmp://host:port/live/<name>; publishing needs
// "?key=<key>" after the name, which nginx's publish callback hands this
// server to check (DevServer answers it on kRtmpPublishCheckPath). Keys
// are random, compared in constant time and never logged.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct LiveStream {
    std::string name;
    // What viewers are given: it can only play.
    std::string playUrl;
    // The play address with "?key=<key>": only the stream's owner is given it.
    std::string publishUrl;
    // The key alone (what a live room keeps to hand the same stream out
    // again after a restart).
    std::string key;
};

class LiveStreams {
public:
    // `applicationUrl`: "rtmp://host:port/live" (rtmpApplicationUrl).
    explicit LiveStreams(std::string applicationUrl);

    // A new stream of that user, with a fresh name and key.
    LiveStream create(int64_t ownerUserId);
    // A stream made before (by create, kept by its live room): known again
    // with its owner and key. A name already known keeps its first key.
    LiveStream restore(const std::string& name, int64_t ownerUserId, const std::string& key);
    // The stream is known no more (its live room was deleted): nothing
    // publishes to it again.
    void forget(const std::string& name);
    // The user a stream belongs to; 0 for a name it does not know.
    int64_t owner(const std::string& name) const;

    // Whether the fields of nginx's publish callback (a form: "call"
    // "publish", the stream's "name", and the publisher's own query items,
    // "key" among them) name a known stream with its key. A callback naming
    // a stream or a key twice is refused.
    bool publishAllowed(const std::vector<std::pair<std::string, std::string>>& fields) const;

private:
    struct Stream {
        int64_t owner = 0;
        std::string key;
    };
    LiveStream addressesOf(const std::string& name, const std::string& key) const;

    std::string applicationUrl_;
    mutable std::mutex mutex_;
    std::map<std::string, Stream> streams_;
};

} // namespace devserver
