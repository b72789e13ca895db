/*
 * Turns the bytes of a server-sent event stream, cut into chunks at any point, into events. Bytes
 * pass from append() through feed(), which splits them into lines; each finished line sets a
 * field, and a blank line closes the event. Unfinished lines and events stay in the members
 * between calls, so chunks must arrive in stream order. An event over the size limit is discarded
 * up to its closing blank line.
 */
#include "EventStreamParser.h"

#include "TextUtf8.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isAsciiDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ASCII digits read as milliseconds; none when they do not fit 64 bits.
std::optional<int64_t> digitsValue(std::string_view text) {
    // Rules out a sign, which from_chars would take as a minus, and empty text.
    // 9223372036854775808 passes this test but overflows below and gives none.
    if (!isAsciiDigits(text)) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Swapping with a temporary frees the buffer, whereas clear() may keep its capacity.
void release(std::string& text) { std::string().swap(text); }

} // namespace

std::optional<int64_t> Event::retryTime() const { return time ? digitsValue(*time) : std::nullopt; }

bool Event::isRetryOnly() const { return !data && time.has_value(); }

EventStreamParser::EventStreamParser(size_t maxEventBytes) : maxEventBytes_(maxEventBytes) {}

// Reading resets the counts, so each drop is reported once.
EventStreamParser::Drops EventStreamParser::takeDrops() {
    Drops out = drops_;
    drops_ = {};
    return out;
}

std::vector<Event> EventStreamParser::append(std::string_view bytes) {
    std::vector<Event> out;
    if (bytes.empty()) return out;
    if (headDone_) {
        feed(bytes, out);
        return out;
    }
    // A byte order mark may come cut into pieces: hold the first bytes
    // until they can no longer be one.
    head_.append(bytes);
    // A lone EF byte waits here for more, while a first chunk of "d" goes straight on.
    if (head_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head_)) return out;
    headDone_ = true;
    std::string head;
    head.swap(head_);
    std::string_view rest = head;
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    feed(rest, out);
    return out;
}

void EventStreamParser::feed(std::string_view bytes, std::vector<Event>& out) {
    size_t at = 0;
    // With "data: a\r" and then "\n\n", the first "\n" belongs to the earlier line end. Taken as a
    // blank line, it would close the event too soon.
    if (afterCR_ && !bytes.empty()) {
        afterCR_ = false;
        if (bytes.front() == '\n') at = 1; // the second half of a CR LF
    }
    while (at < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            addToLine(bytes.substr(at));
            return;
        }
        addToLine(bytes.substr(at, end - at));
        endLine(out);
        at = end + 1;
        if (bytes[end] == '\r') {
            if (at == bytes.size()) afterCR_ = true;
            else if (bytes[at] == '\n') ++at;
        }
    }
}

void EventStreamParser::addToLine(std::string_view bytes) {
    if (bytes.empty()) return;
    // Only a colon at the very start of a line marks a comment. lineHasBytes_ is set even for
    // bytes that are not stored, so a comment or skipped line is not mistaken for a blank one.
    if (!lineHasBytes_ && bytes.front() == ':') lineIsComment_ = true;
    lineHasBytes_ = true;
    if (skipping_ || lineIsComment_) return;
    // Checked before the bytes are kept, so that one huge chunk is never
    // held either.
    if (kept() + line_.size() + bytes.size() > maxEventBytes_) {
        dropEvent();
        return;
    }
    line_.append(bytes);
}

void EventStreamParser::endLine(std::vector<Event>& out) {
    const bool blank = !lineHasBytes_;
    const bool comment = lineIsComment_;
    lineHasBytes_ = false;
    lineIsComment_ = false;
    if (skipping_) {
        if (blank) {
            skipping_ = false;
            resetEvent();
        }
        return;
    }
    if (blank) {
        endEvent(out);
    } else if (!comment) {
        readField(line_);
    }
    line_.clear();
}

void EventStreamParser::readField(std::string_view line) {
    std::string repaired;
    // Checked on the whole line, so a character split between two chunks is complete by now.
    if (!platform::isValidUtf8(line)) {
        repaired = platform::sanitizedUtf8(line);
        line = repaired;
        ++drops_.repairedUtf8;
    }
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    // Only one space is removed: "data:  x" keeps " x".
    if (value.starts_with(' ')) value.remove_prefix(1);

    if (name == "data") {
        // Lines "a" and "b" collect as "a\nb\n", and endEvent() cuts the last break to give
        // "a\nb". A bare "data" line still adds a break, so it yields an event with empty data.
        data_.append(value);
        data_.push_back('\n');
    } else if (name == "event") {
        eventType_.assign(value);
    } else if (name == "id") {
        // An id with NUL could never be sent back in a header: ignored.
        if (value.find('\0') == std::string_view::npos) {
            // An empty id clears the stored one; otherwise it stays for later events, as
            // resetEvent() leaves it alone.
            lastEventId_ = value.empty() ? std::nullopt : std::optional<std::string>(value);
            setIdOrRetry_ = true;
        }
    } else if (name == "retry") {
        if (const auto ms = digitsValue(value)) {
            reconnectionTime_ = *ms;
            time_ = std::string(value);
            setIdOrRetry_ = true;
        }
    }
    // Checked again because the repair and the added break can lengthen the text. It comes last
    // since dropEvent() frees line_, which the view may point into.
    if (kept() > maxEventBytes_) dropEvent();
}

void EventStreamParser::endEvent(std::vector<Event>& out) {
    // An event with just a name is discarded here.
    if (!data_.empty() || setIdOrRetry_) {
        Event event;
        event.id = lastEventId_;
        if (!eventType_.empty()) event.event = eventType_;
        if (!data_.empty()) {
            data_.pop_back(); // the "\n" after the last data line
            event.data = data_;
        }
        event.time = time_;
        out.push_back(std::move(event));
    }
    resetEvent();
}

void EventStreamParser::resetEvent() {
    data_.clear();
    eventType_.clear();
    time_.reset();
    setIdOrRetry_ = false;
}

void EventStreamParser::dropEvent() {
    ++drops_.oversized;
    skipping_ = true;
    // What the event had set before it went over ("id", "retry") stays in
    // force; its data and name go, and so does the memory they held.
    release(line_);
    release(data_);
    release(eventType_);
    time_.reset();
    setIdOrRetry_ = false;
}

std::optional<Event> EventStreamParser::eventFromBlock(std::string_view text) {
    EventStreamParser parser;
    std::vector<Event> events = parser.append(text);
    // Closes a last line and event left open by the text; if they were already closed, the extra
    // blank lines add nothing.
    for (auto& event : parser.append("\n\n")) events.push_back(std::move(event));
    if (events.empty()) return std::nullopt;
    return std::move(events.back());
}
