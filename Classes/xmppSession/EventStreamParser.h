#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One event of a server-sent event stream. Every field is the raw text of
// its stream field; several lines of one field are joined with "\n".
struct Event {
    std::optional<std::string> id;    // "id"
    std::optional<std::string> event; // "event": the event's name
    std::optional<std::string> data;  // "data"
    std::optional<std::string> time;  // "retry", as sent

    // `time` with spaces and tabs trimmed, read as a decimal integer with an
    // optional sign (milliseconds); absent when it is no such number or does
    // not fit 64 bits.
    std::optional<int64_t> retryTime() const;
    // Only a retry time: no id, no name, no data.
    bool isRetryOnly() const;

    bool operator==(const Event&) const = default;
};

// Turns the bytes of a text/event-stream body into events. Feed it every
// chunk as it arrives; it keeps the bytes of an unfinished event for the
// next chunk. No I/O and no globals: one parser per request, one thread.
//
// Where this parser reads the format its own way:
// - Separators are looked for kind by kind over all unread bytes: CR LF CR LF
//   first; LF LF only when there is none; CR CR only when there is neither.
//   The first kind found wins at its first occurrence, even when another
//   kind occurs earlier.
// - Leading white space of a line and after the colon is skipped; trailing
//   white space stays. A field repeated in one event is joined with "\n",
//   whatever the field. "event" without a value removes the name.
// - A block whose text starts with ":" is a comment as a whole.
// - A block that is not valid UTF-8 is dropped.
//
// Memory is bounded: an event block longer than `maxEventBytes` is dropped,
// whether it arrives at once or in pieces. While such a block is still
// arriving the parser keeps only the last few bytes (to find the separator
// that ends it); the caller learns of every drop through takeDrops().
class EventStreamParser {
public:
    static constexpr size_t kDefaultMaxEventBytes = 1024 * 1024;

    // What was dropped since the last takeDrops().
    struct Drops {
        size_t invalidUtf8 = 0; // blocks that were not valid UTF-8
        size_t oversized = 0;   // blocks longer than the limit
        bool any() const { return invalidUtf8 > 0 || oversized > 0; }
    };

    explicit EventStreamParser(size_t maxEventBytes = kDefaultMaxEventBytes);

    // Adds the bytes and answers the events of every block they completed,
    // in stream order; empty when none was completed.
    std::vector<Event> append(std::string_view bytes);

    // The line breaks the parser knows, in search order: "\r\n", "\n", "\r".
    const std::vector<std::string>& validNewlineCharacters() const { return validNewlineCharacters_; }
    // Bytes received and not yet consumed.
    size_t bufferedSize() const { return dataBuffer_.size(); }
    size_t maxEventBytes() const { return maxEventBytes_; }
    Drops takeDrops();

    // The event of one block's text (without its separator); none for a
    // comment block.
    static std::optional<Event> eventFromBlock(std::string_view text);

private:
    struct Separator {
        size_t position;
        size_t length;
    };
    std::optional<Separator> findSeparator(size_t from) const;
    void cutBlocks(std::vector<std::string>& texts);
    void keepBlock(std::string_view block, std::vector<std::string>& texts);

    std::vector<std::string> validNewlineCharacters_;
    std::vector<std::string> separators_;
    std::string dataBuffer_;
    // The first `scanned_` bytes of the buffer are known to hold no complete
    // separator of any kind, so a later search need not read them again.
    size_t scanned_ = 0;
    // Inside a block that is already too long: its bytes are thrown away
    // until its separator comes.
    bool skipping_ = false;
    size_t maxEventBytes_;
    Drops drops_;
};
