/*
 * Keeps UTF-8 text beside a list of attribute runs measured in UTF-16 units, and edits the two
 * together. An edit clamps its offsets to whole characters, turns them into byte offsets for the
 * text, and splits the runs at the edges so that entire runs can be moved, erased or changed. It
 * ends in normalize(), which joins equal neighbours again; length(), lookups and comparison rely
 * on the runs being contiguous and maximal.
 */
#include "AttributedString.h"

#include "TextUtf8.h"

#include <algorithm>
#include <utility>

namespace platform {

// A field added to TextAttributes needs a line here, in operator== and in setFields(). Left out of
// operator==, it would let normalize() merge runs that differ in it.
void TextAttributes::mergeMissingFrom(const TextAttributes& other) {
    if (!font) font = other.font;
    if (!foregroundColor) foregroundColor = other.foregroundColor;
    if (!backgroundColor) backgroundColor = other.backgroundColor;
    if (!underline) underline = other.underline;
    if (!underlineColor) underlineColor = other.underlineColor;
    if (!link) link = other.link;
    if (!paragraphStyle) paragraphStyle = other.paragraphStyle;
    if (!kern) kern = other.kern;
    if (!attachment) attachment = other.attachment;
}

bool TextAttributes::operator==(const TextAttributes& o) const {
    // Attachments are the same when they are the same object.
    return font == o.font && foregroundColor == o.foregroundColor && backgroundColor == o.backgroundColor &&
           underline == o.underline && underlineColor == o.underlineColor && link == o.link &&
           paragraphStyle == o.paragraphStyle && kern == o.kern && attachment == o.attachment;
}

namespace {

using Run = AttributedString::Run;

// Makes a run boundary at `location` and returns the index of the run that
// starts there (runs.size() at the end).
size_t splitAt(std::vector<Run>& runs, size_t location) {
    // Finds the first run starting after `location`, so the run before it is the one to cut. With
    // runs [0,5) and [5,9), location 7 cuts the second into [5,7) and [7,9) and returns 2.
    auto it = std::upper_bound(runs.begin(), runs.end(), location,
                               [](size_t loc, const Run& r) { return loc < r.range.location; });
    // The first run starts at 0, so this happens when there are no runs.
    if (it == runs.begin()) return 0;
    size_t i = static_cast<size_t>(it - runs.begin()) - 1;
    Run& r = runs[i];
    if (r.range.location == location) return i;
    if (location >= r.range.end()) return i + 1;
    // The copy is made before the head is shortened. `r` points into the vector and must not be
    // used after the insert, which may move the elements.
    Run tail = r;
    tail.range = {location, r.range.end() - location};
    r.range.length = location - r.range.location;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    return i + 1;
}

// Here the fields set in `from` win, the reverse of mergeMissingFrom(). An unset field cannot
// clear one; setAttributes() does that.
void setFields(TextAttributes& into, const TextAttributes& from) {
    if (from.font) into.font = from.font;
    if (from.foregroundColor) into.foregroundColor = from.foregroundColor;
    if (from.backgroundColor) into.backgroundColor = from.backgroundColor;
    if (from.underline) into.underline = from.underline;
    if (from.underlineColor) into.underlineColor = from.underlineColor;
    if (from.link) into.link = from.link;
    if (from.paragraphStyle) into.paragraphStyle = from.paragraphStyle;
    if (from.kern) into.kern = from.kern;
    if (from.attachment) into.attachment = from.attachment;
}

} // namespace

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(isValidUtf8(text) ? std::move(text) : sanitizedUtf8(text)) {
    // Measured on text_, since `text` may have been moved from. An empty text gets no run, so
    // attributes given with it are dropped.
    size_t n = utf16Length(text_);
    if (n > 0) runs_.push_back({{0, n}, std::move(attributes)});
}

AttributedString AttributedString::withAttachment(std::shared_ptr<TextAttachment> attachment,
                                                  TextAttributes attributes) {
    attributes.attachment = std::move(attachment);
    // The bytes are U+FFFC in UTF-8: three bytes, but one UTF-16 unit, so the string has length 1.
    return AttributedString("\xEF\xBF\xBC", std::move(attributes));
}

// Read from the last run instead of counting the text, so the runs must cover the text whenever
// this is called.
size_t AttributedString::length() const { return runs_.empty() ? 0 : runs_.back().range.end(); }

namespace {

// A UTF-16 offset clamped to the text and moved to the start of the
// character it falls in (the middle of a surrogate pair is not a place to
// cut UTF-8).
size_t characterStart(const std::string& text, size_t total, size_t location) {
    location = std::min(location, total);
    return utf16OffsetForUtf8(text, utf8OffsetForUtf16(text, location));
}

// A range clamped to the text, widened to whole characters.
TextRange snapped(const std::string& text, size_t total, TextRange range) {
    size_t start = std::min(range.location, total);
    // Compared with what is left of the text, because start + length could overflow for a huge
    // length.
    size_t end = range.length > total - start ? total : start + range.length;
    size_t snappedStart = characterStart(text, total, start);
    size_t snappedEnd = characterStart(text, total, end);
    // The end fell inside a surrogate pair and was moved back to its start; two units more take in
    // the pair. For "a" and an emoji (total 3), range {0, 2} has its end moved to 1, then to 3.
    if (snappedEnd < end) snappedEnd = std::min(total, snappedEnd + 2);
    return {snappedStart, snappedEnd - snappedStart};
}

} // namespace

AttributedString AttributedString::concatenate(std::vector<AttributedString> pieces) {
    if (pieces.empty()) return {};
    while (pieces.size() > 1) {
        std::vector<AttributedString> joined;
        joined.reserve((pieces.size() + 1) / 2);
        for (size_t i = 0; i < pieces.size(); i += 2) {
            // An odd last piece goes up a level unjoined: five pieces become three, then two, then
            // one.
            if (i + 1 < pieces.size()) pieces[i].append(pieces[i + 1]);
            joined.push_back(std::move(pieces[i]));
        }
        pieces = std::move(joined);
    }
    return std::move(pieces.front());
}

void AttributedString::append(const AttributedString& other) { insert(length(), other); }

void AttributedString::append(std::string_view text, const TextAttributes& attributes) {
    insert(length(), AttributedString(std::string(text), attributes));
}

void AttributedString::insert(size_t location, const AttributedString& other) {
    if (other.text_.empty()) return;
    // Inserting a string into itself would change the text and runs while they are being read, so
    // a copy is inserted.
    if (&other == this) {
        AttributedString copy = other;
        insert(location, copy);
        return;
    }
    size_t total = length();
    location = characterStart(text_, total, location);
    text_.insert(utf8OffsetForUtf16(text_, location), other.text_);
    size_t added = other.length();
    size_t i = splitAt(runs_, location);
    // The runs after the split move right and leave a gap that the inserted runs fill exactly. Two
    // units put at 3 in [0,5) give [0,3), [3,5) and [5,7).
    for (size_t j = i; j < runs_.size(); ++j) runs_[j].range.location += added;
    std::vector<Run> inserted = other.runs_;
    for (Run& r : inserted) r.range.location += location;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), inserted.begin(), inserted.end());
    normalize();
}

