// The server-sent events parser: a message-feed body cut into chunks at
// places the input chooses, with an event limit it chooses too.
//
// Input: two bytes for the limit, two for the cutting, then the body.

#include "FuzzApp.h"

#include "EventStreamParser.h"
#include "TextUtf8.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

namespace {

void checkEvent(const Event& e) {
    for (const auto* field : {&e.id, &e.event, &e.data, &e.time})
        fuzz::check(!*field || platform::isValidUtf8(**field), "event fields are UTF-8");
    (void)e.retryTime();
    (void)e.isRetryOnly();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    // Small limits reach the oversized-block path; 0 is the default limit.
    const uint16_t limitChoice = in.word();
    const size_t limit = limitChoice == 0 ? EventStreamParser::kDefaultMaxEventBytes : limitChoice % 4096 + 1;
    std::minstd_rand cuts(in.word() + 1u);
    const std::string_view body = in.rest();

    EventStreamParser parser(limit);
    size_t at = 0;
    while (at < body.size()) {
        const size_t n = cuts() % 97 + 1;
        for (const Event& e : parser.append(body.substr(at, n))) checkEvent(e);
        at += n;
        // What waits for the end of a block stays within the limit.
        fuzz::check(parser.bufferedSize() <= limit + 4, "the parser's buffer stays within its limit");
    }
    (void)parser.takeDrops();

    // The block reader on its own, over the whole body.
    if (auto e = EventStreamParser::eventFromBlock(body)) (void)e->retryTime();
    return 0;
}
