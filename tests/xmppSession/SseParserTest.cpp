#include "EventStreamParser.h"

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

Event ev(Text id, Text name, Text data, Text time = none) {
    return Event{std::move(id), std::move(name), std::move(data), std::move(time)};
}

Event dataEvent(std::string data) { return ev(none, none, std::move(data)); }

std::vector<Event> parseWhole(std::string_view stream, size_t limit = EventStreamParser::kDefaultMaxEventBytes) {
    EventStreamParser parser(limit);
    return parser.append(stream);
}

std::vector<Event> parseInPieces(std::string_view stream, const std::vector<size_t>& cuts,
                                 size_t limit = EventStreamParser::kDefaultMaxEventBytes) {
    EventStreamParser parser(limit);
    std::vector<Event> out;
    size_t from = 0;
    for (size_t cut : cuts) {
        for (auto& e : parser.append(stream.substr(from, cut - from))) out.push_back(std::move(e));
        from = cut;
    }
    for (auto& e : parser.append(stream.substr(from))) out.push_back(std::move(e));
    return out;
}

std::string describe(const std::vector<Event>& events) {
    auto field = [](const Text& t) { return t ? "\"" + *t + "\"" : std::string("-"); };
    std::string out;
    for (const auto& e : events)
        out += "{" + field(e.id) + " " + field(e.event) + " " + field(e.data) + " " + field(e.time) + "} ";
    return out;
}

struct StreamCase {
    const char* what;
    std::string stream;
    std::vector<Event> events;
    // Mixed line-break kinds are read by kind order over what has arrived,
    // so their events depend on where the chunks end.
    bool sameInAnyChunks = true;
};

const std::vector<StreamCase>& streamCases() {
    static const std::vector<StreamCase> cases = {
        {"two events separated by LF LF", "data: one\n\ndata: two\n\n", {dataEvent("one"), dataEvent("two")}},
        {"two data lines join with a line feed", "data: a\ndata: b\n\n", {dataEvent("a\nb")}},
        {"a comment block gives nothing", ": keep-alive text\n\n", {}},
        {"a comment first line hides the whole block", ": note\ndata: x\n\n", {}},
        {"a comment line after data is ignored", "data: x\n: note\n\n", {dataEvent("x")}},
        {"a block that starts with a space is no comment block", " :x\ndata: y\n\n", {dataEvent("y")}},
        {"data with nothing after the colon is empty", "data:\n\n", {dataEvent("")}},
        {"data without a colon is empty", "data\n\n", {dataEvent("")}},
        {"event with nothing after the colon has no name", "event:\ndata: x\n\n", {dataEvent("x")}},
        {"a valueless event line removes the name", "event: a\nevent\ndata: x\n\n", {dataEvent("x")}},
        {"two event lines join", "event: a\nevent: b\n\n", {ev(none, "a\nb", none)}},
        {"leading spaces go, trailing stay", "data:   v  \n\n", {dataEvent("v  ")}},
        {"tabs and no-break spaces after the colon go", "data:\t\xC2\xA0x\n\n", {dataEvent("x")}},
        {"leading white space of a line goes", "  \tdata: x\n\n", {dataEvent("x")}},
        {"spaces before the colon stay in the key", "data : x\n\n", {ev(none, none, none)}},
        {"keys match with case", "Data: x\nID: 1\n\n", {ev(none, none, none)}},
        {"unknown keys give an event without fields", "foo: bar\n\n", {ev(none, none, none)}},
        {"all four fields", "id: 7\nevent: user-connected\ndata: {\"a\":1}\nretry: 10\n\n",
         {ev("7", "user-connected", "{\"a\":1}", "10")}},
        {"two id lines join", "id: 1\nid: 2\ndata: x\n\n", {ev("1\n2", none, "x")}},
        {"a retry line alone", "retry: 5000\n\n", {ev(none, none, none, "5000")}},
        {"a retry that is no number", "retry: soon\n\n", {ev(none, none, none, "soon")}},
        {"two retry lines join", "retry: 1\nretry: 2\n\n", {ev(none, none, none, "1\n2")}},
        {"four line feeds give two empty events", "\n\n\n\n", {ev(none, none, none), ev(none, none, none)}},
        {"a line of spaces is ignored", "data: a\n   \ndata: b\n\n", {dataEvent("a\nb")}},
        {"invalid UTF-8 drops its block only", "data: \xFF\xFE\n\ndata: ok\n\n", {dataEvent("ok")}},
        {"a cut UTF-8 sequence is invalid", "data: \xE4\xB8\n\ndata: \xE4\xB8\xAD\n\n", {dataEvent("\xE4\xB8\xAD")}},
        {"NUL bytes are kept", std::string("data: a\0b\n\n", 11), {dataEvent(std::string("a\0b", 3))}},
        {"CR LF events", "id: 1\r\ndata: a\r\ndata: b\r\n\r\ndata: c\r\n\r\n",
         {ev("1", none, "a\nb"), dataEvent("c")}},
        {"CR events", "data: a\rdata: b\r\rdata: c\r\r", {dataEvent("a\nb"), dataEvent("c")}},
        {"U+2028 ends a line", "data: a\xE2\x80\xA8" "b\n\n", {dataEvent("a")}},
        {"U+0085 ends a line", "data: a\xC2\x85" "data: b\n\n", {dataEvent("a\nb")}},
        {"vertical tab and form feed end lines", "data: a\vdata: b\fdata: c\n\n", {dataEvent("a\nb\nc")}},
        {"an unfinished event waits", "data: done\n\ndata: waiting\n", {dataEvent("done")}},
        {"LF LF before a later CR LF CR LF is no separator", "data: a\n\ndata: b\r\n\r\n",
         {dataEvent("a\nb")}, false},
        {"CR CR before a later LF LF is no separator", "data: a\r\rdata: b\n\n", {dataEvent("a\nb")}, false},
    };
    return cases;
}

} // namespace

