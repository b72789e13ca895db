#pragma once

// Fixture of the friend-label screens' tests: the contacts fixture (a
// signed-in user, the real per-user database, the loopback API server, the
// window with the navigation stack) with a label server played on the
// loopback server (friendGroup/* with its own state, ids handed out in
// order, replies that can be held back), label rows stored to measure, and
// the remark screen opened as the profile opens it.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "LabelStoreTestSupport.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPSetLabel_QVVC.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "ZPLabelMembers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LabelsTest : public ContactsTest {
protected:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    static constexpr const char* kBob = "200010";
    static constexpr const char* kCat = "200011";

    void SetUp() override {
        ContactsTest::SetUp();
        QV_ZPLabelObject::resetForTesting();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }

    // ---- the label server
    // A new label gets "g-<n>"; a name in `slowNames` is answered after
    // `seconds` (real time, on the server's thread); a name in
    // `failingNames` is refused.
    struct LabelServer {
        std::mutex lock;
        int next = 1;
        std::map<std::string, double> slowNames;
        std::vector<std::string> failingNames;
        nlohmann::json list = nlohmann::json::array();
        double listDelay = 0;
    };
    std::shared_ptr<LabelServer> labels = std::make_shared<LabelServer>();

    static TestReply ok(const nlohmann::json& data = nullptr) {
        nlohmann::json reply{{"resultCode", 1}};
        if (!data.is_null()) reply["data"] = data;
        return TestReply::json(reply.dump());
    }
    void serveLabels() {
        auto state = labels;
        http.on("POST", "/friendGroup/add", [state](const RecordedRequest& request, TestReply& reply) {
            const std::string name = request.formValue("groupName");
            std::lock_guard<std::mutex> hold(state->lock);
            if (std::find(state->failingNames.begin(), state->failingNames.end(), name) != state->failingNames.end()) {
                reply = TestReply::json(R"({"resultCode":0,"resultMsg":"refused"})");
                return;
            }
            const std::string id = "g-" + std::to_string(state->next++);
            reply = ok({{"groupId", id}, {"userId", 10050}, {"groupName", name}});
            if (auto slow = state->slowNames.find(name); slow != state->slowNames.end())
                reply.delaySeconds = slow->second;
        });
        http.on("POST", "/friendGroup/updateGroupUserList",
                [](const RecordedRequest&, TestReply& reply) { reply = ok(); });
        http.on("POST", "/friendGroup/updateFriend", [](const RecordedRequest&, TestReply& reply) { reply = ok(); });
        http.on("POST", "/friendGroup/update", [](const RecordedRequest& request, TestReply& reply) {
            reply = ok({{"groupId", request.formValue("groupId")},
                        {"userId", 10050},
                        {"groupName", request.formValue("groupName")}});
        });
        http.on("POST", "/friendGroup/delete", [](const RecordedRequest&, TestReply& reply) { reply = ok(); });
        http.on("POST", "/friendGroup/list", [state](const RecordedRequest&, TestReply& reply) {
            std::lock_guard<std::mutex> hold(state->lock);
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", state->list}}.dump());
            reply.delaySeconds = state->listDelay;
        });
    }
    // The form values of the requests to `path`, in the order they came.
    std::vector<std::string> sent(const std::string& path, const std::string& field) const {
        std::vector<std::string> values;
        for (const auto& request : http.requestsTo("/" + path)) values.push_back(request.formValue(field));
        return values;
    }
    // The paths of the label requests, in the order they came.
    std::vector<std::string> labelPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : http.requests())
            if (request.path.rfind("/friendGroup/", 0) == 0) paths.push_back(request.path.substr(1));
        return paths;
    }

    // ---- the store
    static LabelRef storeLabel(const std::string& id, const std::string& name, const std::string& members) {
        return labeltest::storeLabel(kMe, id, name, members);
    }
    static std::map<std::string, std::string> storedMembers() { return labeltest::storedMembers(); }
    static std::vector<std::string> namesOf(const std::vector<LabelRef>& list) {
        std::vector<std::string> names;
        for (const auto& label : list) names.push_back(label ? label->groupName : "<null>");
        return names;
    }
    std::shared_ptr<QV_ZPUserObject> bob() {
        storeRow(kBob, "Bob");
        return QV_ZPUserObject::sharedUserInstance()->getUserById(kBob);
    }

    // ---- the remark screen as the profile opens it
    std::shared_ptr<QV_ZPSetNoteAndLabel_QVVC> openRemark(const std::shared_ptr<QV_ZPUserObject>& user) {
        auto screen = std::make_shared<QV_ZPSetNoteAndLabel_QVVC>();
        screen->setTitle("remark");
        handedBack.clear();
        screen->delegate = home;
        screen->didSelect = [this](const std::shared_ptr<QV_ZPUserObject>& record) { handedBack.push_back(record); };
        screen->user = user;
        screen->init();
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    std::shared_ptr<QV_ZPSetLabel_QVVC> openEditor(QV_ZPSetNoteAndLabel_QVVC& remark) {
        remark.onLabel();
        settle();
        return std::dynamic_pointer_cast<QV_ZPSetLabel_QVVC>(navigation->subViews().back());
    }
    // The editor's chips by title: the upper area's, else the lower's.
    static std::shared_ptr<platform::Button> chip(const std::vector<std::shared_ptr<platform::Button>>& chips,
                                                  const std::string& title) {
        for (const auto& c : chips)
            if (c->title() == title) return c;
        return nullptr;
    }
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<platform::Button>>& chips) {
        std::vector<std::string> out;
        for (const auto& c : chips) out.push_back(c->title());
        return out;
    }
    bool screenOnTop(const std::shared_ptr<platform::ViewController>& screen) const {
        return !navigation->subViews().empty() && navigation->subViews().back() == screen;
    }

    std::vector<std::shared_ptr<QV_ZPUserObject>> handedBack;
    std::vector<std::string> toasts;
};
