#pragma once

#include <httplib.h>

#include <sys/socket.h>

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

} // namespace devserver
