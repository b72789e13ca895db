// The unread total a client reports ("user/changeMsgNum"): kept per
// account, the last report winning; a count that is no count, and a call
// without a valid token, change nothing.

#include "DevServerTestSupport.h"

#include "ZPServer+User.h"

#include <gtest/gtest.h>

namespace {

// Reports counts through the client's own call and reads the stored row back with SQL. A report
// goes out for the account acting at that moment, while badgeOf looks up by user id, so a test
// picks the account first, by signing in or with actAs.
class DevServerMsgBadgeTest : public DevServerTest {
protected:
    RecordingCaller::Event report(int64_t num) {
        auto caller = makeCaller();
        server().users().QV_userChangeMsgNum(num, caller);
        return waitFor(caller);
    }
    std::string badgeOf(const Account& a) const {
        return storedText("SELECT num FROM msg_badges WHERE userId = ?", std::to_string(a.userId));
    }
};

TEST_F(DevServerMsgBadgeTest, EachAccountKeepsItsLastReport) {
    const Account ann = signedInAccount("13800000301", "Ann");
    const Account bob = signedInAccount("13800000302", "Bob");
    actAs(ann);
    EXPECT_EQ(report(5).kind, "success");
    EXPECT_EQ(report(42).kind, "success");
    actAs(bob);
    // Zero is a count like the others and is stored as "0", not treated as nothing to keep.
    EXPECT_EQ(report(0).kind, "success");
    EXPECT_EQ(badgeOf(ann), "42");
    EXPECT_EQ(badgeOf(bob), "0");
}

TEST_F(DevServerMsgBadgeTest, ABadCountOrNoTokenChangesNothing) {
    const Account ann = signedInAccount("13800000303", "Ann");
    EXPECT_EQ(report(7).kind, "success");
    // These go out as text fields because report() takes a number and could not send "many" or an
    // empty count.
    for (const char* num : {"-1", "many", ""}) {
        SCOPED_TRACE(num);
        auto r = send("user/changeMsgNum", {{"access_token", *server().access_token}, {"num", num}});
        EXPECT_EQ(r.kind, "failed");
    }
    // A success would answer 1 and leave "3" behind; the 7 stored at the start has to survive this
    // and the three counts above.
    const auto raw = rawPost("user/changeMsgNum", signedFields({{"access_token", "not-a-token"}, {"num", "3"}}));
    EXPECT_NE(resultCode(raw.reply), 1);
    EXPECT_EQ(badgeOf(ann), "7");
}

} // namespace
