/*
 * Feeds byte streams to the event stream parser and compares the events that come out, above all
 * to show that the way a stream is cut into chunks never changes the result. A table of small
 * streams and a longer sample are replayed at many cuts through parseInPieces(), which keeps one
 * parser for all pieces of a stream. Other tests call append() directly to see what lies between
 * the events: the bytes still buffered, the id and retry time in force, and the counts of dropped
 * events and repaired lines. The last one feeds pseudo-random bytes and checks limits rather than
 * exact events.
 */
#include "EventStreamParser.h"

#include "TextUtf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

using Text = std::optional<std::string>;
constexpr std::nullopt_t none = std::nullopt;
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Takes the fields in the order id, name, data, retry time. The time is the text of the retry
// line, not a number; an absent field is none, which differs from an empty string.
Event ev(Text id, Text name, Text data, Text time = none) {
    return Event{std::move(id), std::move(name), std::move(data), std::move(time)};
}

Event dataEvent(std::string data) { return ev(none, none, std::move(data)); }

// Cuts are byte offsets in ascending order: {3, 7} on ten bytes appends 3, 4 and 3 bytes. A cut at
// 0, at the end or equal to the one before appends an empty piece, which must change nothing. A
// descending cut would make the length wrap around.
std::vector<Event> parseInPieces(std::string_view stream, const std::vector<size_t>& cuts,
                                 size_t limit = EventStreamParser::kDefaultMaxEventBytes) {
    EventStreamParser parser(limit);
    std::vector<Event> out;
    size_t from = 0;
    for (size_t cut : cuts) {
        for (auto& e : parser.append(stream.substr(from, cut - from))) out.push_back(std::move(e));
        from = cut;
    }
    // The rest after the last cut, or the whole stream when there are no cuts.
    for (auto& e : parser.append(stream.substr(from))) out.push_back(std::move(e));
    return out;
}