void AttributedString::deleteCharacters(TextRange range) {
    size_t total = length();
    TextRange r = snapped(text_, total, range);
    if (r.length == 0) return;
    // Both byte offsets are taken before the erase, while the runs and the text still agree.
    size_t byteStart = utf8OffsetForUtf16(text_, r.location);
    size_t byteEnd = utf8OffsetForUtf16(text_, r.end());
    text_.erase(byteStart, byteEnd - byteStart);
    size_t i = splitAt(runs_, r.location);
    // The second split is at or after the first, so index `i` stays right.
    size_t j = splitAt(runs_, r.end());
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i), runs_.begin() + static_cast<std::ptrdiff_t>(j));
    for (size_t k = i; k < runs_.size(); ++k) runs_[k].range.location -= r.length;
    normalize();
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& with) {
    if (&with == this) {
        AttributedString copy = with;
        replaceCharacters(range, copy);
        return;
    }
    // Snapped here as well, because the insertion must go to the widened start and not to the one
    // the caller gave.
    TextRange r = snapped(text_, length(), range);
    deleteCharacters(r);
    insert(r.location, with);
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    TextRange r = snapped(text_, length(), range);
    if (r.length == 0) return;
    size_t i = splitAt(runs_, r.location);
    size_t j = splitAt(runs_, r.end());
    for (size_t k = i; k < j; ++k) setFields(runs_[k].attributes, attributes);
    normalize();
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    TextRange r = snapped(text_, length(), range);
    if (r.length == 0) return;
    size_t i = splitAt(runs_, r.location);
    size_t j = splitAt(runs_, r.end());
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i), runs_.begin() + static_cast<std::ptrdiff_t>(j));
    // One run takes the place of the erased ones. The text length does not change, so the later
    // runs keep their locations.
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), Run{r, attributes});
    normalize();
}

TextAttributes AttributedString::attributesAt(size_t location, TextRange* effectiveRange) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), location,
                               [](size_t loc, const Run& r) { return loc < r.range.location; });
    // At or past the end there are no attributes, and the effective range is empty at the clamped
    // location.
    if (it == runs_.begin() || location >= length()) {
        if (effectiveRange) *effectiveRange = {std::min(location, length()), 0};
        return {};
    }
    const Run& r = *(it - 1);
    if (effectiveRange) *effectiveRange = r.range;
    return r.attributes;
}

std::vector<AttributedString::Run> AttributedString::runs() const { return runs_; }

AttributedString AttributedString::substring(TextRange range) const {
    TextRange r = snapped(text_, length(), range);
    AttributedString out;
    if (r.length == 0) return out;
    size_t byteStart = utf8OffsetForUtf16(text_, r.location);
    size_t byteEnd = utf8OffsetForUtf16(text_, r.end());
    out.text_ = text_.substr(byteStart, byteEnd - byteStart);
    // Each run is cut to its overlap with the range and shifted to start from 0: run [2,8) under
    // range [5,10) becomes {0, 3}. Neighbours already differ, so nothing needs merging.
    for (const Run& run : runs_) {
        size_t s = std::max(run.range.location, r.location);
        size_t e = std::min(run.range.end(), r.end());
        if (s < e) out.runs_.push_back({{s - r.location, e - s}, run.attributes});
    }
    return out;
}

bool AttributedString::operator==(const AttributedString& o) const {
    if (text_ != o.text_ || runs_.size() != o.runs_.size()) return false;
    // Comparing run by run is enough because normalize() leaves one way to divide a given text.
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i].range != o.runs_[i].range || !(runs_[i].attributes == o.runs_[i].attributes)) return false;
    }
    return true;
}

void AttributedString::normalize() {
    std::vector<Run> merged;
    merged.reserve(runs_.size());
    for (Run& r : runs_) {
        if (r.range.length == 0) continue;
        // `merged.back()` grows as equal neighbours arrive, so a chain of equal runs collapses
        // into one in a single pass.
        if (!merged.empty() && merged.back().range.end() == r.range.location &&
            merged.back().attributes == r.attributes) {
            merged.back().range.length += r.range.length;
        } else {
            merged.push_back(std::move(r));
        }
    }
    runs_ = std::move(merged);
}

} // namespace platform
