#pragma once

// A loopback reply of a media file that stalls or drops halfway, for the
// players' tests of a server that stops sending.

#include "HttpTestServer.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace mediatest {

// `body` with its length, in two parts cut at `firstPart` (0..1) of it. The
// second part is sent once `*released` turns true (the test's fixture sets
// it before the server stops), or never when `released` is null: the
// connection closes there instead.
inline TestReply stallingReply(const std::string& body, const std::string& contentType, double firstPart,
                               const std::atomic<bool>* released) {
    const size_t cut = static_cast<size_t>(double(body.size()) * firstPart);
    TestReply reply;
    reply.chunks = {body.substr(0, cut), body.substr(cut)};
    reply.chunksWithLength = true;
    reply.contentType = contentType;
    if (!released) {
        reply.dropAtChunk = 1;
        return reply;
    }
    reply.beforeChunk = [released](size_t) {
        while (!released->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    return reply;
}

} // namespace mediatest
