#include "EventStreamParser.h"

#include "TextUtf8.h"

#include <charconv>

namespace {

// The longest separator (CR LF CR LF) less one byte: a separator that a
// later chunk completes starts at most this far before the end.
constexpr size_t kSeparatorTail = 3;

bool startsWith(std::string_view text, size_t pos, std::string_view prefix) {
    return text.size() - pos >= prefix.size() && text.compare(pos, prefix.size(), prefix) == 0;
}

// Byte length of the line-break character at `pos` (U+000A to U+000D,
// U+0085, U+2028, U+2029), or 0. The text is valid UTF-8.
size_t lineBreakLength(std::string_view text, size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    if (startsWith(text, pos, "\xC2\x85")) return 2;
    if (startsWith(text, pos, "\xE2\x80\xA8") || startsWith(text, pos, "\xE2\x80\xA9")) return 3;
    return 0;
}

// Byte length of the white-space or line-break character at `pos`: tab,
// the line breaks above and the space separators of Unicode; or 0.
size_t spaceLength(std::string_view text, size_t pos) {
    if (const size_t n = lineBreakLength(text, pos)) return n;
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || c == '\t') return 1;
    if (startsWith(text, pos, "\xC2\xA0") ) return 2;                 // no-break space
    if (startsWith(text, pos, "\xE1\x9A\x80")) return 3;              // ogham space mark
    if (startsWith(text, pos, "\xE3\x80\x80")) return 3;              // ideographic space
    if (startsWith(text, pos, "\xE2\x81\x9F")) return 3;              // medium mathematical space
    if (startsWith(text, pos, "\xE2\x80") && text.size() - pos >= 3) {
        const auto third = static_cast<unsigned char>(text[pos + 2]);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xAF) return 3; // U+2000..U+200A, U+202F
    }
    return 0;
}

size_t skipSpaces(std::string_view text, size_t pos) {
    while (pos < text.size()) {
        const size_t n = spaceLength(text, pos);
        if (n == 0) break;
        pos += n;
    }
    return pos;
}

void addField(std::optional<std::string>& slot, std::string_view value) {
    if (slot) {
        slot->push_back('\n');
        slot->append(value);
    } else {
        slot = std::string(value);
    }
}

// One "key: value" line of a block.
void readLine(std::string_view line, Event& event) {
    size_t start = skipSpaces(line, 0);
    if (start == line.size() || line[start] == ':') return; // empty or a comment
    const size_t colon = line.find(':', start);
    const std::string_view key =
        line.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::optional<std::string_view> value;
    if (colon != std::string_view::npos) {
        const size_t from = skipSpaces(line, colon + 1);
        if (from < line.size()) value = line.substr(from);
    }
    if (key == "event") {
        if (value) {
            addField(event.event, *value);
        } else {
            event.event.reset();
        }
        return;
    }
    std::optional<std::string>* slot = nullptr;
    if (key == "id") slot = &event.id;
    else if (key == "data") slot = &event.data;
    else if (key == "retry") slot = &event.time;
    if (slot) addField(*slot, value.value_or(std::string_view()));
}

} // namespace

std::optional<int64_t> Event::retryTime() const {
    if (!time) return std::nullopt;
    std::string_view text = *time;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool Event::isRetryOnly() const { return !id && !event && !data && time.has_value(); }

EventStreamParser::EventStreamParser(size_t maxEventBytes)
    : validNewlineCharacters_{"\r\n", "\n", "\r"}, maxEventBytes_(maxEventBytes) {
    for (const auto& lineBreak : validNewlineCharacters_) separators_.push_back(lineBreak + lineBreak);
}

EventStreamParser::Drops EventStreamParser::takeDrops() {
    Drops out = drops_;
    drops_ = {};
    return out;
}

std::optional<EventStreamParser::Separator> EventStreamParser::findSeparator(size_t from) const {
    for (const auto& separator : separators_) {
        const size_t at = dataBuffer_.find(separator, from);
        if (at != std::string::npos) return Separator{at, separator.size()};
    }
    return std::nullopt;
}

void EventStreamParser::keepBlock(std::string_view block, std::vector<std::string>& texts) {
    if (block.size() > maxEventBytes_) {
        ++drops_.oversized;
    } else if (!platform::isValidUtf8(block)) {
        ++drops_.invalidUtf8;
    } else {
        texts.emplace_back(block);
    }
}

void EventStreamParser::cutBlocks(std::vector<std::string>& texts) {
    size_t read = 0;
    // Bytes before `scanned_` hold no separator; one that ends in the new
    // bytes may start just before them.
    size_t from = scanned_ > kSeparatorTail ? scanned_ - kSeparatorTail : 0;
    while (auto separator = findSeparator(from)) {
        if (skipping_) {
            skipping_ = false; // the end of a block already counted as dropped
        } else {
            keepBlock(std::string_view(dataBuffer_).substr(read, separator->position - read), texts);
        }
        read = separator->position + separator->length;
        from = read;
    }
    // What is left holds no separator. A block that has grown past the
    // limit can be dropped now: the separator that ends it starts at the
    // earliest within its last bytes.
    size_t rest = dataBuffer_.size() - read;
    if (!skipping_ && rest > maxEventBytes_ + kSeparatorTail) {
        skipping_ = true;
        ++drops_.oversized;
    }
    if (skipping_ && rest > kSeparatorTail) {
        read = dataBuffer_.size() - kSeparatorTail;
        rest = kSeparatorTail;
    }
    dataBuffer_.erase(0, read);
    scanned_ = rest;
}

std::vector<Event> EventStreamParser::append(std::string_view bytes) {
    dataBuffer_.append(bytes);
    std::vector<std::string> texts;
    cutBlocks(texts);
    std::vector<Event> events;
    events.reserve(texts.size());
    for (const auto& text : texts)
        if (auto event = eventFromBlock(text)) events.push_back(std::move(*event));
    return events;
}

std::optional<Event> EventStreamParser::eventFromBlock(std::string_view text) {
    if (!text.empty() && text.front() == ':') return std::nullopt;
    Event event;
    size_t lineStart = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t n = lineBreakLength(text, pos);
        if (n == 0) {
            ++pos;
            continue;
        }
        readLine(text.substr(lineStart, pos - lineStart), event);
        pos += n;
        lineStart = pos;
    }
    readLine(text.substr(lineStart), event);
    return event;
}
