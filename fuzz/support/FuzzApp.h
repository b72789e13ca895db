#pragma once

// What every fuzz target shares: the app as one input finds it, and the
// ways a target reads its input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fuzz {

// The signed-in user of every target, a friend of theirs and a group room.
inline constexpr const char* kMe = "10050";
inline constexpr const char* kPeer = "10060";
inline constexpr const char* kRoom = "0123456789abcdef0123456789abcdef";
// The XMPP domain of the server configuration.
inline constexpr const char* kDomain = "localhost";

// The app as one input finds it, made anew for every input: a fresh
// temporary app home, fresh shared objects of the store, the API client, the
// XMPP session (with no connection: what it sends goes nowhere) and the app
// shell (the constants, read-only, are loaded once), the main run loop on a manual clock that never moves (no timer
// fires, no request is sent), the interface texts in English, the XMPP
// domain kDomain, the signed-in user (none for an empty id) and the log
// captured in memory (on stderr as well when ZPCHAT_FUZZ_LOG is set). On
// destruction every shared object is reset and the home removed, so no
// input sees what an earlier one left.
class App {
public:
    explicit App(const std::string& userId = kMe);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const std::string& home() const;
    // Moves the manual clock on, firing the timers that fall due.
    void advance(double seconds);
    // Stores the rows a signed-in user has: a friend (kPeer) and a group
    // room (kRoom).
    void addContacts();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The input as text (the bytes as they are).
inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Ends the process as a crash, naming `what`, when `ok` is false: a
// property of the code under test did not hold.
void check(bool ok, const char* what);

// Reads the input front to back: small numbers that steer a target, then
// the rest as bytes. Past the end every number is 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t word() {
        const uint16_t high = byte();
        return static_cast<uint16_t>(high << 8 | byte());
    }
    size_t left() const { return size_ - pos_; }
    std::string_view take(size_t n) {
        n = n < left() ? n : left();
        std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }
    std::string_view rest() { return take(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
