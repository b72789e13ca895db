/*
 * Answers which interface traffic to an address would leave by, from the kernel's route listings
 * and the machine's interface list. readSystem() gathers the three inputs and fromText() parses
 * them into one table, so the same parsing also works on supplied text. Lookups go through
 * interfaceFor() or defaultInterface(), which settle the special cases and leave the rest to
 * routeFor(), where the longest matching prefix wins. Addresses are kept as bytes in network
 * order, with IPv4 in the first four, and that lets one matching routine serve both families.
 */
#include "RouteTable.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace platform {

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path);
    // A file that cannot be opened, such as the IPv6 listing on a system without IPv6, reads as
    // empty text and so gives no routes.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The fields are views into the line, so they must not outlive its text; the parsers copy the
// interface names they keep. Runs of blanks give no empty fields.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class F>
void forEachLine(std::string_view text, F&& f) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still handed over, while a final newline adds no empty
        // line after it.
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<uint64_t> parseHex(std::string_view s) {
    // Sixteen digits fill 64 bits exactly, so the shift below cannot lose any. A "0x" prefix is
    // refused because 'x' is not a digit.
    if (s.empty() || s.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    return v;
}

int prefixFromMask(const uint8_t* mask) {
    int bits = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = mask[i];
        while (b & 0x80) {
            ++bits;
            b = static_cast<uint8_t>(b << 1);
        }
        if (mask[i] != 0xFF) break;
    }
    return bits;
}

} // namespace

// ---------------------------------------------------------------- addresses

RouteTable::Address RouteTable::Address::ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    Address r;
    r.family = AF_INET;
    r.bytes[0] = a;
    r.bytes[1] = b;
    r.bytes[2] = c;
    r.bytes[3] = d;
    return r;
}

std::optional<RouteTable::Address> RouteTable::Address::parse(std::string_view text) {
    std::string s(text);
    // Accepts the bracketed form used in URLs, "[::1]". An empty pair leaves an empty string,
    // which inet_pton refuses.
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    Address r;
    in_addr v4{};
    if (::inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        r.family = AF_INET;
        std::memcpy(r.bytes.data(), &v4, 4);
        return r;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = v6;
        // Goes through fromSockaddr() so that a mapped address gets the same IPv4 form whether it
        // came as text or from a socket.
        return fromSockaddr(reinterpret_cast<const sockaddr*>(&sa));
    }
    return std::nullopt;
}

std::optional<RouteTable::Address> RouteTable::Address::fromSockaddr(const struct sockaddr* address) {
    // getifaddrs() may list an interface with no address, so null is an expected input here.
    if (!address) return std::nullopt;
    Address r;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        r.family = AF_INET;
        std::memcpy(r.bytes.data(), &in->sin_addr, 4);
        return r;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const uint8_t* b = in6->sin6_addr.s6_addr;
        static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(b, kMapped, 12) == 0) {
            r.family = AF_INET;
            std::memcpy(r.bytes.data(), b + 12, 4);
        } else {
            r.family = AF_INET6;
            std::memcpy(r.bytes.data(), b, 16);
        }
        return r;
    }
    return std::nullopt;
}

bool RouteTable::Address::isLoopback() const {
    if (family == AF_INET) return bytes[0] == 127;
    if (family == AF_INET6) {
        for (int i = 0; i < 15; ++i)
            if (bytes[i] != 0) return false;
        return bytes[15] == 1;
    }
    return false;
}

bool RouteTable::Address::isUnspecified() const {
    int n = family == AF_INET ? 4 : 16;
    for (int i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    // An address with no family set is not "unspecified", even with all bytes zero.
    return family != 0;
}

bool RouteTable::Address::matches(const std::array<uint8_t, 16>& prefix, int prefixLength) const {
    int maxBits = family == AF_INET ? 32 : 128;
    if (prefixLength < 0 || prefixLength > maxBits) return false;
    int full = prefixLength / 8;
    for (int i = 0; i < full; ++i)
        if (bytes[i] != prefix[i]) return false;
    int rest = prefixLength % 8;
    // Also keeps a full-length IPv6 prefix from reading bytes[16], one past the end.
    if (rest == 0) return true;
    auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (bytes[full] & mask) == (prefix[full] & mask);
}

// ---------------------------------------------------------------- parsing

std::vector<RouteTable::Route> RouteTable::parseIpv4Routes(std::string_view text) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT,
    // addresses as the kernel's 32-bit values in this machine's byte order.
    std::vector<Route> routes;
    forEachLine(text, [&](std::string_view line) {
        auto f = splitFields(line);
        // Skips the heading and short lines; index 7 is the highest read below. A return here
        // leaves only this line, not the whole parse.
        if (f.size() < 8 || f[0] == "Iface") return;
        auto dest = parseHex(f[1]);
        auto flags = parseHex(f[3]);
        auto metric = parseHex(f[6]);
        auto mask = parseHex(f[7]);
        if (!dest || !flags || !metric || !mask) return;
        Route r;
        r.interfaceName = std::string(f[0]);
        r.family = AF_INET;
        auto d = static_cast<uint32_t>(*dest);
        auto m = static_cast<uint32_t>(*mask);
        // Copying the value's memory restores network order. On a little-endian machine "0000A8C0"
        // is stored as C0 A8 00 00, which is 192.168.0.0.
        std::memcpy(r.destination.data(), &d, 4);
        uint8_t maskBytes[4];
        std::memcpy(maskBytes, &m, 4);
        r.prefixLength = prefixFromMask(maskBytes);
        r.metric = static_cast<uint32_t>(*metric);
        // A reject route is listed but refuses its traffic, so being up is not enough to make it
        // usable.
        r.usable = (*flags & RTF_UP) && !(*flags & RTF_REJECT);
        routes.push_back(std::move(r));
    });
    return routes;
}

