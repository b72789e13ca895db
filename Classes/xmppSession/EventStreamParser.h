#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one event of a server-sent event stream leaves behind: the event to
// dispatch, when it had data, and the id and reconnection time it set.
struct Event {
    // The last event id in force when the event ended. It carries over to
    // later events until an "id" line changes it; an empty "id" clears it.
    std::optional<std::string> id;
    // The event's type ("event"); absent means "message".
    std::optional<std::string> event;
    // The "data" lines joined with "\n"; absent when the event had none, and
    // then there is nothing to dispatch.
    std::optional<std::string> data;
    // The last valid "retry" value among the event's lines, as sent (ASCII
    // digits only). The parser's reconnectionTime() is the one in force.
    std::optional<std::string> time;

    // `time` in milliseconds; absent when there is none or it does not fit
    // 64 bits.
    std::optional<int64_t> retryTime() const;
    // No data, only a reconnection time: nothing to dispatch.
    bool isRetryOnly() const;

    bool operator==(const Event&) const = default;
};

// Reads the bytes of a text/event-stream body as the HTML standard's event
// stream format: lines end at CR LF, LF or CR (also a CR LF cut between two
// chunks), a blank line ends the event, a line starting with ":" is a
// comment, "name:value" loses one space after the colon, a line without a
// colon is a name with an empty value, "data" lines join with "\n", the last
// "event" line names the event, the last "id" line sets the id (one holding
// NUL is ignored), "retry" with ASCII digits only sets the reconnection
// time, other names are ignored. One UTF-8 byte order mark at the start of
// the stream is skipped; bytes that are not UTF-8 are read as U+FFFD. An
// event that is still open when the stream ends is never dispatched (the
// caller drops the parser with it).
//
// Feed it every chunk as it arrives. No I/O and no globals: one parser per
// request, one thread.
//
// Memory is bounded: an event whose kept bytes (its data, its name and the
// line being read) would pass `maxEventBytes` is dropped, its remaining lines
// are skipped up to the blank line that ends it, and the caller learns of it
// through takeDrops(). Comment lines are never kept, however long.
class EventStreamParser {
public:
    static constexpr size_t kDefaultMaxEventBytes = 1024 * 1024;

    // What was dropped or repaired since the last takeDrops().
    struct Drops {
        size_t oversized = 0;    // events over the limit, dropped
        size_t repairedUtf8 = 0; // lines with bytes that were not UTF-8, read with U+FFFD
        bool any() const { return oversized > 0 || repairedUtf8 > 0; }
    };

    explicit EventStreamParser(size_t maxEventBytes = kDefaultMaxEventBytes);

    // Adds the bytes and answers, in stream order, a record for every event
    // they ended that had data, an "id" or a valid "retry"; empty when none.
    std::vector<Event> append(std::string_view bytes);

    // The last event id read so far (also from an event not yet ended).
    const std::optional<std::string>& lastEventId() const { return lastEventId_; }
    // Carries on from the id an earlier request ended with: events without
    // an "id" line of their own get it.
    void setLastEventId(std::optional<std::string> id) { lastEventId_ = std::move(id); }
    // The reconnection time the stream asked for so far, in milliseconds.
    std::optional<int64_t> reconnectionTime() const { return reconnectionTime_; }
    // Bytes held for the event not yet ended.
    size_t bufferedSize() const { return head_.size() + line_.size() + data_.size() + eventType_.size(); }
    size_t maxEventBytes() const { return maxEventBytes_; }
    Drops takeDrops();

    // The record a fresh parser gives for these lines followed by a blank
    // line (the last one when the text holds blank lines itself).
    static std::optional<Event> eventFromBlock(std::string_view text);

private:
    void feed(std::string_view bytes, std::vector<Event>& out);
    void addToLine(std::string_view bytes);
    void endLine(std::vector<Event>& out);
    void readField(std::string_view line);
    void endEvent(std::vector<Event>& out);
    void resetEvent();
    // Bytes kept for the event itself, the line being read aside.
    size_t kept() const { return data_.size() + eventType_.size(); }
    void dropEvent();

    size_t maxEventBytes_;
    Drops drops_;

    // The first bytes of the stream until they are known not to be (or to
    // be) a byte order mark.
    std::string head_;
    bool headDone_ = false;
    // The last chunk ended with CR: an LF that starts the next one belongs
    // to the same line break.
    bool afterCR_ = false;

    // The line being read. The bytes of a comment line, or of any line of
    // an event that is being skipped, are not kept: only that there were
    // some, so that the line is no blank line.
    std::string line_;
    bool lineHasBytes_ = false;
    bool lineIsComment_ = false;
    // Inside an event that went over the limit: its lines are skipped until
    // the blank line that ends it.
    bool skipping_ = false;

    // The event being read.
    std::string data_; // every "data" value followed by "\n"
    std::string eventType_;
    std::optional<std::string> time_;
    bool setIdOrRetry_ = false;

    // The stream's state, kept across events.
    std::optional<std::string> lastEventId_;
    std::optional<int64_t> reconnectionTime_;
};
