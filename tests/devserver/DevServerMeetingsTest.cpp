// "user/openMeet" over the client's own pipeline: with clustering on it
// hands out the conference service's address as "meetUrl"; with clustering
// off, for an unknown callee, or without a conference service it refuses.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts a server for each combination of two switches and compares the reply to a meeting request
// with what the configuration reply says. openMeet sends the token of the account signed in last,
// so the callee has to sign in before the caller. Both addresses are compared with each other as
// well as with the server's own, since a client may read either.
class DevServerMeetingsTest : public DevServerTest {
protected:
    // Goes past DevServerTest::SetUp, so that start() brings the server up with the switches of
    // the case at hand.
    void SetUp() override { ApiTest::SetUp(); }

    void start(bool openCluster, bool conference) {
        auto options = serverOptions();
        options.openCluster = openCluster;
        // A port of 0 asks for the service; without one the option must keep its default.
        if (conference) options.conferencePort = 0;
        startServer(options);
    }
    RecordingCaller::Event openMeet(int64_t toUserId) {
        return send("user/openMeet", {{"toUserId", std::to_string(toUserId)}, {"access_token", tokenField()}});
    }
};

TEST_F(DevServerMeetingsTest, OnlyAClusteredStackWithAConferenceServiceHandsOutItsAddress) {
    struct Case {
        const char* what;
        bool openCluster;
        bool conference;
    } cases[] = {
        {"clustered", true, true},
        {"clustering off", false, true},
        {"no conference service", true, false},
    };
    // Counts on across the cases, so the numbers run from 13800001001 to 13800001006 and none is
    // signed in twice.
    int phone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.openCluster, c.conference);
        const auto config = send("config", {});
        // The default of -1 matches neither 0 nor 1, so a missing field fails too.
        EXPECT_EQ(config.dict.value("isOpenCluster", -1), c.openCluster ? 1 : 0);
        const Account callee = signedInAccount("1380000" + std::to_string(1000 + ++phone));
        const Account caller = signedInAccount("1380000" + std::to_string(1000 + ++phone));
        const auto reply = openMeet(callee.userId);
        if (c.openCluster && c.conference) {
            ASSERT_EQ(reply.kind, "success") << reply.dict.dump();
            EXPECT_EQ(reply.dict.value("meetUrl", std::string()), dev->conferenceUrl());
            EXPECT_EQ(reply.dict.value("meetUrl", std::string()), config.dict.value("jitsiServer", std::string()));
            // Nobody by that number.
            EXPECT_EQ(openMeet(caller.userId + 1000).kind, "failed");
        } else {
            EXPECT_EQ(reply.kind, "failed") << reply.dict.dump();
        }
    }
}

} // namespace
