#pragma once

#include "ZPServerResult.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QV_ZPLabelObject;

// Saving the labels of one friend, as the remark screen and its label
// editor both do: every chosen label without an id is created first
// ("friendGroup/add"); each creation's reply gives that very label its id
// (the reply is matched to its request, never by name, so two new labels
// of one name get an id each), stores it and makes the friend its member
// ("friendGroup/updateGroupUserList"); once no chosen label lacks an id the
// friend's complete label set goes out ("friendGroup/updateFriend": the
// ids joined by ",", inside square brackets when labels were created on
// the way). Its reply stores the member lists of all labels and ends the
// save with the completion.
//
// One chain serves the remark screen and the editor it opens: a save asked
// for while creations are on their way sends no second creation for those
// labels; it waits for their replies. A failed creation leaves its label
// without an id, the friend's set is not sent, and the next save creates
// only the labels still without one. The chain shows the app's wait
// indicator while a request is out; failures hide it and let the API
// client show its message. Main thread only.
class ZPLabelSaveChain : public ZPServerResult, public std::enable_shared_from_this<ZPLabelSaveChain> {
public:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    using Labels = std::vector<LabelRef>;

    static std::shared_ptr<ZPLabelSaveChain> make() { return std::make_shared<ZPLabelSaveChain>(); }

    // Saves `chosen` as the labels of friend `friendId`; `all` are the
    // labels whose member lists are stored at the end. `done` (may be
    // empty) replaces the completion of an earlier save still under way.
    void save(const std::string& friendId, const Labels& chosen, const Labels& all, std::function<void()> done);

    // Creations sent and not answered yet.
    std::size_t pendingCreations() const { return creations_.size(); }

    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) override;
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;

private:
    struct Creation {
        std::weak_ptr<QV_ZPConnection> request;
        LabelRef label;
    };
    bool creating(const LabelRef& label) const;
    void labelCreated(const LabelRef& label, const nlohmann::json& dict);
    // Sends the friend's label set once no chosen label lacks an id.
    void sendFriendSetWhenReady();
    void forget(const std::shared_ptr<QV_ZPConnection>& request);
    std::weak_ptr<ZPServerResult> asResult();

    std::string friendId_;
    Labels chosen_;
    Labels all_;
    std::function<void()> done_;
    std::vector<Creation> creations_;
    // Set while a request is being made, so that its start names it.
    LabelRef sendingLabel_;
    // The friend's set last sent; only its reply ends the save.
    std::weak_ptr<QV_ZPConnection> friendSet_;
    bool created_ = false;
};
