#pragma once

// The reply the tests of the event-stream client and of the message feed
// stream their events with.

#include "HttpTestServer.h"

#include <string>
#include <utility>
#include <vector>

// A "text/event-stream" reply of these chunks, 10 ms apart; `holdOpen`
// keeps the connection open after the last one.
inline TestReply eventStream(std::vector<std::string> chunks, int status = 200, bool holdOpen = false) {
    TestReply reply = TestReply::chunked(std::move(chunks), 0.01, holdOpen);
    reply.status = status;
    reply.contentType = "text/event-stream";
    return reply;
}
