// The pay-password flag: the one truth rule over the stored value as the
// server sent it, and its copy into the logged-in user's record.

#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPPayPasswordFlag.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Drives ZPPayPasswordFlag::isSet() through the shared defaults and the shared server's user. One
// call does two jobs: it returns the truth of the stored value and overwrites the user's
// isPayPassword, so each test seeds both sides first and checks the record only after the call.
class PayPasswordFlagTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Defaults and server are shared by the whole process; a flag or user left here would
        // reach the next test.
        platform::UserDefaults::resetForTesting();
        ZPServer::resetForTesting();
    }
};

TEST_F(PayPasswordFlagTest, TheStoredValueDecidesByOneRuleAndIsCopiedAsItIs) {
    // Text is judged by its start, numbers by being non-zero: "+0012" passes its sign and zeros to
    // reach 1, while "0.5" stops at the point and is false, though the number 0.5 is true.
    const std::pair<nlohmann::json, bool> cases[] = {
        {true, true},       {1, true},          {-2, true},        {0.5, true},       {"1", true},
        {" 7", true},       {"-3", true},       {"+0012", true},   {"1abc", true},    {"Y", true},
        {"yes", true},      {"true", true},     {" T", true},      {"99999999999999999999", true},
        {false, false},     {0, false},         {0.0, false},      {"0", false},      {"", false},
        {"  ", false},      {"0.5", false},     {"00", false},     {"-0", false},     {"false", false},
        {"NULL", false},    {"no", false},      {"(null)", false}, {nullptr, false},
        {nlohmann::json::object({{"a", 1}}), false}, {nlohmann::json::array({1}), false},
    };
    auto& defaults = platform::UserDefaults::standard();
    auto& me = ZPServer::sharedServer().myself;
    me = std::make_shared<QV_ZPUserObject>();
    for (const auto& [stored, set] : cases) {
        SCOPED_TRACE(stored.dump());
        defaults.set("payPassword", stored);
        // A value no case stores, so a skipped copy shows.
        me->profile().isPayPassword = "stale";
        EXPECT_EQ(ZPPayPasswordFlag::isSet(), set);
        EXPECT_EQ(me->profile().isPayPassword, stored);
    }
}

TEST_F(PayPasswordFlagTest, AMissingFlagIsNoPayPasswordWithOrWithoutAUser) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("payPassword", 1);
    defaults.remove("payPassword");
    auto& me = ZPServer::sharedServer().myself;
    me = std::make_shared<QV_ZPUserObject>();
    // Starts as set, so null proves that absence is copied too.
    me->profile().isPayPassword = 1;
    EXPECT_FALSE(ZPPayPasswordFlag::isSet());
    EXPECT_TRUE(me->profile().isPayPassword.is_null());

    // me is a reference, so this empties the server's own slot.
    me.reset();
    defaults.set("payPassword", "1");
    EXPECT_TRUE(ZPPayPasswordFlag::isSet());
}

} // namespace