// Cuts between all neighbouring bytes: "abc" gives 1 and 2. A stream of one byte or none gives no
// cuts.
std::vector<size_t> everyByte(std::string_view stream) {
    std::vector<size_t> cuts;
    for (size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
    return cuts;
}

// Shows an absent field as - and an empty one as \"\", since several cases differ in nothing else.
std::string describe(const std::vector<Event>& events) {
    auto field = [](const Text& t) { return t ? "\"" + *t + "\"" : std::string("-"); };
    std::string out;
    for (const auto& e : events)
        out += "{" + field(e.id) + " " + field(e.event) + " " + field(e.data) + " " + field(e.time) + "} ";
    return out;
}

struct StreamCase {
    const char* what;
    // A std::string and not a C string, because some streams hold NUL bytes; those are built with
    // an explicit length.
    std::string stream;
    std::vector<Event> events;
};

// Built once, on the first call. Each row lists all events of its stream in order, and an empty
// list means that nothing may come out. Id and name behave differently: the id stays in force for
// later events until another id line changes or clears it, while the name ends with its event. An
// id or a valid retry line yields an event even without data; a name alone does not.
const std::vector<StreamCase>& streamCases() {
    static const std::vector<StreamCase> cases = {
        {"two events separated by LF LF", "data: one\n\ndata: two\n\n", {dataEvent("one"), dataEvent("two")}},
        {"two data lines join with a line feed", "data: a\ndata: b\n\n", {dataEvent("a\nb")}},
        {"two empty data lines give one line feed", "data\ndata\n\n", {dataEvent("\n")}},
        {"a colon in the value stays", "data: a: b\n\n", {dataEvent("a: b")}},
        // Comments
        {"a comment block gives nothing", ": keep-alive text\n\n", {}},
        {"a comment first line does not hide the event", ": note\ndata: x\n\n", {dataEvent("x")}},
        {"a comment line after data is ignored", "data: x\n: note\n\n", {dataEvent("x")}},
        {"a comment between data lines is ignored", "data: a\n:\ndata: b\n\n", {dataEvent("a\nb")}},
        // Values and names
        {"data with nothing after the colon is empty", "data:\n\n", {dataEvent("")}},
        {"data with one space after the colon is empty", "data: \n\n", {dataEvent("")}},
        {"data without a colon is empty", "data\n\n", {dataEvent("")}},
        {"one leading space goes, the rest stays", "data:   v  \n\n", {dataEvent("  v  ")}},
        {"no space after the colon", "data:v\n\n", {dataEvent("v")}},
        {"a tab after the colon stays", "data:\tx\n\n", {dataEvent("\tx")}},
        {"a line starting with a space names no field", " data: x\n\n", {}},
        {"spaces before the colon stay in the name", "data : x\n\n", {}},
        {"names match with case", "Data: x\nID: 1\n\n", {}},
        {"unknown names give nothing", "foo: bar\n\n", {}},
        {"a line of spaces is ignored", "data: a\n   \ndata: b\n\n", {dataEvent("a\nb")}},
        // Event names
        {"all four fields", "id: 7\nevent: user-connected\ndata: {\"a\":1}\nretry: 10\n\n",
         {ev("7", "user-connected", "{\"a\":1}", "10")}},
        {"the last event line names the event", "event: a\nevent: b\ndata: x\n\n", {ev(none, "b", "x")}},
        {"an empty event line leaves the default name", "event: a\nevent:\ndata: x\n\n", {dataEvent("x")}},
        {"the name does not carry over", "event: x\ndata: 1\n\ndata: 2\n\n", {ev(none, "x", "1"), dataEvent("2")}},
        {"an event without data gives nothing", "event: a\n\n", {}},
        // Ids
        {"the last id line wins", "id: 1\nid: 2\ndata: x\n\n", {ev("2", none, "x")}},
        {"the id carries over to later events", "id: 1\ndata: a\n\ndata: b\n\n", {ev("1", none, "a"), ev("1", none, "b")}},
        {"an empty id clears it", "id: 1\ndata: a\n\nid\ndata: b\n\n", {ev("1", none, "a"), dataEvent("b")}},
        {"an id with NUL is ignored", "id: 1\ndata: a\n\nid: x" + std::string(1, '\0') + "y\ndata: b\n\n",
         {ev("1", none, "a"), ev("1", none, "b")}},
        {"an id without data is recorded", "id: 5\n\ndata: x\n\n", {ev("5", none, none), ev("5", none, "x")}},
        // Retry
        {"a retry line alone", "retry: 5000\n\n", {ev(none, none, none, "5000")}},
        {"a retry that is no number is ignored", "retry: soon\n\n", {}},
        {"the last valid retry line wins", "retry: 1\nretry: x\nretry: 2\nretry: 3 \n\n", {ev(none, none, none, "2")}},
        {"a retry between events keeps the id", "id: 3\ndata: a\n\nretry: 10\n\n",
         {ev("3", none, "a"), ev("3", none, none, "10")}},
        // Blank lines
        {"four line feeds give nothing", "\n\n\n\n", {}},
        {"an unfinished event waits", "data: done\n\ndata: waiting\n", {dataEvent("done")}},
        // Bytes
        {"bytes that are not UTF-8 are replaced", "data: \xFF\xFE\n\ndata: ok\n\n",
         {dataEvent(std::string(kReplacement) + kReplacement), dataEvent("ok")}},
        {"a cut UTF-8 sequence is replaced", "data: \xE4\xB8\n\ndata: \xE4\xB8\xAD\n\n",
         {dataEvent(std::string(kReplacement) + kReplacement), dataEvent("\xE4\xB8\xAD")}},
        {"NUL bytes in data are kept", std::string("data: a\0b\n\n", 11), {dataEvent(std::string("a\0b", 3))}},
        {"a byte order mark at the start is skipped", "\xEF\xBB\xBF" "data: x\n\n", {dataEvent("x")}},
        {"only one byte order mark is skipped", "\xEF\xBB\xBF\xEF\xBB\xBF" "data: x\n\n", {}},
        {"the start of a byte order mark is no mark", "\xEF\xBB" "data: x\n\ndata: y\n\n", {dataEvent("y")}},
        {"a byte order mark later is data", "data: \xEF\xBB\xBFx\n\n", {dataEvent("\xEF\xBB\xBFx")}},
        // Line breaks
        {"CR LF events", "id: 1\r\ndata: a\r\ndata: b\r\n\r\ndata: c\r\n\r\n", {ev("1", none, "a\nb"), ev("1", none, "c")}},
        {"CR events", "data: a\rdata: b\r\rdata: c\r\r", {dataEvent("a\nb"), dataEvent("c")}},
        {"mixed line breaks", "data: a\r\ndata: b\rdata: c\n\r\ndata: d\n\r\rdata: e\r\n\n",
         {dataEvent("a\nb\nc"), dataEvent("d"), dataEvent("e")}},
        {"LF LF ends an event before a later CR LF CR LF", "data: a\n\ndata: b\r\n\r\n", {dataEvent("a"), dataEvent("b")}},
        {"CR CR ends an event before a later LF LF", "data: a\r\rdata: b\n\n", {dataEvent("a"), dataEvent("b")}},
        {"LF CR is two line breaks", "data: a\n\rdata: b\n\n", {dataEvent("a"), dataEvent("b")}},
        {"U+2028 is no line break", "data: a\xE2\x80\xA8" "b\n\n", {dataEvent("a\xE2\x80\xA8" "b")}},
        {"U+0085 is no line break", "data: a\xC2\x85" "data: b\n\n", {dataEvent("a\xC2\x85" "data: b")}},
        {"vertical tab and form feed are no line breaks", "data: a\vb\fc\n\n", {dataEvent("a\vb\fc")}},
    };
    return cases;
}

} // namespace

