/*
 * Checks and repairs UTF-8, folds ASCII case, converts GB18030 to UTF-8 and escapes XML.
 * Validation and repair both walk the text with sequenceAt(), whose byte and unit counts must stay
 * the same as those in Utf16.cpp, or repaired text would lose its UTF-16 offsets. The functions
 * keep no state between calls.
 */
#include "TextUtf8.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// What utf16Length() makes of the sequence at s[i]: its byte length and
// UTF-16 units, and whether it is strictly valid UTF-8 (no overlong forms,
// no encoded surrogates, nothing past U+10FFFF).
struct Sequence {
    size_t bytes;
    size_t units;
    bool valid;
};

Sequence sequenceAt(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t need = 0;
    if (c < 0x80) need = 1;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) need = 2;
    else if ((c & 0xF0) == 0xE0) need = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) need = 4;
    // A bad lead byte or a sequence cut off by the end of the text counts as one byte, so the scan
    // resumes at the very next byte and no good character after it is swallowed.
    if (need == 0 || i + need > s.size()) return {1, 1, false};
    for (size_t k = 1; k < need; ++k) {
        if (!isContinuation(static_cast<unsigned char>(s[i + k]))) return {1, 1, false};
    }
    unsigned char c1 = need > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    bool valid = true;
    // These sequences are well formed but forbidden, so they keep their full length and units and
    // only lose valid: E0 80 80 gives {3, 1, false}.
    if (need == 3) {
        if (c == 0xE0 && c1 < 0xA0) valid = false;  // overlong
        if (c == 0xED && c1 >= 0xA0) valid = false; // a surrogate
    } else if (need == 4) {
        if (c == 0xF0 && c1 < 0x90) valid = false;  // overlong
        if (c == 0xF4 && c1 >= 0x90) valid = false; // past U+10FFFF
    }
    return {need, need == 4 ? 2u : 1u, valid};
}

} // namespace

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        Sequence q = sequenceAt(s, i);
        if (!q.valid) return false;
        i += q.bytes;
    }
    return true;
}

std::string sanitizedUtf8(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        Sequence q = sequenceAt(s, i);
        // One replacement per UTF-16 unit: a stray FF becomes one U+FFFD, while the overlong F0 80
        // 80 80 counts two units and becomes two.
        if (q.valid) out.append(s.substr(i, q.bytes));
        else
            for (size_t u = 0; u < q.units; ++u) out.append(kReplacement);
        i += q.bytes;
    }
    return out;
}

std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Bytes of multi-byte characters lie outside A to Z whether char is signed or not, so they
    // compare exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::optional<std::string> utf8FromGbk(std::string_view text) {
    iconv_t converter = iconv_open("UTF-8", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    bool ok = true;
    // Each pass fills the buffer at most once while iconv moves in and inLeft forward. Empty input
    // skips the loop and gives an empty string, not nullopt.
    while (inLeft > 0) {
        char* next = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(converter, &in, &inLeft, &next, &outLeft);
        out.append(buffer, static_cast<size_t>(next - buffer));
        // E2BIG only means the buffer is full, so the loop goes on with an empty one. Other
        // errors, including a character cut off at the end, discard the whole result.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(converter);
    if (!ok) return std::nullopt;
    return out;
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A single pass never escapes its own output, but entities already in the input are
        // escaped again: "&lt;" becomes "&amp;lt;".
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace platform