TEST(SseParser, ReadsEveryCaseTheSameInAnyChunks) {
    for (const auto& c : streamCases()) {
        SCOPED_TRACE(c.what);
        const auto whole = parseWhole(c.stream);
        EXPECT_EQ(whole, c.events) << describe(whole);
        if (!c.sameInAnyChunks) continue;
        for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
            const auto split = parseInPieces(c.stream, {cut});
            EXPECT_EQ(split, c.events) << "split at " << cut << ": " << describe(split);
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < c.stream.size(); ++i) everyByte.push_back(i);
        const auto bytes = parseInPieces(c.stream, everyByte);
        EXPECT_EQ(bytes, c.events) << "byte by byte: " << describe(bytes);
    }
}

TEST(SseParser, SampleStreamsGiveTheSameEventsHoweverTheyAreCut) {
    const std::vector<Event> expected = {
        ev(none, none, none, "2500"),
        ev("41", "message", "{\"type\":\"chat\",\"id\":\"m1\"}"),
        ev("42", "user-connected", "10001"),
        dataEvent("\xE4\xBD\xA0\xE5\xA5\xBD\nsecond line"),
    };
    auto sample = [](const std::string& br) {
        return "retry: 2500" + br + br + ": ping" + br + br + "id: 41" + br + "event: message" + br +
               "data: {\"type\":\"chat\",\"id\":\"m1\"}" + br + br + "id: 42" + br + "event: user-connected" +
               br + "data: 10001" + br + br + "data: \xE4\xBD\xA0\xE5\xA5\xBD" + br + "data: second line" + br + br;
    };
    for (const std::string br : {"\n", "\r\n", "\r"}) {
        const std::string stream = sample(br);
        SCOPED_TRACE(br == "\n" ? "LF" : br == "\r" ? "CR" : "CR LF");
        // Every split point, and every short middle piece (a separator cut
        // into three).
        for (size_t a = 0; a <= stream.size(); ++a) {
            for (size_t b = a; b <= std::min(stream.size(), a + 6); ++b) {
                const auto got = parseInPieces(stream, {a, b});
                ASSERT_EQ(got, expected) << "cuts " << a << ", " << b << ": " << describe(got);
            }
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
        EXPECT_EQ(parseInPieces(stream, everyByte), expected);
    }
}

TEST(SseParser, EachEventComesWithTheChunkThatBringsItsSecondSeparatorByte) {
    const std::string stream = "data: one\n\ndata: two\n\n";
    EventStreamParser parser;
    std::vector<size_t> completedAt;
    for (size_t i = 0; i < stream.size(); ++i) {
        const auto events = parser.append(stream.substr(i, 1));
        if (!events.empty()) completedAt.push_back(i);
        ASSERT_LE(events.size(), 1u);
    }
    EXPECT_EQ(completedAt, (std::vector<size_t>{10, 21}));
    EXPECT_EQ(parser.bufferedSize(), 0u);
}

TEST(SseParser, KeepsTheUnfinishedBytesAndTheLineBreaksInOrder) {
    EventStreamParser parser;
    EXPECT_EQ(parser.validNewlineCharacters(), (std::vector<std::string>{"\r\n", "\n", "\r"}));
    EXPECT_TRUE(parser.append("data: a\n\ndata: b").size() == 1);
    EXPECT_EQ(parser.bufferedSize(), 7u);
    EXPECT_TRUE(parser.append("").empty());
    EXPECT_EQ(parser.append("\n\n"), (std::vector<Event>{dataEvent("b")}));
    EXPECT_EQ(parser.bufferedSize(), 0u);
}

TEST(SseParser, RetryTimeReadsASignedDecimalNumberOnly) {
    struct Case {
        Text time;
        std::optional<int64_t> retry;
    };
    const Case cases[] = {
        {"5000", 5000},
        {" \t5000\t ", 5000},
        {"+5", 5},
        {"-5", -5},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", none},
        {"5 0", none},
        {"1e3", none},
        {"0x10", none},
        {"soon", none},
        {"", none},
        {"+", none},
        {"+-5", none},
        {"1\n2", none},
        {none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.value_or("(absent)"));
        const Event retryOnly = ev(none, none, none, c.time);
        EXPECT_EQ(retryOnly.retryTime(), c.retry);
        EXPECT_EQ(retryOnly.isRetryOnly(), c.time.has_value());
        EXPECT_FALSE(ev("1", none, none, c.time).isRetryOnly());
        EXPECT_FALSE(ev(none, "x", none, c.time).isRetryOnly());
        EXPECT_FALSE(ev(none, none, "", c.time).isRetryOnly());
    }
}

TEST(SseParser, DropsEventsOverTheLimitInAnyChunksAndReadsOnAfterThem) {
    constexpr size_t limit = 32;
    const std::string longData(40, 'x');
    const std::string fits(limit - 6, 'y'); // "data: " + 26 bytes: exactly the limit
    const std::string stream = "data: " + longData + "\n\ndata: " + fits + "\n\n: " + std::string(60, 'c') +
                               "\r\n\r\n";
    // The limit counts the block's bytes; the CR LF CR LF at the end wins
    // over the earlier LF LF only when it has arrived, so only the first
    // two blocks are compared across splits.
    const std::string firstTwo = stream.substr(0, stream.find(": c"));
    const std::vector<Event> expected = {dataEvent(fits)};
    for (size_t cut = 0; cut <= firstTwo.size(); ++cut) {
        EventStreamParser parser(limit);
        std::vector<Event> got = parser.append(std::string_view(firstTwo).substr(0, cut));
        for (auto& e : parser.append(std::string_view(firstTwo).substr(cut))) got.push_back(e);
        EXPECT_EQ(got, expected) << "split at " << cut;
        EXPECT_EQ(parser.takeDrops().oversized, 1u) << "split at " << cut;
        EXPECT_EQ(parser.takeDrops().oversized, 0u);
    }
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < firstTwo.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(parseInPieces(firstTwo, everyByte, limit), expected);
}

TEST(SseParser, AHugeEventWithoutEndKeepsTheBufferBounded) {
    constexpr size_t limit = 1024;
    EventStreamParser parser(limit);
    const std::string piece(4096, 'z');
    EXPECT_TRUE(parser.append("data: ").empty());
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(parser.append(piece).empty());
        EXPECT_LE(parser.bufferedSize(), limit + 3);
    }
    EXPECT_EQ(parser.takeDrops().oversized, 1u);
    // The end of the dropped event is found across a chunk border.
    EXPECT_TRUE(parser.append("\r\n\r").empty());
    EXPECT_EQ(parser.append("\ndata: after\n\n"), (std::vector<Event>{dataEvent("after")}));
    EXPECT_EQ(parser.takeDrops().oversized, 0u);
    EXPECT_EQ(parser.bufferedSize(), 0u);
}

