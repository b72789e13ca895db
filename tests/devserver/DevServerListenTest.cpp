// The API server listens on its port alone: a port some other server (of
// another test, say, with httplib's default of sharing the port) listens
// on already is refused at start, so the caller picks another port, instead
// of the kernel splitting the server's requests between the two. And it
// serves connections whose descriptors are past select()'s 1023, as a
// process holding a thousand clients gets.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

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

TEST_F(DevServerListenTest, ARequestOnDescriptorsPastSelectsLimitIsServed) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    constexpr rlim_t kPast = 1100;
    if (limit.rlim_max < kPast) GTEST_SKIP() << "the hard descriptor limit is below " << kPast;
    limit.rlim_cur = std::max(limit.rlim_cur, kPast);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Every descriptor up to past 1023 taken: the client's and the server's
    // sockets of the request come after.
    std::vector<int> held;
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    held.push_back(devNull);
    for (int fd = devNull; fd >= 0 && fd < 1040;) held.push_back(fd = ::fcntl(devNull, F_DUPFD_CLOEXEC, 0));
    ASSERT_GE(held.back(), 1040);

    auto reply = rawClient().Get("/config");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);

    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
