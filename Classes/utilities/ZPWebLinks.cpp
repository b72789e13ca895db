#include "ZPWebLinks.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#ifdef ZPCHAT_HAVE_LIBPSL
#include <libpsl.h>
#else
#include <array>
#endif

#include <cstring>
#include <optional>
#include <string>

namespace {

// One code point of `s` at byte `i` and its length in bytes (a bad byte
// counts as one unit of its own).
struct ZPWebLinksCodePoint {
    UChar32 value = 0;
    size_t length = 1;
};

ZPWebLinksCodePoint zpWebLinksDecode(std::string_view s, size_t i) {
    int32_t at = int32_t(i);
    UChar32 c = 0;
    U8_NEXT(s.data(), at, int32_t(s.size()), c);
    return {c, size_t(at) - i};
}

bool zpWebLinksIsAsciiAlnum(UChar32 c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters of the scripts written without spaces between words: next to an
// address they are the sentence around it rather than a part of its host.
bool zpWebLinksIsSpacelessScript(UChar32 c) {
    if (c < 0x80) return false;
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN: case USCRIPT_HIRAGANA: case USCRIPT_KATAKANA: case USCRIPT_HANGUL:
    case USCRIPT_THAI: case USCRIPT_LAO: case USCRIPT_KHMER: case USCRIPT_MYANMAR:
        return true;
    default: return false;
    }
}

bool zpWebLinksIsHostChar(UChar32 c) {
    if (c < 0) return false;
    if (c < 0x80) return zpWebLinksIsAsciiAlnum(c) || c == '-' || c == '.';
    if (u_isalnum(c)) return true;
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool zpWebLinksIsPathChar(char c) {
    return zpWebLinksIsAsciiAlnum(static_cast<unsigned char>(c)) ||
           (c != 0 && std::strchr(".-~!@#$%^&*+?:_/=<>", c) != nullptr);
}

bool zpWebLinksStartsWithNoCase(std::string_view s, size_t i, std::string_view prefix) {
    if (s.size() - i < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k) {
        char c = s[i + k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[k]) return false;
    }
    return true;
}

// The length of the scheme ("http://", "https://", "ftp://") at `i`, or 0.
size_t zpWebLinksSchemeAt(std::string_view s, size_t i) {
    for (const std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (zpWebLinksStartsWithNoCase(s, i, scheme)) return scheme.size();
    }
    return 0;
}

std::string zpWebLinksLower(std::string_view label) {
    std::string lower;
    icu::UnicodeString::fromUTF8(icu::StringPiece(label.data(), int32_t(label.size()))).toLower().toUTF8String(lower);
    return lower;
}

// Whether `host` has two or more labels, none empty, and (for a bare host)
// ends in a known top-level name.
bool zpWebLinksHostIsWhole(std::string_view host, bool bare) {
    const size_t lastDot = host.rfind('.');
    if (lastDot == std::string_view::npos || host.front() == '.') return false;
    if (host.find("..") != std::string_view::npos || lastDot + 1 == host.size()) return false;
    return !bare || zpIsKnownTopLevelName(host.substr(lastDot + 1));
}

// The end of the address whose host runs over [hostStart, hostEnd), or
// none when that host is not an address's.
std::optional<size_t> zpWebLinksAddressEnd(std::string_view s, size_t hostStart, size_t hostEnd, bool bare) {
    while (hostEnd > hostStart && (s[hostEnd - 1] == '.' || s[hostEnd - 1] == '-')) --hostEnd;
    if (hostEnd == hostStart || !zpWebLinksHostIsWhole(s.substr(hostStart, hostEnd - hostStart), bare)) {
        return std::nullopt;
    }
    size_t end = hostEnd;
    const size_t n = s.size();
    if (end + 1 < n && s[end] == ':' && s[end + 1] >= '0' && s[end + 1] <= '9') {
        ++end;
        while (end < n && s[end] >= '0' && s[end] <= '9') ++end;
    }
    if (end < n && s[end] == '/') {
        ++end;
        while (end < n && zpWebLinksIsPathChar(s[end])) ++end;
        while (std::strchr(".!?:", s[end - 1]) != nullptr) --end;
    }
    return end;
}

// What a host character is as a part of a host: a dot or dash joins any
// label; letters of a script written without spaces and other letters and
// digits never share a host (where they meet, one word of the sentence
// ends and an address begins).
enum class ZPWebLinksKind { None, Joiner, Spaceless, Other };

ZPWebLinksKind zpWebLinksKindOf(UChar32 c) {
    if (!zpWebLinksIsHostChar(c)) return ZPWebLinksKind::None;
    if (c == '.' || c == '-') return ZPWebLinksKind::Joiner;
    return zpWebLinksIsSpacelessScript(c) ? ZPWebLinksKind::Spaceless : ZPWebLinksKind::Other;
}

// The end of the host run from `start`: host characters of one kind.
size_t zpWebLinksHostRunEnd(std::string_view s, size_t start) {
    ZPWebLinksKind kind = ZPWebLinksKind::Joiner;
    size_t end = start;
    while (end < s.size()) {
        const ZPWebLinksCodePoint c = zpWebLinksDecode(s, end);
        const ZPWebLinksKind next = zpWebLinksKindOf(c.value);
        if (next == ZPWebLinksKind::None) break;
        if (next != ZPWebLinksKind::Joiner) {
            if (kind != ZPWebLinksKind::Joiner && next != kind) break;
            kind = next;
        }
        end += c.length;
    }
    return end;
}

// The kind of the character that ends at byte `i` (> 0).
ZPWebLinksKind zpWebLinksKindBefore(std::string_view s, size_t i) {
    size_t back = i - 1;
    while (back > 0 && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80) --back;
    return zpWebLinksKindOf(zpWebLinksDecode(s, back).value);
}

} // namespace

bool zpIsKnownTopLevelName(std::string_view label) {
    if (label.empty() || label.find('.') != std::string_view::npos) return false;
    const std::string lower = zpWebLinksLower(label);
#ifdef ZPCHAT_HAVE_LIBPSL
    return psl_is_public_suffix2(psl_builtin(), lower.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
#else
    static constexpr std::array<std::string_view, 17> kNames = {"com", "cn", "cc", "top", "xyz", "edu",
                                                                "gov", "mil", "net", "org", "biz", "info",
                                                                "name", "museum", "us", "ca", "uk"};
    for (const std::string_view name : kNames) {
        if (name == lower) return true;
    }
    return false;
#endif
}

std::vector<platform::TextRange> zpFindWebLinks(std::string_view text) {
    std::vector<platform::TextRange> found;
    const size_t n = text.size();
    // The kind of the character before `i` (a bare host starts where the
    // kind changes).
    ZPWebLinksKind before = ZPWebLinksKind::None;
    size_t i = 0;
    while (i < n) {
        const size_t scheme = zpWebLinksSchemeAt(text, i);
        const ZPWebLinksCodePoint here = zpWebLinksDecode(text, i);
        const ZPWebLinksKind kind = zpWebLinksKindOf(here.value);
        const bool bare = scheme == 0;
        if (bare && (kind == ZPWebLinksKind::None || kind == ZPWebLinksKind::Joiner || kind == before ||
                     before == ZPWebLinksKind::Joiner)) {
            before = kind;
            i += here.length;
            continue;
        }
        const size_t hostStart = i + scheme;
        const size_t runEnd = zpWebLinksHostRunEnd(text, hostStart);
        if (const std::optional<size_t> end = zpWebLinksAddressEnd(text, hostStart, runEnd, bare)) {
            found.push_back(platform::TextRange{platform::utf16Length(text.substr(0, i)),
                                                platform::utf16Length(text.substr(i, *end - i))});
            i = *end;
            before = zpWebLinksKindBefore(text, i);
        } else if (bare) {
            // No address starts inside a run that is none.
            i = runEnd;
            before = zpWebLinksKindBefore(text, i);
        } else {
            // The scheme's own letters are no host.
            before = kind;
            i += 1;
        }
    }
    return found;
}
