/*
 * Saves a friend's labels as a chain of server requests in which each reply decides the next step.
 * save() records what is wanted and creates the labels that have no id; each creation reply fills
 * in an id and tries sendFriendSetWhenReady(), which holds back until nothing is pending. The
 * reply to that last request stores the labels and runs the completion. The steps share chosen_,
 * creations_ and created_, so a later save() changes what replies already on their way will lead
 * to.
 */
#include "ZPLabelSaveChain.h"

#include "Log.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPProgressIndicator.h"
#include "ZPServer+Friend.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

ZPReplyBuilder ZPLabelSaveChain::chainReply(std::function<void(const Request&)> started, ZPReply::Ok ok,
                                            std::function<void()> failed) {
    // Both failure paths use this one handler, so the indicator and the caller's bookkeeping are
    // undone the same way for each.
    auto hide = [failed = std::move(failed)] {
        QV_ZPProgressIndicator::sharedInstance()->hide();
        if (failed) failed();
        return 1;
    };
    return zpreply(weak_from_this())
        .onStart([started = std::move(started)](const Request& request) {
            QV_ZPProgressIndicator::sharedInstance()->start();
            if (started) started(request);
        })
        .onOk([ok = std::move(ok)](const Request& request, const nlohmann::json& dict, const nlohmann::json& array) {
            QV_ZPProgressIndicator::sharedInstance()->stop();
            if (ok) ok(request, dict, array);
        })
        .onFail(hide)
        .onError(hide);
}

bool ZPLabelSaveChain::creating(const LabelRef& label) const {
    return std::find(creations_.begin(), creations_.end(), label) != creations_.end();
}

void ZPLabelSaveChain::save(const std::string& friendId, const Labels& chosen, const Labels& all,
                            std::function<void()> done) {
    friendId_ = friendId;
    // Null labels are dropped here because the later loops over chosen_ dereference without
    // checking; all_ is kept as given and checked when used.
    chosen_.clear();
    for (const auto& label : chosen)
        if (label) chosen_.push_back(label);
    all_ = all;
    done_ = std::move(done);
    // Forgets the set sent by an earlier save, so its late reply can't run the completion just
    // stored.
    friendSet_.reset();
    bool waiting = false;
    for (const auto& label : chosen_) {
        if (!label->groupId.empty()) continue;
        waiting = true;
        // A label already being created is only waited for; its reply sends the set from the
        // newest chosen_.
        if (!creating(label)) create(label);
    }
    if (waiting) return;
    created_ = false;
    // This may still send nothing: a creation begun by an earlier save holds the set back, and its
    // successful reply tries again.
    sendFriendSetWhenReady();
}

void ZPLabelSaveChain::create(const LabelRef& label) {
    // The label is pending from its request's start until its reply.
    auto forget = [this, label] { std::erase(creations_, label); };
    ZPServer::sharedServer().friends().QV_friendGroupAdd(
        label->groupName,
        chainReply([this, label](const Request&) { creations_.push_back(label); },
                   [this, label](const Request&, const nlohmann::json& dict, const nlohmann::json&) {
                       creationAnswered(label, dict);
                   },
                   forget));
}

void ZPLabelSaveChain::sendFriendSetWhenReady() {
    if (!creations_.empty()) return;
    std::string ids;
    for (const auto& label : chosen_) {
        // Reached when a creation failed or its reply had no id; the set stays unsent and the
        // completion doesn't run.
        if (label->groupId.empty()) return;
        if (!ids.empty()) ids += ",";
        ids += label->groupId;
    }
    // Ids 4 and 9 go out as "[4,9]" after a creation and as "4,9" otherwise.
    const std::string groupIdStr = created_ ? "[" + ids + "]" : ids;
    created_ = false;
    ZPServer::sharedServer().friends().QV_friendGroupUpdateFriendToUserId(
        friendId_, groupIdStr,
        chainReply([this](const Request& request) { friendSet_ = request; },
                   [this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
                       friendSetAnswered(request);
                   },
                   nullptr));
}

void ZPLabelSaveChain::labelCreated(const LabelRef& label, const nlohmann::json& dict) {
    auto stored = QV_ZPLabelObject::labelFromServerDictionary(dict);
    if (!stored) {
        ZPLOG_WARN("label save: the new label's reply has no id; the label stays unsaved");
        return;
    }
    // Has no handlers of its own: the friend's set doesn't wait for this reply.
    ZPServer::sharedServer().friends().QV_friendGroupUpdateGroupUserListWithGroupId(stored->groupId, friendId_,
                                                                          chainReply(nullptr, nullptr, nullptr));
    stored->userIdList = friendId_;
    stored->insert();
    // chosen_ holds `label`, not `stored`; without its id copied over, sendFriendSetWhenReady()
    // would still find it empty and stop.
    label->groupId = stored->groupId;
    label->userId = stored->userId;
    label->userIdList = stored->userIdList;
    created_ = true;
}

void ZPLabelSaveChain::creationAnswered(const LabelRef& label, const nlohmann::json& dict) {
    const auto found = std::find(creations_.begin(), creations_.end(), label);
    if (found == creations_.end()) return;
    // Must come before the send attempt, which returns while any creation is listed.
    creations_.erase(found);
    labelCreated(label, dict);
    sendFriendSetWhenReady();
}

void ZPLabelSaveChain::friendSetAnswered(const Request& request) {
    // The null test comes first because an expired friendSet_ also locks to null and would match a
    // null request.
    if (!request || friendSet_.lock() != request) return;
    friendSet_.reset();
    for (const auto& label : all_)
        if (label && !label->groupId.empty()) label->update();
    // Moved to a local first, so a completion that calls save() can set a new done_ without
    // replacing the function being run.
    if (auto done = std::move(done_)) done();
}