TEST(SseParser, CountsInvalidUtf8Blocks) {
    EventStreamParser parser;
    EXPECT_EQ(parser.append("data: \xC0\xAF\n\ndata: \xED\xA0\x80\n\ndata: fine\n\n"),
              (std::vector<Event>{dataEvent("fine")}));
    const auto drops = parser.takeDrops();
    EXPECT_EQ(drops.invalidUtf8, 2u);
    EXPECT_EQ(drops.oversized, 0u);
}

TEST(SseParser, ABlockTextTurnsIntoAnEventWithoutAParser) {
    EXPECT_EQ(EventStreamParser::eventFromBlock("data: a\r\ndata: b"), dataEvent("a\nb"));
    EXPECT_EQ(EventStreamParser::eventFromBlock(""), ev(none, none, none));
    EXPECT_EQ(EventStreamParser::eventFromBlock(":x"), std::nullopt);
}

TEST(SseParser, ArbitraryBytesInArbitraryChunksStayWithinTheLimit) {
    // A fixed seed: the same hostile stream every run.
    std::mt19937 random(20240611);
    std::string alphabet = "data:idevntry \t\n\r\n\r\xFF\xC2\x85\xE2\x80\xA8";
    alphabet.push_back('\0');
    constexpr size_t limit = 64;
    EventStreamParser parser(limit);
    size_t events = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string chunk(random() % 40, ' ');
        for (auto& c : chunk) c = alphabet[random() % alphabet.size()];
        events += parser.append(chunk).size();
        ASSERT_LE(parser.bufferedSize(), limit + 3);
    }
    EXPECT_GT(events, 0u);
}
