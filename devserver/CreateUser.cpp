// `zpchat-devserver create-user`: one account made in the server's data,
// through the very registration endpoint the client calls, so that a person
// can sign in before any registration screen exists.

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <utility>

namespace devserver {

std::optional<std::string> passwordFromText(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return std::nullopt;
    return line;
}

std::optional<int64_t> createUser(const Options& options, const NewUser& user, const std::string& password,
                                  std::string* error) {
    if (user.phone.empty() == user.account.empty()) {
        *error = "give either --phone or --account";
        return std::nullopt;
    }
    // The operator makes the account: the sign-up's own proofs (an SMS code
    // sent to the number, an invitation code, security questions) are not
    // asked for, whatever the running server asks of the app.
    Options operatorOptions = options;
    operatorOptions.signUp = SignUpSwitches{};
    Service service(operatorOptions);
    try {
        service.open();
    } catch (const std::exception& e) {
        *error = e.what();
        return std::nullopt;
    }
    if (user.friendOf != 0) {
        auto rs = model::query(service.db(), "SELECT 1 FROM users WHERE userId = ?", user.friendOf);
        if (!rs.next()) {
            *error = "there is no user " + std::to_string(user.friendOf) + " to make friends with";
            service.close();
            return std::nullopt;
        }
    }
    // Signed as the client signs a request made before signing in.
    const std::string time = std::to_string(static_cast<int64_t>(std::floor(service.now())));
    ApiCall::Fields fields = {{"time", time},
                              {"secret", model::md5(options.apiKey + time)},
                              {"registerType", user.phone.empty() ? "1" : "0"},
                              {"telephone", user.phone.empty() ? user.account : user.phone},
                              {"password", model::md5(password)}};
    if (!user.phone.empty()) fields.emplace_back("areaCode", user.areaCode);
    if (!user.nickname.empty()) fields.emplace_back("nickname", user.nickname);
    const nlohmann::json reply = service.handle("user/register", std::move(fields), {});
    if (reply.value("resultCode", int64_t{0}) != code::kSuccess) {
        service.close();
        *error = reply.value("resultMsg", std::string("the registration failed"));
        return std::nullopt;
    }
    const int64_t userId = reply["data"].value("userId", int64_t{0});
    if (user.friendOf != 0) {
        // Both sides of the relation, as an accepted request writes them;
        // the contact lists of both users read these rows.
        const auto now = static_cast<int64_t>(std::floor(service.now()));
        for (const auto& [from, to] : {std::pair{userId, user.friendOf}, std::pair{user.friendOf, userId}})
            model::exec(service.db(),
                        "INSERT INTO friends (userId, toUserId, status, fromAddType, createTime, modifyTime) "
                        "VALUES (?, ?, 2, 0, ?, ?) ON CONFLICT (userId, toUserId) DO UPDATE SET "
                        "status = 2, modifyTime = excluded.modifyTime",
                        from, to, now, now);
    }
    service.close();
    return userId;
}

} // namespace devserver
