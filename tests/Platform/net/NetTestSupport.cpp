/*
 * Loopback sockets and byte patterns for the network tests. Both socket classes get their
 * descriptor and port from one helper, which lets the kernel choose a free port; one stops at the
 * bound socket, the other listens and serves from a thread of its own. That thread and its
 * destructor share the stop flag and the descriptor.
 */
#include "NetTestSupport.h"

#include <arpa/inet.h>
#include <fstream>
#include <sstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int bindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string patternBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    // 131 is odd, so the 256 values of i in one block give 256 different bytes, and i >> 8 shifts
    // the next block by one: with seed 0, index 0 holds 0 and index 256 holds 1.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

ClosedPort::ClosedPort() { fd_ = bindLoopback(port_); }

ClosedPort::~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
}

RawReplyServer::RawReplyServer(std::string bytes) {
    fd_ = bindLoopback(port_);
    ::listen(fd_, 4);
    thread_ = std::thread([this, bytes = std::move(bytes)] {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The wait is cut into 50 ms turns so that the loop sees stop_ soon even when no
            // client comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
                pollfd cp{c, POLLIN, 0};
                if (::poll(&cp, 1, 50) <= 0) continue;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            ssize_t sent = ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            (void)sent;
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    });
}

RawReplyServer::~RawReplyServer() {
    stop_ = true;
    // Joined before the descriptor is closed, because the thread still polls and accepts on it.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}
