/*
 * Reads the DNS and IP names out of a PEM certificate and decides whether a list of such names
 * covers a host. The PEM text is decoded to DER bytes, the subject alternative name extension is
 * located in them, and its entries are collected as strings. Parsing walks tag-length-value
 * headers, each bounded by the end of its enclosing element. Unreadable input gives an empty or
 * shorter list rather than an error, and an empty list covers no host. No state is kept between
 * calls.
 */
#include "XmppStreamCertificate.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include "TextUtf8.h"

namespace platform {
namespace {

std::vector<uint8_t> decodeBase64(const std::string& pem) {
    std::vector<uint8_t> out;
    const auto begin = pem.find("-----BEGIN CERTIFICATE-----");
    if (begin == std::string::npos) return out;
    const auto start = pem.find('\n', begin);
    const auto end = pem.find("-----END CERTIFICATE-----", begin);
    if (start == std::string::npos || end == std::string::npos || end < start) return out;
    // Each character adds 6 bits and a byte leaves once 8 are pending, so "TUlJ" gives 4d 49 49.
    // Line breaks and '=' padding are skipped, and leftover bits at the end are dropped.
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = start; i < end; ++i) {
        const char c = pem[i];
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    return out;
}

struct Tlv {
    uint8_t tag;
    size_t valueStart;
    size_t valueLength;
};

// One DER header at `pos` inside [0, limit).
std::optional<Tlv> readTlv(const std::vector<uint8_t>& der, size_t pos, size_t limit) {
    if (pos + 2 > limit) return std::nullopt;
    Tlv t{der[pos], 0, 0};
    size_t p = pos + 1;
    size_t len = der[p++];
    // Long form: the low seven bits count the length bytes that follow, so 82 01 2c means 300. A
    // count of 0 is the indefinite form, which DER forbids.
    if (len & 0x80) {
        const size_t count = len & 0x7f;
        if (count == 0 || count > 4 || p + count > limit) return std::nullopt;
        len = 0;
        for (size_t i = 0; i < count; ++i) len = (len << 8) | der[p++];
    }
    // Callers index the value without further checks, relying on this bound.
    if (p + len > limit) return std::nullopt;
    t.valueStart = p;
    t.valueLength = len;
    return t;
}

void readGeneralNames(const std::vector<uint8_t>& der, size_t start, size_t limit,
                      std::vector<std::string>& names) {
    auto seq = readTlv(der, start, limit);
    if (!seq || seq->tag != 0x30) return;
    size_t p = seq->valueStart;
    const size_t end = seq->valueStart + seq->valueLength;
    while (p < end) {
        auto gn = readTlv(der, p, end);
        // A malformed entry ends the walk, but names already collected stay in the list.
        if (!gn) return;
        const auto* value = der.data() + gn->valueStart;
        if (gn->tag == 0x82) { // dNSName
            names.emplace_back(reinterpret_cast<const char*>(value), gn->valueLength);
        } else if (gn->tag == 0x87) { // iPAddress
            char text[INET6_ADDRSTRLEN] = {};
            // The value length picks the address family; an entry of another length is skipped.
            if (gn->valueLength == 4 && inet_ntop(AF_INET, value, text, sizeof text))
                names.emplace_back(text);
            else if (gn->valueLength == 16 && inet_ntop(AF_INET6, value, text, sizeof text))
                names.emplace_back(text);
        }
        p = gn->valueStart + gn->valueLength;
    }
}

} // namespace

std::vector<std::string> XmppStreamCertificate::subjectAltNames(const std::string& pem) {
    std::vector<std::string> names;
    const auto der = decodeBase64(pem);
    // The extension is found by its identifier (2.5.29.17), then read as
    // extnID, optional critical flag, OCTET STRING holding GeneralNames.
    static const uint8_t oid[] = {0x06, 0x03, 0x55, 0x1d, 0x11};
    auto it = std::search(der.begin(), der.end(), std::begin(oid), std::end(oid));
    if (it == der.end()) return names;
    size_t p = static_cast<size_t>(it - der.begin()) + sizeof oid;
    auto next = readTlv(der, p, der.size());
    // DER omits the flag when it is false, so the OCTET STRING may come directly after the
    // identifier.
    if (next && next->tag == 0x01) { // critical
        p = next->valueStart + next->valueLength;
        next = readTlv(der, p, der.size());
    }
    if (!next || next->tag != 0x04) return names;
    readGeneralNames(der, next->valueStart, next->valueStart + next->valueLength, names);
    return names;
}

bool XmppStreamCertificate::namesCover(const std::vector<std::string>& names,
                                       const std::string& host) {
    const std::string h = platform::asciiLowercase(host);
    if (h.empty()) return false;
    for (const auto& n : names) {
        const std::string name = platform::asciiLowercase(n);
        if (name == h) return true;
        if (name.size() > 2 && name.compare(0, 2, "*.") == 0) {
            const auto dot = h.find('.');
            // Comparing from the host's first dot limits the wildcard to one label:
            // "*.example.org" covers "chat.example.org", but neither "a.chat.example.org" nor
            // "example.org".
            if (dot != std::string::npos && dot > 0 && h.substr(dot) == name.substr(1)) return true;
        }
    }
    return false;
}

} // namespace platform
