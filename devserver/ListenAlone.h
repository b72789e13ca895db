#pragma once

#include <httplib.h>

#include <sys/socket.h>

#include <memory>
#include <string>

namespace devserver {

// httplib's servers set SO_REUSEPORT by default, which lets a second
// listener of the same user bind a port that is already listened on, and
// the kernel then shares the connections between the two. Tests run side by
// side, each with servers on ports picked as free a moment earlier, so a
// stack's API server could end up sharing its port with another test's
// scripted server and lose some of its requests to it. This makes the
// server listen alone: SO_REUSEADDR only (a port left in TIME_WAIT is
// still taken at once), so a taken port fails to bind and the caller picks
// another.
inline void listenAlone(httplib::Server& server) {
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

// Binds the server to host and port (any free port for 0), listening alone
// (above), with a queue of waiting connections as long as the system allows:
// the library's own holds 5, and a crowd connecting at once (a whole group
// opening one red packet) overflows it as soon as the accept loop falls
// behind, as it does on a busy machine; the kernel then answers the
// connections beyond it with SYN cookies, and those whose handshake ends
// while the queue is still full are reset, their requests never served.
// The port bound, or -1.
inline int bindAlone(httplib::Server& server, const std::string& host, int port) {
    // The library hands the options each socket it tries before binding it:
    // the last one is the one bound.
    auto tried = std::make_shared<socket_t>(INVALID_SOCKET);
    server.set_socket_options([tried](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *tried = sock;
    });
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket sets only the queue's length;
    // should it fail, the library's short queue stays.
    if (bound > 0 && *tried != INVALID_SOCKET) ::listen(*tried, SOMAXCONN);
    return bound;
}

} // namespace devserver
