#pragma once

#include "ZPReply.h"

#include <nlohmann/json_fwd.hpp>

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
class ZPLabelSaveChain : public std::enable_shared_from_this<ZPLabelSaveChain> {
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

private:
    using Request = ZPReply::Request;
    bool creating(const LabelRef& label) const;
    void create(const LabelRef& label);
    void creationAnswered(const LabelRef& label, const nlohmann::json& dict);
    void labelCreated(const LabelRef& label, const nlohmann::json& dict);
    // Sends the friend's label set once no chosen label lacks an id.
    void sendFriendSetWhenReady();
    void friendSetAnswered(const Request& request);
    // A reply of the chain's: the app's wait indicator starts with the
    // request (then `started`), a success stops it (then `ok`), a failure
    // hides it (then `failed`) and lets the API client show its message.
    ZPReplyBuilder chainReply(std::function<void(const Request&)> started, ZPReply::Ok ok,
                              std::function<void()> failed);

    std::string friendId_;
    Labels chosen_;
    Labels all_;
    std::function<void()> done_;
    // The labels whose creation is on its way.
    Labels creations_;
    // The friend's set last sent; only its reply ends the save.
    std::weak_ptr<QV_ZPConnection> friendSet_;
    bool created_ = false;
};
