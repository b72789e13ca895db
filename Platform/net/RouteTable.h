#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace platform {

// A snapshot of the machine's network interfaces and routes (getifaddrs,
// /proc/net/route, /proc/net/ipv6_route), answering which interface traffic
// to an address would leave by. Reading it never blocks and never sends
// anything.
class RouteTable {
public:
    struct Address {
        int family = 0; // AF_INET or AF_INET6; 0 when empty
        std::array<uint8_t, 16> bytes{}; // network order; IPv4 uses the first 4

        // A numeric IPv4 or IPv6 address ("[::1]" accepted); IPv4-mapped IPv6
        // addresses become IPv4.
        static std::optional<Address> parse(std::string_view text);
        static std::optional<Address> fromSockaddr(const struct sockaddr* address);
        static Address ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

        bool isLoopback() const;
        bool isUnspecified() const;
        bool matches(const std::array<uint8_t, 16>& prefix, int prefixLength) const;
        bool operator==(const Address& o) const { return family == o.family && bytes == o.bytes; }
    };

    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        std::vector<Address> addresses;

        bool isUsable() const { return up && (running || loopback); }
    };

    struct Route {
        std::string interfaceName;
        int family = 0;
        std::array<uint8_t, 16> destination{};
        int prefixLength = 0;
        uint32_t metric = 0;
        bool usable = false; // up, and not a reject route
    };

    static RouteTable readSystem();
    // The same from given texts (the /proc formats) and interfaces.
    static RouteTable fromText(std::string_view ipv4Routes, std::string_view ipv6Routes,
                               std::vector<Interface> interfaces);
    static std::vector<Route> parseIpv4Routes(std::string_view text);
    static std::vector<Route> parseIpv6Routes(std::string_view text);
    static std::vector<Interface> readInterfaces();

    // The interface that traffic to `address` leaves by, or nothing when no
    // usable interface or route leads there. Loopback addresses and the
    // machine's own addresses are local; an unspecified address (0.0.0.0,
    // ::) asks for the default route.
    std::optional<std::string> interfaceFor(const Address& address) const;
    // The default route's interface: IPv4 first, then IPv6.
    std::optional<std::string> defaultInterface() const;
    std::optional<std::string> loopbackInterface() const;

    const Interface* findInterface(std::string_view name) const;
    const std::vector<Interface>& interfaces() const { return interfaces_; }
    const std::vector<Route>& routes() const { return routes_; }

    // Mobile-data interfaces: ww*, wwan*, rmnet*.
    static bool isCellularInterfaceName(std::string_view name);

private:
    std::optional<std::string> routeFor(const Address& address, bool defaultOnly) const;
    bool interfaceUsable(std::string_view name) const;

    std::vector<Interface> interfaces_;
    std::vector<Route> routes_;
};

} // namespace platform
