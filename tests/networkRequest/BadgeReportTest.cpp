// The badge count ("user/changeMsgNum") while the server cannot be reached,
// against the loopback test server dropping its connections and then
// answering again, on the manual clock: the count waits, only the latest
// goes, after pauses that double from 10 s, the outage is logged once, and
// a reply lets the next count go at once.

#include "EndpointTestSupport.h"

#include "Log.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace {

class BadgeReportTest : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        http.on("POST", "/user/changeMsgNum", [this](const RecordedRequest&, TestReply& reply) {
            reply = down ? TestReply::dropConnection()
                         : TestReply::json(R"({"resultCode":1,"data":{}})");
        });
        platform::setLogCapture(true);
        platform::clearCapturedLog();
    }
    void TearDown() override {
        platform::setLogCapture(false);
        EndpointTest::TearDown();
    }

    std::vector<std::string> numsSent() const {
        std::vector<std::string> nums;
        for (const auto& r : http.requestsTo("/user/changeMsgNum")) nums.push_back(r.formValue("num"));
        return nums;
    }
    // The transfers finished: every request that was started has ended.
    void settleRequests() {
        platform::RunLoop::main().runUntil([&] { return server().arrayConnections.empty(); }, kPatienceSeconds);
        for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
        }
    }
    void advance(double seconds) {
        clock->advance(seconds);
        settleRequests();
    }
    // Log lines at info level or above that speak of the badge endpoint.
    static int loggedBadgeLines() {
        std::istringstream lines(platform::capturedLog());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("changeMsgNum") != std::string::npos && line.find("[debug]") == std::string::npos) ++n;
        return n;
    }

    std::atomic<bool> down{true};
};

TEST_F(BadgeReportTest, AnUnreachableServerIsAskedAgainAfterDoublingPausesWithTheLatestCount) {
    auto users = server().users();
    users.QV_userChangeMsgNum(3, {});
    settleRequests();
    ASSERT_EQ(numsSent(), std::vector<std::string>{"3"});
    const int firstLines = loggedBadgeLines();
    EXPECT_GE(firstLines, 1) << "the outage is told";

    // Within the pause (the session's 10-second re-login comes by with its
    // own count): nothing goes; the latest count waits.
    users.QV_userChangeMsgNum(4, {});
    advance(5);
    users.QV_userChangeMsgNum(5, {});
    advance(4.9);
    EXPECT_EQ(numsSent(), std::vector<std::string>{"3"});
    advance(0.2);
    EXPECT_EQ(numsSent(), (std::vector<std::string>{"3", "5"}));
    // Twice as long the next time, and nothing new to log.
    advance(19.8);
    EXPECT_EQ(numsSent().size(), 2u);
    advance(0.3);
    EXPECT_EQ(numsSent(), (std::vector<std::string>{"3", "5", "5"}));
    EXPECT_EQ(loggedBadgeLines(), firstLines) << platform::capturedLog();

    // The server answers again: the held count goes at the next try, and a
    // new count goes at once.
    down = false;
    users.QV_userChangeMsgNum(6, {});
    advance(40.1);
    EXPECT_EQ(numsSent(), (std::vector<std::string>{"3", "5", "5", "6"}));
    users.QV_userChangeMsgNum(7, {});
    settleRequests();
    EXPECT_EQ(numsSent(), (std::vector<std::string>{"3", "5", "5", "6", "7"}));
}

} // namespace
