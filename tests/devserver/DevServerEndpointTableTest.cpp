// The client's endpoint table (ZPEndpoints.h) against the paths the
// development server registers: the server serves no API path the client
// lacks, and every path of the table but the families the server does not
// play yet; where the server wants the login token, the table sends it.

#include "ApiCall.h"
#include "ZPEndpoints.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

// What the development server does not serve yet: paths that begin so, and
// single paths.
constexpr std::string_view kEndpointTableUnservedPrefixes[] = {
    "b/circle/msg/getMsgWithCondition", "b/circle/msg/praise/list",
};
constexpr std::string_view kEndpointTableUnservedPaths[] = {
    "logReport",
    "messages/sync",
    // The older send; the send screen uses "redPacket/sendRedPacket/v1".
    "redPacket/sendRedPacket",
    "room/setInvisibleGuardian",
    "room/signInGroup",
    "user/getWxOpenId",
};

// Served paths that are not client endpoints: the consent page's own
// request (QV_AuthViewController), the path a public account's menu item
// names (its "menuId"), and the payment gateway's pages (its order page and
// the pay page with its button).
const std::set<std::string, std::less<>> kEndpointTableServedOnly = {
    "open/code/oauth", "public/menu/checkIn", "business/api/h5Order", "recharge/gatewayPage", "recharge/gatewayPay"};

bool endpointTableUnserved(std::string_view path) {
    for (const auto prefix : kEndpointTableUnservedPrefixes)
        if (path.starts_with(prefix)) return true;
    for (const auto unserved : kEndpointTableUnservedPaths)
        if (path == unserved) return true;
    return false;
}

// A table path as the server looks it up: without leading slashes.
std::string_view endpointTableServedPath(std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    return path;
}

TEST(DevServerEndpointTableTest, TheServerServesTheClientsTable) {
    devserver::EndpointTable served;
    devserver::addAllEndpoints(served);

    std::set<std::string, std::less<>> client;
    for (const auto& row : zpendpoints::kEndpoints) {
        const std::string_view path = endpointTableServedPath(row.path);
        client.emplace(path);
        SCOPED_TRACE(std::string(path));
        const auto at = served.find(path);
        EXPECT_NE(at != served.end(), endpointTableUnserved(path))
            << (at == served.end() ? "not served" : "served, but listed as not served");
        // The server refuses a request without the token there; the client
        // sends the login token (setting the invitation code, the token it
        // is given).
        if (at != served.end() && at->second.access == devserver::Access::Token &&
            row.path != zpendpoints::kUserOtherSetInviteCode) {
            EXPECT_NE(row.token, zpendpoints::Token::None);
        }
    }

    for (const auto& [path, endpoint] : served) {
        if (endpoint.access == devserver::Access::Vendor) continue;
        EXPECT_NE(client.contains(path), kEndpointTableServedOnly.contains(path))
            << path
            << (client.contains(path) ? " is listed as no client endpoint" : " has no row in the table");
    }
}

} // namespace