TEST(SseParser, ReadsEveryCaseTheSameInAnyChunks) {
    for (const auto& c : streamCases()) {
        SCOPED_TRACE(c.what);
        // Includes both ends, where the whole stream comes in one append with an empty one before
        // or after it.
        for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
            const auto split = parseInPieces(c.stream, {cut});
            EXPECT_EQ(split, c.events) << "split at " << cut << ": " << describe(split);
        }
        // The hardest cut: CR LF pairs, byte order marks and UTF-8 sequences all arrive in single
        // bytes.
        const auto bytes = parseInPieces(c.stream, everyByte(c.stream));
        EXPECT_EQ(bytes, c.events) << "byte by byte: " << describe(bytes);
    }
}

TEST(SseParser, SampleStreamsGiveTheSameEventsHoweverTheyAreCut) {
    // The ping block yields nothing, and the comment inside the second message does not disturb
    // it. The last event has no id line but carries 42; the name user-connected does not pass on
    // to it.
    const std::vector<Event> expected = {
        ev(none, none, none, "2500"),
        ev("41", "message", "{\"type\":\"chat\",\"id\":\"m1\"}"),
        ev("42", "user-connected", "10001"),
        ev("42", none, "\xE4\xBD\xA0\xE5\xA5\xBD\nsecond line"),
    };
    // Builds the same stream with the given line break, so one expected list serves LF, CR LF and
    // CR.
    auto sample = [](const std::string& br) {
        return "retry: 2500" + br + br + ": ping" + br + br + "id: 41" + br + "event: message" + br +
               "data: {\"type\":\"chat\",\"id\":\"m1\"}" + br + br + "id: 42" + br + "event: user-connected" +
               br + ": between" + br + "data: 10001" + br + br + "data: \xE4\xBD\xA0\xE5\xA5\xBD" + br +
               "data: second line" + br + br;
    };
    for (const std::string br : {"\n", "\r\n", "\r"}) {
        const std::string stream = sample(br);
        SCOPED_TRACE(br == "\n" ? "LF" : br == "\r" ? "CR" : "CR LF");
        // Every split point, and every short middle piece (a CR LF CR LF cut
        // into three).
        for (size_t a = 0; a <= stream.size(); ++a) {
            // The middle piece is 0 to 6 bytes long, enough to lie inside a four-byte CR LF CR LF
            // or to cover it. The bound at the stream's size matters: substr() throws when it
            // starts beyond the end.
            for (size_t b = a; b <= std::min(stream.size(), a + 6); ++b) {
                const auto got = parseInPieces(stream, {a, b});
                // Asserts rather than expects, so that one error stops the test instead of being
                // reported for thousands of cuts.
                ASSERT_EQ(got, expected) << "cuts " << a << ", " << b << ": " << describe(got);
            }
        }
        EXPECT_EQ(parseInPieces(stream, everyByte(stream)), expected);
    }
}

