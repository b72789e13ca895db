// The API server listens on its port alone: a port some other server (of
// another test, say, with httplib's default of sharing the port) listens
// on already is refused at start, so the caller picks another port, instead
// of the kernel splitting the server's requests between the two.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace {

class DevServerListenTest : public DevServerTest {};

TEST_F(DevServerListenTest, APortAnotherServerListensOnIsRefusedNotShared) {
    httplib::Server other;
    other.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("not ours", "text/plain"); });
    const int port = other.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listening([&] { other.listen_after_bind(); });
    while (!other.is_running()) std::this_thread::yield();

    auto options = serverOptions();
    options.port = port;
    devserver::DevServer second(options);
    EXPECT_THROW(second.start(), std::runtime_error);

    other.stop();
    listening.join();
}

} // namespace
