#pragma once

// Fixture of the company list's and the name input's tests: the chat
// screen's fixture (a signed-in user, the API client on a recording
// loopback server, the manual clock, the window with the app's navigation
// stack), without the chat server, and the app's toasts recorded.

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

class CompanyScreensTest : public ChatScreenTest {
protected:
    static nlohmann::json companyOk(const nlohmann::json& data) { return {{"resultCode", 1}, {"data", data}}; }
    // A reply of the server with that JSON body.
    void serve(const std::string& path, const nlohmann::json& body) {
        http.reply("POST", path, TestReply::json(body.dump()));
    }
    // Lets the slides and the wait indicator's fade end, then lays out.
    void settleUi() {
        clock->advance(kUiSettleSeconds);
        window->layoutIfNeeded();
    }
    static constexpr double kUiSettleSeconds = 0.6;
    size_t sentTo(const std::string& path) const { return http.requestsTo(path).size(); }
    bool waitForRequests(const std::string& path, size_t count) {
        return runUntil([&] { return sentTo(path) >= count; });
    }
    // The request's field, from the form or the query.
    static std::string fieldOf(const RecordedRequest& request, const std::string& name) {
        const std::string form = request.formValue(name);
        return form.empty() ? request.queryValue(name) : form;
    }
    template <class Screen>
    std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    bool onStack(const std::shared_ptr<platform::ViewController>& screen) const {
        const auto& stack = navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }
    bool toasted(const std::string& key) const {
        return std::find(shell.toasts.begin(), shell.toasts.end(), localized(key)) != shell.toasts.end();
    }
};