TEST(SseParser, EachEventComesWithTheByteThatEndsItsBlankLine) {
    struct Case {
        const char* stream;
        // Offsets of the bytes at which append() returns an event. With LF, "data: one" fills 0 to
        // 8 and its two breaks are 9 and 10, hence 10. With CR LF the blank line begins with the
        // CR at 11, and that CR already completes the event.
        std::vector<size_t> completedAt;
    };
    // A CR ends its line at once: the LF that may follow is not waited for.
    const Case cases[] = {
        {"data: one\n\ndata: two\n\n", {10, 21}},
        {"data: one\r\rdata: two\r\r", {10, 21}},
        {"data: one\r\n\r\ndata: two\r\n\r\n", {11, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        const std::string stream = c.stream;
        EventStreamParser parser;
        std::vector<size_t> completedAt;
        for (size_t i = 0; i < stream.size(); ++i) {
            const auto events = parser.append(stream.substr(i, 1));
            ASSERT_LE(events.size(), 1u);
            if (!events.empty()) completedAt.push_back(i);
        }
        EXPECT_EQ(completedAt, c.completedAt);
        // Also holds for CR LF, where one LF still comes after the last event: it is taken as part
        // of the break and leaves nothing in the buffer.
        EXPECT_EQ(parser.bufferedSize(), 0u);
    }
}

TEST(SseParser, KeepsTheUnfinishedEventAndTheStreamState) {
    EventStreamParser parser;
    EXPECT_EQ(parser.append("id: 4\nretry: 750\ndata: a\n\ndata: b").size(), 1u);
    // Only the unfinished line "data: b" is held, which is 7 bytes; the finished event before it
    // takes up no room.
    EXPECT_EQ(parser.bufferedSize(), 7u);
    EXPECT_TRUE(parser.append("").empty());
    // The id and the retry time are in force as soon as they are read.
    EXPECT_TRUE(parser.append("\nid: 5\nretry: 900\n").empty());
    EXPECT_EQ(parser.lastEventId(), "5");
    EXPECT_EQ(parser.reconnectionTime(), 900);
    // The blank line is what releases the event, now with the id and retry time that came after
    // its data line.
    EXPECT_EQ(parser.append("\n"), (std::vector<Event>{ev("5", none, "b", "900")}));
    EXPECT_EQ(parser.bufferedSize(), 0u);
    // A retry that is no number leaves the time as it was.
    EXPECT_TRUE(parser.append("retry: later\n\n").empty());
    EXPECT_EQ(parser.reconnectionTime(), 900);
}

TEST(SseParser, RetryTakesAsciiDigitsOnly) {
    struct Case {
        const char* value; // after "retry:"
        std::optional<int64_t> retry;
    };
    // One space after the colon is removed and everything left must be digits, so " 5000" counts
    // but "  5" and " 5 " do not. The largest int64_t is accepted; one more is ignored rather than
    // wrapped or cut down to fit.
    const Case cases[] = {
        {" 5000", 5000},
        {"5000", 5000},
        {" 0", 0},
        {" 007", 7},
        {" 9223372036854775807", INT64_MAX},
        {" 9223372036854775808", none},
        {"", none},
        {" ", none},
        {"  5", none},
        {" 5 ", none},
        {" +5", none},
        {" -5", none},
        {" 1e3", none},
        {" 0x10", none},
        {" \xEF\xBC\x95", none}, // a full-width digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EventStreamParser parser;
        const auto events = parser.append(std::string("retry:") + c.value + "\n\n");
        EXPECT_EQ(parser.reconnectionTime(), c.retry);
        // An ignored retry line leaves its block empty, so no event comes out either.
        ASSERT_EQ(events.size(), c.retry ? 1u : 0u);
        if (!c.retry) continue;
        EXPECT_TRUE(events[0].isRetryOnly());
        EXPECT_EQ(events[0].retryTime(), c.retry);
    }
    // Empty data is still data, so this event is more than a retry. The next one has an id but no
    // time.
    EXPECT_FALSE(ev(none, none, "", "5").isRetryOnly());
    EXPECT_FALSE(ev("1", none, none).isRetryOnly());
}

TEST(SseParser, DropsEventsOverTheLimitInAnyChunksAndReadsOnAfterThem) {
    // Small enough to go over in two ways: by one long line, and by lines that each fit but are
    // too much together.
    constexpr size_t limit = 32;
    const std::string fits(limit - 6, 'y'); // "data: " + 26 bytes: a line of exactly the limit
    // The first data line has 6 + 27 = 33 bytes, one over the limit, and takes the rest of its
    // block with it, including the line that would fit. In the third block 21 + 16 = 37 goes over.
    // The 102-byte comment is longer than the limit too, but costs neither the event after it nor
    // a count.
    const std::string stream = "id: 9\ndata: " + std::string(limit - 5, 'x') + "\ndata: after the long line\n\n" +
                               "data: " + fits + "\n\n" +
                               "data: 12345678901234567890\ndata: 1234567890\n\n" + // 21 kept + 16 read
                               ": " + std::string(100, 'c') + "\ndata: short\n\n";
    // What the first event set before it went over (its id) stays.
    const std::vector<Event> expected = {ev("9", none, fits), ev("9", none, "short")};
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        EventStreamParser parser(limit);
        std::vector<Event> got = parser.append(std::string_view(stream).substr(0, cut));
        for (auto& e : parser.append(std::string_view(stream).substr(cut))) got.push_back(e);
        EXPECT_EQ(got, expected) << "split at " << cut << ": " << describe(got);
        // Two drops, the first and the third block, wherever the cut falls. Taking the counts sets
        // them back, as the second call shows.
        EXPECT_EQ(parser.takeDrops().oversized, 2u) << "split at " << cut;
        EXPECT_EQ(parser.takeDrops().oversized, 0u);
    }
    EXPECT_EQ(parseInPieces(stream, everyByte(stream), limit), expected);
}

TEST(SseParser, AHugeEventWithoutEndKeepsTheBufferBounded) {
    constexpr size_t limit = 1024;
    EventStreamParser parser(limit);
    const std::string piece(4096, 'z');
    EXPECT_TRUE(parser.append("data: ").empty());
    // Appends 64 * 4096 bytes to one line that never ends. The parser has to let go of the bytes
    // while still remembering that it is inside a dropped event.
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(parser.append(piece).empty());
        EXPECT_LE(parser.bufferedSize(), limit);
    }
    // The event counts once, not once for each piece that arrived after it went over.
    EXPECT_EQ(parser.takeDrops().oversized, 1u);
    // The end of the dropped event is found across a chunk border, its CR
    // LF cut in two.
    EXPECT_TRUE(parser.append("\r\n\r").empty());
    // The leading LF completes the CR LF of the blank line. What follows is a new event and must
    // not be skipped along with the dropped one.
    EXPECT_EQ(parser.append("\ndata: after\n\n"), (std::vector<Event>{dataEvent("after")}));
    EXPECT_EQ(parser.takeDrops().oversized, 0u);
    EXPECT_EQ(parser.bufferedSize(), 0u);
}

