// The stack's public account: a user of type 2 the profile shows, its menu
// through the client's own request, the pages the menu opens served back,
// and the menu's path called as the chat screen calls it, with the token in
// its query (refused without one).

#include "DevServerTestSupport.h"

#include "PublicAccounts.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

namespace {

class DevServerPublicMenuTest : public DevServerTest {
protected:
    RecordingCaller::Event menuOf(int64_t userId) {
        auto caller = makeCaller();
        server().users().QV_getPublicMenuListWithUserId(std::to_string(userId), caller);
        return waitFor(caller);
    }
    RecordingCaller::Event callUrl(const std::string& url) {
        auto caller = makeCaller();
        server().requestWithUrl(url, caller);
        return waitFor(caller);
    }
};

TEST_F(DevServerPublicMenuTest, ThePublicAccountHasAMenuOfPagesAndACallablePath) {
    auto alice = signedInAccount("13700000090", "Alice");
    const int64_t account = devserver::kPublicAccountId;

    auto profile = send("user/get", {{"userId", account}, {"access_token", tokenField()}});
    ASSERT_EQ(profile.kind, "success") << profile.dict.dump();
    EXPECT_EQ(profile.dict.value("userType", 0), 2);
    EXPECT_EQ(profile.dict.value("nickname", std::string()), devserver::kPublicAccountName);

    auto menu = menuOf(account);
    ASSERT_EQ(menu.kind, "success") << menu.dict.dump();
    ASSERT_TRUE(menu.array.is_array());
    ASSERT_EQ(menu.array.size(), 2u);
    // A page entry, and one whose sub-items are a page and a path.
    std::vector<std::string> pages = {menu.array[0].value("url", std::string())};
    const auto& items = menu.array[1].at("menuList");
    ASSERT_EQ(items.size(), 2u);
    pages.push_back(items[0].value("url", std::string()));
    EXPECT_EQ(items[0].value("menuId", std::string()), "");
    const std::string path = items[1].value("menuId", std::string());
    EXPECT_EQ(path, devserver::kPublicCheckInPath);
    for (const auto& page : pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(page.rfind(dev->baseUrl(), 0), 0u) << "served by the stack";
        auto res = rawClient().Get(page.substr(dev->baseUrl().size() - 1));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(res->body.find("zpchat Service"), std::string::npos);
    }

    // Other users have no menu.
    auto none = menuOf(alice.userId);
    ASSERT_EQ(none.kind, "success");
    EXPECT_TRUE(none.array.empty() || none.array.is_null()) << none.array.dump();

    // The path as the chat screen calls it: the token in the query.
    auto called = callUrl(path + "?access_token=" + alice.token);
    ASSERT_EQ(called.kind, "success") << called.dict.dump();
    EXPECT_EQ(called.dict.value("checkIns", 0), 1);
    EXPECT_EQ(callUrl(path + "?access_token=" + alice.token).dict.value("checkIns", 0), 2);
    // Without a token it is refused (a request signed as a signed-out client).
    const std::string time = "1700000000";
    auto res = rawClient().Post("/" + path, "time=" + time + "&secret=" + md5(std::string(kApiKey) + time),
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    const auto refused = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_EQ(refused.value("resultCode", 0), 1030101) << res->body;
    EXPECT_EQ(callUrl(path + "?access_token=" + alice.token).dict.value("checkIns", 0), 3) << "nothing counted";
}

} // namespace