std::vector<RouteTable::Route> RouteTable::parseIpv6Routes(std::string_view text) {
    // dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface,
    // addresses as 32 hex digits in network order.
    std::vector<Route> routes;
    forEachLine(text, [&](std::string_view line) {
        auto f = splitFields(line);
        // The exact length makes the sixteen two-digit slices below valid, and ten fields are
        // needed to reach the interface name at index 9.
        if (f.size() < 10 || f[0].size() != 32) return;
        Route r;
        r.family = AF_INET6;
        for (int i = 0; i < 16; ++i) {
            auto byte = parseHex(f[0].substr(static_cast<size_t>(i) * 2, 2));
            if (!byte) return;
            r.destination[static_cast<size_t>(i)] = static_cast<uint8_t>(*byte);
        }
        auto prefix = parseHex(f[1]);
        auto metric = parseHex(f[5]);
        auto flags = parseHex(f[8]);
        // The prefix length is hexadecimal too, so "40" means 64. Anything above 128 is dropped
        // with its line.
        if (!prefix || !metric || !flags || *prefix > 128) return;
        r.prefixLength = static_cast<int>(*prefix);
        r.metric = static_cast<uint32_t>(*metric);
        r.usable = (*flags & RTF_UP) && !(*flags & RTF_REJECT);
        r.interfaceName = std::string(f[9]);
        routes.push_back(std::move(r));
    });
    return routes;
}

std::vector<RouteTable::Interface> RouteTable::readInterfaces() {
    std::vector<Interface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_name) continue;
        Interface* iface = nullptr;
        // getifaddrs() gives one entry per address, so entries with the same name are merged. The
        // pointer is looked up afresh for each entry because push_back may move the vector's
        // elements.
        for (auto& existing : out)
            if (existing.name == it->ifa_name) iface = &existing;
        if (!iface) {
            out.push_back(Interface{});
            iface = &out.back();
            iface->name = it->ifa_name;
        }
        iface->up = iface->up || (it->ifa_flags & IFF_UP);
        iface->running = iface->running || (it->ifa_flags & IFF_RUNNING);
        iface->loopback = iface->loopback || (it->ifa_flags & IFF_LOOPBACK);
        // Link-layer entries have another address family: they add no address, but their flags
        // still count.
        if (auto addr = Address::fromSockaddr(it->ifa_addr)) iface->addresses.push_back(*addr);
    }
    ::freeifaddrs(list);
    return out;
}

RouteTable RouteTable::fromText(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                std::vector<Interface> interfaces) {
    RouteTable t;
    t.interfaces_ = std::move(interfaces);
    t.routes_ = parseIpv4Routes(ipv4Routes);
    auto v6 = parseIpv6Routes(ipv6Routes);
    t.routes_.insert(t.routes_.end(), v6.begin(), v6.end());
    return t;
}

RouteTable RouteTable::readSystem() {
    // The three reads are not one atomic snapshot. A route whose interface is absent from the list
    // is simply passed over by the lookups.
    return fromText(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), readInterfaces());
}

// ---------------------------------------------------------------- lookups

const RouteTable::Interface* RouteTable::findInterface(std::string_view name) const {
    for (const auto& i : interfaces_)
        if (i.name == name) return &i;
    return nullptr;
}

bool RouteTable::interfaceUsable(std::string_view name) const {
    const Interface* i = findInterface(name);
    return i && i->isUsable();
}

std::optional<std::string> RouteTable::loopbackInterface() const {
    // Asks only for the up flag, not for isUsable() as the other lookups do.
    for (const auto& i : interfaces_)
        if (i.loopback && i.up) return i.name;
    return std::nullopt;
}

std::optional<std::string> RouteTable::routeFor(const Address& address, bool defaultOnly) const {
    const Route* best = nullptr;
    for (const auto& r : routes_) {
        if (r.family != address.family || !r.usable) continue;
        if (defaultOnly && r.prefixLength != 0) continue;
        if (!address.matches(r.destination, r.prefixLength)) continue;
        // Checked before the comparison, so a route through an interface that is down cannot hide
        // a less specific one that works.
        if (!interfaceUsable(r.interfaceName)) continue;
        if (!best || r.prefixLength > best->prefixLength ||
            (r.prefixLength == best->prefixLength && r.metric < best->metric))
            best = &r;
    }
    if (!best) return std::nullopt;
    return best->interfaceName;
}

std::optional<std::string> RouteTable::interfaceFor(const Address& address) const {
    if (address.family != AF_INET && address.family != AF_INET6) return std::nullopt;
    if (address.isLoopback()) return loopbackInterface();
    if (address.isUnspecified()) return routeFor(address, true);
    // One of this machine's own addresses is answered with the interface that holds it, without
    // needing a route.
    for (const auto& i : interfaces_) {
        if (!i.isUsable()) continue;
        for (const auto& a : i.addresses)
            if (a == address) return i.name;
    }
    return routeFor(address, false);
}

std::optional<std::string> RouteTable::defaultInterface() const {
    Address any4;
    any4.family = AF_INET;
    // IPv6 is consulted only when IPv4 has no usable default route. The address bytes play no
    // part, since a zero-length prefix compares none; only the family matters.
    if (auto v4 = routeFor(any4, true)) return v4;
    Address any6;
    any6.family = AF_INET6;
    return routeFor(any6, true);
}

bool RouteTable::isCellularInterfaceName(std::string_view name) {
    // Tests the start of the name only: "wwan0" and "rmnet_data0" count as cellular, "wlan0" does
    // not.
    return name.rfind("ww", 0) == 0 || name.rfind("rmnet", 0) == 0;
}

} // namespace platform
