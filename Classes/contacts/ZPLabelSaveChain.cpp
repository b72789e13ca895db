#include "ZPLabelSaveChain.h"

#include "Log.h"
#include "QV_ZPConnection.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPProgressIndicator.h"
#include "ZPEndpoints.h"
#include "ZPServer+Friend.h"

#include <algorithm>

namespace {

bool sameRequest(const std::weak_ptr<QV_ZPConnection>& held, const std::shared_ptr<QV_ZPConnection>& request) {
    return request && held.lock() == request;
}

} // namespace

std::weak_ptr<ZPServerResult> ZPLabelSaveChain::asResult() {
    return std::static_pointer_cast<ZPServerResult>(shared_from_this());
}

bool ZPLabelSaveChain::creating(const LabelRef& label) const {
    return std::any_of(creations_.begin(), creations_.end(), [&](const Creation& c) { return c.label == label; });
}

void ZPLabelSaveChain::save(const std::string& friendId, const Labels& chosen, const Labels& all,
                            std::function<void()> done) {
    friendId_ = friendId;
    chosen_.clear();
    for (const auto& label : chosen)
        if (label) chosen_.push_back(label);
    all_ = all;
    done_ = std::move(done);
    friendSet_.reset();
    bool waiting = false;
    for (const auto& label : chosen_) {
        if (!label->groupId.empty()) continue;
        waiting = true;
        if (creating(label)) continue;
        sendingLabel_ = label;
        ZPServer::sharedServer().friends().QV_friendGroupAdd(label->groupName, asResult());
        sendingLabel_.reset();
    }
    if (waiting) return;
    created_ = false;
    sendFriendSetWhenReady();
}

void ZPLabelSaveChain::sendFriendSetWhenReady() {
    if (!creations_.empty()) return;
    std::string ids;
    for (const auto& label : chosen_) {
        if (label->groupId.empty()) return;
        if (!ids.empty()) ids += ",";
        ids += label->groupId;
    }
    const std::string groupIdStr = created_ ? "[" + ids + "]" : ids;
    created_ = false;
    ZPServer::sharedServer().friends().QV_friendGroupUpdateFriendToUserId(friendId_, groupIdStr, asResult());
}

void ZPLabelSaveChain::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) {
    QV_ZPProgressIndicator::sharedInstance()->start();
    if (!aDownload) return;
    if (aDownload->action == zpendpoints::kFriendGroupAdd && sendingLabel_) creations_.push_back({aDownload, sendingLabel_});
    if (aDownload->action == zpendpoints::kFriendGroupUpdateFriend) friendSet_ = aDownload;
}

void ZPLabelSaveChain::forget(const std::shared_ptr<QV_ZPConnection>& request) {
    creations_.erase(std::remove_if(creations_.begin(), creations_.end(),
                                    [&](const Creation& c) { return sameRequest(c.request, request); }),
                     creations_.end());
}

void ZPLabelSaveChain::labelCreated(const LabelRef& label, const nlohmann::json& dict) {
    auto stored = QV_ZPLabelObject::labelFromServerDictionary(dict);
    if (!stored) {
        ZPLOG_WARN("label save: the new label's reply has no id; the label stays unsaved");
        return;
    }
    ZPServer::sharedServer().friends().QV_friendGroupUpdateGroupUserListWithGroupId(stored->groupId,
                                                                                    friendId_, asResult());
    stored->userIdList = friendId_;
    stored->insert();
    label->groupId = stored->groupId;
    label->userId = stored->userId;
    label->userIdList = stored->userIdList;
    created_ = true;
}

void ZPLabelSaveChain::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                   const nlohmann::json& dict, const nlohmann::json&) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    if (!aDownload) return;
    auto keep = shared_from_this();
    if (aDownload->action == zpendpoints::kFriendGroupAdd) {
        auto found = std::find_if(creations_.begin(), creations_.end(),
                                  [&](const Creation& c) { return sameRequest(c.request, aDownload); });
        if (found == creations_.end()) return;
        const LabelRef label = found->label;
        creations_.erase(found);
        labelCreated(label, dict);
        sendFriendSetWhenReady();
    } else if (aDownload->action == zpendpoints::kFriendGroupUpdateFriend) {
        if (!sameRequest(friendSet_, aDownload)) return;
        friendSet_.reset();
        for (const auto& label : all_)
            if (label && !label->groupId.empty()) label->update();
        if (auto done = std::move(done_)) done();
    }
}

int ZPLabelSaveChain::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                  const nlohmann::json&) {
    QV_ZPProgressIndicator::sharedInstance()->hide();
    forget(aDownload);
    return 1;
}

int ZPLabelSaveChain::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                  const ZPConnectionError&) {
    QV_ZPProgressIndicator::sharedInstance()->hide();
    forget(aDownload);
    return 1;
}