TEST(SseParser, CountsTheLinesItRepairs) {
    EventStreamParser parser;
    EXPECT_EQ(parser.append("data: \xC0\xAF\n\ndata: \xED\xA0\x80\n\ndata: fine\n\n"),
              (std::vector<Event>{dataEvent(std::string(kReplacement) + kReplacement), dataEvent(kReplacement),
                                  dataEvent("fine")}));
    const auto drops = parser.takeDrops();
    // Counts lines, not replaced bytes: the first two lines need three replacement characters
    // between them but count as two.
    EXPECT_EQ(drops.repairedUtf8, 2u);
    EXPECT_EQ(drops.oversized, 0u);
}

TEST(SseParser, TheLinesOfOneBlockTurnIntoAnEventWithoutAParser) {
    // The block is passed without its closing blank line; the end of the text ends the last line.
    EXPECT_EQ(EventStreamParser::eventFromBlock("data: a\r\ndata: b"), dataEvent("a\nb"));
    // The CR belongs to the line break and not to the id. An id alone is enough for an event,
    // while an empty block or a lone comment gives none.
    EXPECT_EQ(EventStreamParser::eventFromBlock("id: 1\r"), ev("1", none, none));
    EXPECT_EQ(EventStreamParser::eventFromBlock(""), std::nullopt);
    EXPECT_EQ(EventStreamParser::eventFromBlock(":x"), std::nullopt);
}

TEST(SseParser, ArbitraryBytesInArbitraryChunksStayWithinTheLimit) {
    // A fixed seed: the same hostile stream every run.
    std::mt19937 random(20240611);
    // Line feeds are listed twice to make blank lines, and so finished events, more likely. Three
    // runs of 30 z already exceed the limit of 64, so long events occur as well.
    const std::vector<std::string> pieces = {"data", "id", "event", "retry", ":", " ", "\t", "7", "x",
                                             "\n", "\n", "\r", "\r\n", "\xFF", "\xC2\x85", "\xE2\x80\xA8",
                                             "\xEF\xBB\xBF", std::string(1, '\0'), std::string(30, 'z')};
    constexpr size_t limit = 64;
    // One parser lives through all rounds, so whatever state a chunk leaves behind meets the next
    // one.
    EventStreamParser parser(limit);
    size_t events = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string chunk;
        for (size_t n = random() % 12; n > 0; --n) chunk += pieces[random() % pieces.size()];
        for (const auto& e : parser.append(chunk)) {
            ++events;
            // Whatever bytes went in, a field that is present must come out as valid UTF-8.
            for (const auto* field : {&e.id, &e.event, &e.data, &e.time})
                ASSERT_TRUE(!*field || platform::isValidUtf8(**field));
        }
        ASSERT_LE(parser.bufferedSize(), limit);
    }
    // Without this the test would also pass if no event ever came out and the field checks never
    // ran.
    EXPECT_GT(events, 0u);
}
